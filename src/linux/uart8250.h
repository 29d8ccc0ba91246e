/* SPDX-License-Identifier: MIT */
// An 8250 UART emulated on a real line. The program's register reads and
// writes keep their meaning; the emulation carries them out on a terminal
// device (raw, speed and frame from the registers, flow control as set) or on
// the process's own standard input and output.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "errors.h"
#include "fd_stream.h"
#include "proto/key_normaliser.h"
#include "proto/term_probe.h"
#include "utf8_input.h"
#include "korvel/uart.h"
#include "settings.h"
#include "term_output.h"

namespace plat {

class Uart8250 {
public:
    // The line, opened at the first register access.
    using Line = LineSettings;
    // The platform's console, which every line lives beside. A stdio or
    // telnet line takes its reader and writer as its own, so that both see
    // one stream, after running take_over (the rest of the dialogue line
    // dropped, raw mode on a terminal). A device line shows on it where the
    // program runs, through announce, once it takes its first speed and
    // frame.
    struct Console {
        FdReader* in;
        FdWriter* out;
        void (*take_over)(void* ctx);
        void* ctx;
        void (*announce)(void* ctx, const std::string& where) = nullptr;
    };

    Uart8250(Line line, Console console) : line_(std::move(line)), console_(console) {}
    // A line the emulation opened itself is put back and closed.
    ~Uart8250();
    Uart8250(const Uart8250&) = delete;
    Uart8250& operator=(const Uart8250&) = delete;

    // Register accesses never sleep: a line status read looks at the line
    // and sends what the program sent so far unless it is sending.
    uint8_t Read(uint16_t offset);
    void Write(uint16_t offset, uint8_t value);

    // The program waits for a byte for up to ms milliseconds (-1: no limit):
    // sends what is gathered and sleeps until a byte is there to read, the
    // time has passed, a partial key sequence is to be decided, or the
    // idle limit comes. True when a byte is there.
    bool WaitInput(int ms);
    // The program waits ms milliseconds after an ESC for the rest of a key:
    // up to the line's escape window, and no longer than until a byte is
    // there.
    void EscapeWait(unsigned ms);
    // The program is about to send the whole screen: all of it goes out.
    void Invalidate();

    // A delay has passed: send what is gathered, and let the next line
    // status read look at the line.
    void OnDelay();
    void Flush();
    void Quiet();
    void Finish();
    // A line of text for the far end's user, below what it shows, sent at
    // once; the next repaint covers it.
    void Say(std::string_view text);
    bool is_open() const { return in_ != nullptr; }

    // What stops the program, found on this line (a hang-up, a line that
    // would not open or take its settings, a client that left, the idle
    // limit); the platform's entry points leave with it.
    const Stop& stop() const { return stop_; }
    // Received bytes dropped because the program could not take them in time.
    uint64_t dropped() const { return in_ != nullptr ? in_->dropped() : 0; }
    const std::string& name() const { return line_.name; }

    // How long the last notice on a line may wait for a far end that takes
    // nothing before the program ends without it.
    static constexpr int kNoticeWaitMs = 5000;

private:
    // Opens the line at its first use; false when it cannot be used.
    bool Usable();
    void Open();
    void Apply();
    uint8_t LineStatus();
    uint8_t Receive();
    void CheckInput();
    void CheckWindow();
    void CheckTerminalType(const TelnetCodec& t);
    void CheckIdle();
    bool AwaitsCaps() const;
    bool Probing() const;
    void Start();
    void AwaitTerminalType(uint64_t until);
    void Probe();
    // Where the line runs, on the local console, once: with what the probe
    // found when there is one.
    void Announce(const std::string& found);
    uint64_t IdleDeadline() const;
    int KeyWaitMs() const;
    void SendNotice(const std::string& message);
    void Pump();
    bool Ready() const { return keys_ ? keys_->HasByte() : decoded_.has_value(); }
    int WaitLimit();
    // The line, while a difference waits for its far end to take bytes
    // again; -1 otherwise.
    int RoomFd() const { return out_->WaitsForRoom() ? writer_->fd() : -1; }
    void PaceAt(uint32_t baud);
    void Ended(int err);
    static void OnWriteFail(void* ctx, int err);

    Line line_;
    Console console_;
    FdReader* in_ = nullptr;
    FdWriter* writer_ = nullptr;
    std::unique_ptr<TermOutput> out_;
    std::unique_ptr<FdReader> own_in_;
    std::unique_ptr<FdWriter> own_writer_;
    int tty_fd_ = -1;
    termios base_{};
    // Between the received bytes and the receive register, unless the line
    // hands the library its bytes as they are.
    std::optional<KeyNormaliser> keys_;
    // Before either: a UTF-8 terminal's characters as code page 437 bytes,
    // and without the normaliser the next byte for the library.
    Utf8Input utf8_{false};
    std::optional<uint8_t> decoded_;
    // The rest of a terminal's answer that the probe's wait cut off.
    AnswerRest answer_rest_;
    // The last byte received was an Escape key of its own: the next line
    // status read shows nothing waiting, so that the library takes it alone.
    bool escape_alone_ = false;

    uint8_t lcr_ = 0x03;
    uint8_t dll_ = 12;
    uint8_t dlm_ = 0;
    uint8_t ier_ = 0;
    uint8_t mcr_ = 0;
    uint8_t scr_ = 0;
    uint8_t last_rx_ = 0;
    // What the line was last set to: divisor and frame bits of the LCR.
    uint16_t applied_divisor_ = 0;
    uint8_t applied_frame_ = 0xFF;
    bool after_tx_ = false;
    Stop stop_;
    // The far end is a connection (telnet, or stdio that is not a
    // terminal): its closing is how a user leaves, not a failure.
    bool connection_ = false;
    bool announced_ = false;
    // "COM1 (/dev/ttyS0, 9600 8N1)", once the line has its speed and frame.
    std::string where_;
    // The program has begun to use the line: sent or waited for a key.
    bool started_ = false;
    uint32_t window_changes_ = 0;
    // The client's terminal type has set the caps.
    bool terminal_typed_ = false;
    // A key byte was taken: the session has begun for the user.
    bool keyed_ = false;
    uint64_t opened_ms_ = 0;
    // Descriptor flags of standard input and output before the line made
    // them non-blocking, put back when it closes.
    int stdio_flags_[2] = {-1, -1};
};

// The frame of a line control register value as terminal programs write it:
// "8N1", "7E1", "8O2".
std::string FrameName(uint8_t lcr);

// Termios speed nearest to 115200 / divisor.
speed_t SpeedForDivisor(uint16_t divisor);
// 115200 / divisor, to the nearest baud: the rate the line is set to.
uint32_t BaudForDivisor(uint16_t divisor);
// Whether a terminal holds the speed and raw mode that were asked of it.
bool SameLine(const termios& a, const termios& b);
// Raw settings for a line with this LCR frame (word length, stop bits,
// parity) and flow control, starting from `base`.
termios LineTermios(const termios& base, uint8_t lcr, speed_t speed, Flow flow = Flow::kNone);

}  // namespace plat

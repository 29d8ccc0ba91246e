// An 8250 UART emulated on a real line. The program's register reads and
// writes keep their meaning; the emulation carries them out on a terminal
// device (raw, no flow control, speed and frame from the registers) or on
// the process's own standard input and output.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fd_stream.h"
#include "proto/key_normaliser.h"
#include "proto/utf8_input.h"
#include "korvel/uart.h"
#include "settings.h"
#include "term_output.h"

namespace plat {

class Uart8250 {
public:
    // The line, opened at the first register access.
    using Line = LineSettings;
    // For the stdio form: the reader and writer the console uses, so that
    // both see one stream, and a hook to run before the line takes over
    // (dropping the rest of the dialogue line, raw mode on a terminal).
    // For a device line: a hook that shows where the program runs, called
    // once when the line takes its first speed and frame.
    struct Stdio {
        FdReader* in;
        FdWriter* out;
        void (*take_over)(void* ctx);
        void* ctx;
        void (*announce)(void* ctx, const std::string& where) = nullptr;
    };

    Uart8250(Line line, Stdio stdio) : line_(std::move(line)), stdio_(stdio) {}
    // A line the emulation opened itself is put back and closed.
    ~Uart8250();
    Uart8250(const Uart8250&) = delete;
    Uart8250& operator=(const Uart8250&) = delete;

    uint8_t Read(uint16_t offset);
    void Write(uint16_t offset, uint8_t value);

    // A delay has passed: send what is gathered, and let the next line
    // status read look at the line without waiting.
    void OnDelay();
    void Flush();
    void Quiet();
    void Finish();
    bool is_open() const { return in_ != nullptr; }

    // The last register access was the data read that returned ESC.
    bool after_escape() const { return esc_read_; }
    // Sends what is gathered and waits until a byte is there to read, the
    // line ends, or the time (NowMs) comes.
    void WaitForByte(uint64_t until_ms);
    unsigned escape_window_ms() const { return line_.escdelay_ms; }
    // Received bytes dropped because the program could not take them in time.
    uint64_t dropped() const { return in_ != nullptr ? in_->dropped() : 0; }
    const std::string& name() const { return line_.name; }

    // After this many empty line status reads with nothing sent or received
    // in between, the program is taken to be waiting for a byte: the next
    // read sleeps in the kernel until one arrives, or until a partial key
    // sequence is to be decided. The library waits so only for a key; a
    // BaudDelay wait comes in between through OnDelay.
    static constexpr unsigned kQuietPolls = 64;
    // How long the last notice on a line may wait for a far end that takes
    // nothing before the program ends without it.
    static constexpr int kNoticeWaitMs = 5000;

private:
    void Open();
    void Apply();
    uint8_t LineStatus();
    uint8_t Receive();
    void CheckInput();
    void CheckWindow();
    void CheckIdle();
    uint64_t IdleDeadline() const;
    int KeyWaitMs() const;
    void SendNotice(const std::string& message);
    void Pump();
    bool Ready() const { return keys_ ? keys_->HasByte() : decoded_.has_value(); }
    int WaitLimit() const;
    [[noreturn]] void Ended(int err);
    static void OnWriteFail(void* ctx, int err);

    Line line_;
    Stdio stdio_;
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
    unsigned quiet_ = 0;
    bool after_tx_ = false;
    bool esc_read_ = false;
    // The far end is a connection (telnet, or stdio that is not a
    // terminal): its closing is how a user leaves, not a failure.
    bool connection_ = false;
    bool announced_ = false;
    uint32_t window_changes_ = 0;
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
// Whether a terminal holds the speed and raw mode that were asked of it.
bool SameLine(const termios& a, const termios& b);
// Raw settings for a line with this LCR frame (word length, stop bits,
// parity), no flow control, starting from `base`.
termios LineSettings(const termios& base, uint8_t lcr, speed_t speed);

}  // namespace plat

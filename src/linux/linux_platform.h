/* SPDX-License-Identifier: MIT */
// The platform on Linux: the local terminal (raw mode, key sequences decoded
// into PC keys, code page 437 shown as UTF-8 where the locale wants it,
// output written in batches) and emulated 8250 UARTs on real lines.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "term/charset.h"
#include "fd_stream.h"
#include "proto/key_decoder.h"
#include "korvel/platform.h"
#include "errors.h"
#include "settings.h"
#include "proto/telnet.h"
#include "utf8_input.h"
#include "term_output.h"
#include "uart8250.h"

namespace plat {

class LinuxPlatform : public Platform {
public:
    // The console is settings.console_in (keyboard) and console_out (screen).
    explicit LinuxPlatform(const Settings& settings);
    ~LinuxPlatform() override;

    void ConsoleByte(uint8_t b) override;
    int Getch() override;
    void PutLine(const char* text) override;
    void PutText(const char* text) override;
    bool ReadInt(int16_t* out) override;
    uint8_t PortIn(uint16_t port) override;
    void PortOut(uint16_t port, uint8_t value) override;
    void Delay(unsigned ms) override;
    // The console: sleeps until a whole key is typed, the terminal is resized
    // or continued (each dealt with), or the time has passed. A line: as
    // Uart8250::WaitInput.
    bool WaitInput(uint16_t port, int ms) override;
    void EscapeWait(uint16_t port, unsigned ms) override;
    void Invalidate(uint16_t port) override;
    int64_t Millis() override;
    bool Ended() override;
    // The local console's text as always; on a device line its user sees it
    // too; a key is waited for only where a user sits at the console.
    int Notice(const char* message) override;

    // Sends everything gathered, on the console and on every line.
    void FlushAll();
    // Same, at exit: failures no longer end the program.
    void FlushAtExit();

private:
    // Deals with what the console or a line has recorded that stops it, as
    // the last step of every entry point: the end of a session ends it
    // (nothing more is sent, keys answer that it ended); anything else ends
    // the program through Leave.
    void Settle();
    bool EndsSession(const Stop& stop) const;
    // Raw mode for keys, once; false when the terminal refused it.
    bool EnterKeyMode();
    bool WaitKey(int ms);
    void FlushBeforeKey();
    // Text on the local console, a line when `line`, as puts shows it.
    void Show(std::string_view text, bool line);
    void OnTerminalEvents();
    void DropDialogueLine();
    std::string TooSmall();
    void CheckSize();
    void InputEnded();
    Uart8250* UartAt(uint16_t port, uint16_t* offset);
    static void OnConsoleWriteFail(void* ctx, int err);
    static void TakeOverStdio(void* ctx);
    static void Announce(void* ctx, const std::string& where);

    Settings settings_;
    // Standard input and output are a telnet connection (a line is
    // "telnet"): the dialogue already reads through the codec.
    std::unique_ptr<TelnetCodec> telnet_;
    FdReader in_;
    FdWriter out_;
    TermOutput screen_;
    // A UTF-8 keyboard's characters as code page 437 bytes, before the keys.
    Utf8Input utf8_;
    KeyDecoder keys_;
    bool keyboard_tty_ = false;
    bool screen_tty_ = false;
    bool key_mode_ = false;
    bool drawn_ = false;
    bool raw_ = false;
    bool dialogue_line_open_ = false;
    // What stops the program, found on the console.
    Stop stop_;
    // The session is over: nothing is sent or read any more.
    bool ended_ = false;
    // How often the library has looked at the end since: a program that
    // ignores it is ended after many.
    unsigned looks_after_end_ = 0;
    // The console's lines end in CR LF: its output is a connection.
    bool crlf_ = false;
    std::array<std::unique_ptr<Uart8250>, 4> uarts_;
};

// Installs a LinuxPlatform with these settings as the platform in use, with
// the terminal put back on every way out; a later call replaces the one a
// previous call installed.
void StartLinux(const Settings& settings);
// Takes the platform StartLinux installed down, as a later start does, and
// leaves none installed; nothing when none is.
void StopLinux();

// Whether text written to fd, the program's output, must end its lines in
// CR LF: a connection (a socket, or any output that is a telnet line's)
// rather than a terminal, a pipe or a file.
bool OutputIsConnection(int fd, bool telnet);

}  // namespace plat

// The platform on Linux: the local terminal (raw mode, key sequences decoded
// into PC keys, code page 437 shown as UTF-8 where the locale wants it,
// output written in batches) and emulated 8250 UARTs on real lines.
#pragma once

#include <array>
#include <memory>

#include "term/charset.h"
#include "fd_stream.h"
#include "proto/key_decoder.h"
#include "korvel/platform.h"
#include "settings.h"
#include "proto/telnet.h"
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

    // Sends everything gathered, on the console and on every line.
    void FlushAll();
    // Same, at exit: failures no longer end the program.
    void FlushAtExit();

private:
    void EnterKeyMode();
    void FlushBeforeKey();
    void OnTerminalEvents();
    void DropDialogueLine();
    std::string TooSmall();
    void CheckSize();
    [[noreturn]] void InputEnded();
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
    KeyDecoder keys_;
    bool keyboard_tty_ = false;
    bool screen_tty_ = false;
    bool key_mode_ = false;
    bool drawn_ = false;
    bool raw_ = false;
    bool dialogue_line_open_ = false;
    // The console's lines end in CR LF: its output is a connection.
    bool crlf_ = false;
    std::array<std::unique_ptr<Uart8250>, 4> uarts_;
};

// Installs a LinuxPlatform with these settings as the platform in use, with
// the terminal put back on every way out; a later call replaces the one a
// previous call installed.
void StartLinux(const Settings& settings);

}  // namespace plat

/* SPDX-License-Identifier: MIT */
// C++ only: the one seam between the library and the machine.
// The library reaches the console, the keyboard, the UART ports and the
// clock only through the Platform installed here; C programs start the
// Linux platform with KorvelLinuxStart (linux.h) instead.
#ifndef KORVEL_PLATFORM_H
#define KORVEL_PLATFORM_H

#include <stdint.h>

#include <korvel/uart.h>

namespace plat {

class Platform {
public:
    virtual ~Platform() = default;

    // One byte to the console; the library's output path in console mode.
    virtual void ConsoleByte(uint8_t b) = 0;
    // One key without echo: an ordinary key as its byte (1..255); an extended
    // key as 0, and its PC scan code on the next call.
    virtual int Getch() = 0;
    // A text and a newline to the local console (fatal messages, dialogue).
    virtual void PutLine(const char* text) = 0;
    // A text to the local console as it stands, no newline added.
    virtual void PutText(const char* text) = 0;
    // One decimal integer from the console's input, as scanf("%d") reads it.
    // Returns false, leaving *out alone, when no number could be converted.
    virtual bool ReadInt(int16_t* out) = 0;
    // Byte I/O at a UART register address (a base of uart.h plus an offset).
    virtual uint8_t PortIn(uint16_t port) = 0;
    virtual void PortOut(uint16_t port, uint8_t value) = 0;
    // Wait at least this many milliseconds.
    virtual void Delay(unsigned ms) = 0;

    // What the library is about to do, so that a platform need not guess it.
    // The defaults suit a platform with nothing to prepare (the polled 8250
    // the library was written for).

    // The library is about to wait for input on `port` (kPortConsole for the
    // keyboard, or a UART's base address) for up to `ms` milliseconds (-1: no
    // limit). The platform may sleep until input is there or the time has
    // passed; the result says whether input may be there now (the library
    // looks either way, and calls again while it finds none).
    virtual bool WaitInput(uint16_t port, int ms)
    {
        (void)port;
        (void)ms;
        return true;
    }
    // After an Escape byte from the line at `port` the library waits `ms`
    // milliseconds (its BaudDelay) for the rest of a key before it looks
    // once more. How long such a wait is on the line, and whether it ends
    // when a byte arrives, is the platform's to decide.
    virtual void EscapeWait(uint16_t port, unsigned ms)
    {
        (void)port;
        Delay(ms);
    }
    // The library is about to send the whole screen again on `port` (a
    // refresh key, or the colour switch): a platform that sends only what
    // changed sends everything with it.
    virtual void Invalidate(uint16_t port) { (void)port; }
    // Milliseconds on a clock that never goes back, for the library's timed
    // key waits and its idle hook; -1 (the default): no clock, and the
    // library counts the time its waits took instead, each WaitInput that
    // returns false as its whole limit.
    virtual int64_t Millis() { return -1; }
    // The session is over (a line hung up, a client left, an idle limit
    // passed, the keyboard's input ended): no key will come and nothing sent
    // reaches anyone. The library then answers every key read with
    // kKeyHangup, so that menus and dialogs return and the program unwinds
    // through its own code. Default: never.
    virtual bool Ended() { return false; }
    // A fatal message (os_printf): shown on the local console, then the
    // local user's key, which is returned. A platform whose user is not at
    // the local console (a telnet session) may show it where the user is
    // and return 0 at once instead of waiting for a key nobody can press.
    virtual int Notice(const char* message)
    {
        PutLine(message);
        if (Ended())
            return -3;  // kResultHangup
        int key = Getch();
        // An extended key's scan code is taken too, so that it does not
        // reach the next reader as a key of its own.
        if (key == 0)
            Getch();
        return key;
    }
};

// The platform in use. Using the library before one is installed is a
// programming error: KorvelNoPlatform below is called, which does not return.
Platform& Current();
// The platform in use, or null when none is installed.
Platform* Installed();
// Installs p (null uninstalls); the caller keeps it alive while installed.
void Install(Platform* p);

}  // namespace plat

// Called by Current when no platform is installed; must not return. The
// library's own definition is weak: on Linux it prints a message and aborts,
// in a freestanding build it traps. A port may define its own.
extern "C" [[noreturn]] void KorvelNoPlatform(void);

#endif

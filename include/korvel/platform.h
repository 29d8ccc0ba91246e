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

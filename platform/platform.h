// The one seam between the library and the machine. The library reaches the
// console, the keyboard, the UART ports and the clock only through it.
#pragma once

#include <cstdint>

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
    // Byte I/O at a UART register address.
    virtual uint8_t PortIn(uint16_t port) = 0;
    virtual void PortOut(uint16_t port, uint8_t value) = 0;
    // Wait at least this many milliseconds.
    virtual void Delay(unsigned ms) = 0;
};

// The platform in use. Until one is installed, a plain stdin/stdout platform
// with no UART serves.
Platform& Current();
void Install(Platform* p);

}  // namespace plat

// A plain platform on the C library's stdin and stdout: no raw mode, no UART
// (port reads give 0xFF, as an empty bus does), delay by sleeping.
#pragma once

#include "platform.h"

namespace plat {

class StdioPlatform : public Platform {
public:
    void ConsoleByte(uint8_t b) override;
    int Getch() override;
    void PutLine(const char* text) override;
    void PutText(const char* text) override;
    bool ReadInt(int16_t* out) override;
    uint8_t PortIn(uint16_t port) override;
    void PortOut(uint16_t port, uint8_t value) override;
    void Delay(unsigned ms) override;
};

}  // namespace plat

// A console that counts the bytes it is given instead of writing them, and
// counts the keys asked for (each one a fatal message the library printed).
#pragma once

#include <cstdint>

#include "korvel/platform.h"

class CountingPlatform : public plat::Platform {
public:
    CountingPlatform() : previous_(plat::Installed()) { plat::Install(this); }
    ~CountingPlatform() override { plat::Install(previous_); }

    void ConsoleByte(uint8_t) override { ++bytes; }
    int Getch() override
    {
        ++messages;
        return 13;
    }
    void PutLine(const char*) override {}
    void PutText(const char*) override {}
    bool ReadInt(int16_t*) override { return false; }
    uint8_t PortIn(uint16_t) override { return 0xFF; }
    void PortOut(uint16_t, uint8_t) override {}
    void Delay(unsigned) override {}

    uint64_t bytes = 0;
    int messages = 0;

private:
    plat::Platform* previous_;
};

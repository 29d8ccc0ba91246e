// What the dialogs' fuzz targets share: the input read as numbers, texts
// and keys; a desktop on the fake platform, on the console or on a line in
// bytes mode, whose keyboard gives Escape once the input's keys are used up;
// and the checks that hold after any dialog.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "korvel/dialogs.h"
#include "korvel/korvel.h"

namespace fuzz {

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    std::string Bytes(size_t n)
    {
        std::string s;
        while (n-- > 0 && at_ < size_)
            s += static_cast<char>(data_[at_++]);
        return s;
    }
    std::string Rest() { return Bytes(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A desktop for one run. The keys go to the console's keyboard (0 and a scan
// code for an extended key) or arrive on COM1 in bytes mode; once they are
// used up every wait gets Escape, which closes any dialog, so a dialog that
// still waits after a few of them is stuck.
class Desk {
public:
    Desk(bool on_line, bool colour, const std::string& keys)
    {
        mMallocInit();
        Colormode = colour ? 1 : 0;
        if (on_line) {
            SetCOM(kPortCom1, kDivisor9600);
            fake_.ReceiveNow(keys);
            fake_.on_line_wait = [this] { More([this] { fake_.ReceiveNow("\x1B"); }); };
        } else {
            SetCOM(kPortConsole, kDivisor9600);
            fake_.Keys(keys);
        }
        fake_.on_getch = [this] {
            if (fake_.keys.empty())
                More([this] { fake_.Key(27); });
        };
        screen_ = CreateScreen(0x74B0);
        Check(screen_ != nullptr);
        SetActiveScreen(screen_);
        std::memcpy(before_, screen_, sizeof before_);
        blocks_ = Blocks();
    }
    ~Desk()
    {
        SetActiveScreen(nullptr);
        mFreeAll();
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // The screen as it was, every block given back.
    void CheckRestored() const
    {
        Check(std::memcmp(before_, screen_, sizeof before_) == 0);
        Check(Blocks() == blocks_);
    }
    bool SentNothing() const { return fake_.console.empty() && fake_.transmitted.empty(); }

private:
    template <class Add>
    void More(Add add)
    {
        Check(++escapes_ < 8);
        add();
    }
    static int Blocks()
    {
        int n = 0;
        for (void* p : malloctable)
            n += p != nullptr;
        return n;
    }

    fake::FakePlatform fake_;
    Screen* screen_ = nullptr;
    Cell before_[kScreenCells];
    int blocks_ = 0;
    int escapes_ = 0;
};

}  // namespace fuzz

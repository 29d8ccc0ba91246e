// A small program on the library for end-to-end tests of the platform in a
// real terminal: the mode question, a desktop, and the code of every key
// shown in a box. q ends it normally, ! ends it with a crash (abort).
#include <cstdio>
#include <cstdlib>

#include "korvel/linux.h"
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/userint.h"

int main()
{
    KorvelLinuxStartFromEnv();
    plat::Platform& p = plat::Current();
    p.PutLine("Key probe");
    p.PutLine("   1. Console");
    p.PutLine("   2. COM1");
    p.PutText("Selection? ");
    int16_t answer = 0;
    p.ReadInt(&answer);
    if (answer == 1)
        SetCOM(4, 12);
    else if (answer == 2)
        SetCOM(0, 12);
    else
        return 0;

    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen(static_cast<Cell>(0x74 << 8 | 0xB0));
    Window* header = WinOpen(desktop, 0, 0, 79, 2);
    Window* box = WinOpen(desktop, 10, 8, 49, 11);
    if (desktop == nullptr || header == nullptr || box == nullptr)
        return 2;
    WinClear(header, "", ' ', 0x47, 1);
    WinPairXY(header, 1, 1, 0x46, "Key probe");
    WinClear(box, "", ' ', 0x1B, 2);
    TxClrscr(0x74);
    TxScreen(desktop, 1);
    GoToXY(1, 24);

    for (unsigned n = 1;; ++n) {
        KeyCode k = RxChar();
        if (k == 'q')
            break;
        if (k == '!')
            std::abort();
        char line[40];
        std::snprintf(line, sizeof line, "key %04X #%u", k, n);
        WinClear(box, "", ' ', 0x1B, 2);
        WinPairXY(box, 2, 1, 0x1E, line);
        WinTx(box);
        GoToXY(1, 24);
    }
    WinClose(box);
    WinClose(header);
    TxClrscr(7);
    mFreeAll();
    return 0;
}

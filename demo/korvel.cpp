/* SPDX-License-Identifier: MIT */
#include "korvel.h"

#include "korvel/platform.h"

// Runs the demonstration from the start-up questions to the last clearing of the terminal.
// KorvelMain gets a port from KorvelChooseMode and passes it to KorvelOnPort, which builds the
// desktop, spends the session inside MenuOpen and then takes the desktop down. StatusWin is shared
// by the status line functions, and null means that there is no status line.
Cell SCREENBACKGROUND = 0x74B0;

namespace {

constexpr const char* kTagline =
    "  Character Based Text Window UI  \xB3  Attractive RS-232 & Telnet Applications ";

}  // namespace

int16_t KorvelChooseMode(void)
{
    plat::Platform& con = plat::Current();
    int16_t answer = 0;
    con.PutLine("\r\nKorvel PC Demo Program - Ver 0.1");
    con.PutLine("Choose operating mode:");
    con.PutLine("   1. Local PC Screen (requires ANSI.SYS)");
    con.PutLine("   2. Remote RS-232");
    con.PutText("   3. Quit");
    con.PutText("\r\nSelection? ");
    con.ReadInt(&answer);
    if (answer == 1)
        return kPortConsole;
    if (answer != 2)
        return -1;

    // Without this reset the 2 from the first question would still be there if the read stored
    // nothing, and would select COM2.
    answer = 0;
    con.PutLine("\r\nChoose PC COM port:");
    con.PutLine("(Demo uses 9600 baud.)");
    con.PutLine("   1. COM1");
    con.PutLine("   2. COM2");
    con.PutText("   3. Quit");
    con.PutText("\r\nSelection? ");
    con.ReadInt(&answer);
    if (answer == 1)
        return kPortCom1;
    if (answer == 2)
        return kPortCom2;
    return -1;
}

void StatusLineOpen(Screen* screen)
{
    StatusWin = WinOpen(screen, 0, 23, 79, 23);
    if (StatusWin != nullptr)
        WinClear(StatusWin, "", ' ', 0x46, 0);
}

void StatusLineClose(void)
{
    WinClose(StatusWin);
    // ChgStatus, StatusLineFunction and the shutdown test this pointer, so it must not outlive its
    // window.
    StatusWin = nullptr;
}

void StatusLineFunction(void)
{
    if (StatusWin == nullptr)
        return;
    uint8_t attr = StatusWin->attr;
    uint8_t plain = static_cast<uint8_t>(attr & ~kAttrBold);
    WinPairXY(StatusWin, 0, 0, plain, "  ? for Help  \xB3  ");
    // Both mode names are 10 characters long, so either one fully covers the other.
    WinPairXY(StatusWin, 17, 0, static_cast<uint8_t>(attr | kAttrBold),
              Colormode != 0 ? "Color Mode" : "B & W Mode");
    WinPairXY(StatusWin, 28, 0, plain, "  \xB3  ");
    WinTx(StatusWin);
}

int16_t KorvelMain(void)
{
    int16_t port = KorvelChooseMode();
    if (port < 0)
        return 0;
    return KorvelOnPort(port);
}

int16_t KorvelOnPort(int16_t port, int16_t divisor)
{
    Screen* desktop = nullptr;
    Window* header = nullptr;
    int16_t result = 0;

    SetCOM(port, divisor);

    Colormode = 1;
    BoxNumber = 0;
    mMallocInit();
    SetActiveScreen(nullptr);
    desktop = CreateScreen(SCREENBACKGROUND);
    if (desktop == nullptr)
        return -1;
    header = WinOpen(desktop, 0, 0, 79, 2);
    if (header == nullptr)
        return -1;
    WinClear(header, "", ' ', 0x47, 1);
    WinPairXY(header, 1, 1, 0x46, kTagline);
    WinTx(header);
    StatusLineOpen(desktop);
    if (StatusWin == nullptr)
        return -1;
    // The high byte of the cell is its attribute: 0x74B0 gives 0x74.
    TxClrscr(static_cast<uint16_t>(SCREENBACKGROUND >> 8));
    TxScreen(desktop, 1);

    result = MenuOpen(&mainmenu);

    // The user may have switched the status line off from the sub-menu by now.
    if (StatusWin != nullptr)
        StatusLineClose();
    WinClose(header);
    TxClrscr(7);
    mfree(desktop);
    mFreeAll();
    return result;
}

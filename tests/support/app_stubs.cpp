// The status line writes the colour mode into the status window and sends
// it, as an application's would.
#include "app_stubs.h"

#include "korvel/userint.h"

Menu mainmenu{};
int g_status_calls = 0;

void StatusLineFunction(void)
{
    ++g_status_calls;
    if (StatusWin == nullptr)
        return;
    WinPairXY(StatusWin, 0, 0, 0x4E, Colormode != 0 ? "Color Mode" : "B & W Mode");
    WinTx(StatusWin);
}

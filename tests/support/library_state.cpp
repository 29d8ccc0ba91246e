/*
 * Puts the library's globals back to their start values, so that one test's settings do not reach
 * the next.
 */
#include "library_state.h"

#include "korvel/userint.h"

namespace support {

void ResetLibrary()
{
    Colormode = 0;
    BoxNumber = 0;
    gUserChoice = 0;
    StatusWin = nullptr;
    CursorX = 0;
    CursorY = 0;
    Comport = kPortConsole;
    BaudDelay = 0;
    SetActiveScreen(nullptr);
    KorvelOnIdle(0, nullptr);
    mMallocInit();
}

}  // namespace support

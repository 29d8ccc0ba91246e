/*
 * Filters keys from RxChar for interactive code, with ^B flipping the shared Colormode before
 * either function repaints or returns.
 */
#include "keys.h"
#include "korvel/rxtx.h"
#include "korvel/userint.h"

namespace {

using namespace keys;

void ToggleColour() { Colormode = Colormode == 0 ? 1 : 0; }

}  // namespace

KeyCode RxByte(void)
{
    for (;;) {
        KeyCode key = RxChar();
        if (key == kCtrlB)
            ToggleColour();
        if (key != kCtrlB && key != kCtrlL && key != kCtrlR)
            return key;
        // Loops afterwards, so callers never receive these three keys.
        TxScreen(GetActiveScreen(), 1);
    }
}

KeyCode RxMenuItem(void)
{
    KeyCode key = RxChar();
    if (key == kCtrlB) {
        // Must happen here: kKeyRefresh doesn't tell the caller which key was pressed.
        ToggleColour();
        return kKeyRefresh;
    }
    if (key == kCtrlL || key == kCtrlR)
        return kKeyRefresh;
    return key;
}

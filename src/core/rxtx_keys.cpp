#include "korvel/rxtx.h"
#include "korvel/userint.h"

namespace {

void ToggleColour() { Colormode = Colormode == 0 ? 1 : 0; }

}  // namespace

KeyCode RxByte(void)
{
    for (;;) {
        KeyCode key = RxChar();
        if (key == kKeyCtrlB)
            ToggleColour();
        if (key != kKeyCtrlB && key != kKeyCtrlL && key != kKeyCtrlR)
            return key;
        TxScreen(GetActiveScreen(), 1);
    }
}

KeyCode RxMenuItem(void)
{
    KeyCode key = RxChar();
    if (key == kKeyCtrlB) {
        ToggleColour();
        return kKeyRefresh;
    }
    if (key == kKeyCtrlL || key == kKeyCtrlR)
        return kKeyRefresh;
    return key;
}

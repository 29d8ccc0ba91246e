/* SPDX-License-Identifier: MIT */
#include "korvel/platform.h"
#include "korvel/rxtx.h"
#include "korvel/userint.h"

namespace {

void ToggleColour() { Colormode = Colormode == 0 ? 1 : 0; }

bool IsControlKey(KeyCode key) { return key == kKeyCtrlB || key == kKeyCtrlL || key == kKeyCtrlR; }

// Each control key is followed by a full repaint (here, or in the menu
// loop): a platform that sends only changes is told to send it all.
void WholeScreenFollows() { plat::Current().Invalidate(static_cast<uint16_t>(Comport)); }

}  // namespace

KeyCode RxByte(void)
{
    for (;;) {
        KeyCode key = RxChar();
        if (key == kKeyCtrlB)
            ToggleColour();
        if (!IsControlKey(key))
            return key;
        WholeScreenFollows();
        TxScreen(GetActiveScreen(), 1);
    }
}

KeyCode RxMenuItem(void)
{
    KeyCode key = RxChar();
    if (!IsControlKey(key))
        return key;
    if (key == kKeyCtrlB)
        ToggleColour();
    WholeScreenFollows();
    return kKeyRefresh;
}

// The two names a program on the library defines; these tests have no menus.
#include "korvel/userint.h"

Menu mainmenu{};
void StatusLineFunction(void) {}

// The two names a program built on the library defines; the benchmarks run
// menus without a main menu or a status line of their own.
#include "korvel/userint.h"

Menu mainmenu{};
void StatusLineFunction(void) {}

#include <cstdio>

#include "userint.h"

// Placeholder until the demonstration program lands.
Menu mainmenu{};
void StatusLineFunction(void) {}

int main()
{
    std::puts("korvel: the demonstration program is not built yet.");
    return 0;
}

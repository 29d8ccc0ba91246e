/* SPDX-License-Identifier: MIT */
// The demonstration as a board's program: on COM1 at once, no dialogue. A
// confirmed Exit is its normal end, as on Linux.
#include "korvel.h"
#include "korvel/rxtx.h"
#include "serial_board.h"

int cm::BoardProgram()
{
    const int16_t result = KorvelOnPort(kPortCom1);
    return gExitConfirmed ? 0 : result;
}

// The names a program on the library defines, as test binaries define them:
// no main menu of its own, and a status line that counts its calls.
#pragma once

// Calls of StatusLineFunction since the last reset.
extern int g_status_calls;

/* The dialogs that configuration tools are made of: check and radio lists,
 * input boxes, forms, gauges and text viewers. Usable from C and C++.
 *
 * Each opens its windows on the active screen, saves and restores what they
 * cover, reads keys through RxByte (^B, ^L, ^R and the idle hook work inside
 * it), and closes everything before it returns. One convention for results:
 *
 *   0 or more        accepted (Enter or OK); what the value means is said
 *                    with each dialog
 *   -1               nothing was drawn: no active screen, the dialog does not
 *                    fit on the screen, or its arguments are unusable
 *   kResultCancel    Escape, ^Z or Cancel: nothing of the caller's data is
 *                    changed
 *   kResultHangup    the session ended while it waited (types.h): nothing of
 *                    the caller's data is changed
 *
 * Each dialog is in a file of its own, so that a program linking the static
 * library carries only the ones it calls. */
#ifndef KORVEL_DIALOGS_H
#define KORVEL_DIALOGS_H

#include <stdint.h>

#include <korvel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kResultCancel = -2 };

#ifdef __cplusplus
}
#endif

#endif

/* SPDX-License-Identifier: MIT */
/* The whole C interface of korvel in one include: the library (types,
 * terminal link, allocation table, screens, windows, menus and dialogs) and
 * the Linux platform's entry point. Usable from C and C++. */
#ifndef KORVEL_KORVEL_H
#define KORVEL_KORVEL_H

#include <korvel/dialogs.h>
#include <korvel/linux.h>
#include <korvel/mmalloc.h>
#include <korvel/rxtx.h>
#include <korvel/types.h>
#include <korvel/userint.h>

#endif

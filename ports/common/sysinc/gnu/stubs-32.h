/* SPDX-License-Identifier: MIT */
/* Stands in for the 32-bit C library's list of unimplemented functions,
 * which the feature headers include; a freestanding build uses none. */

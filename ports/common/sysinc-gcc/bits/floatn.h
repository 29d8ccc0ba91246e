/* SPDX-License-Identifier: MIT */
/* A stand-in for the host C library's bits/floatn.h, whose x86 copy gives
 * any GCC the __float128 type, which GCC for Arm has not. The bare builds
 * use no floating point. */
#define __HAVE_FLOAT128 0
#define __HAVE_DISTINCT_FLOAT128 0
#define __HAVE_FLOAT64X 0
#define __HAVE_FLOAT64X_LONG_DOUBLE 0
#include <bits/floatn-common.h>

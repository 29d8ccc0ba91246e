// Whether two terminal models show the same: every cell alike (LooksSame),
// the margins of a larger window too, the cursor and the pending wrap equal.
#pragma once

#include "term_model.h"

inline bool ShowsSame(const plat::TermModel& a, const plat::TermModel& b)
{
    if (a.Rows() != b.Rows() || a.Row() != b.Row() || a.Col() != b.Col() || a.PendingWrap() != b.PendingWrap())
        return false;
    if (!plat::BelowSame(a, b))
        return false;
    for (int r = 0; r < a.Rows(); ++r) {
        if (!plat::RightSame(a, b, r))
            return false;
        for (int c = 0; c < plat::TermModel::kCols; ++c)
            if (!plat::LooksSame(a.At(r, c), b.At(r, c)))
                return false;
    }
    return true;
}

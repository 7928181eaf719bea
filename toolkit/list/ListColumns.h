#pragma once
// The columns of a list window's banded table: a fixed band at the left and
// a second band, each column with its field, caption and whether it is
// shown at first (the user's layout decides afterwards).
#include <span>

class TGridBandedTableView;

struct TListColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};

// The view's two bands, the fixed one with iFixed and the second with
// iOther: read-only columns named the view's name + field.
void AddBandedColumns(TGridBandedTableView* iView, std::span<const TListColumn> iFixed,
                      std::span<const TListColumn> iOther);

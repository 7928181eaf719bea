/*
 * Columns are ordered by band, fixed bands first, so that those staying at the left edge come
 * before the scrolling ones.
 */
#include "platform/grid/GridBandedTableView.h"

#include <algorithm>

TGridBandedTableView::TGridBandedTableView(QWidget* parent) : TGridTableView(parent) {}

void TGridBandedTableView::BandsChanged() { NotifyColumnsChanged(); }

bool TGridBandedTableView::IsFixedColumn(const TGridColumn* column) const
{
    return column->BandIndex >= 0 && column->BandIndex < Bands.size() && Bands[column->BandIndex].Fixed
           && Bands[column->BandIndex].Visible;
}

bool TGridBandedTableView::ArrangeColumns()
{
    QList<TGridColumn*> order = Columns();
    // Fixed bands first, then the others, each by band.
    std::stable_sort(order.begin(), order.end(), [this](const TGridColumn* a, const TGridColumn* b) {
        // The stable sort keeps the column order within a band. A column with BandIndex -1 counts
        // as not fixed and comes before the scrolling columns of band 0.
        const bool fa = IsFixedColumn(a), fb = IsFixedColumn(b);
        return fa != fb ? fa : a->BandIndex < b->BandIndex;
    });
    if (order == Columns())
        return false;
    BeginUpdate();
    for (int i = 0; i < order.size(); ++i)
        MoveColumn(order[i], i);
    EndUpdate();
    return true;
}

#pragma once
// The banded table view of a grid: the table view's columns under band
// captions, the columns of fixed bands staying at the left edge.
#include "platform/grid/GridTableView.h"

class TGridBandedTableView : public TGridTableView {
    Q_OBJECT
public:
    explicit TGridBandedTableView(QWidget* parent = nullptr);
    TGridViewKind ViewKind() const override { return TGridViewKind::BandedTable; }

    QList<TGridBand> Bands;
    // Takes changed bands.
    void BandsChanged();

protected:
    bool ArrangeColumns() override;
    bool IsFixedColumn(const TGridColumn* column) const override;
};

#include "toolkit/list/ListColumns.h"

#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"

void AddBandedColumns(TGridBandedTableView* iView, std::span<const TListColumn> iFixed,
                      std::span<const TListColumn> iOther)
{
    iView->Bands = {TGridBand{}, TGridBand{}};
    iView->Bands[0].Fixed = true;
    iView->BeginUpdate();
    int band = 0;
    for (const auto& columns : {iFixed, iOther}) {
        for (const TListColumn& column : columns) {
            const QString field = QLatin1String(column.Field);
            TGridColumn* c = iView->CreateColumn(iView->objectName() + field, field);
            c->Caption = QString::fromUtf8(column.Caption);
            c->BandIndex = band;
            c->Visible = column.Shown;
            c->Editing = false;
        }
        ++band;
    }
    iView->EndUpdate();
}

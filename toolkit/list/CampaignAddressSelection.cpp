/*
 * Turns a set of key values into a row selection of a table view: it walks the model's rows, looks
 * up each data row's key in the data set and applies the finished selection in one step.
 */
#include "toolkit/list/CampaignAddressSelection.h"

#include "platform/grid/GridTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/DataSet.h"

#include <QItemSelection>

void SelectKeyRows(TGridTableView* iView, const TDataSet* iDataSet, const QString& iKeyField, const QSet<int>& iKeys)
{
    const TField* key = iDataSet->FieldByName(iKeyField);
    QAbstractItemModel* model = iView->model();
    QItemSelection selection;
    const int lastColumn = model->columnCount() - 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(GridRole::GroupRow).toBool())
            continue;
        const int dataRow = index.data(GridRole::DataSetRow).toInt();
        // With the keys 5 and 8, rows holding 5, 7 and 8 leave the first and third selected. A
        // negative data row is skipped before RowValue is asked.
        if (dataRow >= 0 && iKeys.contains(iDataSet->RowValue(dataRow, key->Index()).toInt()))
            selection.select(index, model->index(row, lastColumn));
    }
    iView->BeginUpdate();
    iView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    iView->EndUpdate();
}

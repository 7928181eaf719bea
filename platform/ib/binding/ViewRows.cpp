/*
 * Translates between dataset rows and view indexes across a stack of proxy models. Inwards, each
 * proxy's mapToSource is applied from the index's own model; outwards, the proxies are collected
 * first and mapFromSource is applied from the dataset model on. Both ways take the row number of
 * the dataset model as the dataset's row number. The focus functions build on this pair and leave
 * things as they are when a row has no counterpart.
 */
#include "platform/ib/binding/ViewRows.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBError.h"
#include "platform/state/Translate.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>

namespace {

// The proxies between a view and its dataset model, the innermost first.
QList<const QAbstractProxyModel*> ProxyChain(const QAbstractItemModel* model, const TDataSetModel** dataModel)
{
    // The walk goes from the view inwards, so prepending puts the proxy next to the data first,
    // the order mapFromSource needs: a sort proxy over a group proxy gives group, sort.
    QList<const QAbstractProxyModel*> chain;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        chain.prepend(proxy);
        model = proxy->sourceModel();
    }
    *dataModel = qobject_cast<const TDataSetModel*>(model);
    return chain;
}

} // namespace

// The dataset row of a view's index; -1 for a row that stands for no record
// (a group row).
int DataSetRowOf(const QModelIndex& index)
{
    // An invalid index has no model, so it skips the loop and gives -1.
    QModelIndex i = index;
    const QAbstractItemModel* model = i.model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        i = proxy->mapToSource(i);
        if (!i.isValid())
            return -1;
        model = proxy->sourceModel();
    }
    return i.isValid() && qobject_cast<const TDataSetModel*>(model) ? i.row() : -1;
}

// The view's index of a dataset row.
QModelIndex ViewIndexOf(const QAbstractItemView* view, int dataSetRow)
{
    const TDataSetModel* dataModel = nullptr;
    const QList<const QAbstractProxyModel*> chain = ProxyChain(view->model(), &dataModel);
    if (!dataModel || dataSetRow < 0)
        return {};
    QModelIndex i = dataModel->index(dataSetRow, 0);
    for (const QAbstractProxyModel* proxy : chain)
        i = proxy->mapFromSource(i);
    return i;
}

// The focused record of the view is the dataset's current record.
void FollowViewFocus(QAbstractItemView* view, TDataSet* ds)
{
    const int row = DataSetRowOf(view->currentIndex());
    // A view just brought in line by FocusViewOnCurrent does not move the dataset again.
    if (row >= 0 && row != ds->CurrentRow())
        ds->SetCurrentRow(row);
}

void FocusViewOnCurrent(QAbstractItemView* view, TDataSet* ds)
{
    // The index starts from column 0, so the focused column is not kept.
    const QModelIndex i = ViewIndexOf(view, ds->CurrentRow());
    if (i.isValid())
        view->setCurrentIndex(i);
}

TField* ViewKeyField(const QAbstractItemView* view, const TDataSet* ds)
{
    QString names = view->property("KeyFieldNames").toString();
    if (names.trimmed().isEmpty())
        names = ds->KeyFields.join(QLatin1Char(';'));
    // With "ADRNR; POSNR" the field is POSNR: the last name counts, without its blanks.
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.isEmpty())
        throw EIBError(PlatformTr(QStringLiteral("Die Datenmenge hat keinen Schlüssel.")));
    return ds->FieldByName(list.last().trimmed());
}

// Children are looked up after visit, so rows that visit adds below an index are visited too.
// visit must not remove the row it is given, as its index is used again afterwards.
void ForEachIndex(const QAbstractItemModel* model, const QModelIndex& parent,
                  const std::function<void(const QModelIndex&)>& visit)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        visit(i);
        if (model->hasChildren(i))
            ForEachIndex(model, i, visit);
    }
}

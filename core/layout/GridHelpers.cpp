#include "core/layout/GridHelpers.h"

#include "core/util/IBConnector.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/GridRules.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/binding/DBBinding.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>

#include <utility>

namespace Layout {

void SetGridMode(QObject* iObject)
{
    // A grid view shows its first rows at once; the count decides beside.
    if (TCustomGridView* grid = dynamic_cast<TCustomGridView*>(iObject)) {
        grid->DataController()->RequestGridModeByRecordLimit(MainConnector.MaxRecords);
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(iObject);
    TDataSet* dataSet = view ? TDBBinding::DataSetOf(view) : nullptr;
    if (!dataSet)
        return;
    view->setUpdatesEnabled(false);
    // The rows are counted in the database: fetching all of a large table
    // only to learn its size would defeat the grid mode it decides on.
    const int maxRecords = MainConnector.MaxRecords;
    const int buffer = GridModeBufferCount(dataSet->SourceRecordCount(maxRecords > 0 ? maxRecords + 1 : 0),
                                           maxRecords);
    view->setProperty("GridMode", buffer > 0);
    view->setProperty("GridModeBufferCount", buffer);
    // The dataset holds a window of that many rows, not the whole source.
    dataSet->SetWindowSize(buffer);
    view->setUpdatesEnabled(true);
}

void SetColumnCaption(QObject* Sender)
{
    auto* view = qobject_cast<QAbstractItemView*>(Sender);
    if (!view || !view->model() || !TDBBinding::DataSetOf(view))
        return; // the captions of a view over a dataset are its fields' display labels
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(column);
        if (!delegate)
            continue;
        for (const auto& [valueName, displayName] :
             {std::pair{"ValueChecked", "DisplayChecked"}, std::pair{"ValueUnchecked", "DisplayUnchecked"}}) {
            const QVariant value = delegate->property(valueName);
            if (!value.isValid())
                continue;
            const QString display = CheckValueCaption(value, TextYes, TextNo);
            if (!display.isEmpty())
                delegate->setProperty(displayName, display);
        }
    }
}

void GridHintColumn(QObject* Sender, int X, int Y)
{
    try {
        auto* tree = qobject_cast<QTreeView*>(Sender);
        if (!tree || !tree->model())
            return;
        QHeaderView* header = tree->header();
        const QPoint at = header->mapFrom(tree, QPoint(X, Y));
        const int section = header->isVisible() && header->rect().contains(at) ? header->logicalIndexAt(at.x()) : -1;
        tree->setToolTip(section >= 0 ? tree->model()->headerData(section, Qt::Horizontal).toString() : QString());
    } catch (...) {
    }
}

} // namespace Layout

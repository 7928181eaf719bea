/*
 * Builds the "System" menu of a grid window and connects its entries to the print, export, column
 * and record dialogs. The entries keep plain pointers to the grid, view and owner, so these must
 * outlive the menu's use. ShowGridRecord serves both the menu entry and callers from outside.
 */
#include "toolkit/print/GridSystemMenu.h"

#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QMenu>
#include <QMenuBar>

TGridSystemMenu AddGridSystemMenu(QMenuBar* iBar, QWidget* iOwner, TGrid* iGrid, TGridTableView* iView,
                                  const std::function<QString()>& iExportName)
{
    TGridSystemMenu m;
    // The first menu of the bar, whenever it is added.
    m.Menu = new QMenu(QStringLiteral("System"), iBar);
    // On an empty bar value(0) gives nullptr, and insertMenu then appends, which also makes this
    // the first menu.
    iBar->insertMenu(iBar->actions().value(0), m.Menu);
    m.Menu->setObjectName(QStringLiteral("MenuSystem"));
    const auto item = [&m, iOwner](const char* iName, const char* iCaption, std::function<void()> iStep) {
        QAction* action = m.Menu->addAction(QString::fromUtf8(iCaption));
        action->setObjectName(QLatin1String(iName));
        // With iOwner as context, Qt drops the connection when the owner is destroyed.
        QObject::connect(action, &QAction::triggered, iOwner, Guarded(std::move(iStep)));
        return action;
    };
    m.Print = item("MenuPrint", "Drucken", [iGrid] {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(iGrid);
    });
    // The lambda holds its own copy of iExportName and calls it at each click, so the name fits
    // the moment of the export.
    m.Export = item("MenuExport", "Exportieren", [iGrid, iExportName] {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(iGrid, iExportName());
    });
    m.EditFields = item("MenuEditFields", "Ansicht anpassen", [iOwner, iView] {
        ShowFieldsDialog(iView, iOwner);
    });
    m.ShowRecord = item("MenuShowRecord", "Datensatz zeigen", [iOwner, iView] { ShowGridRecord(iOwner, iView); });
    m.ShowRecord->setShortcut(QKeySequence(Qt::Key_F9));
    m.ShowRecord->setShortcutContext(Qt::WidgetShortcut); // the window's key handling shows it
    return m;
}

void ShowGridRecord(QWidget* iOwner, TGridTableView* iView)
{
    TDataSet* data = iView->DataSource() ? iView->DataSource()->DataSet() : nullptr;
    // No data source, a closed dataset and an empty one all end here without a message.
    if (!data || !data->Active() || data->IsEmpty())
        return;
    ShowRecordDialog(iView, iOwner);
}

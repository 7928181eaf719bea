#pragma once
// The submenu "System" of a grid dialog's tool bar: "Drucken" (the grid
// through the print dialog), "Exportieren" (the grid into a file named as
// the dialog says), "Ansicht anpassen" (the column chooser) and "Datensatz
// zeigen" (the record viewer of the focused row, shown with F9: the window's
// key handling calls ShowGridRecord).
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TGrid;
class TGridTableView;

struct TGridSystemMenu {
    QMenu* Menu = nullptr;
    QAction* Print = nullptr;
    QAction* Export = nullptr;
    QAction* EditFields = nullptr;
    QAction* ShowRecord = nullptr;
};

// Adds the submenu to the bar as its first menu; iExportName gives the export's file name.
TGridSystemMenu AddGridSystemMenu(QMenuBar* iBar, QWidget* iOwner, TGrid* iGrid, TGridTableView* iView,
                                  const std::function<QString()>& iExportName);

// The record viewer over the view's focused row; nothing when its dataset
// has no row.
void ShowGridRecord(QWidget* iOwner, TGridTableView* iView);

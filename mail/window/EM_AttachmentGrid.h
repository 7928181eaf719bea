#pragma once
// The attachment list of a mail as the mail window's preview and the
// composer show it: a memory table (ATTIND "Datei": the part number,
// ATTNAM "Dateiname") and a grid over it sorted by the name.
#include <functional>

class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TGrid;
class TGridColumn;
class TGridTableView;
class TMailMessage;
class TMemTable;

struct TAttachmentGrid {
    TMemTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TGrid* Grid = nullptr;
    TGridTableView* View = nullptr;
};

// The table (owned by iOwner) and the grid (a child of iParent).
TAttachmentGrid MakeAttachmentGrid(QWidget* iOwner, QWidget* iParent);
// The grid's button column: "Öffnen" and "Speichern" in every row, button
// iDefault (0 or 1) the default; a click runs iClick with the button's
// number (the action numbers of RunAttachmentAction) on the row clicked.
TGridColumn* AddAttachmentButtons(TGridTableView* iView, int iDefault, std::function<void(int iButton)> iClick);
// Appends the row of part iIndex: its decoded file name, or "E-Mail.eml"
// (translated) for an attached mail without name.
void AppendAttachmentRow(TDataSet* iTable, const TMailMessage& iMessage, int iIndex);
// An action on the current row of the list: 0 open, 1 save, 2 save all
// (through the mail store); nothing on an empty list.
void RunAttachmentAction(int iAction, const TMailMessage* iMessage, TDataSet* iTable, QObject* iGridView);

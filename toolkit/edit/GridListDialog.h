#pragma once
// The frame of the toolkit's small list dialogs (column chooser, record
// viewer, chart view dialog): a grid over a memory table, the button
// "Extras" with its popup menu opened at the mouse position ("Drucken"
// first, printing the list shown), and "OK". Escape and F8 press OK.
// Closing stores the window's size and the grid's layout and closes the
// memory table. Run with exec() on the stack: the dialog never frees itself.
#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QMenu;
class QPushButton;
class TDataSource;
class TGridTableView;
class TMemTable;

class TGridListDialog : public TDialogBase {
    Q_OBJECT
public:
    // name: the window's name (its size and grid layout are kept under it).
    TGridListDialog(const QString& name, const QString& caption, bool functionPanelFlag, QWidget* parent);

    TGridTableView* Grid1View;
    TMemTable* dxMemData;
    TDataSource* dxMemDataSource;
    QPushButton* ButtonExtras;
    QPushButton* BitBtnOK;
    QMenu* PopupMenu;
    QAction* MenuPrint;
    // "Alle auswählen", "Auswahl löschen", "Auswahl umkehren", where the
    // dialog offers them (AddSelectionActions).
    QAction* MenuSelectAll = nullptr;
    QAction* MenuSelectNone = nullptr;
    QAction* MenuInvert = nullptr;

    void done(int result) override;

protected:
    // The row of "Extras" and "OK" for the subclass's layout.
    QBoxLayout* ButtonRow() const { return m_buttons; }
    // Style, size (centred), the grid's stored layout, translation, the
    // column captions and the words "ja" and "nein"; after the subclass
    // made its fields, columns and layout.
    void FinishCreation();
    void keyPressEvent(QKeyEvent* event) override;
    // The list shown: its grid is printed, its rows are walked.
    virtual TGridTableView* ShownGrid() const { return Grid1View; }
    virtual TMemTable* ShownTable() const { return dxMemData; }
    // A separator and the three selection actions over the list shown's
    // "Visible" ('T' or 'F').
    void AddSelectionActions();
    // Each row's Visible through the function; rows that change are edited
    // and posted (their after-post handler applies them), with the
    // hourglass, and the current row is kept.
    void WalkVisibleRows(const std::function<QString(const QString&)>& visible);

    QString iLnYes, iLnNo;

private:
    QBoxLayout* m_buttons;
    bool m_functionPanel;
};

#pragma once
// The frame shared by the value dialogs of the filter items.
//
// Every value dialog runs modally on the stack, named by its global instance
// while it runs, and leaves LastDialogResult at 1 unless the user confirmed. Enter and F8 press "OK", Escape presses "Abbrechen".
//
// The small dialogs (date, date range, number, text, yes/no) take their
// values over on "OK" only: the focus leaves the edit first, so a pending
// edit counts. The grid dialogs (table, attribute, marker) take them over
// when they close after "OK"; a dialog closed otherwise after the user
// changed the selection asks "Änderungen speichern?" first. Grid dialogs keep
// their size and position under "Forms\" and their name.
#include "toolkit/edit/ValueDialog.h"

#include <QDate>

class QAbstractItemView;
class QDateEdit;
class QAction;
class QMenu;
class QPushButton;

class TGlobal_FilterValue_Form : public TValueDialog {
    Q_OBJECT
public:
    // Grid dialogs: "Auswahl löschen" and "Extras" left of OK, the popup of
    // "Extras" with "Drucken" and "Suchen" (F10); made by CreateGridButtons.
    QPushButton* ButtonNoSelection = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopupPrint = nullptr;
    QAction* PopupFind = nullptr;

    void done(int result) override;

protected:
    // name: the window's object name; grid: a resizable grid dialog.
    TGlobal_FilterValue_Form(const QString& name, bool grid, QWidget* parent);

    // Style, translation (less the listed objects) and size; after the
    // subclass built its controls.
    void FinishCreation(const QList<const QObject*>& notTranslated = {});
    // The grid dialogs' buttons and popup (above); the subclass connects them.
    void CreateGridButtons();
    // The grid dialogs' tools on their grid: printing fitted to the page
    // with the caption as page header, the column chooser and the record
    // viewer on the current row.
    void PrintGrid(QAbstractItemView* grid);
    void EditGridFields(QAbstractItemView* grid);
    void ShowGridRecord(QAbstractItemView* grid);

    // Writes the dialog's values into the item and stores it. The small
    // dialogs call CommitEdits first (after reading what the focus move
    // would correct); they run it on "OK", the grid dialogs when they close
    // after "OK".
    void TakeOver() override = 0;
    void OKClick() override;

    // Grid dialogs: set when the user changed the selection.
    bool iRecordChanged = false;

private:
    bool m_grid;
    bool m_closing = false;
};

// Connects the value dialogs of the eight kinds to the filter panel.
void RegisterFilterValueDialogs();

// --- the date edits of the date dialogs
// A date edit whose lowest value, shown blank, is the empty date; with
// buttons to the right of it: "clear" empties it, "now" and "today" set the
// current date (each an object named after the edit plus "Clear", "Now" or
// "Today"). Returns the row.
QWidget* NewFilterDateEdit(QWidget* parent, const QString& name, bool clearButton, bool todayButton,
                           bool nowButton = false);
QDateEdit* FilterDateEditOf(QWidget* row);
// Shows the date, or nothing for the empty date.
void SetFilterEditDate(QDateEdit* edit, const QDate& date);
// The date shown, or an invalid date when the edit is empty.
QDate FilterEditDate(const QDateEdit* edit);

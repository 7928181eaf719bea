#pragma once
// "Aufgaben": the logged-in user's open to-dos that fall due within one day
// or a range of days chosen in the calendar, with the remaining days, the
// traffic light and the accept flag; new, change and delete from there.
// The caller creates the dialog, calls LoadToDo and shows it modally.
#include "organizer/todo/TD_ToDoLists.h"
#include "platform/forms/Forms.h"

class IBTable;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;

class TCL_DateToDo_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TCL_DateToDo_Form(QWidget* parent = nullptr);
    ~TCL_DateToDo_Form() override;

    // Sets the range (turned round when given backwards) and loads.
    void LoadToDo(const QDate& iStart, const QDate& iEnd);
    // Reads the to-dos of the range.
    void LoadList();
    // The menu "Extras".
    void NewClick();
    void EditClick();
    void DeleteClick();
    void PrintClick();

    QLabel* LabelDate = nullptr;
    TGrid* Grid = nullptr;
    TGridTableView* GridView = nullptr;
    IBTable* T_TD00001 = nullptr;
    TDataSource* T_TD00001_Data = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonOK = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPrint = nullptr;

    // The first day at 00:00:00 and the last at 23:59:59.
    QDateTime iActiveStart;
    QDateTime iActiveEnd;

protected:
    void done(int r) override;
};

#pragma once
// The to-do list ("Aufgaben"): the working window that lists the to-dos of
// one user, chosen in the window ("Benutzer wechseln"), with the reference
// as text, the traffic light and the accept and done flags, narrowed by the
// filter panel. From it the user creates, opens, deletes and accepts
// to-dos. Every write path first asks for the insert privilege on the
// to-do table and the write right on the chosen user.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBQuery;
class QMenu;
class QWidget;
class TCustomGridView;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;
struct TToDoRow;

class TTD_ToDoList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TTD_ToDoList_Form(QWidget* parent = nullptr);
    ~TTD_ToDoList_Form() override;

    // The items of the filter panel in the panel's order; the same order
    // as their conditions enter the select ("Weitergeleitete Aufgaben
    // zeigen" decides the user condition instead).
    static QList<TFilterItem*> PanelItems();

    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* Q_TD00001 = nullptr;
    TDataSource* DataSourceToDo = nullptr;
    // The grid's context menu ("Akzeptieren"); only with the right ACCEPT.
    QMenu* PopupGrid = nullptr;

    // The user whose to-dos are listed.
    QString ListUser() const { return iUser; }
    // Takes the user of the item "Benutzer" (the logged-in user when none is
    // stored or the stored one may not be read; then stored) and shows the
    // header.
    void CheckUser();
    // The filter conditions of the chosen values (for alias A).
    QString FilterFragments() const;
    void LoadToDoList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void NewToDo();
    void EditToDo();
    void DeleteToDo();
    void AcceptToDo();
    // "Benutzer wechseln": the item's value dialog, then CheckUser and a
    // load (also without the automatic update).
    void ChangeUser();

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadToDoList(); }
    bool AutoUpdate() const override;
    // A report opened reads the list only where no posted filter value
    // does so.
    void ReportLoaded() override;
    QString FindDefault() const override;

private:
    void BuildColumns();
    bool HasCurrent() const;
    // The checks before every write: the insert privilege on the to-do
    // table and the write right on the listed user, each with its message.
    bool MayWrite() const;
    // The selected rows, else the focused one.
    QList<TToDoRow> ChosenRows();
    void ShowHeader() const;

    QString iUser;
};

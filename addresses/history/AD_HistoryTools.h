#pragma once
// What the record windows of an address or a reference share: the function
// keys and their anchors, the view tools of the function panel and the
// popups "Bericht" and "Auf-/zuklappen".
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QObject;
class QWidget;
class TDataSet;
class TGridColumn;
class TGridTableView;

// The anchor a key runs: Delete and F7 "Delete", F5 "New", F6 "Edit", F8
// "Exit", F9 "ShowRecord", F10 "Find"; empty for any other key.
QString RecordWindowKeyAnchor(int iKey);
// "EditFields", "ShowRecord" (with a current row) and "Find" (on an open
// dataset) on the view; false for any other anchor.
bool RunViewToolAnchor(QWidget* iParent, const QString& iAnchor, TGridTableView* iView, TDataSet* iDataSet);
// "Öffnen" and "Speichern" of the saved reports: iReport(true) loads,
// iReport(false) saves.
QMenu* MakeReportPopup(QWidget* iParent, const std::function<void(bool iLoad)>& iReport);
// "Alles aufklappen" and "Alles zuklappen" on the view iView gives.
QMenu* MakeExpandCollapsePopup(QWidget* iParent, const std::function<TGridTableView*()>& iView);
// A named item of a popup, its caption translated.
QAction* AddHistoryMenuItem(QMenu* iMenu, const char* iName, const char* iCaption);
// The key values of the view's selected rows, else of its focused row (the
// dataset's current row when the view has none); the dataset keeps its
// current row.
QList<int> SelectedKeys(TGridTableView* iView, TDataSet* iDataSet, const QString& iKeyField);
// Appointments (or with iToDos to-dos) deleted after the question that names
// every participant, under the creator rule of the calendar; the rows of
// other creators are left and counted in a message. False when not asked
// for or not confirmed.
bool AskAndDeleteDatesOrToDos(bool iToDos, const QList<int>& iNumbers);
// The key's anchor run by iRun; Delete is left to the filter panel while it
// has the focus. False when the key runs nothing (the caller passes it on).
bool RunRecordWindowKey(QKeyEvent* iEvent, const QWidget* iFilterPanel, const std::function<void(const QString&)>& iRun);
// A read-only column of the view named iViewName + field, its caption
// translated later with the window; texts, names and times get the room
// they need, the other columns the default width; the 'T'/'F' flags show
// as check boxes.
TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown);

#pragma once
// What every list window shares, also those that are not built on the list
// window base (ListWindowBase.h): the function keys and their anchors, the
// view tools of the function panel and the popups "Bericht" and
// "Auf-/zuklappen".
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;
class TCustomGridView;
class TDataSet;
class TGridTableView;

// The anchor a key runs: Delete and F7 "Delete", F5 "New", F6 "Edit", F8
// "Exit", F9 "ShowRecord", F10 "Find", F12 "Update"; empty for any other
// key.
QString ListKeyAnchor(int iKey);
// "EditFields", "ShowRecord" (with a current row) and "Find" (on an open
// dataset, in the fields offered, all when none are given) on the view;
// false for any other anchor.
bool RunViewToolAnchor(QWidget* iParent, const QString& iAnchor, TCustomGridView* iView, TDataSet* iDataSet,
                       const QStringList& iFindFields = {}, const QString& iFindDefault = {});
// "Öffnen" and "Speichern" of the saved reports: iReport(true) loads,
// iReport(false) saves.
QMenu* MakeReportPopup(QWidget* iParent, const std::function<void(bool iLoad)>& iReport);
// "Alles aufklappen" and "Alles zuklappen" on the view iView gives (nothing
// while it gives none).
QMenu* MakeExpandCollapsePopup(QWidget* iParent, const std::function<TGridTableView*()>& iView);
// "In Sammelmappe einfügen": the items for the address and the contact (or
// their plurals), adding the addresses (ADRNUM) or the contacts (KONNUM) of
// the rows of the view iView gives to a collection the user chooses.
QMenu* MakeFolderPopup(QWidget* iParent, const char* iAddressCaption, const char* iContactCaption,
                       const std::function<TCustomGridView*()>& iView);
// A named item of a popup, its caption translated.
QAction* AddListMenuItem(QMenu* iMenu, const char* iName, const char* iCaption);
// The key's anchor run by iRun, for the keys up to F10 (F12 is the list
// window base's); Delete is left to the filter panel while it has the
// focus. False when the key runs nothing (the caller passes it on).
bool RunRecordWindowKey(QKeyEvent* iEvent, const QWidget* iFilterPanel, const std::function<void(const QString&)>& iRun);

// A search row: the label (iLabel, e.g. "Name/Firma suchen") and the search
// edit "EditNameFilter" (typed double quotes refused) with its buttons
// inside, "ButtonSearch", "ButtonClear" and, with iOptions, "ButtonOptions";
// added to iLayout.
struct TSearchRow {
    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    QAction* Search = nullptr;
    QAction* Clear = nullptr;
    QAction* Options = nullptr;
};
TSearchRow CreateListSearchRow(QWidget* iParent, QBoxLayout* iLayout, const QString& iLabel, bool iOptions);
// The keys of a search edit: Enter and F6 search, Delete and F7 clear.
// True when the key was one of them.
bool SearchEditKey(int iKey, const std::function<void()>& iSearch, const std::function<void()>& iClear);

/*
 * Turns keys and anchor names into actions for list windows, and builds their popups and search
 * row. ListKeyAnchor maps a key to an anchor; RunRecordWindowKey hands that anchor to the caller's
 * callback, and RunViewToolAnchor can carry out the view's own anchors. The popups ask their
 * callbacks for the view at the moment of the click, so a menu can be built before the view
 * exists. No state is kept here; menus, labels and edits belong to the parent passed in.
 */
#include "toolkit/list/ListWindowTools.h"

#include "core/language/Translation.h"
#include "core/util/Global_Input.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

// Only the caption is translated; the object name stays as given, so looking an item up by name
// works in any language. iCaption is read as UTF-8 and may hold umlauts, iName as Latin-1.
QAction* AddListMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    QAction* action = iMenu->addAction(TranslateText(QString::fromUtf8(iCaption)));
    action->setObjectName(QLatin1String(iName));
    return action;
}

QString ListKeyAnchor(int iKey)
{
    // Modifiers are not part of iKey, so Shift+F5 gives "New" just as F5 does unless the caller
    // tests them.
    switch (iKey) {
    case Qt::Key_Delete:
    case Qt::Key_F7:
        return QStringLiteral("Delete");
    case Qt::Key_F5:
        return QStringLiteral("New");
    case Qt::Key_F6:
        return QStringLiteral("Edit");
    case Qt::Key_F8:
        return QStringLiteral("Exit");
    case Qt::Key_F9:
        return QStringLiteral("ShowRecord");
    case Qt::Key_F10:
        return QStringLiteral("Find");
    case Qt::Key_F12:
        return QStringLiteral("Update");
    default:
        return {};
    }
}

// The result says whether the anchor belongs here, not whether a dialog opened: "ShowRecord" on an
// empty dataset does nothing and still gives true, so the caller does not look for another
// handler.
bool RunViewToolAnchor(QWidget* iParent, const QString& iAnchor, TCustomGridView* iView, TDataSet* iDataSet,
                       const QStringList& iFindFields, const QString& iFindDefault)
{
    if (iAnchor == QLatin1String("EditFields")) {
        ShowFieldsDialog(iView, iParent);
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
            return true;
        ShowRecordDialog(iView, iParent);
    } else if (iAnchor == QLatin1String("Find")) {
        if (!iDataSet || !iDataSet->Active())
            return true;
        // The two fallbacks are independent: with fields but no default, the caller's fields are
        // offered and AllFields is passed as the default.
        ShowFindDialog(iDataSet, iFindFields.isEmpty() ? QStringList{TGlobal_Find_Form::AllFields} : iFindFields,
                       iFindDefault.isEmpty() ? TGlobal_Find_Form::AllFields : iFindDefault, iParent);
    } else {
        return false;
    }
    return true;
}

// Both handlers hold a copy of iReport, so the caller's function object may go away, but what it
// captures must live as long as iParent, the context that ends the connections.
QMenu* MakeReportPopup(QWidget* iParent, const std::function<void(bool iLoad)>& iReport)
{
    auto* menu = new QMenu(iParent);
    menu->setObjectName(QStringLiteral("PopupReport"));
    QObject::connect(AddListMenuItem(menu, "MenuReportOpen", "Öffnen"), &QAction::triggered, iParent,
                     Guarded([iReport] { iReport(true); }));
    QObject::connect(AddListMenuItem(menu, "MenuReportSave", "Speichern"), &QAction::triggered, iParent,
                     Guarded([iReport] { iReport(false); }));
    return menu;
}

QMenu* MakeExpandCollapsePopup(QWidget* iParent, const std::function<TGridTableView*()>& iView)
{
    auto* menu = new QMenu(iParent);
    menu->setObjectName(QStringLiteral("PopupExpandCollapse"));
    QObject::connect(AddListMenuItem(menu, "MenuExpand", "Alles aufklappen"), &QAction::triggered, iParent,
                     Guarded([iView] {
                         // Asked again on each click, because the view can change or be missing
                         // after the menu was built.
                         if (TGridTableView* view = iView())
                             view->FullExpand();
                     }));
    QObject::connect(AddListMenuItem(menu, "MenuCollapse", "Alles zuklappen"), &QAction::triggered, iParent,
                     Guarded([iView] {
                         if (TGridTableView* view = iView())
                             view->FullCollapse();
                     }));
    return menu;
}

// The captions change only the text; which records are taken is fixed per item by the type code
// and key field in its handler.
QMenu* MakeFolderPopup(QWidget* iParent, const char* iAddressCaption, const char* iContactCaption,
                       const std::function<TCustomGridView*()>& iView)
{
    auto* menu = new QMenu(iParent);
    menu->setObjectName(QStringLiteral("PopupFolder"));
    QObject::connect(AddListMenuItem(menu, "MenuFolderAddress", iAddressCaption), &QAction::triggered, iParent,
                     Guarded([iParent, iView] {
                         AddGridRecordsToFolder(iParent, QStringLiteral("ADR"), QStringLiteral("ADRNUM"), iView());
                     }));
    QObject::connect(AddListMenuItem(menu, "MenuFolderContact", iContactCaption), &QAction::triggered, iParent,
                     Guarded([iParent, iView] {
                         AddGridRecordsToFolder(iParent, QStringLiteral("KON"), QStringLiteral("KONNUM"), iView());
                     }));
    return menu;
}

bool RunRecordWindowKey(QKeyEvent* iEvent, const QWidget* iFilterPanel, const std::function<void(const QString&)>& iRun)
{
    const QString anchor = ListKeyAnchor(iEvent->key());
    // Delete and F7 share one anchor, so both are left to the filter panel while the focus is
    // inside it. A null iFilterPanel means there is nobody to leave them to.
    if (anchor.isEmpty() || anchor == QLatin1String("Update")
        || (anchor == QLatin1String("Delete") && iFilterPanel && iFilterPanel->isAncestorOf(QApplication::focusWidget())))
        return false;
    // Accepting comes first, so the event is marked as used before iRun does anything. iRun has no
    // result, so true is returned even for an anchor it ignores.
    iEvent->accept();
    RunGuarded([&] { iRun(anchor); });
    return true;
}

// Connects none of the actions; the caller does so through the returned pointers. Options stays
// null without iOptions and must be tested before use. The struct owns nothing: the actions belong
// to the edit.
TSearchRow CreateListSearchRow(QWidget* iParent, QBoxLayout* iLayout, const QString& iLabel, bool iOptions)
{
    TSearchRow row;
    auto* layout = new QHBoxLayout;
    row.Label = new QLabel(iLabel, iParent);
    row.Edit = new QLineEdit(iParent);
    row.Edit->setObjectName(QStringLiteral("EditNameFilter"));
    InstallCheckSQLKey(row.Edit);
    row.Label->setBuddy(row.Edit);
    QStyle* style = iParent->style();
    const auto button = [&row, style](QStyle::StandardPixmap icon, const char* name) {
        QAction* action = row.Edit->addAction(style->standardIcon(icon), QLineEdit::TrailingPosition);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    row.Search = button(QStyle::SP_FileDialogContentsView, "ButtonSearch");
    row.Clear = button(QStyle::SP_LineEditClearButton, "ButtonClear");
    if (iOptions)
        row.Options = button(QStyle::SP_ArrowDown, "ButtonOptions");
    layout->addWidget(row.Label);
    layout->addWidget(row.Edit, 1);
    iLayout->addLayout(layout);
    return row;
}

// F6 and F7 have other meanings in ListKeyAnchor (F6 is "Edit" there), so a search edit has to ask
// here before the window's keys get their turn.
bool SearchEditKey(int iKey, const std::function<void()>& iSearch, const std::function<void()>& iClear)
{
    if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter || iKey == Qt::Key_F6) {
        iSearch();
        return true;
    }
    if (iKey == Qt::Key_Delete || iKey == Qt::Key_F7) {
        iClear();
        return true;
    }
    return false;
}

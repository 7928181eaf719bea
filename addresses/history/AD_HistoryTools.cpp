#include "addresses/history/AD_HistoryTools.h"

#include "addresses/history/AD_History.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/CreatorRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>

QAction* AddHistoryMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    QAction* action = iMenu->addAction(TranslateText(QString::fromUtf8(iCaption)));
    action->setObjectName(QLatin1String(iName));
    return action;
}

QList<int> SelectedKeys(TGridTableView* iView, TDataSet* iDataSet, const QString& iKeyField)
{
    QList<int> keys;
    if (!iDataSet->Active() || iDataSet->IsEmpty())
        return keys;
    QList<int> rows = iView->SelectedDataSetRows();
    if (rows.isEmpty())
        rows << (iView->FocusedDataSetRow() >= 0 ? iView->FocusedDataSetRow() : iDataSet->CurrentRow());
    const int recNo = iDataSet->RecNo();
    for (int row : rows) {
        if (row < 0)
            continue;
        iDataSet->SetRecNo(row + 1);
        const int key = iDataSet->FieldByName(iKeyField)->AsInteger();
        if (!keys.contains(key))
            keys << key;
    }
    if (recNo > 0)
        iDataSet->SetRecNo(recNo);
    return keys;
}

bool AskAndDeleteDatesOrToDos(bool iToDos, const QList<int>& iNumbers)
{
    if (iNumbers.isEmpty())
        return false;
    const QString question = iToDos
        ? TranslateText(QStringLiteral("Wirklich löschen? Die Aufgaben werden für alle Teilnehmer gelöscht."))
        : TranslateText(QStringLiteral("Wirklich löschen? Die Termine werden für alle Teilnehmer gelöscht."));
    if (!AskYesNo(question, TranslateText(QStringLiteral("Bestätigung"))))
        return false;
    IBTransaction* tr = MainConnector.Transaction;
    const QList<int> skipped = DeleteDatesOrToDos(tr, CurrentMANDAT, iToDos, iNumbers, MainConnector.User,
                                                  ReadDateRights(tr, CurrentMANDAT));
    if (!skipped.isEmpty())
        ShowMessage(TranslateFormat(
            QStringLiteral("%s Datensätze wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."),
            {int(skipped.size())}));
    return true;
}

QString RecordWindowKeyAnchor(int iKey)
{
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
    default:
        return {};
    }
}

bool RunViewToolAnchor(QWidget* iParent, const QString& iAnchor, TGridTableView* iView, TDataSet* iDataSet)
{
    if (iAnchor == QLatin1String("EditFields")) {
        Global_EditFields_Form = new TGlobal_EditFields_Form(iParent);
        Global_EditFields_Form->LoadGridView(iView);
        Global_EditFields_Form->exec();
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
            return true;
        Global_EditRecord_Form = new TGlobal_EditRecord_Form(iParent);
        Global_EditRecord_Form->LoadGridView(iView);
        Global_EditRecord_Form->exec();
    } else if (iAnchor == QLatin1String("Find")) {
        if (!iDataSet || !iDataSet->Active())
            return true;
        Global_Find_Form = new TGlobal_Find_Form(iParent);
        Global_Find_Form->LoadFields(iDataSet, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields);
        Global_Find_Form->exec();
    } else {
        return false;
    }
    return true;
}

QMenu* MakeReportPopup(QWidget* iParent, const std::function<void(bool iLoad)>& iReport)
{
    auto* menu = new QMenu(iParent);
    menu->setObjectName(QStringLiteral("PopupReport"));
    QObject::connect(AddHistoryMenuItem(menu, "MenuReportOpen", "Öffnen"), &QAction::triggered, iParent,
                     Guarded([iReport] { iReport(true); }));
    QObject::connect(AddHistoryMenuItem(menu, "MenuReportSave", "Speichern"), &QAction::triggered, iParent,
                     Guarded([iReport] { iReport(false); }));
    return menu;
}

QMenu* MakeExpandCollapsePopup(QWidget* iParent, const std::function<TGridTableView*()>& iView)
{
    auto* menu = new QMenu(iParent);
    menu->setObjectName(QStringLiteral("PopupExpandCollapse"));
    QObject::connect(AddHistoryMenuItem(menu, "MenuExpand", "Alles aufklappen"), &QAction::triggered, iParent,
                     Guarded([iView] { iView()->FullExpand(); }));
    QObject::connect(AddHistoryMenuItem(menu, "MenuCollapse", "Alles zuklappen"), &QAction::triggered, iParent,
                     Guarded([iView] { iView()->FullCollapse(); }));
    return menu;
}

bool RunRecordWindowKey(QKeyEvent* iEvent, const QWidget* iFilterPanel, const std::function<void(const QString&)>& iRun)
{
    const QString anchor = RecordWindowKeyAnchor(iEvent->key());
    if (anchor.isEmpty()
        || (anchor == QLatin1String("Delete") && iFilterPanel && iFilterPanel->isAncestorOf(QApplication::focusWidget())))
        return false;
    iEvent->accept();
    RunGuarded([&] { iRun(anchor); });
    return true;
}

TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown)
{
    static const QSet<QString> wide = {"CALC_Name", "CAPTIO", "AUFTXT", "DOKTXT", "KALTXT", "TEXTXT", "EMASUB",
                                       "EMAFRO", "EMAREC", "REFTXT", "REFNAM", "PRJTXT", "FOLTXT", "ERGTHE"};
    static const QSet<QString> times = {"TERSTR", "TEREND", "EMADAT", "REFDAT"};
    static const QSet<QString> ratings = {"BEWERT", "REFBEW", "EMABEW"};
    static const QSet<QString> flags = {"ISERLE", "ISVORL", "ISACTI", "PRIVAT", "CALC_HASREC", "CALC_ALLDAY"};
    const QString field = QLatin1String(iField);
    TGridColumn* c = iView->CreateColumn(iViewName + field, field);
    c->Caption = QString::fromUtf8(iCaption);
    c->Visible = iShown;
    c->Editing = false;
    if (wide.contains(field))
        c->Width = 200;
    else if (times.contains(field))
        c->Width = 130;
    else if (ratings.contains(field))
        c->Width = 160;
    if (flags.contains(field))
        c->Kind = TGridColumnKind::CheckBox;
    return c;
}

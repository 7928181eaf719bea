#include "addresses/history/AD_HistoryTools.h"

#include "addresses/history/AD_History.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/CreatorRights.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"

#include <QSet>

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

TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown)
{
    static const QSet<QString> wide = {"CALC_Name", "CAPTIO", "AUFTXT", "DOKTXT", "KALTXT", "TEXTXT", "EMASUB",
                                       "EMAFRO", "EMAREC", "REFTXT", "REFNAM", "PRJTXT", "FOLTXT", "ERGTHE"};
    static const QSet<QString> times = {"TERSTR", "TEREND", "EMADAT", "REFDAT"};
    static const QSet<QString> ratings = {"BEWERT", "REFBEW", "EMABEW"};
    static const QSet<QString> flags = {"ISERLE", "ISVORL", "ISACTI", "PRIVAT", "CALC_HASREC", "CALC_ALLDAY", "EMAUNR"};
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

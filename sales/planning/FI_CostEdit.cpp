/*
 * Finds or makes the cost row of one account in T_FI00030 and opens it in the shared plan row
 * editor. FindCostRow looks the row up and EnsureCostRow inserts it when the lookup comes back
 * empty. LoadKONTEN puts the check of the write right between the two, then has the base class
 * load and show the record. ShowHead copies the head values from that record into the fields
 * fetched in the constructor.
 */
#include "sales/planning/FI_CostEdit.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>

namespace Planning {

int FindCostRow(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, int iKONTEN)
{
    // min() yields one result row even when nothing matches, so a missing cost row arrives here as
    // NULL. Should several rows match, the lowest COSNUM is taken on each call.
    const QVariant number = IBSQL::SelectValue(
        iTransaction,
        QStringLiteral("select min(A.COSNUM) from T_FI00030 A where A.MANDAT = :MANDAT and A.ZUSTAN = :ZUSTAN "
                       "and A.GSJAHR = :GSJAHR and A.KONTEN = :KONTEN"),
        {{QStringLiteral("MANDAT"), iMANDAT},
         {QStringLiteral("ZUSTAN"), iZUSTAN},
         {QStringLiteral("GSJAHR"), iGSJAHR},
         {QStringLiteral("KONTEN"), iKONTEN}});
    return number.isNull() ? -1 : number.toInt();
}

int EnsureCostRow(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR, int iKONTEN)
{
    // Looks again although LoadKONTEN has just done so: a row that this transaction already sees
    // is returned, not doubled.
    const int present = FindCostRow(iTransaction, iMANDAT, iZUSTAN, iGSJAHR, iKONTEN);
    if (present != -1)
        return present;
    const int number = NextPlanNumber(iTransaction, QStringLiteral("P_FI00030N"), QStringLiteral("COSNUM"), iMANDAT);
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_FI00030 (MANDAT, COSNUM, ZUSTAN, GSJAHR, KONTEN, METHOD) "
                               "values (:MANDAT, :COSNUM, :ZUSTAN, :GSJAHR, :KONTEN, 0)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("COSNUM"), number},
                 {QStringLiteral("ZUSTAN"), iZUSTAN},
                 {QStringLiteral("GSJAHR"), iGSJAHR},
                 {QStringLiteral("KONTEN"), iKONTEN}});
    // The commit covers whatever else is pending in this transaction, so do not call this inside
    // work that may still have to be rolled back.
    iTransaction->CommitRetaining();
    return number;
}

} // namespace Planning

TFI_CostEdit_Form::TFI_CostEdit_Form(QWidget* parent)
    : TFI_PlanRowEdit_Form({.Plan = Planning::TPlan::Cost,
                            .Caption = "Kostenplanung",
                            .ChartTitle = "Kosten pro Monat",
                            .SeasonTotal = "Kosten kumuliert",
                            .DataFirst = false,
                            .Head = {{"EditCOSNUM", "Nummer"},
                                     {"EditZUSTXT", "Zustand"},
                                     {"EditGSJAHR", "Geschäftsjahr"},
                                     {"EditCALC_KONTXT", "*Konto"}},
                            .Months = {{"MON", "Kosten pro Monat", true}, {"KUM", "Kosten kum.", false}}},
                           parent)
{
    setObjectName(QStringLiteral("FI_CostEdit_Form"));
    // The names asked for here are those given in Head above; change both together.
    EditCOSNUM = HeadEdit("EditCOSNUM");
    EditZUSTXT = HeadEdit("EditZUSTXT");
    EditGSJAHR = HeadEdit("EditGSJAHR");
    EditCALC_KONTXT = HeadEdit("EditCALC_KONTXT");
    // expandedTo takes the larger value per direction: a minimum hint of 600 x 500 gives 600 x
    // 640.
    resize(QSize(560, 640).expandedTo(minimumSizeHint()));
}

TFI_CostEdit_Form::~TFI_CostEdit_Form() = default;

bool TFI_CostEdit_Form::LoadKONTEN(int iZUSTAN, const QString& iGSJAHR, int iKONTEN)
{
    int number = Planning::FindCostRow(MainConnector.Transaction, CurrentMANDAT, iZUSTAN, iGSJAHR, iKONTEN);
    if (number == -1) {
        // Asked just for a missing row; an existing one goes on to OpenRecord without this check.
        if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00030"), true))
            return false;
        number = Planning::EnsureCostRow(MainConnector.Transaction, CurrentMANDAT, iZUSTAN, iGSJAHR, iKONTEN);
    }
    if (!OpenRecord(number, [] { return -1; }, {}))
        return false;
    ShowLoadedRow();
    return true;
}

void TFI_CostEdit_Form::ShowHead()
{
    EditCOSNUM->setText(RecordValue("COSNUM").toString());
    EditZUSTXT->setText(RecordValue("ZUSTXT").toString());
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    EditCALC_KONTXT->setText(RecordValue("ZUONUM").toString() + QLatin1Char(' ') + RecordValue("KONTXT").toString());
}

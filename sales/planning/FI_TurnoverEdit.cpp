/*
 * Sets up the plan row editor for the turnover plan and opens one row of T_FI00010 in it. The
 * constructor hands titles, head fields and month columns to the base class, then fetches the
 * finished widgets by name and keeps them in members. LoadTURNUM checks that the row exists for
 * the current tenant before it opens and shows it, and ShowHead fills the head fields from the
 * open record.
 */
#include "sales/planning/FI_TurnoverEdit.h"

#include "core/layout/Global_Address.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>

TFI_TurnoverEdit_Form::TFI_TurnoverEdit_Form(QWidget* parent)
    : TFI_PlanRowEdit_Form({.Plan = Planning::TPlan::Turnover,
                            .Caption = "Umsatzplanung",
                            .ChartTitle = "Umsatz pro Monat",
                            .SeasonTotal = "Umsatz kumuliert",
                            .DataFirst = true,
                            .Head = {{"EditTURNUM", "Nummer"},
                                     {"EditZUSTXT", "Zustand"},
                                     {"EditGSJAHR", "Geschäftsjahr"},
                                     {"EditGESTXT", "*Geschäftsbereich"},
                                     {"EditCALC_NameLayout", "*Adresse"}},
                            .Months = {{"KUM", "Umsatz kum.", false}, {"MON", "Umsatz pro Monat", true}}},
                           parent)
{
    setObjectName(QStringLiteral("FI_TurnoverEdit_Form"));
    // The names must be those listed in Head above, and the month columns below use the prefixes
    // from Months, so a rename has to be made on both sides.
    EditTURNUM = HeadEdit("EditTURNUM");
    EditZUSTXT = HeadEdit("EditZUSTXT");
    EditGSJAHR = HeadEdit("EditGSJAHR");
    EditGESTXT = HeadEdit("EditGESTXT");
    EditCALC_NameLayout = HeadEdit("EditCALC_NameLayout");
    TabFix = MethodTab(QStringLiteral("TabFix"));
    TabSeason = MethodTab(QStringLiteral("TabSeason"));
    TabPeriod = MethodTab(QStringLiteral("TabPeriod"));
    for (int m = 1; m <= 12; ++m) {
        // The month is padded to two digits: m = 3 gives "_03" and so the columns KUM_03 and
        // MON_03. Month m therefore sits at index m - 1 of both lists.
        const QString nn = QStringLiteral("_%1").arg(m, 2, 10, QLatin1Char('0'));
        EditKUM << ColumnEdit(QStringLiteral("KUM") + nn);
        EditMON << ColumnEdit(QStringLiteral("MON") + nn);
    }
    EditFIXMON = ColumnEdit(QStringLiteral("FIXMON"));
    EditSAIKUM = ColumnEdit(QStringLiteral("SAIKUM"));
    EditVORPZT = ColumnEdit(QStringLiteral("VORPZT"));
    resize(QSize(720, 620).expandedTo(minimumSizeHint()));
}

TFI_TurnoverEdit_Form::~TFI_TurnoverEdit_Form() = default;

bool TFI_TurnoverEdit_Form::LoadTURNUM(int iTURNUM)
{
    // Counting first, with the tenant in the condition, turns away a number that is unknown or
    // belongs to another tenant before OpenRecord is called.
    const bool exists = IBSQL::SelectValue(MainConnector.Transaction,
                                           QStringLiteral("select count(*) from T_FI00010 where MANDAT = :M and TURNUM = :N"),
                                           {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iTURNUM}})
                            .toInt()
                        > 0;
    if (!exists || !OpenRecord(iTURNUM, [] { return -1; }, {}))
        return false;
    ShowLoadedRow();
    return true;
}

void TFI_TurnoverEdit_Form::ShowHead()
{
    EditTURNUM->setText(RecordValue("TURNUM").toString());
    EditZUSTXT->setText(RecordValue("ZUSTXT").toString());
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    EditGESTXT->setText(RecordValue("GESTXT").toString());
    EditCALC_NameLayout->setText(CalcAddressName(RecordValue("ANRTXT").toString(), RecordValue("FIRNAM").toString(),
                                                 RecordValue("VORNAM").toString(), RecordValue("NACNAM").toString(),
                                                 RecordValue("NAMTIT").toString())
                                     .left(250));
}

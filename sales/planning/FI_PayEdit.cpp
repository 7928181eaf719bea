/*
 * Edits one row of the personnel-cost plan by describing it to the general plan row editor. The
 * constructor passes the captions, the head fields and the month columns as data, and the base
 * class builds the window from them. LoadPAYNUM must succeed before the dialog is run. ShowHead
 * then copies the four head values from the opened record into their edits.
 */
#include "sales/planning/FI_PayEdit.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>

// The flag in Months is true for the five parts typed by the user, and false for MON and KUM,
// which the database keeps.
TFI_PayEdit_Form::TFI_PayEdit_Form(QWidget* parent)
    : TFI_PlanRowEdit_Form({.Plan = Planning::TPlan::Pay,
                            .Caption = "Personalplanung",
                            .ChartTitle = "Personalkosten pro Monat",
                            .SeasonTotal = "",
                            .DataFirst = false,
                            .Head = {{"EditPAYNUM", "Nummer"},
                                     {"EditZUSTXT", "Zustand"},
                                     {"EditGSJAHR", "Geschäftsjahr"},
                                     {"EditSYSUSR", "Mitarbeiter"}},
                            .Months = {{"PER", "Pers. Kosten", true},
                                       {"NE1", "Nebenkst. 1", true},
                                       {"NE2", "Nebenkst. 2", true},
                                       {"NE3", "Nebenkst. 3", true},
                                       {"NE4", "Nebenkst. 4", true},
                                       {"MON", "pro Monat", false},
                                       {"KUM", "kumuliert", false}}},
                           parent)
{
    setObjectName(QStringLiteral("FI_PayEdit_Form"));
    // HeadEdit finds the edits by name, so the names here must match those in Head above.
    EditPAYNUM = HeadEdit("EditPAYNUM");
    EditZUSTXT = HeadEdit("EditZUSTXT");
    EditGSJAHR = HeadEdit("EditGSJAHR");
    EditSYSUSR = HeadEdit("EditSYSUSR");
    resize(QSize(900, 620).expandedTo(minimumSizeHint()));
}

TFI_PayEdit_Form::~TFI_PayEdit_Form() = default;

bool TFI_PayEdit_Form::LoadPAYNUM(int iPAYNUM)
{
    // Counted with the tenant in the condition, so a number belonging to another tenant gives 0
    // and the row is refused.
    const bool exists = IBSQL::SelectValue(MainConnector.Transaction,
                                           QStringLiteral("select count(*) from T_FI00020 where MANDAT = :M and PAYNUM = :N"),
                                           {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iPAYNUM}})
                            .toInt()
                        > 0;
    // The test stops at the first failure: OpenRecord is not called for a row that does not exist.
    if (!exists || !OpenRecord(iPAYNUM, [] { return -1; }, {}))
        return false;
    ShowLoadedRow();
    return true;
}

void TFI_PayEdit_Form::ShowHead()
{
    EditPAYNUM->setText(RecordValue("PAYNUM").toString());
    EditZUSTXT->setText(RecordValue("ZUSTXT").toString());
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    EditSYSUSR->setText(RecordValue("SYSUSR").toString());
}

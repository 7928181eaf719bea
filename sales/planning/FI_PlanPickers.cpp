/*
 * Fills drop-down lists with the current tenant's plan states, fiscal years or business areas, and
 * converts between the chosen entry and its code. Entry 0 has no text and an invalid QVariant, so
 * "nothing chosen" is an ordinary entry that the functions here read and set by index 0. The last
 * function picks the hint for a window that still lacks a state or a year.
 */
#include "sales/planning/FI_PlanPickers.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QComboBox>

namespace Planning {

QComboBox* MakePlanCodeBox(QWidget* iParent, const QString& iName, TPlanCode iKind)
{
    auto* box = new QComboBox(iParent);
    box->setObjectName(iName);
    box->setMinimumContentsLength(16);
    box->setProperty("PlanCodeKind", int(iKind));
    FillPlanCodeBox(box, iKind);
    return box;
}

void FillPlanCodeBox(QComboBox* iBox, TPlanCode iKind)
{
    const QVariant chosen = iBox->currentData();
    // clear() and addItem() change the current index. With the signals blocked, slots on
    // currentIndexChanged don't take a refill for a choice of the user, but they also hear nothing
    // when the old choice has vanished.
    const QSignalBlocker block(iBox);
    iBox->clear();
    iBox->addItem(QString(), QVariant());
    // Without a transaction the list keeps just its empty entry.
    if (!MainConnector.Transaction)
        return;
    const char* sql = iKind == TPlanCode::State ? "select ZUSTAN, ZUSTXT from T_ST00600 where MANDAT = :M order by ZUSTAN"
                      : iKind == TPlanCode::Year ? "select GSJAHR, GSJAHR from T_ST00010 where MANDAT = :M order by 1"
                                                 : "select GESBER, GESTXT from T_ST00011 where MANDAT = :M order by GESBER";
    IBSQL q(MainConnector.Transaction);
    q.SetSQL(QString::fromLatin1(sql));
    q.SetParam(QStringLiteral("M"), CurrentMANDAT);
    q.ExecQuery();
    while (q.Next()) {
        const QVariant code = q.Value(0);
        const QString text = q.Value(1).toString();
        // A year is stored as text, a state or area as an int; findData below and ChosenCode rely
        // on these types. A code without text shows the code itself.
        iBox->addItem(text.isEmpty() ? code.toString() : text, iKind == TPlanCode::Year ? QVariant(code.toString())
                                                                                          : QVariant(code.toInt()));
    }
    const int index = chosen.isValid() ? iBox->findData(chosen) : -1;
    iBox->setCurrentIndex(index > 0 ? index : 0);
}

std::optional<int> ChosenCode(const QComboBox* iBox)
{
    const QVariant code = iBox->currentData();
    if (!code.isValid() || code.isNull())
        return std::nullopt;
    return code.toInt();
}

QString ChosenYear(const QComboBox* iBox) { return iBox->currentData().toString(); }

void ChooseCode(QComboBox* iBox, const QVariant& iCode)
{
    const bool none = !iCode.isValid() || iCode.isNull() || iCode.toString().isEmpty() || iCode.toString() == QLatin1String("-1");
    int index = none ? 0 : -1;
    // Compared as text, so the number 3 and the text "3" find the same entry. An unknown code
    // leaves index at -1 and ends on entry 0.
    for (int i = 1; !none && i < iBox->count(); ++i)
        if (iBox->itemData(i).toString() == iCode.toString())
            index = i;
    iBox->setCurrentIndex(index > 0 ? index : 0);
}

} // namespace Planning

namespace Planning {

QString PlanChoiceHint(bool iStateChosen, bool iYearChosen)
{
    if (iStateChosen && iYearChosen)
        return {};
    const auto none = [](const char* iTable) {
        return IBSQL::SelectValue(MainConnector.Transaction,
                                  QStringLiteral("select count(*) from %1 where MANDAT = :MANDAT").arg(QLatin1String(iTable)),
                                  {{QStringLiteral("MANDAT"), CurrentMANDAT}})
                   .toInt()
               == 0;
    };
    // States are counted before years, so a tenant with neither is told about the state first.
    if (none("T_ST00600"))
        return QString::fromUtf8("Es ist noch kein Zustand angelegt. Legen Sie ihn unter Finanzen > Stammdaten an.");
    if (none("T_ST00010"))
        return QString::fromUtf8(
            "Es ist noch kein Geschäftsjahr angelegt. Legen Sie es unter Marketing > Stammdaten an.");
    return QString::fromUtf8("Wählen Sie im Filter genau einen Zustand und ein Geschäftsjahr.");
}

} // namespace Planning

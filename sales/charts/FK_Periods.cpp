/*
 * Turns amounts per period into the rows of a two-series comparison. ReadTurnoverYear sums one
 * address's year by period, TurnoverSeries derives quarters, half years and running totals from
 * that, and ShowPeriod picks the rows for the chosen view. A year has 16 periods here, and those
 * after the twelfth are folded into the last month, quarter or half year unless all 16 are asked
 * for.
 */
#include "sales/charts/FK_Periods.h"

#include "core/language/Translation.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/IBSQL.h"

#include <stdexcept>

namespace {

QVariant PeriodCell(Money iValue, const TPeriodOptions& iOptions)
{
    const Money turned = iOptions.Turned ? -iValue : iValue;
    // Thousands are made by raising the scale by 3 instead of dividing, so no digit is lost. With
    // a scale of 2, 1234567 units mean 12345.67, and at scale 5 the same units mean 12.34567.
    return QVariant::fromValue(
        IBScaled{turned.Units(), Money::Scale + (PeriodDivisor(iOptions.Format) == 1000 ? 3 : 0)});
}

void AddPeriodRow(QList<TPeriodRow>& ioRows, const QString& iCaption, const TPeriodOptions& iOptions,
                  Money iAMO, Money iAKU, Money iBMO, Money iBKU)
{
    ioRows.append({iCaption, PeriodCell(iAMO, iOptions), PeriodCell(iAKU, iOptions), PeriodCell(iBMO, iOptions),
                   PeriodCell(iBKU, iOptions)});
}

} // namespace

int PeriodDivisor(int iFormat) { return iFormat == 3 || iFormat == 4 ? 1000 : 1; }

QString PeriodDisplayFormat(int iFormat, const QString& iSuffix)
{
    static const char* const formats[] = {"#,###,##0", "#,###,##0.0", "#,###,##0.00", "#,###,##0", "#,###,##0.0"};
    // A format outside 0 to 4 falls back to the first. Formats 3 and 4 repeat the patterns of 0
    // and 1, because the cells already carry the division by 1000.
    return QLatin1String(formats[iFormat >= 0 && iFormat <= 4 ? iFormat : 0]) + iSuffix;
}

QList<TPeriodRow> ShowPeriod(const QString& iView, const TPeriodOptions& iOptions, const TPeriodSeries& iA,
                             const TPeriodSeries& iB)
{
    QList<TPeriodRow> rows;
    // The carry-over belongs to no single period, so only the cumulative columns show it and the
    // other two stay empty.
    if (iOptions.Vortrag)
        rows.append({TranslateText(QStringLiteral("Vortrag")), QVariant(), PeriodCell(iA.VORTR, iOptions), QVariant(),
                     PeriodCell(iB.VORTR, iOptions)});
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (iView == QLatin1String("QU")) {
        for (int q = 0; q < 4; ++q)
            AddPeriodRow(rows, TranslateText(QStringLiteral("Quartal %1").arg(q + 1)), iOptions, iA.MO_QU[q],
                         iA.KU_QU[q], iB.MO_QU[q], iB.KU_QU[q]);
    } else if (iView == QLatin1String("HJ")) {
        for (int h = 0; h < 2; ++h)
            AddPeriodRow(rows, TranslateText(QStringLiteral("Halbjahr %1").arg(h + 1)), iOptions, iA.MO_HJ[h],
                         iA.KU_HJ[h], iB.MO_HJ[h], iB.KU_HJ[h]);
    } else {
        // Without the 16-period option the loop stops at 11, leaving the twelfth row to be built
        // below.
        const int last = iOptions.Peri16 ? 16 : 11;
        for (int p = 0; p < last; ++p)
            AddPeriodRow(rows, two(p + 1), iOptions, iA.MO_MO[p], iA.KU_MO[p], iB.MO_MO[p], iB.KU_MO[p]);
        if (!iOptions.Peri16) {
            // Row 12 sums periods 12 to 16, indexes 11 to 15: 100 in period 12 and 20 in period 13
            // show as 120. The cumulative value is taken from index 15, as it is already a running
            // total.
            Money a, b;
            for (int p = 11; p < 16; ++p) {
                a += iA.MO_MO[p];
                b += iB.MO_MO[p];
            }
            AddPeriodRow(rows, two(12), iOptions, a, iA.KU_MO[15], b, iB.KU_MO[15]);
        }
    }
    return rows;
}

TPeriodSeries TurnoverSeries(const QMap<int, Money>& iSums)
{
    TPeriodSeries s;
    Money total;
    for (int p = 0; p < 16; ++p) {
        // The map counts periods from 1 and the array from 0; a period without an entry counts as
        // zero.
        s.MO_MO[p] = iSums.value(p + 1);
        total += s.MO_MO[p];
        s.KU_MO[p] = total;
    }
    const auto sum = [&s](int from, int to) {
        Money v;
        for (int p = from; p <= to; ++p)
            v += s.MO_MO[p - 1];
        return v;
    };
    // The fourth quarter runs to period 16, so the quarters together equal the whole year.
    s.MO_QU = {sum(1, 3), sum(4, 6), sum(7, 9), sum(10, 16)};
    // A cumulative quarter is the running total at its last period: indexes 2, 5, 8 and 15.
    s.KU_QU = {s.KU_MO[2], s.KU_MO[5], s.KU_MO[8], s.KU_MO[15]};
    s.MO_HJ = {s.MO_QU[0] + s.MO_QU[1], s.MO_QU[2] + s.MO_QU[3]};
    s.KU_HJ = {s.KU_MO[5], s.KU_MO[15]};
    return s;
}

QMap<int, Money> ReadTurnoverYear(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, int iYear,
                                   const QString& iColumn, const QString& iFilter)
{
    // The column name is joined into the SQL text and cannot be a parameter, so anything but these
    // two names is refused before a query is built.
    if (iColumn != QLatin1String("FAKNET") && iColumn != QLatin1String("FAKBRT"))
        throw std::invalid_argument("not an amount of the offers and invoices");
    IBSQL q(iTransaction);
    q.SetExactNumerics(true);
    // iFilter is inserted as it stands after the last condition, so it must be empty or begin with
    // "and".
    q.SetSQL(QStringList{QStringLiteral("select"), QStringLiteral("  A.FAKMON,"),
                         QStringLiteral("  sum(A.") + iColumn + QStringLiteral(") as FAKBET"),
                         QStringLiteral("from  T_FK00010 A"), QStringLiteral("where A.MANDAT = :MANDAT"),
                         QStringLiteral("and   A.ADRNUM = :ADRNUM"), QStringLiteral("and   A.FAKYEA = :FAKYEA"),
                         iFilter, QStringLiteral("group by"), QStringLiteral("  A.FAKMON")}
                 .join(QLatin1Char('\n')));
    q.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    q.SetParam(QStringLiteral("ADRNUM"), iADRNUM);
    q.SetParam(QStringLiteral("FAKYEA"), iYear);
    q.ExecQuery();
    QMap<int, Money> sums;
    while (q.Next()) {
        // FAKMON holds the year times 100 plus the period: for year 2000, 200013 gives 13. Results
        // outside 1 to 16 are left out of the sums.
        const int month = q.Value(0).toInt() - iYear * 100;
        if (month >= 1 && month <= 16)
            sums[month] += Money::FromValue(q.Value(1));
    }
    q.Close();
    return sums;
}

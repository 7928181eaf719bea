#pragma once
// The sixteen periods of a year as the charts of offers and invoices show
// them, without a window: months 1 to 12 and the periods 13 to 16 with
// their running totals, quarters and half-years; the rows of the chart
// window's table for a view (ShowPeriod), and the turnover of an address in
// a year (CalcTurnoverYear).
#include "core/util/Money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>

class IBTransaction;

// One series: its carry-forward and the six arrays in the order the chart
// window takes them, exactly.
struct TPeriodSeries {
    Money VORTR;
    std::array<Money, 16> MO_MO{}, KU_MO{};
    std::array<Money, 4> MO_QU{}, KU_QU{};
    std::array<Money, 2> MO_HJ{}, KU_HJ{};
};

// A row of the table: caption, value and running total of series A and B
// (invalid: empty), each an exact number (IBScaled): a value in thousands is
// the amount at three more decimals, so that it is rounded once, where it
// is shown.
struct TPeriodRow {
    QString Caption;
    QVariant VALAMO, VALAKU, VALBMO, VALBKU;
};

struct TPeriodOptions {
    bool Vortrag = false; // "Vortrag zeigen"
    bool Peri16 = false;  // "Monate 13 bis 16 zeigen"
    int Format = 0;       // the number format kind 0..4
    bool Turned = false;  // "Werte drehen (mal minus 1)"
};

// The divisor of a number format kind: 1000 for kinds 3 and 4, else 1.
int PeriodDivisor(int iFormat);
// The display format of a kind ("#,###,##0.0") followed by the suffix.
QString PeriodDisplayFormat(int iFormat, const QString& iSuffix);

// The rows of view iView ("MO", "QU", "HJ"): "Vortrag" first with the
// option, then months "01" .. "11" and "12" .. "16" or one "12" carrying
// periods 12 to 16, or "Quartal 1" .. "4", or "Halbjahr 1" and "2"; each
// value divided as the format says and turned with the option.
QList<TPeriodRow> ShowPeriod(const QString& iView, const TPeriodOptions& iOptions, const TPeriodSeries& iA,
                             const TPeriodSeries& iB);

// The series of a year from the sums per period (1..16; a missing period
// is 0): quarter 4 holds periods 10 to 16, the half-years the quarters, the
// running totals those at the end of periods 3, 6, 9, 16 and 6, 16.
TPeriodSeries TurnoverSeries(const QMap<int, Money>& iSums);

// The sums per period of the offers and invoices of address iADRNUM of the
// tenant in year iYear: column iColumn ("FAKNET" or "FAKBRT"), narrowed by
// the SQL fragments (the filter items' QueryA, alias A).
QMap<int, Money> ReadTurnoverYear(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, int iYear,
                                   const QString& iColumn, const QString& iFilter);

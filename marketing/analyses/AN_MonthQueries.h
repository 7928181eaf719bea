#pragma once
// The statements of the monthly analyses: every month of the day calendar
// T_SY00001 whose first day lies in the period of the filter panel is a
// row, the contacts or the offers and invoices joined to it by their month
// key in an outer join, so that a month without records stays with a count
// of 0 (or empty sums). The filter panel's record conditions stand in the
// join condition: they reduce what a month counts, never the months.
// No window needed: tests and benchmarks call them as the windows do.
#include <QString>
#include <QVariant>

// KONMON, KONCNT per month.
QString ContactMonthSQL(int iMANDAT);
// FAKMON, FAKNET, FAKBRT per month of the invoices (iOffers false, with
// the rating condition) or of the offers (iOffers true, without it).
QString InvoiceMonthSQL(bool iOffers, int iMANDAT);
// The caption of a month key (202503): "03.2025"; "--" for a key that is
// not six digits long.
QString MonthCaption(const QVariant& iMonth);
// The chart title: the translated format ("Kontakte: %s") filled with the
// period item's text.
QString MonthChartTitle(const char* iFormat);

#pragma once
// Number formats: a value shown as its cell's format says. Formats are the
// stored files' codes: "General" (or empty), "0", "0.00", "#,##0.00", "0%",
// "0.00%", date and time codes such as "DD.MM.YYYY" and "hh:mm:ss". The
// text shown uses the German decimal comma and thousands point.
#include "archive/spreadsheet/SheetValue.h"

namespace Sheet {

QString FormatValue(const TValue& value, const QString& format);
// Whether the format shows a date or time.
bool IsDateFormat(const QString& format);
// The value as the formula bar shows it, in a form typed back gives the same
// cell: a number in a format with a day or year as its date
// ("14.12.2026", "14.12.2026 13:45:00" with a time of day), a number below
// one in a format of a time alone as its time ("13:45:00"), every other
// value as ValueToText gives it.
QString EditText(const TValue& value, const QString& format);

} // namespace Sheet

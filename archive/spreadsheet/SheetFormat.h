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

} // namespace Sheet

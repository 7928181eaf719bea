#pragma once
// Number formats: a value shown as its cell's format says. Formats are the
// stored files' codes: "General" (or empty), "0", "0.00", "#,##0.00", "0%",
// "0.00%", scientific ones such as "0.00E+00", date and time codes such as
// "DD.MM.YYYY" and "hh:mm:ss". The
// text shown uses the German decimal comma and thousands point.
#include "archive/spreadsheet/SheetValue.h"

#include <QRgb>

#include <functional>

namespace Sheet {

QString FormatValue(const TValue& value, const QString& format);
// The colour the format's section for the value names in brackets
// ("#,##0.00;[Red]\-#,##0.00": red for a number below 0): one of the eight
// colour names or "ColorN" of the palette. False when it names none.
bool FormatColor(const TValue& value, const QString& format, QRgb& color);
// The bracket that names the colour in a format's section: "[Red]" for one
// of the eight colour names (the palette's first entries), else "[ColorN]"
// of the palette's nearest entry.
QString FormatColorCode(QRgb color);
// Whether the format is the general one ("General", "Standard" or none).
bool IsGeneralFormat(const QString& format);
// A number in the general format in a cell too narrow for its text, as
// fits(text) tells: its text when that fits; else with fewer decimals,
// rounded ("3,1416", "1234568", "0" for 0,000123), down to none; else (the
// whole number does not fit, or its text is scientific) in scientific form
// with fewer digits ("1,2E+07", "1E+07"); empty when not even that fits
// (the cell then shows "###").
QString FitGeneralText(double v, const std::function<bool(const QString&)>& fits);
// Whether the format shows a date or time.
bool IsDateFormat(const QString& format);
// The value as the formula bar shows it, in a form typed back gives the same
// cell: a number in a format with a day or year as its date
// ("14.12.2026", "14.12.2026 13:45:00" with a time of day), a number below
// one in a format of a time alone as its time ("13:45:00"), every other
// value as ValueToText gives it.
QString EditText(const TValue& value, const QString& format);

} // namespace Sheet

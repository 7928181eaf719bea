#pragma once
// Values of the workbook: what a cell holds after calculation and what the
// formula engine passes around. Numbers are IEEE doubles; dates are serial
// numbers counted in days from 30 Dec 1899 (the fraction is the time of day).
#include <QString>
#include <QStringList>

namespace Sheet {

enum class TErrorCode : quint8 { None, Null, Div0, Value, Ref, Name, Num, NA, Circular };

struct TValue {
    enum class TKind : quint8 { Empty, Number, Text, Bool, Error };
    TKind Kind = TKind::Empty;
    TErrorCode Error = TErrorCode::None;
    double Number = 0;
    QString Text;

    static TValue FromNumber(double v);
    static TValue FromText(const QString& t);
    static TValue FromBool(bool b);
    static TValue FromError(TErrorCode e);

    bool IsEmpty() const { return Kind == TKind::Empty; }
    bool IsNumber() const { return Kind == TKind::Number; }
    bool IsText() const { return Kind == TKind::Text; }
    bool IsBool() const { return Kind == TKind::Bool; }
    bool IsError() const { return Kind == TKind::Error; }
    bool operator==(const TValue& o) const;
};

// The error's code as the stored files and the formulas write it
// ("#DIV/0!", "#VALUE!", "#N/A"); the circular reference has "#ZIRKEL!".
QString ErrorText(TErrorCode e);
// The error of an error literal, None when the text is none.
TErrorCode ErrorFromText(const QString& text);
// The error as a cell shows it, in German ("#WERT!", "#N/V", "#BEZUG!").
QString ErrorDisplayText(TErrorCode e);
// The error of a shown error text, German or as the files write it (also
// "#NV" of the other programs' German forms); None when the text is none.
TErrorCode ErrorFromDisplayText(const QString& text);
// A truth value as a cell shows it: "WAHR", "FALSCH".
QString BoolDisplayText(bool b);
// A truth value typed or given as text: "WAHR" or "FALSCH", and as the
// formulas write them "TRUE" or "FALSE", case ignored; false for any other
// text.
bool TextToBool(const QString& text, bool& out);

// A number as the formulas and the cells show it without a format: up to 15
// significant digits, decimal comma, no thousands separators.
QString NumberToText(double v, QChar decimal = QLatin1Char(','));
// A number typed in German form ("1,5", "-1.234,5", "2,5E3"); false when the
// text is no number. With percent, "5%" gives 0.05.
bool TextToNumber(const QString& text, double& out, bool percent = false);

// Serial numbers of dates.
double DateToSerial(int year, int month, int day);
// The date of a serial number (its whole days); false out of range.
bool SerialToDate(double serial, int& year, int& month, int& day);
// Hours, minutes and seconds of the serial's fraction, rounded to the second.
void SerialToTime(double serial, int& hour, int& minute, int& second);

// The value as a cell shows it without a format: numbers in NumberToText's
// form, WAHR/FALSCH, errors by their German text, empty as empty text.
QString ValueToText(const TValue& v);

// Column letters of a 0-based column ("A", "AB") and back (-1 when invalid).
QString ColumnName(int col);
int ColumnFromName(const QString& letters);
// The parts of a cell name ("B3", "$B$3", "b3"): its 1-based row and column
// as written (bounds are the caller's) and whether each is absolute; false
// when the word is no cell name.
bool ScanCellName(const QString& name, qint64& row, qint64& col, bool& rowAbs, bool& colAbs);
bool ScanCellName(QLatin1String name, qint64& row, qint64& col, bool& rowAbs, bool& colAbs);
// The text split at each separator that does not stand between quotes.
QStringList SplitOutsideQuotes(const QString& text, QChar separator, QChar quote);

// Rounds to 15 significant digits: removes the binary noise of sums such as
// 0.1 + 0.2 before comparing or rounding.
double Significant15(double v);
// Rounds to that many significant digits (1 to 17).
double SignificantDigits(double v, int digits);

} // namespace Sheet

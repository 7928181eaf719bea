#pragma once
// The rules of dialling and caller identification, without windows: the
// digits a typed number becomes, the dial history, and the look-up of a
// caller's address by its telephone number (T_AD00001.TAPNUM holds an
// address's numbers as ";" + digits + ";" each, e.g. ";123;456;").
#include <QString>
#include <QStringList>

class IBTransaction;

namespace kc::organizer {

// The characters "0" to "9" of a text, in their order.
QString DigitsOnly(const QString& iText);

// The digits dialled for a typed number: the own country code at the start
// of the number becomes "0", then every "+" becomes "00"; the outside-line
// code goes in front when it is used; then only the digits are kept.
QString DialDigits(const QString& iNumber, const QString& iCountryCode, const QString& iGetLine, bool iUseGetLine);

// The dial history, newest first, after dialling a number: the number goes
// in front unless it is the newest entry already; at most
// DialHistoryLength entries are kept.
constexpr int DialHistoryLength = 50;
QStringList DialHistoryAfter(const QStringList& iHistory, const QString& iNumber);

// The number an incoming call is looked up by: the caller's digits without
// leading zeros, and without the last digit (the line number) when
// iLineNumber is set.
QString CallerLookupNumber(const QString& iTELNUM, bool iLineNumber);

// The text TAPNUM must contain: ";" + n + ";" for an internal number (the
// caller's number has at most iInternalCount characters, iInternalCount >
// 0), which must match a whole stored number; else n + ";", a stored number
// ending in n.
QString CallerLookupPattern(const QString& iTELNUM, const QString& iLookupNumber, int iInternalCount);

// The address found for a caller: how many addresses of the tenant match
// (under the privacy condition, column prefix A.), the lowest number among
// them (-1 for none) and its display name.
struct TCallerAddress {
    int Count = 0;
    int ADRNUM = -1;
    QString Name;
};
TCallerAddress FindCallerAddress(IBTransaction* iTransaction, int iMANDAT, const QString& iPattern,
                                 const QString& iPrivateFilterA);

} // namespace kc::organizer

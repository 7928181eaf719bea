#pragma once
// The most-recently-used lists typed into the program: the recipients of the
// mail composer (MailAddressHistory, at most 200 entries) and the places of
// appointments (LocationHistory, at most 100). Newest first; an entry that
// is already there (without regard to letter case) keeps its place.
#include <QString>
#include <QStringList>

constexpr int MailAddressHistoryMax = 200;
constexpr int LocationHistoryMax = 100;

// Puts the trimmed text at the top of the list unless it is empty or
// present; then shortens the list to iMax entries. An entry is kept on one
// line: tabs and line breaks inside it, with the blanks around them, become
// one blank (the stored list is joined by tabs).
void AddInputHistory(const QString& iText, QStringList& ioList, int iMax = LocationHistoryMax);
// Puts a recipient into MailAddressHistory: the bare address and, when it
// differs, the text with name above it; double quotes are removed, and
// both are kept on one line as above.
void AddAddressHistory(const QString& iAddress, const QString& iText);
// The entry of the list that begins with the typed text, comparing the
// letters a to z without regard to case and every other character exactly;
// empty when none does.
QString FindHistoryEntry(const QStringList& iList, const QString& iTyped);

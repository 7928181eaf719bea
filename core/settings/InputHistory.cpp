#include "core/settings/InputHistory.h"

#include "core/settings/Global_Settings.h"

namespace {

// An entry on one line, trimmed: the stored list joins its entries by tab
// characters, so a run of blanks, tabs or line breaks inside one (a
// recipient read back from a folded header has a tab before its address)
// becomes one blank.
QString OneLine(const QString& iText) { return iText.simplified(); }

void InsertUnlessPresent(const QString& iText, QStringList& ioList)
{
    if (!iText.isEmpty() && !ioList.contains(iText, Qt::CaseInsensitive))
        ioList.insert(0, iText);
}

void Shorten(QStringList& ioList, int iMax)
{
    while (ioList.size() > iMax)
        ioList.removeLast();
}

// Upper case for the letters a to z only.
QString UpperAscii(const QString& iText)
{
    QString text = iText;
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return text;
}

} // namespace

void AddInputHistory(const QString& iText, QStringList& ioList, int iMax)
{
    InsertUnlessPresent(OneLine(iText), ioList);
    Shorten(ioList, iMax);
}

void AddAddressHistory(const QString& iAddress, const QString& iText)
{
    QString address = OneLine(iAddress);
    QString text = OneLine(iText);
    address.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('"'));
    InsertUnlessPresent(address, MailAddressHistory);
    if (text != address)
        InsertUnlessPresent(text, MailAddressHistory);
    Shorten(MailAddressHistory, MailAddressHistoryMax);
}

QString FindHistoryEntry(const QStringList& iList, const QString& iTyped)
{
    const QString typed = UpperAscii(iTyped);
    for (const QString& entry : iList)
        if (UpperAscii(entry).startsWith(typed))
            return entry;
    return QString();
}

#pragma once
// What storing a mail as a document takes from the mail, without a window:
// the title, date, sender keyword and file name of the new document, the
// addresses its reference is searched by (in their order), and the search
// itself. Addresses from a mail reach the database only as parameters.
#include <QDate>
#include <QString>
#include <QStringList>

class IBTransaction;
class TMailMessage;

struct TMailDocumentFacts {
    QString DOKTXT;  // the decoded subject, at most 50 characters
    QDate DOKDAT;    // the day of the mail's date (today when it has none)
    QString KEY_01;  // the sender text, at most 50 characters
    QString FILNAM;  // the cleaned subject + ".eml", at most 100 characters
    // The addresses to look up, in order: the sender's (when asked for),
    // then the first of To, of Cc and of Bcc (bare addresses, those
    // missing left out).
    QStringList SearchAddresses;
};

TMailDocumentFacts MailDocumentFacts(const TMailMessage& iMessage, bool iCheckFrom);

// The first address of the tenant (outside other users' private ones)
// whose e-mail fields EMA_01 .. EMA_04 equal the address, case ignored;
// -1 when there is none.
int FindAddressByMail(IBTransaction* iTransaction, int iMANDAT, const QString& iAddress);
// The first hit of the addresses in their order; -1 without one.
int FindReferenceAddress(IBTransaction* iTransaction, int iMANDAT, const QStringList& iAddresses);

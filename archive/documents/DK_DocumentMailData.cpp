/*
 * Turns a mail into the starting values of a document record and finds the address record it
 * belongs to. MailDocumentFacts reads only the mail; the bare addresses it collects then go to
 * FindReferenceAddress, which tries them one by one through FindAddressByMail until one matches.
 */
#include "archive/documents/DK_DocumentMailData.h"

#include "archive/documents/DK_DocumentStore.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "data/rights/DB_UserRights.h"
#include "mail/store/EM_AddressLookup.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "platform/ib/IBSQL.h"

namespace {

// The bare address of the first entry of a list ("" without one).
QString FirstAddress(const TMailMessage& iMessage, const QString& iList)
{
    const QStringList entries = iMessage.AddressList(iList);
    for (const QString& entry : entries) {
        // The address is taken from the decoded entry; an entry that yields none is passed over
        // for the next.
        const QString address = PrepareLookupAddress(DecodeMailHeader(entry));
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

} // namespace

TMailDocumentFacts MailDocumentFacts(const TMailMessage& iMessage, bool iCheckFrom)
{
    TMailDocumentFacts facts;
    const QString subject = DecodeMailHeader(iMessage.Subject());
    facts.DOKTXT = CutString(subject, DocumentStore::DOKTXTLength);
    const QDateTime date = iMessage.Date();
    facts.DOKDAT = date.isValid() ? date.date() : QDate::currentDate();
    facts.KEY_01 = CutString(GetMailFrom(iMessage), DocumentStore::KEYLength);
    // The extension goes on before the cut, so the length limit counts it.
    facts.FILNAM = DocumentStore::CutFileName(ValidFileName(subject) + QStringLiteral(".eml"),
                                              DocumentStore::FILNAMLength);
    if (iCheckFrom)
        facts.SearchAddresses << FirstAddress(iMessage, QStringLiteral("From"));
    for (const char* list : {"To", "Cc", "Bcc"})
        facts.SearchAddresses << FirstAddress(iMessage, QString::fromLatin1(list));
    // FirstAddress gives an empty string for a list without an address; those go here, while order
    // and repeated addresses stay.
    facts.SearchAddresses.removeAll(QString());
    return facts;
}

int FindAddressByMail(IBTransaction* iTransaction, int iMANDAT, const QString& iAddress)
{
    // A blank address would otherwise equal blank e-mail fields and hit an unrelated record.
    if (iAddress.trimmed().isEmpty())
        return -1;
    IBSQL q(iTransaction);
    // The private condition is the program's own text; the address is a
    // parameter.
    q.SetSQL(QStringLiteral("select first 1 A.ADRNUM from T_AD00001 A where A.MANDAT = :MANDAT ") + PrivateFilterA
             + QStringLiteral(" and (:EMAADR = upper(A.EMA_01) or :EMAADR = upper(A.EMA_02)"
                              " or :EMAADR = upper(A.EMA_03) or :EMAADR = upper(A.EMA_04))"
                              " order by A.ADRNUM"));
    q.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    q.SetParam(QStringLiteral("EMAADR"), iAddress.trimmed().toUpper());
    // The lowest ADRNUM wins when several records share the address.
    q.ExecQuery();
    const int found = q.Next() ? q.Value(0).toInt() : -1;
    q.Close();
    return found;
}

int FindReferenceAddress(IBTransaction* iTransaction, int iMANDAT, const QStringList& iAddresses)
{
    // Number 0 counts as a hit. With results -1, then 57, the loop returns 57 and leaves later
    // addresses unqueried.
    for (const QString& address : iAddresses)
        if (const int found = FindAddressByMail(iTransaction, iMANDAT, address); found >= 0)
            return found;
    return -1;
}

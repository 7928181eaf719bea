#pragma once
// The index file of the mail store ("Database\Files.txt") as text: its
// sections, the folder and mail lines, the dates in them, and writing it
// with its backup. UTF-8 with a byte order mark, lines ended by CR LF, values
// separated by TAB; a TAB or line break inside a value is written as a blank.
#include "mail/store/UN_MailLocal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kc::data {
struct TUserRow;
}

struct TMailFolderLine {
    int IDENTI = 0;
    int PARENT = 0;
    QString FOLCAP;
    int EMANUM = 0;
    QString FOLPAT;
    int FOLICN = 7;
};

struct TMailIndexContent {
    // Read: the fields of each line of the two sections.
    QList<QStringList> Folders;
    QList<QStringList> Mails;
    // Written: the lines of the two sections.
    QStringList FolderLines;
    QStringList MailLines;
};

// The section lines.
QString MailIndexFolderSection(); // "***** Folder *****"
QString MailIndexFileSection();   // "***** File *****"
QString MailIndexEndSection();    // "***** End *****"

// Reads the lines of the file (with the encoding of its mark) into the
// fields of its folder and mail lines; lines outside a section are skipped.
TMailIndexContent ReadMailIndexFile(const QString& iFileName);
TMailIndexContent ParseMailIndexLines(const QStringList& iLines);

// A folder line's values; false when the line is to be ignored (fewer than
// three fields, a non-numeric number, or a node above 9999 that is neither an
// IMAP account's nor has a path). A top-level user folder goes below "Lokal".
bool ParseMailFolderLine(const QStringList& iFields, TMailFolderLine& oLine);
QString MailFolderLineText(const TMailFolderLine& iLine);

// The values of a mail line by position over the defaults; non-numeric
// numbers keep their defaults; a date that does not read keeps iFileTime.
TMailIndexRow ParseMailIndexLine(const QStringList& iFields, const QDateTime& iFileTime);
// The mail line of the row; the date in ISO 8601 when asked (archive files,
// which another locale may read), else as the index holds it.
QString MailIndexLine(const TMailIndexRow& iRow, bool iIsoDate = false);

// The 17 fields of a mail line in the order of the index file (the field
// names of the mail index), and a row's values in that order.
const QStringList& MailIndexFieldNames();
QVariantList MailIndexRowValues(const TMailIndexRow& iRow);
TMailIndexRow MailIndexRowFromValues(const QVariantList& iValues);

// The date and time as the index holds them: the short date with a four-digit
// year, a blank and the time to the second; the time left out at midnight.
QString MailIndexDateText(const QDateTime& iValue);
// The date and time of such a text (also a date alone) or of an ISO 8601
// text; invalid when it is none.
QDateTime MailIndexDateValue(const QString& iText);

// Copies an existing index file over the backup, then writes the new file
// atomically (a temporary file renamed over it). Throws a std::runtime_error
// with a German message when it cannot be written.
void WriteMailIndexFile(const QString& iFileName, const QString& iBackupFileName, const TMailIndexContent& iContent);

// The journal beside the index file: the mail lines of the rows that changed
// since the index file was last written, appended one by one, so that
// storing one mail costs the same whatever the number of mails. Its first
// line names the state of the index file it continues; a journal of another
// state (the index file was written again since) is void. A line cut off by
// a crash (without its line end) is ignored.
QString MailIndexFileStamp(const QString& iIndexFileName);
// Appends mail lines (one write) and makes them durable; throws a
// std::runtime_error with a German message when they cannot be written.
void AppendMailIndexJournal(const QString& iJournalFileName, const QString& iIndexFileName, const QStringList& iLines);
// The fields of the journal's lines (empty when it is missing or void).
QList<QStringList> ReadMailIndexJournal(const QString& iJournalFileName, const QString& iIndexFileName);

// --- the user's mail parameters
struct TMailParams {
    QString SenderName;
    QString Folder;
    QString SignatureText;
    QString SignatureHTML;
};
// From the user's row (EMADIR with "<<Start>>" and "<<Personal>>"; the
// default folder when the result is empty or no existing folder).
TMailParams CalcMailParams(const QString& iUser, const kc::data::TUserRow& iRow);
// The mail folder and its subfolders "Database", "Text" and "Log", made
// where missing.
void CreateMailFolders(const QString& iFolder);

// The user's sender name and signatures.
extern QString MailSenderName;
extern QString MailSignatureText;
extern QString MailSignatureHTML;

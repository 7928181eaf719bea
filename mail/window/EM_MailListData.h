#pragma once
// The data side of the mail window: the grid's table and how it is filled
// from the local mail index, the age groups, the row styles, the search, the
// composer mode of a mail and the rules of the folder tree. Plain functions,
// no window.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QColor;
class QVariant;
class TDataSet;
class TMemTable;

// The modes a composer opens a mail in (values 0 to 10 in this order).
enum class TMailType { mtNew, mtView, mtViewMail, mtEditDraft, mtEditOut, mtOpen, mtRelay, mtAnswer, mtAnswerAll, mtCopy, mtOther };

// The mode "Anzeigen/ändern" opens a mail in: by the top-level folder above
// the mail's folder (GetParentFolder) for a local mail ("Ausgang" edits the
// outgoing mail, "Entwürfe" the draft, anything else views); an IMAP mail
// (iEMANUM above 0) is always viewed.
TMailType MailEditMode(int iTopFolder, int iEMANUM = 0);

// The age group of a mail dated iMailDate seen on iToday: the two-digit group
// code, a blank and the translated name ("01 Heute" .. "07 Älter"). Only the
// days count; a date in the future is grouped by its distance.
QString MailAgeGroup(const QDateTime& iMailDate, const QDate& iToday);
// The text shown for an age value: without the code and its blank (with a
// colon in the text: up to the fourth character after the first colon).
QString MailAgeDisplayText(const QString& iValue);
// The text the column "Grösse" shows for the formatted size (in KB): "?"
// when it has none, otherwise the text followed by " K".
QString MailSizeDisplayText(const QString& iText);
// The six group values in their order, translated.
QStringList MailAgeGroupValues();

// How a grid row is drawn.
enum class TMailRowStyle { Default, Bold, StrikeOut, BoldStrikeOut };
// Unread = EMAUNR "T"; deleted = for an IMAP row (iEMANUM not 0) EMADEL "T",
// for a local row EMAFOL 6.
TMailRowStyle MailRowStyle(const QString& iEMAUNR, int iEMANUM, const QString& iEMADEL, int iEMAFOL);
// The font colour a row's EMACOL gives; invalid (the default colour) for
// null, 0 and white.
QColor MailRowColor(const QVariant& iEMACOL);

// The grid's table (fields of the mail list) and its filling.
void CreateMailListFields(TMemTable* iTable);
// Copies the current row of the mail index into the grid's table (appended
// and posted); the computed values follow.
void CopyIndexRowToMailList(TDataSet* iIndex, TMemTable* iTable);
// Fills iTable with every index row of folder iIDENTI (replacing its rows);
// one pass over the index.
void FillLocalMailFolder(TDataSet* iIndex, TMemTable* iTable, int iIDENTI);

// What to search in and where.
struct TMailFindOptions {
    bool EMASUB = true;
    bool EMAREC = false;
    bool EMAFRO = false;
    bool EMACC = false;
    bool EMABCC = false;
    bool EMAFOL = false; // only in the current folder
};
// The rows of the local index that match the find text (case-insensitive
// substring in any chosen field), each once, in index order, appended to
// iTable (replacing its rows). Returns the number of hits. iCurrentFolder/iCurrentEMANUM: the current folder.
int FindLocalMails(TDataSet* iIndex, TMemTable* iTable, const QString& iText, const TMailFindOptions& iOptions,
                    int iCurrentFolder, int iCurrentEMANUM);

// Folder rules of the folder tree.
// Whether a local folder may hold subfolders ("Ausgang", "Gelöscht" and
// "Archiv" may not).
bool FolderAcceptsSubfolders(int iIDENTI);
// A user folder (number from 101 on, below the IMAP numbers).
bool IsUserFolder(int iIDENTI);


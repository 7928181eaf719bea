/*
 * Keeps the local mail store: one in-memory table of folders and one of mails, saved to a text
 * index file with a backup and a journal, while each mail's message lies in a file of its own
 * under MailFolder. LoadMailParams has to run first, since every path is built from MailFolder;
 * LoadMailDatabase then fills the tables with the system folders, the index file and the journal,
 * in that order. Received messages are written as part files of a batch, then named, journaled,
 * renamed into MailFolder and listed in the table. Most changes touch the table alone, so they
 * reach the disk through a journal line or a new index file. The remaining code opens and saves
 * attachments, finds mails already open in a composer and offers return receipts.
 */
#include "mail/store/UN_MailLocal.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/users/UserEditStore.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/ReceivedMail.h"
#include "platform/forms/Forms.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QMessageBox>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <functional>

// Not set by the constructor. The destructor clears it when it points at the object that goes
// away, so code that reads it has to expect nullptr.
TUN_MailLocal_Form* UN_MailLocal_Form = nullptr;
// May stay empty: OpenAttachment tests this hook and the next one before using them, and without
// them lets the desktop open the file.
std::function<void(const TMailMessage&, QObject*)> ShowAttachmentPictures;
std::function<void(const QString&)> OpenMailFileInComposer;

namespace {

// The folder table's current row kept while a method walks it.
class TKeepRow {
public:
    // The row is read first, before a walk can move it, and is put back by number when the object
    // goes out of scope, also when an exception ends the walk.
    explicit TKeepRow(TDataSet* dataSet) : m_dataSet(dataSet), m_row(dataSet->CurrentRow())
    {
        m_dataSet->DisableControls();
    }
    ~TKeepRow()
    {
        // The number is kept, not the record: after a walk that removed rows it may stand for
        // another record, or lie past the end, in which case the current row stays where the walk
        // left it.
        if (m_row >= 0 && m_row < m_dataSet->RecordCount())
            m_dataSet->SetCurrentRow(m_row);
        m_dataSet->EnableControls();
    }
    // A copy would enable the controls a second time for a single DisableControls.
    TKeepRow(const TKeepRow&) = delete;
    TKeepRow& operator=(const TKeepRow&) = delete;

private:
    TDataSet* m_dataSet;
    int m_row;
};

QString SubFolder(const QString& name) { return MailFolder + QLatin1Char('/') + name; }

// Whole kilobytes, rounded down: 1023 bytes give 0, 2047 give 1. A missing file gives 0, since
// QFileInfo reports size 0 for it.
int FileSizeKB(const QString& path) { return int(QFileInfo(path).size() / 1024); }

// The longest file name (in bytes) the file system of the folder takes.
int FileNameLimit(const QString& folder)
{
#ifdef Q_OS_UNIX
    // pathconf gives -1 when the folder cannot be asked or has no limit; the fallback of 255
    // applies then. A smaller limit is respected, a larger one is cut: 143 stays 143, 1020 becomes
    // 255.
    const long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit > 0)
        return int(std::min<long>(limit, 255));
#endif
    return 255;
}

// The index comes from callers and from a data set's ATTIND field, so both ends are tested: with
// three parts 0 to 2 pass, -1 and 3 do not.
bool ValidPart(const TMailMessage& message, int index)
{
    return index >= 0 && index < message.PartCount();
}

} // namespace

// Leaves both tables open but empty. The mails come with LoadMailDatabase, which needs the folder
// that LoadMailParams finds.
TUN_MailLocal_Form::TUN_MailLocal_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("UN_MailLocal_Form"));
    CreateTables();
}

TUN_MailLocal_Form::~TUN_MailLocal_Form()
{
    // The temp folder belongs to the process, not to this object: attachments opened through
    // another instance in the same process would go with it.
    RemoveAttachmentTempFolder();
    if (UN_MailLocal_Form == this)
        UN_MailLocal_Form = nullptr;
}

// The fields have to be there before the tables are opened at the end. Tables and data sources get
// this object as their parent.
void TUN_MailLocal_Form::CreateTables()
{
    dxMemFolder = new TMemTable(this);
    dxMemFolder->setObjectName(QStringLiteral("dxMemFolder"));
    dxMemFolder->AddField(QStringLiteral("EMANUM"), TFieldType::ftInteger);
    dxMemFolder->AddField(QStringLiteral("IDENTI"), TFieldType::ftInteger);
    dxMemFolder->AddField(QStringLiteral("PARENT"), TFieldType::ftInteger);
    dxMemFolder->AddField(QStringLiteral("FOLCAP"), TFieldType::ftString, 100);
    dxMemFolder->AddField(QStringLiteral("FOLICN"), TFieldType::ftInteger);
    dxMemFolder->AddField(QStringLiteral("FOLUNR"), TFieldType::ftInteger);
    dxMemFolder->AddField(QStringLiteral("FOLPAT"), TFieldType::ftString, 1000);
    // CAPTIO is 20 characters longer than FOLCAP, room for the unread count that
    // dxMemFolderCalcFields adds behind the caption, such as " (12)".
    dxMemFolder->AddCalculatedField(QStringLiteral("CAPTIO"), TFieldType::ftString, 120)->DisplayLabel =
        QStringLiteral("Ordner");
    dxMemFolder->AddCalculatedField(QStringLiteral("FOLSOR"), TFieldType::ftString, 120);
    dxMemFolder->KeyFields = {QStringLiteral("IDENTI")};
    dxMemFolder->OnCalcFields = [this](TDataSet* ds) { dxMemFolderCalcFields(ds); };

    dxMemFile = new TMemTable(this);
    dxMemFile->setObjectName(QStringLiteral("dxMemFile"));
    // One entry describes one field. A label of nullptr leaves the field's display label as
    // AddField made it; a label is read as UTF-8 because some hold umlauts, while the names are
    // plain ASCII.
    struct Def {
        const char* name;
        TFieldType type;
        int size;
        const char* label;
    };
    // The names given by MailIndexFieldNames are looked up in this table when rows are loaded,
    // journaled or saved, so a field added to the index needs an entry here too.
    const Def defs[] = {{"EMAFIL", TFieldType::ftString, 300, nullptr},
                        {"EMAFOL", TFieldType::ftInteger, 0, nullptr},
                        {"EMAUNR", TFieldType::ftString, 1, nullptr},
                        {"EMASUB", TFieldType::ftString, 300, "Betreff"},
                        {"EMAFRO", TFieldType::ftMemo, 0, "Von"},
                        {"EMAREC", TFieldType::ftMemo, 0, "An"},
                        {"EMACC", TFieldType::ftMemo, 0, "CC"},
                        {"EMABCC", TFieldType::ftMemo, 0, "BCC"},
                        {"EMADAT", TFieldType::ftDateTime, 0, "Datum/Uhrzeit"},
                        {"EMASIZ", TFieldType::ftInteger, 0, "Grösse"},
                        {"EMAATT", TFieldType::ftInteger, 0, "Anlagen"},
                        {"EMACOL", TFieldType::ftInteger, 0, nullptr},
                        {"EMAPRI", TFieldType::ftInteger, 0, "Priorität"},
                        {"EMABEW", TFieldType::ftInteger, 0, "Bewertung"},
                        {"EMAANT", TFieldType::ftString, 1, "Beantwortet"},
                        {"EMAWEI", TFieldType::ftString, 1, "Weitergeleitet"},
                        {"EMAARC", TFieldType::ftInteger, 0, nullptr}};
    for (const Def& def : defs) {
        TField* f = dxMemFile->AddField(QString::fromLatin1(def.name), def.type, def.size);
        if (def.label)
            f->DisplayLabel = QString::fromUtf8(def.label);
    }
    // The message file's name within MailFolder identifies a mail throughout: in the table, in the
    // index and journal lines, and in the calls that change one mail.
    dxMemFile->KeyFields = {QStringLiteral("EMAFIL")};

    dxMemFolder_Data = new TDataSource(dxMemFolder, this);
    dxMemFolder_Data->Name = QStringLiteral("dxMemFolder_Data");
    dxMemFile_Data = new TDataSource(dxMemFile, this);
    dxMemFile_Data->Name = QStringLiteral("dxMemFile_Data");
    dxMemFolder->Open();
    dxMemFile->Open();
}

// Builds what the folder tree shows and sorts by. "Eingang" with 3 unread mails becomes "Eingang
// (3)"; with none, or with account number -1, the caption stays plain.
void TUN_MailLocal_Form::dxMemFolderCalcFields(TDataSet* ds)
{
    const QString caption = ds->FieldByName(QStringLiteral("FOLCAP"))->AsString();
    const int unread = ds->FieldByName(QStringLiteral("FOLUNR"))->AsInteger();
    const int account = ds->FieldByName(QStringLiteral("EMANUM"))->AsInteger();
    const int identi = ds->FieldByName(QStringLiteral("IDENTI"))->AsInteger();
    ds->FieldByName(QStringLiteral("CAPTIO"))
        ->SetValue(unread != 0 && account != -1 ? caption + QStringLiteral(" (") + QString::number(unread)
                                                      + QLatin1Char(')')
                                                : caption);
    // As text, "System_" sorts before "User_", so the system folders stand first. Folder 2 gives
    // "System_2"; from 100 on the lower-case caption decides, which makes the order of user
    // folders independent of case. A two-digit system number would break the order, as "System_10"
    // sorts before "System_2".
    ds->FieldByName(QStringLiteral("FOLSOR"))
        ->SetValue(identi < 100 ? QStringLiteral("System_") + QString::number(identi)
                                : QStringLiteral("User_") + caption.toLower());
}

// --- paths ---------------------------------------------------------------------------

QString TUN_MailLocal_Form::IndexFileName() { return SubFolder(QStringLiteral("Database/Files.txt")); }
// ValidateMails copies this file to the index file's place when the index file is missing.
QString TUN_MailLocal_Form::IndexBackupFileName() { return SubFolder(QStringLiteral("Database/Files_Backup.txt")); }
// Changes since the index file was last written. It is read and appended together with the index
// file's name, because it counts only for that very file.
QString TUN_MailLocal_Form::IndexJournalFileName() { return SubFolder(QStringLiteral("Database/Files_Journal.txt")); }
// An empty name gives the mail folder with a trailing slash, not a file; the isFile tests of the
// callers turn it away.
QString TUN_MailLocal_Form::MailFilePath(const QString& iEMAFIL) { return MailFolder + QLatin1Char('/') + iEMAFIL; }

void TUN_MailLocal_Form::DeleteSerialMailHeader(TMailMessage& iMessage) { iMessage.RemoveHeader(SerialMailHeaderName()); }

// --- parameters --------------------------------------------------------------------

void TUN_MailLocal_Form::LoadMailParams()
{
    kc::data::TUserRow row;
    if (MainConnector.Transaction) {
        if (auto found = kc::data::ReadUserRow(MainConnector.Transaction, QStringLiteral("T_UR00001"), MainConnector.User))
            row = *found;
    }
    const TMailParams params = CalcMailParams(MainConnector.User, row);
    MailSenderName = params.SenderName;
    MailSignatureText = params.SignatureText;
    MailSignatureHTML = params.SignatureHTML;
    MailFolder = params.Folder;
    // Called as soon as MailFolder is known, since index, journal and message files are all placed
    // below it.
    CreateMailFolders(MailFolder);
}

// --- loading and saving ------------------------------------------------------------

void TUN_MailLocal_Form::InsertSystemFolders()
{
    // The position gives the number, the parent and the icon: the first entry becomes folder 1
    // with parent -1, the root, and "Gelöscht" at position 5 becomes folder 6 below folder 1 with
    // icon 5. Stored mails name their folder by this number, so a caption put in between would
    // move the mails of the folders behind it.
    static const char* const captions[] = {"Lokal", "Eingang", "Ausgang", "Gesendet", "Entwürfe", "Gelöscht",
                                           "Archiv"};
    for (int i = 0; i < 7; ++i)
        InsertFolder(0, i + 1, i == 0 ? -1 : 1, TranslateText(QString::fromUtf8(captions[i])), i);
}

// Rebuilds both tables from the disk; changes not yet journaled or saved are lost. The controls
// stay off until the inbox is the current folder, so that views do not follow each appended row.
void TUN_MailLocal_Form::LoadMailDatabase()
{
    dxMemFolder->DisableControls();
    dxMemFile->DisableControls();
    dxMemFolder->EmptyTable();
    dxMemFile->EmptyTable();
    // The folders come before the mails because each unread mail raises its folder's counter as it
    // is appended, and a folder not yet there would miss it.
    InsertSystemFolders();
    if (QFileInfo::exists(IndexFileName())) {
        ReadIndexFile(IndexFileName());
    } else {
        ShowMessage(TranslateText(QStringLiteral("Es wurde keine E-Mail Datenbank gefunden. Sie wird jetzt angelegt."))
                    + QStringLiteral("\r\n")
                    + TranslateText(QStringLiteral("Dies hat keinen Einfluss auf andere E-Mail Programme.")));
        TWaitCursor wait;
        // With no index file the message files are the only source: those found are listed in the
        // inbox as unread, and ValidateMails writes the first index file. If it finds a backup, it
        // restores that and calls this method again, which then takes the other branch.
        ValidateMails(QStringLiteral("T"));
    }
    dxMemFolder->Locate(QStringLiteral("IDENTI"), MailFolderNo::Inbox);
    dxMemFile->EnableControls();
    dxMemFolder->EnableControls();
}

// The order matters: folders before mails for the unread counters, and the journal last, as its
// lines replace values from the index file.
void TUN_MailLocal_Form::ReadIndexFile(const QString& iFileName)
{
    TMailIndexContent content = ReadMailIndexFile(iFileName);
    for (const QStringList& fields : content.Folders)
        LoadFolderLine(fields);
    for (const QStringList& fields : content.Mails)
        LoadMailFile(fields);
    ApplyIndexJournal();
}

void TUN_MailLocal_Form::ApplyIndexJournal()
{
    const QList<QStringList> journal = ReadMailIndexJournal(IndexJournalFileName(), IndexFileName());
    // Counts the lines found, also those skipped below, since CompactMailIndexJournal judges by
    // the length of the journal.
    m_journalLines = int(journal.size());
    if (journal.isEmpty())
        return;
    // The later line of a mail wins; a mail the index file does not hold yet
    // joins it.
    QHash<QString, int> rows;
    const int nameField = dxMemFile->FieldByName(QStringLiteral("EMAFIL"))->Index();
    for (int r = 0; r < dxMemFile->RecordCount(); ++r)
        rows.insert(dxMemFile->RowValue(r, nameField).toString(), r);
    const QStringList& names = MailIndexFieldNames();
    for (const QStringList& fields : journal) {
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        const auto it = rows.constFind(fields[0]);
        if (it == rows.constEnd()) {
            // LoadMailFile refuses a line whose message file is missing, which is how a mail
            // journaled but never renamed into place disappears again. An accepted one is the last
            // row now, and that number is noted so that a later journal line for the same mail
            // edits it instead of adding a second row.
            if (LoadMailFile(fields))
                rows.insert(fields[0], dxMemFile->RecordCount() - 1);
            continue;
        }
        // The file's time is handed along as the date to fall back on. Names and values below run
        // in parallel: values[i] belongs to names[i].
        const TMailIndexRow row = ParseMailIndexLine(fields, QFileInfo(MailFilePath(fields[0])).lastModified());
        const QVariantList values = MailIndexRowValues(row);
        dxMemFile->SetCurrentRow(*it);
        dxMemFile->Edit();
        for (qsizetype i = 0; i < names.size(); ++i)
            dxMemFile->FieldByName(names[i])->SetValue(values[i]);
        dxMemFile->Post();
    }
    // A changed row may have changed its folder or its unread flag.
    const int identi = dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->Index();
    // The numbers are gathered first because UpdateFolderUnread moves and edits the very table
    // that is walked here. The counters are taken anew since the edits above go past
    // IncFolderUnread.
    QList<int> folders;
    for (int r = 0; r < dxMemFolder->RecordCount(); ++r)
        folders << dxMemFolder->RowValue(r, identi).toInt();
    for (int folder : folders)
        UpdateFolderUnread(folder);
}

void TUN_MailLocal_Form::JournalMailIndexRow(const TMailIndexRow& iRow)
{
    JournalMailIndexRows({iRow});
}

// Appends the rows in a single write and leaves the tables alone; the caller has to change those
// itself. When the append throws, the line count stays as it was.
void TUN_MailLocal_Form::JournalMailIndexRows(const QList<TMailIndexRow>& iRows)
{
    if (iRows.isEmpty())
        return;
    QStringList lines;
    for (const TMailIndexRow& row : iRows)
        lines << MailIndexLine(row);
    AppendMailIndexJournal(IndexJournalFileName(), IndexFileName(), lines);
    m_journalLines += int(iRows.size());
}

void TUN_MailLocal_Form::JournalCurrentMailIndexRow() { JournalMailIndexRow(CurrentMailIndexRow()); }

// With 4000 mails the limit is 1000 lines, as an eighth would be just 500; with 80000 mails it is
// 10000. Saving starts with the first line above the limit and sets the count back to 0.
void TUN_MailLocal_Form::CompactMailIndexJournal()
{
    // Written again once the journal holds an eighth of the index: loading
    // stays quick, and a mail's share of the writing stays the same.
    if (m_journalLines > std::max(1000, dxMemFile->RecordCount() / 8))
        SaveMailDatabase();
}

// The folder starts with no unread mails; the mails loaded after it count themselves in.
bool TUN_MailLocal_Form::LoadFolderLine(const QStringList& iFields)
{
    TMailFolderLine line;
    if (!ParseMailFolderLine(iFields, line))
        return false;
    InsertFolder(line.EMANUM, line.IDENTI, line.PARENT, line.FOLCAP, line.FOLICN, line.FOLPAT, 0);
    return true;
}

// Drops a line without a name, and one whose message file is gone, so the table does not take up
// mails that cannot be opened. False means nothing was appended.
bool TUN_MailLocal_Form::LoadMailFile(const QStringList& iFields)
{
    if (iFields.isEmpty() || iFields[0].isEmpty())
        return false;
    const QString path = MailFilePath(iFields[0]);
    if (!QFileInfo(path).isFile())
        return false;
    AppendMailIndexRow(ParseMailIndexLine(iFields, QFileInfo(path).lastModified()));
    return true;
}

// Adds the row to the table and nothing else: no journal line, no index file. The unread counter
// of the folder is raised here, so callers must not raise it again for the same mail.
void TUN_MailLocal_Form::AppendMailIndexRow(const TMailIndexRow& iRow)
{
    TMailIndexRow row = iRow;
    // A mail without a usable date gets today at midnight, so that the date column holds a value
    // in each row appended here.
    if (!row.EMADAT.isValid())
        row.EMADAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    const QVariantList values = MailIndexRowValues(row);
    const QStringList& names = MailIndexFieldNames();
    dxMemFile->Append();
    for (qsizetype i = 0; i < names.size(); ++i)
        dxMemFile->FieldByName(names[i])->SetValue(values[i]);
    dxMemFile->Post();
    // "T" is the unread mark. A folder number not found in the folder table is passed over by
    // IncFolderUnread.
    if (row.EMAUNR == QLatin1String("T"))
        IncFolderUnread(row.EMAFOL);
}

// The way back from the table to an index row, with the values gathered in the order of
// MailIndexFieldNames. An empty table gives a default row, whose file name is empty.
TMailIndexRow TUN_MailLocal_Form::CurrentMailIndexRow() const
{
    if (dxMemFile->IsEmpty())
        return TMailIndexRow();
    QVariantList values;
    for (const QString& name : MailIndexFieldNames())
        values << dxMemFile->FieldByName(name)->Value();
    return MailIndexRowFromValues(values);
}

// Writes no file: it adds the index line of the current mail to the list, and SaveMailDatabase
// writes that list out.
void TUN_MailLocal_Form::SaveMailFile(QStringList& iFields)
{
    iFields << MailIndexLine(CurrentMailIndexRow());
}

// Writes the whole index from the tables, moving through both row by row; the inner blocks put the
// current rows back before the file is written.
void TUN_MailLocal_Form::SaveMailDatabase()
{
    TMailIndexContent content;
    {
        TKeepRow keepFolder(dxMemFolder);
        for (int r = 0; r < dxMemFolder->RecordCount(); ++r) {
            dxMemFolder->SetCurrentRow(r);
            // System folders are made anew at each load, so they are not stored. Folder 99 is
            // still left out, folder 100 would be written; GetNextUserIDENTI starts at 101.
            if (dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->AsInteger() <= 99)
                continue;
            TMailFolderLine line;
            line.IDENTI = dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->AsInteger();
            line.PARENT = dxMemFolder->FieldByName(QStringLiteral("PARENT"))->AsInteger();
            line.FOLCAP = dxMemFolder->FieldByName(QStringLiteral("FOLCAP"))->AsString();
            line.EMANUM = dxMemFolder->FieldByName(QStringLiteral("EMANUM"))->AsInteger();
            line.FOLPAT = dxMemFolder->FieldByName(QStringLiteral("FOLPAT"))->AsString();
            content.FolderLines << MailFolderLineText(line);
        }
    }
    {
        TKeepRow keepFile(dxMemFile);
        for (int r = 0; r < dxMemFile->RecordCount(); ++r) {
            dxMemFile->SetCurrentRow(r);
            SaveMailFile(content.MailLines);
        }
    }
    // Written before the journal is removed: the other way round, a crash between the two steps
    // would lose the changes that stood in the journal alone.
    WriteMailIndexFile(IndexFileName(), IndexBackupFileName(), content);
    // The index file holds the journal's rows now (a journal left behind by
    // a failure here belongs to the old file and is void).
    QFile::remove(IndexJournalFileName());
    m_journalLines = 0;
}

// --- folders ---------------------------------------------------------------------

void TUN_MailLocal_Form::InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN)
{
    InsertFolder(iEMANUM, iIDENTI, iPARENT, iFOLCAP, iFOLICN, QString(), 0);
}

void TUN_MailLocal_Form::InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN,
                                      const QString& iFOLPAT)
{
    InsertFolder(iEMANUM, iIDENTI, iPARENT, iFOLCAP, iFOLICN, iFOLPAT, 0);
}

// The two shorter forms end here, with an empty path and no unread mails. Numbers are not checked
// for duplicates, so the caller has to bring a free one, for a user folder from GetNextUserIDENTI.
void TUN_MailLocal_Form::InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN,
                                      const QString& iFOLPAT, int iFOLUNR)
{
    QString caption = iFOLCAP;
    // Only folders of an account get the friendly name: "inbox" with account 3 is shown as
    // "Eingang (INBOX)", while a local folder of the same name, with account 0, keeps it.
    if (iEMANUM > 0 && caption.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0)
        caption = TranslateText(QStringLiteral("Eingang (INBOX)"));
    dxMemFolder->Append();
    dxMemFolder->FieldByName(QStringLiteral("EMANUM"))->SetValue(iEMANUM);
    dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->SetValue(iIDENTI);
    dxMemFolder->FieldByName(QStringLiteral("PARENT"))->SetValue(iPARENT);
    dxMemFolder->FieldByName(QStringLiteral("FOLCAP"))->SetValue(caption);
    dxMemFolder->FieldByName(QStringLiteral("FOLICN"))->SetValue(iFOLICN);
    dxMemFolder->FieldByName(QStringLiteral("FOLPAT"))->SetValue(iFOLPAT);
    dxMemFolder->FieldByName(QStringLiteral("FOLUNR"))->SetValue(iFOLUNR);
    dxMemFolder->Post();
}

// Adds one without looking at the mails, which keeps loading linear: a recount for each appended
// mail would walk the whole table every time.
void TUN_MailLocal_Form::IncFolderUnread(int iEMAFOL)
{
    TKeepRow keep(dxMemFolder);
    if (!dxMemFolder->Locate(QStringLiteral("IDENTI"), iEMAFOL))
        return;
    dxMemFolder->Edit();
    TField* f = dxMemFolder->FieldByName(QStringLiteral("FOLUNR"));
    f->SetValue(f->AsInteger() + 1);
    dxMemFolder->Post();
}

// Counts the unread mails of one folder afresh, for changes that did not go through
// IncFolderUnread. Number -1 and the numbers from ImapBase up are left as they are.
void TUN_MailLocal_Form::UpdateFolderUnread(int iEMAFOL)
{
    if (iEMAFOL == -1 || iEMAFOL >= MailFolderNo::ImapBase)
        return;
    int count = 0;
    {
        dxMemFile->DisableControls();
        TField* folder = dxMemFile->FieldByName(QStringLiteral("EMAFOL"));
        TField* unread = dxMemFile->FieldByName(QStringLiteral("EMAUNR"));
        for (int r = 0; r < dxMemFile->RecordCount(); ++r) {
            if (dxMemFile->RowValue(r, folder->Index()).toInt() == iEMAFOL
                && dxMemFile->RowValue(r, unread->Index()).toString() == QLatin1String("T"))
                ++count;
        }
        // The last mail becomes the current row here. A caller that still needs its own row must
        // find it again after the call.
        dxMemFile->Last();
        dxMemFile->EnableControls();
    }
    TKeepRow keep(dxMemFolder);
    if (!dxMemFolder->Locate(QStringLiteral("IDENTI"), iEMAFOL))
        return;
    dxMemFolder->Edit();
    dxMemFolder->FieldByName(QStringLiteral("FOLUNR"))->SetValue(count);
    dxMemFolder->Post();
}

// Meant for a list built by AddFolderToList, so that a change to many mails costs one recount per
// folder. Entries that are not numbers are passed over.
void TUN_MailLocal_Form::UpdateFolderUnread(const QStringList& iFolderList)
{
    for (const QString& folder : iFolderList)
        if (IsNumeric(folder))
            UpdateFolderUnread(folder.toInt());
}

// Leaves out -1 and numbers already listed: adding 2, 6, 2 and -1 gives "2" and "6".
void TUN_MailLocal_Form::AddFolderToList(QStringList& iList, int iEMAFOL)
{
    const QString text = QString::number(iEMAFOL);
    if (iEMAFOL != -1 && !iList.contains(text))
        iList << text;
}

// Climbs to the ancestor that lies directly below a root. With 102 in 101, 101 in 2 and 2 in root
// 1, folder 102 gives 2, and folder 2 gives itself. A root, an unknown folder or a broken chain
// gives -1.
int TUN_MailLocal_Form::GetParentFolder(int iEMAFOL)
{
    TKeepRow keep(dxMemFolder);
    const QVariant parent = dxMemFolder->Lookup(QStringLiteral("IDENTI"), iEMAFOL, QStringLiteral("PARENT"));
    if (!parent.isValid() || parent.isNull() || parent.toInt() == -1)
        return -1;
    int current = iEMAFOL;
    // The limit ends the climb when folders name each other as parents, which would otherwise go
    // round forever.
    for (int guard = 0; guard < 10000; ++guard) {
        const QVariant up = dxMemFolder->Lookup(QStringLiteral("IDENTI"), current, QStringLiteral("PARENT"));
        if (!up.isValid() || up.isNull())
            return -1;
        // The parent of the parent tells whether the next step is a root: if it is -1 or missing,
        // the current folder is the one looked for.
        const QVariant upParent = dxMemFolder->Lookup(QStringLiteral("IDENTI"), up.toInt(), QStringLiteral("PARENT"));
        if (!upParent.isValid() || upParent.isNull() || upParent.toInt() == -1)
            return current;
        current = up.toInt();
    }
    return -1;
}

// One more than the highest number below ImapBase, and at least 101: with 101 and 105 it gives
// 106, and gaps are not filled. The number of a deleted highest folder is given out again, so no
// mail may still name it.
int TUN_MailLocal_Form::GetNextUserIDENTI()
{
    int highest = 100;
    const int field = dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->Index();
    for (int r = 0; r < dxMemFolder->RecordCount(); ++r) {
        const int id = dxMemFolder->RowValue(r, field).toInt();
        if (id < MailFolderNo::ImapBase && id > highest)
            highest = id;
    }
    return highest + 1;
}

// A folder with subfolders counts as not empty even if those hold no mails. Both tests read the
// tables, not the disk.
bool TUN_MailLocal_Form::CheckFolderEmpty(int iEMAFOL)
{
    const int parent = dxMemFolder->FieldByName(QStringLiteral("PARENT"))->Index();
    for (int r = 0; r < dxMemFolder->RecordCount(); ++r)
        if (dxMemFolder->RowValue(r, parent).toInt() == iEMAFOL)
            return false;
    const int folder = dxMemFile->FieldByName(QStringLiteral("EMAFOL"))->Index();
    for (int r = 0; r < dxMemFile->RecordCount(); ++r)
        if (dxMemFile->RowValue(r, folder).toInt() == iEMAFOL)
            return false;
    return true;
}

// Reads by row number instead of using Locate, so the current folder does not change while the
// mail rules ask about one folder after another.
bool TUN_MailLocal_Form::FolderExists(int iEMAFOL) const
{
    const int field = dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->Index();
    for (int r = 0; r < dxMemFolder->RecordCount(); ++r)
        if (dxMemFolder->RowValue(r, field).toInt() == iEMAFOL)
            return true;
    return false;
}

// The rules file is read at each call, so a changed rule counts from the next mail on. The
// existence test goes along because a rule may name a folder that has since been deleted.
int TUN_MailLocal_Form::ApplyMailRules(TMailDirection iDirection, const QString& iAddress, const QString& iSubject,
                                       int iDefault)
{
    return ChooseMailRuleFolder(ReadMailRulesFile(MailRulesFileName()), iDirection, iAddress, iSubject, iDefault,
                                [this](int folder) { return FolderExists(folder); });
}

// --- mails -------------------------------------------------------------------------

bool TUN_MailLocal_Form::DeleteMail(const QString& iEMAFIL) { return DeleteMails({iEMAFIL}) == 1; }

// Deletes in two stages: a mail outside the deleted folder is moved there, one already in it loses
// its file and its row. Gives the number of mails handled; unknown names and mails without a file
// are not counted. Unread counters, journal and index file are left to the caller.
int TUN_MailLocal_Form::DeleteMails(const QStringList& iEMAFILs)
{
    if (iEMAFILs.isEmpty())
        return 0;
    dxMemFile->CheckBrowseMode();
    // One pass finds every row: a look-up per mail would make deleting a
    // large folder quadratic.
    QHash<QString, int> rows;
    const int nameField = dxMemFile->FieldByName(QStringLiteral("EMAFIL"))->Index();
    rows.reserve(dxMemFile->RecordCount());
    for (int r = 0; r < dxMemFile->RecordCount(); ++r)
        rows.insert(dxMemFile->RowValue(r, nameField).toString(), r);
    TField* folder = dxMemFile->FieldByName(QStringLiteral("EMAFOL"));
    std::vector<int> removed;
    int done = 0;
    const TControlsOff off(dxMemFile);
    for (const QString& name : iEMAFILs) {
        // Each mail once: a second mention must not delete for good what
        // the first one moved.
        const auto it = rows.constFind(name);
        if (name.isEmpty() || it == rows.constEnd())
            continue;
        const int row = *it;
        rows.erase(it);
        const QString path = MailFilePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        dxMemFile->SetCurrentRow(row);
        if (folder->AsInteger() == MailFolderNo::Deleted) {
            QFile::remove(path);
            // The row is only noted here: deleting it now would shift the row numbers held in the
            // look-up for the mails still to come.
            removed.push_back(row);
        } else {
            dxMemFile->Edit();
            folder->SetValue(MailFolderNo::Deleted);
            dxMemFile->Post();
        }
        ++done;
    }
    // From the last row up, so that the rows still to go keep their numbers.
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (int row : removed) {
        dxMemFile->SetCurrentRow(row);
        dxMemFile->Delete();
    }
    return done;
}

// Reads the current mail's file again and replaces what the message itself tells. Folder, unread
// mark, colour, rating and the answered and forwarded marks are the user's and stay.
bool TUN_MailLocal_Form::RefreshRowFromFile()
{
    const QString name = dxMemFile->FieldByName(QStringLiteral("EMAFIL"))->AsString();
    const QString path = MailFilePath(name);
    try {
        TMailMessage message;
        message.LoadFromFile(path);
        dxMemFile->Edit();
        auto set = [this](const char* field, const QVariant& v) {
            dxMemFile->FieldByName(QString::fromLatin1(field))->SetValue(v);
        };
        set("EMASUB", DecodeMailHeader(message.Subject()));
        set("EMAFRO", GetMailFrom(message));
        set("EMAREC", DecodeMailHeader(message.AddressListText(QStringLiteral("To"))));
        set("EMACC", DecodeMailHeader(message.AddressListText(QStringLiteral("Cc"))));
        set("EMABCC", DecodeMailHeader(message.AddressListText(QStringLiteral("Bcc"))));
        const QDateTime date = message.Date();
        set("EMADAT", date.isValid() ? date : QFileInfo(path).lastModified());
        set("EMASIZ", FileSizeKB(path));
        set("EMAATT", CountAttachments(message));
        set("EMAPRI", message.Priority());
        dxMemFile->Post();
        return true;
    } catch (const std::exception&) {
        // Loading may throw before Edit was called, so there is not always an edit to take back.
        // With the edit cancelled the row keeps its old values, and false tells the caller.
        if (dxMemFile->Editing())
            dxMemFile->Cancel();
        return false;
    }
}

// Brings the table in line with the files on the disk: unlisted files are added to the inbox with
// the given unread mark, rows without a file go, and every remaining row is read afresh. As this
// opens each message file, it is slow for a large store. It ends by writing the index.
void TUN_MailLocal_Form::ValidateMails(const QString& iEMAUNR)
{
    // The backup is loaded only when it could be restored: loading without
    // an index file would rebuild it and come back here.
    if (!QFileInfo::exists(IndexFileName()) && QFileInfo::exists(IndexBackupFileName())
        && CopyFileReplace(IndexBackupFileName(), IndexFileName()))
        LoadMailDatabase();
    TControlsOff filesOff(dxMemFile);
    const QStringList files =
        QDir(MailFolder).entryList({QStringLiteral("*.eml")}, QDir::Files | QDir::Hidden, QDir::Name);
    QSet<QString> indexed;
    const int nameColumn = dxMemFile->FieldByName(QStringLiteral("EMAFIL"))->Index();
    for (int r = 0; r < dxMemFile->RecordCount(); ++r)
        indexed.insert(dxMemFile->RowValue(r, nameColumn).toString());
    for (const QString& file : files) {
        const QString path = MailFilePath(file);
        if (!indexed.contains(file)) {
            indexed.insert(file);
            TMailIndexRow row;
            row.EMAFIL = file;
            row.EMAFOL = MailFolderNo::Inbox;
            row.EMAUNR = iEMAUNR;
            row.EMADAT = QDateTime(QDate::currentDate(), QTime(0, 0));
            row.EMASIZ = FileSizeKB(path);
            AppendMailIndexRow(row);
        }
        // Done for files already listed as well as for new ones, and before the refresh, which
        // thus sees the file in its final size.
        ProtectLoneDots(path);
    }
    const int nameField = dxMemFile->FieldByName(QStringLiteral("EMAFIL"))->Index();
    // From the last row up, so that a deletion does not shift rows not yet tested.
    for (int r = dxMemFile->RecordCount() - 1; r >= 0; --r) {
        if (!QFileInfo(MailFilePath(dxMemFile->RowValue(r, nameField).toString())).isFile()) {
            dxMemFile->SetCurrentRow(r);
            dxMemFile->Delete();
        }
    }
    for (int r = 0; r < dxMemFile->RecordCount(); ++r) {
        dxMemFile->SetCurrentRow(r);
        RefreshRowFromFile();
    }
    UpdateFolderUnread(MailFolderNo::Inbox);
    SaveMailDatabase();
}

// --- message files ---------------------------------------------------------------

QString TUN_MailLocal_Form::SaveMailToFile(const QByteArray& iRawMessage, bool iDoCheck, bool iDoDeleteBCC,
                                           bool iDoDeleteSerialMail, int* oEMAFOL)
{
    Q_UNUSED(iDoCheck);
    QByteArrayList drop;
    if (iDoDeleteBCC)
        drop << QByteArray("Bcc");
    if (iDoDeleteSerialMail)
        drop << SerialMailHeaderName().toLatin1();
    // The source key is empty, so the mail gets a fresh name: saving the same bytes twice makes
    // two mails. The message takes the same way as a received one, and a failure arrives as a
    // std::runtime_error.
    const TStoredMail stored = StoreReceivedMail(QString(), drop, [&](QIODevice& out) { out.write(iRawMessage); });
    if (oEMAFOL)
        *oEMAFOL = stored.EMAFOL;
    return stored.EMAFIL;
}

// A received mail loses its blind copies and its serial-mail mark whatever the caller wants. If
// iStoredBefore says yes to the digest, the result has an empty file name and New is false, which
// is not an error.
TStoredMail TUN_MailLocal_Form::ReceiveMailToFile(const QString& iSourceKey,
                                                  const std::function<void(QIODevice&)>& iRetrieve,
                                                  const std::function<bool(const QString&)>& iStoredBefore)
{
    return StoreReceivedMail(iSourceKey, {QByteArray("Bcc"), SerialMailHeaderName().toLatin1()}, iRetrieve,
                             iStoredBefore);
}

namespace {
// The part files of the batches alive now: a run that starts while another
// receive goes on (the network waits let events in) leaves them alone.
QSet<QString>& LiveMailParts()
{
    // The paths are compared as text, so those registered and those found in the folder must both
    // be built from IncomingFolder.
    static QSet<QString> parts;
    return parts;
}

// Grows with each entry RemoveUnfinishedMailFiles looks at, and is not set back in this code; a
// caller has to compare two readings.
qint64 IncomingRead = 0; // TUN_MailLocal_Form::IncomingEntriesRead
} // namespace

// Lies below MailFolder, so that giving a part its final name is normally a rename within one file
// system and not a copy. ValidateMails lists the top folder alone and does not see the parts.
QString TUN_MailLocal_Form::IncomingFolder() { return SubFolder(QStringLiteral("Database/Incoming")); }

qint64 TUN_MailLocal_Form::IncomingEntriesRead() { return IncomingRead; }

void TUN_MailLocal_Form::RemoveUnfinishedMailFiles()
{
    QDirIterator it(IncomingFolder(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        ++IncomingRead;
        if (path.endsWith(QLatin1String(".part")) && !LiveMailParts().contains(path))
            QFile::remove(path);
    }
}

// --- received messages ---------------------------------------------------------------

struct TMailReceiveBatch::TPart {
    std::unique_ptr<TReceivedMailFile> File;
    QString Path;      // the part file while it is this batch's to remove
    QString SourceKey;
    QString Digest;
    // Set once the file was finished without error. StoreReceivedMails passes over parts without
    // it, and they are deleted with the batch.
    bool Completed = false;
    explicit TPart(const QString& iPath) : Path(iPath) { LiveMailParts().insert(iPath); }
    // The part file became a message file (or is gone): no longer this batch's.
    void Release()
    {
        // Taken out of the live set before the path is cleared, as the path is the key.
        LiveMailParts().remove(Path);
        Path.clear();
    }
    ~TPart()
    {
        // Closed before it is removed, since some systems refuse to delete an open file. A part
        // with its path still set was not stored, so its file goes.
        File.reset();
        if (!Path.isEmpty())
            QFile::remove(Path);
        LiveMailParts().remove(Path);
    }
};

TMailReceiveBatch::TMailReceiveBatch(const QByteArrayList& iDropFields) : m_drop(iDropFields) {}

// Defined here and not in the header because destroying the parts needs the full TPart, which is
// known only in this file.
TMailReceiveBatch::~TMailReceiveBatch() = default;

// Starts one more message file and gives the device to write its bytes to. The batch owns it
// through a pointer, so the reference survives further calls to NewPart, but not Complete, which
// destroys the device.
QIODevice& TMailReceiveBatch::NewPart()
{
    const QString folder = TUN_MailLocal_Form::IncomingFolder();
    QDir().mkpath(folder);
    // The part registers its path before the file is created, which leaves no moment in which
    // RemoveUnfinishedMailFiles could take the new file for a leftover.
    auto part = std::make_unique<TPart>(folder + QLatin1Char('/') + NewMailFileName() + QStringLiteral(".part"));
    part->File = std::make_unique<TReceivedMailFile>(part->Path, m_drop);
    m_parts.push_back(std::move(part));
    return *m_parts.back()->File;
}

// Closes the part that belongs to the device and makes it ready for storing. After true, or a
// failure to finish, the device is gone; a device the batch does not know gives false and leaves
// oError as it was.
bool TMailReceiveBatch::Complete(QIODevice& iPart, const QString& iSourceKey, QString* oError)
{
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
        TPart& part = **it;
        if (part.File.get() != &iPart)
            continue;
        try {
            // Made durable with the others of the batch when it is stored.
            part.File->Finish(false);
        } catch (const std::exception& e) {
            if (oError)
                *oError = QString::fromUtf8(e.what());
            // Erasing deletes the part's file through its destructor. The iterator is void
            // afterwards, so the method has to return at once.
            m_parts.erase(it);
            return false;
        }
        // Read before the next step frees the file object that holds the digest: 20 bytes of SHA-1
        // become 40 hex digits.
        part.Digest = QString::fromLatin1(part.File->Digest().toHex());
        part.File.reset(); // its buffers and its handle are free again
        part.SourceKey = iSourceKey;
        part.Completed = true;
        return true;
    }
    return false;
}

bool TMailReceiveBatch::IsEmpty() const { return m_parts.empty(); }

// A batch of one message, with failures thrown instead of returned. If iRetrieve throws in the
// middle of the message, the batch removes the part as it goes out of scope.
TStoredMail TUN_MailLocal_Form::StoreReceivedMail(const QString& iSourceKey, const QByteArrayList& iDropFields,
                                                  const std::function<void(QIODevice&)>& iRetrieve,
                                                  const std::function<bool(const QString&)>& iStoredBefore)
{
    TMailReceiveBatch batch(iDropFields);
    QIODevice& part = batch.NewPart();
    iRetrieve(part);
    QString error;
    if (!batch.Complete(part, iSourceKey, &error))
        throw std::runtime_error(error.toStdString());
    // Copied now, as StoreReceivedMails empties the batch.
    const QString digest = batch.m_parts.front()->Digest;
    if (iStoredBefore && iStoredBefore(digest))
        return TStoredMail{iSourceKey, QString(), -1, QString(), digest, false}; // the part goes with the batch
    // If no result came back, value(0) gives an empty one, and the test below treats it as a
    // failure.
    const TStoredMail stored = StoreReceivedMails(batch).value(0);
    if (stored.EMAFIL.isEmpty())
        throw std::runtime_error(stored.Error.toStdString());
    return stored;
}

// Gives one result per completed part, in the order of the parts. An empty EMAFIL with an Error
// means not stored; New tells a mail listed just now from one known before. The steps build on
// each other: bytes to the disk, names and rows, journal, renames, folder entries to the disk. On
// an early return the parts stay with the batch and are deleted with it.
QList<TStoredMail> TUN_MailLocal_Form::StoreReceivedMails(TMailReceiveBatch& iBatch, int iEMAFOL,
                                                          const QString& iEMAUNR)
{
    QList<TStoredMail> results;
    std::vector<TMailReceiveBatch::TPart*> parts;
    QStringList partPaths;
    for (const auto& part : iBatch.m_parts)
        if (part->Completed) {
            parts.push_back(part.get());
            partPaths << part->Path;
            results.append(TStoredMail{part->SourceKey, QString(), -1, QString(), part->Digest, false});
        }
    if (parts.empty())
        return results;
    // Fills in only results that have neither a name nor an error, so a message's own error is not
    // covered by the general one.
    const auto failAll = [&](const QString& iError) {
        for (TStoredMail& r : results)
            if (r.EMAFIL.isEmpty() && r.Error.isEmpty())
                r.Error = iError;
    };
    const QString notWritten = TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."),
                                                    MailFolder);
    // The bytes are on the disk before a message is listed anywhere.
    if (!MakeFilesDurable(partPaths)) {
        failAll(notWritten);
        return results;
    }
    // Each message's name and row; a message stored before keeps its own.
    struct TNew {
        qsizetype Result;
        TMailIndexRow Row;
        TMailReceiveBatch::TPart* Part; // nullptr: the file is there already
    };
    std::vector<TNew> rows;
    QHash<QString, qsizetype> named; // the names of this batch
    // For a repeat within the batch, the position of the first of its kind; -1 for the others. If
    // parts 0 and 2 are the same message, sameAs[2] is 0.
    std::vector<qsizetype> sameAs(parts.size(), -1);
    for (size_t i = 0; i < parts.size(); ++i) {
        TMailReceiveBatch::TPart& part = *parts[i];
        TStoredMail& result = results[qsizetype(i)];
        try {
            // With a source key the name is computed from key and digest, so the same message
            // fetched again, for instance after a crash, gets the same name and is recognised by
            // its file. The fixed UUID goes into each name: changing it would make mails stored
            // earlier look new. Without a key there is nothing to recognise a mail by, and it gets
            // a fresh name.
            const QString name =
                part.SourceKey.isEmpty()
                    ? NewMailFileName()
                    : QUuid::createUuidV5(QUuid(QStringLiteral("{6b1e5a0e-3c55-4c8e-9d0f-2b7d3a9e4f11}")),
                                          part.SourceKey + QLatin1Char('\n') + part.Digest)
                              .toString(QUuid::WithBraces)
                              .toUpper()
                          + QStringLiteral(".eml");
            const QString path = MailFilePath(name);
            int folder = iEMAFOL >= 0 ? iEMAFOL : MailFolderNo::Inbox;
            if (const auto twice = named.constFind(name); twice != named.constEnd()) {
                // The same message twice in one batch: once.
                sameAs[i] = *twice;
                continue;
            }
            // Noted before anything below can throw, so a repeat of a message that fails shares
            // its result instead of being tried again.
            named.insert(name, qsizetype(i));
            result.EMAFIL = name;
            if (QFileInfo::exists(path)) {
                // Stored by an earlier run: at most its row is missing.
                if (dxMemFile->Locate(QStringLiteral("EMAFIL"), name)) {
                    // The folder the mail is in now is reported, which may no longer be the one it
                    // arrived in, and New stays false.
                    result.EMAFOL = dxMemFile->FieldByName(QStringLiteral("EMAFOL"))->AsInteger();
                    continue;
                }
                // The row is built again from the stored file, without asking the rules. The part
                // just received is not needed and goes with the batch.
                TMailMessage message;
                message.LoadFromFile(path);
                TMailIndexRow row = IndexRowOfMessage(message, path);
                row.EMAFIL = name;
                row.EMAFOL = folder;
                row.EMAUNR = iEMAUNR;
                rows.push_back({qsizetype(i), row, nullptr});
                continue;
            }
            TMailMessage message;
            message.LoadFromFile(part.Path);
            // A mail received into a given folder (an IMAP move) keeps it;
            // the rules file the mails of a run.
            if (iEMAFOL < 0) {
                QString fromAddress;
                const QStringList from = message.AddressList(QStringLiteral("From"));
                if (!from.isEmpty()) {
                    fromAddress = DecodeMailHeader(from.first());
                    // Takes what stands between the last pair of angle brackets: "Shop <info>"
                    // gives "info". Searching from the end passes over brackets in the display
                    // name; without a pair the whole text is used, and without a sender the
                    // address is empty.
                    const qsizetype lt = fromAddress.lastIndexOf(QLatin1Char('<'));
                    const qsizetype gt = fromAddress.lastIndexOf(QLatin1Char('>'));
                    if (lt >= 0 && gt > lt)
                        fromAddress = fromAddress.mid(lt + 1, gt - lt - 1).trimmed();
                }
                folder = ApplyMailRules(TMailDirection::Incoming, fromAddress, DecodeMailHeader(message.Subject()),
                                        MailFolderNo::Inbox);
            }
            // The message still lies under its part name, so size and fallback date come from
            // there; the row gets its final name in the next step.
            TMailIndexRow row = IndexRowOfMessage(message, part.Path);
            row.EMAFIL = name;
            row.EMAFOL = folder;
            row.EMAUNR = iEMAUNR;
            rows.push_back({qsizetype(i), row, &part});
        } catch (const std::exception& e) {
            // One unreadable message must not stop the others: its result becomes a failure, and
            // as its row would have been added last, there is none to take back.
            result.EMAFIL.clear();
            result.Error = QString::fromUtf8(e.what());
        }
    }
    // The rows first, in one write, then the files under their names: a
    // crash in between leaves rows without file, which loading drops.
    QList<TMailIndexRow> journal;
    for (const TNew& n : rows)
        journal << n.Row;
    try {
        JournalMailIndexRows(journal);
    } catch (const std::exception& e) {
        // Without journal lines nothing may be renamed, so the names given above are withdrawn.
        // Mails that were listed before this call keep theirs.
        for (const TNew& n : rows)
            results[n.Result].EMAFIL.clear();
        failAll(QString::fromUtf8(e.what()));
        return results;
    }
    for (const TNew& n : rows) {
        TStoredMail& result = results[n.Result];
        if (n.Part) {
            // QFile::rename does not overwrite: it fails if a file of that name has appeared
            // meanwhile. The part then still belongs to the batch and is removed with it, and the
            // journaled row is dropped at the next load for want of a file.
            if (!QFile::rename(n.Part->Path, MailFilePath(n.Row.EMAFIL))) {
                result.Error = TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."),
                                                    MailFilePath(n.Row.EMAFIL));
                result.EMAFIL.clear();
                continue;
            }
            n.Part->Release();
        }
        // Added only now that the file has its final name, so the table does not show a mail that
        // cannot be opened.
        AppendMailIndexRow(n.Row);
        result.EMAFOL = n.Row.EMAFOL;
        result.New = true;
    }
    // Done after the renames, when it is known how the first one ended: a repeat takes over its
    // folder or its error, but does not count as new.
    for (size_t i = 0; i < sameAs.size(); ++i)
        if (sameAs[i] >= 0) {
            results[qsizetype(i)] = results.at(sameAs[i]);
            results[qsizetype(i)].New = false;
        }
    // The names are on the disk before the caller lets the server forget
    // the messages.
    if (!MakeFolderDurable(MailFolder))
        for (TStoredMail& r : results)
            if (!r.EMAFIL.isEmpty()) {
                // Reported as not stored though the files are in place, so that the caller does
                // not give up the server's copy. With a source key, a second fetch finds the file
                // by its name and adds no double.
                r.EMAFIL.clear();
                r.Error = notWritten;
            }
    // Whatever was not stored goes with the batch.
    iBatch.m_parts.clear();
    return results;
}

// Fills what message and file tell. File name, folder, unread mark and the other marks are the
// caller's to set. iFileName serves for the size and for the date when the message has none, so
// the file must already be written. RefreshRowFromFile and UpdateMailIndexRow set the same fields
// and have to be kept in step.
TMailIndexRow TUN_MailLocal_Form::IndexRowOfMessage(const TMailMessage& iMessage, const QString& iFileName)
{
    TMailIndexRow row;
    row.EMASUB = DecodeMailHeader(iMessage.Subject());
    row.EMAFRO = GetMailFrom(iMessage);
    row.EMAREC = DecodeMailHeader(iMessage.AddressListText(QStringLiteral("To")));
    row.EMACC = DecodeMailHeader(iMessage.AddressListText(QStringLiteral("Cc")));
    row.EMABCC = DecodeMailHeader(iMessage.AddressListText(QStringLiteral("Bcc")));
    row.EMADAT = iMessage.Date();
    if (!row.EMADAT.isValid())
        row.EMADAT = QFileInfo(iFileName).lastModified();
    row.EMASIZ = FileSizeKB(iFileName);
    row.EMAATT = CountAttachments(iMessage);
    row.EMAPRI = iMessage.Priority();
    return row;
}

// Adds a row to the table for a message file that exists already; neither the journal nor the
// index file is written here. With unread mark "T" the folder's counter goes up by one.
void TUN_MailLocal_Form::SaveMailToDatabase(const TMailMessage& iMessage, const QString& iFileName,
                                            const QString& iEMAFIL, int iEMAFOL, const QString& iEMAUNR,
                                            int iEMACOL, int iEMABEW, const QString& iEMAANT,
                                            const QString& iEMAWEI, int iEMAARC)
{
    TMailIndexRow row = IndexRowOfMessage(iMessage, iFileName);
    row.EMAFIL = iEMAFIL;
    row.EMAFOL = iEMAFOL;
    row.EMAUNR = iEMAUNR;
    row.EMACOL = iEMACOL;
    row.EMABEW = iEMABEW;
    row.EMAANT = iEMAANT;
    row.EMAWEI = iEMAWEI;
    row.EMAARC = iEMAARC;
    AppendMailIndexRow(row);
}

// For a message file that was written again: replaces the values read from it and keeps folder and
// marks. False when the mail has no row. The mail is the current row afterwards, which is the one
// JournalCurrentMailIndexRow writes.
bool TUN_MailLocal_Form::UpdateMailIndexRow(const TMailMessage& iMessage, const QString& iFileName,
                                            const QString& iEMAFIL)
{
    if (iEMAFIL.isEmpty() || !dxMemFile->Locate(QStringLiteral("EMAFIL"), iEMAFIL))
        return false;
    const TMailIndexRow row = IndexRowOfMessage(iMessage, iFileName);
    dxMemFile->Edit();
    const auto set = [this](const char* name, const QVariant& value) {
        dxMemFile->FieldByName(QString::fromLatin1(name))->SetValue(value);
    };
    set("EMASUB", row.EMASUB);
    set("EMAFRO", row.EMAFRO);
    set("EMAREC", row.EMAREC);
    set("EMACC", row.EMACC);
    set("EMABCC", row.EMABCC);
    set("EMADAT", row.EMADAT);
    set("EMASIZ", row.EMASIZ);
    set("EMAATT", row.EMAATT);
    set("EMAPRI", row.EMAPRI);
    dxMemFile->Post();
    return true;
}

// Can set a mark but not take it back, as "T" is written in any case. Not meant for EMAUNR, whose
// folder counter would not follow.
bool TUN_MailLocal_Form::SetMailIndexFlag(const QString& iEMAFIL, const QString& iField)
{
    if (iEMAFIL.isEmpty() || !dxMemFile->Locate(QStringLiteral("EMAFIL"), iEMAFIL))
        return false;
    dxMemFile->Edit();
    dxMemFile->FieldByName(iField)->SetValue(QStringLiteral("T"));
    dxMemFile->Post();
    return true;
}

// A missing file counts as no attachments, but an error while loading an existing one is passed on
// to the caller.
int TUN_MailLocal_Form::CountAttachments(const QString& iFileName)
{
    if (!QFileInfo(iFileName).isFile())
        return 0;
    TMailMessage message;
    message.LoadFromFile(iFileName);
    return CountAttachments(message);
}

int TUN_MailLocal_Form::CountAttachments(const TMailMessage& iMessage)
{
    int count = 0;
    for (int i = 0; i < iMessage.PartCount(); ++i)
        if (iMessage.IsAttachment(i))
            ++count;
    return count;
}

// A mail not in the table has no mark to change, so only the receipt is offered. A listed mail
// that is already read ends the call early, which keeps the question from coming back each time
// the mail is opened.
void TUN_MailLocal_Form::SetMailRead(const QString& iEMAFIL, const TMailMessage& iMessage)
{
    if (iEMAFIL.isEmpty() || !dxMemFile->Locate(QStringLiteral("EMAFIL"), iEMAFIL)) {
        AskReturnReceipt(iMessage);
        return;
    }
    if (dxMemFile->FieldByName(QStringLiteral("EMAUNR"))->AsString() == QLatin1String("F"))
        return;
    dxMemFile->Edit();
    dxMemFile->FieldByName(QStringLiteral("EMAUNR"))->SetValue(QStringLiteral("F"));
    dxMemFile->Post();
    const int folder = dxMemFile->FieldByName(QStringLiteral("EMAFOL"))->AsInteger();
    {
        // Lowers the counter by one instead of calling UpdateFolderUnread, which would walk every
        // mail and move the current mail row. It stops at 0 in case the counter was too low
        // already.
        TKeepRow keep(dxMemFolder);
        if (dxMemFolder->Locate(QStringLiteral("IDENTI"), folder)) {
            dxMemFolder->Edit();
            TField* f = dxMemFolder->FieldByName(QStringLiteral("FOLUNR"));
            f->SetValue(std::max(0, f->AsInteger() - 1));
            dxMemFolder->Post();
        }
    }
    // A read mail that turned unread again after a crash would be noticed:
    // the index is written at once.
    SaveMailDatabase();
    // Comes last because the question waits for the user: by then the read mark is on the disk.
    AskReturnReceipt(iMessage);
}

QString TUN_MailLocal_Form::ReturnReceiptText(const TMailMessage& iMessage)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString h = TranslateText(QStringLiteral("Empfangsbestätigung"));
    // A rule of dashes as long as the heading: 19 for the German word, another number when the
    // translation is longer or shorter.
    const QString line = QString(h.size(), QLatin1Char('-'));
    QStringList lines;
    lines << h << line
          << TranslateText(QStringLiteral(
                 "Mit dieser Empfangsbestätigung wird bestätigt,\r\ndass die Nachricht beim Empfängers angezeigt "
                 "wurde.\r\nEs gibt keine Garantie dafür, dass der Empfänger die Nachricht\r\nselbst gelesen bzw. "
                 "deren Inhalt verstanden hat."))
          << QString() << line << QString()
          << TranslateText(QStringLiteral("Betreff")) + QStringLiteral(": ") + DecodeMailHeader(iMessage.Subject())
          << TranslateText(QStringLiteral("Von")) + QStringLiteral(": ") + GetMailFrom(iMessage)
          << TranslateText(QStringLiteral("An")) + QStringLiteral(": ")
                 + DecodeMailHeader(iMessage.AddressListText(QStringLiteral("To")))
          << TranslateText(QStringLiteral("Datum")) + QStringLiteral(": ")
                 + QLocale().toString(iMessage.Date(), QLocale::ShortFormat)
          << QString() << line;
    // join puts line ends between the lines only, so the last one is added here. Each empty string
    // in the list becomes a blank line.
    return lines.join(crlf) + crlf;
}

// Sends nothing itself: it opens a new mail, already filled in, which the user can still change or
// drop. The setting and the recipient are tested first, so no question appears when there is
// nobody to answer.
void TUN_MailLocal_Form::AskReturnReceipt(const TMailMessage& iMessage)
{
    if (SettingMailIgnoreConfirm)
        return;
    const QString recipient = DecodeMailHeader(iMessage.ReceiptRecipient()).trimmed();
    if (recipient.isEmpty())
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Der Absender erwartet eine Empfangsbestätigung.")) + QStringLiteral("\r\n")
                      + TranslateText(QStringLiteral("Wollen Sie eine verfassen?")),
                  TranslateText(QStringLiteral("Empfangsbestätigung"))))
        return;
    const QString subject = TranslateText(QStringLiteral("Empfangsbestätigung")) + QStringLiteral(": ")
                            + DecodeMailHeader(iMessage.Subject());
    Services::Mail().ShowNewMail(recipient, QString(), QString(), subject, ReturnReceiptText(iMessage), true);
}

// --- open mails ----------------------------------------------------------------------

bool TUN_MailLocal_Form::CheckMailAlreadyOpen(const QString& iFileName)
{
    return CheckMailAlreadyOpen(QStringLiteral("Local"), iFileName, -1, QString());
}

// On a server the file name alone does not tell mails apart, so number and folder path have to
// match too. The local form passes -1 and an empty path, which are not compared.
bool TUN_MailLocal_Form::CheckMailAlreadyOpen(const QString& iFileName, int iNumber, const QString& iPath)
{
    return CheckMailAlreadyOpen(QStringLiteral("IMAP"), iFileName, iNumber, iPath);
}

// Besides answering, it brings the composer found to the front, so a caller that gets true has
// nothing more to show.
bool TUN_MailLocal_Form::CheckMailAlreadyOpen(const QString& iType, const QString& iFileName, int iNumber,
                                              const QString& iPath)
{
    // The composers carry the mail they show as the properties
    // "iActiveFileName", "iActiveNumber" and "iActivePath".
    for (TForm* composer : Services::Mail().MailComposers()) {
        if (!composer)
            continue;
        // An empty name means the composer shows no stored mail; without this test an empty
        // iFileName would match it.
        const QString file = composer->property("iActiveFileName").toString();
        if (file.isEmpty() || file != iFileName)
            continue;
        if (iType == QLatin1String("IMAP")
            && (composer->property("iActiveNumber").toInt() != iNumber
                || composer->property("iActivePath").toString() != iPath))
            continue;
        // Raising alone would leave a minimised window minimised.
        if (composer->isMinimized())
            composer->showNormal();
        composer->raise();
        composer->activateWindow();
        return true;
    }
    return false;
}

// A mail open in a composer may still be changed there, so its file is not to be sent meanwhile.
// Paths are compared as text, so they have to be spelled as the composer holds them.
bool TUN_MailLocal_Form::CanSendMailFile(const QString& iFilePath)
{
    if (!QFileInfo(iFilePath).isFile())
        return false;
    for (TForm* composer : Services::Mail().MailComposers())
        if (composer && composer->property("iActiveFileName").toString() == iFilePath)
            return false;
    return true;
}

// --- attachments -----------------------------------------------------------------

bool TUN_MailLocal_Form::SaveAttachment(const TMailMessage& iMessage, int iIndex, const QString& iFileName)
{
    if (!ValidPart(iMessage, iIndex) || iFileName.isEmpty())
        return false;
    const QByteArray data = iMessage.PartData(iIndex);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a full disk leaves
    // an existing file of that name untouched. A bad index or an empty name gives false, a failed
    // write throws: callers have to reckon with both.
    QSaveFile file(iFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iFileName)
                .toStdString());
    return true;
}

// Chooses by the file suffix: pictures go to the picture viewer, .eml files to the composer, the
// rest to the desktop's program. When a hook is not set, its kind falls through to the desktop as
// well.
void TUN_MailLocal_Form::OpenAttachment(const TMailMessage& iMessage, QObject* iGridView, int iIndex,
                                        const QString& iName)
{
    if (!QFileInfo(TempFolder).isDir()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Das Temp Verzeichnis \"%s\" ist nicht vorhanden."),
                                         TempFolder));
        return;
    }
    if (!ValidPart(iMessage, iIndex) || iName.isEmpty())
        return;
    // Everything below works on the cleaned name, so the suffix that is judged is also the one the
    // file gets on the disk.
    const QString name = SafeAttachmentFileName(iName);
    const QString suffix = QFileInfo(name).suffix();
    const QString upper = suffix.toUpper();
    const bool picture = upper == QLatin1String("JPG") || upper == QLatin1String("JPEG")
                         || upper == QLatin1String("BMP") || upper == QLatin1String("PNG");
    if (picture && ShowAttachmentPictures) {
        ShowAttachmentPictures(iMessage, iGridView);
        return;
    }
    if (upper == QLatin1String("EML") && OpenMailFileInComposer) {
        const QString target = AttachmentTempFile(suffix);
        if (target.isEmpty() || !SaveAttachment(iMessage, iIndex, target))
            return;
        // Leaves reading and writing to the user alone and takes away any right to execute the
        // file.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        OpenMailFileInComposer(target);
        return;
    }
    // Asked before anything is written, so a "no" leaves no file behind.
    if (IsExecutableAttachment(name)
        && !AskYesNo(TranslateFormatValue(QStringLiteral("Die Anlage \"%s\" kann ein Programm starten. Wirklich öffnen?"),
                                          name),
                     TranslateText(QStringLiteral("Frage"))))
        return;
    // The file gets a made-up name, but keeps its suffix, by which the desktop picks the program.
    const QString target = AttachmentTempFile(suffix);
    if (target.isEmpty() || !SaveAttachment(iMessage, iIndex, target))
        return;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

// The process number keeps programs running side by side apart, so that one closing does not
// delete files the other has open.
QString TUN_MailLocal_Form::AttachmentTempFolder()
{
    return TempFolder + QStringLiteral("/MailAttachments-") + QString::number(QCoreApplication::applicationPid());
}

// Makes the folder but not the file, and gives an empty text if the folder cannot be made or
// restricted. For suffix "pdf" the name is a new GUID plus ".pdf"; without a suffix the dot is
// left out too.
QString TUN_MailLocal_Form::AttachmentTempFile(const QString& iSuffix)
{
    const QString folder = AttachmentTempFolder();
    if (!QDir().mkpath(folder))
        return QString();
    // Readable by the user alone, whatever the umask made of it.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    // Connected once, at the first attachment opened. The destructor clears the folder as well;
    // whichever comes second finds nothing left to do.
    if (!m_tempCleanup && qApp) {
        m_tempCleanup = true;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [] { RemoveAttachmentTempFolder(); });
    }
    return folder + QLatin1Char('/') + CreateGUIDString() + (iSuffix.isEmpty() ? QString() : QLatin1Char('.') + iSuffix);
}

void TUN_MailLocal_Form::RemoveAttachmentTempFolder()
{
    // With an empty TempFolder the path would begin at the root of the file system, so nothing is
    // removed then.
    if (!TempFolder.isEmpty())
        QDir(AttachmentTempFolder()).removeRecursively();
}

void TUN_MailLocal_Form::SaveAttachmentDialog(const TMailMessage& iMessage, int iIndex, const QString& iName)
{
    if (!ValidPart(iMessage, iIndex))
        return;
    QFileDialog dialog(QApplication::activeWindow(), TGlobal_Layout_Form::SaveDialogTitle());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
    // In the user's documents folder, not wherever the program was started.
    if (!DocumentsFolder.isEmpty())
        dialog.setDirectory(DocumentsFolder);
    // The sender's name for the attachment is only a suggestion, cleaned first; the path the user
    // settles on is used as it is.
    dialog.selectFile(SafeAttachmentFileName(iName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveAttachment(iMessage, iIndex, dialog.selectedFiles().first());
}

void TUN_MailLocal_Form::SaveAllAttachments(const TMailMessage& iMessage, TDataSet* iDataSet)
{
    if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
        return;
    QString folder;
    if (!SelectFolder(TranslateText(QStringLiteral("Verzeichnis")), folder))
        return;
    SaveAllAttachmentsTo(iMessage, iDataSet, folder);
}

// Walks the rows of the attachment list, where ATTIND is the part's number in the message and
// ATTNAM its name, and gives the number of files written. If one cannot be written,
// SaveAttachment's exception ends the run; the files before it stay, and the list's current row is
// put back.
int TUN_MailLocal_Form::SaveAllAttachmentsTo(const TMailMessage& iMessage, TDataSet* iDataSet, const QString& iFolder)
{
    if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
        return 0;
    TWaitCursor wait;
    TKeepRow keep(iDataSet);
    int saved = 0;
    // Asked once, as the files all go to the same folder.
    const int nameLimit = FileNameLimit(iFolder);
    TField* indexField = iDataSet->FieldByName(QStringLiteral("ATTIND"));
    TField* nameField = iDataSet->FieldByName(QStringLiteral("ATTNAM"));
    for (int r = 0; r < iDataSet->RecordCount(); ++r) {
        iDataSet->SetCurrentRow(r);
        const int index = indexField->AsInteger();
        const QString rawName = nameField->AsString();
        if (!ValidPart(iMessage, index) || rawName.trimmed().isEmpty())
            continue;
        const QString name = SafeAttachmentFileName(rawName, nameLimit);
        const QString target = iFolder + QLatin1Char('/') + name;
        // Also true when two attachments of this message have the same name: the second meets the
        // file of the first and the user decides.
        if (QFileInfo::exists(target)) {
            // Ends the wait cursor before the question, so that it does not cover the box while
            // the user is to answer.
            wait.Release();
            const auto answer = QMessageBox::question(
                QApplication::activeWindow(), TranslateText(QStringLiteral("Frage")),
                TranslateFormatValue(QStringLiteral("Die Datei \"%s\" existiert bereits. Soll diese ersetzt werden?"),
                                     name),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Cancel ends the run and keeps what was saved so far; "no" passes over this one file.
            if (answer == QMessageBox::Cancel)
                break;
            if (answer != QMessageBox::Yes)
                continue;
        }
        if (SaveAttachment(iMessage, index, target))
            ++saved;
    }
    return saved;
}

namespace {
// The store itself belongs to the service modules (or to a test).
void ResetMailRules()
{
    // Clears the pointer without deleting the object. The hooks are emptied too, since they may
    // refer to objects that do not outlive the reset.
    UN_MailLocal_Form = nullptr;
    ShowAttachmentPictures = nullptr;
    OpenMailFileInComposer = nullptr;
}
// The value is not used: initialising the constant is what registers the reset, without a call
// from elsewhere.
const bool MailLocalResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailRules);
}

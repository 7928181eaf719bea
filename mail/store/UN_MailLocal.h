#pragma once
// The local mail store of the logged-in user: the folder table and the mail
// index (two memory tables), the index file "Database\Files.txt" in the mail
// folder with its backup, the rebuilding of the index from the message files
// and the operations on folders, mails, message files and attachments that the
// whole mail subsystem shares. One instance, UN_MailLocal_Form, lives from
// start-up to the end of the run.
#include "mail/store/MailRules.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TDataSet;
class TReceivedMailFile;
class TDataSource;
class TField;
class TMemTable;
class TMailMessage;

// The values of one index row, as the run, the archive and the composer hand
// them to the store (AppendMailIndexRow) and as the index file holds them.
struct TMailIndexRow {
    QString EMAFIL;             // message file name in MailFolder, without folder
    int EMAFOL = 2;             // folder number
    QString EMAUNR = QStringLiteral("F"); // "T" unread
    QString EMASUB;             // decoded subject
    QString EMAFRO;             // sender text
    QString EMAREC;             // To, CC, BCC: decoded lists joined by ", "
    QString EMACC;
    QString EMABCC;
    QDateTime EMADAT;           // invalid: today (date without time)
    int EMASIZ = 0;             // file size in KB (rounded down)
    int EMAATT = 0;             // attachment parts
    int EMACOL = 0;             // colour label, 0 none
    int EMAPRI = 2;             // 0 highest .. 4 lowest
    int EMABEW = 0;             // rating, 0 none
    QString EMAANT = QStringLiteral("F"); // answered
    QString EMAWEI = QStringLiteral("F"); // forwarded
    int EMAARC = -1;            // folder archived from, -1 not archived
};

// Messages received together (an IMAP fetch of many) that the store takes
// in at once (TUN_MailLocal_Form::StoreReceivedMails): each is streamed into
// its own part file as it arrives, no more than a block of it in memory.
// Part files not stored are removed with the batch.
class TMailReceiveBatch {
public:
    // iDropFields: header fields left out of every message.
    explicit TMailReceiveBatch(const QByteArrayList& iDropFields = {});
    ~TMailReceiveBatch();
    TMailReceiveBatch(const TMailReceiveBatch&) = delete;
    TMailReceiveBatch& operator=(const TMailReceiveBatch&) = delete;
    // The part file of the next message (in MailFolder).
    QIODevice& NewPart();
    // The part's message arrived in full: its bytes are written and its
    // file closed; iSourceKey as for ReceiveMailToFile. Returns false (and
    // drops the part) when it cannot be written; oError says why.
    bool Complete(QIODevice& iPart, const QString& iSourceKey, QString* oError = nullptr);
    bool IsEmpty() const;

private:
    friend class TUN_MailLocal_Form;
    struct TPart;
    std::vector<std::unique_ptr<TPart>> m_parts;
    QByteArrayList m_drop;
};

// What became of one completed message of a batch.
struct TStoredMail {
    QString SourceKey;
    QString EMAFIL; // empty: not stored, Error says why
    int EMAFOL = -1;
    QString Error;
    QString Digest;   // of the whole message as it came (hex)
    bool New = false; // its row was written now; false: the store held that very message already
};

// The system folders.
namespace MailFolderNo {
constexpr int Local = 1;
constexpr int Inbox = 2;
constexpr int Outbox = 3;
constexpr int Sent = 4;
constexpr int Drafts = 5;
constexpr int Deleted = 6;
constexpr int Archive = 7;
constexpr int FirstUser = 101;
constexpr int ImapBase = 10000; // account number x 10000: an IMAP account node
}

class TUN_MailLocal_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_MailLocal_Form(QObject* parent = nullptr);
    ~TUN_MailLocal_Form() override;

    // --- the two tables and their sources (the mail window binds to them)
    TMemTable* dxMemFolder = nullptr;
    TMemTable* dxMemFile = nullptr;
    TDataSource* dxMemFolder_Data = nullptr;
    TDataSource* dxMemFile_Data = nullptr;

    // --- mail parameters, folders and the index file
    // Loads the user's mail parameters (MailSenderName, MailFolder and the
    // signatures) from T_UR00001 and creates the mail folder and its
    // subfolders "Database", "Text" and "Log" when missing.
    void LoadMailParams();
    // Empties both tables, inserts the system folders and reads the index
    // file; without one the user is told and the index is built from the
    // message files. Folder 2 is the current folder row afterwards.
    void LoadMailDatabase();
    // Writes the index file (atomically) after copying the old one to the
    // backup; both tables stay on their current rows. Raises an error when
    // the file cannot be written.
    void SaveMailDatabase();
    // Writes the values of one index row to the journal of the index file
    // (MailIndexFile.h): the cost does not grow with the number of mails.
    // The next SaveMailDatabase takes the journal in. Raises an error when
    // it cannot be written.
    void JournalMailIndexRow(const TMailIndexRow& iRow);
    void JournalMailIndexRows(const QList<TMailIndexRow>& iRows);
    void JournalCurrentMailIndexRow();
    // Writes the index file when its journal has grown large beside it.
    void CompactMailIndexJournal();
    // Inserts one index row from the fields of one mail line (the message
    // file must exist); false when the line was dropped.
    bool LoadMailFile(const QStringList& iFields);
    // Appends the current index row, as one mail line, to iFields.
    void SaveMailFile(QStringList& iFields);
    // Inserts and posts one index row with the values given; the index file
    // is not written. Adds 1 to the folder's unread count for an unread row.
    void AppendMailIndexRow(const TMailIndexRow& iRow);
    // The values of the current index row.
    TMailIndexRow CurrentMailIndexRow() const;

    // --- folders
    void InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN);
    void InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN,
                      const QString& iFOLPAT);
    void InsertFolder(int iEMANUM, int iIDENTI, int iPARENT, const QString& iFOLCAP, int iFOLICN,
                      const QString& iFOLPAT, int iFOLUNR);
    void IncFolderUnread(int iEMAFOL);
    // Recounts the unread mails of a local folder (nothing for -1 and numbers
    // of 10000 and more).
    void UpdateFolderUnread(int iEMAFOL);
    void UpdateFolderUnread(const QStringList& iFolderList);
    // Adds the folder number as text unless it is -1 or listed already.
    static void AddFolderToList(QStringList& iList, int iEMAFOL);
    int GetParentFolder(int iEMAFOL);
    int GetNextUserIDENTI();
    bool CheckFolderEmpty(int iEMAFOL);
    // Whether the folder table has a folder of the number.
    bool FolderExists(int iEMAFOL) const;

    // --- rules
    // The folder the rules of the rules file (MailRules.h) choose for a mail
    // received (from the sender's address; default "Eingang") or sent (to
    // the first recipient's address; default "Gesendet").
    int ApplyMailRules(TMailDirection iDirection, const QString& iAddress, const QString& iSubject, int iDefault);

    // --- mails
    // Moves the mail to "Gelöscht", or deletes it from there with its file;
    // false when it has no row or no file.
    bool DeleteMail(const QString& iEMAFIL);
    // The same for many mails in one pass over the index (each mail once);
    // returns the mails moved or deleted.
    int DeleteMails(const QStringList& iEMAFILs);
    // Rebuilds the index from the message files: new files become rows of the
    // inbox with the unread flag iEMAUNR, rows without a file go, every row's
    // values are read again from its file; then the index is saved.
    void ValidateMails(const QString& iEMAUNR);

    // --- message files
    // Stores a message as it came from the server (raw bytes, unchanged but
    // for the removed BCC and serial-mail headers) as a new message file
    // with an unread index row in the folder the incoming rules choose, and
    // writes the row to the index's journal. Returns the file name; oEMAFOL
    // gets the folder.
    QString SaveMailToFile(const QByteArray& iRawMessage, bool iDoCheck, bool iDoDeleteBCC,
                           bool iDoDeleteSerialMail, int* oEMAFOL = nullptr);
    // The same for a message that iRetrieve streams into the device it is
    // given (without BCC and serial-mail headers). With a source key (the
    // account and the message's name on the server) the file's name comes
    // from the key and the digest of the whole message: that very message
    // stored before, by a run that ended before it could note the message
    // as fetched, is recognised and not stored twice; a message that
    // differs anywhere, body included, is another mail. A message whose
    // digest iStoredBefore names (stored by an earlier run, perhaps deleted
    // by the user since) is not stored again (New false, no file name).
    // The file appears only once its row is in the journal; a retrieval
    // that fails leaves nothing behind and throws.
    TStoredMail ReceiveMailToFile(const QString& iSourceKey, const std::function<void(QIODevice&)>& iRetrieve,
                                  const std::function<bool(const QString& iDigest)>& iStoredBefore = {});
    // The completed messages of a batch, in the order of their parts:
    // into the folder given with the unread flag given (no rules), or with
    // iEMAFOL -1 where the incoming rules choose. Their rows go to the
    // journal in one write, after their bytes are on the disk and before
    // their files get their names; the names are on the disk when this
    // returns. A crash at any point leaves each message stored in full
    // (file and row) or not at all (a row without file is dropped when
    // loading), and a message stored before under the same source key is
    // recognised and keeps its file and row. A message that fails says why
    // in its result; the others are stored all the same.
    QList<TStoredMail> StoreReceivedMails(TMailReceiveBatch& iBatch, int iEMAFOL = -1,
                                          const QString& iEMAUNR = QStringLiteral("T"));
    // Removes what an interrupted receive left (its part files, which lie
    // in IncomingFolder, apart from the stored mails: the look for them
    // reads no more than they are, however many mails the store holds).
    static void RemoveUnfinishedMailFiles();
    // Where a message is written while it arrives (MailFolder/Database/Incoming).
    static QString IncomingFolder();
    // The folder entries RemoveUnfinishedMailFiles has read so far (in this
    // process): the measure of its work.
    static qint64 IncomingEntriesRead();
    // Inserts and posts one index row for the message file iFileName (whose
    // parsed message is iMessage); the index file is not written.
    void SaveMailToDatabase(const TMailMessage& iMessage, const QString& iFileName, const QString& iEMAFIL,
                            int iEMAFOL, const QString& iEMAUNR, int iEMACOL, int iEMABEW,
                            const QString& iEMAANT, const QString& iEMAWEI, int iEMAARC);
    // The values of a message's index row that its file gives (subject,
    // sender, recipients, date, size, attachments, priority).
    static TMailIndexRow IndexRowOfMessage(const TMailMessage& iMessage, const QString& iFileName);
    // Refreshes those values in the row of iEMAFIL (the index file is not
    // written); false when there is no such row.
    bool UpdateMailIndexRow(const TMailMessage& iMessage, const QString& iFileName, const QString& iEMAFIL);
    // Sets the flag column (EMAANT, EMAWEI) of the row of iEMAFIL to "T";
    // false when there is no such row.
    bool SetMailIndexFlag(const QString& iEMAFIL, const QString& iField);
    // Attachment parts of a message file (0 when it is missing) or a message.
    static int CountAttachments(const QString& iFileName);
    static int CountAttachments(const TMailMessage& iMessage);
    // Sets the mail to read (the folder's unread count follows), writes the
    // index and offers a return receipt; a mail without index row only offers
    // the receipt.
    void SetMailRead(const QString& iEMAFIL, const TMailMessage& iMessage);
    // Asks whether to answer the message's receipt request and opens the
    // receipt in a new mail.
    void AskReturnReceipt(const TMailMessage& iMessage);
    // The text of the receipt for the message (lines ended by CR LF).
    static QString ReturnReceiptText(const TMailMessage& iMessage);

    // Whether a composer already shows the mail; it is then brought to the
    // front. The composers (Services::Mail().MailComposers()) carry the mail
    // they show as the properties "iActiveFileName", "iActiveNumber" and
    // "iActivePath".
    bool CheckMailAlreadyOpen(const QString& iFileName);
    bool CheckMailAlreadyOpen(const QString& iFileName, int iNumber, const QString& iPath);
    bool CheckMailAlreadyOpen(const QString& iType, const QString& iFileName, int iNumber, const QString& iPath);
    // True when the file exists and no composer has it open.
    bool CanSendMailFile(const QString& iFilePath);

    // --- attachments (iIndex: the part number of TMailMessage)
    void OpenAttachment(const TMailMessage& iMessage, QObject* iGridView, int iIndex, const QString& iName);
    // Writes part iIndex to the file (replacing it); false for an invalid
    // part number or an empty file name.
    static bool SaveAttachment(const TMailMessage& iMessage, int iIndex, const QString& iFileName);
    void SaveAttachmentDialog(const TMailMessage& iMessage, int iIndex, const QString& iName);
    // Saves every attachment listed in iDataSet (fields ATTIND, ATTNAM) into
    // one folder the user chooses.
    void SaveAllAttachments(const TMailMessage& iMessage, TDataSet* iDataSet);
    // The same into a folder given: existing files are replaced after a
    // Yes/No/Cancel question (Cancel ends the loop). Returns the files saved.
    int SaveAllAttachmentsTo(const TMailMessage& iMessage, TDataSet* iDataSet, const QString& iFolder);

    // The opened attachments' files: a folder of this run readable by the
    // user alone (0700) below TempFolder, removed with the store and when
    // the program quits; a new file name in it (empty when the folder cannot
    // be made private).
    static QString AttachmentTempFolder();
    QString AttachmentTempFile(const QString& iSuffix);
    static void RemoveAttachmentTempFolder();

    // --- paths
    static QString IndexFileName();        // MailFolder/Database/Files.txt
    static QString IndexBackupFileName();  // MailFolder/Database/Files_Backup.txt
    static QString IndexJournalFileName(); // MailFolder/Database/Files_Journal.txt
    static QString MailFilePath(const QString& iEMAFIL);
    // Removes the serial-mail header from the message, when it has one.
    static void DeleteSerialMailHeader(TMailMessage& iMessage);

private:
    bool m_tempCleanup = false;
    int m_journalLines = 0;
    void ApplyIndexJournal();
    TStoredMail StoreReceivedMail(const QString& iSourceKey, const QByteArrayList& iDropFields,
                                  const std::function<void(QIODevice&)>& iRetrieve,
                                  const std::function<bool(const QString& iDigest)>& iStoredBefore = {});
    void CreateTables();
    void dxMemFolderCalcFields(TDataSet* dataSet);
    void InsertSystemFolders();
    void ReadIndexFile(const QString& iFileName);
    bool LoadFolderLine(const QStringList& iFields);
    // Reads the values of the current index row from its file; false when
    // the file cannot be read (the row stays as it was).
    bool RefreshRowFromFile();
};

extern TUN_MailLocal_Form* UN_MailLocal_Form;

// The windows that open attachments, installed by the mail window and the
// composer: the picture viewer over the message's pictures (modal; the grid
// view of the caller's attachment list), and a message file opened in a new
// composer (not modal). Without them the desktop opens the file.
extern std::function<void(const TMailMessage& iMessage, QObject* iGridView)> ShowAttachmentPictures;
extern std::function<void(const QString& iFileName)> OpenMailFileInComposer;

#pragma once
// The archive of old mails: the system folder 7 ("Archiv") of the store,
// which remembers for every mail the folder it came from (EMAARC), and the
// archive files ("*.emails", CompressFiles.h) that take the mails of folder
// 7 out of the store and bring them back. Each step changes everything or
// nothing: when the index file or the archive cannot be written, the index
// rows, the message files and an existing archive file stay as they were,
// and a std::runtime_error with a German message says why.
#include <QDate>
#include <QString>

class TUN_MailLocal_Form;

namespace MailArchive {

// Whether folder 7 holds a mail.
bool HasMails(TUN_MailLocal_Form& iStore);

// "Archiv füllen": every mail outside folder 7 whose date is not later than
// iDate at 0:00 goes to folder 7 and remembers its folder; the unread
// counts follow and the index file is written. The number moved.
int Fill(TUN_MailLocal_Form& ioStore, const QDate& iDate);

// "Archiv in Ursprungsordner zurücklegen": every mail of folder 7 whose
// remembered folder exists goes back there (the others stay); the unread
// counts follow and the index file is written. The number returned.
int Return(TUN_MailLocal_Form& ioStore);

// "In Archivdatei speichern": the message files of folder 7 (those that
// exist, in the order of the index) and last "Files.txt" with their index
// lines (dates in ISO 8601) packed at the level setting (0..3) into the
// archive file, which replaces an existing one only once complete; then the
// mails leave the store. The number of mails archived.
int SaveToFile(TUN_MailLocal_Form& ioStore, const QString& iArchive, int iLevel);

// "Aus Archivdatei laden": the archive unpacked into TempFolder/MailArchive,
// each mail its "Files.txt" names copied into the mail folder and indexed in
// folder 7 (mails whose file is there already are skipped); the index file
// is written and the unpacking folder removed. The number of mails loaded.
int LoadFromFile(TUN_MailLocal_Form& ioStore, const QString& iArchive);

// The unpacking folder: TempFolder/MailArchive.
QString UnpackFolder();
// The name proposed for a new archive file of the day: "Archiv_yyyy_MM_dd.emails".
QString ProposedFileName(const QDate& iDay);

} // namespace MailArchive

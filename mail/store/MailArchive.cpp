/*
 * Moves mails of the local store into and out of the archive folder, and carries the archive
 * folder's mails out to a single file and back. A move only rewrites EMAFOL and EMAARC in the
 * index; EMAARC remembers the folder a mail came from, so that Return can undo Fill. Changes are
 * made in the index in memory first and then written with SaveMailDatabase; when that throws, the
 * rows are put back and the exception goes on to the caller. Message files are deleted only after
 * an index that no longer names them has been written.
 */
#include "mail/store/MailArchive.h"

#include "core/app/CompressFiles.h"
#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/MemTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace MailArchive {

namespace {

// The text is stored as UTF-8, so whoever catches it has to read what() as UTF-8.
[[noreturn]] void Fail(const QString& iText) { throw std::runtime_error(iText.toStdString()); }

QString WriteFailedText(const QString& iFileName)
{
    return TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iFileName);
}

// The columns of the index the archive works on.
struct TIndexColumns {
    // Positions are looked up by name once, so that the loops over the rows can use RowValue
    // directly.
    int EMAFIL, EMAFOL, EMAUNR, EMAARC;
    explicit TIndexColumns(TDataSet* iIndex)
        : EMAFIL(iIndex->FieldByName(QStringLiteral("EMAFIL"))->Index()),
          EMAFOL(iIndex->FieldByName(QStringLiteral("EMAFOL"))->Index()),
          EMAUNR(iIndex->FieldByName(QStringLiteral("EMAUNR"))->Index()),
          EMAARC(iIndex->FieldByName(QStringLiteral("EMAARC"))->Index())
    {
    }
};

// One row's folder and origin before a move.
struct TMove {
    // Row is a position in the index: it holds only while no row is added or deleted between
    // collecting the moves and undoing them.
    int Row;
    int EMAFOL;
    int EMAARC;
};

// Leaves iRow as the current row.
void SetFolder(TDataSet* iIndex, int iRow, int iEMAFOL, int iEMAARC)
{
    iIndex->SetCurrentRow(iRow);
    iIndex->Edit();
    iIndex->FieldByName(QStringLiteral("EMAFOL"))->SetValue(iEMAFOL);
    iIndex->FieldByName(QStringLiteral("EMAARC"))->SetValue(iEMAARC);
    iIndex->Post();
}

void RecountAll(TUN_MailLocal_Form& ioStore, const QList<int>& iFolders)
{
    for (int folder : iFolders)
        ioStore.UpdateFolderUnread(folder);
}

// Applies the moves, writes the index; when it cannot be written, the rows
// go back to where they were and the error goes on.
int MoveAndSave(TUN_MailLocal_Form& ioStore, const std::vector<TMove>& iMoves,
                const std::function<std::pair<int, int>(const TMove&)>& iTarget)
{
    // iTarget gets a row's old values and returns the new EMAFOL and the new EMAARC, in that
    // order.
    TDataSet* index = ioStore.dxMemFile;
    const TIndexColumns col(index);
    QList<int> recount;
    const auto note = [&recount](int folder) {
        if (!recount.contains(folder))
            recount << folder;
    };
    {
        const TControlsOff off(index);
        TProgressBarScope bar(int(iMoves.size()), false);
        for (const TMove& move : iMoves) {
            const auto [folder, origin] = iTarget(move);
            // Only unread mails change a folder's count, so both the old and the new folder are
            // noted for them, each folder once.
            if (index->RowValue(move.Row, col.EMAUNR).toString() == QLatin1String("T")) {
                note(move.EMAFOL);
                note(folder);
            }
            SetFolder(index, move.Row, folder, origin);
            bar.NextStep();
        }
    }
    RecountAll(ioStore, recount);
    try {
        ioStore.SaveMailDatabase();
    } catch (...) {
        {
            // The noted folders are the same in both directions, so the same list serves the
            // recount after the rows are back.
            const TControlsOff off(index);
            for (const TMove& move : iMoves)
                SetFolder(index, move.Row, move.EMAFOL, move.EMAARC);
        }
        RecountAll(ioStore, recount);
        throw;
    }
    return int(iMoves.size());
}

// The rows of folder 7.
std::vector<int> ArchiveRows(TDataSet* iIndex)
{
    const TIndexColumns col(iIndex);
    std::vector<int> rows;
    for (int r = 0; r < iIndex->RecordCount(); ++r)
        if (iIndex->RowValue(r, col.EMAFOL).toInt() == MailFolderNo::Archive)
            rows.push_back(r);
    return rows;
}

} // namespace

bool HasMails(TUN_MailLocal_Form& iStore) { return !ArchiveRows(iStore.dxMemFile).empty(); }

QString UnpackFolder() { return TempFolder + QStringLiteral("/MailArchive"); }

// For 5 March 2024 and an untranslated "Archiv" the proposal is "Archiv_2024_03_05.emails".
QString ProposedFileName(const QDate& iDay)
{
    return ValidFileName(TranslateText(QStringLiteral("Archiv")) + QLatin1Char('_')
                         + iDay.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".emails"));
}

int Fill(TUN_MailLocal_Form& ioStore, const QDate& iDate)
{
    TDataSet* index = ioStore.dxMemFile;
    index->CheckBrowseMode();
    const TIndexColumns col(index);
    const int date = index->FieldByName(QStringLiteral("EMADAT"))->Index();
    // The limit is the very start of iDate: with 10 March a mail of 9 March 23:59 goes, one of 10
    // March 00:00 still goes, one of 00:01 stays.
    const QDateTime limit(iDate, QTime(0, 0));
    std::vector<TMove> moves;
    for (int r = 0; r < index->RecordCount(); ++r) {
        const int folder = index->RowValue(r, col.EMAFOL).toInt();
        if (folder != MailFolderNo::Archive && index->RowValue(r, date).toDateTime() <= limit)
            moves.push_back({r, folder, index->RowValue(r, col.EMAARC).toInt()});
    }
    if (moves.empty())
        return 0;
    // A mail from folder 3 gets the archive as EMAFOL and 3 as EMAARC.
    return MoveAndSave(ioStore, moves,
                       [](const TMove& m) { return std::make_pair(int(MailFolderNo::Archive), m.EMAFOL); });
}

int Return(TUN_MailLocal_Form& ioStore)
{
    TDataSet* index = ioStore.dxMemFile;
    index->CheckBrowseMode();
    const TIndexColumns col(index);
    std::vector<TMove> moves;
    for (int r : ArchiveRows(index)) {
        const int origin = index->RowValue(r, col.EMAARC).toInt();
        // A mail whose folder is gone stays in the archive.
        if (origin != -1 && origin != MailFolderNo::Archive && ioStore.FolderExists(origin))
            moves.push_back({r, MailFolderNo::Archive, origin});
    }
    if (moves.empty())
        return 0;
    // The remembered folder becomes EMAFOL again, and -1 marks that no origin is kept any more.
    return MoveAndSave(ioStore, moves, [](const TMove& m) { return std::make_pair(m.EMAARC, -1); });
}

// Returns the number of mails packed. A mail without its message file is left out and keeps its
// index row.
int SaveToFile(TUN_MailLocal_Form& ioStore, const QString& iArchive, int iLevel)
{
    TDataSet* index = ioStore.dxMemFile;
    index->CheckBrowseMode();
    const TIndexColumns col(index);
    // The mails whose message file exists, in the order of the index.
    std::vector<int> rows;
    // The full rows are kept because putBack has to rebuild them after they were deleted from the
    // index.
    QList<TMailIndexRow> values;
    QStringList files;
    QStringList lines;
    {
        const TControlsOff off(index);
        const int current = index->CurrentRow();
        for (int r : ArchiveRows(index)) {
            const QString path = TUN_MailLocal_Form::MailFilePath(index->RowValue(r, col.EMAFIL).toString());
            if (!QFileInfo(path).isFile())
                continue;
            index->SetCurrentRow(r);
            const TMailIndexRow row = ioStore.CurrentMailIndexRow();
            rows.push_back(r);
            values << row;
            files << path;
            lines << MailIndexLine(row, true);
        }
        if (current >= 0 && current < index->RecordCount())
            index->SetCurrentRow(current);
    }
    if (rows.empty())
        return 0;

    const QString listFile = TempFolder + QStringLiteral("/Files.txt");
    // Removes the list on every way out, exceptions included.
    struct TRemoveList {
        QString path;
        ~TRemoveList() { QFile::remove(path); }
    } removeList{listFile};
    QFile::remove(listFile);
    WriteTextFileLines(listFile, lines);
    // The list has to be the last entry: the deleting loop at the end stops one before it, so with
    // three mails it removes entries 0 to 2.
    files << listFile;

    // The archive is written aside; it replaces an existing file only once
    // the index without its mails is written.
    QSaveFile archive(iArchive);
    QString reason;
    {
        TProgressBarScope bar(int(files.size()), false, TranslateText(QStringLiteral("Dateien komprimieren")));
        // A failure here leaves the index untouched, and without commit the QSaveFile leaves an
        // existing archive as it was.
        if (WriteArchiveFile(archive, files, iLevel, &reason, [&bar] { bar.NextStep(); }) < 0)
            Fail(CompressFailedText(iArchive, reason));
    }

    // The rows come back at the end of the index, not at their former places.
    const auto putBack = [&] {
        const TControlsOff off(index);
        for (const TMailIndexRow& row : values)
            ioStore.AppendMailIndexRow(row);
        ioStore.UpdateFolderUnread(MailFolderNo::Archive);
    };
    {
        const TControlsOff off(index);
        // Deleting from the highest row down keeps the remaining numbers valid: rows 2, 5 and 9 go
        // as 9, 5, 2.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : rows) {
            index->SetCurrentRow(r);
            index->Delete();
        }
    }
    ioStore.UpdateFolderUnread(MailFolderNo::Archive);
    try {
        ioStore.SaveMailDatabase();
    } catch (...) {
        putBack();
        throw;
    }
    if (!archive.commit()) {
        putBack();
        // The index on disk was already written without these mails, so it has to be written again
        // with them.
        ioStore.SaveMailDatabase();
        Fail(CompressFailedText(iArchive, WriteFailedText(iArchive)));
    }
    // The index no longer names them: the files go.
    for (int i = 0; i + 1 < files.size(); ++i)
        QFile::remove(files[i]);
    return int(values.size());
}

// Returns the number of mails taken over; skipped lines don't count.
int LoadFromFile(TUN_MailLocal_Form& ioStore, const QString& iArchive)
{
    const QString folder = UnpackFolder();
    // The unpacked files are only needed until they are copied, so the folder goes on success and
    // on failure alike.
    struct TRemoveFolder {
        QString path;
        ~TRemoveFolder() { DeleteFolder(path, true); }
    } removeFolder{folder};
    QDir().mkpath(folder);
    QString reason;
    {
        std::unique_ptr<TProgressBarScope> bar;
        if (ReadArchiveFile(
                iArchive, folder, &reason,
                [&bar](qint64 n) {
                    // The bar can only be made once the number of entries is known, so this
                    // callback has to come before the first step.
                    bar = std::make_unique<TProgressBarScope>(int(std::min<qint64>(n, INT_MAX)), false,
                                                              TranslateText(QStringLiteral("Dateien dekomprimieren")));
                },
                [&bar] { bar->NextStep(); })
            < 0)
            Fail(DecompressFailedText(iArchive, reason));
    }
    const QString listFile = folder + QStringLiteral("/Files.txt");
    if (!QFileInfo(listFile).isFile())
        Fail(TranslateFormatValue(QStringLiteral("Das Datei \"%s\" konnte nicht gefunden werden."), listFile));
    const QStringList lines = ReadTextFileLines(listFile);

    TDataSet* index = ioStore.dxMemFile;
    index->CheckBrowseMode();
    // New rows are appended, so those from this position on belong to this call: with 120 rows
    // before and 3 added, undo deletes 122, 121 and 120.
    const int firstNew = index->RecordCount();
    QStringList copied;
    const auto undo = [&] {
        {
            const TControlsOff off(index);
            for (int r = index->RecordCount() - 1; r >= firstNew; --r) {
                index->SetCurrentRow(r);
                index->Delete();
            }
        }
        for (const QString& path : copied)
            QFile::remove(path);
        ioStore.UpdateFolderUnread(MailFolderNo::Archive);
    };
    try {
        // Both objects live inside the try block, so they are gone before undo runs.
        const TControlsOff off(index);
        TProgressBarScope bar(int(lines.size()), false, TranslateText(QStringLiteral("E-Mails kopieren")));
        for (const QString& line : lines) {
            bar.NextStep();
            QStringList fields;
            SplitTabString(line, fields);
            // The name becomes part of the source and the target path, so only a plain file name
            // is accepted.
            if (fields.isEmpty() || !IsPlainFileName(fields[0]) || fields[0] == QLatin1String("Files.txt"))
                continue;
            const QString source = folder + QLatin1Char('/') + fields[0];
            const QString target = TUN_MailLocal_Form::MailFilePath(fields[0]);
            // A message file that already exists is neither overwritten nor listed in copied, so
            // undo can't delete it, and loading the same archive twice adds no second row.
            if (!QFileInfo(source).isFile() || QFileInfo::exists(target))
                continue;
            if (!CopyFileReplace(source, target))
                Fail(WriteFailedText(target));
            // Noted before the row is appended, so that undo also removes the file when parsing or
            // appending throws.
            copied << target;
            TMailIndexRow row = ParseMailIndexLine(fields, QFileInfo(target).lastModified());
            // Whatever the line says: an archived mail lands in the archive.
            row.EMAFOL = MailFolderNo::Archive;
            ioStore.AppendMailIndexRow(row);
        }
    } catch (...) {
        undo();
        throw;
    }
    ioStore.UpdateFolderUnread(MailFolderNo::Archive);
    try {
        ioStore.SaveMailDatabase();
    } catch (...) {
        undo();
        throw;
    }
    return int(copied.size());
}

} // namespace MailArchive

/*
 * Moves content between the file system and one document row, either as a compressed stored file
 * or as a link to a file outside. The methods work on the current row of m_table and the shared
 * MainConnector.Transaction, so the table must stand on the document meant. ImportFile and
 * ClearOtherKinds group their database changes in a unit of work, while ImportLink posts and
 * commits on its own. ExtractStoredFile and LinkPath go the other way and set no columns.
 */
#include "archive/documents/DK_DocumentRecord.h"

#include "archive/documents/DK_DocumentStore.h"
#include "core/app/TempFolder.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/forms/Forms.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace DocumentStore;

namespace {

QString LoadingFailedText(const QString& iReason)
{
    const QString text = TranslateText(QStringLiteral("Beim Laden ist ein Fehler aufgetreten."));
    return iReason.isEmpty() ? text : text + QLatin1Char('\n') + iReason;
}

// The values of the columns, to put back when a change was refused.
QHash<QString, QVariant> ColumnValues(IBTable* iTable, const QStringList& iColumns)
{
    QHash<QString, QVariant> values;
    for (const QString& c : iColumns)
        values.insert(c, iTable->FieldByName(c)->Value());
    return values;
}

void RestoreColumns(IBTable* iTable, const QHash<QString, QVariant>& iValues)
{
    // Values can be set only in edit mode; outside it there is no pending change to undo.
    if (!iTable->Editing())
        return;
    for (auto it = iValues.cbegin(); it != iValues.cend(); ++it)
        iTable->FieldByName(it.key())->SetValue(it.value());
}

} // namespace

int TDocumentRecord::DOKNUM() const { return m_table->FieldByName(QStringLiteral("DOKNUM"))->AsInteger(); }

QString TDocumentRecord::DOKTYP() const { return m_table->FieldByName(QStringLiteral("DOKTYP"))->AsString(); }

// The name is fixed, so an import must first remove what an earlier one left behind. Empty means
// there is no private temp folder.
QString TDocumentRecord::WorkFileName()
{
    const QString folder = PrivateTempFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Stream.zip");
}

// Returns true only once file and row are committed. An empty path or one that is not a file
// returns false without a message; the later failures handled here show one.
bool TDocumentRecord::ImportFile(const QString& iPath, bool iNameColumns)
{
    // 1., 2.
    const QFileInfo source(iPath);
    if (iPath.isEmpty() || !source.isFile())
        return false;
    // 3.
    const QString work = WorkFileName();
    if (work.isEmpty()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Verzeichnis \"%s\" kann nicht angelegt werden."), TempFolder));
        return false;
    }
    // 4.
    if (QFile::exists(work) && !QFile::remove(work)) {
        ShowMessage(TranslateText(QStringLiteral("Temp-Datei kann nicht gelöscht werden.")));
        return false;
    }
    // 6. The whole file into the work file; nothing in the database changes
    // before the stream is complete.
    QString reason;
    if (!CompressFile(iPath, work, &reason)) {
        ShowMessage(LoadingFailedText(reason));
        return false;
    }
    // The original size goes to FILSIZ, the packed size to KOMSIZ; the latter must be read before
    // the work file is removed.
    const qint64 size = source.size();
    const qint64 compressed = QFileInfo(work).size();
    // 5., 7., 8.: the stored file and the row together.
    const QStringList columns = {QStringLiteral("DOKTXT"), QStringLiteral("FILNAM"), QStringLiteral("FILEXT"),
                                 QStringLiteral("FILSIZ"), QStringLiteral("KOMSIZ")};
    if (!m_table->Editing())
        m_table->Edit();
    // Taken before the first SetValue, so the catch blocks can restore what the fields held,
    // including edits already pending on entry.
    const QHash<QString, QVariant> before = ColumnValues(m_table, columns);
    try {
        // An exception leaves this block before Commit; the field values are then put back by
        // hand.
        IBUnitOfWork unit(MainConnector.Transaction);
        WriteStoredFile(MainConnector.Transaction, CurrentMANDAT, DOKNUM(), work);
        if (iNameColumns) {
            const QString name = source.fileName();
            // Both come from the file name but are cut to their own limits, while the extension is
            // taken from the uncut name.
            m_table->FieldByName(QStringLiteral("DOKTXT"))->SetValue(CutFileName(name, DOKTXTLength));
            m_table->FieldByName(QStringLiteral("FILNAM"))->SetValue(CutFileName(name, FILNAMLength));
            m_table->FieldByName(QStringLiteral("FILEXT"))->SetValue(FileExtension(name));
        }
        m_table->FieldByName(QStringLiteral("FILSIZ"))->SetValue(KiloBytes(size));
        m_table->FieldByName(QStringLiteral("KOMSIZ"))->SetValue(KiloBytes(compressed));
        m_table->Post();
        unit.Commit();
    } catch (const EIBError& e) {
        RestoreColumns(m_table, before);
        QFile::remove(work);
        ShowMessage(LoadingFailedText(e.UserMessage()));
        return false;
    } catch (const std::exception& e) {
        RestoreColumns(m_table, before);
        QFile::remove(work);
        ShowMessage(LoadingFailedText(QString::fromUtf8(e.what())));
        return false;
    }
    QFile::remove(work);
    return true;
}

// Returns the path written, or an empty string after showing the reason. iSuffix matters only with
// an empty iPath, when a temp file is the target.
QString TDocumentRecord::ExtractStoredFile(const QString& iPath, const QString& iSuffix)
{
    QString target = iPath;
    if (target.isEmpty()) {
        target = PrivateTempFile(iSuffix);
        if (target.isEmpty()) {
            ShowMessage(TranslateFormatValue(QStringLiteral("Das Temp Verzeichnis \"%s\" ist nicht vorhanden."),
                                             TempFolder));
            return QString();
        }
    }
    QString reason;
    // The qualifier is needed: inside the class the bare name means this method.
    if (!DocumentStore::ExtractStoredFile(MainConnector.Transaction, CurrentMANDAT, DOKNUM(), target, &reason)) {
        ShowMessage(reason);
        return QString();
    }
    // Only the temp file named here is limited to its owner; permissions at a path given by the
    // caller are not touched.
    if (iPath.isEmpty())
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

bool TDocumentRecord::ImportLink(const QString& iPath)
{
    const QFileInfo file(iPath);
    if (iPath.isEmpty() || !file.exists())
        return false;
    // The length limits below apply to the folded folder. LinkPath passes the same two base
    // folders when it builds the path again, so the two calls must stay in step.
    const QString folder = FoldLinkFolder(file.absolutePath(), SettingServerFolder, ProgramFolder);
    // A cut name or folder would point at another file: refuse both.
    if (folder.size() > LNKDIRLength || file.fileName().size() > LNKNAMLength) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Der Verweis \"%s\" ist zu lang."), iPath));
        return false;
    }
    if (!m_table->Editing())
        m_table->Edit();
    m_table->FieldByName(QStringLiteral("LNKNAM"))->SetValue(file.fileName());
    m_table->FieldByName(QStringLiteral("LNKDIR"))->SetValue(folder);
    m_table->FieldByName(QStringLiteral("LNKEXT"))->SetValue(FileExtension(file.fileName()));
    m_table->Post();
    // CommitRetaining commits but keeps the transaction context open for further work.
    MainConnector.Transaction->CommitRetaining();
    return true;
}

QString TDocumentRecord::LinkPath() const
{
    return DocumentStore::LinkPath(m_table->FieldByName(QStringLiteral("LNKDIR"))->AsString(),
                                   m_table->FieldByName(QStringLiteral("LNKNAM"))->AsString(), SettingServerFolder,
                                   ProgramFolder);
}

void TDocumentRecord::ClearOtherKinds()
{
    // For a document of kind LNK, the stored file is deleted and the loop empties the columns of
    // the other kinds, skipping LNK itself.
    const QString kind = DOKTYP();
    IBUnitOfWork unit(MainConnector.Transaction);
    if (kind != QLatin1String("FIL"))
        DeleteStoredFile(MainConnector.Transaction, CurrentMANDAT, DOKNUM());
    bool changed = false;
    for (const QString& other : Kinds()) {
        if (other == kind)
            continue;
        for (const QString& column : KindColumns(other)) {
            TField* field = m_table->FieldByName(column);
            // Empty columns are skipped, so a row with nothing to clear is not put into edit mode.
            if (field->IsNull())
                continue;
            if (!m_table->Editing())
                m_table->Edit();
            field->Clear();
            changed = true;
        }
    }
    // Also posts an edit that was already open on entry.
    if (changed || m_table->Editing())
        m_table->Post();
    unit.Commit();
}

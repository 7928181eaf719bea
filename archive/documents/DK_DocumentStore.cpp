/*
 * Keeps document files as compressed blobs in the database and holds the text rules for the names,
 * links and web addresses of a document row. Storing takes two calls: CompressFile writes a work
 * file, then WriteStoredFile streams it into DOKFIL; ExtractStoredFile goes back in one call.
 * CompressFile and ExtractStoredFile report failure by false and oError, WriteStoredFile by an
 * exception. The functions share no state and leave the commit to the owner of the transaction.
 * FoldLinkFolder and LinkPath undo each other only when both get the same server and program
 * folders.
 */
#include "archive/documents/DK_DocumentStore.h"

#include "core/app/CompressFiles.h"
#include "core/language/Translation.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace DocumentStore {

namespace {

// Level 9 with zlib's default window, memory level and strategy: the
// stream begins 78 DA.
constexpr int StoredFileLevel = 9;

QString SavingFailedText(const QString& iReason)
{
    const QString text = TranslateText(QStringLiteral("Beim Speichern ist ein Fehler aufgetreten."));
    return iReason.isEmpty() ? text : text + QLatin1Char('\n') + iReason;
}

// Whether the folder lies at or below the base (compared without case, at a
// folder boundary); the length of the base as given.
bool StartsWithFolder(const QString& iFolder, QString iBase)
{
    // A base of just "/" keeps its slash, or it would become empty and be refused below.
    while (iBase.size() > 1 && (iBase.endsWith(QLatin1Char('/')) || iBase.endsWith(QLatin1Char('\\'))))
        iBase.chop(1);
    if (iBase.trimmed().isEmpty() || !iFolder.startsWith(iBase, Qt::CaseInsensitive))
        return false;
    if (iFolder.size() == iBase.size())
        return true;
    // With the base "/srv/docs" the folder "/srv/docs2" is refused, as the next character is "2",
    // while "/srv/docs/a" is accepted. The last test serves the base "/", where the next character
    // already belongs to a folder name.
    const QChar next = iFolder.at(iBase.size());
    return next == QLatin1Char('/') || next == QLatin1Char('\\') || iBase.endsWith(QLatin1Char('/'));
}

// Trims the base just as StartsWithFolder does, so that the length cut off by FoldLinkFolder
// matches the part that was compared.
QString CutBase(QString iBase)
{
    while (iBase.size() > 1 && (iBase.endsWith(QLatin1Char('/')) || iBase.endsWith(QLatin1Char('\\'))))
        iBase.chop(1);
    return iBase;
}

} // namespace

QStringList Kinds()
{
    return {QStringLiteral("FIL"), QStringLiteral("LNK"), QStringLiteral("WEB"), QStringLiteral("INF")};
}

QStringList KindColumns(const QString& iDOKTYP)
{
    if (iDOKTYP == QLatin1String("FIL"))
        return {QStringLiteral("FILNAM"), QStringLiteral("FILEXT"), QStringLiteral("FILSIZ"), QStringLiteral("KOMSIZ")};
    if (iDOKTYP == QLatin1String("LNK"))
        return {QStringLiteral("LNKNAM"), QStringLiteral("LNKDIR"), QStringLiteral("LNKEXT")};
    if (iDOKTYP == QLatin1String("WEB"))
        return {QStringLiteral("WEBNAM")};
    if (iDOKTYP == QLatin1String("INF"))
        return {QStringLiteral("INFTXT")};
    return {};
}

int KiloBytes(qint64 iBytes)
{
    return iBytes <= 0 ? 0 : int(iBytes / 1024);
}

QString FileExtension(const QString& iFileName)
{
    const QString name = QFileInfo(iFileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // The dot counts as one of the characters: "Brief.docx" gives ".DOCX".
    return name.mid(dot).toUpper().left(FILEXTLength);
}

QString CutFileName(const QString& iFileName, int iLength)
{
    if (iFileName.size() <= iLength)
        return iFileName;
    const qsizetype dot = iFileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype extension = dot < 0 ? 0 : iFileName.size() - dot;
    if (dot <= 0 || extension >= iLength)
        return iFileName.left(iLength);
    // For "Jahresbericht.docx" and length 10 the extension takes 5 characters, which leaves
    // "Jahre" and gives "Jahre.docx". Trimming can make the result shorter than iLength.
    return iFileName.left(iLength - extension).trimmed() + iFileName.mid(dot);
}

int NewDocumentNumber(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select DOKNUM from P_DK00001N(:MANDAT)"),
                              {{QStringLiteral("MANDAT"), iMANDAT}})
        .toInt();
}

bool HasStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM)
{
    // A row whose DOKFIL is null counts as well, though ExtractStoredFile reports it as no stored
    // file.
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_DK00002 where MANDAT = :MANDAT and DOKNUM = :DOKNUM"),
                              {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("DOKNUM"), iDOKNUM}})
               .toInt()
           > 0;
}

void DeleteStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM)
{
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_DK00002 where MANDAT = :MANDAT and DOKNUM = :DOKNUM"),
                {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("DOKNUM"), iDOKNUM}});
}

bool CompressFile(const QString& iSource, const QString& iTarget, QString* oError)
{
    QFile source(iSource);
    source.setObjectName(iSource);
    QFile target(iTarget);
    target.setObjectName(iTarget);
    // The source is opened first, so an unreadable one leaves an existing target untouched.
    if (!source.open(QIODevice::ReadOnly)) {
        if (oError)
            *oError = TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht gelesen werden."), iSource);
        return false;
    }
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (oError)
            *oError = TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iTarget);
        return false;
    }
    // Buffered bytes may fail to reach the disk only at the flush, so it is part of success.
    const bool done = ZlibCompressStream(source, target, StoredFileLevel, oError) && target.flush();
    target.close();
    if (!done)
        QFile::remove(iTarget);
    return done;
}

void WriteStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM, const QString& iStream)
{
    QFile stream(iStream);
    // Checked before the first statement, so an unreadable work file changes nothing in the
    // database.
    if (!stream.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht gelesen werden."), iStream).toStdString());
    const QVariantMap key{{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("DOKNUM"), iDOKNUM}};
    const bool update = HasStoredFile(iTransaction, iMANDAT, iDOKNUM);
    IBSQL sql(iTransaction);
    sql.SetSQL(update ? QStringLiteral("update T_DK00002 set DOKFIL = :DOKFIL where MANDAT = :MANDAT and DOKNUM = :DOKNUM")
                      : QStringLiteral("insert into T_DK00002 (MANDAT, DOKNUM, DOKFIL) values (:MANDAT, :DOKNUM, :DOKFIL)"));
    sql.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    sql.SetParam(QStringLiteral("DOKNUM"), iDOKNUM);
    // The parameter holds only the address of the open file, so the file must stay open until
    // ExecQuery has run.
    sql.SetParam(QStringLiteral("DOKFIL"), QVariant::fromValue(IBBlobSource{&stream}));
    sql.ExecQuery();
}

bool ExtractStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM, const QString& iTarget,
                       QString* oError)
{
    IBSQL sql(iTransaction);
    // Makes the column value a reference for OpenBlob below, so the content can be read in pieces.
    sql.SetBlobsAsReferences(true);
    sql.SetSQL(QStringLiteral("select DOKFIL from T_DK00002 where MANDAT = :MANDAT and DOKNUM = :DOKNUM"));
    sql.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    sql.SetParam(QStringLiteral("DOKNUM"), iDOKNUM);
    sql.ExecQuery();
    // Tested before the target is opened, so a document without a file leaves an existing target
    // as it was.
    if (!sql.Next() || sql.Value(0).isNull()) {
        if (oError)
            *oError = TranslateText(QStringLiteral("Keine Datei gespeichert."));
        return false;
    }
    const std::unique_ptr<QIODevice> blob = sql.OpenBlob(sql.Value(0));
    blob->setObjectName(QStringLiteral("DOKFIL"));
    QFile target(iTarget);
    target.setObjectName(QFileInfo(iTarget).fileName());
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (oError)
            *oError = SavingFailedText(
                TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iTarget));
        return false;
    }
    QString reason;
    const bool done = ZlibDecompressStream(*blob, target, -1, &reason) && target.flush();
    target.close();
    if (!done) {
        // Opening has already emptied the target, so after a failure an earlier file of that name
        // is gone too.
        QFile::remove(iTarget);
        if (oError)
            *oError = SavingFailedText(reason);
    }
    return done;
}

QString FoldLinkFolder(const QString& iFolder, const QString& iServerFolder, const QString& iProgramFolder)
{
    // With the server folder "/srv/docs/" the folder "/srv/docs/2024" becomes "<<Server>>/2024",
    // and "/srv/docs" becomes "<<Server>>".
    if (!iServerFolder.trimmed().isEmpty() && StartsWithFolder(iFolder, iServerFolder))
        return QStringLiteral("<<Server>>") + iFolder.mid(CutBase(iServerFolder).size());
    if (StartsWithFolder(iFolder, iProgramFolder))
        return QStringLiteral("<<Start>>") + iFolder.mid(CutBase(iProgramFolder).size());
    return iFolder;
}

QString LinkPath(const QString& iLNKDIR, const QString& iLNKNAM, const QString& iServerFolder,
                 const QString& iProgramFolder)
{
    QString path = iLNKDIR;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += iLNKNAM;
    // Replaced after joining, so a fold in LNKNAM counts too. The trimmed base keeps
    // "<<Server>>/2024" from getting two slashes.
    path.replace(QStringLiteral("<<Server>>"), CutBase(iServerFolder), Qt::CaseInsensitive);
    path.replace(QStringLiteral("<<Start>>"), CutBase(iProgramFolder), Qt::CaseInsensitive);
    return path;
}

QUrl WebPageUrl(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        // Strict parsing refuses a malformed mail link instead of repairing it.
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 ? url : QUrl();
    }
    return WebAddressUrl(text);
}

} // namespace DocumentStore

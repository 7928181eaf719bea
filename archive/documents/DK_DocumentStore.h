#pragma once
// The document record of T_DK00001 and its stored file in T_DK00002,
// without a window: the rules of the columns, the stored file's format (one
// zlib stream of the whole file at level 9, nothing before or after it) and
// the statements that write and read it. Files pass through in pieces: a
// file of any size needs no more memory than a few buffers.
#include <QString>
#include <QStringList>

class IBTransaction;
class QUrl;

namespace DocumentStore {

// Column lengths in characters.
constexpr int DOKTXTLength = 50;
constexpr int FILNAMLength = 100;
constexpr int FILEXTLength = 10;
constexpr int LNKNAMLength = 100;
constexpr int LNKDIRLength = 300;
constexpr int WEBNAMLength = 300;
constexpr int KEYLength = 50;

// The kinds: "FIL" stored file, "LNK" link, "WEB" web page, "INF" note.
QStringList Kinds();
// The columns that belong to a kind (FILNAM, FILEXT, FILSIZ, KOMSIZ for
// "FIL"; LNKNAM, LNKDIR, LNKEXT; WEBNAM; INFTXT).
QStringList KindColumns(const QString& iDOKTYP);

// A size in KB: bytes divided by 1024, the remainder dropped.
int KiloBytes(qint64 iBytes);
// The extension of a file name as the record keeps it: the part from the
// last dot of the name (not of a folder), upper case, at most 10
// characters; empty without one.
QString FileExtension(const QString& iFileName);
// The name cut to iLength characters keeping its extension: the part before
// the extension is shortened; a name whose extension alone is too long is
// cut at the end.
QString CutFileName(const QString& iFileName, int iLength);

// A new document number of the tenant (P_DK00001N).
int NewDocumentNumber(IBTransaction* iTransaction, int iMANDAT);
// Whether the document has a stored-file row.
bool HasStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM);
// Deletes the document's stored-file row (when there is one).
void DeleteStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM);

// Compresses the whole file iSource into iTarget as one zlib stream at
// level 9. False with the reason in oError; a partly written target is
// removed.
bool CompressFile(const QString& iSource, const QString& iTarget, QString* oError);
// Writes the compressed file iStream as the document's stored file: updates
// its row, or inserts one. Throws EIBError or std::runtime_error; the
// caller's unit of work keeps the old stream on failure.
void WriteStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM, const QString& iStream);
// Inflates the document's stored file into iTarget (created or replaced).
// False with the reason in oError: no stored file ("Keine Datei
// gespeichert."), a damaged stream, a target that cannot be written; a
// partly written target is removed.
bool ExtractStoredFile(IBTransaction* iTransaction, int iMANDAT, int iDOKNUM, const QString& iTarget,
                       QString* oError);

// A link's folder as the record keeps it: below the server folder
// "<<Server>>" + the rest, else below the program folder "<<Start>>" + the
// rest (compared without regard to case; the server folder is tried first
// and only when it holds a non-blank character).
QString FoldLinkFolder(const QString& iFolder, const QString& iServerFolder, const QString& iProgramFolder);
// The path of a link: LNKDIR + "/" + LNKNAM with every "<<Server>>" and
// "<<Start>>" (any case) replaced by the folders.
QString LinkPath(const QString& iLNKDIR, const QString& iLNKNAM, const QString& iServerFolder,
                 const QString& iProgramFolder);

// The address a web page document opens: http and https addresses (a bare
// host as "http://" + text) and "mailto:" links; anything else (local
// files, other schemes) gives an invalid address.
QUrl WebPageUrl(const QString& iText);

} // namespace DocumentStore

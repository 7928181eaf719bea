#pragma once
// The operations on one open document row that the document windows share:
// taking a file in (stored compressed), writing it out again, taking a link
// in, and emptying the columns of the other kinds. They work on the
// window's dataset of T_DK00001 (filtered to the document, first row
// current), post it and commit retaining; messages go to the user through
// the translation table.
#include <QString>

class IBTable;

class TDocumentRecord {
public:
    explicit TDocumentRecord(IBTable* iTable) : m_table(iTable) {}

    int DOKNUM() const;
    QString DOKTYP() const;

    // Stores the file as the document's file and sets FILSIZ and KOMSIZ;
    // with iNameColumns also DOKTXT and FILNAM (the file's name, cut to the
    // columns keeping the extension) and FILEXT. The file is compressed
    // into a work file first; only a complete stream replaces the stored
    // one, together with the row's columns (all or nothing). A missing
    // source does nothing. False when nothing was stored (after the
    // message).
    bool ImportFile(const QString& iPath, bool iNameColumns = true);
    // Inflates the stored file into iPath, or into a new file of the
    // program's private temporary folder ending in iSuffix when iPath is
    // empty. The file written; empty (after the message) when there is no
    // stored file or writing failed.
    QString ExtractStoredFile(const QString& iPath, const QString& iSuffix = QStringLiteral(".eml"));
    // Takes the link to an existing file in: LNKNAM, LNKDIR (folded into
    // "<<Server>>" or "<<Start>>"), LNKEXT; posted and committed. False when
    // the file does not exist.
    bool ImportLink(const QString& iPath);
    // The file a link points to (the folds replaced).
    QString LinkPath() const;
    // Empties the columns of every kind other than the document's and
    // deletes the stored file of a document that is not of kind "FIL";
    // posted and committed together.
    void ClearOtherKinds();

    // The work file of the compression: "Stream.zip" in the program's
    // private temporary folder (empty when that cannot be made).
    static QString WorkFileName();

private:
    IBTable* m_table;
};

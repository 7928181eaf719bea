#pragma once
// The document maker in place of the word processor's automation: a new
// .docx made from a word-processor template (.docx or .dotx; .doc and .dot
// through LibreOffice's converter where it is installed), with the address
// placeholders filled in the body and in text boxes (never in page headers
// and footers) and the subject put into the document's properties.
#include <QList>
#include <QPair>
#include <QString>

namespace kc::archive {

// One placeholder as written in the document ("<<" + name + ">>") and its
// value.
struct TReplaceText {
    QString OldText;
    QString NewText;
};

// The placeholder of a name: "<<" + its translation + ">>".
QString DocumentPlaceholder(const QString& iName);

// The 32 pairs in the order they are replaced: "Betreff" with the subject,
// then the 31 values of the current address for documents
// (LastAddressValues, in the order of AddressPlaceholders without "Datum").
QList<TReplaceText> DocumentReplaceTexts(const QString& iSubject);

// The program that converts .doc and .dot templates ("soffice" looked up
// on the PATH when empty).
extern QString OfficeConverterProgram;

// Makes the document iTarget (a .docx; an existing file is replaced) from
// the template iTemplate, or a blank document when iTemplate is empty. With
// iReplace not empty the placeholders are replaced, range by range as the
// word processor's search does: a range (the body, each text box) is
// searched for a pair only when its text holds both "<<" and ">>" and the
// pair's placeholder in exactly its case; then every occurrence is replaced
// whatever its case, also when the word processor split it over several
// runs (the replacement takes the look of the run where the placeholder
// begins). The subject property becomes iSubject when it reads exactly the
// placeholder of "Betreff". A .dotx gives a document, not a template.
// On failure false, oError the reason (translated) naming the file, and no
// target is written.
bool MakeDocumentFromTemplate(const QString& iTemplate, const QString& iTarget, const QList<TReplaceText>& iReplace,
                              const QString& iSubject, QString* oError);

// A package (zip) of the given parts (name, content), written anew; false
// and oError on failure.
bool WriteDocumentPackage(const QString& iFile, const QList<QPair<QString, QByteArray>>& iParts, QString* oError);
// One part of a package; false when the package or the part cannot be read.
bool ReadDocumentPackagePart(const QString& iFile, const QString& iPart, QByteArray& oData);

// A file name for a new document in iFolder that no file has yet: the
// subject, else the template's base name, else "Dokument" (translated), with
// characters that a file name cannot hold replaced by "_", then " (2)",
// " (3)" ... until it is free; always ".docx".
QString NewDocumentFileName(const QString& iFolder, const QString& iSubject, const QString& iTemplate);

void ResetTemplateFillerGlobals();

} // namespace kc::archive

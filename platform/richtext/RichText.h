#pragma once
// Rich text of memo fields: RTF as desktop rich edits write it, read into a
// QTextDocument and written back from one. One reader serves the documents
// and the plain text of grids, searches and exports.
//
// A text that does not start with "{\rtf" is plain text (old notes, values
// typed elsewhere) and is taken as it is. Malformed RTF (unbalanced braces,
// cut off) gives as much text as can be read. The reader follows what word
// processors write: code pages (\ansicpg, the fonts' character sets), \uN
// with \ucN, lists of the list tables, field results, tables (nested ones
// too), PNG, JPEG and bitmap pictures; headers, footers, notes and unknown
// destinations are passed over.
#include <QString>
#include <QStringList>

class QByteArray;
class QTextDocument;

// Whether a text is RTF (starts with "{\rtf", leading blanks allowed).
bool IsRtfText(const QString& text);

// Whether a text can be read whole: plain text always; RTF when its groups
// close, the last one at its end. A text cut off or broken reads only in
// part, and what reads only in part must not be written back over it.
bool RtfComplete(const QString& text);

// What reading a rich text into a document cost beyond its text: each
// change of a table's shape (rows or columns added or taken away) makes the
// table go over all its cells again before the next cell is reached, so the
// cells it held after each change are added up here. Kept for the tests that
// guard the reading of long tables against growing as the square of the rows.
struct TRtfReadWork {
    qint64 TableCellsVisited = 0;
};

// Replaces the document's contents with the rich text (or the plain text);
// with work, adds what the reading cost to it.
void RtfToDocument(const QString& rtf, QTextDocument* document, TRtfReadWork* work = nullptr);
void RtfToDocument(const QByteArray& rtf, QTextDocument* document);

// The plain text of a rich text: paragraphs and line breaks as "\n", tabs as
// tab; a text that is not RTF comes back as it is.
QString RtfPlainText(const QString& rtf);

// The document as RTF 1 as word processors read it: font and colour
// tables, paragraphs with alignment and bullets or numbers, bold, italic,
// underline, strike-out, size and colour, tables (also nested ones) and
// pictures (PNG or JPEG). Characters beyond ASCII are written as \'hh of code
// page 1252 or as \uN.
QString DocumentToRtf(const QTextDocument* document);

// The ways a searched word may stand in a stored rich text: as it is, and,
// when it has characters beyond ASCII, as DocumentToRtf writes it (in the
// cases a word is usually typed in). A search through an RTF column looks
// for any of them.
QStringList RtfSearchForms(const QString& word);

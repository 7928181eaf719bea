#pragma once
// Rich text of memo fields: RTF as desktop rich edits write it, read into a
// QTextDocument and written back from one. One reader serves the documents
// and the plain text of grids, searches and exports.
//
// A text that does not start with "{\rtf" is plain text (old notes, values
// typed elsewhere) and is taken as it is. Malformed RTF (unbalanced braces,
// cut off) gives as much text as can be read.
#include <QString>

class QByteArray;
class QTextDocument;

// Whether a text is RTF (starts with "{\rtf", leading blanks allowed).
bool IsRtfText(const QString& text);

// Replaces the document's contents with the rich text (or the plain text).
void RtfToDocument(const QString& rtf, QTextDocument* document);
void RtfToDocument(const QByteArray& rtf, QTextDocument* document);

// The plain text of a rich text: paragraphs and line breaks as "\n", tabs as
// tab; a text that is not RTF comes back as it is.
QString RtfPlainText(const QString& rtf);

// The document as RTF 1: font and colour tables, paragraphs with alignment
// and bullets or numbers, bold, italic, underline, strike-out, size and
// colour; characters beyond ASCII as they are (the text is Unicode), so that
// a search in the database finds words with umlauts.
QString DocumentToRtf(const QTextDocument* document);

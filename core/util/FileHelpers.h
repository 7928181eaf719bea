#pragma once
// Files and folders, text files by their byte-order mark, and plain text as
// HTML: routines without a class of their own, shared by many windows.
#include <QString>
#include <QStringList>

class THTMLBrowser;

// --- files and folders ---------------------------------------------------------

// Copies source over target: false when both names are equal, the source is
// missing, the target's folder is missing or an existing target cannot be
// deleted; else whether the copy succeeded.
bool CopyFileReplace(const QString& iSource, const QString& iTarget);
// The text without the characters " / \ : * ? < > |, trimmed: a file name to
// suggest.
QString ValidFileName(const QString& iText);
// Deletes the plain files of an existing folder (hidden files and subfolders
// stay); failures are ignored.
void ClearFolder(const QString& iFolder);
// False when the folder is missing; else ClearFolder first when asked, then
// whether the (then empty) folder was removed.
bool DeleteFolder(const QString& iFolder, bool iEmptyFirst);
// The folder-choice dialog with a button for new folders, preselecting the
// folder when it exists; true and the chosen folder when confirmed.
bool SelectFolder(const QString& iCaption, QString& ioFolder);
// Opens an existing folder in the desktop's file manager; a missing one is
// reported ("Verzeichnis "%s" ist nicht vorhanden."); nothing for an empty
// name.
void OpenFolder(const QString& iFolder);

// The shell's numbers of the special folders the program asks for.
enum : int { CSIDL_DESKTOP = 0x0000, CSIDL_PERSONAL = 0x0005, CSIDL_APPDATA = 0x001A };
// The path of a special folder by its number: the desktop, the personal
// documents and the application data folder of the user; empty for any other
// number.
QString GetSpecialFolderPath(int iCsidl);

// --- text files ------------------------------------------------------------------

// The byte-order mark of a file: 1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE, 4 UTF-32
// LE, 5 UTF-32 BE, 6 rich text ("{\r"), 0 none (also a missing file or one of
// two bytes or less). A file that exists but cannot be read throws a
// std::runtime_error with a German message. The file is only read.
int GetFileBOM(const QString& iFileName);

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Ansi };
// The encoding to read a text file with: by its byte-order mark; Ansi (the
// rule of DecodeWithoutMark: UTF-8 when valid, else Windows-1252) for a file
// without one, and for rich text.
TTextEncoding GetFileEncoding(const QString& iFileName);
// The bytes of a file read with that encoding (a mark at the start is
// skipped).
QString DecodeText(const QByteArray& iBytes, TTextEncoding iEncoding);
// The lines of a text file read with its encoding (line breaks CR LF, CR or
// LF; a last empty line dropped); throws a std::runtime_error with a German
// message when the file cannot be read.
QStringList ReadTextFileLines(const QString& iFileName);
// Replaces the file with the lines, in UTF-8 with a byte-order mark, each
// ended by CR LF; written aside and put in place only when complete. Throws
// a std::runtime_error with a German message when it cannot be written.
void WriteTextFileLines(const QString& iFileName, const QStringList& iLines);

// --- HTML text -------------------------------------------------------------------

// Plain text as HTML: unless iKeepMarkup, "&", "<", ">" and the double quote
// become references and every line break (CR LF, CR, LF) "<BR>"; always the
// characters U+00A1 to U+00FF become their named references of HTML 4
// ("&iexcl;" to "&yuml;").
QString TextToHTML(const QString& iText, bool iKeepMarkup);

// Shows the HTML text as the browser's document (LoadHTMLLines of one line,
// links left alone).
void LoadHTMLText(THTMLBrowser* iBrowser, const QString& iHTML);
// Shows the lines (joined with line breaks) as the browser's document: the
// browser stops, opens "about:blank", keeps its design mode (the HTML editor
// stays editable) and the lines are written into the fresh document. With
// iOpenLinksInNewWindow every link (href=", any case) gets target="_blank".
void LoadHTMLLines(THTMLBrowser* iBrowser, const QStringList& iLines, bool iOpenLinksInNewWindow);
// The HTML inside the document's body once the browser is no longer busy,
// with the characters U+00A1 to U+00FF as named references and the markup
// kept (TextToHTML); empty without a document.
QString GetHTMLText(THTMLBrowser* iBrowser);

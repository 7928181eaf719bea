/*
 * Gathers the file, folder, text file and HTML work that windows share, in free functions that
 * keep no state between calls. Reading a text file runs from its first bytes through ByteOrderMark
 * to a mark number, through EncodingOfMark to an encoding, and then through DecodeText to the
 * text. Writing uses UTF-8 with a mark, so the reader recognises what the writer produced. The
 * HTML functions load a THTMLBrowser or read it back, and both they and the readers wait for the
 * control to be idle first.
 */
#include "core/util/FileHelpers.h"

#include "core/util/Globals.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/state/Translate.h"
#include "platform/text/TextCodec.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <array>
#include <stdexcept>

// --- files and folders ---------------------------------------------------------

bool CopyFileReplace(const QString& iSource, const QString& iTarget)
{
    // Equal names have to be refused before the deletion below, which would otherwise remove the
    // source itself.
    if (iSource == iTarget || !QFileInfo::exists(iSource) || !QFileInfo(iTarget).absoluteDir().exists())
        return false;
    // QFile::copy does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(iTarget) && !QFile::remove(iTarget))
        return false;
    return QFile::copy(iSource, iTarget);
}

QString ValidFileName(const QString& iText)
{
    static const QString refused = QStringLiteral("\"/\\:*?<>|");
    QString result;
    for (QChar c : iText)
        if (!refused.contains(c))
            result += c;
    // Trimming comes last because dropping a character can expose a blank: "? Plan" becomes "
    // Plan" and then "Plan". A text made up of refused characters gives an empty name, which the
    // caller has to handle.
    return result.trimmed();
}

void ClearFolder(const QString& iFolder)
{
    const QDir dir(iFolder);
    // QDir takes an empty name as the program's working directory, so without this test the files
    // there would be deleted.
    if (iFolder.isEmpty() || !dir.exists())
        return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(entry.absoluteFilePath());
}

bool DeleteFolder(const QString& iFolder, bool iEmptyFirst)
{
    if (iFolder.isEmpty() || !QDir(iFolder).exists())
        return false;
    if (iEmptyFirst)
        ClearFolder(iFolder);
    // rmdir removes only an empty folder, so a subfolder or hidden file that ClearFolder left
    // behind makes the result false.
    return QDir().rmdir(iFolder);
}

bool SelectFolder(const QString& iCaption, QString& ioFolder)
{
    // The empty name needs its own test because QDir reads it as the working directory, which
    // exists; the dialog then starts on the desktop instead.
    const QString start = QDir(ioFolder).exists() && !ioFolder.isEmpty()
                              ? ioFolder
                              : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), iCaption, start);
    // A cancelled dialog returns an empty string, and ioFolder keeps its old value.
    if (chosen.isEmpty())
        return false;
    ioFolder = QDir::toNativeSeparators(chosen);
    return true;
}

void OpenFolder(const QString& iFolder)
{
    const QString folder = iFolder.trimmed();
    if (folder.isEmpty())
        return;
    if (QDir(folder).exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    // The folder is filled in after translation, so the text to be looked up is the same for every
    // folder.
    QMessageBox::information(QApplication::activeWindow(), ProductName,
                             PlatformTr(QStringLiteral("Verzeichnis \"%s\" ist nicht vorhanden.")).replace(QStringLiteral("%s"), folder));
}

QString GetSpecialFolderPath(int iCsidl)
{
    switch (iCsidl) {
    case CSIDL_DESKTOP: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The generic location is the user's data folder without a subfolder for this program; a
    // caller that wants one has to append it.
    case CSIDL_APPDATA: return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    default: return {};
    }
}

// --- text files ------------------------------------------------------------------

namespace {

// Being marked noreturn, it lets callers go on without a return of their own. The message is
// stored as UTF-8, so a handler has to read it back as such.
[[noreturn]] void ThrowUnreadable(const QString& fileName)
{
    throw std::runtime_error(PlatformTr(QStringLiteral("Die Datei %s kann nicht gelesen werden."))
                                 .replace(QStringLiteral("%s"), fileName)
                                 .toStdString());
}

int ByteOrderMark(const QByteArray& head)
{
    // Three bytes are the least that is examined, so a file holding just FF FE counts as unmarked.
    if (head.size() <= 2)
        return 0;
    const auto starts = [&head](std::initializer_list<unsigned char> bytes) {
        // Keeps head.at in range when a three-byte file is compared with a four-byte mark.
        if (head.size() < qsizetype(bytes.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bytes)
            if (static_cast<unsigned char>(head.at(i++)) != b)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return 1;
    // Has to come before the UTF-16 LE test: FF FE 00 00 also begins with FF FE and would be taken
    // for mark 2.
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return 4;
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return 5;
    if (starts({0xFF, 0xFE}))
        return 2;
    if (starts({0xFE, 0xFF}))
        return 3;
    if (starts({0x7B, 0x5C, 0x72}))
        return 6;
    return 0;
}

// Marks 0 and 6 both fall to Ansi, since rich text has no byte-order mark to decode by.
TTextEncoding EncodingOfMark(int mark)
{
    switch (mark) {
    case 1: return TTextEncoding::Utf8;
    case 2: return TTextEncoding::Utf16LE;
    case 3: return TTextEncoding::Utf16BE;
    case 4: return TTextEncoding::Utf32LE;
    case 5: return TTextEncoding::Utf32BE;
    default: return TTextEncoding::Ansi;
    }
}

} // namespace

int GetFileBOM(const QString& iFileName)
{
    QFile file(iFileName);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        ThrowUnreadable(iFileName);
    // Four bytes are enough for the longest mark, so the rest of the file is not read.
    return ByteOrderMark(file.read(4));
}

TTextEncoding GetFileEncoding(const QString& iFileName) { return EncodingOfMark(GetFileBOM(iFileName)); }

QString DecodeText(const QByteArray& iBytes, TTextEncoding iEncoding)
{
    switch (iEncoding) {
    case TTextEncoding::Utf8: return QStringDecoder(QStringDecoder::Utf8).decode(iBytes);
    case TTextEncoding::Utf16LE: return QStringDecoder(QStringDecoder::Utf16LE).decode(iBytes);
    case TTextEncoding::Utf16BE: return QStringDecoder(QStringDecoder::Utf16BE).decode(iBytes);
    case TTextEncoding::Utf32LE: return QStringDecoder(QStringDecoder::Utf32LE).decode(iBytes);
    case TTextEncoding::Utf32BE: return QStringDecoder(QStringDecoder::Utf32BE).decode(iBytes);
    case TTextEncoding::Ansi: break;
    }
    return DecodeWithoutMark(iBytes);
}

QStringList ReadTextFileLines(const QString& iFileName)
{
    QFile file(iFileName);
    if (!file.open(QIODevice::ReadOnly))
        ThrowUnreadable(iFileName);
    const QByteArray bytes = file.readAll();
    const QString text = DecodeText(bytes, EncodingOfMark(ByteOrderMark(bytes.left(4))));
    // Covers a file that holds nothing but its mark; splitting the empty text would give one empty
    // line instead of none.
    if (text.isEmpty())
        return {};
    // CR LF has to be the first alternative, or each such break would be split twice and add an
    // empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Drops just one empty item: "a\n\n" splits into "a", "", "" and returns "a", "".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteTextFileLines(const QString& iFileName, const QStringList& iLines)
{
    // An empty list still writes the three mark bytes, which ReadTextFileLines turns back into an
    // empty list.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : iLines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(iFileName);
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure in any
    // of the three steps leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(PlatformTr(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."))
                                     .replace(QStringLiteral("%s"), iFileName)
                                     .toStdString());
}

// --- HTML text -------------------------------------------------------------------

QString TextToHTML(const QString& iText, bool iKeepMarkup)
{
    // The named references of HTML 4 for U+00A1 to U+00FF, in order.
    static const std::array<const char*, 95> names = {
        "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
        "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34",
        "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
        "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve",
        "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",
        "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",
        "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
        "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    QString result;
    result.reserve(iText.size() + iText.size() / 8);
    for (qsizetype i = 0; i < iText.size(); ++i) {
        const char16_t c = iText.at(i).unicode();
        if (!iKeepMarkup) {
            // Each continue goes on with the next character of the for loop, past the named
            // references below.
            switch (c) {
            case u'&': result += QLatin1String("&amp;"); continue;
            case u'<': result += QLatin1String("&lt;"); continue;
            case u'>': result += QLatin1String("&gt;"); continue;
            case u'"': result += QLatin1String("&quot;"); continue;
            case u'\r':
                // Skips the LF of a CR LF pair so that the pair gives one <BR>, not two.
                if (i + 1 < iText.size() && iText.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                result += QLatin1String("<BR>");
                continue;
            case u'\n': result += QLatin1String("<BR>"); continue;
            default: break;
            }
        }
        // The table starts at U+00A1, so U+00E4 takes index 67, "auml". The no-break space U+00A0
        // lies just below the range and stays a plain character.
        if (c >= 0xA1 && c <= 0xFF)
            result += QLatin1Char('&') + QLatin1String(names[c - 0xA1]) + QLatin1Char(';');
        else
            result += QChar(c);
    }
    return result;
}

void LoadHTMLText(THTMLBrowser* iBrowser, const QString& iHTML)
{
    LoadHTMLLines(iBrowser, QStringList{iHTML}, false);
}

void LoadHTMLLines(THTMLBrowser* iBrowser, const QStringList& iLines, bool iOpenLinksInNewWindow)
{
    iBrowser->Stop();
    iBrowser->WaitWhileBusy();
    // Has to be read before NavigateBlank replaces the document, so that it can be set again once
    // the new text is written.
    const bool designMode = iBrowser->DesignMode();
    // A fresh document in place of the old one (the control stays, so the
    // owner's reference to it stays valid).
    iBrowser->NavigateBlank();
    if (!iBrowser->HasDocument())
        return;
    QStringList lines = iLines;
    if (iOpenLinksInNewWindow) {
        static const QRegularExpression href(QStringLiteral("(href=\")"), QRegularExpression::CaseInsensitiveOption);
        // Puts the attribute in front and keeps the spelling of the match: <a HREF="x"> becomes <a
        // target="_blank" HREF="x">.
        for (QString& line : lines)
            line.replace(href, QStringLiteral("target=\"_blank\" \\1"));
    }
    iBrowser->WriteDocument(lines.join(QLatin1Char('\n')));
    iBrowser->SetDesignMode(designMode);
}

QString GetHTMLText(THTMLBrowser* iBrowser)
{
    iBrowser->WaitWhileBusy();
    if (!iBrowser->HasDocument())
        return {};
    // The markup is kept because the browser already returns HTML; escaping it again would show
    // the tags as text.
    return TextToHTML(iBrowser->BodyInnerHTML(), true);
}

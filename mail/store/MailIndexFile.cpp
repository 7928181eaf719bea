/*
 * Converts the mail index between its text form, lines of TAB-separated fields in a folder and a
 * mail section, and rows in memory, and keeps a journal of changes beside it. One table of fields
 * drives the parsing, the writing, the field names and the value lists of a mail, so all of them
 * share one order. The journal begins with a stamp of the index file it belongs to; once the index
 * file is written anew the stamp differs and the old entries no longer count. The last part works
 * out a user's mail settings and folders and ties the mail globals to the program's reset.
 */
#include "mail/store/MailIndexFile.h"

#include "core/language/Global_Language.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "data/users/UserEditStore.h"
#include "platform/shell/Shell.h"
#include "platform/state/GlobalsReset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

// These three must be defined above MailIndexFileStartValues at the end, which takes them at
// program start: within one source file such objects are set up in the order of their definition.
QString MailSenderName;
QString MailSignatureText;
QString MailSignatureHTML;

QString MailIndexFolderSection() { return QStringLiteral("***** Folder *****"); }
QString MailIndexFileSection() { return QStringLiteral("***** File *****"); }
QString MailIndexEndSection() { return QStringLiteral("***** End *****"); }

namespace {

// A value as one field: TAB and line breaks (and other control characters)
// would shift or split the line.
QString FieldText(const QString& value) { return ReplaceControlChars(value); }

// The locale's short date with a year of four digits, so that the century survives: "dd.MM.yy"
// becomes "dd.MM.yyyy". The test comes first because replacing "yy" in "yyyy" would double it. The
// text therefore depends on the locale in force when it is written.
QString DateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

using TextMember = QString TMailIndexRow::*;
using NumberMember = int TMailIndexRow::*;
using DateMember = QDateTime TMailIndexRow::*;
// Joins several lambdas into one callable, so that std::visit picks the one for the member's type.
// A type without a lambda is a compile error.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The fields of a mail line, in the order of the index file.
struct IndexField {
    // The name is used for the list of field names only; the lines of the file hold no names and
    // go by position. The type of the member decides how a field is read and written.
    const char* name;
    std::variant<TextMember, NumberMember, DateMember> member;
};
// The order is the file format. A field moved or inserted in the middle would make existing lines
// load into the wrong members, while one added at the end is simply absent from shorter lines.
const IndexField IndexFields[] = {
    {"EMAFIL", &TMailIndexRow::EMAFIL}, {"EMAFOL", &TMailIndexRow::EMAFOL}, {"EMAUNR", &TMailIndexRow::EMAUNR},
    {"EMASUB", &TMailIndexRow::EMASUB}, {"EMAFRO", &TMailIndexRow::EMAFRO}, {"EMAREC", &TMailIndexRow::EMAREC},
    {"EMACC", &TMailIndexRow::EMACC},   {"EMABCC", &TMailIndexRow::EMABCC}, {"EMADAT", &TMailIndexRow::EMADAT},
    {"EMASIZ", &TMailIndexRow::EMASIZ}, {"EMAATT", &TMailIndexRow::EMAATT}, {"EMACOL", &TMailIndexRow::EMACOL},
    {"EMAPRI", &TMailIndexRow::EMAPRI}, {"EMABEW", &TMailIndexRow::EMABEW}, {"EMAANT", &TMailIndexRow::EMAANT},
    {"EMAWEI", &TMailIndexRow::EMAWEI}, {"EMAARC", &TMailIndexRow::EMAARC}};

} // namespace

QString MailIndexDateText(const QDateTime& iValue)
{
    const QLocale locale;
    QString text = locale.toString(iValue.date(), DateFormat());
    // Midnight is left out, and MailIndexDateValue reads a bare date as midnight, so the value
    // comes back the same. In a German locale 14:07:09 gives "05.03.2024 14:07:09".
    if (iValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + iValue.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QDateTime MailIndexDateValue(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty())
        return QDateTime();
    // ISO 8601, as the index lines of archive files hold it.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}(:\\d{2})?)?$"));
    // Tried first because this form does not depend on the locale. A text of the right shape but
    // with an impossible date, such as month 13, goes on to the other attempts.
    if (iso.match(text).hasMatch()) {
        const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
        if (value.isValid())
            return value;
    }
    const QLocale locale;
    const QString format = DateFormat();
    // Each format has to match the whole text, so the forms with seconds and those without are
    // tried one by one.
    for (const char* time : {" HH:mm:ss", " H:mm:ss", " HH:mm", " H:mm"}) {
        const QDateTime value = locale.toDateTime(text, format + QLatin1String(time));
        if (value.isValid())
            return value;
    }
    const QDate date = locale.toDate(text, format);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    // Another short form of the same order: the date part by the locale's
    // order and separator, the time after the last blank.
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    // The whole text is tried as a date before it is split, since a date may contain blanks
    // itself.
    if (TextToDate(text).isValid())
        return QDateTime(TextToDate(text), QTime(0, 0));
    // "5.3.24 7:05" is split into "5.3.24" and "7:05"; the time fails with seconds and then fits
    // "H:mm". Both halves must be valid, so a date with an unreadable time is not quietly taken as
    // midnight.
    if (blank > 0) {
        const QDate d = TextToDate(text.left(blank).trimmed());
        QTime t = QTime::fromString(text.mid(blank + 1), QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(text.mid(blank + 1), QStringLiteral("H:mm"));
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    return QDateTime();
}

TMailIndexContent ParseMailIndexLines(const QStringList& iLines)
{
    // Lines before the first marker and after the end marker are skipped. The fields are only
    // split here; ParseMailFolderLine and ParseMailIndexLine check and convert them.
    enum { None, Folders, Mails } state = None;
    TMailIndexContent content;
    for (const QString& line : iLines) {
        if (line == MailIndexFolderSection()) {
            state = Folders;
        } else if (line == MailIndexFileSection()) {
            state = Mails;
        } else if (line == MailIndexEndSection()) {
            state = None;
        } else if (state != None) {
            QStringList fields;
            SplitTabString(line, fields);
            (state == Folders ? content.Folders : content.Mails) << fields;
        }
    }
    return content;
}

TMailIndexContent ReadMailIndexFile(const QString& iFileName)
{
    return ParseMailIndexLines(ReadTextFileLines(iFileName));
}

bool ParseMailFolderLine(const QStringList& iFields, TMailFolderLine& oLine)
{
    // Numbers and caption are required, the other two fields optional. Up to here oLine is
    // untouched, but the last check can return false with oLine already filled, so the caller has
    // to go by the result.
    if (iFields.size() < 3 || !IsNumeric(iFields[0]) || !IsNumeric(iFields[1]))
        return false;
    oLine = TMailFolderLine();
    oLine.IDENTI = iFields[0].toInt();
    oLine.PARENT = iFields[1].toInt();
    oLine.FOLCAP = iFields[2];
    oLine.EMANUM = iFields.size() >= 4 && IsNumeric(iFields[3]) ? iFields[3].toInt() : 0;
    oLine.FOLPAT = iFields.size() >= 5 ? iFields[4] : QString();
    // Must come before PARENT is changed below, because -1 is what marks a folder of the top level
    // here.
    oLine.FOLICN = oLine.PARENT == -1 ? 0 : 7;
    if (oLine.PARENT == -1 && oLine.IDENTI < MailFolderNo::ImapBase)
        oLine.PARENT = MailFolderNo::Local;
    // From ImapBase upwards a folder needs an EMANUM other than 0 or a FOLPAT; with neither the
    // line is refused. Lower numbers pass without them.
    return oLine.IDENTI < MailFolderNo::ImapBase || oLine.EMANUM != 0 || !oLine.FOLPAT.isEmpty();
}

QString MailFolderLineText(const TMailFolderLine& iLine)
{
    return JoinTabString({QString::number(iLine.IDENTI), QString::number(iLine.PARENT), FieldText(iLine.FOLCAP),
                          QString::number(iLine.EMANUM), FieldText(iLine.FOLPAT)});
}

TMailIndexRow ParseMailIndexLine(const QStringList& iFields, const QDateTime& iFileTime)
{
    TMailIndexRow row;
    // Stands only when the line ends before EMADAT, the ninth field. If the field is there but
    // unreadable, iFileTime takes its place instead.
    row.EMADAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    // Shorter lines leave the remaining members at their defaults, and fields beyond the table are
    // ignored.
    const qsizetype n = std::min(qsizetype(std::size(IndexFields)), iFields.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& field = iFields[i];
        std::visit(Overloaded{[&](TextMember m) { row.*m = field; },
                              [&](NumberMember m) {
                                  // Text that is no number leaves the member's default instead of
                                  // spoiling the whole line.
                                  if (IsNumeric(field))
                                      row.*m = field.toInt();
                              },
                              [&](DateMember m) {
                                  const QDateTime date = MailIndexDateValue(field);
                                  row.*m = date.isValid() ? date : iFileTime;
                              }},
                   IndexFields[i].member);
    }
    return row;
}

QString MailIndexLine(const TMailIndexRow& iRow, bool iIsoDate)
{
    QStringList fields;
    // Takes every field in table order, so ParseMailIndexLine finds each at the same position.
    // Texts lose their control characters on the way: a TAB in a subject would push all later
    // fields one place on.
    for (const IndexField& f : IndexFields)
        fields << std::visit(Overloaded{[&](TextMember m) { return FieldText(iRow.*m); },
                                        [&](NumberMember m) { return QString::number(iRow.*m); },
                                        [&](DateMember m) {
                                            return iIsoDate ? (iRow.*m).toString(Qt::ISODate)
                                                            : MailIndexDateText(iRow.*m);
                                        }},
                             f.member);
    return JoinTabString(fields);
}

const QStringList& MailIndexFieldNames()
{
    // Built at the first call and then shared, so the returned reference stays valid. Entry i
    // names value i of MailIndexRowValues.
    static const QStringList names = [] {
        QStringList list;
        for (const IndexField& f : IndexFields)
            list << QString::fromLatin1(f.name);
        return list;
    }();
    return names;
}

QVariantList MailIndexRowValues(const TMailIndexRow& iRow)
{
    QVariantList values;
    // One generic lambda is enough here, since QVariant takes text, number and date alike.
    for (const IndexField& f : IndexFields)
        values << std::visit([&](auto m) { return QVariant(iRow.*m); }, f.member);
    return values;
}

TMailIndexRow MailIndexRowFromValues(const QVariantList& iValues)
{
    TMailIndexRow row;
    // Counterpart of MailIndexRowValues and bound to the same order. Missing values leave the
    // defaults; unlike with a parsed line, no substitute is set for a missing or invalid date.
    const qsizetype n = std::min(qsizetype(std::size(IndexFields)), iValues.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant& v = iValues[i];
        std::visit(Overloaded{[&](TextMember m) { row.*m = v.toString(); },
                              [&](NumberMember m) { row.*m = v.toInt(); },
                              [&](DateMember m) { row.*m = v.toDateTime(); }},
                   IndexFields[i].member);
    }
    return row;
}

void WriteMailIndexFile(const QString& iFileName, const QString& iBackupFileName, const TMailIndexContent& iContent)
{
    // The copy must be made before the write, while the file still holds the previous state. At
    // the very first write there is nothing to save.
    if (QFileInfo::exists(iFileName))
        CopyFileReplace(iFileName, iBackupFileName);
    QStringList lines;
    // Takes FolderLines and MailLines, whereas parsing fills Folders and Mails. Content that was
    // read must therefore be turned into lines again, or both sections are written empty.
    lines << MailIndexFolderSection() << iContent.FolderLines << MailIndexFileSection() << iContent.MailLines
          << MailIndexEndSection();
    WriteTextFileLines(iFileName, lines);
}

// --- journal ---------------------------------------------------------------------

namespace {
// The first line of a journal, starting with the UTF-8 byte order mark. It is compared byte for
// byte, so any change to its text makes existing journals count as foreign.
QByteArray JournalHead(const QString& iIndexFileName)
{
    return "\xEF\xBB\xBF***** Journal " + MailIndexFileStamp(iIndexFileName).toLatin1() + " *****\r\n";
}
} // namespace

QString MailIndexFileStamp(const QString& iIndexFileName)
{
    // Every write makes a new file (written aside, then renamed): its
    // number in the file system tells the states apart.
    struct stat st {};
    // A missing index file has a stamp too, so a journal can be kept before the first index file
    // is written.
    if (::stat(QFile::encodeName(iIndexFileName).constData(), &st) != 0)
        return QStringLiteral("none");
    return QStringLiteral("%1-%2.%3-%4")
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(qlonglong(st.st_size));
}

void AppendMailIndexJournal(const QString& iJournalFileName, const QString& iIndexFileName, const QStringList& iLines)
{
    const QByteArray head = JournalHead(iIndexFileName);
    QFile file(iJournalFileName);
    bool current = false;
    if (file.open(QIODevice::ReadOnly)) {
        // The length limit keeps a foreign file without line ends from being read whole; anything
        // longer than the head differs from it anyway.
        current = file.readLine(head.size() + 1) == head;
        file.close();
    }
    // A journal for another state of the index file is truncated and begun again with a new head;
    // a current one is only added to.
    QByteArray bytes = current ? QByteArray() : head;
    for (const QString& line : iLines)
        bytes += line.toUtf8() + "\r\n";
    // The order matters: all bytes written, Qt's buffer handed to the system, then fsync to get
    // them onto the disk. The caller may count the change as recorded only when no exception
    // comes.
    if (!file.open(current ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size() || !file.flush() || ::fsync(int(file.handle())) != 0)
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iJournalFileName)
                .toStdString());
}

QList<QStringList> ReadMailIndexJournal(const QString& iJournalFileName, const QString& iIndexFileName)
{
    QList<QStringList> result;
    QFile file(iJournalFileName);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray head = JournalHead(iIndexFileName);
    // Entries made for another state of the index file are not returned, as they would be applied
    // to rows they were not written for. The caller gets an empty list, the same as without a
    // journal.
    if (file.readLine(head.size() + 1) != head)
        return result;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith("\r\n"))
            break; // cut off by a crash
        QStringList fields;
        // The two bytes removed are the line end. Entries come back in the order they were
        // appended, so a later change to the same mail follows the earlier one.
        SplitTabString(QString::fromUtf8(line.chopped(2)), fields);
        result << fields;
    }
    return result;
}

// --- parameters ------------------------------------------------------------------

TMailParams CalcMailParams(const QString& iUser, const kc::data::TUserRow& iRow)
{
    TMailParams p;
    // All four texts must match, after trimming and without regard to case. The sender name then
    // stays empty, as it does for a user without first and last name.
    const bool administrator = iUser.trimmed().toUpper() == QLatin1String("SYSDBA")
                               && iRow.FirstName.trimmed().toUpper() == QLatin1String("SQL")
                               && iRow.MiddleName.trimmed().toUpper() == QLatin1String("SERVER")
                               && iRow.LastName.trimmed().toUpper() == QLatin1String("ADMINISTRATOR");
    QString first = iRow.FirstName;
    QString last = iRow.LastName;
    // Blanks inside a name go too, so "Mary Ann" becomes "MaryAnn" and the blank added below is
    // the one between first and last name.
    first.remove(QLatin1Char(' '));
    last.remove(QLatin1Char(' '));
    if (!administrator && !(first.isEmpty() && last.isEmpty()))
        p.SenderName = first + QLatin1Char(' ') + last;
    QString folder = iRow.EMADIR;
    folder.replace(QLatin1String("<<Start>>"), ProgramFolder, Qt::CaseInsensitive);
    folder.replace(QLatin1String("<<Personal>>"), DocumentsFolder, Qt::CaseInsensitive);
    folder = QDir::fromNativeSeparators(folder);
    // An empty setting and one that names no existing folder both lead to the default. Whether the
    // default exists is not checked here.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = DocumentsFolder + QStringLiteral("/kelmar_cm/EMail");
    p.Folder = folder;
    p.SignatureText = iRow.EMASTX;
    p.SignatureHTML = iRow.EMASHT;
    return p;
}

void CreateMailFolders(const QString& iFolder)
{
    if (iFolder.isEmpty())
        return;
    // mkdir makes one level only, so the parent must exist and the mail folder has to come before
    // its subfolders. For a folder that is already there it just returns false, which makes
    // repeated calls harmless.
    QDir().mkdir(iFolder);
    for (const char* sub : {"Database", "Text", "Log"})
        QDir().mkdir(iFolder + QLatin1Char('/') + QLatin1String(sub));
}

namespace {
// Remembers the values the three globals have at program start, for ResetMailParams to put back.
const kc::platform::TStartValues MailIndexFileStartValues(MailSenderName, MailSignatureText, MailSignatureHTML);
void ResetMailParams() { MailIndexFileStartValues.Restore(); }
// The variable exists so that the registration runs during program start, without a call from
// elsewhere.
const bool MailIndexFileResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailParams);
}

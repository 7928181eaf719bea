#include "mail/store/MailIndexFile.h"

#include "core/language/Global_Language.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "data/users/UserEditStore.h"
#include "platform/shell/Shell.h"
#include "platform/state/GlobalsReset.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <stdexcept>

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

QString DateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

QString MailIndexDateText(const QDateTime& iValue)
{
    const QLocale locale;
    QString text = locale.toString(iValue.date(), DateFormat());
    if (iValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + iValue.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QDateTime MailIndexDateValue(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty())
        return QDateTime();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    QDate date = QLocale().toDate(datePart, DateFormat());
    if (!date.isValid())
        date = TextToDate(datePart);
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

TMailIndexContent ParseMailIndexLines(const QStringList& iLines)
{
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
    if (iFields.size() < 3 || !IsNumeric(iFields[0]) || !IsNumeric(iFields[1]))
        return false;
    oLine = TMailFolderLine();
    oLine.IDENTI = iFields[0].toInt();
    oLine.PARENT = iFields[1].toInt();
    oLine.FOLCAP = iFields[2];
    oLine.EMANUM = iFields.size() >= 4 && IsNumeric(iFields[3]) ? iFields[3].toInt() : 0;
    oLine.FOLPAT = iFields.size() >= 5 ? iFields[4] : QString();
    oLine.FOLICN = oLine.PARENT == -1 ? 0 : 7;
    if (oLine.PARENT == -1 && oLine.IDENTI < MailFolderNo::ImapBase)
        oLine.PARENT = MailFolderNo::Local;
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
    auto text = [&](int i, QString& target) {
        if (i < iFields.size())
            target = iFields[i];
    };
    auto number = [&](int i, int& target) {
        if (i < iFields.size() && IsNumeric(iFields[i]))
            target = iFields[i].toInt();
    };
    text(0, row.EMAFIL);
    number(1, row.EMAFOL);
    text(2, row.EMAUNR);
    text(3, row.EMASUB);
    text(4, row.EMAFRO);
    text(5, row.EMAREC);
    text(6, row.EMACC);
    text(7, row.EMABCC);
    row.EMADAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    if (iFields.size() > 8) {
        const QDateTime date = MailIndexDateValue(iFields[8]);
        row.EMADAT = date.isValid() ? date : iFileTime;
    }
    number(9, row.EMASIZ);
    number(10, row.EMAATT);
    number(11, row.EMACOL);
    number(12, row.EMAPRI);
    number(13, row.EMABEW);
    text(14, row.EMAANT);
    text(15, row.EMAWEI);
    number(16, row.EMAARC);
    return row;
}

QString MailIndexLine(const TMailIndexRow& iRow)
{
    return JoinTabString({FieldText(iRow.EMAFIL), QString::number(iRow.EMAFOL), FieldText(iRow.EMAUNR),
                          FieldText(iRow.EMASUB), FieldText(iRow.EMAFRO), FieldText(iRow.EMAREC),
                          FieldText(iRow.EMACC), FieldText(iRow.EMABCC), MailIndexDateText(iRow.EMADAT),
                          QString::number(iRow.EMASIZ), QString::number(iRow.EMAATT), QString::number(iRow.EMACOL),
                          QString::number(iRow.EMAPRI), QString::number(iRow.EMABEW), FieldText(iRow.EMAANT),
                          FieldText(iRow.EMAWEI), QString::number(iRow.EMAARC)});
}

void WriteMailIndexFile(const QString& iFileName, const QString& iBackupFileName, const TMailIndexContent& iContent)
{
    if (QFileInfo::exists(iFileName))
        CopyFileReplace(iFileName, iBackupFileName);
    QStringList lines;
    lines << MailIndexFolderSection() << iContent.FolderLines << MailIndexFileSection() << iContent.MailLines
          << MailIndexEndSection();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(iFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iFileName)
                .toStdString());
}

// --- parameters ------------------------------------------------------------------

TMailParams CalcMailParams(const QString& iUser, const kc::data::TUserRow& iRow)
{
    TMailParams p;
    const bool administrator = iUser.trimmed().toUpper() == QLatin1String("SYSDBA")
                               && iRow.FirstName.trimmed().toUpper() == QLatin1String("SQL")
                               && iRow.MiddleName.trimmed().toUpper() == QLatin1String("SERVER")
                               && iRow.LastName.trimmed().toUpper() == QLatin1String("ADMINISTRATOR");
    QString first = iRow.FirstName;
    QString last = iRow.LastName;
    first.remove(QLatin1Char(' '));
    last.remove(QLatin1Char(' '));
    if (!administrator && !(first.isEmpty() && last.isEmpty()))
        p.SenderName = first + QLatin1Char(' ') + last;
    QString folder = iRow.EMADIR;
    folder.replace(QLatin1String("<<Start>>"), ProgramFolder, Qt::CaseInsensitive);
    folder.replace(QLatin1String("<<Personal>>"), DocumentsFolder, Qt::CaseInsensitive);
    folder = QDir::fromNativeSeparators(folder);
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
    QDir().mkdir(iFolder);
    for (const char* sub : {"Database", "Text", "Log"})
        QDir().mkdir(iFolder + QLatin1Char('/') + QLatin1String(sub));
}

namespace {
const kc::platform::TStartValues StartValues(MailSenderName, MailSignatureText, MailSignatureHTML);
void ResetMailParams() { StartValues.Restore(); }
const bool ResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailParams);
}

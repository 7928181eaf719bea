#include "organizer/todo/UN_ToDo.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/Shell.h"

#include <QLocale>

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString Line(const char* iCaption, const QString& iValue)
{
    return TranslateText(QString::fromUtf8(iCaption)) + QStringLiteral(": ") + iValue;
}
} // namespace

QString ToDoMailText(const TToDoMailFacts& iFacts)
{
    // An invalid date gives an empty value, so the caption stays in the mail with nothing after
    // it.
    const QString due = iFacts.ERLDAT.isValid() ? QLocale().toString(iFacts.ERLDAT, QLocale::ShortFormat) : QString();
    return Line("Erstellt von", iFacts.Creator) + CRLF + CRLF + Line("Text", iFacts.AUFTXT) + CRLF
        + Line("Thema", iFacts.AUTTXT) + CRLF + Line("Erledigt bis", due) + CRLF + CRLF + Line("Info", QString())
        + CRLF + iFacts.Note;
}

void SendToDoMail(int iAUFNUM)
{
    if (!UserINFSEN)
        return;
    IBTransaction* tr = MainConnector.Transaction;
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select SYSUSR, AUFTXT, AUTTXT, ERLDAT, ISERLE, NOTTXT from T_TD00001 "
                            "where MANDAT = :M and AUFNUM = :A"));
    q.SetParam(QStringLiteral("M"), CurrentMANDAT);
    q.SetParam(QStringLiteral("A"), iAUFNUM);
    q.ExecQuery();
    if (!q.Next()) {
        q.Close();
        return;
    }
    // The row is kept before the query closes. Its positions follow the select list, from 0 for
    // SYSUSR to 4 for ISERLE and 5 for NOTTXT.
    const QVariantList row = q.Row();
    q.Close();
    const QString assignee = row.at(0).toString();
    if (assignee == MainConnector.User || row.at(4).toString() == QLatin1String("T"))
        return;
    IBSQL u(tr);
    u.SetSQL(QStringLiteral("select INFREC, EMAADR from T_UR00001 where SYSUSR = :U"));
    u.SetParam(QStringLiteral("U"), assignee);
    u.ExecQuery();
    const bool found = u.Next();
    const QVariantList user = found ? u.Row() : QVariantList();
    u.Close();
    // The test of found comes first because user is empty without a row and must not be indexed
    // then. A null address reads as an empty string and fails the test for '@'.
    if (!found || user.at(0).toString() != QLatin1String("T") || !user.at(1).toString().contains(QLatin1Char('@')))
        return;
    const QString address = user.at(1).toString().trimmed();
    const QString subject = TranslateText(QStringLiteral("Neue Aufgabe"));
    const QString text = ToDoMailText({MainConnector.User, row.at(1).toString(), row.at(2).toString(),
                                       row.at(3).toDateTime(), RichTextToPlainText(row.at(5).toString())});
    if (SettingMailUseInternal) {
        Services::Mail().ShowNewMail(address, QString(), QString(), subject, text, true);
        return;
    }
    if (!ShellOpenUrl(MailToUrl(address, subject, text)))
        ShowMessage(TranslateFormatValue(QStringLiteral("\"%s\" konnte nicht geöffnet werden."), address));
}

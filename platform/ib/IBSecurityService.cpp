/*
 * Manages server accounts by reading SEC$USERS and by running create, alter and drop user
 * statements over the connection in Database. Activate has to succeed first, since the list,
 * lookup and change methods begin with CheckActive and throw without it. Changes take their input
 * from the account fields and the stored password, become one SQL text and go through RunDDL. Each
 * operation runs in a transaction of its own, so nothing stays open between calls.
 */
#include "platform/ib/IBSecurityService.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"
#include "platform/state/Translate.h"

namespace {

// An account name in DDL: a delimited identifier, so that any name the
// server could hold is taken as a name and nothing else.
QString QuotedAccount(const QString& name)
{
    // Normalised before the test, so a name of blanks alone is refused too. A delimited identifier
    // is case-sensitive, hence the upper case: " anna " has to become ANNA to match the stored
    // account.
    const QString n = IBAccountName(name);
    if (n.isEmpty())
        throw EIBError(PlatformTr(QStringLiteral("Name darf nicht leer sein.")));
    return IBQuotedIdentifier(n);
}

TIBUserInfo ReadUser(IBSQL& q)
{
    // Reads by position, so the order here must stay that of the columns in SelectUsers.
    TIBUserInfo u;
    u.UserName = q.Value(0).toString().trimmed();
    u.FirstName = q.Value(1).toString();
    u.MiddleName = q.Value(2).toString();
    u.LastName = q.Value(3).toString();
    return u;
}

const char* const SelectUsers =
    "select SEC$USER_NAME, SEC$FIRST_NAME, SEC$MIDDLE_NAME, SEC$LAST_NAME from SEC$USERS";

} // namespace

QString IBAccountName(const QString& name) { return name.trimmed().toUpper(); }

IBSecurityService::IBSecurityService(QObject* parent) : QObject(parent) {}

IBSecurityService::~IBSecurityService() { m_password.fill(QLatin1Char(' ')); }

void IBSecurityService::Activate()
{
    // Reset first, so that a failed repeat activation leaves the service inactive.
    m_active = false;
    if (ServerName.trimmed().isEmpty() || !Database || !Database->Connected())
        throw EIBError(PlatformTr(QStringLiteral("Die Benutzerverwaltung des Datenbankservers ist nicht erreichbar.")));
    // The server answers with the accounts it shows this user; a failure here
    // means the user administration cannot be used at all.
    IBTransaction tr;
    tr.SetDefaultDatabase(Database);
    IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from SEC$USERS"));
    tr.Commit();
    m_active = true;
}

void IBSecurityService::Deactivate() { m_active = false; }

void IBSecurityService::CheckActive() const
{
    if (!m_active)
        throw EIBError(PlatformTr(QStringLiteral("Die Benutzerverwaltung des Datenbankservers ist nicht erreichbar.")));
}

void IBSecurityService::SetPassword(const QString& password)
{
    m_password = password;
    // Set even for an empty text: ModifyUser then throws, whereas after ClearPassword it leaves
    // the password as it is.
    m_hasPassword = true;
}

void IBSecurityService::ClearPassword()
{
    m_password.fill(QLatin1Char(' '));
    m_password.clear();
    m_hasPassword = false;
}

void IBSecurityService::ClearParams()
{
    UserName.clear();
    FirstName.clear();
    MiddleName.clear();
    LastName.clear();
    ClearPassword();
}

QList<TIBUserInfo> IBSecurityService::DisplayUsers()
{
    CheckActive();
    IBTransaction tr;
    tr.SetDefaultDatabase(Database);
    tr.StartTransaction();
    QList<TIBUserInfo> users;
    {
        // The inner block destroys the statement, and with it the cursor, before the commit.
        IBSQL q(&tr);
        q.SetSQL(QString::fromLatin1(SelectUsers) + QStringLiteral(" order by SEC$USER_NAME"));
        q.ExecQuery();
        while (q.Next())
            users << ReadUser(q);
    }
    tr.Commit();
    return users;
}

std::optional<TIBUserInfo> IBSecurityService::DisplayUser(const QString& name)
{
    CheckActive();
    IBTransaction tr;
    tr.SetDefaultDatabase(Database);
    tr.StartTransaction();
    std::optional<TIBUserInfo> user;
    {
        IBSQL q(&tr);
        q.SetSQL(QString::fromLatin1(SelectUsers) + QStringLiteral(" where SEC$USER_NAME = :NAME"));
        q.SetParam(QStringLiteral("NAME"), IBAccountName(name));
        q.ExecQuery();
        // No row leaves the optional empty, which is not an error.
        if (q.Next())
            user = ReadUser(q);
    }
    tr.Commit();
    return user;
}

QString IBSecurityService::NameClauses() const
{
    // Starts with a blank so it can be appended directly. Anna, no middle name and Berg give:
    // firstname 'Anna' middlename '' lastname 'Berg'.
    return QStringLiteral(" firstname ") + IBQuotedStr(FirstName) + QStringLiteral(" middlename ")
           + IBQuotedStr(MiddleName) + QStringLiteral(" lastname ") + IBQuotedStr(LastName);
}

void IBSecurityService::RunDDL(const QString& sql)
{
    IBTransaction tr;
    tr.SetDefaultDatabase(Database);
    tr.StartTransaction();
    try {
        IBSQL::Exec(&tr, sql);
        tr.Commit();
    } catch (...) {
        // A failure may come after the transaction has ended, so it is checked before the
        // rollback; the caller still gets the original exception.
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

void IBSecurityService::AddUser()
{
    CheckActive();
    if (!m_hasPassword || m_password.isEmpty())
        throw EIBError(PlatformTr(QStringLiteral("Passwort darf nicht leer sein.")));
    RunDDL(QStringLiteral("create user ") + QuotedAccount(UserName) + QStringLiteral(" password ")
           + IBQuotedStr(m_password) + NameClauses());
}

void IBSecurityService::ModifyUser()
{
    CheckActive();
    QString sql = QStringLiteral("alter user ") + QuotedAccount(UserName);
    if (m_hasPassword) {
        if (m_password.isEmpty())
            throw EIBError(PlatformTr(QStringLiteral("Passwort darf nicht leer sein.")));
        sql += QStringLiteral(" password ") + IBQuotedStr(m_password);
    }
    // The three names are written each time, even when empty, so a caller changing only the
    // password must first fill in the current names.
    RunDDL(sql + NameClauses());
}

void IBSecurityService::DeleteUser()
{
    CheckActive();
    RunDDL(QStringLiteral("drop user ") + QuotedAccount(UserName));
}

#include "support/DbFixture.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QFile>
#include <QtTest>

namespace KcTest {

QString TemplateDatabase()
{
    const QString t = qEnvironmentVariable("KC_TEMPLATE_DB");
    if (t.isEmpty() || !QFile::exists(t))
        qFatal("KC_TEMPLATE_DB does not name the built template database");
    return t;
}

void CreateNumberedTable(IBTransaction* tr, int count, const QString& name)
{
    IBSQL::Exec(tr, QStringLiteral("create table %1 (ID integer not null primary key, NAME varchar(20))").arg(name));
    tr->CommitRetaining();
    IBSQL::Exec(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %2) do begin "
                                   "insert into %1 values (:i, 'Zeile ' || :i); i = i + 1; end end")
                        .arg(name)
                        .arg(count));
    tr->CommitRetaining();
}

TestDatabase::TestDatabase()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    m_file = m_dir->filePath(QStringLiteral("kelmar_cm.FB"));
    if (!QFile::copy(TemplateDatabase(), m_file))
        qFatal("cannot copy the template database");
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    m_db = Connect();
    m_tr = std::make_unique<IBTransaction>();
    m_tr->SetDefaultDatabase(m_db.get());
    m_tr->StartTransaction();
}

TestDatabase::~TestDatabase()
{
    m_tr.reset();
    m_db.reset();
}

std::unique_ptr<IBDatabase> TestDatabase::Connect(const QString& user) const
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = m_file;
    db->Params.insert(QStringLiteral("user_name"), user);
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db->Open();
    return db;
}

bool ServerDatabase::Available() { return !qEnvironmentVariableIsEmpty("KC_FB_SERVER"); }
QString ServerDatabase::Host() { return qEnvironmentVariable("KC_FB_SERVER"); }
QString ServerDatabase::Password() { return qEnvironmentVariable("KC_FB_PASSWORD"); }

ServerDatabase::ServerDatabase()
{
    // The server runs as its own user: the folder and file must be open to it.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kc-server-db-XXXXXX"));
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                             | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup
                                             | QFile::WriteGroup | QFile::ExeGroup);
    m_file = m_dir->filePath(QStringLiteral("kelmar_cm.FB"));
    if (!QFile::copy(TemplateDatabase(), m_file))
        qFatal("cannot copy the template database");
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther
                                      | QFile::ReadGroup | QFile::WriteGroup);
    m_connect = Host() + QLatin1Char(':') + m_file;
}

ServerDatabase::~ServerDatabase() = default;

std::unique_ptr<IBDatabase> ServerDatabase::Connect(const QString& user, const QString& password) const
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = m_connect;
    db->Params.insert(QStringLiteral("user_name"), user);
    db->Params.insert(QStringLiteral("password"), password.isEmpty() ? Password() : password);
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db->Open();
    return db;
}

} // namespace KcTest

#include "support/DbFixture.h"
#include "support/PreparedDatabase.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/QuitSignals.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtTest>
#include <firebird/Interface.h>

namespace KcTest {

namespace {

// Switches off the synchronous writes of a database file (as "gfix -write
// async" does, through the attach that the engine takes the switch from):
// a test database never has to outlive a crash of the machine, and a
// synchronous write per changed page had the tests wait on the disk for
// most of their time. A process that ends, or is ended, still leaves every
// committed page in the file.
void WriteAsync(const QString& file)
{
    Firebird::IMaster* master = IBClient::Master();
    Firebird::IStatus* status = master->getStatus();
    Firebird::CheckStatusWrapper st(status);
    Firebird::IXpbBuilder* dpb = IBClient::Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    Firebird::IProvider* provider = master->getDispatcher();
    const QByteArray name = file.toUtf8();
    Firebird::IAttachment* att =
        provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The client took the quit signals, as on every attach of the program.
    TQuitSignals::Reclaim();
    const bool failed = st.getState() & Firebird::IStatus::STATE_ERRORS;
    if (att)
        att->detach(&st);
    provider->release();
    dpb->dispose();
    status->dispose();
    if (failed)
        qFatal("cannot switch off the synchronous writes of %s", qPrintable(file));
}

// The folder of the files made once per test process.
QString ProcessFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kc-test-templates-XXXXXX"));
    if (!dir.isValid())
        qFatal("cannot make a folder for the test's templates");
    return dir.path();
}

// The file the fixtures copy for each file KC_TEMPLATE_DB has named.
QHash<QString, QString>& Copies()
{
    static QHash<QString, QString> copies;
    return copies;
}

} // namespace

QString TemplateDatabase()
{
    const QString t = qEnvironmentVariable("KC_TEMPLATE_DB");
    if (t.isEmpty() || !QFile::exists(t))
        qFatal("KC_TEMPLATE_DB does not name the built template database");
    // What the fixtures copy: the file named, copied once per test process
    // with the synchronous writes off.
    QString copy = Copies().value(t);
    if (copy.isEmpty()) {
        copy = ProcessFolder() + QStringLiteral("/%1-%2").arg(Copies().size()).arg(QFileInfo(t).fileName());
        if (!QFile::copy(t, copy))
            qFatal("cannot copy the template database");
        WriteAsync(copy);
        Copies().insert(t, copy);
        Copies().insert(copy, copy);
    }
    return copy;
}

QString PreparedDatabase(Preparation iPrepare)
{
    // By template (the delivered database may be prepared too) and preparation.
    static QHash<QPair<QString, quintptr>, QString> files;
    const auto key = qMakePair(TemplateDatabase(), quintptr(iPrepare));
    QString file = files.value(key);
    if (file.isEmpty()) {
        static int count = 0;
        file = ProcessFolder() + QStringLiteral("/prepared-%1.FB").arg(++count);
        TestDatabase db;
        iPrepare(db);
        db.Transaction()->Commit();
        // The last connection closed, the engine has written the file.
        db.Database()->Close();
        if (!QFile::copy(db.FileName(), file))
            qFatal("cannot keep the prepared database");
        files.insert(key, file);
        // Copied as it is when it becomes the template.
        Copies().insert(file, file);
    }
    return file;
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

qint64 IndexedReads(IBDatabase* db, const QString& table)
{
    IBTransaction monitor;
    monitor.SetDefaultDatabase(db);
    monitor.StartTransaction();
    IBSQL q(&monitor);
    q.SetSQL(QStringLiteral("select coalesce(sum(R.MON$RECORD_IDX_READS), 0) from MON$ATTACHMENTS A "
                            "join MON$TABLE_STATS T on T.MON$STAT_ID = A.MON$STAT_ID "
                            "join MON$RECORD_STATS R on R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                            "where A.MON$ATTACHMENT_ID = current_connection and T.MON$TABLE_NAME = :TABLE"));
    q.SetParam(QStringLiteral("TABLE"), table);
    q.ExecQuery();
    const qint64 reads = q.Next() ? q.Value(0).toLongLong() : -1;
    q.Close();
    monitor.Commit();
    return reads;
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

std::unique_ptr<IBDatabase> OpenDatabaseFile(const QString& file, const QString& user)
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = file;
    db->Params.insert(QStringLiteral("user_name"), user);
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db->Open();
    return db;
}

std::unique_ptr<IBDatabase> TestDatabase::Connect(const QString& user) const { return OpenDatabaseFile(m_file, user); }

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

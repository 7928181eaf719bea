#pragma once
// Database fixtures: a private copy of the delivered database for one test
// program (embedded engine), and a copy reached through the Firebird server
// for the multi-user paths.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class IBDatabase;
class IBTransaction;

namespace KcTest {

// The template database the build made (KC_TEMPLATE_DB), as the fixtures copy
// it: a copy per test process with the synchronous writes off.
QString TemplateDatabase();

// A table (ID integer key, NAME varchar(20)) of count rows 1, "Zeile 1" ...
void CreateNumberedTable(IBTransaction* tr, int count, const QString& name = QStringLiteral("T_NUM"));
// The rows of the table that the connection db has read through an index so
// far (the database's own count, in a transaction of its own).
qint64 IndexedReads(IBDatabase* db, const QString& table);

// A connection to a database file through the embedded engine, as SYSDBA or
// the user given (the embedded engine checks no password).
std::unique_ptr<IBDatabase> OpenDatabaseFile(const QString& file, const QString& user = QStringLiteral("SYSDBA"));

class TestDatabase {
public:
    // Copies the template and connects as SYSDBA through the embedded engine
    // with the program's transaction policy.
    TestDatabase();
    ~TestDatabase();

    QString FileName() const { return m_file; }
    IBDatabase* Database() const { return m_db.get(); }
    IBTransaction* Transaction() const { return m_tr.get(); }

    // A second, independent connection to the same file, as SYSDBA or the
    // user given (the embedded engine checks no password).
    std::unique_ptr<IBDatabase> Connect(const QString& user = QStringLiteral("SYSDBA")) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    std::unique_ptr<IBDatabase> m_db;
    std::unique_ptr<IBTransaction> m_tr;
};

// The Firebird server that the test command starts (KC_FB_SERVER, e.g.
// "localhost"; password of SYSDBA in KC_FB_PASSWORD). Available() is false
// outside the test command.
class ServerDatabase {
public:
    static bool Available();
    static QString Host();
    static QString Password();

    // Copies the template into a folder the server may use.
    ServerDatabase();
    ~ServerDatabase();

    // "host:path" of the copy.
    QString ConnectString() const { return m_connect; }
    QString FileName() const { return m_file; }
    // A new connection as SYSDBA (or the user given).
    std::unique_ptr<IBDatabase> Connect(const QString& user = QStringLiteral("SYSDBA"),
                                        const QString& password = QString()) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QString m_connect;
};

} // namespace KcTest

#pragma once
// Shared pieces of the data-access tests: the data modules bound to a test
// connection, database users on the test server, and drivers for the modal
// windows and message boxes that the code under test opens.
#include "support/DbFixture.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/services/DB_Events.h"
#include "data/connection/DB_Interbase.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace KcData {

// The four data modules of the tenant as the program makes them, bound to a
// test connection as the logged-in user; no tenant open. Everything goes
// back to no tenant when it is made.
struct DataModules {
    DataModules(IBDatabase* db, IBTransaction* tr, const QString& user = QStringLiteral("SYSDBA"))
    {
        Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
        DB_Interbase_Form = new TDB_Interbase_Form();
        DB_Interbase_Form->SetConnection(db, tr);
        // As the data subsystem's registration connects it.
        DB_Interbase_Form->BuildVisibilityFilters = SetVisibilityFiltersFrom;
        DB_InterbaseLocal_Form = new TDB_InterbaseLocal_Form();
        DB_Events_Form = new TDB_Events_Form();
        MainConnector.Database = db;
        MainConnector.Transaction = tr;
        MainConnector.User = user;
        Reset();
    }
    ~DataModules()
    {
        delete DB_Events_Form;
        delete DB_InterbaseLocal_Form;
        delete DB_Interbase_Form;
        delete Global_DBFunctions_Form;
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }
    DataModules(const DataModules&) = delete;
    DataModules& operator=(const DataModules&) = delete;

    static void Reset()
    {
        CurrentMANDAT = -1;
        CurrentMANDATText.clear();
        MANDATFilter.clear();
        ClearUserRights();
    }
};

// Runs a statement and commits it retaining.
inline void Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    IBSQL::Exec(tr, sql, params);
    tr->CommitRetaining();
}

// Whether the database holds the table (the delivered database lacks those
// of the subsystems that have not landed yet).
inline bool TableExists(IBTransaction* tr, const QString& table)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :T"),
                              {{QStringLiteral("T"), table}})
        .isValid();
}

// A user of the test server for the length of a test, dropped at its end.
// Names are unique (the server's users are shared by all test processes).
class ServerUser {
public:
    ServerUser(const KcTest::ServerDatabase& server, const QString& suffix)
        : m_admin(server.Connect()), m_tr(std::make_unique<IBTransaction>())
    {
        m_tr->SetDefaultDatabase(m_admin.get());
        // A fresh name each time: the server may still know a dropped one.
        static int made = 0;
        Name = QStringLiteral("KC%1%2%3").arg(QCoreApplication::applicationPid()).arg(suffix).arg(++made).toUpper();
        Password = QStringLiteral("pw%1").arg(suffix);
        if (IBSQL::SelectValue(m_tr.get(), QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = :N"),
                               {{QStringLiteral("N"), Name}})
                .toInt()
            > 0)
            RunUserDDL(QStringLiteral("drop user %1").arg(Name));
        RunUserDDL(QStringLiteral("create user %1 password '%2'").arg(Name, Password));
    }
    ~ServerUser()
    {
        try {
            RunUserDDL(QStringLiteral("drop user %1").arg(Name));
        } catch (const std::exception&) {
        }
    }
    // Grants the privileges ("select", "insert, select, update, delete") on
    // the tables or procedures of the list.
    void Grant(const QString& privileges, const QStringList& objects) const
    {
        for (const QString& o : objects)
            Exec(m_tr.get(), QStringLiteral("grant %1 on %2 to %3").arg(privileges, o, Name));
    }
    void GrantExecute(const QStringList& procedures) const
    {
        for (const QString& p : procedures)
            Exec(m_tr.get(), QStringLiteral("grant execute on procedure %1 to %2").arg(p, Name));
    }
    QString Name;
    QString Password;

private:
    // The server applies a change of its users when the transaction ends:
    // a retaining commit would leave a drop undone.
    void RunUserDDL(const QString& sql) const
    {
        IBSQL::Exec(m_tr.get(), sql);
        m_tr->Commit();
    }
    std::unique_ptr<IBDatabase> m_admin;
    std::unique_ptr<IBTransaction> m_tr;
};

// A connection of a server user with the program's transaction.
struct UserConnection {
    UserConnection(const KcTest::ServerDatabase& server, const ServerUser& user)
        : Database(server.Connect(user.Name, user.Password)), Transaction(std::make_unique<IBTransaction>())
    {
        Transaction->SetDefaultDatabase(Database.get());
        Transaction->StartTransaction();
    }
    ~UserConnection()
    {
        Transaction.reset();
        Database.reset();
    }
    std::unique_ptr<IBDatabase> Database;
    std::unique_ptr<IBTransaction> Transaction;
};

// Answers every message box that opens while it lives: a question with the
// next answer given (Yes when none is left), a notice with OK. Keeps the
// text of each box.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts << box->text();
            QAbstractButton* button = box->button(QMessageBox::Ok);
            if (box->button(QMessageBox::Yes))
                button = box->button(m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst());
            button->click();
        });
        m_timer.start(0);
    }
    QStringList Texts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Runs the action on each modal window of the class that opens while it
// lives (once per window), e.g. to fill a dialog and press its OK.
template <class Form>
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(Form*)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible() || m_seen.contains(form))
                return;
            m_seen << form;
            ++Count;
            m_action(form);
        });
        m_timer.start(0);
    }
    int Count = 0;

private:
    std::function<void(Form*)> m_action;
    QList<QPointer<Form>> m_seen;
    QTimer m_timer;
};

} // namespace KcData

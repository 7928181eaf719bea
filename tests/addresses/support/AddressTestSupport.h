#pragma once
// Shared by the address window tests: a private database bound as the main
// connection (SYSDBA, tenant 1 open, the save-on-change hook's transaction)
// with the data services module; everything is unbound again at the end.
#include "support/DbFixture.h"
#include "support/ServiceDoubles.h"

#include "core/util/IBConnector.h"

#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QList>
#include <QStringList>

namespace KcTest {

// The connection as the main connection of the user, tenant 1 open, with the
// data services module; UnbindMainConnection undoes it.
inline void BindMainConnection(IBDatabase* iDatabase, IBTransaction* iTransaction, const QString& iUser)
{
    InstallService<TestLogin>(iTransaction, iUser == QLatin1String("SYSDBA") ? QString() : iUser);
    MainConnector.Database = iDatabase;
    MainConnector.Transaction = iTransaction;
    MainConnector.User = iUser;
    CurrentMANDAT = 1;
    MANDATFilter = QStringLiteral("MANDAT = 1");
    Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
}

inline void UnbindMainConnection()
{
    delete Global_DBFunctions_Form;
    Global_DBFunctions_Form = nullptr;
    MainConnector.Database = nullptr;
    MainConnector.Transaction = nullptr;
}

struct AddressDb : TestDatabase {
    AddressDb() { BindMainConnection(Database(), Transaction(), QStringLiteral("SYSDBA")); }
    ~AddressDb() { UnbindMainConnection(); }
};

// The main connection as another user of the same database, who holds only
// the grants given to him (e.g. a table he may read but not insert into),
// while the object lives. Made before the windows under test, so that it
// goes after them.
class ConnectedAs {
public:
    ConnectedAs(const TestDatabase& iDb, const QString& iUser) : m_database(iDb.Connect(iUser))
    {
        m_transaction.SetDefaultDatabase(m_database.get());
        m_transaction.StartTransaction();
        MainConnector.Database = m_database.get();
        MainConnector.Transaction = &m_transaction;
        InstallService<TestLogin>(&m_transaction);
        MainConnector.User = iUser;
    }

private:
    std::unique_ptr<IBDatabase> m_database;
    IBTransaction m_transaction;
};

// Runs a statement and commits it retaining.
inline void ExecCommitted(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    IBSQL::Exec(tr, sql, params);
    tr->CommitRetaining();
}

// The numbers of the addresses that a condition on T_AD00001 lists, in
// ascending order.
inline QList<int> ListedAddresses(IBTransaction* tr, const QString& condition)
{
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select ADRNUM from T_AD00001 where ") + condition + QStringLiteral(" order by ADRNUM"));
    q.ExecQuery();
    QList<int> numbers;
    while (q.Next())
        numbers << q.Value(0).toInt();
    q.Close();
    return numbers;
}

// The rows of a select as another connection reads them (what was
// committed), the columns of a row joined by "|", null as "null".
inline QStringList CommittedRows(const TestDatabase& iDb, const QString& sql)
{
    auto other = iDb.Connect();
    IBTransaction t;
    t.SetDefaultDatabase(other.get());
    IBSQL q(&t);
    q.SetSQL(sql);
    q.ExecQuery();
    QStringList rows;
    while (q.Next()) {
        QStringList values;
        for (const QVariant& v : q.Row())
            values << (v.isNull() ? QStringLiteral("null") : v.toString());
        rows << values.join(QLatin1Char('|'));
    }
    q.Close();
    return rows;
}

} // namespace KcTest

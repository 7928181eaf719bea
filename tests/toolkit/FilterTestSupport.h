#pragma once
// Shared by the filter tests: a private database as the main connection with
// tenant 1 open, and the keys of the rows that a filter fragment selects.
#include "support/DbFixture.h"

#include "core/IBConnector.h"
#include "core/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantMap>

namespace KcTest {

// Dates and numbers as a German user writes them.
inline void UseGermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

struct FilterDb : TestDatabase {
    FilterDb()
    {
        MainConnector.Database = Database();
        MainConnector.Transaction = Transaction();
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
    }
    ~FilterDb()
    {
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }
    void Exec(const QString& sql, const QVariantMap& params = {})
    {
        IBSQL::Exec(Transaction(), sql, params);
        Transaction()->CommitRetaining();
    }
    // The keys of the table's rows of tenant 1 that the fragment selects,
    // appended as a list window appends it; with an alias the table is
    // queried under it (the fragment then being the alias variant).
    QList<int> Select(const QString& table, const QString& key, const QString& fragment,
                      const QString& alias = QString())
    {
        const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
        IBSQL q(Transaction());
        q.SetSQL(QStringLiteral("select %1%2 from %3 %4 where %1MANDAT = 1%5 order by 1")
                     .arg(a, key, table, alias, fragment));
        q.ExecQuery();
        QList<int> keys;
        while (q.Next())
            keys << q.Value(0).toInt();
        return keys;
    }
};

} // namespace KcTest

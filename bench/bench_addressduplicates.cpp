// The duplicates assistant over a tenant whose addresses are nearly all
// duplicates: 100 000 addresses whose first and last names and business
// e-mail addresses repeat in 5 000 cycles. For each rule the time of the
// database's grouping (emptying and refilling the work table), then the
// assistant's window opening on it (the grouping again, reading the work
// table, the grid).
//
//   bench_addressduplicates [addresses] [database]   (default 100 000)
//
// With a database (a copy of an older build's template, say) the addresses
// are generated into a copy of it instead of the template, so that older
// procedure bodies can be timed beside the current ones.
//
// Release build, both on cores 6 and 7 of a shared machine (14.12.2026),
// 100 000 addresses:
//   the groups sorted as whole rows (before): rule 2 (20 000 addresses in
//   1 000 groups) 71.9 s, rule 1 (100 000 in 5 000) 99.5 s, rule 9 (100 000
//   in 5 000) 90.0 s; the window 58.6 s
//   only hash and number sorted, each key read by its number (now): rule 2
//   7.1 s, rule 1 4.1 s, rule 9 6.0 s; the window 28.8 s, and 24.8 s once
//   its grid takes the rows at once (with 20 000 addresses 10.6 s before,
//   3.2 s after: most of the rest is the database's emptying and grouping)
// The database's hash gives many of these keys one value (5 000 first and
// last names "Vorname n" / "Nachname n": 1 130 values), and such a hash made
// no group: rule 2 found 20 000 of the 100 000 duplicates. With two more
// hashes of the key's parts beside it, a hash of several keys sorted by
// its keys, and the window reading the groups along an index on their
// number, the same run on the same cores (14.12.2026, a busy machine):
//   now: rule 2 (100 000 addresses in 5 000 groups) 16.1 s as the first
//   grouping of the connection, rule 1 7.1 s, rule 9 8.0 s; the work table
//   of the last rule emptied in 0.5 s; the window with rule 2 12.0 s
//   (100 000 rows)
//   the template of before: rule 2 (20 000 in 1 000) 13.4 s, rule 1 4.7 s,
//   rule 9 5.0 s; emptied in 0.3 s; the window 24.4 s (20 000 rows)
// The window runs only the rule it shows (the default 2), once: P_AD00060A
// empties the work table, P_AD00060B groups, the grid reads the groups.
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/import/EX_AddressDuplicate.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

constexpr int GroupSize = 20;

int Generate(const QString& file, int count)
{
    BenchSession s(file);
    BenchInsertAddresses(s.Tr.get(), 1, count);
    // Every address shares its names and business e-mail with 19 others.
    const int groups = std::max(1, count / GroupSize);
    IBSQL::Exec(s.Tr.get(),
                QStringLiteral("update T_AD00001 set VORNAM = 'Vorname ' || mod(ADRNUM, %1), "
                               "NACNAM = 'Nachname ' || mod(ADRNUM, %1), "
                               "EMA_01 = 'person' || mod(ADRNUM, %1) || '@example.org' where MANDAT = 1")
                    .arg(groups));
    s.Tr->Commit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate") {
        QCoreApplication app(argc, argv);
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = std::max(1000, argc > 1 ? QByteArray(argv[1]).toInt() : 100000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file =
        BenchDatabase(dir, count, out, QString(), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (file.isEmpty())
        return 1;

    BenchSession s(file);
    MainConnector.Database = s.Db.get();
    MainConnector.Transaction = s.Tr.get();
    MainConnector.User = QStringLiteral("SYSDBA");
    CurrentMANDAT = 1;
    MANDATFilter = QStringLiteral("MANDAT = 1");

    out << count << " addresses in groups of " << GroupSize << ":\n";
    for (const int rule : {2, 1, 9}) {
        QElapsedTimer t;
        t.start();
        IBSQL::Exec(s.Tr.get(), QStringLiteral("execute procedure P_AD00060A(1)"));
        s.Tr->CommitRetaining();
        IBSQL::Exec(s.Tr.get(), QStringLiteral("execute procedure P_AD00060B(1, :R)"), {{QStringLiteral("R"), rule}});
        s.Tr->CommitRetaining();
        const qint64 grouping = t.elapsed();
        const QList<QVariantList> found = IBSQL::SelectRows(
            s.Tr.get(), QStringLiteral("select count(*), count(distinct MARNUM), sum(iif(MARFLG = 'T', 1, 0)) "
                                       "from T_AD00060 where MANDAT = 1"));
        out << "  rule " << rule << ": grouping " << grouping << " ms (" << found.value(0).value(0).toInt()
            << " addresses in " << found.value(0).value(1).toInt() << " groups, " << found.value(0).value(2).toInt()
            << " proposed)\n";
        out.flush();
    }
    {
        // The window as the synchronisation window opens it (default rule),
        // on the work table its last closing left empty.
        QElapsedTimer t;
        t.start();
        IBSQL::Exec(s.Tr.get(), QStringLiteral("execute procedure P_AD00060A(1)"));
        s.Tr->CommitRetaining();
        out << "  emptying the work table of the last rule: " << t.elapsed() << " ms\n";
        t.start();
        auto* form = new TEX_AddressDuplicate_Form;
        const qint64 opened = t.elapsed();
        int rows = 0;
        for (int i = 0; i < form->Grid1->topLevelItemCount(); ++i)
            rows += form->Grid1->topLevelItem(i)->childCount();
        out << "  the window with rule " << form->EditMARTYP->currentIndex() + 1 << ": open " << opened << " ms (" << rows
            << " rows)\n";
        delete form;
    }
    return 0;
}

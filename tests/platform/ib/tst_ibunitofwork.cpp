// The unit of work against a real database: committed work is stored and
// seen by a second connection; work left by an exception or a return without
// commit is undone, while earlier work on the transaction stays; nested
// units; a transaction that was not running.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"

#include <stdexcept>

namespace {

struct WorkDb : KcTest::TestDatabase {
    WorkDb()
    {
        IBSQL::Exec(Transaction(), "create table T_WORK (ID integer not null primary key)");
        Transaction()->CommitRetaining();
    }
    void Insert(int id) { IBSQL::Exec(Transaction(), "insert into T_WORK (ID) values (:ID)", {{"ID", id}}); }
    // The keys as the transaction sees them.
    QList<int> Ids() { return IdsOn(Transaction()); }
    // The keys another workplace sees: committed rows only.
    QList<int> CommittedIds()
    {
        auto other = Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(other.get());
        return IdsOn(&tr);
    }
    static QList<int> IdsOn(IBTransaction* tr)
    {
        QList<int> out;
        IBSQL q(tr);
        q.SetSQL("select ID from T_WORK order by ID");
        q.ExecQuery();
        while (q.Next())
            out << q.Value(0).toInt();
        return out;
    }
};

} // namespace

class TestIBUnitOfWork : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void keepsAllOrNothing_data();
    void keepsAllOrNothing();
    void nestedUnitsCommitWithTheOutermost();
    void startsATransactionThatIsNotRunning();
};

void TestIBUnitOfWork::keepsAllOrNothing_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QList<int>>("seen");
    QTest::addColumn<QList<int>>("committed");
    QTest::newRow("committed") << "commit" << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("exception half way") << "throw" << QList<int>{1} << QList<int>{};
    QTest::newRow("return without commit") << "return" << QList<int>{1} << QList<int>{};
    QTest::newRow("failing statement") << "fail" << QList<int>{1} << QList<int>{};
}

void TestIBUnitOfWork::keepsAllOrNothing()
{
    QFETCH(QString, end);
    QFETCH(QList<int>, seen);
    QFETCH(QList<int>, committed);
    WorkDb db;
    db.Insert(1); // earlier work on the transaction, not yet committed
    const auto work = [&] {
        IBUnitOfWork unit(db.Transaction());
        db.Insert(2);
        if (end == "throw")
            throw std::runtime_error("stopped half way");
        if (end == "return")
            return;
        if (end == "fail")
            db.Insert(2); // a key in use
        db.Insert(3);
        unit.Commit();
    };
    if (end == "throw")
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, work());
    else if (end == "fail")
        QVERIFY_THROWS_EXCEPTION(EIBError, work());
    else
        work();
    QCOMPARE(db.Ids(), seen);
    QCOMPARE(db.CommittedIds(), committed);
    // The transaction goes on.
    db.Insert(4);
    db.Transaction()->CommitRetaining();
    QCOMPARE(db.CommittedIds(), seen + QList<int>{4});
}

void TestIBUnitOfWork::nestedUnitsCommitWithTheOutermost()
{
    WorkDb db;
    {
        IBUnitOfWork outer(db.Transaction());
        db.Insert(1);
        {
            IBUnitOfWork inner(db.Transaction());
            db.Insert(2);
            inner.Commit();
        }
        QCOMPARE(db.CommittedIds(), QList<int>{}); // not yet: the outer one decides
        {
            IBUnitOfWork inner(db.Transaction());
            db.Insert(3);
        } // undone alone
        QCOMPARE(db.Ids(), (QList<int>{1, 2}));
        outer.Commit();
    }
    QCOMPARE(db.CommittedIds(), (QList<int>{1, 2}));
    {
        IBUnitOfWork outer(db.Transaction());
        db.Insert(5);
        IBUnitOfWork inner(db.Transaction());
        db.Insert(6);
        inner.Commit();
    } // the outer one goes without commit: the inner work goes with it
    QCOMPARE(db.Ids(), (QList<int>{1, 2}));
}

void TestIBUnitOfWork::startsATransactionThatIsNotRunning()
{
    WorkDb db;
    db.Transaction()->Commit();
    QVERIFY(!db.Transaction()->InTransaction());
    {
        IBUnitOfWork unit(db.Transaction());
        QVERIFY(db.Transaction()->InTransaction());
        db.Insert(7);
        unit.Commit();
    }
    QCOMPARE(db.CommittedIds(), QList<int>{7});
}

KC_TEST_MAIN(TestIBUnitOfWork)
#include "tst_ibunitofwork.moc"

// The numbering procedures of the delivered database (P_...N): each reads the
// tenant's highest number from the top of a descending index, so that a new
// number costs the same in a tenant of a hundred thousand records as in an
// empty one, and the numbers go on from the highest.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QRegularExpression>
#include <QtTest>

class TestNumbering : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void highestNumberFromAnIndex_data();
    void highestNumberFromAnIndex();
    void everyNumberingProcedureIsListed();
    void numbersGoOnFromTheHighest();
};

namespace {

// The procedures, each with the select it reads the highest number with.
struct TNumbering {
    const char* Procedure;
    const char* Select;
};

const TNumbering Numberings[] = {
    {"P_AD00001N", "select max(ADRNUM) from T_AD00001 where MANDAT = 1"},
    {"P_AT00002N", "select max(IDENTI) from T_AT00002 where MANDAT = 1 and REFTYP = 'ADR'"},
    {"P_AT00003N", "select max(FORNUM) from T_AT00003 where MANDAT = 1 and REFTYP = 'ADR'"},
    {"P_KT00001N", "select max(KONNUM) from T_KT00001 where MANDAT = 1"},
    {"P_KT00010N", "select max(ERGNUM) from T_KT00010 where MANDAT = 1"},
    {"P_CL00001N", "select max(TERNUM) from T_CL00001 where MANDAT = 1"},
    {"P_PJ00001N", "select max(PRJNUM) from T_PJ00001 where MANDAT = 1"},
    {"P_PJ00003N", "select max(PITNUM) from T_PJ00003 where MANDAT = 1"},
    {"P_PJ00010N", "select max(PRJVAR) from T_PJ00010 where MANDAT = 1"},
    {"P_FK00010N", "select max(FAKNUM) from T_FK00010 where MANDAT = 1"},
    {"P_TD00001N", "select max(AUFNUM) from T_TD00001 where MANDAT = 1"},
    {"P_DK00001N", "select max(DOKNUM) from T_DK00001 where MANDAT = 1"},
    {"P_KA00001N", "select max(KALNUM) from T_KA00001 where MANDAT = 1"},
    {"P_TX00001N", "select max(TEXNUM) from T_TX00001 where MANDAT = 1"},
    {"P_FL00001N", "select max(FOLNUM) from T_FL00001 where MANDAT = 1"},
    {"P_ME00001N", "select max(MEMNUM) from T_ME00001 where MANDAT = 1"},
    {"P_AR00001N", "select max(ARTNUM) from T_AR00001 where MANDAT = 1"},
    {"P_FI00001N", "select max(SAINUM) from T_FI00001 where MANDAT = 1"},
    {"P_FI00003N", "select max(KONTEN) from T_FI00003 where MANDAT = 1"},
    {"P_FI00004N", "select max(KONVER) from T_FI00004 where MANDAT = 1"},
    {"P_FI00010N", "select max(TURNUM) from T_FI00010 where MANDAT = 1"},
    {"P_FI00020N", "select max(PAYNUM) from T_FI00020 where MANDAT = 1"},
    {"P_FI00030N", "select max(COSNUM) from T_FI00030 where MANDAT = 1"},
    {"P_MA00001N", "select max(KAMNUM) from T_MA00001 where MANDAT = 1"},
    {"P_MA00002N", "select max(WEINUM) from T_MA00002 where MANDAT = 1 and KAMNUM = 1"},
    {"P_IN00001N", "select max(INTNUM) from T_IN00001 where MANDAT = 1"},
    {"P_UR00004N", "select max(EMANUM) from T_UR00004"},
};

} // namespace

void TestNumbering::highestNumberFromAnIndex_data()
{
    QTest::addColumn<QString>("select");
    for (const TNumbering& n : Numberings)
        QTest::newRow(n.Procedure) << QString::fromLatin1(n.Select);
}

// The plan reads the index in its order (navigation) and the index is a
// descending one: the highest number is its first entry.
void TestNumbering::highestNumberFromAnIndex()
{
    QFETCH(QString, select);
    KcTest::TestDatabase db;
    IBSQL q(db.Transaction());
    q.SetSQL(select);
    const QString plan = q.Plan();
    static const QRegularExpression order(QStringLiteral("ORDER (\\w+)"));
    const QRegularExpressionMatch m = order.match(plan);
    QVERIFY2(m.hasMatch(), qPrintable(plan));
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select RDB$INDEX_TYPE from RDB$INDICES where RDB$INDEX_NAME = :I",
                                {{"I", m.captured(1)}})
                 .toInt(),
             1);
}

void TestNumbering::everyNumberingProcedureIsListed()
{
    KcTest::TestDatabase db;
    QStringList procedures;
    for (const QVariantList& row :
         IBSQL::SelectRows(db.Transaction(), "select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES "
                                             "where trim(RDB$PROCEDURE_NAME) similar to 'P\\_[A-Z]{2}[0-9]{5}N' escape '\\' "
                                             "order by 1"))
        procedures << row.value(0).toString();
    QStringList listed;
    for (const TNumbering& n : Numberings)
        listed << QString::fromLatin1(n.Procedure);
    listed.sort();
    QCOMPARE(procedures, listed);
}

// Through the index the numbers still go on from the tenant's highest one,
// whatever the sequence says, and another tenant's numbers do not count.
void TestNumbering::numbersGoOnFromTheHighest()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT) "
                    "values (1, 500, 'REC', 'VER', 'REC_OFF', current_date)");
    IBSQL::Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT) "
                    "values (2, 9000, 'REC', 'VER', 'REC_OFF', current_date)");
    const int first = IBSQL::SelectValue(tr, "select FAKNUM from P_FK00010N(1)").toInt();
    QCOMPARE(first, 501);
    QCOMPARE(IBSQL::SelectValue(tr, "select FAKNUM from P_FK00010N(1)").toInt(), 502);
}

KC_TEST_MAIN(TestNumbering)
#include "tst_numbering.moc"

// The name search fragments run against a real database: each word must be
// found, the chosen further columns widen the search, and texts holding an
// apostrophe or SQL of their own are searched for, never executed.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "addresses/AD_AddressSearch.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// Each option is one bit, so a data row can combine several in a single int: STELLE | ADRNUM is
// 17.
enum Option { STELLE = 1, NOTICE = 2, ORTTXT = 4, PLZNUM = 8, ADRNUM = 16 };

TAddressSearchOptions Options(int iFlags)
{
    TAddressSearchOptions o;
    // The masked value counts as set when it is not zero. For 17 this gives STELLE and ADRNUM, and
    // the other three stay off.
    o.STELLE = iFlags & STELLE;
    o.NOTICE = iFlags & NOTICE;
    o.ORTTXT = iFlags & ORTTXT;
    o.PLZNUM = iFlags & PLZNUM;
    o.ADRNUM = iFlags & ADRNUM;
    return o;
}

} // namespace

class TestAddressSearch : public QObject {
    Q_OBJECT
private:
    // One database serves all rows of search(), which is possible because the searches only read.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }

    QList<int> Found(const QString& iFilter)
    {
        // The filter is appended to an existing condition, so it must be empty or start with its
        // own "and". The fixed tenant keeps address 7 out of every result, although it has the
        // same name as address 2.
        IBSQL q(tr());
        q.SetSQL(QStringLiteral("select ADRNUM from T_AD00001 where MANDAT = 1") + iFilter
                 + QStringLiteral(" order by ADRNUM"));
        q.ExecQuery();
        QList<int> result;
        while (q.Next())
            result << q.Value(0).toInt();
        q.Close();
        return result;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<KcTest::TestDatabase>();
        // The values go into the statement as SQL text, hence the doubled apostrophe in O''Neill.
        // Address 6 has no name at all and turns up only when the search sets no condition.
        const char* rows[] = {
            "(1, 1, null, null, 'O''Neill Ltd', null, null, null, null, null)",
            "(1, 2, 'Hans', 'Müller', null, null, null, null, null, null)",
            "(1, 3, null, 'Hans-Peter', 'Schmidt AG', null, 'Köln', null, '50667', 'Messe')",
            "(1, 4, null, null, 'Haus 123', null, null, null, null, null)",
            "(1, 6, null, null, null, null, null, null, null, null)",
            "(1, 123, null, 'Zahl', null, 'Berlin', null, 'Leiter', null, null)",
            "(1, 1234, null, 'Zwölf', null, null, null, null, null, null)",
            "(2, 7, 'Hans', 'Müller', null, null, null, null, null, null)",
        };
        for (const char* row : rows)
            IBSQL::Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, FIRNAM, ORT_01, "
                                             "ORT_02, STELLE, PLZ_02, NOTICE) values ")
                                  + QString::fromUtf8(row));
        tr()->CommitRetaining();
    }
    void cleanupTestCase() { m_db.reset(); }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("words");
        QTest::addColumn<int>("options");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("apostrophe") << "o'neill" << true << 0 << QList<int>{1};
        QTest::newRow("apostrophe whole") << "O'Neill" << false << 0 << QList<int>{1};
        // Blanks around the words are dropped and both words must match, each in whichever name
        // column. Address 3 has "Hans" but no "Müller", so only 2 remains.
        QTest::newRow("each word") << " hans ; müller " << true << 0 << QList<int>{2};
        QTest::newRow("empty item matches any name") << "hans,,müller" << true << 0 << QList<int>{2};
        QTest::newRow("empty word alone") << "schmidt, " << true << 0 << QList<int>{3};
        // Blanks alone set no condition, so even address 6 with its null names is listed.
        QTest::newRow("empty search") << "   " << true << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("empty edit") << "" << false << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("umlaut") << "zwÖlf" << false << 0 << QList<int>{1234};
        // Unlike the word search, the whole search keeps leading blanks, and no name contains two
        // blanks before "Hans".
        QTest::newRow("whole keeps blanks") << "  hans" << false << 0 << QList<int>{};
        QTest::newRow("whole") << "hans" << false << 0 << QList<int>{2, 3};
        // The underscore acts as the SQL wildcard for one character: "h_ns" fits "Hans" but not
        // "Haus" of address 4.
        QTest::newRow("wildcard") << "h_ns" << false << 0 << QList<int>{2, 3};
        QTest::newRow("city needs option") << "köln" << true << 0 << QList<int>{};
        // This city is in ORT_02 of address 3 and the next row's is in ORT_01 of address 123; the
        // one option covers both columns.
        QTest::newRow("private city") << "köln" << true << int(ORTTXT) << QList<int>{3};
        QTest::newRow("business city") << "berlin" << true << int(ORTTXT) << QList<int>{123};
        // Part of the postcode is enough: "5066" finds 50667.
        QTest::newRow("postcode") << "5066" << true << int(PLZNUM) << QList<int>{3};
        QTest::newRow("position") << "leiter" << true << int(STELLE) << QList<int>{123};
        QTest::newRow("note") << "messe" << true << int(NOTICE) << QList<int>{3};
        // Address 4 matches through its name "Haus 123" and address 123 through its number.
        // Address 1234 is missing because numbers are compared as a whole.
        QTest::newRow("number exact") << "123" << true << int(ADRNUM) << QList<int>{4, 123};
        QTest::newRow("number needs option") << "123" << true << 0 << QList<int>{4};
        // Were the text to become part of the SQL, its "1=1" would list every address; taken as
        // search text it matches nothing.
        QTest::newRow("hostile") << "x') or (1=1) or ('" << true << int(STELLE | ADRNUM) << QList<int>{};
        QTest::newRow("hostile whole") << "'; delete from T_AD00001 --" << false << int(ORTTXT) << QList<int>{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, words);
        QFETCH(int, options);
        QFETCH(QList<int>, found);
        const QString filter = words ? AddressSearchFilterWords(text, Options(options))
                                     : AddressSearchFilterWhole(text, Options(options));
        QCOMPARE(Found(filter), found);
        // All eight inserted rows, those of tenant 1 and the one of tenant 2, must still be there
        // after each search.
        QCOMPARE(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00001")).toInt(), 8);
    }
};

KC_TEST_MAIN(TestAddressSearch)
#include "tst_addresssearch.moc"

// The name search fragments run against a real database: each word must be
// found, the chosen further columns widen the search, and texts holding an
// apostrophe or SQL of their own are searched for, never executed.
#include "addresses/support/AddressTestSupport.h"
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressSearch.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>
#include <QtTest>

namespace {

enum Option { STELLE = 1, NOTICE = 2, ORTTXT = 4, PLZNUM = 8, ADRNUM = 16 };

TAddressSearchOptions Options(int iFlags)
{
    TAddressSearchOptions o;
    o.STELLE = iFlags & STELLE;
    o.NOTICE = iFlags & NOTICE;
    o.ORTTXT = iFlags & ORTTXT;
    o.PLZNUM = iFlags & PLZNUM;
    o.ADRNUM = iFlags & ADRNUM;
    return o;
}

} // namespace

class TestAddressSearch : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }

    QList<int> Found(const QString& iFilter) { return KcTest::ListedAddresses(tr(), QStringLiteral("MANDAT = 1") + iFilter); }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<KcTest::TestDatabase>();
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
        QTest::newRow("each word") << " hans ; müller " << true << 0 << QList<int>{2};
        QTest::newRow("empty item matches any name") << "hans,,müller" << true << 0 << QList<int>{2};
        QTest::newRow("empty word alone") << "schmidt, " << true << 0 << QList<int>{3};
        QTest::newRow("empty search") << "   " << true << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("empty edit") << "" << false << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("umlaut") << "zwÖlf" << false << 0 << QList<int>{1234};
        QTest::newRow("whole keeps blanks") << "  hans" << false << 0 << QList<int>{};
        QTest::newRow("whole") << "hans" << false << 0 << QList<int>{2, 3};
        QTest::newRow("wildcard") << "h_ns" << false << 0 << QList<int>{2, 3};
        QTest::newRow("city needs option") << "köln" << true << 0 << QList<int>{};
        QTest::newRow("private city") << "köln" << true << int(ORTTXT) << QList<int>{3};
        QTest::newRow("business city") << "berlin" << true << int(ORTTXT) << QList<int>{123};
        QTest::newRow("postcode") << "5066" << true << int(PLZNUM) << QList<int>{3};
        QTest::newRow("position") << "leiter" << true << int(STELLE) << QList<int>{123};
        QTest::newRow("note") << "messe" << true << int(NOTICE) << QList<int>{3};
        QTest::newRow("number exact") << "123" << true << int(ADRNUM) << QList<int>{4, 123};
        QTest::newRow("number needs option") << "123" << true << 0 << QList<int>{4};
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
        QCOMPARE(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00001")).toInt(), 8);
    }

    // Both sides of the comparison are folded by the database: a name is
    // found exactly when the database's own upper() of the name is like the
    // database's upper() of the typed text.
    void caseFoldingFollowsTheDatabase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("sharp s as stored") << "Weiß" << "Weiß";
        QTest::newRow("sharp s lower") << "Weiß" << "weiß";
        QTest::newRow("sharp s against ss") << "Weiß" << "weiss";
        QTest::newRow("ss against sharp s") << "Weiss" << "weiß";
        QTest::newRow("umlaut upper") << "Müller" << "MÜLLER";
        QTest::newRow("umlaut lower") << "MÜLLER" << "müller";
        QTest::newRow("slashed o") << "Ørsted" << "ørsted";
        QTest::newRow("dotted capital I") << "İnan" << "İ";
        QTest::newRow("dotted capital I against i") << "İnan" << "inan";
    }
    void caseFoldingFollowsTheDatabase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        IBSQL::Exec(tr(), QStringLiteral("delete from T_AD00001 where MANDAT = 9"));
        IBSQL::Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (9, 1, :N)"),
                    {{QStringLiteral("N"), stored}});
        const bool expected =
            IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from RDB$DATABASE where "
                                                    "upper(cast(:N as varchar(40))) like upper(cast(:T as varchar(100)))"),
                               {{QStringLiteral("N"), stored}, {QStringLiteral("T"), QLatin1Char('%') + typed + QLatin1Char('%')}})
                .toInt()
            == 1;
        if (stored.compare(typed, Qt::CaseSensitive) == 0)
            QVERIFY(expected);
        const TAddressSearchOptions none;
        for (const QString& filter : {AddressSearchFilterWords(typed, none), AddressSearchFilterWhole(typed, none)}) {
            const int found = IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00001 where MANDAT = 9")
                                                           + filter)
                                  .toInt();
            QCOMPARE(found == 1, expected);
        }
    }

    // Texts that cannot stand in the SQL are refused with a German sentence
    // before the database sees them; the search edit holds a text to the
    // longest that can be searched.
    void unusableTextsAreRefusedInGerman_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::newRow("null character") << QStringLiteral("Mül") + QChar(0) + QStringLiteral("ler") << false;
        QTest::newRow("one over the longest") << QString(AddressSearchMaxChars + 1, QLatin1Char('a')) << false;
        QTest::newRow("apostrophes count twice") << QString(AddressSearchMaxChars, QLatin1Char('\'')) << false;
        QTest::newRow("the longest") << QString(AddressSearchMaxChars, QLatin1Char('a')) << true;
    }
    void unusableTextsAreRefusedInGerman()
    {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        const TAddressSearchOptions all{true, true, true, true, true, true};
        for (bool words : {true, false}) {
            try {
                const QString filter =
                    words ? AddressSearchFilterWords(text, all) : AddressSearchFilterWhole(text, all);
                QVERIFY(usable);
                QCOMPARE(Found(filter), QList<int>());
            } catch (const EIBError& e) {
                QVERIFY2(!usable, qPrintable(e.Message()));
                QVERIFY(e.UserMessage().startsWith(QStringLiteral("Der Text ")));
                QVERIFY(!e.UserMessage().contains(QStringLiteral("SQL")));
            }
        }
        QLineEdit edit;
        PrepareAddressSearchEdit(&edit);
        edit.setText(QString(20000, QLatin1Char('a')));
        QCOMPARE(edit.text().size(), AddressSearchMaxChars);
    }
};

KC_TEST_MAIN(TestAddressSearch)
#include "tst_addresssearch.moc"

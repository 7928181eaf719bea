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

// Powers of two, so that one int column of the test data can carry a combination: STELLE | ADRNUM
// is 1 + 16 = 17.
enum Option { STELLE = 1, NOTICE = 2, ORTTXT = 4, PLZNUM = 8, ADRNUM = 16 };

// Turns the bits back into the switches of the search: for 17, 17 & 1 and 17 & 16 are not zero, so
// STELLE and ADRNUM become true and the other three false.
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

// All tests share the one database that initTestCase() fills, so each has to keep its rows apart
// from the eight basic ones. The spelling test uses the numbers 11 to 17 and removes them again;
// the case folding test uses tenant 9 and leaves its last row behind. search() counts the whole
// table and expects eight rows, so it has to stay in front of the case folding test.
class TestAddressSearch : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }

    // The filter is appended to a condition that is already there, so it must be empty or go on
    // with its own "and".
    QList<int> Found(const QString& iFilter) { return KcTest::ListedAddresses(tr(), QStringLiteral("MANDAT = 1") + iFilter); }

private slots:
    void initTestCase()
    {
        // The values follow the column list of the insert below. Address 6 has no text at all,
        // address 4 carries the digits 123 in its name, and address 7 repeats the name of address
        // 2 in tenant 2, where no search may find it.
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
        // Makes the rows permanent while the transaction stays open for the tests that follow.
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
        // Both separators and the blanks around a word are dropped. Each word may match in a
        // different column: 2 has one in VORNAM and the other in NACNAM, while 3 has only the
        // first.
        QTest::newRow("each word") << " hans ; müller " << true << 0 << QList<int>{2};
        QTest::newRow("empty item matches any name") << "hans,,müller" << true << 0 << QList<int>{2};
        QTest::newRow("empty word alone") << "schmidt, " << true << 0 << QList<int>{3};
        // Address 6 belongs to the result although all its names are null. A like comparison with
        // null is never true, so an empty search must not compare the names.
        QTest::newRow("empty search") << "   " << true << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("empty edit") << "" << false << 0 << QList<int>{1, 2, 3, 4, 6, 123, 1234};
        QTest::newRow("umlaut") << "zwÖlf" << false << 0 << QList<int>{1234};
        // The whole text is not trimmed: no name contains two blanks before these letters.
        QTest::newRow("whole keeps blanks") << "  hans" << false << 0 << QList<int>{};
        QTest::newRow("whole") << "hans" << false << 0 << QList<int>{2, 3};
        // The underscore keeps its SQL meaning of any one character.
        QTest::newRow("wildcard") << "h_ns" << false << 0 << QList<int>{2, 3};
        QTest::newRow("city needs option") << "köln" << true << 0 << QList<int>{};
        QTest::newRow("private city") << "köln" << true << int(ORTTXT) << QList<int>{3};
        QTest::newRow("business city") << "berlin" << true << int(ORTTXT) << QList<int>{123};
        // Part of a postcode is enough: 5066 finds 50667.
        QTest::newRow("postcode") << "5066" << true << int(PLZNUM) << QList<int>{3};
        QTest::newRow("position") << "leiter" << true << int(STELLE) << QList<int>{123};
        QTest::newRow("note") << "messe" << true << int(NOTICE) << QList<int>{3};
        // The number has to be equal, so 1234 is not found. Address 4 comes in through its name,
        // which is searched as text in any case.
        QTest::newRow("number exact") << "123" << true << int(ADRNUM) << QList<int>{4, 123};
        QTest::newRow("number needs option") << "123" << true << 0 << QList<int>{4};
        // With ADRNUM on, a text that is no number must also leave a valid statement.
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
        // Seven rows of tenant 1 and one of tenant 2: no search text has changed the table.
        QCOMPARE(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00001")).toInt(), 8);
    }

    // Both sides of the comparison are folded by the database: a name is
    // found when the database's own upper() of the name is like the
    // database's upper() of the typed text, and also in another spelling of
    // the same letters (ß as ss, ä as ae or a, ...).
    void caseFoldingFollowsTheDatabase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // True demands a hit outright; false does not mean "not found" but leaves the answer to
        // the database's upper().
        QTest::addColumn<bool>("spelling"); // found as another spelling of the name
        QTest::newRow("sharp s as stored") << "Weiß" << "Weiß" << false;
        QTest::newRow("sharp s lower") << "Weiß" << "weiß" << false;
        QTest::newRow("sharp s against ss") << "Weiß" << "weiss" << true;
        QTest::newRow("ss against sharp s") << "Weiss" << "weiß" << true;
        QTest::newRow("street against ss") << "Straße" << "strasse" << true;
        QTest::newRow("umlaut upper") << "Müller" << "MÜLLER" << false;
        QTest::newRow("umlaut lower") << "MÜLLER" << "müller" << false;
        QTest::newRow("umlaut against ue") << "Müller" << "mueller" << true;
        QTest::newRow("umlaut against plain") << "Müller" << "muller" << true;
        QTest::newRow("ue against umlaut") << "Mueller" << "müller" << true;
        QTest::newRow("plain against ue") << "Muller" << "MUELLER" << true;
        QTest::newRow("oe against umlaut") << "Koehler" << "köhler" << true;
        QTest::newRow("ae inside a word") << "Jäger" << "jaeg" << true;
        QTest::newRow("other letters stay apart") << "Müller" << "miller" << false;
        // The "ue" in the stored name could be taken for a spelling of ü, which would swallow the
        // e. The typed "er" stands in the name as it is and must still be found.
        QTest::newRow("e after a vowel") << "Bauer" << "er" << false;
        QTest::newRow("slashed o") << "Ørsted" << "ørsted" << false;
        QTest::newRow("dotted capital I") << "İnan" << "İ" << false;
        QTest::newRow("dotted capital I against i") << "İnan" << "inan" << false;
    }
    void caseFoldingFollowsTheDatabase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, spelling);
        // Leaves exactly one row in tenant 9, so the counts below are 0 or 1.
        IBSQL::Exec(tr(), QStringLiteral("delete from T_AD00001 where MANDAT = 9"));
        IBSQL::Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (9, 1, :N)"),
                    {{QStringLiteral("N"), stored}});
        // RDB$DATABASE has a single row, so the count is 1 when the comparison holds and 0 when
        // not. The casts give the parameters a type, which they lack inside upper().
        const bool expected =
            spelling
            || IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from RDB$DATABASE where "
                                                       "upper(cast(:N as varchar(40))) like upper(cast(:T as varchar(100)))"),
                                  {{QStringLiteral("N"), stored}, {QStringLiteral("T"), QLatin1Char('%') + typed + QLatin1Char('%')}})
                       .toInt()
                   == 1;
        // Guards the expectation itself: a name typed exactly as stored has to count as a match.
        if (stored.compare(typed, Qt::CaseSensitive) == 0)
            QVERIFY(expected);
        const TAddressSearchOptions none;
        // None of the typed texts holds a separator, so both kinds of search must agree.
        for (const QString& filter : {AddressSearchFilterWords(typed, none), AddressSearchFilterWhole(typed, none)}) {
            const int found = IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00001 where MANDAT = 9")
                                                           + filter)
                                  .toInt();
            QCOMPARE(found == 1, expected);
        }
    }

    // Every spelling of a name finds the same addresses, in every column the
    // search reads as text, and in the choosers' name search too.
    void spellingsFindTheSameAddresses_data()
    {
        QTest::addColumn<QStringList>("spellings");
        QTest::addColumn<int>("options");
        QTest::addColumn<QList<int>>("found");
        // Address 2 comes from initTestCase(), the others from the rows below; 14 has the word in
        // its company name.
        QTest::newRow("ü") << QStringList{"müller", "mueller", "muller", "MÜLLER", "Mueller"} << 0
                           << QList<int>{2, 11, 12, 13, 14};
        QTest::newRow("ß") << QStringList{"weiß", "weiss", "WEISS"} << 0 << QList<int>{15, 16};
        QTest::newRow("ß in a company") << QStringList{"straße", "strasse"} << 0 << QList<int>{17};
        // Address 12 has the right surname but another first name, and 14 has no first name, so
        // both drop out.
        QTest::newRow("two words") << QStringList{"hans, müller", "hans; mueller", "Hans, Muller"} << 0
                                   << QList<int>{2, 11, 13};
        QTest::newRow("position") << QStringList{"geschäftsführer", "geschaeftsfuehrer", "geschaftsfuhrer"}
                                  << int(STELLE) << QList<int>{16};
        // The stored spellings differ as well: 3 has the city with ö, 17 with oe, and each typed
        // form finds both.
        QTest::newRow("city") << QStringList{"köln", "koeln", "KOLN"} << int(ORTTXT) << QList<int>{3, 17};
        QTest::newRow("note") << QStringList{"rückruf", "rueckruf"} << int(NOTICE) << QList<int>{15};
    }
    void spellingsFindTheSameAddresses()
    {
        QFETCH(QStringList, spellings);
        QFETCH(int, options);
        QFETCH(QList<int>, found);
        const char* rows[] = {
            "(1, 11, 'Hans', 'Müller', null, null, null, null)",
            "(1, 12, 'Eva', 'Mueller', null, null, null, null)",
            "(1, 13, 'Hans', 'Muller', null, null, null, null)",
            "(1, 14, null, null, 'MÜLLER KG', null, null, null)",
            "(1, 15, 'Ida', 'Weiß', null, null, null, 'Rückruf morgen')",
            "(1, 16, 'Udo', 'Weiss', null, 'Geschäftsführer', null, null)",
            "(1, 17, null, null, 'Straßenbau GmbH', null, 'Koeln', null)",
        };
        // A failed check leaves the function before the delete at its end, so rows of an earlier
        // run may still be there. The range touches none of the basic addresses.
        IBSQL::Exec(tr(), QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM between 11 and 17"));
        for (const char* row : rows)
            IBSQL::Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, FIRNAM, STELLE, "
                                             "ORT_02, NOTICE) values ")
                                  + QString::fromUtf8(row));
        for (const QString& text : spellings) {
            QVERIFY2(Found(AddressSearchFilterWords(text, Options(options))) == found, qPrintable(text));
            // NameSearchFilter is given the three name columns only, so it is compared just for
            // texts without a separator and without further columns.
            if (options == 0 && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char(';')))
                QVERIFY2(Found(NameSearchFilter(text, {QStringLiteral("VORNAM"), QStringLiteral("NACNAM"),
                                                       QStringLiteral("FIRNAM")}))
                             == found,
                         qPrintable(text));
        }
        IBSQL::Exec(tr(), QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM between 11 and 17"));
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
        // Each apostrophe is doubled inside an SQL literal, so a text of the permitted length made
        // up of them takes twice the room and is refused.
        QTest::newRow("apostrophes count twice") << QString(AddressSearchMaxChars, QLatin1Char('\'')) << false;
        // The limit itself is still allowed; one character more is not.
        QTest::newRow("the longest") << QString(AddressSearchMaxChars, QLatin1Char('a')) << true;
    }
    void unusableTextsAreRefusedInGerman()
    {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        // With all the further columns switched on, the longest text must still give a statement
        // the database accepts.
        const TAddressSearchOptions all{true, true, true, true, true, true};
        for (bool words : {true, false}) {
            try {
                const QString filter =
                    words ? AddressSearchFilterWords(text, all) : AddressSearchFilterWhole(text, all);
                // Reached only when the filter was built without an exception, which must not
                // happen for an unusable text.
                QVERIFY(usable);
                QCOMPARE(Found(filter), QList<int>());
            } catch (const EIBError& e) {
                // A usable text must not end here; should it do so, the technical message is
                // printed with the failure.
                QVERIFY2(!usable, qPrintable(e.Message()));
                QVERIFY(e.UserMessage().startsWith(QStringLiteral("Der Text ")));
                QVERIFY(!e.UserMessage().contains(QStringLiteral("SQL")));
            }
        }
        QLineEdit edit;
        PrepareAddressSearchEdit(&edit);
        // A plain QLineEdit takes up to 32767 characters, so without the preparation all 20000
        // would stay.
        edit.setText(QString(20000, QLatin1Char('a')));
        QCOMPARE(edit.text().size(), AddressSearchMaxChars);
    }
};

// The test class with its Q_OBJECT is defined in this .cpp, so the generated .moc has to be
// included after it.
KC_TEST_MAIN(TestAddressSearch)
#include "tst_addresssearch.moc"

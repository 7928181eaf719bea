// The address record against a real database: the numbers per tenant, what a
// new address and a new person of a company start with, the customer number
// check, the display slots, the birthday key, and the columns the database
// keeps (text copies of the codes, KATCOL, TAPNUM, HASPAR, CREUSR).
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressGrid.h"
#include "core/layout/Global_Address.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QDate>
#include <QtTest>

namespace {

// The commit after the statement makes the row visible to later reads and to other connections,
// while the retained transaction stays usable for the next call. If the statement throws, the
// commit is skipped and the exception reaches the caller, which databaseRefusesTakenNumbers relies
// on.
void Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    IBSQL::Exec(tr, sql, params);
    tr->CommitRetaining();
}

// Reads one column of one address. The column name is joined into the SQL text because a name
// cannot be bound as a parameter, so callers pass names from the test itself; the two key numbers
// are bound.
QVariant Column(IBTransaction* tr, int mandat, int adrnum, const QString& column)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select ") + column
                                      + QStringLiteral(" from T_AD00001 where MANDAT = :M and ADRNUM = :A"),
                              {{QStringLiteral("M"), mandat}, {QStringLiteral("A"), adrnum}});
}

} // namespace

// Qt Test calls init before and cleanup after each test function and each data row. Every row
// therefore works on its own TestDatabase object, and fixed keys such as ADRNUM 7 can be inserted
// again by the next row.
class TestAddress : public KcTest::TestBase {
    Q_OBJECT
private:
    // Owned here and set between init and cleanup alone; tr() dereferences it unchecked, so it
    // must not be called outside a running test.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }

private slots:
    void init()
    {
        // This init hides the one of the base class, which would not run without the explicit
        // call.
        TestBase::init();
        m_db = std::make_unique<KcTest::TestDatabase>();
        // The second tenant serves the tests that place an address under MANDAT 2; the codes that
        // follow belong to tenant 1.
        Exec(tr(), QStringLiteral("insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Mandant 2')"));
        // one code per table the address copies from, in tenant 1
        Exec(tr(), QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')"));
        // 255 is the colour value databaseKeepsCopies expects in the address first, before it
        // changes the code to 65280.
        Exec(tr(), QStringLiteral("insert into T_ST00101 (MANDAT, KATEGO, KATTXT, KATCOL) values (1, 3, 'A-Kunde', 255)"));
        // The group comes before the country that names it. An address with country 49 is thus
        // expected to get three copies: the text "Deutschland", the group number 7 and the group
        // text "EU".
        Exec(tr(), QStringLiteral("insert into T_ST00110 (MANDAT, LNDGRP, LNGTXT) values (1, 7, 'EU')"));
        Exec(tr(), QStringLiteral("insert into T_ST00102 (MANDAT, LNDNUM, LNDTXT, LNDGRP) values (1, 49, 'Deutschland', 7)"));
        Exec(tr(), QStringLiteral("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Vertrieb')"));
        Exec(tr(), QStringLiteral("insert into T_ST00106 (MANDAT, BRANCH, BRATXT) values (1, 5, 'Handel')"));
        Exec(tr(), QStringLiteral("insert into T_ST00111 (MANDAT, KONZER, KNZTXT) values (1, 8, 'Gruppe')"));
        Exec(tr(), QStringLiteral("insert into T_ST00108 (MANDAT, ABTEIL, ABTTXT) values (1, 4, 'Einkauf')"));
    }
    // Runs after a failed test as well, so a check that returns early from a test still releases
    // its database.
    void cleanup() { m_db.reset(); }

    void numbersPerTenant()
    {
        // The number is only asked for here, no row is stored under it yet.
        const int first = NewADRNUM(tr(), 1);
        QVERIFY(first > 0);
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM) values (1, :A)"),
             {{QStringLiteral("A"), first + 100}});
        // The next number has to lie above the highest one in use, not just one above the last one
        // given out. If first is 1, the row stored is 101 and the next number must be at least
        // 102.
        QVERIFY(NewADRNUM(tr(), 1) > first + 100);
        // Two rows made directly after each other in tenant 2 must not share a number; -1 as the
        // parent makes both of them top-level addresses.
        const int a = InsertNewAddressRow(tr(), 2, -1, QStringLiteral("SYSDBA"));
        const int b = InsertNewAddressRow(tr(), 2, -1, QStringLiteral("SYSDBA"));
        QVERIFY(a != b);
    }

    void newPersonOfCompany()
    {
        // TEL_02, EMA_02 and NACNAM are filled on the company so that the expected list can show
        // that a person does not inherit them. The texts of the codes are left out of the insert.
        // The company name is bound because it holds an apostrophe.
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, ADA_01, ADB_01, PLZ_01, "
                                  "ORT_01, REG_01, LND_01, PRI_01, TEL_01, TEL_02, TEL_03, EMA_01, EMA_02, WEB_01, "
                                  "KONZER, GESBER, KATEGO, BRANCH, NACNAM) values (1, 12, -1, :F, 'Hauptstr. 1', "
                                  "'Hof', '12345', 'Berlin', 'Mitte', 49, 'F', '030 1', '030 2', '030 3', "
                                  "'info@x.de', 'b@x.de', 'www.x.de', 8, 2, 3, 5, 'Chef')"),
             {{QStringLiteral("F"), QStringLiteral("O'Neill GmbH")}});
        // 12 is the company the person belongs to. The first of the three names becomes NACNAM, so
        // "Maier" has to stand there and not the company's "Chef".
        const int adrnum = InsertNewAddressRow(tr(), 1, 12, QStringLiteral("SYSDBA"), {QStringLiteral("Maier"), {}, {}});
        QVERIFY(adrnum != 12);
        // LNT_01 and KATTXT were not written with the company; they must come from codes 49 and 3.
        // An empty QVariant stands for a column that stays empty: both sides are compared as
        // strings, so NULL and an empty text count as equal.
        const QList<std::pair<QString, QVariant>> expected = {
            {"PARNUM", 12}, {"HASPAR", "T"}, {"FIRNAM", "O'Neill GmbH"}, {"ADA_01", "Hauptstr. 1"},
            {"ADB_01", "Hof"}, {"PLZ_01", "12345"}, {"ORT_01", "Berlin"}, {"REG_01", "Mitte"}, {"LND_01", 49},
            {"LNT_01", "Deutschland"}, {"PRI_01", "F"}, {"TEL_01", "030 1"}, {"TEL_02", QVariant()},
            {"TEL_03", "030 3"}, {"EMA_01", "info@x.de"}, {"EMA_02", QVariant()}, {"WEB_01", "www.x.de"},
            {"KONZER", 8}, {"GESBER", 2}, {"KATEGO", 3}, {"BRANCH", 5}, {"KATTXT", "A-Kunde"},
            {"NACNAM", "Maier"}, {"SYSUSR", "SYSDBA"}};
        for (const auto& [column, value] : expected)
            QVERIFY2(Column(tr(), 1, adrnum, column).toString() == value.toString(), qPrintable(column));
        // The company itself has PARNUM -1, and gaining a person does not change its own HASPAR.
        QCOMPARE(Column(tr(), 1, 12, QStringLiteral("HASPAR")).toString(), QStringLiteral("F"));
    }

    void defaultsWithoutSettings()
    {
        const int adrnum = InsertNewAddressRow(tr(), 1, -1, QStringLiteral("SYSDBA"));
        // The TLY values are slot numbers, not telephone numbers: the second line starts with slot
        // 4 and the fourth with slot 6, which TelephoneSlotColumn turns into a column name such as
        // TEL_04.
        const QList<std::pair<QString, QVariant>> expected = {
            {"TLY_01", 1}, {"TLY_02", 4}, {"TLY_03", 3}, {"TLY_04", 6}, {"ALY_01", 1}, {"HAUADR", 1},
            {"ELY_01", 1}, {"WLY_01", 1}, {"PRIVAT", "F"}, {"BEWERT", 0}, {"PARNUM", -1}, {"HASPAR", "F"},
            {"CREUSR", "SYSDBA"}};
        for (const auto& [column, value] : expected)
            QVERIFY2(Column(tr(), 1, adrnum, column).toString() == value.toString(), qPrintable(column));
        // The time of creation differs from run to run, so the test asks just for a valid date and
        // time.
        QVERIFY(Column(tr(), 1, adrnum, QStringLiteral("SYSDAT")).toDateTime().isValid());
    }

    void customerNumberUnique_data()
    {
        QTest::addColumn<int>("otherTenant");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // An empty number does not count as taken, otherwise a second address without a customer
        // number could not be saved.
        QTest::newRow("both empty") << 1 << QString() << QString() << QString();
        QTest::newRow("taken") << 1 << "O'K-1" << "O'K-1" << "Kundennummer bereits vorhanden.";
        QTest::newRow("other number") << 1 << "K-1" << "K-2" << QString();
        // Equal numbers collide within one tenant; the same "K-1" in tenant 2 leaves tenant 1 free
        // to use it.
        QTest::newRow("other tenant") << 2 << "K-1" << "K-1" << QString();
    }
    void customerNumberUnique()
    {
        QFETCH(int, otherTenant);
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const int other = InsertNewAddressRow(tr(), otherTenant, -1, QStringLiteral("SYSDBA"));
        // An empty number is stored as NULL and not as an empty text.
        Exec(tr(), QStringLiteral("update T_AD00001 set KUNNUM = :K where MANDAT = :M and ADRNUM = :A"),
             {{QStringLiteral("K"), existing.isEmpty() ? QVariant() : QVariant(existing)},
              {QStringLiteral("M"), otherTenant},
              {QStringLiteral("A"), other}});
        const int own = InsertNewAddressRow(tr(), 1, -1, QStringLiteral("SYSDBA"));
        // The typed number is passed to the check without being stored first, as an editor would
        // do before saving. An empty result means that nothing collides.
        QCOMPARE(CheckAddressNumbers(tr(), 1, own, typed, QString()), message);
        // the address itself never collides with its own number
        if (otherTenant == 1)
            QCOMPARE(CheckAddressNumbers(tr(), 1, other, existing, QString()), QString());
    }

    void supplierNumberUnique()
    {
        const int a = InsertNewAddressRow(tr(), 1, -1, QStringLiteral("SYSDBA"));
        const int b = InsertNewAddressRow(tr(), 1, -1, QStringLiteral("SYSDBA"));
        Exec(tr(), QStringLiteral("update T_AD00001 set LIFNUM = 'L-1' where MANDAT = 1 and ADRNUM = :A"),
             {{QStringLiteral("A"), a}});
        // The customer number is passed empty, so the message can come from the supplier number
        // alone.
        QCOMPARE(CheckAddressNumbers(tr(), 1, b, QString(), QStringLiteral("L-1")),
                 QStringLiteral("Lieferantennummer bereits vorhanden."));
    }

    // The database itself refuses a second equal number in a tenant, so that
    // two workplaces saving at once cannot both pass the check above.
    void databaseRefusesTakenNumbers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("secondTenant");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("customer taken") << "KUNNUM" << 1 << "K-1" << "K-1" << true;
        QTest::newRow("supplier taken") << "LIFNUM" << 1 << "L-1" << "L-1" << true;
        QTest::newRow("customer other tenant") << "KUNNUM" << 2 << "K-1" << "K-1" << false;
        QTest::newRow("customer other number") << "KUNNUM" << 1 << "K-1" << "K-2" << false;
        // A null QString is bound as NULL here, whereas the "" of the next row is bound as an
        // empty text. Neither may be refused as a duplicate.
        QTest::newRow("customer both null") << "KUNNUM" << 1 << QString() << QString() << false;
        QTest::newRow("supplier both empty") << "LIFNUM" << 1 << "" << "" << false;
    }
    void databaseRefusesTakenNumbers()
    {
        QFETCH(QString, column);
        QFETCH(int, secondTenant);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refused);
        // Tests isNull and not isEmpty, since the data rows need NULL and the empty text to arrive
        // in the database as different values.
        const auto value = [](const QString& v) { return v.isNull() ? QVariant() : QVariant(v); };
        const QString sql = QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, ") + column
                            + QStringLiteral(") values (:M, :A, :V)");
        // The first insert stands outside the try block: if it is refused, the test fails instead
        // of taking this for the expected refusal.
        Exec(tr(), sql, {{QStringLiteral("M"), 1}, {QStringLiteral("A"), 1}, {QStringLiteral("V"), value(first)}});
        QString message;
        try {
            Exec(tr(), sql,
                 {{QStringLiteral("M"), secondTenant}, {QStringLiteral("A"), 2}, {QStringLiteral("V"), value(second)}});
        } catch (const EIBError& e) {
            // A different database error would also land here, so the kind of error is checked
            // before its text is translated into a message.
            QVERIFY2(e.IsUniqueViolation(), qPrintable(e.Message()));
            message = AddressNumberTakenMessage(e);
        }
        // Without an exception the message stays empty. The comparison therefore catches both
        // cases, a duplicate that was accepted and a permitted number that was refused.
        const QString expected = !refused            ? QString()
                                 : column == "KUNNUM" ? QStringLiteral("Kundennummer bereits vorhanden.")
                                                      : QStringLiteral("Lieferantennummer bereits vorhanden.");
        QCOMPARE(message, expected);
    }

    // TAPNUM holds every digit of all ten telephone numbers.
    void telephoneNumbersKeptWhole()
    {
        QStringList columns, params;
        QVariantMap values{{QStringLiteral("M"), 1}};
        QString expected = QStringLiteral(";");
        // Each number consists of 30 equal digits, 1 to 9 and then 0 for the tenth since 10 % 10
        // is 0. With the separators, TAPNUM must hold 1 + 10 * 31 = 311 characters, so a column
        // cut short or a number left out shows up.
        for (int k = 1; k <= 10; ++k) {
            // Padding to two places gives TEL_01 to TEL_10, the names the table uses.
            const QString column = QStringLiteral("TEL_%1").arg(k, 2, 10, QLatin1Char('0'));
            const QString digits = QString(30, QLatin1Char('0' + k % 10));
            columns << column;
            params << QLatin1Char(':') + column;
            values.insert(column, digits);
            expected += digits + QLatin1Char(';');
        }
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, ") + columns.join(QStringLiteral(", "))
                       + QStringLiteral(") values (:M, 7, ") + params.join(QStringLiteral(", ")) + QStringLiteral(")"),
             values);
        QCOMPARE(Column(tr(), 1, 7, "TAPNUM").toString(), expected);
    }

    // The valid slots run from 1 to 10 for telephones, 1 to 4 for e-mails and 1 to 2 for web
    // addresses. A value outside its own range falls back to the first column, so 4 gives TEL_04
    // and EMA_04 but WEB_01.
    void displaySlots_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("web");
        QTest::newRow("0") << 0 << "TEL_01" << "EMA_01" << "WEB_01";
        QTest::newRow("2") << 2 << "TEL_02" << "EMA_02" << "WEB_02";
        QTest::newRow("3") << 3 << "TEL_03" << "EMA_03" << "WEB_01";
        QTest::newRow("4") << 4 << "TEL_04" << "EMA_04" << "WEB_01";
        QTest::newRow("5") << 5 << "TEL_05" << "EMA_01" << "WEB_01";
        QTest::newRow("10") << 10 << "TEL_10" << "EMA_01" << "WEB_01";
        QTest::newRow("11") << 11 << "TEL_01" << "EMA_01" << "WEB_01";
        QTest::newRow("-1") << -1 << "TEL_01" << "EMA_01" << "WEB_01";
    }
    void displaySlots()
    {
        QFETCH(int, value);
        QFETCH(QString, telephone);
        QFETCH(QString, email);
        QFETCH(QString, web);
        QCOMPARE(TelephoneSlotColumn(value), telephone);
        QCOMPARE(EmailSlotColumn(value), email);
        QCOMPARE(WebSlotColumn(value), web);
    }

    // The key is month/day with two digits each and without the year, so birthdays sort by their
    // place in the year. An invalid date gives an empty key.
    void birthdayKey()
    {
        QCOMPARE(CalcGEBTAG(QDate(1970, 3, 5)), QStringLiteral("03/05"));
        QCOMPARE(CalcGEBTAG(QDate(1999, 12, 24)), QStringLiteral("12/24"));
        QCOMPARE(CalcGEBTAG(QDate()), QString());
    }

    void databaseKeepsCopies()
    {
        // The wrong text "falsch" is written together with code 1 to show that the text of the
        // code wins over what the statement supplies.
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, ANREDE, KATEGO, LND_02, GESBER, ABTEIL, "
                                  "ANRTXT, TEL_01, TEL_04, TEL_10) values (1, 5, 1, 3, 49, 2, 4, 'falsch', "
                                  "'+49 (30) 123-45', '0171/9', 'x')"));
        QCOMPARE(Column(tr(), 1, 5, "ANRTXT").toString(), QStringLiteral("Herr"));
        QCOMPARE(Column(tr(), 1, 5, "KATCOL").toInt(), 255);
        QCOMPARE(Column(tr(), 1, 5, "LNT_02").toString(), QStringLiteral("Deutschland"));
        QCOMPARE(Column(tr(), 1, 5, "LNG_02").toInt(), 7);
        QCOMPARE(Column(tr(), 1, 5, "LGT_02").toString(), QStringLiteral("EU"));
        QCOMPARE(Column(tr(), 1, 5, "ABTTXT").toString(), QStringLiteral("Einkauf"));
        // Each telephone column is reduced to its digits, so "+49 (30) 123-45" becomes 493012345
        // and "0171/9" becomes 01719. The "x" of TEL_10 has no digits and adds neither a number
        // nor a separator.
        QCOMPARE(Column(tr(), 1, 5, "TAPNUM").toString(), QStringLiteral(";493012345;01719;"));

        // a changed code on the address, and a changed text in the code table
        Exec(tr(), QStringLiteral("update T_AD00001 set GESBER = NULL, PARNUM = 12, CREUSR = 'X' "
                                  "where MANDAT = 1 and ADRNUM = 5"));
        // Clearing the code clears its text copy as well.
        QVERIFY(Column(tr(), 1, 5, "GESTXT").isNull());
        // HASPAR follows from the number in PARNUM; this test has not stored an address 12.
        QCOMPARE(Column(tr(), 1, 5, "HASPAR").toString(), QStringLiteral("T"));
        // The update tried to write "X", but the creator recorded at the insert stays.
        QCOMPARE(Column(tr(), 1, 5, "CREUSR").toString(), QStringLiteral("SYSDBA"));
        // A change in the code table has to reach addresses already stored, since they carry
        // copies of the text and the colour.
        Exec(tr(), QStringLiteral("update T_ST00101 set KATTXT = 'B-Kunde', KATCOL = 65280 "
                                  "where MANDAT = 1 and KATEGO = 3"));
        QCOMPARE(Column(tr(), 1, 5, "KATTXT").toString(), QStringLiteral("B-Kunde"));
        QCOMPARE(Column(tr(), 1, 5, "KATCOL").toInt(), 65280);
        // The address names country 49 and not the group, so this text has to travel over the
        // country's group 7 to the address.
        Exec(tr(), QStringLiteral("update T_ST00110 set LNGTXT = 'Europa' where MANDAT = 1 and LNDGRP = 7"));
        QCOMPARE(Column(tr(), 1, 5, "LGT_02").toString(), QStringLiteral("Europa"));
        Exec(tr(), QStringLiteral("update T_ST00102 set LNDTXT = 'Germany' where MANDAT = 1 and LNDNUM = 49"));
        QCOMPARE(Column(tr(), 1, 5, "LNT_02").toString(), QStringLiteral("Germany"));
    }

    void copyWithoutCodeStaysAsWritten()
    {
        // There is no ANREDE here, so the free text is kept. Once a code is set its text replaces
        // the free one, and removing the code empties the copy instead of bringing "Frau" back.
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, ANRTXT) values (1, 6, 'Frau')"));
        QCOMPARE(Column(tr(), 1, 6, "ANRTXT").toString(), QStringLiteral("Frau"));
        Exec(tr(), QStringLiteral("update T_AD00001 set ANREDE = 1 where MANDAT = 1 and ADRNUM = 6"));
        QCOMPARE(Column(tr(), 1, 6, "ANRTXT").toString(), QStringLiteral("Herr"));
        Exec(tr(), QStringLiteral("update T_AD00001 set ANREDE = NULL where MANDAT = 1 and ADRNUM = 6"));
        QVERIFY(Column(tr(), 1, 6, "ANRTXT").isNull());
    }

    // The address block of a row takes the postal address its choice names;
    // a choice out of range counts as the first.
    void clipboardBlockTakesTheChosenPostalAddress_data()
    {
        // The column is a QVariant so that the last row can pass NULL, which an int column could
        // not express.
        QTest::addColumn<QVariant>("aly");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::newRow("1") << QVariant(1) << "Hauptstr. 1" << "Berlin";
        QTest::newRow("2") << QVariant(2) << "Privatweg 2" << "Bonn";
        QTest::newRow("0 out of range") << QVariant(0) << "Hauptstr. 1" << "Berlin";
        QTest::newRow("3 out of range") << QVariant(3) << "Hauptstr. 1" << "Berlin";
        QTest::newRow("empty") << QVariant() << "Hauptstr. 1" << "Berlin";
    }
    void clipboardBlockTakesTheChosenPostalAddress()
    {
        QFETCH(QVariant, aly);
        QFETCH(QString, street);
        QFETCH(QString, city);
        Exec(tr(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, ADA_01, ORT_01, ADA_02, ORT_02, ALY_01) "
                                  "values (1, 7, 'Meier', 'Hauptstr. 1', 'Berlin', 'Privatweg 2', 'Bonn', :ALY)"),
             {{QStringLiteral("ALY"), aly}});
        // The query runs in the transaction that inserted the row; the clipboard function is
        // handed the open data set, positioned on its one row.
        IBQuery q;
        q.Database = m_db->Database();
        q.Transaction = tr();
        q.SetSQL(QStringLiteral("select * from T_AD00001 where MANDAT = 1 and ADRNUM = 7"));
        q.Open();
        CopyDataSetAddressToClipboard(&q);
        QCOMPARE(LastAddressValue(QStringLiteral("Strasse/Postfach")), street);
        QCOMPARE(LastAddressValue(QStringLiteral("Ort")), city);
        // The name does not depend on the choice of postal address and must be there in every data
        // row.
        QCOMPARE(LastAddressValue(QStringLiteral("Nachname")), QStringLiteral("Meier"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
KC_TEST_MAIN(TestAddress)
#include "tst_address.moc"

// What the mail store reads from the database: the user's mail parameters
// and the addresses of the current tenant by an e-mail address.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "core/util/Tenant.h"
#include "mail/store/EM_AddressLookup.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Fills a test database with one salutation, four addresses and one user row, then checks what the
// mail store reads back from it. The rows are inserted and committed once; before each test,
// init() points the global connector at that database and selects tenant 1. mailParams() loads the
// user's settings into globals and looks at the folders on disk, while lookup() runs once per row
// of lookup_data(). The expected values depend on the inserted rows, so both must change together.
class TestStoreDatabase : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::TestDatabase> m_db;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<KcTest::TestDatabase>();
        IBTransaction* tr = m_db->Transaction();
        for (const char* sql :
             {"insert into T_ST00100 (MANDAT, ANREDE, ANRTXT, ANF_01, ANF_02, ANF_03, ANF_04) values "
              "(1, 1, 'Herr', 'Sehr geehrter Herr', 'Lieber', 'Hallo', 'Servus')",
              "insert into T_AD00001 (MANDAT, ADRNUM, ANREDE, FIRNAM, VORNAM, NACNAM, NAMTIT, EMA_01, EMA_03) values "
              "(1, 11, 1, 'Kelmar GmbH', 'Hans', 'Müller', 'Dr.', '  Hans.Mueller@Example.DE ', 'h@x.de')",
              "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_04) values "
              "(1, 12, 'Anna', 'Müller', 'hans.mueller@example.de')",
              "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_02) values "
              "(2, 13, 'Other', 'Tenant', 'hans.mueller@example.de')",
              "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, EMA_02) values "
              "(1, 14, 'Quote', 'o''brien@x.de')",
              "insert into T_UR00001 (SYSUSR, FIRNAM, MIDNAM, LASNAM, EMADIR, EMASTX, EMASHT) values "
              "('HANS', 'Hans Peter', 'X', 'Müller', '<<PERSONAL>>/Post', 'Gruss', '<p>Gruss</p>')"})
            IBSQL::Exec(tr, QString::fromUtf8(sql), {});
        // Commits the rows but keeps the transaction context open, so init() can hand the same
        // transaction to the code under test.
        tr->CommitRetaining();
    }
    void init()
    {
        // This slot takes the place of the base's init(), so the base's has to be called here.
        TestBase::init();
        MainConnector.Database = m_db->Database();
        MainConnector.Transaction = m_db->Transaction();
        CurrentMANDAT = 1;
    }
    void cleanupTestCase() { m_db.reset(); }

    void mailParams()
    {
        QTemporaryDir docs;
        DocumentsFolder = docs.path();
        QVERIFY(QDir().mkpath(DocumentsFolder + "/Post"));
        MainConnector.User = "HANS";
        TUN_MailLocal_Form store;
        store.LoadMailParams();
        // FIRNAM 'Hans Peter' loses its inner blank and MIDNAM 'X' is left out.
        QCOMPARE(MailSenderName, QStringLiteral("HansPeter Müller"));
        // EMADIR is '<<PERSONAL>>/Post'; the placeholder becomes DocumentsFolder.
        QCOMPARE(MailFolder, DocumentsFolder + "/Post");
        QCOMPARE(MailSignatureText, QStringLiteral("Gruss"));
        QCOMPARE(MailSignatureHTML, QStringLiteral("<p>Gruss</p>"));
        // The test made only Post itself, so these subfolders must come from LoadMailParams().
        for (const char* sub : {"Database", "Text", "Log"})
            QVERIFY2(QFileInfo(MailFolder + "/" + sub).isDir(), sub);
        // a user without a row: empty values, the default folder
        MainConnector.User = "NOBODY";
        QVERIFY(QDir().mkpath(DocumentsFolder + "/kelmar_cm"));
        // Loading again with the same object shows that nothing from HANS stays behind in the
        // globals.
        store.LoadMailParams();
        QCOMPARE(MailSenderName, QString());
        QCOMPARE(MailSignatureText, QString());
        QCOMPARE(MailFolder, DocumentsFolder + "/kelmar_cm/EMail");
        QVERIFY(QFileInfo(MailFolder + "/Database").isDir());
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("first");
        // Address 11 stores this in EMA_01 with outer blanks and mixed case, address 12 in EMA_04.
        // Address 13 has it too but belongs to tenant 2, so a count of 3 would mean the tenant was
        // ignored.
        QTest::newRow("name and address in brackets")
            << "\"Müller, Hans\" <HANS.mueller@example.de >" << 2 << "11, 12" << 11;
        QTest::newRow("bare address, blanks") << "  hans.mueller@example.de  " << 2 << "11, 12" << 11;
        QTest::newRow("third field") << "H@X.DE" << 1 << "11" << 11;
        QTest::newRow("apostrophe is part of the address") << "O'Brien@x.de" << 1 << "14" << 14;
        QTest::newRow("unknown") << "nobody@x.de" << 0 << "" << -1;
        // Pasted into the statement, this text would make the condition true and find rows; a
        // count of 0 shows it was compared as plain text.
        QTest::newRow("SQL text stays a value") << "x' or '1'='1" << 0 << "" << -1;
        QTest::newRow("brackets too short") << "<a>" << 0 << "" << -1;
    }
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, numbers);
        QFETCH(int, first);
        // Start values that no row expects, so an output the lookup leaves untouched fails the
        // comparison.
        int cnt = -5, adrnum = -5;
        QString arr = "x", anrtxt = "x", anf1 = "x", anf2 = "x", anf3 = "x", anf4 = "x", firnam = "x", vornam = "x",
                nacnam = "x", namtit = "x", nam1 = "x", nam2 = "x", nam3 = "x";
        GetADRNUMfromEMAADR(text, cnt, arr, adrnum, anrtxt, anf1, anf2, anf3, anf4, firnam, vornam, nacnam, namtit,
                            nam1, nam2, nam3);
        QCOMPARE(cnt, count);
        QCOMPARE(arr, numbers);
        QCOMPARE(adrnum, first);
        if (first == -1) {
            QCOMPARE(QStringList({anrtxt, anf1, firnam, vornam, nacnam, nam1}), QStringList(6, QString()));
            return;
        }
        // Only address 11 has a salutation, title and company to compare; address 14 is done here.
        if (first != 11)
            return;
        QCOMPARE(anrtxt, QStringLiteral("Herr"));
        QCOMPARE(QStringList({anf1, anf2, anf3, anf4}),
                 QStringList({"Sehr geehrter Herr", "Lieber", "Hallo", "Servus"}));
        QCOMPARE(firnam, QStringLiteral("Kelmar GmbH"));
        // From 'Dr.', 'Hans' and 'Müller': nam1 joins all three, nam2 drops the title, nam3 drops
        // the first name.
        QCOMPARE(nam1, QStringLiteral("Dr. Hans Müller"));
        QCOMPARE(nam2, QStringLiteral("Hans Müller"));
        QCOMPARE(nam3, QStringLiteral("Dr. Müller"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
KC_TEST_MAIN(TestStoreDatabase)
#include "tst_storedatabase.moc"

// The update page as the update check reads it: lines of key and value, the
// address it is asked at, and when the installed version counts as current.
#include "support/TestMain.h"

#include "core/app/UpdatePage.h"
#include "core/support/InstallationFile.h"

// Tests the reading, the comparison and the address on their own, with neither a window nor a
// server, so a failure here points straight at the page's rules.
class TestUpdatePage : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void current_data();
    void current();
    void address_data();
    void address();
};

void TestUpdatePage::parse_data()
{
    QTest::addColumn<QByteArray>("page");
    // Application, Database, Firebird, Interbase, Link
    QTest::addColumn<QStringList>("values");
    // A null string stands for a value that was not set. It compares equal to an empty one, so
    // these rows do not tell a missing key from an empty value.
    const QString none;
    QTest::newRow("all keys") << QByteArray("Application,1.2.0.1\nDatabase,1.2.0.0\nFirebird,3.0.11\n"
                                            "Interbase,2009\nLink,https://www.kelmar.de/Download\n")
                              << QStringList{"1.2.0.1", "1.2.0.0", "3.0.11", "2009", "https://www.kelmar.de/Download"};
    // Blanks are cut off on both sides of the key as well as the value; otherwise "  Link  " would
    // not be recognised.
    QTest::newRow("blanks around key and value") << QByteArray("  Link  ,  http://x.de/dl  \n")
                                                 << QStringList{none, none, none, none, "http://x.de/dl"};
    // A line without a comma is skipped, and the reading goes on with the next one.
    QTest::newRow("key without a comma") << QByteArray("Application\nDatabase,7")
                                         << QStringList{none, "7", none, none, none};
    QTest::newRow("keys are case-sensitive") << QByteArray("application,9\nDATABASE,9")
                                             << QStringList{none, none, none, none, none};
    QTest::newRow("the later line wins") << QByteArray("Application,1\nApplication,2")
                                         << QStringList{"2", none, none, none, none};
    // Only the text between the first and the second comma counts, so " 3.0 ,2.5,1.5" gives 3.0.
    QTest::newRow("further items ignored") << QByteArray("Firebird, 3.0 ,2.5,1.5")
                                           << QStringList{none, none, "3.0", none, none};
    // An empty value is taken like any other and wipes the earlier 1. This differs from a refused
    // line, which leaves the earlier value standing.
    QTest::newRow("empty value taken") << QByteArray("Application,1\nApplication,")
                                       << QStringList{none, none, none, none, none};
    QTest::newRow("CR LF line ends") << QByteArray("Application,1.0\r\nDatabase,2.0\r\n")
                                     << QStringList{"1.0", "2.0", none, none, none};
    QTest::newRow("HTML around the lines") << QByteArray("<html>\n<body>\n<pre>\nApplication,4.1\n</pre>\n</body>\n</html>")
                                           << QStringList{"4.1", none, none, none, none};
    // The second line would win by its position, but the escape character makes it invalid as a
    // whole, so 1.0 from the first line stays.
    QTest::newRow("control character refuses the line")
        << QByteArray("Application,1.0\nApplication,2.0\x1b[2J") << QStringList{"1.0", none, none, none, none};
    // The 300 digits are over the permitted length. The value is dropped entirely and not cut to
    // fit.
    QTest::newRow("overlong value refused") << QByteArray("Database,") + QByteArray(300, '9')
                                            << QStringList{none, none, none, none, none};
    // Markup is neither removed nor interpreted here, so whoever shows the value must treat it as
    // plain text.
    QTest::newRow("value as markup stays text") << QByteArray("Application,<b>9</b>")
                                                << QStringList{"<b>9</b>", none, none, none, none};
    // The explicit length is needed because the data begins with a zero byte; taken as a plain
    // string it would be empty.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe,\x01\x02\n\x89PNG\r\n\x1a", 15)
                                    << QStringList{none, none, none, none, none};
    QTest::newRow("empty page") << QByteArray() << QStringList{none, none, none, none, none};
}

void TestUpdatePage::parse()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, values);
    const TUpdatePage parsed = ParseUpdatePage(page);
    // The order of the fields must match the order of the columns in the rows above.
    QCOMPARE((QStringList{parsed.Application, parsed.Database, parsed.Firebird, parsed.Interbase, parsed.Link}),
             values);
}

void TestUpdatePage::current_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("current");
    QTest::newRow("both the same") << "1.2.0.1" << "1.2.0.0" << true;
    QTest::newRow("another database") << "1.2.0.1" << "1.2.0.5" << false;
    QTest::newRow("another program") << "1.3.0.0" << "1.2.0.0" << false;
    QTest::newRow("compared exactly") << "1.2.0.1 " << "1.2.0.0" << false;
    // A page that names no versions never counts as current, so an unreadable page cannot pass for
    // good news.
    QTest::newRow("page without versions") << "" << "" << false;
}

void TestUpdatePage::current()
{
    QFETCH(QString, application);
    QFETCH(QString, database);
    QFETCH(bool, current);
    TUpdatePage page;
    page.Application = application;
    page.Database = database;
    // The installed versions are fixed here, and only the page changes from row to row. The
    // remaining fields of the page stay at their defaults.
    QCOMPARE(UpdateIsCurrent(page, "1.2.0.1", "1.2.0.0"), current);
}

void TestUpdatePage::address_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QString>("address");
    // An empty configuration names no server, so the built-in address is used.
    QTest::newRow("the maker's server") << QByteArray() << "https://www.kelmar.de/Update/kelmar_cm.html";
    // The slash at the end of the configured address must not be doubled when the path is added.
    QTest::newRow("another server") << QByteArray("UpdateServer=http://127.0.0.1:8080/\n")
                                    << "http://127.0.0.1:8080/Update/kelmar_cm.html";
}

void TestUpdatePage::address()
{
    QFETCH(QByteArray, configuration);
    QFETCH(QString, address);
    // Must stay alive until the address has been asked for, as UpdatePageAddress() takes the
    // server from this configuration.
    KcTest::InstallationFile conf(configuration);
    QVERIFY(conf.Written);
    QCOMPARE(UpdatePageAddress(), address);
}

KC_TEST_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"

// The input checks: the quote filter of edits whose text ends up in SQL, the
// cleaner for such texts and the word wrap of plain-text mails.
#include "support/TestMain.h"

#include "core/util/Global_Input.h"
#include "core/app/ServiceModules.h"

#include <QLineEdit>

// The tested helpers are static members or a free function, so the tests after the first one run
// without the module, which that test has already freed.
class TestInput : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void moduleIsMadeAtStartup();
    void checkSQLKey_data();
    void checkSQLKey();
    void editsDropTypedQuotes();
    void checkSQLString();
    void checkWordWarp_data();
    void checkWordWarp();
};

// Follows the module's life: CreateServiceModules() sets the global pointer and makes the module
// available by name, and FreeServiceModules() must reset the pointer to null, so it cannot be used
// afterwards.
void TestInput::moduleIsMadeAtStartup()
{
    CreateServiceModules();
    QVERIFY(Global_Input_Form);
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(ServiceModule("Global_Input_Form"), static_cast<QObject*>(Global_Input_Form));
    QVERIFY(Global_Input_Form->ColorDialog());
    FreeServiceModules();
    QVERIFY(!Global_Input_Form);
}

// A refused key becomes the character 0. Only the straight double quote is refused; apostrophe,
// backquote and typographic quotes pass.
void TestInput::checkSQLKey_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QChar>("result");
    QTest::newRow("double quote") << QChar('"') << QChar(0);
    QTest::newRow("apostrophe") << QChar('\'') << QChar('\'');
    QTest::newRow("typographic quote") << QChar(0x201E) << QChar(0x201E);
    QTest::newRow("letter") << QChar('a') << QChar('a');
    QTest::newRow("above 255") << QChar(0x0100) << QChar(0x0100);
    QTest::newRow("backquote") << QChar('`') << QChar('`');
}

void TestInput::checkSQLKey()
{
    QFETCH(QChar, key);
    QFETCH(QChar, result);
    // The key is passed by reference and changed in place, so the same variable is compared
    // afterwards.
    TGlobal_Input_Form::CheckSQLKey(key);
    QCOMPARE(key, result);
}

void TestInput::editsDropTypedQuotes()
{
    QLineEdit edit;
    InstallCheckSQLKey(&edit);
    // keyClicks sends one key event per character, which is where the filter acts. insert() below
    // sends none.
    QTest::keyClicks(&edit, "O'Ne\"il d'Ambrosio");
    QCOMPARE(edit.text(), QString("O'Neil d'Ambrosio"));
    // Pasted text is left to the data layer's quoting.
    edit.insert("\"x\"");
    QCOMPARE(edit.text(), QString("O'Neil d'Ambrosio\"x\""));
}

void TestInput::checkSQLString()
{
    // Stricter than the key filter: control characters, double quotes and also apostrophes are
    // removed, while typographic quotes and letters above 255 stay.
    QCOMPARE(TGlobal_Input_Form::CheckSQLString(QString("a\tb\r\nO'Neil \"\u0100\" \u201Ez\u201C")),
             QString("abONeil \u0100 \u201Ez\u201C"));
    QCOMPARE(TGlobal_Input_Form::CheckSQLString(QString()), QString());
}

// Output lines end with "\r\n", also the last one. A line is broken after the last blank or hyphen
// within the width, whichever comes later, and the blank stays at the end of its line.
void TestInput::checkWordWarp_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("result");
    const QString quoted = "> eins zwei drei vier fuenf sechs sieben";
    // Width 10 switches wrapping off: the line of 23 characters stays whole, while width 12 in
    // later rows does wrap.
    QTest::newRow("width 10 leaves the text")
        << QStringList{"aaa bbb ccc ddd eee fff", "", "  "} << 10 << true << "aaa bbb ccc ddd eee fff\r\n\r\n  \r\n";
    QTest::newRow("no blank and no hyphen") << QStringList{QString(200, 'x')} << 80 << false << QString(200, 'x') + "\r\n";
    // "Das ist ein " has exactly 12 characters with its blank, so the blank counts towards the
    // width.
    QTest::newRow("after the last blank")
        << QStringList{"Das ist ein langer Satz"} << 12 << false << "Das ist ein \r\nlanger Satz\r\n";
    QTest::newRow("after a hyphen")
        << QStringList{"Kunden-Nummer eintragen"} << 12 << false << "Kunden-\r\nNummer \r\neintragen\r\n";
    QTest::newRow("hyphen behind the blank") << QStringList{"ab cd-efghijklmnop"} << 12 << false
                                             << "ab cd-\r\nefghijklmnop\r\n";
    QTest::newRow("blank behind the hyphen") << QStringList{"ab-cd efghijklm"} << 12 << false
                                             << "ab-cd \r\nefghijklm\r\n";
    // The hyphen in "my-site" would fit into 20 characters, but a break there would cut the link.
    // The prefix is recognised in any case.
    QTest::newRow("hyphen in a link") << QStringList{"siehe hTTp://my-site.de jetzt"} << 20 << false
                                      << "siehe \r\nhTTp://my-site.de \r\njetzt\r\n";
    // After "an " the next 14 characters offer only the hyphen of the link, so the rest stays on
    // one line, longer than the width.
    QTest::newRow("link without a blank stays whole") << QStringList{"an mailto:a-b@c.de bitte"} << 14 << false
                                                      << "an \r\nmailto:a-b@c.de bitte\r\n";
    // In a mail the "> " is repeated on the following lines, so they still read as quoted; without
    // the mail flag it is ordinary text.
    QTest::newRow("quoted mail line") << QStringList{quoted} << 20 << true
                                      << "> eins zwei drei \r\n> vier fuenf sechs \r\n> sieben\r\n";
    QTest::newRow("quote only in mails") << QStringList{quoted} << 20 << false
                                         << "> eins zwei drei \r\nvier fuenf sechs \r\nsieben\r\n";
    QTest::newRow("blank lines stay") << QStringList{"   ", "", "kurz"} << 20 << true << "   \r\n\r\nkurz\r\n";
}

void TestInput::checkWordWarp()
{
    QFETCH(QStringList, source);
    QFETCH(int, width);
    QFETCH(bool, mail);
    QFETCH(QString, result);
    QCOMPARE(TGlobal_Input_Form::CheckWordWarp(source, width, mail), result);
}

KC_TEST_MAIN(TestInput)
#include "tst_input.moc"

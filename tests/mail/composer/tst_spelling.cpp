// The spell check of the composer's text with Hunspell and the German
// dictionary: which lines and words are asked about, what each answer does,
// the user's own word list, and the composer's memo keeping its line ends.
#include "support/DbFixture.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "mail/composer/EM_MailEdit.h"
#include "mail/composer/EM_Spelling.h"
#include "mail/composer/EM_SpellingDialog.h"
#include "mail/composer/UN_Office.h"
#include "mail/store/UN_MailLocal.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace MailSpelling;

namespace {

// Answers every question with the next scripted answer (Ignore when none is
// left) and keeps the words asked about.
struct ScriptedAnswers {
    // Used up from the front, one answer for each question; once the list is empty, every further
    // question gets Ignore, so a row has to script only the answers that matter.
    QList<TSpellAnswer> Answers;
    QStringList Asked;
    TSpellAsk Ask()
    {
        // The returned function keeps a pointer to this object, so the object must stay alive and
        // in place until the check is over; the questions then stand in Asked.
        return [this](const TSpellQuestion& q) {
            Asked << q.Text;
            return Answers.isEmpty() ? TSpellAnswer{TSpellAction::Ignore, {}} : Answers.takeFirst();
        };
    }
};

} // namespace

// Lets the data table of answers() carry its answers in a QList<TSpellAnswer> column. The macro
// has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(MailSpelling::TSpellAnswer)

class TestSpelling : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void askedWords_data();
    void askedWords();
    void answers_data();
    void answers();
    void userWordList();
    void composerKeepsLineEnds();
    void noDictionarySaysSo();
};

void TestSpelling::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so a missing dictionary shows up as
    // one clear message and not as a row of wrong results.
    if (!AvailableDictionaries().contains(QStringLiteral("de_DE")))
        QFAIL("the German dictionary (hunspell-de-de) is not installed");
}

void TestSpelling::askedWords_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("a wrong word") << QStringList{"Das ist ein Tesst."} << QStringList{"Tesst"};
    // "Fehlerr" is expected once although two lines hold it: the third line starts with the quote
    // mark, so the question comes from the fourth.
    QTest::newRow("quoted and empty lines skipped")
        << QStringList{"> Das ist ein Tesst.", "", ">Fehlerr", "Noch ein Fehlerr"} << QStringList{"Fehlerr"};
    QTest::newRow("addresses, links and digits skipped")
        << QStringList{"Mail an hanss@beispeil.de oder www.beispeil.de, https://beispeil.de/xyzq", "Version 3a Abc123"}
        << QStringList{};
    QTest::newRow("umlauts and hyphens") << QStringList{"Grüße aus Köln, E-Mail-Adresse, Straße"} << QStringList{};
    // Ignore holds for one occurrence only, so the same word is asked about again; the "ignore
    // all" row of answers() shows the contrast.
    QTest::newRow("every occurrence asked") << QStringList{"Fehlerr und Fehlerr"} << QStringList{"Fehlerr", "Fehlerr"};
}

void TestSpelling::askedWords()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, asked);
    auto speller = std::make_unique<TSpeller>(DefaultDictionary());
    QVERIFY(speller->IsValid());
    ScriptedAnswers script;
    // The check corrects the list it is given, so it works on a copy and the original stays for
    // the comparison.
    QStringList checked = lines;
    QVERIFY(CheckSpellingLines(speller, checked, QLatin1Char('>'), script.Ask()));
    QCOMPARE(script.Asked, asked);
    QCOMPARE(checked, lines); // ignoring changes nothing
}

void TestSpelling::answers_data()
{
    QTest::addColumn<QList<TSpellAnswer>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<bool>("completed");
    // Must match the lines in answers(), which checks its own copy of this text; the "ignore all"
    // row expects exactly these back.
    const QStringList lines = {"Fehlerr eins, Fehlerr zwei", "dann Tesst"};
    // The one answer goes to the first "Fehlerr". The script is then empty, so the second
    // "Fehlerr" and "Tesst" are asked about and ignored.
    QTest::newRow("replace one")
        << QList<TSpellAnswer>{{TSpellAction::Replace, "Fehler"}} << QStringList{"Fehlerr", "Fehlerr", "Tesst"}
        << QStringList{"Fehler eins, Fehlerr zwei", "dann Tesst"} << true;
    // The second "Fehlerr" is replaced without a question, so the second scripted answer already
    // belongs to "Tesst".
    QTest::newRow("replace all")
        << QList<TSpellAnswer>{{TSpellAction::ReplaceAll, "Fehler"}, {TSpellAction::Replace, "Test"}}
        << QStringList{"Fehlerr", "Tesst"} << QStringList{"Fehler eins, Fehler zwei", "dann Test"} << true;
    QTest::newRow("ignore all") << QList<TSpellAnswer>{{TSpellAction::IgnoreAll, {}}} << QStringList{"Fehlerr", "Tesst"}
                                << lines << true;
    // The CR LF inside the replacement arrives as a single space, so one list entry stays one line
    // of text.
    QTest::newRow("a replacement never breaks the line")
        << QList<TSpellAnswer>{{TSpellAction::Replace, "Fehler\r\nneu"}}
        << QStringList{"Fehlerr", "Fehlerr", "Tesst"} << QStringList{"Fehler neu eins, Fehlerr zwei", "dann Tesst"}
        << true;
    // Cancel makes the check return false, yet the lines keep both replacements made before it;
    // only "Tesst" stays as it was.
    QTest::newRow("cancel keeps what was corrected")
        << QList<TSpellAnswer>{{TSpellAction::ReplaceAll, "Fehler"}, {TSpellAction::Cancel, {}}}
        << QStringList{"Fehlerr", "Tesst"} << QStringList{"Fehler eins, Fehler zwei", "dann Tesst"} << false;
}

void TestSpelling::answers()
{
    QFETCH(QList<TSpellAnswer>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, result);
    QFETCH(bool, completed);
    auto speller = std::make_unique<TSpeller>(DefaultDictionary());
    ScriptedAnswers script{answers, {}};
    QStringList lines = {"Fehlerr eins, Fehlerr zwei", "dann Tesst"};
    QCOMPARE(CheckSpellingLines(speller, lines, QLatin1Char('>'), script.Ask()), completed);
    QCOMPARE(script.Asked, asked);
    QCOMPARE(lines, result);
}

void TestSpelling::userWordList()
{
    // A list that already held "Kelmarisch" would leave nothing to ask, and the file comparison
    // below expects this word alone.
    QFile::remove(UserWordFileName());
    auto speller = std::make_unique<TSpeller>(DefaultDictionary());
    ScriptedAnswers script{{{TSpellAction::AddWord, {}}}, {}};
    QStringList lines = {"Kelmarisch und Kelmarisch"};
    QStringList errors;
    QVERIFY(CheckSpellingLines(speller, lines, QChar(), script.Ask(), &errors));
    // One question for two occurrences: the running check accepts the word as soon as it has been
    // added.
    QCOMPARE(script.Asked, QStringList{"Kelmarisch"});
    QVERIFY(errors.isEmpty());
    // The list is a UTF-8 file in the settings folder, one word a line, and
    // a new check knows the word.
    QFile file(UserWordFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Kelmarisch\n"));
    QVERIFY(AddUserWord(QStringLiteral("Großkelmar")));
    QCOMPARE(ReadUserWords(), QStringList({"Kelmarisch", "Großkelmar"}));
    TSpeller fresh(DefaultDictionary());
    QVERIFY(fresh.Check(QStringLiteral("Kelmarisch")));
    QVERIFY(fresh.Check(QStringLiteral("Großkelmar")));
}

void TestSpelling::composerKeepsLineEnds()
{
    KcTest::TestDatabase db;
    KcTest::InstallService<KcTest::TestLogin>(db.Transaction(), QStringLiteral("SYSDBA"));
    MainConnector.Database = db.Database();
    MainConnector.Transaction = db.Transaction();
    KcTest::LocalMailStore store;
    {
        // An answerer of its own takes the boxes that loading a new store brings up, so they don't
        // count among the texts compared below.
        KcTest::BoxAnswerer boxes;
        UN_MailLocal_Form->LoadMailDatabase();
    }
    SettingMailDefaultFormat = QStringLiteral("Text");
    TUN_Office_Form office;
    UN_Office_Form = &office;
    // The notice at the end; "Nein" to saving the changed mail on closing.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    // Declared after the answerer and therefore destroyed before it, so a box raised on closing
    // still finds its answer.
    KcTest::SelfClosing<TEM_MailEdit_Form> composer;
    composer->LoadMail(TMailType::mtNew, QString(), "anna@example.org", "", "", "Test",
                       "Zeile mit Fehlerr\n> Zitat mit Fehlerr\n\nletzte Zeile Fehlerr\n");
    composer->ShowComposer(false);
    composer->PageControl->setCurrentWidget(composer->TabText);
    // Read back from the memo instead of repeating the literal, so the comparisons hold whatever
    // loading has made of the text.
    const QString before = composer->MemoText->toPlainText();
    QStringList questions;
    // Has to be set up before the key press: the dialog is modal, and keyClick() does not return
    // until it has closed.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TEM_Spelling_Form*>(w);
        QVERIFY(dialog);
        questions << dialog->MemoLine->toPlainText();
        dialog->EditChange->setText("Fehler");
        dialog->BitBtnChangeAll->click();
    });
    QTest::keyClick(composer.get(), Qt::Key_F11);
    // One question for three occurrences: the quoted line is skipped and "change all" covers the
    // last line.
    QCOMPARE(questions, QStringList{"Zeile mit Fehlerr"});
    QCOMPARE(boxes.Texts, QStringList{"Die Rechtschreibprüfung ist abgeschlossen."});
    QString expected = before;
    // The surrounding words are part of the search text, so "Zitat mit Fehlerr" in the quoted line
    // is expected to stay uncorrected.
    expected.replace("Zeile mit Fehlerr", "Zeile mit Fehler").replace("letzte Zeile Fehlerr", "letzte Zeile Fehler");
    QCOMPARE(composer->MemoText->toPlainText(), expected);
    QCOMPARE(composer->MemoText->toPlainText().count('\n'), before.count('\n'));
    // One step of undo brings the text back.
    composer->MemoText->undo();
    QCOMPARE(composer->MemoText->toPlainText(), before);
    // Both globals point to objects that end with this function.
    UN_Office_Form = nullptr;
    MainConnector.Transaction = nullptr;
}

void TestSpelling::noDictionarySaysSo()
{
    // The folder setting outlives this test, so it is replaced again at the end.
    SetDictionaryFolders({QStringLiteral("/nonexistent-dictionaries")});
    TUN_Office_Form office;
    QStringList lines = {"Fehlerr"};
    KcTest::BoxAnswerer boxes;
    // Without a dictionary the call returns false after a single message and leaves the lines as
    // they were.
    QVERIFY(!office.CheckWordSpelling(lines, QLatin1Char('>')));
    QCOMPARE(boxes.Texts, QStringList{"Für die Rechtschreibprüfung ist kein Wörterbuch installiert."});
    QCOMPARE(lines, QStringList{"Fehlerr"});
    SetDictionaryFolders({});
}

KC_TEST_MAIN(TestSpelling)
#include "tst_spelling.moc"

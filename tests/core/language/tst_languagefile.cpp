// The translation file beside the program: its lines, escapes, encodings and
// skipped lines, the language choice with the last language remembered, and
// the standard texts set from the loaded table.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

namespace {

// The table as "text=translation" lines, in its order.
QStringList Table()
{
    QStringList rows;
    for (const TLanguageData& e : LanguageTable)
        rows << e.Text + "=" + e.Translation;
    return rows;
}

// The mark at the start of the bytes is what tells the two byte orders apart when the file is
// read.
QByteArray Utf16(const QString& text, QStringEncoder::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

class TestLanguageFile : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();

    void linesOfTheFile_data();
    void linesOfTheFile();
    void missingFileLeavesEveryTextGerman();
    void unreadableFileIsReportedOnceAndLeavesEveryTextGerman();
    void headerWithoutLanguagesIsDropped();
    void languageChoice_data();
    void languageChoice();
    void standardTexts();

private:
    void WriteFile(const QByteArray& content);
    // The folder is shared by all tests of the class; init() removes the translation file from it
    // each time.
    QTemporaryDir m_program;
};

void TestLanguageFile::init()
{
    TestBase::init();
    // InitVariablesFor() is not run here, so the two globals that lead to the file and to the
    // settings are set by hand.
    ProgramFolder = m_program.path();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    // Forgets the last language, which would otherwise decide the preselection in the next row.
    QFile::remove(RegistryFileName());
    QFile::remove(m_program.filePath("kelmar_cm_Language.txt"));
}

void TestLanguageFile::WriteFile(const QByteArray& content)
{
    // The file closes when the function returns, so the content is complete on disk before
    // LoadLanguage() opens it.
    QFile file(m_program.filePath("kelmar_cm_Language.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestLanguageFile::linesOfTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("table");
    // The line without a tab and the blank line are skipped. "Leer" has an empty translation and
    // stands for itself, and the third field "Imprimer" is not used. The entries come out sorted,
    // not in file order.
    QTest::newRow("sorted, skipped lines, empty translation")
        << QByteArray("Neu\tNew\r\nNur ein Text\r\n\r\nLeer\t\r\nDrucken\tPrint\tImprimer\r\n") << false
        << QStringList({"Drucken=Print", "Leer=Leer", "Neu=New"});
    QTest::newRow("translated by itself: only in debug mode")
        << QByteArray("Gleich\tGleich\nNeu\tNew\n") << false << QStringList({"Neu=New"});
    // The same content keeps the entry here, so the text counts as found rather than as a miss.
    QTest::newRow("translated by itself in debug mode")
        << QByteArray("Gleich\tGleich\nNeu\tNew\n") << true << QStringList({"Gleich=Gleich", "Neu=New"});
    // The last line ends in a lone CR, which must not remain in the translation.
    QTest::newRow("escapes for tab and line breaks")
        << QByteArray("Zeile<#13><#10>zwei\tLine<#13><#10>two\nA<#9>B\tC<#9>D\r") << false
        << QStringList({"A\tB=C\tD", "Zeile\r\nzwei=Line\r\ntwo"});
    QTest::newRow("library texts removed") << QByteArray("@Abbrechen\tCancel\nNeu\tNew\n") << false
                                           << QStringList({"Neu=New"});
    // Without a mark: UTF-8 when the bytes are valid UTF-8, else Windows-1252
    // (not Latin-1: 0x80 to 0x9F hold printable characters).
    QTest::newRow("UTF-8 without mark") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\tGreetings\n") << false
                                        << QStringList({"Grüße €=Greetings"});
    // The byte FC followed by DF is not valid UTF-8, so the file is read as Windows-1252, where
    // 80, 84, 93, 96 and 85 are the euro sign, the two quotation marks, the dash and the ellipsis.
    // The literal is split before "e" because "\xdfe" would be read as one longer hex number.
    QTest::newRow("Windows-1252 without mark")
        << QByteArray("Gr\xfc\xdf" "e \x80 \x84Hallo\x93\tGreetings \x96 \x85\n") << false
        << QStringList({"Grüße € „Hallo“=Greetings – …"});
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xBCn\tGreen\n") << false
                                     << QStringList({"Grün=Green"});
    QTest::newRow("UTF-16 little-endian with mark")
        << Utf16("Grün\tGreen\r\n", QStringEncoder::Utf16LE) << false << QStringList({"Grün=Green"});
    QTest::newRow("UTF-16 big-endian with mark")
        << Utf16("Grün\tGreen\r\n", QStringEncoder::Utf16BE) << false << QStringList({"Grün=Green"});
}

void TestLanguageFile::linesOfTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, debug);
    QFETCH(QStringList, table);
    WriteFile(content);
    // Has to be set before loading, since entries translated by themselves are dropped while the
    // file is read.
    DebugMode = debug;
    LoadLanguage(false);
    QVERIFY(LanguageLoaded);
    QCOMPARE(Table(), table);
    // A program text beginning with "@" is looked up like any other.
    QCOMPARE(TranslateText("@Abbrechen"), QString("@Abbrechen"));
}

void TestLanguageFile::missingFileLeavesEveryTextGerman()
{
    // An entry from an earlier load must disappear; a missing file empties the table instead of
    // leaving the old one.
    SetLanguageTable({{"Neu", "New"}});
    // The language choice is asked for, but nothing here would answer a dialog. LoadLanguage() has
    // to return without opening one.
    LoadLanguage(true);
    QVERIFY(LanguageLoaded);
    QVERIFY(LanguageTable.isEmpty());
    QCOMPARE(TranslateText("Neu"), QString("Neu"));
}

void TestLanguageFile::unreadableFileIsReportedOnceAndLeavesEveryTextGerman()
{
    // A folder in the file's place cannot be read, whoever runs the test.
    QVERIFY(QDir(m_program.path()).mkdir("kelmar_cm_Language.txt"));
    SetLanguageTable({{"Neu", "New"}});
    // Must exist before LoadLanguage() is called, because it answers the message box that would
    // otherwise wait for a user.
    KcTest::BoxAnswerer boxes;
    LoadLanguage(true);
    // Removed ahead of the checks: a failed check leaves the function at once, and QFile::remove()
    // in init() cannot delete a folder, so the next tests would find it in the way.
    QDir(m_program.filePath("kelmar_cm_Language.txt")).removeRecursively();
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().contains("kann nicht gelesen werden"), qPrintable(boxes.Texts.first()));
    QVERIFY(LanguageLoaded);
    QVERIFY(LanguageTable.isEmpty());
    QCOMPARE(TranslateText("Neu"), QString("Neu"));
}

void TestLanguageFile::headerWithoutLanguagesIsDropped()
{
    WriteFile("Deutsch\tEnglish\nNeu\tNew\n");
    LoadLanguage(true);
    // No field carries the language mark, so nothing is offered and the second field, column 1, is
    // used.
    QCOMPARE(LanguageColumn, 1);
    QCOMPARE(Table(), QStringList({"Neu=New"}));
    // Without the choice the first line is an entry like any other.
    LoadLanguage(false);
    QCOMPARE(Table(), QStringList({"Deutsch=English", "Neu=New"}));
}

void TestLanguageFile::languageChoice_data()
{
    QTest::addColumn<QString>("lastLanguage");
    QTest::addColumn<QString>("choose"); // empty: closed by the close box
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("table");
    QTest::newRow("English chosen by F8") << "" << "English" << "Deutsch" << 1 << QStringList({"Neu=New"});
    // The stored name is compared without regard to case. Closing the window takes over the
    // preselected language, here column 2.
    QTest::newRow("last language preselected, any case")
        << "FRANÇAIS" << "" << "Français" << 2 << QStringList({"Neu=Nouveau"});
    // Column 0 holds the German texts themselves, so the table stays empty and every text comes
    // back as it is.
    QTest::newRow("German chosen: no entries") << "English" << "Deutsch" << "English" << 0 << QStringList();
    QTest::newRow("unknown last language: the leftmost offered")
        << "Italiano" << "" << "Deutsch" << 0 << QStringList();
}

void TestLanguageFile::languageChoice()
{
    QFETCH(QString, lastLanguage);
    QFETCH(QString, choose);
    QFETCH(QString, preselected);
    QFETCH(int, column);
    QFETCH(QStringList, table);
    // The settings object ends with this block and so writes the value to the file before
    // LoadLanguage() reads it.
    if (!lastLanguage.isEmpty()) {
        QSettings reg(RegistryFileName(), QSettings::IniFormat);
        reg.setValue("Forms/Global_LanguageList_Form/LastLanguage", lastLanguage);
    }
    // The mark is recognised in capitals and small letters. "Hinweis" has none and must not be
    // offered as a language.
    WriteFile(QString("Deutsch[LANGUAGE]\tEnglish[LANGUAGE]\tFrançais[language]\tHinweis\nNeu\tNew\tNouveau\n")
                  .toUtf8()
                  .prepend("\xEF\xBB\xBF"));

    QStringList shown;
    QString current;
    bool seen = false;
    // LoadLanguage() blocks in its modal window, so the steps for the window are queued beforehand
    // and run in the event loop of that window. The captured locals stay valid because the
    // function does not return before that.
    QTimer::singleShot(0, [&] {
        TGlobal_LanguageList_Form* form = Global_LanguageList_Form;
        QVERIFY(form && form->isModal() && form->isVisible());
        seen = true;
        QAbstractItemModelTester modelTester(form->LanguageModel);
        QAbstractItemModelTester viewTester(form->Grid1LanguageView);
        for (int row = 0; row < form->Grid1LanguageView->rowCount(); ++row)
            shown << form->Grid1LanguageView->index(row, 0).data().toString();
        current = form->CurrentCaption();
        // An empty name stands for the close box. The window is closed without touching the
        // selection, so the preselected language remains.
        if (choose.isEmpty()) {
            form->close();
            return;
        }
        form->Grid1->setCurrentIndex(form->Grid1LanguageView->index(int(shown.indexOf(choose)), 0));
        QTest::keyClick(form->Grid1, Qt::Key_F8);
    });
    LoadLanguage(true);

    // If the window never opened, or the first check in the lambda failed, this stays false; the
    // empty results alone would not say why.
    QVERIFY(seen);
    QVERIFY(!Global_LanguageList_Form);
    // Only the fields that name a language are offered, in name order.
    QCOMPARE(shown, QStringList({"Deutsch", "English", "Français"}));
    QCOMPARE(current, preselected);
    QCOMPARE(LanguageColumn, column);
    QCOMPARE(Table(), table);
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    // Closing the window also stores a language, namely the preselected one, so an unknown name
    // such as "Italiano" is replaced by "Deutsch".
    QCOMPARE(reg.value("Forms/Global_LanguageList_Form/LastLanguage").toString(),
             choose.isEmpty() ? preselected : choose);
}

void TestLanguageFile::standardTexts()
{
    WriteFile("\xEF\xBB\xBFOhne\tNone\nFirma\tCompany\nja\tyes\nnein\tno\nund\tand\nT\xC3\xA4tigkeit\tActivity\n");
    LoadLanguage(false);
    // The angle brackets are put around the translation afterwards; the key in the file is the
    // bare word "Ohne".
    QCOMPARE(TextNone, QString("<None>"));
    QCOMPARE(TextCompany, QString("<Company>"));
    // The file has no entry for this word or for "oder", so both standard texts keep their German
    // wording.
    QCOMPARE(TextEmpty, QString("<Leer>"));
    QCOMPARE(TextYes, QString("yes"));
    QCOMPARE(TextNo, QString("no"));
    QCOMPARE(TextAnd, QString("and"));
    QCOMPARE(TextActivity, QString("Activity"));
    QCOMPARE(TextOr, QString("oder"));
}

KC_TEST_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"

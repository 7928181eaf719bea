// The translation maintenance tools of debug mode: the list of texts not
// found, the doubled source texts of the table and the comparison of two
// translation files, opened from the help menu's entries.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageDouble.h"
#include "core/language/Global_LanguageFile.h"
#include "core/language/Global_LanguageInfo.h"
#include "core/services/HelpService.h"
#include "core/util/Globals.h"
#include "platform/registry/Registry.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

// Drives the three tool windows through their own widgets and compares the memo texts, message
// boxes, clipboard and registry values that result. The windows draw on global state: the language
// table set with SetLanguageTable, the texts gathered by TranslateText and the settings in the
// registry file, so a test sets these up before it creates a window. init() clears the stored
// settings ahead of each test function and data row. Input files come from Write(), and modal
// windows are handled by a zero timer or a BoxAnswerer that is set up before the call that blocks.
class TestLanguageTools : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();

    void helpMenuOpensTheTools_data();
    void helpMenuOpensTheTools();
    void untranslatedTexts();
    void doubledTexts_data();
    void doubledTexts();
    void compareFiles_data();
    void compareFiles();
    void compareStopsAtAMissingFile_data();
    void compareStopsAtAMissingFile();
    void comparisonKeepsItsFilesAndPage();

private:
    QString Write(const QString& name, const QByteArray& content);
    QTemporaryDir m_dir;
};

// Qt Test runs this before every data row too. Removing the registry file drops the sizes, file
// names and page stored by an earlier row; the checks on the default size and on page 0 rely on
// that.
void TestLanguageTools::init()
{
    TestBase::init();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    QFile::remove(RegistryFileName());
}

// Returns the full path for use in an edit field, or an empty string if the file can't be opened.
// An existing file of that name is overwritten, and the content is flushed when the QFile closes
// at the return.
QString TestLanguageTools::Write(const QString& name, const QByteArray& content)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return file.fileName();
}

// Each entry of the help menu shows its window modally; Esc or F8 anywhere in
// it closes it, which stores its size and frees it.
void TestLanguageTools::helpMenuOpensTheTools_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("not found") << "HelpLanguageInfo" << "Global_LanguageInfo_Form"
                               << "Übersetzungsfehler (nicht gefundene Texte)" << "Memo" << int(Qt::Key_F8);
    QTest::newRow("doubled") << "HelpLanguageDouble" << "Global_LanguageDouble_Form" << "Doppelte Übersetzungen"
                             << "Memo" << int(Qt::Key_Escape);
    QTest::newRow("compare") << "HelpLanguageFile" << "Global_LanguageFile_Form"
                             << "Übersetztungsdateien vergleichen" << "EditFile1" << int(Qt::Key_F8);
}

void TestLanguageTools::helpMenuOpensTheTools()
{
    QFETCH(QString, entry);
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QString shownCaption;
    // ShowHelpWindow blocks while the window is open, so the checks are queued beforehand and run
    // in the window's own event loop. If no modal window is up, shownCaption stays empty and the
    // comparison after the call fails.
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        shownCaption = window->windowTitle();
        QCOMPARE(window->objectName(), form);
        QCOMPARE(window->size(), QSize(448, 344));
        if (auto* target = window->findChild<QWidget*>(focus))
            QTest::keyClick(target, Qt::Key(key));
        else
            window->close();
    });
    Services::Help().ShowHelpWindow(entry);
    QCOMPARE(shownCaption, caption);
    // No event loop runs at this point, so pending deferred deletions are carried out by hand
    // before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Global_LanguageInfo_Form && !Global_LanguageDouble_Form && !Global_LanguageFile_Form);
    auto reg = OpenRegistry();
    // The default of 0 makes a missing entry fail instead of passing as a stored width.
    QCOMPARE(ReadRegInteger(*reg, "Forms\\" + form, "Width", 0), 448);
}

void TestLanguageTools::untranslatedTexts()
{
    DebugMode = true;
    SetLanguageTable({{"Ja", "Yes"}});
    // Looked up three times but listed once. The tab comes out as the escape <#9>.
    for (int i = 0; i < 3; ++i)
        TranslateText("A\tB");
    TranslateText("Nein");
    KcTest::BoxAnswerer boxes;

    auto* form = new TGlobal_LanguageInfo_Form;
    QCOMPARE(form->Memo->toPlainText(), QString("A<#9>B\nNein"));
    QVERIFY(form->Memo->isReadOnly());
    form->ButtonCopy->click();
    QCOMPARE(QApplication::clipboard()->text(), QString("A<#9>B\nNein"));
    QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    // Empties the global list along with the memo, so the window opened below lists just the text
    // looked up after this.
    form->ButtonDelete->click();
    QVERIFY(UntranslatedTexts.isEmpty());
    QVERIFY(form->Memo->toPlainText().isEmpty());
    form->BitBtnCancel->click();
    delete form;

    TranslateText("Neu");
    form = new TGlobal_LanguageInfo_Form;
    QCOMPARE(form->Memo->toPlainText(), QString("Neu"));
    form->close();
    delete form;
}

void TestLanguageTools::doubledTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none") << QStringList{"A", "B"} << "";
    QTest::newRow("three times, once") << QStringList{"Ja", "Nein", "Ja", "Ja"} << "Ja";
    // Both ja and Ja are doubled, yet they share a single line, spelled Ja here.
    QTest::newRow("two doubled texts differing in case, one line")
        << QStringList{"ja", "Ja", "ja", "Ja", "Neu", "Neu"} << "Ja\nNeu";
    QTest::newRow("a line break fills two lines") << QStringList{"A\r\nB", "C", "A\r\nB"} << "A\nB";
}

void TestLanguageTools::doubledTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, listed);
    QList<TLanguageData> table;
    for (const QString& t : texts)
        table.append({t, t});
    SetLanguageTable(table);
    auto* form = new TGlobal_LanguageDouble_Form;
    // Unlike the list of texts not found, this one is built by the button, so the memo starts
    // empty.
    QVERIFY(form->Memo->toPlainText().isEmpty());
    form->ButtonCheck->click();
    QCOMPARE(form->Memo->toPlainText(), listed);
    form->close();
    delete form;
}

// Keys are the first fields of the lines, header included, escapes as they
// stand, each file read with its own encoding.
void TestLanguageTools::compareFiles_data()
{
    QTest::addColumn<QByteArray>("file1");
    QTest::addColumn<QByteArray>("file2");
    // Holds the keys of file 2 that file 1 lacks, as MemoFile1 shows them; notIn2 is the reverse
    // for MemoFile2.
    QTest::addColumn<QString>("notIn1");
    QTest::addColumn<QString>("notIn2");
    const QByteArray one = "Deutsch[LANGUAGE]\tEnglish[LANGUAGE]\nJa\tYes\nNein\tNo\nNur in 1\tOnly 1\n";
    // File 2 adds Nur in 2, A<#9>B and Nur in 2 again, listed in file order, and its blank line
    // yields no key. In the other direction it lacks Nein and Nur in 1; the header and Ja are in
    // both.
    QTest::newRow("differences both ways, a key twice listed twice")
        << one << QByteArray("Deutsch[LANGUAGE]\tEnglish[LANGUAGE]\nJa\tYes\nNur in 2\tx\n\nA<#9>B\ty\nNur in 2\tz\n")
        << "Nur in 2\nA<#9>B\nNur in 2" << "Nein\nNur in 1";
    QTest::newRow("a file with itself") << one << one << "" << "";
    // The byte order mark tells the encoding. Grün is in neither result, so both files have to be
    // decoded to the same text before their keys are compared.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 against UTF-8") << QByteArray("Grün\tGreen\nRot\tRed\n")
                                          << QByteArray(utf16.encode(QString("Grün\tGreen\r\nBlau\tBlue\r\n")))
                                          << "Blau" << "Rot";
    QTest::newRow("case counts") << QByteArray("ja\tyes\n") << QByteArray("Ja\tYes\n") << "Ja" << "ja";
}

void TestLanguageTools::compareFiles()
{
    QFETCH(QByteArray, file1);
    QFETCH(QByteArray, file2);
    QFETCH(QString, notIn1);
    QFETCH(QString, notIn2);
    auto* form = new TGlobal_LanguageFile_Form;
    form->EditFile1->setText(Write("one.txt", file1));
    form->EditFile2->setText(Write("two.txt", file2));
    KcTest::BoxAnswerer boxes;
    form->ButtonCheck->click();
    QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    QCOMPARE(form->MemoFile1->toPlainText(), notIn1);
    QCOMPARE(form->MemoFile2->toPlainText(), notIn2);
    form->close();
    delete form;
}

// An empty field or a missing file ends the comparison with its notice
// (each missing file in turn); the pages keep what they showed.
void TestLanguageTools::compareStopsAtAMissingFile_data()
{
    QTest::addColumn<QString>("file1");
    QTest::addColumn<QString>("file2");
    QTest::addColumn<QStringList>("notices");
    const QString missing1 = m_dir.filePath("fehlt1.txt");
    const QString missing2 = m_dir.filePath("fehlt2.txt");
    // <present> is a marker that the test replaces with the path of a file it writes itself.
    QTest::newRow("second field empty") << "<present>" << "" << QStringList{"Datei nicht eingetragen."};
    QTest::newRow("first field blank") << "  " << "<present>" << QStringList{"Datei nicht eingetragen."};
    QTest::newRow("file 2 missing") << "<present>" << missing2
                                    << QStringList{"Datei '" + missing2 + "' nicht gefunden."};
    // A missing first file doesn't end the checks: the second is still looked for, which gives two
    // notices in field order.
    QTest::newRow("both missing") << missing1 << missing2
                                  << QStringList{"Datei '" + missing1 + "' nicht gefunden.",
                                                 "Datei '" + missing2 + "' nicht gefunden."};
}

void TestLanguageTools::compareStopsAtAMissingFile()
{
    QFETCH(QString, file1);
    QFETCH(QString, file2);
    QFETCH(QStringList, notices);
    const QString present = Write("da.txt", "Ja\tYes\n");
    auto* form = new TGlobal_LanguageFile_Form;
    form->EditFile1->setText(file1 == "<present>" ? present : file1);
    form->EditFile2->setText(file2 == "<present>" ? present : file2);
    // With texts already in the memos, a stopped comparison that cleared the pages would show;
    // empty memos couldn't tell the difference.
    form->MemoFile1->setPlainText("vorher 1");
    form->MemoFile2->setPlainText("vorher 2");
    KcTest::BoxAnswerer boxes;
    form->ButtonCheck->click();
    QCOMPARE(boxes.Texts, notices);
    QCOMPARE(form->MemoFile1->toPlainText(), QString("vorher 1"));
    QCOMPARE(form->MemoFile2->toPlainText(), QString("vorher 2"));
    form->close();
    delete form;
}

// The window opens with the file names and the page of its last use; a file
// chosen with the ellipsis button takes the field; "Kopieren" copies the page
// shown.
void TestLanguageTools::comparisonKeepsItsFilesAndPage()
{
    const QString one = Write("one.txt", "Ja\tYes\nNein\tNo\n");
    const QString two = Write("two.txt", "Ja\tYes\nNeu\tNew\n");
    auto* form = new TGlobal_LanguageFile_Form;
    form->show();
    QCOMPARE(form->PageControl->currentIndex(), 0);
    form->EditFile1->setText(one);
    // The button opens the file dialog modally, so the choice is queued before the click. accept
    // is a protected slot of QFileDialog, hence the call by name through the meta-object.
    QTimer::singleShot(0, [&] {
        form->OpenDialog->selectFile(two);
        QMetaObject::invokeMethod(form->OpenDialog, "accept");
    });
    form->EditFile2Button->click();
    QCOMPARE(form->EditFile2->text(), two);
    {
        KcTest::BoxAnswerer boxes;
        form->ButtonCheck->click();
        // Page 1 shows what file 2 lacks, here Nein; page 0 would have put Neu on the clipboard.
        form->PageControl->setCurrentIndex(1);
        form->ButtonCopy->click();
        QCOMPARE(boxes.Texts, QStringList({"Fertig", "Fertig"}));
    }
    QCOMPARE(QApplication::clipboard()->text(), QString("Nein"));
    form->BitBtnCancel->click();
    QVERIFY(form->isHidden());
    delete form;
    QVERIFY(!Global_LanguageFile_Form);

    // Built from the stored settings: both paths and page 1 come back without being set here.
    form = new TGlobal_LanguageFile_Form;
    QCOMPARE(form->EditFile1->text(), one);
    QCOMPARE(form->EditFile2->text(), two);
    QCOMPARE(form->PageControl->currentIndex(), 1);
    form->close();
    delete form;
}

KC_TEST_MAIN(TestLanguageTools)
#include "tst_languagetools.moc"

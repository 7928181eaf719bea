// The component library's own texts (the standard buttons of message boxes,
// the labels of the file dialog, the grid's header menu, the context menu of
// text fields, the print preview) in German, without ampersands, each
// translated through the translation file under "@" + its German text, or
// back to the library's own text with "<english>".
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/util/Globals.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/state/LibraryTexts.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The texts of a menu without their shortcut part.
QStringList ActionTexts(const QList<QAction*>& actions)
{
    // An action's text can carry its shortcut after a tab. Section 0 is the part before the tab,
    // or the whole text if there is none.
    QStringList texts;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// The box is not shown: its buttons have their texts as soon as it is built. Cancel and Close are
// included for the rows about Abbrechen and Schliessen.
QStringList MessageBoxTexts()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Speichern?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Close);
    QStringList texts;
    for (const QAbstractButton* b : box.buttons())
        texts << b->text();
    return texts;
}

QStringList FileDialogTexts()
{
    QFileDialog dialog;
    // A native dialog would have no QLabel or QPushButton children to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        texts << b->text();
    return texts;
}

// The header menu of a grid, as the right mouse button opens it.
QStringList GridMenuTexts()
{
    TMemTable table;
    table.AddField(QStringLiteral("NAME"), TFieldType::ftString, 20);
    table.Open();
    TDataSource source(&table);
    TGridTableView view;
    view.SetDataSource(&source);
    view.CreateAllColumns();
    view.resize(400, 200);
    view.show();
    QStringList texts;
    // The menu opens inside the emit below and runs its own event loop, in which this timer ticks.
    // The callback copies the texts while the actions still exist and then closes the menu, which
    // lets the emit return. If no menu comes up, the list stays empty.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            texts = ActionTexts(menu->actions());
            poll.stop();
            menu->close();
        }
    });
    poll.start(10);
    emit view.horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    return texts;
}

QStringList TextFieldMenuTexts()
{
    QLineEdit edit;
    // The caller owns this menu. Being declared after the edit, it is freed before the edit, its
    // parent, goes.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return ActionTexts(menu->actions());
}

QStringList PrintPreviewTexts()
{
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer);
    QStringList texts = ActionTexts(dialog.findChildren<QAction*>());
    texts << dialog.windowTitle();
    return texts;
}

QStringList ShownTexts(const QString& where)
{
    if (where == QLatin1String("message box"))
        return MessageBoxTexts();
    if (where == QLatin1String("file dialog"))
        return FileDialogTexts();
    if (where == QLatin1String("grid menu"))
        return GridMenuTexts();
    if (where == QLatin1String("text field menu"))
        return TextFieldMenuTexts();
    // Any other name ends up here, so a mistyped place in a row would read the print preview.
    return PrintPreviewTexts();
}

} // namespace

// Checks the library texts end to end: a row's lines are written as the translation file,
// LoadLanguage reads it, and real library widgets are built afterwards to see what they show.
// InstallLibraryTexts runs once for the whole class, while the translation file is set up anew for
// each row.
class TestLibraryTexts : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase() { InstallLibraryTexts(); }
    void init();

    void shownThroughTheTranslationFile_data();
    void shownThroughTheTranslationFile();
    void libraryKeysLeaveTheTable();

private:
    void WriteFile(const QString& lines);
    QTemporaryDir m_program;
};

// The folder lasts for the whole run, so the file of an earlier row has to go; otherwise a row
// with an empty file column would load those translations instead of testing the plain German
// texts.
void TestLibraryTexts::init()
{
    TestBase::init();
    ProgramFolder = m_program.path();
    QFile::remove(m_program.filePath("kelmar_cm_Language.txt"));
}

void TestLibraryTexts::WriteFile(const QString& lines)
{
    // Written as UTF-8 without a byte order mark. The file closes when the function ends, so a
    // LoadLanguage call after it finds the full content.
    QFile file(m_program.filePath("kelmar_cm_Language.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.toUtf8());
}

void TestLibraryTexts::shownThroughTheTranslationFile_data()
{
    QTest::addColumn<QString>("file"); // empty: no translation file
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("notShown");

    QTest::newRow("buttons German without ampersands") << "" << "message box" << "Ja" << "&Ja";
    // The key keeps the ampersand of the German text, while the one in the translation N&o is
    // dropped: the button shows No.
    QTest::newRow("button translated") << "@&Nein\tN&o\n" << "message box" << "No" << "Nein";
    QTest::newRow("button back to the library's text")
        << "@Abbrechen\t<English>\n" << "message box" << "Cancel" << "Abbrechen";
    // The marker must match as a whole. With the trailing blank it is an ordinary translation and
    // is shown literally, blank included.
    QTest::newRow("\"<english>\" with a blank is a translation")
        << "@Schliessen\t<english> \n" << "message box" << "<english> " << "Close";
    QTest::newRow("the program's own key does not count")
        << "Abbrechen\tCancel\n" << "message box" << "Abbrechen" << "Cancel";
    QTest::newRow("file dialog label German") << "" << "file dialog" << "Dateiname:" << "Datei&name:";
    QTest::newRow("file dialog label translated")
        << "@Suchen in:\tLook in:\n" << "file dialog" << "Look in:" << "Suchen in:";
    QTest::newRow("file dialog button translated")
        << "@Ö&ffnen\t&Open\n" << "file dialog" << "Open" << "Öffnen";
    QTest::newRow("grid menu German") << "" << "grid menu" << "Optimale Spaltenbreite" << "Best Fit";
    QTest::newRow("grid menu translated")
        << "@Spalte ausblenden\tHide column\n" << "grid menu" << "Hide column" << "Spalte ausblenden";
    QTest::newRow("text field menu translated")
        << "@Kopieren\tCopy\n" << "text field menu" << "Copy" << "Kopieren";
    QTest::newRow("print preview translated")
        << "@Druckvorschau\tPrint preview\n" << "print preview" << "Print preview" << "Druckvorschau";
}

void TestLibraryTexts::shownThroughTheTranslationFile()
{
    QFETCH(QString, file);
    QFETCH(QString, where);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    if (!file.isEmpty())
        WriteFile(file);
    // Has to come between writing the file and building the widgets, which take their texts on
    // creation.
    LoadLanguage(false);
    const QStringList texts = ShownTexts(where);
    // Compares whole entries, so Ja does not count as &Ja. On failure the message lists all texts
    // that were read.
    QVERIFY2(texts.contains(shown), qPrintable(texts.join(" | ")));
    QVERIFY2(!texts.contains(notShown), qPrintable(texts.join(" | ")));
}

// The "@" keys serve only the library texts: they are gone from the table
// once the list has run; in debug mode the keys the file lacks are collected
// with their "@", and without a file nothing is collected.
void TestLibraryTexts::libraryKeysLeaveTheTable()
{
    DebugMode = true;
    LoadLanguage(false);
    QVERIFY(UntranslatedTexts.isEmpty());

    WriteFile("@Abbrechen\tCancel\nNeu\tNew\n");
    LoadLanguage(false);
    // The file has two entries; the one with "@" has been taken out, which leaves Neu.
    QCOMPARE(LanguageTable.size(), 1);
    QCOMPARE(LanguageTable.first().Text, QString("Neu"));
    QVERIFY(UntranslatedTexts.contains("@&Ja"));
    QVERIFY(UntranslatedTexts.contains("@Optimale Spaltenbreite"));
    QVERIFY(!UntranslatedTexts.contains("@Abbrechen"));
    // Comes after the checks of the collected texts, because in debug mode a lookup that finds
    // nothing adds to that list.
    QCOMPARE(TranslateText("@Abbrechen"), QString("@Abbrechen"));
    // The translation stays in use although its key has left the table; without it the German
    // Abbrechen would be shown.
    QCOMPARE(LibraryText("QPlatformTheme", "Cancel"), QString("Cancel"));
}

KC_TEST_MAIN(TestLibraryTexts)
#include "tst_librarytexts.moc"

// The text window "Text": its commands reach the editor, the read-only mode
// leaves only copying and printing, and "Drucken" prints through the print
// preview with the layout the window set when it was made.
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "toolkit/ToolkitRegistration.h"

#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_TextEdit.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>

namespace {

// Closes the print preview that opens next after noting its title.
void ClosePreview(QString* title)
{
    // Triggering the print command blocks while the modal preview is open, so this is called
    // before it and the timer fires in the preview's own event loop. If no preview is active yet,
    // it starts itself again every 10 ms. The title must therefore outlive the wait.
    QTimer::singleShot(10, [title] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return ClosePreview(title);
        *title = dialog->windowTitle();
        // Rejecting ends the modal loop, and only then does the print command return to the test.
        dialog->reject();
    });
}

} // namespace

// Each test makes its own window on the stack, after init() has made the services and before
// cleanup() frees them, so the window's commands find the service while it lives.
class TestTextEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // The commands run through the rich-edit service the program makes.
    void init()
    {
        TestBase::init();
        // The modules are registered before they are created; the other order would leave the
        // creation without them.
        RegisterToolkitSubsystem();
        CreateServiceModules();
    }
    void cleanup() { FreeServiceModules(); }
    void itemsFormatTheSelection_data();
    void itemsFormatTheSelection();
    void readOnlyRefusesEdits();
    void printShowsThePreview();
};

// "item" is the object name under which the action is found, "check" picks the comparison to make
// afterwards.
void TestTextEdit::itemsFormatTheSelection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("check");
    QTest::newRow("Fett") << "MenuBold" << "bold";
    QTest::newRow("Kursiv") << "MenuItalic" << "italic";
    QTest::newRow("Unterstrichen") << "MenuUnderline" << "underline";
    QTest::newRow("Zentriert") << "MenuAlignCenter" << "center";
    QTest::newRow("Rechtsbündig") << "MenuAlignRight" << "right";
    QTest::newRow("Aufzählung") << "MenuNumbers" << "list";
    QTest::newRow("Löschen") << "MenuClear" << "empty";
}

void TestTextEdit::itemsFormatTheSelection()
{
    QFETCH(QString, item);
    QFETCH(QString, check);
    TGlobal_TextEdit_Form form;
    // The text comes first because setting it drops the selection; the action then works on the
    // whole word.
    form.EditRichEdit->setPlainText("Zeile");
    form.EditRichEdit->selectAll();
    form.findChild<QAction*>(item)->trigger();
    QTextCursor cursor(form.EditRichEdit->document());
    // Position 1 gives the format of the first letter and, through its block, the alignment and
    // the list. After "MenuClear" the document is empty and the cursor stays at the start, but
    // that case only looks at the text.
    cursor.setPosition(1);
    const QTextCharFormat f = cursor.charFormat();
    if (check == "bold")
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
    else if (check == "italic")
        QVERIFY(f.fontItalic());
    else if (check == "underline")
        QVERIFY(f.fontUnderline());
    else if (check == "center")
        QCOMPARE(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    else if (check == "right")
        QVERIFY(cursor.blockFormat().alignment() & Qt::AlignRight);
    else if (check == "list")
        QVERIFY(cursor.currentList());
    else if (check == "empty")
        QCOMPARE(form.EditRichEdit->toPlainText(), QString());
    // Toggles go back with a second use.
    if (check == "bold" || check == "list") {
        // Everything is selected anew, so that the second use meets the same selection as the
        // first and has to take its effect back.
        form.EditRichEdit->selectAll();
        form.findChild<QAction*>(item)->trigger();
        cursor = QTextCursor(form.EditRichEdit->document());
        cursor.setPosition(1);
        QVERIFY(check == "bold" ? cursor.charFormat().fontWeight() != QFont::Bold : !cursor.currentList());
    }
}

// The window is first shown to have its tool bar, then made read-only, then tried with keys and
// with the hidden commands; the text must come through unchanged.
void TestTextEdit::readOnlyRefusesEdits()
{
    TGlobal_TextEdit_Form form;
    form.show();
    form.EditRichEdit->setPlainText("Vertrag");
    QVERIFY(form.findChild<QToolBar*>("ToolBarText"));
    form.SetReadOnly();
    QVERIFY(form.ReadOnly());
    // The tool bar must be gone from the window's children, not just hidden, since a hidden one
    // would still be found.
    QVERIFY(!form.findChild<QToolBar*>("ToolBarText"));
    QVERIFY(!form.MenuFormat->menuAction()->isVisible());
    for (QAction* hidden : {form.MenuUndo, form.MenuCut, form.MenuPaste, form.MenuClear})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->text()));
    QVERIFY(form.MenuCopy->isVisible());
    QVERIFY(form.MenuPrint->isVisible());

    form.EditRichEdit->setFocus();
    QTest::keyClicks(form.EditRichEdit, "xyz");
    QTest::keyClick(form.EditRichEdit, Qt::Key_Backspace);
    // A text unlike the editor's, so that a paste that went through would be seen.
    QApplication::clipboard()->setText("eingefügt");
    // With everything selected, clearing or cutting would empty the editor, and pasting would
    // replace its text.
    form.EditRichEdit->selectAll();
    form.MenuClear->trigger();
    form.MenuPaste->trigger();
    form.MenuCut->trigger();
    QCOMPARE(form.EditRichEdit->toPlainText(), QString("Vertrag"));
    // Selecting and copying still work.
    form.EditRichEdit->selectAll();
    form.MenuCopy->trigger();
    // The clipboard was given another word above, so this text can only have come from the window.
    QCOMPARE(QApplication::clipboard()->text(), QString("Vertrag"));
}

void TestTextEdit::printShowsThePreview()
{
    // The window prints through this form's link, so the form has to exist before the print
    // command runs.
    Global_Print_Form = new TGlobal_Print_Form();
    TGlobal_TextEdit_Form form;
    // The layout is shared by the program and not kept in the window, so making the window is
    // enough to fill it.
    QCOMPARE(CurrentPrintLayout.Header, QString("Text"));
    QCOMPARE(int(CurrentPrintLayout.Orientation), 1);
    QCOMPARE(CurrentPrintLayout.MarginsTop, 12700);
    // A layout changed after the window was made is the one printed.
    CurrentPrintLayout.MarginsLeft = 20000;
    form.EditRichEdit->setPlainText("Seite eins");
    QString title;
    // Has to be arranged before the trigger, which does not return until the preview is closed.
    ClosePreview(&title);
    form.MenuPrint->trigger();
    QCOMPARE(title, QString("Druckvorschau"));
    TReportLink* link = Global_Print_Form->cpRichEdit;
    QCOMPARE(link->Component(), static_cast<QObject*>(form.EditRichEdit));
    // The left title is a list holding one empty text, which is not the same as an empty list.
    QCOMPARE(link->PrinterPage.LeftTitle, QStringList{QString()});
    QCOMPARE(link->PrinterPage.MarginsLeft, 20000);
    QCOMPARE(link->PrinterPage.Orientation, 1);
    // Deleted last, because the link checked above is reached through it.
    delete Global_Print_Form;
}

KC_TEST_MAIN(TestTextEdit)
#include "tst_textedit.moc"

// The HTML editor "HTLM Seite": the text comes back after a command on the
// page "Ansicht" and after an edit of the source on the page "HTML", umlauts
// as named references; the font list applies a chosen font every time;
// "Abbrechen" changes nothing; the program's own registration opens it and
// installs the browser control of the windows below the toolkit.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/services/HTMLEditorService.h"
#include "platform/webengine/WebBrowser.h"
#include "toolkit/ToolkitRegistration.h"
#include "toolkit/richtext/Global_HTMLEdit.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>
#include <QTabWidget>
#include <QTimer>

namespace {

// Selects the text of the document's first paragraph.
void SelectFirstParagraph(THTMLBrowser* browser)
{
    browser->RunScript("var r = document.createRange(); r.selectNodeContents(document.body.firstElementChild);"
                       "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
}

// Runs the step with the HTML editor once it is shown modally.
void AnswerEditor(const std::function<void(TGlobal_HTMLEdit_Form*)>& step)
{
    QTimer::singleShot(10, [step] {
        auto* form = qobject_cast<TGlobal_HTMLEdit_Form*>(QApplication::activeModalWidget());
        if (!form)
            return AnswerEditor(step);
        step(form);
    });
}

} // namespace

class TestHTMLEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void okReturnsTheShownPage_data();
    void okReturnsTheShownPage();
    void cancelKeepsTheLastResult();
    void fontListAppliesEveryChoice();
    void serviceOpensTheEditor();
    void withoutTheToolkitTheEditorIsAFault();
};

void TestHTMLEdit::okReturnsTheShownPage_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("page");    // "Ansicht" or "HTML"
    QTest::addColumn<QString>("command"); // an item of the page; empty: none
    QTest::addColumn<QString>("source");  // typed over the source; empty: none
    QTest::addColumn<QString>("expected");
    QTest::newRow("bold on the page Ansicht")
        << "<p>Hallo</p>" << "Ansicht" << "Fett" << "" << "<head></head><body><p><b>Hallo</b></p></body>";
    QTest::newRow("numbering on the page Ansicht")
        << "<p>Punkt</p>" << "Ansicht" << "Nummerierung" << "" << "<head></head><body><p><ol><li>Punkt</li></ol></p></body>";
    QTest::newRow("umlauts come back as references")
        << "<p>Grüße</p>" << "Ansicht" << "" << "" << "<head></head><body><p>Gr&uuml;&szlig;e</p></body>";
    QTest::newRow("outer html tags are dropped")
        << "<html><body><p>x</p></body></html>" << "Ansicht" << "" << "" << "<head></head><body><p>x</p></body>";
    QTest::newRow("source typed on the page HTML")
        << "<p>alt</p>" << "HTML" << "" << "<P>Neu: Ä &amp; &lt;</P>" << "<P>Neu: &Auml; &amp; &lt;</P>";
    QTest::newRow("source wrapped in <B>")
        << "<p>x</p>" << "HTML" << "<B>" << "fett" << "<B>fett</B>";
    QTest::newRow("source heading <H2>")
        << "" << "HTML" << "<H2>" << "Titel" << "<H2>Titel</H2>";
}

void TestHTMLEdit::okReturnsTheShownPage()
{
    QFETCH(QString, input);
    QFETCH(QString, page);
    QFETCH(QString, command);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QPointer<TGlobal_HTMLEdit_Form> form = new TGlobal_HTMLEdit_Form();
    QCOMPARE(LastDialogResult, 1);
    form->LoadWebBrowser(input, true);
    form->show();
    if (page == "HTML") {
        form->PageControl->setCurrentWidget(form->TabHTML);
        if (!source.isEmpty()) {
            form->MemoHTML->setPlainText(source);
            form->MemoHTML->selectAll();
        }
        if (!command.isEmpty())
            form->SourceAction(command)->trigger();
    } else if (!command.isEmpty()) {
        SelectFirstParagraph(form->WebBrowser);
        form->BrowserAction(command)->trigger();
    }
    form->BitBtnOK->click();
    QCOMPARE(LastDialogResult, 0);
    QCOMPARE(EnteredHTML, expected);
    QVERIFY(form->isHidden());
    delete form.data();
}

void TestHTMLEdit::cancelKeepsTheLastResult()
{
    EnteredHTML = "vorher";
    QPointer<TGlobal_HTMLEdit_Form> form = new TGlobal_HTMLEdit_Form();
    form->LoadWebBrowser("<p>Text</p>", true);
    form->show();
    SelectFirstParagraph(form->WebBrowser);
    form->BrowserAction("Kursiv")->trigger();
    // Going to the source and back carries the change over.
    form->PageControl->setCurrentWidget(form->TabHTML);
    QVERIFY(form->MemoHTML->toPlainText().contains("<i>Text</i>"));
    form->PageControl->setCurrentWidget(form->TabBrowser);
    QCOMPARE(form->WebBrowser->BodyInnerHTML(), QString("<p><i>Text</i></p>"));
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(form->isHidden());
    delete form.data();
    QCOMPARE(LastDialogResult, 1);
    QCOMPARE(EnteredHTML, QString("vorher"));
}

void TestHTMLEdit::fontListAppliesEveryChoice()
{
    QPointer<TGlobal_HTMLEdit_Form> form = new TGlobal_HTMLEdit_Form();
    form->LoadWebBrowser("<p>A</p><p>B</p>", true, " Arial, Helvetica, sans-serif ", "9");
    QCOMPARE(form->BrowserFont->currentText(), QString(" Arial, Helvetica, sans-serif "));
    QCOMPARE(form->BrowserSize->currentText(), QString("2")); // 9 is no item
    form->show();
    const int georgia = form->BrowserFont->findText("Georgia, Times New Roman, Times, serif");
    SelectFirstParagraph(form->WebBrowser);
    emit form->BrowserFont->activated(georgia);
    QCOMPARE(form->BrowserFont->currentText(), QString(" Georgia, Times New Roman, Times, serif "));
    // The same font again, on the second paragraph.
    form->WebBrowser->RunScript("var r = document.createRange(); r.selectNodeContents(document.body.lastElementChild);"
                                "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
    emit form->BrowserFont->activated(georgia);
    QCOMPARE(form->WebBrowser->RunScript("document.querySelectorAll('font[face^=Georgia]').length").toInt(), 2);
    form->BitBtnCancel->click();
    delete form.data();
}

void TestHTMLEdit::serviceOpensTheEditor()
{
    RegisterToolkitSubsystem();
    QString font;
    AnswerEditor([&font](TGlobal_HTMLEdit_Form* form) {
        font = form->BrowserFont->currentText();
        QTest::keyClick(form, Qt::Key_F8);
    });
    QString entered;
    QVERIFY(Services::HTMLEditor().EditHTML("<p>Signatur ö</p>", true, "Verdana, Arial, Helvetica, sans-serif", "3",
                                            entered));
    QCOMPARE(font, QString("Verdana, Arial, Helvetica, sans-serif"));
    QCOMPARE(entered, QString("<head></head><body><p>Signatur &ouml;</p></body>"));
    // The windows below the toolkit make their browser controls through it too.
    std::unique_ptr<THTMLBrowser> browser(CreateHTMLBrowser(nullptr));
    QVERIFY(qobject_cast<TWebBrowser*>(browser.get()));
}

// Without the toolkit's registration nothing serves the editor: asking for
// it is a fault of the program, and what was typed stays as it was.
void TestHTMLEdit::withoutTheToolkitTheEditorIsAFault()
{
    KcTest::BoxAnswerer boxes;
    QString entered = "bleibt";
    QVERIFY_THROWS_EXCEPTION(std::logic_error, Services::HTMLEditor().EditHTML("<p>x</p>", true, "", "", entered));
    QCOMPARE(entered, QString("bleibt"));
    QVERIFY(boxes.Texts.isEmpty());
}

KC_TEST_MAIN(TestHTMLEdit)
#include "tst_htmledit.moc"

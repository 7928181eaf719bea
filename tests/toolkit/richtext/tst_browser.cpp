// The web browser of the HTML views and the routines that load HTML text
// into it and read it back: the text comes back with Latin-1 letters as
// named references and markup kept, the design mode survives a reload,
// links can be sent to a new window, and shown content runs no script and
// loads nothing from outside.
#include "support/TestMain.h"

#include "core/util/FileHelpers.h"
#include "platform/webengine/WebBrowser.h"

#include <QTcpServer>
#include <QTcpSocket>

// Each test makes its own browser, so design mode, allowed addresses and loaded text do not carry
// over from one test to the next.
class TestBrowser : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void htmlComesBackAsItWasWritten_data();
    void htmlComesBackAsItWasWritten();
    void linksOpenInANewWindowWhenAsked();
    void designModeSurvivesAReload();
    void shownContentRunsNoScript();
    void shownContentLoadsNothingFromOutside();
    void noDocumentGivesNoText();
};

void TestBrowser::htmlComesBackAsItWasWritten_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("umlauts become references")
        << QStringList{"<p>Grüße an Müller</p>"} << "<p>Gr&uuml;&szlig;e an M&uuml;ller</p>";
    // The input is already escaped. It must come back exactly so, not escaped twice as &amp;amp;.
    QTest::newRow("less-than and ampersand stay escaped")
        << QStringList{"<p>a &lt; b &amp; c</p>"} << "<p>a &lt; b &amp; c</p>";
    QTest::newRow("markup is kept")
        << QStringList{"<b>fett</b> und <i>kursiv</i>"} << "<b>fett</b> und <i>kursiv</i>";
    QTest::newRow("lines are joined with line breaks")
        << QStringList{"<p>eins</p>", "<p>zwei</p>"} << "<p>eins</p>\n<p>zwei</p>";
    // Only what stands inside the body is returned; the head and its title are left out.
    QTest::newRow("the outer tags are not the body's")
        << QStringList{"<html><head><title>T</title></head><body><p>x</p></body></html>"} << "<p>x</p>";
}

void TestBrowser::htmlComesBackAsItWasWritten()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    TWebBrowser browser;
    LoadHTMLLines(&browser, lines, false);
    QCOMPARE(GetHTMLText(&browser), expected);
    // The single-text form gives the same.
    LoadHTMLText(&browser, lines.join('\n'));
    // The same browser is used again, so this also shows that a second load replaces the first
    // text and does not add to it.
    QCOMPARE(GetHTMLText(&browser), expected);
}

void TestBrowser::linksOpenInANewWindowWhenAsked()
{
    TWebBrowser browser;
    // HREF is in capitals so that the target must be set whatever the case of the attribute.
    const QStringList lines{R"(<a HREF="https://example.org/">x</a>)"};
    LoadHTMLLines(&browser, lines, true);
    QCOMPARE(browser.RunScript("document.links[0].target").toString(), QString("_blank"));
    LoadHTMLLines(&browser, lines, false);
    // The same browser loads the link again without the option; a target left over from the first
    // load would show here.
    QCOMPARE(browser.RunScript("document.links[0].target").toString(), QString());
}

void TestBrowser::designModeSurvivesAReload()
{
    TWebBrowser browser;
    browser.NavigateBlank();
    QVERIFY(!browser.DesignMode());
    browser.SetDesignMode(true);
    LoadHTMLText(&browser, "<p>editierbar</p>");
    QVERIFY(browser.DesignMode());
    QCOMPARE(GetHTMLText(&browser), QString("<p>editierbar</p>"));
}

void TestBrowser::shownContentRunsNoScript()
{
    TWebBrowser browser;
    // Script gets two chances: an image with empty data that fails to load and calls onerror, and
    // a script element. Each would set a different title, so a failure tells which one ran.
    LoadHTMLText(&browser, "<html><head><title>Vorher</title></head><body><p id=\"p\">bleibt</p>"
                           "<img src=\"data:,\" onerror=\"document.title='onerror'\">"
                           "<script>document.title='Nachher';document.getElementById('p').textContent='weg'</script>"
                           "</body></html>");
    // onerror fires some time after the load, so an immediate check could pass too early.
    QTest::qWait(100);
    // RunScript still works on the page, so the program can query a document whose own scripts are
    // blocked.
    QCOMPARE(browser.RunScript("document.title").toString(), QString("Vorher"));
    QCOMPARE(browser.RunScript("document.getElementById('p').textContent").toString(), QString("bleibt"));
}

void TestBrowser::shownContentLoadsNothingFromOutside()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        // One signal may stand for several waiting connections, so all are taken. They are closed
        // unanswered, as only the attempt counts.
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++requests;
            s->close();
        }
    });
    const QString base = QString("http://127.0.0.1:%1/").arg(server.serverPort());
    TWebBrowser browser;
    // One address fills every %1, covering four ways to fetch something: style sheet, image, frame
    // and CSS background.
    LoadHTMLText(&browser, QString("<link rel=\"stylesheet\" href=\"%1s.css\"><p>Post</p><img src=\"%1bild.png\">"
                                   "<iframe src=\"%1rahmen.html\"></iframe>"
                                   "<div style=\"background:url(%1hinten.png)\">x</div>")
                               .arg(base));
    // That nothing arrives can only be seen by waiting; a check right after the load would prove
    // little.
    QTest::qWait(500);
    QCOMPARE(requests, 0);
    // An address the user inserted in the editor is loaded: the server
    // above would have seen the others.
    browser.AllowAddress(QUrl(base + "bild.png"));
    LoadHTMLText(&browser, QString("<img src=\"%1bild.png\">").arg(base));
    // Polls for up to five seconds and ends at the first connection. The exact number is left
    // open, as a browser may connect again after an unanswered close.
    QTRY_VERIFY_WITH_TIMEOUT(requests > 0, 5000);
}

void TestBrowser::noDocumentGivesNoText()
{
    TWebBrowser browser;
    // Nothing was loaded, so reading must cope without a document and give an empty text.
    QVERIFY(!browser.HasDocument());
    QCOMPARE(GetHTMLText(&browser), QString());
}

KC_TEST_MAIN(TestBrowser)
#include "tst_browser.moc"

// The update check against a web server on loopback: what the window shows
// for the answers a server may give, that only web links are offered to the
// browser, and that a server that cannot be reached or is too slow is told
// in the window.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "core/app/FM_Update.h"
#include "core/app/InfoControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/support/InstallationFile.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers every request with the one answer it is given; an empty answer
// keeps the connection open and says nothing. Notes the request lines.
class PageServer : public QTcpServer {
public:
    // Listens on loopback without naming a port, so the system picks a free one and tests read it
    // from serverPort(). Several servers can therefore run side by side.
    explicit PageServer(QByteArray answer) : m_answer(std::move(answer))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                // The socket is also the context of the connection, so the handler goes away
                // together with the socket it uses.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. The bytes are gathered until the blank line
                    // that ends the HTTP header, and only then is the answer sent. The buffer is
                    // shared by all connections, so requests must come one after another.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_answer.isEmpty())
                        return;
                    RequestLines << QString::fromLatin1(m_request.left(m_request.indexOf("\r\n")));
                    m_request.clear();
                    socket->write(m_answer);
                    // Closes only after the written answer has been sent, so the client still gets
                    // all of it.
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QStringList RequestLines;

private:
    QByteArray m_answer;
    QByteArray m_request;
};

// The length is taken from the body, so each answer is complete by its own header: "Application,9"
// is announced with 13 bytes. It also holds for bodies with zero bytes, as a QByteArray knows its
// size.
QByteArray HttpAnswer(const QByteArray& body, const QByteArray& status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestUpdateCheck : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void onlyWebLinksAreOffered_data();
    void onlyWebLinksAreOffered();
    void unreachableOrSlowServerIsToldInTheWindow_data();
    void unreachableOrSlowServerIsToldInTheWindow();
    void keys();

private:
    // Points the update check at the server and runs the window's first
    // search, as showing it does.
    TFM_Update_Form* Search(quint16 port, int timeoutMs = 5000);
    // Kept as a member because the configuration must outlast Search(); the tests go on using the
    // window afterwards.
    std::unique_ptr<KcTest::InstallationFile> m_conf;
};

void TestUpdateCheck::init()
{
    TestBase::init();
    ProgramVersion = "1.2.0.1";
    MainConnector.DatabaseVersion = "1.2.0.0";
}

void TestUpdateCheck::cleanup()
{
    // The window goes first, then the configuration that names its server.
    delete FM_Update_Form;
    m_conf.reset();
}

// Null means that the configuration could not be written or that the search did not end. Callers
// must check the result before using the window.
TFM_Update_Form* TestUpdateCheck::Search(quint16 port, int timeoutMs)
{
    m_conf = std::make_unique<KcTest::InstallationFile>("UpdateServer=http://127.0.0.1:" + QByteArray::number(port) + "\n");
    if (!m_conf->Written)
        return nullptr;
    FM_Update_Form = new TFM_Update_Form;
    // Showing the window starts the search, so the time limit and the spy below must both be in
    // place before show().
    FM_Update_Form->TimeoutMs = timeoutMs;
    QSignalSpy finished(FM_Update_Form, &TFM_Update_Form::SearchFinished);
    FM_Update_Form->show();
    // A hang guard: a search given up on ends after its time limit.
    if (!finished.wait(60000))
        return nullptr;
    return FM_Update_Form;
}

void TestUpdateCheck::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    // Application, Database, Firebird, Interbase as shown
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("link");
    const QString download = "Um die aktuelle Version von der Webseite herunterzuladen, klicken Sie auf den "
                             "nachfolgende Link.";
    QTest::newRow("the installed version")
        << QByteArray("<html><body><pre>\nApplication,1.2.0.1\nDatabase,1.2.0.0\nFirebird,3.0.11\n"
                      "Link,https://www.kelmar.de/Download\n</pre></body></html>")
        << QStringList{"1.2.0.1", "1.2.0.0", "3.0.11", "--"} << "Die installierte Version ist aktuell."
        << "https://www.kelmar.de/Download";
    // Line ends of CR LF and the blanks around the link must not reach the window. A missing
    // Firebird line is shown as "--".
    QTest::newRow("a newer version")
        << QByteArray("Application,1.3.0.0\r\nDatabase,1.3.0.0\r\nInterbase,2009\r\nLink, http://kelmar.de/dl \r\n")
        << QStringList{"1.3.0.0", "1.3.0.0", "--", "2009"} << download << "http://kelmar.de/dl";
    // The program version matches but the database version does not, and that alone is enough to
    // offer the download. Without a Link line there is nothing to click.
    QTest::newRow("another database only") << QByteArray("Application,1.2.0.1\nDatabase,1.2.0.7\n")
                                           << QStringList{"1.2.0.1", "1.2.0.7", "--", "--"} << download << "";
    // The length is given explicitly because the data holds a zero byte, at which a plain string
    // would end.
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\x00\x01,\x02\xff", 14)
                             << QStringList{"--", "--", "--", "--"} << download << "";
    QTest::newRow("empty") << QByteArray() << QStringList{"--", "--", "--", "--"} << download << "";
}

void TestUpdateCheck::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shown);
    QFETCH(QString, info);
    QFETCH(QString, link);
    PageServer server(HttpAnswer(body));
    KcTest::UrlCatcher urls;
    TFM_Update_Form* form = Search(server.serverPort());
    QVERIFY(form);
    // Comparing the whole list also proves that showing the window sends exactly one request.
    QCOMPARE(server.RequestLines, QStringList{"GET /Update/kelmar_cm.html HTTP/1.1"});
    QCOMPARE(form->ValueInstalledApplication->text(), QString("1.2.0.1"));
    QCOMPARE(form->ValueInstalledDatabase->text(), QString("1.2.0.0"));
    // The extra brackets keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE((QStringList{form->ValueActualApplication->text(), form->ValueActualDatabase->text(),
                          form->ValueActualFirebird->text(), form->ValueActualInterbase->text()}),
             shown);
    QCOMPARE(form->ValueInfo->text(), info);
    QVERIFY(form->ValueInfo->isVisible());
    // After an answer, even a useless one, the search button is hidden. It stays only when the
    // server could not be read.
    QVERIFY(!form->ButtonFind->isVisible());
    QCOMPARE(form->DownloadLink(), link);
    QCOMPARE(form->ValueDownloadLink->isVisible(), !link.isEmpty());
    if (!link.isEmpty()) {
        QCOMPARE(form->ValueDownloadLink->text(), link);
        // The click goes through the label as a user's would. The catcher receives the address, so
        // no browser opens during the test.
        QTest::mouseClick(form->ValueDownloadLink, Qt::LeftButton);
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl(link)});
    }
}

void TestUpdateCheck::onlyWebLinksAreOffered_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("offered");
    // The query part must come through unchanged. The other rows leave the link empty: four for
    // their scheme, the last one for the blank within the address.
    QTest::newRow("https") << QByteArray("https://www.kelmar.de/dl?v=2") << "https://www.kelmar.de/dl?v=2";
    QTest::newRow("a local file") << QByteArray("file:///usr/bin/xterm") << "";
    QTest::newRow("a script") << QByteArray("javascript:alert(1)") << "";
    QTest::newRow("a program's own scheme") << QByteArray("ms-settings:windowsupdate") << "";
    QTest::newRow("a mail link") << QByteArray("mailto:a@b.de") << "";
    QTest::newRow("blanks inside") << QByteArray("http://x.de/a b") << "";
}

void TestUpdateCheck::onlyWebLinksAreOffered()
{
    QFETCH(QByteArray, link);
    QFETCH(QString, offered);
    // The page also has a normal version line, so only the link decides the outcome.
    PageServer server(HttpAnswer("Application,9\nLink," + link + "\n"));
    KcTest::UrlCatcher urls;
    TFM_Update_Form* form = Search(server.serverPort());
    QVERIFY(form);
    QCOMPARE(form->DownloadLink(), offered);
    QCOMPARE(form->ValueDownloadLink->isVisible(), !offered.isEmpty());
    // Called directly because a hidden label cannot be clicked. This way a refused link is shown
    // to open nothing even if the click handler runs.
    form->ValueDownloadLinkClick();
    QCOMPARE(urls.Urls.size(), offered.isEmpty() ? 0 : 1);
}

void TestUpdateCheck::unreachableOrSlowServerIsToldInTheWindow_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: the server says nothing
    QTest::addColumn<bool>("listening");
    QTest::newRow("slow beyond the time limit") << QByteArray() << true;
    QTest::newRow("no server") << QByteArray() << false;
    // The body holds a valid version line, but with status 404 it must not be read; the window
    // still shows "--".
    QTest::newRow("page not found") << HttpAnswer("Application,9", "404 Not Found") << true;
    // The body has 14 + 204800 = 204814 bytes and starts with a valid line. It is refused as a
    // whole, so not even that first line is shown.
    QTest::newRow("page too large") << HttpAnswer("Application,9\n" + QByteArray(200 * 1024, 'x')) << true;
}

void TestUpdateCheck::unreachableOrSlowServerIsToldInTheWindow()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, listening);
    PageServer server(answer);
    // The port is read before the server may be closed, since a closed server reports 0. Once it
    // is closed, nothing listens at that port.
    const quint16 port = server.serverPort();
    if (!listening)
        server.close();
    // Must exist before the search, so that a message box would be noted instead of stopping the
    // test.
    KcTest::BoxAnswerer boxes;
    // A server that never answers is given up on after the time limit
    // (without it the search would not end).
    TFM_Update_Form* form = Search(port, 400);
    QVERIFY(form);
    // Told in the window, no message box; "Suchen" stays for another try.
    QVERIFY(boxes.Texts.isEmpty());
    const QString address = QString("http://127.0.0.1:%1/Update/kelmar_cm.html").arg(port);
    // The message names the full address, which shows that the page's path was added to the
    // configured server.
    QCOMPARE(form->ValueInfo->text(), QString("Fehler beim Zugriff auf \"%1\".").arg(address));
    QVERIFY(form->ValueInfo->isVisible());
    QVERIFY(form->ButtonFind->isVisible());
    QVERIFY(form->ButtonFind->isEnabled());
    QVERIFY(!form->ValueDownloadLink->isVisible());
    QCOMPARE(form->ValueActualApplication->text(), QString("--"));
    QVERIFY(form->DownloadLink().isEmpty());
}

void TestUpdateCheck::keys()
{
    PageServer server(HttpAnswer("Application,1.2.0.1\nDatabase,1.2.0.0\n"));
    TFM_Update_Form* form = Search(server.serverPort());
    QVERIFY(form);
    // Becomes null should the window delete itself on a key, so the checks below never touch a
    // dead object.
    QPointer<TFM_Update_Form> alive(form);
    // Enter does not close the window, Escape does (as F8 and OK).
    QTest::keyClick(form, Qt::Key_Return);
    QVERIFY(alive && form->isVisible());
    QTest::keyClick(form, Qt::Key_Escape);
    // Waits for the window to hide, as closing may take a turn of the event loop. The window must
    // still exist then: Escape hides it and does not delete it.
    QTRY_VERIFY(alive && form->isHidden());
}

KC_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"

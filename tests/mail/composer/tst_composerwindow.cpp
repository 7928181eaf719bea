// The composer window: a new mail with presets and signatures, an answer to
// a stored mail, the entries it offers, line breaking and completion while
// typing, a draft saved over itself and closing with typed text.
#include "support/DbFixture.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "mail/composer/EM_MailEdit.h"
#include "platform/browser/HTMLBrowser.h"
#include "mail/composer/EM_MailEditData.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

using Composer = KcTest::SelfClosing<TEM_MailEdit_Form>;

namespace {

// Types the text key by key (letters beyond ASCII included).
void Type(QWidget* iWidget, const QString& iText)
{
    // Only ASCII letters, the comma and the semicolon get a real key code: 'm' gives Key_A + 12,
    // which is Key_M. Any other character, such as 'ü' or a digit, goes out as Key_unknown and is
    // carried by the event's text alone, so a handler that looks at the key code won't recognise
    // it.
    for (const QChar c : iText) {
        const int key = c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                      : c == QLatin1Char(',')             ? int(Qt::Key_Comma)
                      : c == QLatin1Char(';')             ? int(Qt::Key_Semicolon)
                                                          : int(Qt::Key_unknown);
        // sendEvent delivers at once and takes no ownership, so the events can live on the stack.
        // A handler has finished with one character, a completion and its selection included,
        // before the next is sent.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(iWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(iWidget, &release);
    }
}

// A new HTML mail shown, its text "Unser Angebot" (paragraph "t")
// selected; false when the HTML tab is not the active one.
bool ShowWithSelectedParagraph(TEM_MailEdit_Form* iComposer)
{
    // The result depends on SettingMailDefaultFormat: a caller sets it to "HTML" first, since
    // init() leaves it at "Text" and a new mail then opens on the text tab.
    iComposer->LoadMail(TMailType::mtNew, QString(), "", "", "", "x", "");
    iComposer->ShowComposer(false);
    if (!iComposer->HTMLTabActive())
        return false;
    // Replaces the whole body, a signature included, so the paragraph is the document's only text.
    // The range covers the contents of "t", not the element itself, and old ranges are removed
    // first so that just this one is selected.
    iComposer->WebBrowser->RunScript(QStringLiteral(
        "document.body.innerHTML = '<p id=\"t\">Unser Angebot</p>';"
        "var r = document.createRange(); r.selectNodeContents(document.getElementById('t'));"
        "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true"));
    return true;
}

} // namespace

// Each test runs between init() and cleanup() with a database, mail store and accounts of its own.
// What init() puts into the program's globals is the starting point; a test that needs another
// format or an address history changes it in its body.
class TestComposerWindow : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newMailWithPresetsAndSignatures();
    void answerToAStoredMail();
    void lineBreakWhileTyping();
    void recipientCompletionWhileTyping();
    void draftSavedOverItself();
    void closingWithTypedTextAsks();
    void closingWithTypedHTMLAsks();
    void insertPictureOrLink_data();
    void insertPictureOrLink();
    void htmlClipboardCommands_data();
    void htmlClipboardCommands();
    void storedHTMLMailShowsItsPictures();

private:
    QString WriteStoredMail(const QByteArray& bytes, int folder);

    // Declared before the store and therefore destroyed after it, the same order in which
    // cleanup() resets the two.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcTest::LocalMailStore> m_store;
};

// The order matters: the database exists before the login and MainConnector get its transaction,
// and the connector, the tenant and the store are in place before the mail index is loaded.
void TestComposerWindow::init()
{
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    KcTest::InstallService<KcTest::TestLogin>(m_db->Transaction(), QStringLiteral("SYSDBA"));
    // The connector gets pointers to objects that m_db owns. They are good only until m_db is
    // reset, which is why cleanup() takes the transaction out first.
    MainConnector.Database = m_db->Database();
    MainConnector.Transaction = m_db->Transaction();
    MainConnector.User = QStringLiteral("SYSDBA");
    CurrentMANDAT = 1;
    m_store = std::make_unique<KcTest::LocalMailStore>();
    {
        KcTest::BoxAnswerer boxes; // a store without index says so and makes one
        UN_MailLocal_Form->LoadMailDatabase();
    }
    for (const char* sql : {"insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, ISDEFA, CAPTIO, ADDRES) values "
                            "(1, 'SYSDBA', 'T', 'F', 'Firma', 'ich@kelmar.de')",
                            "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, ISDEFA, CAPTIO, ADDRES) values "
                            "(2, 'SYSDBA', 'T', 'T', 'Privat', 'ich@privat.de')"})
        IBSQL::Exec(m_db->Transaction(), QString::fromLatin1(sql), {});
    MailSignatureText = QStringLiteral("Gruss");
    MailSignatureHTML = QStringLiteral("<i>Gruss</i>");
    // Set for each test anew, because the HTML tests switch it to "HTML" and don't switch it back.
    SettingMailDefaultFormat = QStringLiteral("Text");
    SettingMailWordWrap = 80;
    // The history is global; addresses left from another test could complete what is typed in this
    // one.
    MailAddressHistory.clear();
}

// Takes down in reverse: the store goes while the database is still there, and the connector drops
// its transaction before the database that owns it is destroyed.
void TestComposerWindow::cleanup()
{
    m_store.reset();
    MainConnector.Transaction = nullptr;
    m_db.reset();
    MailSignatureText.clear();
    MailSignatureHTML.clear();
}

// Puts a mail into the store as the program expects to find it: the raw bytes as a file under a
// new name, and an index entry made from the same bytes parsed. The returned path is what
// LoadMail() takes to open the mail.
QString TestComposerWindow::WriteStoredMail(const QByteArray& bytes, int folder)
{
    const QString name = NewMailFileName();
    const QString path = TUN_MailLocal_Form::MailFilePath(name);
    KcTest::WriteFile(path, bytes);
    TMailMessage message;
    message.LoadFromBytes(bytes);
    UN_MailLocal_Form->SaveMailToDatabase(message, path, name, folder, "F", 0, 0, "F", "F", -1);
    return path;
}

void TestComposerWindow::newMailWithPresetsAndSignatures()
{
    Composer composer;
    composer->LoadMail(TMailType::mtNew, QString(), "Anna <anna@example.org>", "", "", "Angebot", "Hallo Anna");
    composer->ShowComposer(false);
    // The preset text comes first, then one empty line, then the text signature that init() set.
    QCOMPARE(composer->MemoText->toPlainText(), QStringLiteral("Hallo Anna\n\nGruss"));
    QCOMPARE(composer->EditTo->text(), QStringLiteral("Anna <anna@example.org>"));
    QCOMPARE(composer->windowTitle(), QStringLiteral("Angebot"));
    // The text page is in front because the default format is "Text"; the HTML signature plays no
    // part here.
    QCOMPARE(composer->PageControl->currentWidget(), composer->TabText);
    QCOMPARE(composer->PresentEntries(), MailEditEntries(TMailType::mtNew));
    QVERIFY(composer->EditFrom->isHidden());
    QCOMPARE(composer->SelectedAccount(), 2); // the default account
    QVERIFY(TEM_MailEdit_Form::OpenComposers().contains(composer.get()));
}

void TestComposerWindow::answerToAStoredMail()
{
    // One mail serves all four blocks. The sender's quoted name holds a comma, both own accounts
    // are among the recipients, one of them in capitals, and a PDF is attached, so each kind of
    // answer has something to drop or keep.
    const QString path = WriteStoredMail(
        "From: \"Weiß, Jürgen\" <jw@example.org>\r\nTo: ich@kelmar.de, bert@example.org\r\nCc: ICH@privat.de\r\n"
        "Subject: Bericht\r\nDate: Tue, 3 Mar 2026 10:00:00 +0100\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
        "Zeile eins\r\nZeile zwei\r\n--b1\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
        "filename=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--b1--\r\n",
        MailFolderNo::Inbox);
    {
        Composer answer;
        answer->LoadMail(QStringLiteral("Local"), TMailType::mtAnswer, path, -1, QString());
        answer->ShowComposer(false);
        // The comma inside the name becomes a space, next to the one already there, hence two
        // spaces. Left in, it would read as the end of a recipient.
        QCOMPARE(answer->EditTo->text(), QStringLiteral("\"Weiß  Jürgen\" <jw@example.org>"));
        QCOMPARE(answer->EditSubject->text(), QStringLiteral("AW: Bericht"));
        // An answer leaves the PDF behind; the forward below keeps it.
        QCOMPARE(answer->dxMemAttachment->RecordCount(), 0);
        // The default account is 2, and its address is in "Cc:" as well, yet the account named in
        // "To:" wins.
        QCOMPARE(answer->SelectedAccount(), 1); // the account the mail came to
        const QStringList lines = answer->MemoText->toPlainText().split('\n');
        // The signature stands above the quoted mail, with an empty line between them. The quote
        // opens with its own heading, marked by "> " like the lines of the mail.
        QCOMPARE(lines.mid(0, 3), QStringList({"Gruss", "", "> ----- Ursprüngliche Nachricht -----"}));
        // Counted from the end, so the header lines quoted in between don't matter. It also shows
        // that no empty quoted line follows the last line of the mail.
        QCOMPARE(lines.mid(lines.size() - 2), QStringList({"> Zeile eins", "> Zeile zwei"}));
        QCOMPARE(answer->PresentEntries(), MailEditEntries(TMailType::mtAnswer));
    }
    {
        Composer all;
        all->LoadMail(QStringLiteral("Local"), TMailType::mtAnswerAll, path, -1, QString());
        all->ShowComposer(false);
        QCOMPARE(all->EditTo->text(), QStringLiteral("\"Weiß  Jürgen\" <jw@example.org>, bert@example.org"));
        QCOMPARE(all->EditCC->text(), QString());
    }
    {
        Composer forward;
        forward->LoadMail(QStringLiteral("Local"), TMailType::mtRelay, path, -1, QString());
        forward->ShowComposer(false);
        QCOMPARE(forward->EditTo->text(), QString());
        QCOMPARE(forward->EditSubject->text(), QStringLiteral("WG: Bericht"));
        QCOMPARE(forward->dxMemAttachment->RecordCount(), 1);
    }
    {
        Composer view;
        // A stored mail is opened for viewing by its type and path alone, without the "Local"
        // source that the answers above pass.
        view->LoadMail(TMailType::mtView, path);
        view->ShowComposer(false);
        QCOMPARE(view->PresentEntries(), MailEditEntries(TMailType::mtView));
        QVERIFY(view->MemoText->isReadOnly());
        // The mail has a plain text part and no HTML part, so the HTML page isn't offered.
        QVERIFY(!view->PageControl->isTabVisible(view->PageControl->indexOf(view->TabHTML)));
    }
}

void TestComposerWindow::lineBreakWhileTyping()
{
    // Declared before the composer so that it outlives it: locals are destroyed in reverse order,
    // and a question asked while the composer goes still finds its answer.
    KcTest::BoxAnswerer boxes; // closing with typed text asks
    Composer composer;
    // The first line is 70 letters, a space and "wort", 75 characters in all. With a word wrap of
    // 80, the seven letters typed below would make it 82, which forces a break on the way.
    composer->LoadMail(TMailType::mtNew, QString(), "a@example.org", "", "", "x", QString("a").repeated(70) + " wort");
    MailSignatureText.clear();
    composer->ShowComposer(false);
    composer->MemoText->setFocus();
    QTextCursor cursor = composer->MemoText->textCursor();
    // Start and then EndOfBlock puts the cursor behind "wort" whatever follows the first
    // paragraph. textCursor() returns a copy, so the move takes effect only through
    // setTextCursor().
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfBlock);
    composer->MemoText->setTextCursor(cursor);
    QTest::keyClicks(composer->MemoText, "endexyz");
    const QStringList lines = composer->MemoText->toPlainText().split('\n');
    // The break falls at the last space, which stays on the old line. The word in progress moves
    // down whole and the cursor goes with it, so the remaining letters land behind it as
    // "wortendexyz".
    QCOMPARE(lines.first(), QString("a").repeated(70) + " ");
    QCOMPARE(lines.at(1), QStringLiteral("wortendexyz"));
}

void TestComposerWindow::recipientCompletionWhileTyping()
{
    MailAddressHistory = {"Müller <mueller@example.org>", "anna@example.org"};
    KcTest::BoxAnswerer boxes; // closing with typed text asks
    Composer composer;
    composer->LoadMail(TMailType::mtNew, QString(), "", "", "", "x", "");
    composer->ShowComposer(false);
    composer->EditTo->setFocus();
    // Two letters are enough, and case doesn't count: "mü" finds "Müller" and takes over the
    // spelling of the history.
    Type(composer->EditTo, "mü");
    QCOMPARE(composer->EditTo->text(), QStringLiteral("Müller <mueller@example.org>"));
    // Only the completed part is selected, from the third character on. Typing on would replace
    // it, so a wrong guess costs nothing.
    QCOMPARE(composer->EditTo->selectedText(), QStringLiteral("ller <mueller@example.org>"));
    Type(composer->EditTo, ";an");
    QCOMPARE(composer->EditTo->text(), QStringLiteral("Müller <mueller@example.org>,anna@example.org"));
    // Return accepts as well: the text stays, the selection goes and the cursor moves to the end.
    QTest::keyClick(composer->EditTo, Qt::Key_Return);
    QCOMPARE(composer->EditTo->selectedText(), QString());
    QCOMPARE(composer->EditTo->cursorPosition(), int(composer->EditTo->text().size()));
}

void TestComposerWindow::draftSavedOverItself()
{
    const QString path = WriteStoredMail("From: ich@kelmar.de\r\nTo: a@example.org\r\nSubject: Entwurf\r\n\r\nalt\r\n",
                                         MailFolderNo::Drafts);
    // Made with new and not held by a Composer, because saving the draft closes the window and the
    // window frees itself. The QPointer turns null when that happens.
    auto* composer = new TEM_MailEdit_Form;
    QPointer<TEM_MailEdit_Form> alive(composer);
    composer->LoadMail(TMailType::mtEditDraft, path);
    composer->ShowComposer(false);
    composer->MemoText->setPlainText("neu");
    composer->SaveDraftClick();
    // A deferred delete waits for the event loop, which doesn't run here; without this call the
    // composer would still be alive at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    // Still one file: the draft was written over its old file and not stored next to it as a
    // second mail.
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}).size(), 1);
    TMailMessage back;
    back.LoadFromFile(path);
    QCOMPARE(back.PartText(0).trimmed(), QStringLiteral("neu"));
}

void TestComposerWindow::closingWithTypedTextAsks()
{
    Composer composer;
    composer->LoadMail(TMailType::mtNew, QString(), "", "", "", "x", "");
    composer->ShowComposer(false);
    composer->MemoText->setFocus();
    QTest::keyClicks(composer->MemoText, "Wichtiger Text");
    {
        // "No" keeps the window open: close() returns false, and the user was asked exactly once.
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        QVERIFY(!composer->close());
        QCOMPARE(boxes.Texts.size(), 1);
    }
    QVERIFY(composer->isVisible());
    // The first answerer ended with its block, so this one takes over and the same question, now
    // answered "Yes", lets the window close.
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    QVERIFY(composer->close());
}

// The HTML editor tells of no change by itself: text typed there asks too.
void TestComposerWindow::closingWithTypedHTMLAsks()
{
    SettingMailDefaultFormat = QStringLiteral("HTML");
    Composer composer;
    composer->LoadMail(TMailType::mtNew, QString(), "", "", "", "x", "");
    composer->ShowComposer(false);
    QVERIFY(composer->HTMLTabActive());
    // Loading the mail and setting up the editor must not count as a change, or closing an
    // untouched mail would ask too.
    QVERIFY(!composer->HasChanges());
    // The script alters the document without a key event, so the question below can only come from
    // the state of the document itself.
    composer->WebBrowser->RunScript(QStringLiteral("document.body.innerHTML += '<p>Wichtiger Text</p>';"));
    {
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        QVERIFY(!composer->close());
        QCOMPARE(boxes.Texts.size(), 1);
    }
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    QVERIFY(composer->close());
}

// "Bild einfügen" and "Link einfügen" ask for the address; Cancel leaves the
// selected text as it was.
void TestComposerWindow::insertPictureOrLink_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("query"); // the inserted element's address
    // getAttribute() returns the address as it was written into the element, while the src
    // property would give it resolved by the engine. Without a picture the query yields an empty
    // string, so the test fails on a comparison and not on a script error.
    QTest::newRow("picture") << "Bild einfügen" << "https://example.org/logo.png"
                             << "document.querySelector('img') ? document.querySelector('img').getAttribute('src') : ''";
    QTest::newRow("link") << "Link einfügen" << "https://example.org/"
                          << "document.querySelector('a') ? document.querySelector('a').getAttribute('href') : ''";
    // An empty address stands for Cancel. These queries return a position, and -1 means that no
    // such tag was inserted.
    QTest::newRow("picture cancelled") << "Bild einfügen" << "" << "document.body.innerHTML.indexOf('<img')";
    QTest::newRow("link cancelled") << "Link einfügen" << "" << "document.body.innerHTML.indexOf('<a')";
}

void TestComposerWindow::insertPictureOrLink()
{
    QFETCH(QString, entry);
    QFETCH(QString, address);
    QFETCH(QString, query);
    SettingMailDefaultFormat = QStringLiteral("HTML");
    Composer composer;
    QVERIFY(ShowWithSelectedParagraph(composer.get()));
    QAction* action = nullptr;
    for (QAction* a : composer->findChildren<QAction*>())
        if (a->text() == entry)
            action = a;
    QVERIFY(action);
    // Set up before trigger(), which doesn't return until the modal dialog is closed. The address
    // is captured by value and doesn't depend on the locals of the test.
    KcTest::OnNextModal([address](QWidget* dialog) {
        if (address.isEmpty())
            return; // closed: cancelled
        dialog->findChild<QLineEdit*>(QStringLiteral("EditAddress"))->setText(address);
        static_cast<QDialog*>(dialog)->accept();
    });
    action->trigger();
    const QVariant found = composer->WebBrowser->RunScript(query);
    if (address.isEmpty()) {
        QCOMPARE(found.toInt(), -1);
        // Checks the text as well as the missing tag: opening the dialog and cancelling it must
        // not cost the selected words.
        QCOMPARE(composer->WebBrowser->RunScript("document.getElementById('t').textContent").toString(),
                 QStringLiteral("Unser Angebot"));
    } else {
        QCOMPARE(found.toString(), address);
    }
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    composer->close();
}

void TestComposerWindow::htmlClipboardCommands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("clipboard"); // afterwards
    QTest::addColumn<QString>("text");      // of the document afterwards
    // Each test puts "Preisliste 2026" on the clipboard first. Copying and cutting must replace it
    // with the selected text, while pasting leaves it there and puts it in place of the selection.
    QTest::newRow("Kopieren") << "Kopieren" << "Unser Angebot" << "Unser Angebot";
    QTest::newRow("Ausschneiden") << "Ausschneiden" << "Unser Angebot" << "";
    QTest::newRow("Einfügen") << "Einfügen" << "Preisliste 2026" << "Preisliste 2026";
}

// "Bearbeiten" of the HTML tab does with the selected text what the keys
// do: the engine refuses the clipboard to a script, not to its own actions.
void TestComposerWindow::htmlClipboardCommands()
{
    QFETCH(QString, entry);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    SettingMailDefaultFormat = QStringLiteral("HTML");
    Composer composer;
    QVERIFY(ShowWithSelectedParagraph(composer.get()));
    QApplication::clipboard()->setText(QStringLiteral("Preisliste 2026"));
    QMenu* edit = nullptr;
    // The entry is looked up in the "Bearbeiten" menu of the HTML tool bar only, so one with the
    // same caption elsewhere in the window can't be taken for it.
    for (QAction* a : composer->DockControlHTML->actions())
        if (a->menu() && a->text() == QStringLiteral("Bearbeiten"))
            edit = a->menu();
    QVERIFY(edit);
    QAction* action = nullptr;
    for (QAction* a : edit->actions())
        if (a->text() == entry)
            action = a;
    QVERIFY(action);
    {
        KcTest::BoxAnswerer boxes;
        action->trigger();
        QCOMPARE(boxes.Texts, QStringList()); // no "Der Befehl … wurde abgelehnt."
    }
    KcTest::BoxAnswerer boxes({QMessageBox::Yes}); // the question when the composer closes
    // The engine hands the clipboard over on its own time.
    QTRY_COMPARE(QApplication::clipboard()->text(), clipboard);
    // Polled like the clipboard, since the edit may also arrive late. trim() removes line breaks
    // that an emptied paragraph may leave, so cutting can be compared with an empty text.
    QTRY_COMPARE(composer->WebBrowser->RunScript(QStringLiteral("document.body.innerText.trim()")).toString(), text);
    composer->close();
}

// An HTML mail opened from the store shows the pictures it holds itself.
void TestComposerWindow::storedHTMLMailShowsItsPictures()
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // The HTML part names the picture as cid:bild1@x, and the image part carries the same name in
    // angle brackets as its Content-ID. That match is the only link between them.
    const QString path = WriteStoredMail(
        "From: a@example.org\r\nTo: ich@kelmar.de\r\nSubject: Bild\r\nDate: Tue, 3 Mar 2026 10:00:00 +0100\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B\"\r\n\r\n"
        "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Hallo</p><img id=\"own\" src=\"cid:bild1@x\">\r\n"
        "--B\r\nContent-Type: image/png\r\nContent-ID: <bild1@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + png.toBase64() + "\r\n--B--\r\n",
        MailFolderNo::Inbox);
    Composer view;
    view->LoadMail(TMailType::mtView, path);
    view->ShowComposer(false);
    // The default format is still "Text" from init(); for a stored mail its own content decides
    // which page is shown.
    QVERIFY(view->HTMLTabActive());
    view->WebBrowser->WaitWhileBusy();
    // naturalWidth is 0 until the picture is loaded and decoded, which can be after the page
    // itself is ready. Hence the repeated query, with up to 60 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->WebBrowser->RunScript("document.getElementById('own').naturalWidth").toInt(), 1, 60000);
}

KC_TEST_MAIN(TestComposerWindow)
#include "tst_composerwindow.moc"

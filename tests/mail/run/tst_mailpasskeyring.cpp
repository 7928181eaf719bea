// "Passwort speichern" at the run's password prompt while the desktop's
// keyring is locked: the keyring asks for its password in a window of its
// own, and the user answers "Abbrechen" there. The prompt's password still
// serves the run; the message says that it was not stored because the
// keyring was not unlocked (not that no keyring was reachable), and it
// opens over the prompt, which waits until it is answered.
//
// The keyring is the desktop's own (gnome-keyring with its prompter on a
// virtual screen, support/DesktopKeyring.h), answered as the user does.
#include "support/DesktopKeyring.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "data/connection/Global_IBSettings.h"
#include "mail/run/EM_MailPass.h"
#include "mail/run/MailRun.h"
#include "platform/registry/SecretStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

class TestMailPassKeyring : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cancelledKeyringIsNamed();

private:
    KcTest::DesktopKeyring m_keyring;
};

void TestMailPassKeyring::initTestCase()
{
    QString why;
    QVERIFY2(m_keyring.Start(&why), qPrintable(why));
}

void TestMailPassKeyring::init()
{
    TestBase::init();
    SecretStore::NoticeAfterMs = 100;
}

void TestMailPassKeyring::cancelledKeyringIsNamed()
{
    QVERIFY(m_keyring.Lock());
    TMailAccount account;
    account.CAPTIO = "Büro";
    account.SYSUSR = "SYSDBA";
    account.EMANUM = 4711;
    QPointer<TEM_MailPass_Form> form;
    // The user: "Abbrechen" in the keyring's window, which has the focus
    // while it shows; then the message, answered with OK.
    QString text;
    bool overPrompt = false, promptShown = false, cancelled = false;
    QTimer user;
    user.setInterval(100);
    connect(&user, &QTimer::timeout, this, [&] {
        if (!cancelled && m_keyring.PromptShown()) {
            // The keyring's window took the focus from the program's windows.
            QApplication::setActiveWindow(nullptr);
            cancelled = m_keyring.Cancel();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                text = box->text();
                overPrompt = form && box->parentWidget() == form.data();
                promptShown = form && form->isVisible();
                box->accept();
            }
    });
    KcTest::OnNextModal([&](QWidget* w) {
        form = qobject_cast<TEM_MailPass_Form*>(w);
        QVERIFY(form);
        QTest::keyClicks(form->EditPASWRD, "Geheim 42");
        form->CheckSave->setChecked(true);
        user.start();
        QTest::keyClick(form->EditPASWRD, Qt::Key_Return);
    });
    const std::optional<QString> typed = MailRun::AskMailPassword(account);
    user.stop();

    QVERIFY(cancelled);
    QCOMPARE(typed, std::optional<QString>("Geheim 42"));
    QCOMPARE(m_keyring.Stored(MailAccountSecretKey(account.SYSUSR, account.EMANUM)), 0);
    QCOMPARE(text, MailPasswordNotStoredText(SecretStore::TFailure::Locked));
    QVERIFY2(text.contains("nicht entsperrt"), qPrintable(text));
    QVERIFY(overPrompt);
    QVERIFY(promptShown);
}

KC_TEST_MAIN(TestMailPassKeyring)
#include "tst_mailpasskeyring.moc"

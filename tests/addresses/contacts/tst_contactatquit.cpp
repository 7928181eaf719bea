// A quit signal while the contact editor's own question is open ("Kontakt
// speichern?" after Escape on a new contact with a typed note): the question
// is answered as the quit answers it when no question is open, so what was
// typed is kept; an untouched new contact goes without a question.
#include "addresses/support/AddressTestSupport.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressContacts.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/richtext/RichText.h"

#include <QMessageBox>
#include <QtTest>

// The signal is a real one, raised inside the process while the editor runs modally, and the
// result is read back from the committed rows. Each data row gets its own database, because Qt
// Test calls init and cleanup around every row.
class TestContactAtQuit : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::AddressDb> m_db;

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        KcTest::ExecCommitted(m_db->Transaction(),
                              "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 10, -1, 'Abel')");
    }
    void cleanup() { m_db.reset(); }

    void quitAtTheSaveQuestion_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("typed");
        QTest::newRow("SIGTERM at the question, note typed") << int(SIGTERM) << true;
        QTest::newRow("SIGHUP at the question, note typed") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM, nothing typed") << int(SIGTERM) << false;
    }
    void quitAtTheSaveQuestion()
    {
        QFETCH(int, signal);
        QFETCH(bool, typed);
        KcTest::QuitWhileModal quit;
        // Stays a null string when no message box is seen, which is what the untouched row
        // expects.
        QString question;
        // Once the question shows, the desktop ends the program.
        std::function<void()> atQuestion = [&] {
            // Until the box is up, the active modal widget is the editor or nothing, so the cast
            // gives null and the poll goes on every 10 ms.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, atQuestion);
                return;
            }
            // The text is taken before the signal, since the box may be gone once the quit has
            // been handled.
            question = box->text();
            ::raise(signal);
        };
        const int result = quit.Run([](QWidget* working) { ShowNewAddressContact(working, 10); },
                                    [&](QWidget* editor) {
                                        auto* form = qobject_cast<TKT_ContactEdit_Form*>(editor);
                                        // A failed check leaves just this lambda; Run still has to
                                        // return by itself.
                                        QVERIFY(form);
                                        if (typed) {
                                            form->EditERGINF->setFocus();
                                            QTest::keyClicks(form->EditERGINF, QStringLiteral("Bitte anrufen"));
                                            // Queued ahead of the Escape below: that key press
                                            // does not return while the question is open, so the
                                            // polling must already be under way.
                                            QTimer::singleShot(0, atQuestion);
                                        }
                                        // The lambda runs after the enclosing one has returned, so
                                        // it copies its values. The form as context drops the call
                                        // if the form is destroyed first.
                                        QTimer::singleShot(0, form, [form, typed, signal] {
                                            QTest::keyClick(form, Qt::Key_Escape);
                                            if (!typed)
                                                ::raise(signal);
                                        });
                                    },
                                    0);
        QCOMPARE(result, 0);
        QVERIFY(QuitRequested);
        QVERIFY(!quit.Modal());
        QCOMPARE(question, typed ? QStringLiteral("Kontakt speichern?") : QString());
        const QStringList notes = KcTest::CommittedRows(*m_db, "select ERGINF from T_KT00001 where MANDAT = 1");
        // One row shows that the quit kept the contact; no row shows that the contact inserted on
        // opening was removed again.
        QCOMPARE(notes.size(), typed ? 1 : 0);
        if (typed)
            QCOMPARE(RtfPlainText(notes.value(0)), QStringLiteral("Bitte anrufen"));
    }
};

KC_TEST_MAIN(TestContactAtQuit)
#include "tst_contactatquit.moc"

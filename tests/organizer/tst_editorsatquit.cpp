// A quit signal while a modal editor is open over the working window (the
// editor on the stack with the working window as its parent): the editor
// ends by its own rules before any window goes, a new to-do that was never
// confirmed is not kept, a changed appointment is saved as its editor's
// close saves it, and the program ends through its quit.
#include "organizer/support/CalendarTestSupport.h"
#include "support/TestMain.h"

#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/forms/Forms.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

class TestEditorsAtQuit : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    std::unique_ptr<QTemporaryDir> m_temp;
    TStart_Form* m_form = nullptr;

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        m_db->InsertDate(QStringLiteral("ANNA"), 60, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        m_temp = std::make_unique<QTemporaryDir>();
        TempFolder = m_temp->path();
        m_form = new TStart_Form;
        Start_Form = m_form;
        RegisterWorkingWindow("AD_AddressList", [] {
            auto* window = new TForm;
            window->SetMaximized(true);
            return window;
        });
        m_form->show();
        m_form->OpenNavBarItem("AD_AddressList");
        InstallQuitSignals(m_form);
    }
    void cleanup()
    {
        RegisterWorkingWindow("AD_AddressList", nullptr);
        delete m_form;
        m_form = nullptr;
        Start_Form = nullptr;
        m_temp.reset();
        m_db.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void theEditorEndsByItsOwnRules_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("appointment"); // else a new to-do
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("stored");
        QTest::newRow("SIGTERM, new to-do not kept")
            << int(SIGTERM) << false << "select count(*) from T_TD00001" << "0";
        QTest::newRow("SIGHUP, new to-do not kept") << int(SIGHUP) << false << "select count(*) from T_TD00001" << "0";
        QTest::newRow("SIGINT, changed appointment saved")
            << int(SIGINT) << true << "select CAPTIO from T_CL00001 where TERNUM = 60" << "Geändert";
    }
    void theEditorEndsByItsOwnRules()
    {
        QFETCH(int, signal);
        QFETCH(bool, appointment);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        QPointer<TForm> working = m_form->GetChildForm();
        QVERIFY(working);
        // The editor opened from the working window; the signal comes while
        // it waits for the user.
        QPointer<QWidget> editor;
        QTimer::singleShot(0, [&] {
            if (appointment) {
                TDateEditRequest request;
                request.TERNUM = 60;
                ShowDateEditor(working, request);
            } else {
                ShowToDoEditor(working, TToDoEditRequest());
            }
        });
        std::function<void()> whenShown = [&] {
            editor = QApplication::activeModalWidget();
            if (!editor) {
                QTimer::singleShot(10, whenShown);
                return;
            }
            if (appointment)
                editor->findChild<QLineEdit*>(QStringLiteral("EditCAPTIO"))->setText(QStringLiteral("Geändert"));
            ::raise(signal);
        };
        QTimer::singleShot(0, whenShown);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
        watchdog.start(20000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(QuitRequested);
        QVERIFY(!editor);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(KcTest::CommittedRows(*m_db, query), QStringList{stored});
    }
};

KC_TEST_MAIN(TestEditorsAtQuit)
#include "tst_editorsatquit.moc"

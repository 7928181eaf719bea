// A quit signal while a modal editor is open over the working window (the
// editor on the stack with the working window as its parent): the editor
// ends by its own rules before any window goes, a new to-do that was never
// confirmed is not kept, a changed appointment is saved as its editor's
// close saves it, and the program ends through its quit.
#include "organizer/support/CalendarTestSupport.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"

#include <QLineEdit>
#include <QtTest>

class TestEditorsAtQuit : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        m_db->InsertDate(QStringLiteral("ANNA"), 60, QStringLiteral("<ANNA>"), QStringLiteral("F"));
    }
    void cleanup() { m_db.reset(); }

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
        KcTest::QuitWhileModal quit;
        const int result = quit.Run(
            [&](QWidget* working) {
                if (appointment) {
                    TDateEditRequest request;
                    request.TERNUM = 60;
                    ShowDateEditor(working, request);
                } else {
                    ShowToDoEditor(working, TToDoEditRequest());
                }
            },
            [&](QWidget* editor) {
                if (appointment)
                    editor->findChild<QLineEdit*>(QStringLiteral("EditCAPTIO"))->setText(QStringLiteral("Geändert"));
            },
            signal);
        QCOMPARE(result, 0);
        QVERIFY(QuitRequested);
        QVERIFY(!quit.Modal());
        QVERIFY(!quit.Form()->isVisible());
        QCOMPARE(KcTest::CommittedRows(*m_db, query), QStringList{stored});
    }
};

KC_TEST_MAIN(TestEditorsAtQuit)
#include "tst_editorsatquit.moc"

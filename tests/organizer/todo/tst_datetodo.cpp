// The to-dos of a day as the calendar shows them, against a real database,
// logged in as ANNA: a range given backwards lists the first day's to-dos,
// a new to-do starts due at the first day's midnight, a change opens the
// focused one, and a user without the insert privilege is refused on F5,
// F6 and F7 with the standard message.
#include "organizer/support/ToDoTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "organizer/todo/CL_DateToDo.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

namespace {

// The item of the "Extras" menu with its key, as the key triggers it.
void Press(TCL_DateToDo_Form& iDialog, const char* iItem, Qt::Key iKey)
{
    auto* action = iDialog.findChild<QAction*>(QLatin1String(iItem));
    QVERIFY(action);
    QVERIFY(action->shortcuts().contains(QKeySequence(iKey)));
    action->trigger();
}

} // namespace

class TestDateToDo : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    KcTest::RecordingToDoEditor* m_editor = nullptr;

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        KcTest::TToDoSeed first;
        first.ERLDAT = QDateTime(QDate(2026, 5, 4), QTime(15, 0));
        KcTest::TToDoSeed next = first;
        next.AUFNUM = 2;
        next.ERLDAT = QDateTime(QDate(2026, 5, 6), QTime(0, 0));
        for (const KcTest::TToDoSeed& seed : {first, next})
            KcTest::InsertToDo(*m_db, seed);
        m_editor = &KcTest::InstallService<KcTest::RecordingToDoEditor>();
    }
    void cleanup() { m_db.reset(); }

    void newDueAtTheFirstMidnight()
    {
        TCL_DateToDo_Form dialog;
        dialog.LoadToDo(QDate(2026, 5, 5), QDate(2026, 5, 4));
        QVERIFY(dialog.LabelDate->text().startsWith("Aufgaben die vom "));
        QCOMPARE(dialog.T_TD00001->RecordCount(), 1);
        Press(dialog, "PopupNew", Qt::Key_F5);
        Press(dialog, "PopupEdit", Qt::Key_F6);
        QCOMPARE(m_editor->Requests.size(), 2);
        QCOMPARE(m_editor->Requests[0].SYSUSR, QString("ANNA"));
        QCOMPARE(m_editor->Requests[0].AUFNUM, -1);
        QCOMPARE(m_editor->Requests[0].ERLDAT, QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
        QCOMPARE(m_editor->Requests[1].AUFNUM, 1);
    }

    void readOnlyUserRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("key");
        QTest::newRow("Neu") << "PopupNew" << int(Qt::Key_F5);
        QTest::newRow("Ändern") << "PopupEdit" << int(Qt::Key_F6);
        QTest::newRow("Löschen") << "PopupDelete" << int(Qt::Key_F7);
    }
    void readOnlyUserRefused()
    {
        QFETCH(QString, item);
        QFETCH(int, key);
        m_db->Grant(QStringLiteral("revoke insert on T_TD00001 from ANNA"));
        if (m_db->UserTransaction()->InTransaction())
            m_db->UserTransaction()->Commit();
        TCL_DateToDo_Form dialog;
        dialog.LoadToDo(QDate(2026, 5, 4), QDate(2026, 5, 4));
        QCOMPARE(dialog.T_TD00001->RecordCount(), 1);
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        Press(dialog, item.toLatin1().constData(), Qt::Key(key));
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
        QVERIFY(m_editor->Requests.isEmpty());
        QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_TD00001"), QStringList{"2"});
    }

    // A to-do another user created for ANNA is deleted only with the right
    // on that user's records (BERT's: ReadWrite; CARL's: Read).
    void deleteFollowsTheCreatorRule_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("left");
        QTest::newRow("with the right") << "BERT" << QStringList{"Wirklich löschen?"} << "0";
        QTest::newRow("without the right")
            << "CARL"
            << QStringList{"Wirklich löschen?",
                           "1 Aufgabe(n) wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."}
            << "1";
    }
    void deleteFollowsTheCreatorRule()
    {
        QFETCH(QString, creator);
        QFETCH(QStringList, texts);
        QFETCH(QString, left);
        KcTest::TToDoSeed seed;
        seed.Creator = creator;
        seed.AUFNUM = 3;
        seed.ERLDAT = QDateTime(QDate(2026, 5, 7), QTime(10, 0));
        KcTest::InsertToDo(*m_db, seed);
        TCL_DateToDo_Form dialog;
        dialog.LoadToDo(QDate(2026, 5, 7), QDate(2026, 5, 7));
        QCOMPARE(dialog.T_TD00001->RecordCount(), 1);
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        Press(dialog, "PopupDelete", Qt::Key_F7);
        QCOMPARE(boxes.Texts, texts);
        // The question names the to-do it deletes.
        QCOMPARE(boxes.Details.value(0), QString("Aufgabe"));
        QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_TD00001 where AUFNUM = 3"), QStringList{left});
    }
};

KC_TEST_MAIN(TestDateToDo)
#include "tst_datetodo.moc"

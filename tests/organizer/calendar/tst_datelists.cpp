// The participants' view, the appointment search and the list of not
// accepted appointments against a real database, logged in as ANNA: what
// each loads (never another user's private appointment, never a holiday,
// never a user outside the rights), the search text as typed (an
// apostrophe included), the shown days of an all-day appointment, the
// acceptance and the take-over of a selected time into the editor.
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "organizer/calendar/CL_DateAccept.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateFind.h"
#include "organizer/calendar/CL_DateLists.h"
#include "organizer/calendar/CL_DateView.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Collects the loaded appointment numbers in ascending order, whatever the sorting of the table. A
// closed table also gives an empty list, so a test that must tell "not opened" from "nothing
// found" has to ask Active itself. The walk moves the table's cursor to the end; a test that reads
// fields afterwards has to Locate its row first, unless there is only one.
QList<int> Numbers(IBTable* iTable)
{
    QList<int> rows;
    if (!iTable->Active())
        return rows;
    for (iTable->First(); !iTable->Eof(); iTable->Next())
        rows << iTable->FieldByName(QStringLiteral("TERNUM"))->AsInteger();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Nothing is inserted in init, so each test states its own appointments and they are the only ones
// there. The first group calls the rules as plain functions; the others build a dialog, load it
// and read its table. Rows must be inserted and adjusted before a dialog loads or searches, as its
// table shows what the query found at that moment. Unless a test says otherwise, an appointment
// lies on 4 May 2026 from 09:00 to 10:00 with the subject "Termin".
class TestDateLists : public KcTest::TestBase {
    Q_OBJECT
private:
    // Declared before the module, so that it is destroyed after it.
    std::unique_ptr<KcTest::CalendarDb> m_db;
    std::unique_ptr<TUN_Scheduler_Form> m_module;

    // Sets by plain SQL what InsertDate takes no argument for, such as the notes or the kind, and
    // commits it.
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    QString Row(int ternum, const QString& columns) const
    {
        return KcTest::CommittedRows(*m_db, QStringLiteral("select %1 from T_CL00001 where MANDAT = 1 and TERNUM = %2")
                                                 .arg(columns)
                                                 .arg(ternum))
            .value(0);
    }

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        m_module = std::make_unique<TUN_Scheduler_Form>();
        // The dialogs are given no module of their own, so the global pointer has to be set before
        // one is built.
        UN_Scheduler_Form = m_module.get();
    }
    void cleanup()
    {
        m_module.reset();
        m_db.reset();
    }

    // --- the rules alone

    void searchUserCondition_data()
    {
        // The own name stands without a condition on PRIVAT, every other name with PRIVAT = 'F'.
        // The angle brackets belong to the searched text, so that ANNA does not match inside a
        // longer user name.
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("condition");
        QTest::newRow("own") << QStringList{"ANNA"} << "(SYSUSR containing '<ANNA>')";
        QTest::newRow("own and other")
            << QStringList{"ANNA", "BERT"}
            << "(SYSUSR containing '<ANNA>') or (SYSUSR containing '<BERT>' and PRIVAT = 'F')";
        // No visible column: the own appointments, not an empty condition.
        QTest::newRow("none") << QStringList{} << "(SYSUSR containing '<ANNA>')";
        // The apostrophe in the name is doubled, as an SQL literal demands; left single, it would
        // end the text early. The row also shows that the own name is not added when only others
        // are visible.
        QTest::newRow("quoted") << QStringList{"O'NE"} << "(SYSUSR containing '<O''NE>' and PRIVAT = 'F')";
    }
    void searchUserCondition()
    {
        QFETCH(QStringList, visible);
        QFETCH(QString, condition);
        // The second argument is the user who is logged in; the same list gives another condition
        // for another user.
        QCOMPARE(DateFindUserCondition(visible, QStringLiteral("ANNA")), condition);
    }

    void takeOverRange_data()
    {
        QTest::addColumn<QDateTime>("selStart");
        QTest::addColumn<QDateTime>("selFinish");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        const QDate day(2026, 5, 4);
        // A whole-day cell: the work start's hour (09:45 -> 09:00) and 30 minutes.
        QTest::newRow("whole day") << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(1), QTime(0, 0))
                                   << QDateTime(day, QTime(9, 0)) << QDateTime(day, QTime(9, 30));
        QTest::newRow("time cells") << QDateTime(day, QTime(14, 0)) << QDateTime(day, QTime(15, 30))
                                    << QDateTime(day, QTime(14, 0)) << QDateTime(day, QTime(15, 30));
    }
    void takeOverRange()
    {
        QFETCH(QDateTime, selStart);
        QFETCH(QDateTime, selFinish);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        // The work start is the same for both rows, but only the whole-day row uses it: 09:45 is
        // cut to 09:00, and the finish follows thirty minutes later.
        const TDateRange range = DateTakeOverRange(selStart, selFinish, QTime(9, 45));
        QCOMPARE(range.Start, start);
        QCOMPARE(range.Finish, finish);
    }

    // --- the search

    void searchNeverFindsOthersPrivate_data()
    {
        // Number 3 is private but ANNA takes part in it, so it counts as her own and is found
        // whenever her condition applies. With BERT alone it is missing, because then only his
        // public appointments are searched. Without any column the search falls back to ANNA's
        // own, which leaves 3 and 5.
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QList<int>>("found");
        // 1 BERT private, 2 BERT public, 3 BERT private with ANNA, 5 ANNA private.
        QTest::newRow("ANNA and BERT") << QStringList{"ANNA", "BERT"} << QList<int>{2, 3, 5};
        QTest::newRow("BERT alone") << QStringList{"BERT"} << QList<int>{2};
        QTest::newRow("no column") << QStringList{} << QList<int>{3, 5};
    }
    void searchNeverFindsOthersPrivate()
    {
        QFETCH(QStringList, visible);
        QFETCH(QList<int>, found);
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("BERT"), 2, QStringLiteral("<BERT>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("BERT"), 3, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("ANNA"), 5, QStringLiteral("<ANNA>"), QStringLiteral("T"));
        // Would match every condition on users for ANNA, but its subject does not contain the
        // searched text. It shows that the text limits the result as well.
        m_db->InsertDate(QStringLiteral("ANNA"), 6, QStringLiteral("<ANNA>"), QStringLiteral("F"), QString(),
                         QStringLiteral("Anderes"));
        // Storage and view are declared before the form, so they are destroyed after it; the form
        // is handed a pointer to the view.
        TSchedulerStorage storage;
        // ANNA always gets a resource, which is merely hidden when she is not in the list. The
        // search must therefore go by the visible columns and not by all resources.
        storage.AddResource(QStringLiteral("ANNA"), QStringLiteral("ANNA"), visible.contains(QStringLiteral("ANNA")));
        for (const QString& user : visible)
            if (user != QLatin1String("ANNA"))
                storage.AddResource(user, user, true, true);
        TSchedulerView scheduler;
        scheduler.SetStorage(&storage);
        KcTest::SelfClosing<TCL_DateFind_Form> form;
        form->LoadScheduler(&scheduler);
        form->EditCAPTIO->setText(QStringLiteral("Termin"));
        form->SearchClick();
        QCOMPARE(Numbers(form->T_CL00001), found);
    }

    // "Vertrag" stands only in the notes of number 2. It is found only with the box ticked, while
    // the subject is searched in each case.
    void searchTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("apostrophe") << "O'Neill" << false << QList<int>{1};
        QTest::newRow("subject only") << "Vertrag" << false << QList<int>{};
        QTest::newRow("also notes") << "Vertrag" << true << QList<int>{2};
    }
    void searchTextAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, notes);
        QFETCH(QList<int>, found);
        m_db->InsertDate(QStringLiteral("ANNA"), 1, QStringLiteral("<ANNA>"), QStringLiteral("F"), QString(),
                         QStringLiteral("Mit O'Neill"));
        m_db->InsertDate(QStringLiteral("ANNA"), 2, QStringLiteral("<ANNA>"), QStringLiteral("F"), QString(),
                         QStringLiteral("Kunde"));
        // Written before the search runs, since the table keeps what the query found.
        Exec(QStringLiteral("update T_CL00001 set NOTICE = 'Vertrag mitbringen' where TERNUM = 2"));
        KcTest::SelfClosing<TCL_DateFind_Form> form;
        // Without a calendar there are no visible columns, and the search covers ANNA's own
        // appointments.
        form->LoadScheduler(nullptr);
        form->EditCAPTIO->setText(text);
        form->CheckNOTICE->setChecked(notes);
        form->SearchClick();
        QCOMPARE(Numbers(form->T_CL00001), found);
    }

    void searchRefusesEmptyText()
    {
        KcTest::SelfClosing<TCL_DateFind_Form> form;
        form->LoadScheduler(nullptr);
        form->EditCAPTIO->clear();
        KcTest::BoxAnswerer boxes;
        form->SearchClick();
        QCOMPARE(boxes.Texts, QStringList({"Kein Text eingetragen."}));
        // Asks for the table's state itself, because an empty result would look the same in a list
        // of numbers. The refusal has to come before the query is opened.
        QVERIFY(!form->T_CL00001->Active());
    }

    void allDayShowsItsDays()
    {
        m_db->InsertDate(QStringLiteral("ANNA"), 1, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        // An all-day appointment is stored up to the midnight after its last day. The end of 6 May
        // 00:00 therefore has to be shown as 05.05.2026, and both dates without a time.
        Exec(QStringLiteral("update T_CL00001 set OPTINS = 1, TERSTR = timestamp '2026-05-03 00:00', "
                            "TEREND = timestamp '2026-05-06 00:00' where TERNUM = 1"));
        m_db->InsertDate(QStringLiteral("ANNA"), 2, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        TSchedulerView calendar;
        KcTest::SelfClosing<TCL_DateFind_Form> form;
        form->LoadScheduler(&calendar);
        form->EditCAPTIO->setText(QStringLiteral("Termin"));
        form->SearchClick();
        // The calculated fields belong to the current record, so the row is located before each
        // pair of comparisons.
        QVERIFY(form->T_CL00001->Locate(QStringLiteral("TERNUM"), 1));
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_TERSTR"))->DisplayText(), QStringLiteral("03.05.2026"));
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_TEREND"))->DisplayText(), QStringLiteral("05.05.2026"));
        QVERIFY(form->T_CL00001->Locate(QStringLiteral("TERNUM"), 2));
        // The counterpart with ordinary times: here nothing is taken off the end, and the time of
        // day is kept.
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_TERSTR"))->AsDateTime(),
                 QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_TEREND"))->AsDateTime(),
                 QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        // "Tag zeigen": the calendar shows the first day, the dialog closes.
        QVERIFY(form->T_CL00001->Locate(QStringLiteral("TERNUM"), 1));
        // Shown first, as otherwise the check that the dialog has closed would hold from the
        // start.
        form->show();
        form->ButtonShowDay->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(calendar.ViewMode(), TSchedulerViewMode::vmDay);
        QCOMPARE(calendar.Date(), QDate(2026, 5, 3));
    }

    // --- the not accepted appointments

    void notAcceptedListAndAcceptingTwice()
    {
        // 1 not accepted, 2 accepted, 3 a holiday not accepted, 4 not ANNA's.
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        // Leaves the list because ANNA is already among those who accepted. Number 4 leaves it for
        // another reason: she does not take part at all.
        m_db->InsertDate(QStringLiteral("BERT"), 2, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>;<ANNA>"));
        m_db->InsertDate(QStringLiteral("BERT"), 3, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        // Number 3 matches number 1 in everything but the kind, so the kind alone keeps it out.
        Exec(QStringLiteral("update T_CL00001 set SPZTER = 'FEI' where TERNUM = 3"));
        m_db->InsertDate(QStringLiteral("BERT"), 4, QStringLiteral("<BERT>"), QStringLiteral("F"),
                         QStringLiteral("<CARL>"));
        KcTest::SelfClosing<TCL_DateAccept_Form> form;
        // Unlike the search, this dialog fills its table while loading, and no click is needed.
        form->LoadScheduler(nullptr);
        QCOMPARE(Numbers(form->T_CL00001), QList<int>({1}));
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_ACCEPT"))->AsString(), QStringLiteral("F"));
        // The stored "<BERT>;<ANNA>" is shown without its brackets.
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_SYSUSR"))->AsString(), QStringLiteral("BERT;ANNA"));
        // Accepted twice on the same row: the second click finds ANNA already entered and must not
        // append her again.
        form->AcceptClick();
        form->AcceptClick();
        QCOMPARE(Row(1, QStringLiteral("ACCUSR")), QStringLiteral("<BERT>;<ANNA>"));
        // Still listed, now as accepted, until reloaded.
        QCOMPARE(Numbers(form->T_CL00001), QList<int>({1}));
        QCOMPARE(form->T_CL00001->FieldByName(QStringLiteral("CALC_ACCEPT"))->AsString(), QStringLiteral("T"));
        // Runs the query afresh. Number 1 no longer meets the condition, and the list becomes
        // empty.
        form->PopupRefresh->trigger();
        QCOMPARE(Numbers(form->T_CL00001), QList<int>());
    }

    void acceptingNeedsTheWritePrivilege()
    {
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        KcTest::SelfClosing<TCL_DateAccept_Form> form;
        form->LoadScheduler(nullptr);
        // Set after loading, so the row is listed and current and only the missing write privilege
        // can stop the acceptance. The row is read again at the end to show that nothing reached
        // the database.
        form->T_CL00001->ReadOnly = true;
        KcTest::BoxAnswerer boxes;
        form->AcceptClick();
        QCOMPARE(boxes.Texts, QStringList({"Sie haben keine Berechtigung."}));
        QCOMPARE(Row(1, QStringLiteral("ACCUSR")), QStringLiteral("<BERT>"));
    }

    void deletedOccurrencesNeverListed()
    {
        // The row that stands for a deleted occurrence of ANNA's and BERT's series.
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        // In all else the row would be found by both dialogs: ANNA takes part, has not accepted,
        // and the subject fits. Only TERTYP 4 shuts it out.
        Exec(QStringLiteral("update T_CL00001 set TERTYP = 4 where TERNUM = 1"));
        KcTest::SelfClosing<TCL_DateFind_Form> find;
        find->LoadScheduler(nullptr);
        find->EditCAPTIO->setText(QStringLiteral("Termin"));
        find->SearchClick();
        QCOMPARE(Numbers(find->T_CL00001), QList<int>());
        KcTest::SelfClosing<TCL_DateAccept_Form> accept;
        accept->LoadScheduler(nullptr);
        QCOMPARE(Numbers(accept->T_CL00001), QList<int>());
    }

    // --- the participants' view

    void viewShowsOnlyReadableUsers()
    {
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("BERT"), 2, QStringLiteral("<BERT>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("CARL"), 3, QStringLiteral("<CARL>"), QStringLiteral("F"));
        // DORA's appointment is in the database and lies on the shown day, so its absence from the
        // table comes from the rights and not from missing data.
        m_db->InsertDate(QStringLiteral("SYSDBA"), 4, QStringLiteral("<DORA>"), QStringLiteral("F"));
        KcTest::SelfClosing<TCL_DateView_Form> form;
        // DORA stands between the other two on purpose of the comparison: her column drops out and
        // the order of the rest is kept.
        form->LoadDate({QStringLiteral("BERT"), QStringLiteral("DORA"), QStringLiteral("CARL")}, false,
                       QDate(2026, 5, 4));
        QStringList columns;
        // Reads all resources, not only the visible ones, so a user merely hidden would be noticed
        // too.
        for (int i = 0; i < form->SchedulerDBStorage->ResourceCount(); ++i) {
            const TSchedulerResource& r = form->SchedulerDBStorage->Resource(i);
            columns << r.ID.toString() + (r.ReadOnly ? QStringLiteral(" ro") : QString());
        }
        // DORA is outside ANNA's rights: no column; every column read-only.
        QCOMPARE(columns, QStringList({"BERT ro", "CARL ro"}));
        // BERT's private appointment is not loaded; nor DORA's.
        QCOMPARE(Numbers(form->T_CL00001), QList<int>({2, 3}));
        QVERIFY(form->T_CL00001->ReadOnly);
        // Loaded with false, the view offers no take-over. The view opened by the editor has the
        // button enabled.
        QVERIFY(!form->ButtonTakeOver->isEnabled());
        QCOMPARE(form->Scheduler->ViewMode(), TSchedulerViewMode::vmDay);
        QCOMPARE(form->Scheduler->Date(), QDate(2026, 5, 4));
    }

    void f8ClosesWithoutResult_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::newRow("participants' view") << 0;
        QTest::newRow("search") << 1;
        QTest::newRow("not accepted") << 2;
    }
    void f8ClosesWithoutResult()
    {
        QFETCH(int, dialog);
        // The dialogs are created with new and delete themselves on closing, so the QPointer tells
        // whether one still exists.
        QPointer<QDialog> form;
        if (dialog == 0) {
            auto* view = new TCL_DateView_Form;
            view->LoadDate({QStringLiteral("ANNA")}, true, QDate(2026, 5, 4));
            form = view;
        } else if (dialog == 1) {
            form = new TCL_DateFind_Form;
        } else {
            auto* accept = new TCL_DateAccept_Form;
            // Both this dialog and the participants' view are loaded before they are shown, while
            // the search is opened as it is.
            accept->LoadScheduler(nullptr);
            form = accept;
        }
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->activateWindow();
        // A key click needs an active window to arrive reliably, so the test waits for that and
        // fails clearly if it does not happen.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F8);
        // Depending on whether the deletion has already run, the dialog is either gone or hidden;
        // both count as closed.
        QVERIFY(!form || !form->isVisible());
        // The result is kept outside the dialog and can be read after its destruction.
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        if (form)
            form->close();
        // Carries out the pending deletion now, before cleanup takes away the module and the
        // database beneath the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void editorTakesTheTimesOver_data()
    {
        QTest::addColumn<QTime>("selStart");
        QTest::addColumn<QTime>("selFinish");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("finish");
        // The work start of the view's options is 08:00.
        QTest::newRow("whole day") << QTime(0, 0) << QTime(0, 0) << QTime(8, 0) << QTime(8, 30);
        QTest::newRow("time cells") << QTime(14, 0) << QTime(15, 0) << QTime(14, 0) << QTime(15, 0);
    }
    void editorTakesTheTimesOver()
    {
        QFETCH(QTime, selStart);
        QFETCH(QTime, selFinish);
        QFETCH(QTime, start);
        QFETCH(QTime, finish);
        const QDate day(2026, 5, 7);
        TCL_DateEdit_Form editor;
        // No appointment has the number -1, so the editor starts without a stored one, and its
        // participants are ANNA alone, as the columns show below.
        QVERIFY(editor.LoadTERNUM(-1));
        editor.show();
        QStringList columns;
        // A failed QVERIFY in here leaves only the lambda and not the test. The list of columns
        // then stays empty, and the comparison after the call fails as well.
        KcTest::OnNextModal([&](QWidget* w) {
            auto* view = qobject_cast<TCL_DateView_Form*>(w);
            QVERIFY(view);
            for (int i = 0; i < view->SchedulerDBStorage->ResourceCount(); ++i)
                columns << view->SchedulerDBStorage->Resource(i).ID.toString();
            QVERIFY(view->ButtonTakeOver->isEnabled());
            const QDateTime from(day, selStart);
            // A finish of 00:00 stands for the following midnight, which makes the first row a
            // whole-day selection: 7 May 00:00 to 8 May 00:00. Taken literally it would be an
            // empty range.
            view->Scheduler->SetSelection(from, selFinish == QTime(0, 0) ? from.addDays(1) : QDateTime(day, selFinish));
            view->ButtonTakeOver->click();
        });
        // Returns only when the view has been closed by its take-over button, so the editor's
        // fields can be compared straight away.
        editor.PopupOtherDays->trigger();
        QCOMPARE(columns, QStringList({"ANNA"}));
        QCOMPARE(LastDialogResult, DialogResult::OK);
        // The day comes from the selection in the view, and the finish stays on it: a whole-day
        // cell gives 08:00 to 08:30 on 7 May, not the midnight of the 8th.
        QCOMPARE(editor.EditTERSTRDate->date(), day);
        QCOMPARE(editor.EditTERSTRTime->time(), start);
        QCOMPARE(editor.EditTERENDDate->date(), day);
        QCOMPARE(editor.EditTERENDTime->time(), finish);
        editor.BitBtnOK->click();
    }
};

KC_TEST_MAIN(TestDateLists)
#include "tst_datelists.moc"

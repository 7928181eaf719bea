// The calendar window against a real database, logged in as ANNA: which
// users it shows, where new appointments go, what it refuses (merged
// display, year view, special kinds, private appointments of others),
// accepting, the to-do pane without its table, and the window opened by
// its key through the program's own registration.
#include "organizer/support/ToDoTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/grid/Grid.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/SchedulerView.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/print/Global_Print.h"

#include <QDateEdit>
#include <QPrintPreviewWidget>
#include <QTimeEdit>
#include <QtTest>

using Window = KcTest::SelfClosing<TCL_DateList_Form>;

// QtTest runs every test slot between init and cleanup, once per row where a _data function
// belongs to it, so each run starts with the same four appointments. Most tests take one path:
// further rows are inserted, users are chosen, the window is built, a key or panel link starts the
// action, and the outcome is read from the scheduler's storage or the committed rows. The order
// counts, because the window takes the chosen users and the appointments while it is being built.
// Handlers for dialogs and message boxes must be in place before the action that opens them.
class TestDateList : public KcTest::TestBase {
    Q_OBJECT
private:
    // Declared before the module, so the database outlives it even when the members are destroyed
    // without cleanup.
    std::unique_ptr<KcTest::CalendarDb> m_db;
    std::unique_ptr<TUN_Scheduler_Form> m_module;
    // FilterUSRGRP_1 points at this member during a test, and the one test object serves all
    // tests, so the values have to be emptied before each of them.
    TTableFilter m_users;

    // Gives the wanted columns of one appointment as a single text, with a bar between several
    // columns. When no row matches, value(0) gives an empty string, so a lost appointment fails
    // the caller's comparison instead of reading past the end of the list.
    QString Row(int ternum, const QString& columns) const
    {
        return KcTest::CommittedRows(
                   *m_db, QStringLiteral("select %1 from T_CL00001 where MANDAT = 1 and TERNUM = %2").arg(columns).arg(ternum))
            .value(0);
    }
    // Has to run before the Window is constructed: usersShown compares the columns right after
    // construction, with no reload in between.
    void Choose(const QStringList& users) { m_users.Values = users; }
    // The IDs come in the order of the visible columns and are not sorted, so a comparison checks
    // the order of the columns too. Resources that are loaded but hidden do not appear.
    static QStringList VisibleUsers()
    {
        QStringList users;
        const TSchedulerStorage* storage = UN_Scheduler_Form->SchedulerDBStorage;
        for (int index : storage->VisibleResources())
            users << storage->Resource(index).ID.toString();
        return users;
    }
    // Shows the appointment's day and selects it; false when not loaded.
    static bool Select(TCL_DateList_Form* w, int ternum)
    {
        // The lookup goes to the shared storage and not to the view, so an appointment counts as
        // loaded whichever day is on display.
        const TSchedulerEventPtr event = UN_Scheduler_Form->SchedulerDBStorage->FindEvent(ternum);
        if (!event)
            return false;
        // The day view of the start date comes first, so that the appointment is on display when
        // it is selected.
        w->Scheduler->GoToDate(event->Start.date(), TSchedulerViewMode::vmDay);
        w->Scheduler->SelectEvent(event);
        // Proves only that something is selected. Callers use it in QVERIFY, because a key pressed
        // without a selection would test something else.
        return w->Scheduler->SelectedEvent() != nullptr;
    }
    // A key as the main window passes it on to its working window.
    static void Key(TCL_DateList_Form* w, int key)
    {
        // The event is handed straight to the window's handler. No focus, shown window or event
        // loop is needed, and the stack object lives long enough because the call is synchronous.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        w->FormKeyDown(&event);
    }
    // An empty kind writes SQL null, which makes the appointment an ordinary one; otherwise the
    // code is set in quotes, so FEI becomes 'FEI'. The code is not escaped and must not contain an
    // apostrophe. Call it before the window loads the row.
    void SetKind(int ternum, const QString& kind)
    {
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_CL00001 set SPZTER = %1 where TERNUM = %2")
                                  .arg(kind.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + kind + QLatin1Char('\''))
                                  .arg(ternum));
    }

private slots:
    void init()
    {
        // QtTest finds init by name and calls the one of this class, so the preparation of the
        // base class runs only through this call.
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        // ANNA's own (1), BERT's (2), a private one ANNA made for BERT alone
        // (3), one of BERT and ANNA that BERT made and ANNA has not accepted (4).
        m_db->InsertDate(QStringLiteral("ANNA"), 1, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        // The arguments are creator, number, participants, the private flag and, where given, the
        // users who have accepted. The rows lie on 4 May 2026 from 09:00 with the subject
        // "Termin", on which later expectations rely.
        m_db->InsertDate(QStringLiteral("BERT"), 2, QStringLiteral("<BERT>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("ANNA"), 3, QStringLiteral("<BERT>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("BERT"), 4, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        // Window and tests reach the same SchedulerDBStorage through the global pointer, so the
        // module must stand before a window is built.
        m_module = std::make_unique<TUN_Scheduler_Form>();
        UN_Scheduler_Form = m_module.get();
        // Without this, the users chosen by the previous test would still be in the filter.
        m_users.Values.clear();
        FilterUSRGRP_1 = &m_users;
    }
    void cleanup()
    {
        // The global pointers are cleared before their targets go, and the module goes before the
        // database: the reverse of init.
        FilterUSRGRP_1 = nullptr;
        UN_Scheduler_Form = nullptr;
        m_module.reset();
        m_db.reset();
    }

    // ANNA made number 3 but does not take part in it, so with her column alone only 1 and 4 are
    // loaded. Once BERT is chosen, 2 and 3 join them, while 1 stays loaded although ANNA has no
    // column. DORA leaves no trace in either list.
    void usersShown_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("loaded");
        QTest::newRow("none: the user alone") << QStringList() << QStringList{"ANNA"} << QList<int>{1, 4};
        QTest::newRow("others only: own ones still loaded")
            << QStringList{"BERT"} << QStringList{"BERT"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("outside the rights: not shown") << QStringList{"DORA", "BERT"} << QStringList{"BERT"}
                                                       << QList<int>{1, 2, 3, 4};
    }
    void usersShown()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, loaded);
        Choose(chosen);
        Window w;
        QCOMPARE(VisibleUsers(), columns);
        QList<int> ids;
        const TSchedulerStorage* storage = UN_Scheduler_Form->SchedulerDBStorage;
        for (int i = 0; i < storage->EventCount(); ++i)
            ids << storage->Event(i)->ID.toInt();
        // The storage's order is no part of the expectation here, unlike the order of the columns
        // above.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, loaded);
    }

    // The year row groups by resource on purpose: with sgNone the refusal of the merged display
    // would apply as well, and the row could not tell the two apart. Modes and groupings travel as
    // int and are cast back in the test.
    void dateNewRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QString>("message");
        QTest::newRow("merged") << int(TSchedulerViewMode::vmDay) << int(TSchedulerGrouping::sgNone)
                                << "In der zusammengefassten Benutzerdarstellung nicht möglich.";
        QTest::newRow("year") << int(TSchedulerViewMode::vmYear) << int(TSchedulerGrouping::sgResource)
                              << "In der Jahressicht nicht möglich.";
    }
    void dateNewRefused()
    {
        QFETCH(int, mode);
        QFETCH(int, grouping);
        QFETCH(QString, message);
        Window w;
        w->Scheduler->SetGrouping(TSchedulerGrouping(grouping));
        w->Scheduler->SetViewMode(TSchedulerViewMode(mode));
        // The selection covers one whole day in ANNA's own column, where she may write, so only
        // the display can be the reason for the refusal.
        const QDateTime day(QDate(2026, 5, 4), QTime(0, 0));
        w->Scheduler->SetSelection(day, day.addDays(1), QStringLiteral("ANNA"));
        KcTest::BoxAnswerer boxes;
        Key(w.get(), Qt::Key_F5);
        QCOMPARE(boxes.Texts, QStringList{message});
        // Four is the number of rows from init, so a refusal that still inserted an appointment
        // would show here.
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select count(*) from T_CL00001")), QStringList{"4"});
    }

    // In the first row the selection runs from midnight to midnight. Only the hour of the work
    // start counts, so 09:30 gives 09:00, and thirty minutes later is 09:30. In the second row the
    // cells already carry times: 10:15:42 to 11:00:05 becomes 10:15 to 11:00, and the work start
    // of 08:00 plays no part.
    void newDateRange_data()
    {
        QTest::addColumn<QDateTime>("selStart");
        QTest::addColumn<QDateTime>("selFinish");
        QTest::addColumn<QTime>("workStart");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        const QDate d(2026, 5, 4);
        QTest::newRow("whole day: work start, 30 min")
            << QDateTime(d, QTime(0, 0)) << QDateTime(d.addDays(1), QTime(0, 0)) << QTime(9, 30)
            << QDateTime(d, QTime(9, 0)) << QDateTime(d, QTime(9, 30));
        QTest::newRow("time cells kept, seconds dropped")
            << QDateTime(d, QTime(10, 15, 42)) << QDateTime(d, QTime(11, 0, 5)) << QTime(8, 0)
            << QDateTime(d, QTime(10, 15)) << QDateTime(d, QTime(11, 0));
    }
    void newDateRange()
    {
        QFETCH(QDateTime, selStart);
        QFETCH(QDateTime, selFinish);
        QFETCH(QTime, workStart);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        // A plain function of its three arguments, so the rule is checked without building a
        // window.
        const TDateRange range = NewDateFromCells(selStart, selFinish, workStart);
        QCOMPARE(range.Start, start);
        QCOMPARE(range.Finish, finish);
    }

    // From a whole-day cell of BERT's column (ANNA shown too): the editor
    // opens in BERT's calendar at the work start for 30 minutes.
    void newDateFromWholeDayCell()
    {
        Choose({"ANNA", "BERT"});
        Window w;
        w->Scheduler->SetGrouping(TSchedulerGrouping::sgResource);
        w->Scheduler->GoToDate(QDate(2026, 5, 6), TSchedulerViewMode::vmDay);
        // 07:45 is no full hour, so the expected 07:00 shows that the minutes of the work start
        // are dropped on the way through the window as well. It has to be set before the link is
        // clicked.
        w->Scheduler->SetWorkTime(QTime(7, 45), QTime(16, 0));
        const QDateTime day(QDate(2026, 5, 6), QTime(0, 0));
        w->Scheduler->SetSelection(day, day.addDays(1), QStringLiteral("BERT"));
        // Stays empty when no dialog opens, which the comparison below tells apart from a dialog
        // of the wrong class.
        QString seen;
        // Registered before the click, because the click returns only after the dialog has closed.
        // The lambda reads the two times and changes nothing, so the row checked afterwards
        // carries what the window itself handed over.
        KcTest::OnNextModal([&seen](QWidget* d) {
            auto* editor = qobject_cast<TCL_DateEdit_Form*>(d);
            seen = editor ? editor->EditTERSTRTime->time().toString("HH:mm") + "-"
                    + editor->EditTERENDTime->time().toString("HH:mm")
                          : QStringLiteral("no editor");
        });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("DateNew"));
        QCOMPARE(seen, QStringLiteral("07:00-07:30"));
        // The appointments of init end at 4, so a higher number can only be the new one. Its
        // participant is BERT, although ANNA is logged in and also shown: the column of the
        // selected cell decides.
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select SYSUSR, TERSTR from T_CL00001 where TERNUM > 4")),
                 QStringList{"<BERT>|2026-05-06T07:00:00.000"});
    }

    // Resizing and moving have separate expectations because they differ in one row: ANNA may
    // lengthen her own appointment, but not drop it into CARL's column. In the rows for 3 and 5
    // the target is BERT's own column, so the refusal comes from the appointment, private in one
    // case and made by CARL in the other, and not from the place it is dropped on.
    void moveAndResizeVetoes_data()
    {
        QTest::addColumn<int>("ternum");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("resizes");
        QTest::addColumn<bool>("moves");
        QTest::newRow("ordinary") << 1 << QString() << "ANNA" << true << true;
        QTest::newRow("holiday") << 1 << "FEI" << "ANNA" << false << false;
        QTest::newRow("birthday") << 1 << "GEB" << "ANNA" << false << false;
        QTest::newRow("to-do") << 1 << "AUF" << "ANNA" << false << false;
        QTest::newRow("onto a read-only column") << 1 << QString() << "CARL" << true << false;
        QTest::newRow("private of others") << 3 << QString() << "BERT" << false << false;
        QTest::newRow("creator without write right") << 5 << QString() << "BERT" << false << false;
    }
    void moveAndResizeVetoes()
    {
        QFETCH(int, ternum);
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(bool, resizes);
        QFETCH(bool, moves);
        // Inserted for every row of the table, though only the last one uses it. Like the kind, it
        // must be in the database before the window loads.
        m_db->InsertDate(QStringLiteral("CARL"), 5, QStringLiteral("<BERT>"), QStringLiteral("F"));
        SetKind(ternum, kind);
        Choose({"ANNA", "BERT", "CARL"});
        Window w;
        w->Scheduler->SetGrouping(TSchedulerGrouping::sgResource);
        w->Scheduler->GoToDate(QDate(2026, 5, 4), TSchedulerViewMode::vmDay);
        const TSchedulerEventPtr event = UN_Scheduler_Form->SchedulerDBStorage->FindEvent(ternum);
        QVERIFY(event);
        // Copied before the two calls, since a successful move may change the event and the
        // expectation below needs the old time.
        const QDateTime start = event->Start;
        // The resize goes first and touches only the finish, moving it to 11:00 for a start at
        // 09:00. The start read from the database at the end therefore speaks for the move alone.
        QCOMPARE(w->Scheduler->ResizeEvent(event, TResizeEdge::reFinish, start.addSecs(2 * 3600)), resizes);
        // A permitted move puts the start from 09:00 to 10:00. After a veto the row must still
        // hold 09:00, so the return value and the stored row are checked against each other.
        QCOMPARE(w->Scheduler->MoveEvent(event, start, start.addSecs(3600), target), moves);
        QCOMPARE(Row(ternum, QStringLiteral("TERSTR")),
                 (moves ? start.addSecs(3600) : start).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    }

    // Ändern (F6) and Löschen (Delete) on appointments ANNA may not change:
    // CARL's calendar is read-only for her; CARL made 6 for BERT, and ANNA
    // may not change what CARL makes. BERT's own one goes after the question.
    void refusals_data()
    {
        // "left" is the number of rows with that TERNUM afterwards, as text: 1 when the
        // appointment survived, 0 when it was deleted. The third row goes by F7 instead of the
        // Delete key.
        QTest::addColumn<int>("ternum");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("left");
        QTest::newRow("change in a read-only calendar")
            << 5 << int(Qt::Key_F6) << QStringList{"Sie haben keine Schreibrechte für diesen Benutzer."} << "1";
        QTest::newRow("delete in a read-only calendar")
            << 5 << int(Qt::Key_Delete) << QStringList{"Sie haben keine Schreibrechte für diesen Benutzer."} << "1";
        QTest::newRow("delete what the creator may keep")
            << 6 << int(Qt::Key_F7)
            << QStringList{"Dieser Termin wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben."}
            << "1";
        QTest::newRow("delete after the question") << 2 << int(Qt::Key_Delete) << QStringList{"Wirklich löschen?"}
                                                   << "0";
    }
    void refusals()
    {
        QFETCH(int, ternum);
        QFETCH(int, key);
        QFETCH(QStringList, texts);
        QFETCH(QString, left);
        m_db->InsertDate(QStringLiteral("CARL"), 5, QStringLiteral("<CARL>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("CARL"), 6, QStringLiteral("<BERT>"), QStringLiteral("F"));
        Choose({"BERT", "CARL"});
        Window w;
        // All three numbers are loaded because BERT and CARL are chosen; without a selection the
        // key would not reach the check for rights.
        QVERIFY(Select(w.get(), ternum));
        {
            // Yes stands ready for every row. Where a refusal is expected, a question asked by
            // mistake would be answered with Yes, and both the list of texts and the row count
            // would give it away.
            KcTest::BoxAnswerer boxes({QMessageBox::Yes});
            Key(w.get(), key);
            QCOMPARE(boxes.Texts, texts);
            // The question names the appointment with its day and time.
            if (texts == QStringList{"Wirklich löschen?"})
                QVERIFY2(boxes.Details.value(0).startsWith("Termin, ") && boxes.Details.value(0).contains("2026")
                             && boxes.Details.value(0).endsWith("09:00"),
                         qPrintable(boxes.Details.value(0)));
        }
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select count(*) from T_CL00001 where TERNUM = %1").arg(ternum)),
                 QStringList{left});
    }

    // ANNA made a private appointment for BERT alone: she may open it, not
    // delete it.
    void privateMadeForOtherEditedNotDeleted()
    {
        Choose({"BERT"});
        Window w;
        QVERIFY(Select(w.get(), 3));
        QString seen;
        KcTest::OnNextModal([&seen](QWidget* d) {
            seen = qobject_cast<TCL_DateEdit_Form*>(d) ? d->windowTitle() : QStringLiteral("no editor");
        });
        // F6 opens the editor although the same appointment may not be deleted, so the two actions
        // follow different rules for private appointments.
        Key(w.get(), Qt::Key_F6);
        QVERIFY(!seen.isEmpty() && seen != QLatin1String("no editor"));
        // Selected afresh, so that the deletion does not depend on what is still selected after
        // the editor has closed.
        QVERIFY(Select(w.get(), 3));
        {
            KcTest::BoxAnswerer boxes;
            Key(w.get(), Qt::Key_Delete);
            // The refusal is the only text, so it comes in place of the question and not after it.
            QCOMPARE(boxes.Texts, QStringList{"Sie können private Termine anderer Benutzer nicht löschen."});
        }
        // Reads a column instead of counting: a deleted row would give an empty string and not T.
        QCOMPARE(Row(3, QStringLiteral("PRIVAT")), QStringLiteral("T"));
    }

    void acceptAddsTheTokenOnce()
    {
        Window w;
        // The second round accepts an appointment that already carries ANNA. Appending without
        // looking would give <BERT>;<ANNA>;<ANNA>.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(Select(w.get(), 4));
            w->AdvFunctionPanelAnchorClick(QStringLiteral("DateAccept"));
        }
        QCOMPARE(Row(4, QStringLiteral("ACCUSR")), QStringLiteral("<BERT>;<ANNA>"));
        // The database and the event in memory are updated separately from the reader's point of
        // view, so both are compared. A stale event would still show the appointment as not
        // accepted.
        QCOMPARE(UN_Scheduler_Form->SchedulerDBStorage->FindEvent(4)->CustomField("ACCUSR").toString(),
                 QStringLiteral("<BERT>;<ANNA>"));
    }

    void searchAndAcceptListOpen_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("FindDate") << "FindDate" << "TCL_DateFind_Form";
        QTest::newRow("AcceptList") << "AcceptList" << "TCL_DateAccept_Form";
    }
    void searchAndAcceptListOpen()
    {
        QFETCH(QString, anchor);
        QFETCH(QString, dialog);
        Window w;
        QString seen;
        // The class name comes from the meta-object, so the dialogs' headers are not needed here.
        // The name stays empty when no dialog opens.
        KcTest::OnNextModal([&seen](QWidget* d) { seen = QLatin1String(d->metaObject()->className()); });
        w->AdvFunctionPanelAnchorClick(anchor);
        QCOMPARE(seen, dialog);
    }

    // In the merged display the legend lists the shown users and "Mehrere
    // Teilnehmer" and becomes the active level; grouped, the to-dos alone.
    void colourLegend()
    {
        Choose({"ANNA", "BERT"});
        Window w;
        w->Scheduler->SetGrouping(TSchedulerGrouping::sgNone);
        w->Scheduler->SetViewMode(TSchedulerViewMode::vmDay);
        // Level 0 holds the to-dos and level 1 the legend. The window has to react to the change
        // of grouping itself, as nothing is reloaded in between.
        QVERIFY(w->Grid1->TabsOnTop());
        QVERIFY(w->Grid1->LevelVisible(1));
        QCOMPARE(w->Grid1->ActiveLevel(), 1);
        QStringList users;
        // The last entry is no user but the shared label for appointments with several
        // participants, kept in the same field as the user names.
        for (w->dxMemColors->First(); !w->dxMemColors->Eof(); w->dxMemColors->Next())
            users << w->dxMemColors->FieldByName("SYSUSR")->AsString();
        QCOMPARE(users, QStringList({"ANNA", "BERT", "Mehrere Teilnehmer"}));
        // With level 1 hidden, the active level must fall back to 0; otherwise the grid would
        // stand on a level that cannot be seen.
        w->Scheduler->SetGrouping(TSchedulerGrouping::sgResource);
        QVERIFY(!w->Grid1->LevelVisible(1));
        QCOMPARE(w->Grid1->ActiveLevel(), 0);
    }

    // The print shows the scheduler's page and the to-do pad's page; the
    // export lists the shown appointments, another's private one as "Privat".
    void printAndExport()
    {
        // The print form is created by hand because the program reaches it through a global
        // pointer. The test object is its parent, so it is still released when a check fails
        // before the delete below.
        Global_Print_Form = new TGlobal_Print_Form(this);
        UserRIGEXP = true;
        Choose({"BERT"});
        Window w;
        w->Scheduler->SetGrouping(TSchedulerGrouping::sgResource);
        w->Scheduler->GoToDate(QDate(2026, 5, 4), TSchedulerViewMode::vmDay);
        // The window's own page: portrait, no header, 12.7 mm at the top.
        QCOMPARE(CurrentPrintLayout.Header, QString());
        QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
        // Margins count in thousandths of a millimetre: 12700 is 12.7 mm and 25000 is 25 mm.
        QCOMPARE(CurrentPrintLayout.MarginsTop, 12700);
        QCOMPARE(CurrentPrintLayout.MarginsLeft, 25000);
        // Minus one tells a preview that never opened from one with no pages.
        int pages = -1;
        KcTest::OnNextModal([&pages](QWidget* d) {
            if (auto* preview = d->findChild<QPrintPreviewWidget*>()) {
                // The page count is valid only once the preview has laid out its pages, so that is
                // forced before reading it.
                preview->updatePreview();
                pages = preview->pageCount();
            }
        });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("Print"));
        QCOMPARE(pages, 2);
        // The to-do pad is attached to the print only for its duration, and no reference to it may
        // remain afterwards.
        QVERIFY(!Global_Print_Form->cpScheduler->TaskPad);
        delete Global_Print_Form;
        Global_Print_Form = nullptr;

        // Created without a parent, so the unique_ptr alone owns the model.
        std::unique_ptr<QAbstractItemModel> model(SchedulerExportModel(w->Scheduler, nullptr));
        QStringList rows;
        // Column 0 is the subject and column 4 the participants. Number 3 gives "Privat|BERT", 2
        // gives "Termin|BERT" and 4 gives "Termin|BERT, ANNA". ANNA's own number 1 is loaded too,
        // but has no column and is not exported.
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString() + "|" + model->index(r, 4).data().toString();
        rows.sort();
        QCOMPARE(rows, QStringList({"Privat|BERT", "Termin|BERT", "Termin|BERT, ANNA"}));
    }

    void settingsKept()
    {
        {
            // The inner block ends the first window before the second is built, so the two values
            // can arrive only through what was stored in between.
            Window w;
            w->Scheduler->SetResourcesPerPage(2);
            w->Scheduler->SetViewMode(TSchedulerViewMode::vmWeek);
        }
        Window w;
        QCOMPARE(w->Scheduler->ResourcesPerPage(), 2);
        QCOMPARE(w->Scheduler->ViewMode(), TSchedulerViewMode::vmWeek);
    }

    // The step starts from the edge of the selection that faces its direction. Wednesday 6 May
    // belongs to the week of Monday 4 May, so back gives 27 April. Monday 11 May begins its own
    // week, so forward gives 18 May.
    void weekStep_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<QDate>("monday");
        QTest::newRow("previous: the week before the earliest") << false << QDate(2026, 4, 27);
        QTest::newRow("next: the week after the latest") << true << QDate(2026, 5, 18);
    }
    void weekStep()
    {
        QFETCH(bool, next);
        QFETCH(QDate, monday);
        // Selected: Wednesday 6 to Monday 11 May 2026.
        QCOMPARE(WeekStepStart(QDate(2026, 5, 6), QDate(2026, 5, 11), next), monday);
    }

    // "Position Monate": the month calendar left, right, below or above the calendar.
    void monthsWhereTheOptionsSay_data()
    {
        // The number is both the option's value and the index into the array of checks in the
        // test, so the two orders must stay the same.
        QTest::addColumn<int>("position");
        QTest::newRow("Links") << 0;
        QTest::newRow("Rechts") << 1;
        QTest::newRow("Unten") << 2;
        QTest::newRow("Oben") << 3;
    }
    void monthsWhereTheOptionsSay()
    {
        QFETCH(int, position);
        Window w;
        w->resize(1200, 800);
        w->show();
        TSchedulerLayout layout = w->Scheduler->SchedulerLayout();
        // Only the position is changed in the layout read from the scheduler; the other options go
        // back as they were.
        layout.ViewPosition = position;
        w->Scheduler->SetSchedulerLayout(layout);
        // Forces the new geometry at once. Otherwise the positions below could still be those from
        // before the change.
        w->layout()->activate();
        // Both rectangles are mapped to the window, because coordinates relative to different
        // parents could not be compared. QRect's right and bottom are the last pixels inside, so
        // the strict comparisons rule out any overlap.
        const QRect months(w->DateNavigator->mapTo(w.get(), QPoint()), w->DateNavigator->size());
        const QRect calendar(w->Scheduler->mapTo(w.get(), QPoint()), w->Scheduler->size());
        const bool placed[] = {months.right() < calendar.left(), months.left() > calendar.right(),
                               months.top() > calendar.bottom(), months.bottom() < calendar.top()};
        QVERIFY2(placed[position], qPrintable(QStringLiteral("months %1,%2 calendar %3,%4")
                                                  .arg(months.x()).arg(months.y()).arg(calendar.x()).arg(calendar.y())));
    }

    void panelLinksFollowRights_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("rights on") << true;
        QTest::newRow("rights off") << false;
    }
    void panelLinksFollowRights()
    {
        QFETCH(bool, on);
        // The three rights are switched together, before the window builds its panel, so the test
        // does not say which right governs which link.
        UserACCEPT = UserRIGEXP = UserMODARC = on;
        Window w;
        const QString html = w->AdvFunctionPanel->Html();
        // The names are searched with their quotation marks, so that only a whole anchor matches
        // and not a part of a longer one. The links of the second loop must be there whatever the
        // rights.
        for (const char* anchor : {"Print", "Export", "DateAccept", "AcceptList", "DateToFolder"})
            QCOMPARE(html.contains(QStringLiteral("\"%1\"").arg(QLatin1String(anchor))), on);
        for (const char* anchor : {"GoTo", "FindDate", "DateNew", "ToDoNew", "User", "ToDoDay", "Update", "Exit"})
            QVERIFY2(html.contains(QStringLiteral("\"%1\"").arg(QLatin1String(anchor))), anchor);
        QCOMPARE(w->PopupSchedulerAccept->isVisible(), on);
    }

    // Opened by its key; the collections' link adds nothing without a
    // selected appointment, "Neu" of the to-dos opens the to-do editor, and "Aufgaben zeigen"
    // shows the to-dos of the day.
    void opensThroughRegistration()
    {
        RegisterOrganizerSubsystem();
        // This window is not held by the self-closing wrapper, so the test closes it itself. The
        // QPointer turns null once it has been destroyed.
        QPointer<TCL_DateList_Form> w = qobject_cast<TCL_DateList_Form*>(CreateWorkingWindow("CL_DateList"));
        QVERIFY(w);
        QCOMPARE(w->Caption(), QStringLiteral("Kalender"));
        {
            KcTest::BoxAnswerer boxes;
            w->AdvFunctionPanelAnchorClick(QStringLiteral("DateToFolder"));
            QVERIFY(boxes.Texts.isEmpty());
        }
        QString shown;
        KcTest::OnNextModal([&shown](QWidget* iDialog) { shown = iDialog->objectName(); });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoNew"));
        QCOMPARE(shown, QStringLiteral("TD_ToDoEdit_Form"));
        // Cleared so that a missing second dialog shows up as an empty name. The handler is set
        // again because it serves only the next dialog.
        shown.clear();
        KcTest::OnNextModal([&shown](QWidget* iDialog) { shown = iDialog->objectName(); });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoDay"));
        QCOMPARE(shown, QStringLiteral("CL_DateToDo_Form"));
        w->close();
        // Closing only schedules the deletion, which would otherwise wait for the event loop.
        // Delivering the event here lets the next line prove that the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // A to-do CARL made for ANNA stays: she holds no right on his records.
    void toDoPaneDeleteFollowsTheCreatorRule()
    {
        KcTest::TToDoSeed seed;
        seed.Creator = QStringLiteral("CARL");
        seed.AUFNUM = 3;
        KcTest::InsertToDo(*m_db, seed);
        Window w;
        QVERIFY(w->T_TD00001->Active());
        // Makes CARL's to-do the current record, on which the deletion acts.
        QVERIFY(w->T_TD00001->Locate(QStringLiteral("AUFNUM"), 3));
        {
            KcTest::BoxAnswerer boxes({QMessageBox::Yes});
            w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoDelete"));
            // The question comes first and the rule about the creator is applied after the Yes, so
            // there are two texts, the second counting the records that were kept.
            QCOMPARE(boxes.Texts,
                     (QStringList{"Wirklich löschen?",
                                  "1 Aufgabe(n) wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."}));
        }
        QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select count(*) from T_TD00001")), QStringList{"1"});
    }

    // Days are counted by date, not by hours: due today at 23:00 gives 0, and yesterday gives -1.
    // At 0 or below the light is "-", with or without warning days. Two days left with a warning
    // of 3 give "*", without a warning "+". No due date gives no days and an empty light.
    void toDoTrafficLight_data()
    {
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QVariant>("warning");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<QString>("light");
        const QDate today(2026, 5, 4);
        QTest::newRow("no due date") << QVariant() << QVariant(3) << QVariant() << "";
        QTest::newRow("far") << QVariant(QDateTime(today.addDays(10), QTime(12, 0))) << QVariant(3) << QVariant(10) << "+";
        QTest::newRow("warned") << QVariant(QDateTime(today.addDays(2), QTime(0, 0))) << QVariant(3) << QVariant(2) << "*";
        QTest::newRow("no warning days") << QVariant(QDateTime(today.addDays(2), QTime(0, 0))) << QVariant() << QVariant(2)
                                         << "+";
        QTest::newRow("due today") << QVariant(QDateTime(today, QTime(23, 0))) << QVariant() << QVariant(0) << "-";
        QTest::newRow("overdue") << QVariant(QDateTime(today.addDays(-1), QTime(8, 0))) << QVariant(5) << QVariant(-1)
                                 << "-";
    }
    void toDoTrafficLight()
    {
        QFETCH(QVariant, due);
        QFETCH(QVariant, warning);
        QFETCH(QVariant, days);
        QFETCH(QString, light);
        const QVariant remaining = RemainingDays(due, QDate(2026, 5, 4));
        QCOMPARE(remaining, days);
        // Takes the computed days, not the expected ones, so the two functions are checked as they
        // work together.
        QCOMPARE(TrafficLight(remaining, warning), light);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
KC_TEST_MAIN(TestDateList)
#include "tst_datelist.moc"

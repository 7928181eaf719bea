// The calendar data module against a real database, logged in as ANNA:
// which appointments reach the storage for the users shown, the resources
// and their rights, the reminders' alerts, and the program's own
// registration, through which the tenant opening loads the calendar.
#include "organizer/support/CalendarTestSupport.h"
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "core/settings/Global_Settings.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/ib/IBQuery.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/ib/MemTable.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerView.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "platform/forms/Forms.h"
#include "platform/scheduler/ReminderWindow.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

// Opens the scheduler module for chosen users and checks what ANNA gets to see: rows, resources,
// texts, colours and reminders. For every test function and data row, init creates the database,
// its seven appointments and a new module; OpenScheduler then fills the query table and, from the
// same rows, the storage. The two helpers here reduce both to sorted lists of numbers, so that one
// expected list serves for either. Changes made directly in the database reach an open module only
// when it reads again, which is why statements come before OpenScheduler or are followed by
// UpdateScheduler. The setting flags and the module pointer are globals, set by the tests that
// depend on them.
QList<int> TableRows(IBTable* iTable)
{
    QList<int> rows;
    // The walk moves the table's own cursor and leaves it at the end, so a caller needing a
    // certain record has to locate it again afterwards.
    for (iTable->First(); !iTable->Eof(); iTable->Next())
        rows << iTable->FieldByName(QStringLiteral("TERNUM"))->AsInteger();
    // Sorting makes the comparison independent of the order in which the query delivers the rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Collects the numbers of the loaded events in the same sorted form as TableRows. An ID that is
// not a number would appear as 0 and make the comparison fail.
QList<int> StorageEvents(const TSchedulerStorage* iStorage)
{
    QList<int> ids;
    for (int i = 0; i < iStorage->EventCount(); ++i)
        ids << iStorage->Event(i)->ID.toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class TestSchedulerModule : public KcTest::TestBase {
    Q_OBJECT
private:
    // Declared before the module, so that the module is also destroyed first when the members go
    // in reverse order.
    std::unique_ptr<KcTest::CalendarDb> m_db;
    std::unique_ptr<TUN_Scheduler_Form> m_module;

private slots:
    void init()
    {
        TestBase::init();
        // Has to exist before the module: its constructor binds the main connection as ANNA.
        m_db = std::make_unique<KcTest::CalendarDb>();
        // BERT's private appointment (1), his public one (2), his private
        // one with ANNA (3), CARL's public one (4), ANNA's own private one
        // (5), a private one ANNA made for BERT alone (6), and one of DORA's
        // (7), whose calendar ANNA may not read.
        m_db->InsertDate(QStringLiteral("BERT"), 1, QStringLiteral("<BERT>"), QStringLiteral("T"));
        // The first argument is the creator, on whose own connection the row is inserted and
        // committed, the third holds the participants and the fourth is the private flag. Each row
        // lies on 2026-05-04 from 09:00 to 10:00 with the caption "Termin".
        m_db->InsertDate(QStringLiteral("BERT"), 2, QStringLiteral("<BERT>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("BERT"), 3, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("CARL"), 4, QStringLiteral("<CARL>"), QStringLiteral("F"));
        m_db->InsertDate(QStringLiteral("ANNA"), 5, QStringLiteral("<ANNA>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("ANNA"), 6, QStringLiteral("<BERT>"), QStringLiteral("T"));
        m_db->InsertDate(QStringLiteral("SYSDBA"), 7, QStringLiteral("<DORA>"), QStringLiteral("F"));
        m_module = std::make_unique<TUN_Scheduler_Form>();
        // The global has to name the module of the current test, since each run of init builds
        // another one.
        UN_Scheduler_Form = m_module.get();
    }
    void cleanup()
    {
        // The module goes first, while ANNA's connection is still open; the destructor of
        // CalendarDb then unbinds the main connection, commits her transaction and closes it.
        m_module.reset();
        m_db.reset();
    }

    // Each row pairs the users asked for with the numbers expected. Number 1 is expected nowhere,
    // being private, made by BERT and without ANNA; number 7 nowhere either, because it belongs to
    // DORA alone.
    void loadedAppointments_data()
    {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QList<int>>("loaded");
        // 3 names ANNA among its participants and 5 is hers alone. 6 is absent although she
        // created it, because its only participant, BERT, is not shown.
        QTest::newRow("ANNA alone") << QStringList{"ANNA"} << QList<int>{3, 5};
        // A private appointment of another user never reaches the model.
        QTest::newRow("ANNA and BERT") << QStringList{"ANNA", "BERT"} << QList<int>{2, 3, 5, 6};
        // ANNA's own appointments come along through her hidden resource.
        QTest::newRow("BERT and CARL") << QStringList{"BERT", "CARL"} << QList<int>{2, 3, 4, 5, 6};
        // A user outside ANNA's rights is not shown.
        QTest::newRow("DORA") << QStringList{"DORA"} << QList<int>{3, 5};
    }
    void loadedAppointments()
    {
        QFETCH(QStringList, users);
        QFETCH(QList<int>, loaded);
        m_module->OpenScheduler(users);
        QCOMPARE(TableRows(m_module->T_CL00001), loaded);
        QCOMPARE(StorageEvents(m_module->SchedulerDBStorage), loaded);
        // The users come back as requested, DORA included, even though none of her appointments
        // was loaded: the rights limit the rows, not this list.
        QCOMPARE(m_module->ActiveUsers(), users);
    }

    void resources()
    {
        m_module->OpenScheduler({QStringLiteral("BERT"), QStringLiteral("CARL"), QStringLiteral("DORA")});
        const TSchedulerStorage* storage = m_module->SchedulerDBStorage;
        QStringList shown;
        for (int i = 0; i < storage->ResourceCount(); ++i) {
            const TSchedulerResource& r = storage->Resource(i);
            // Each resource becomes its ID followed by two digits, Visible and then ReadOnly, so
            // "CARL|11" reads as visible and read-only.
            shown << r.ID.toString() + QLatin1Char('|') + QString::number(r.Visible) + QString::number(r.ReadOnly);
        }
        // ANNA was not asked for but still has a resource, with Visible 0. BERT is writable, CARL
        // is read-only because ANNA holds just the right Read on him, and DORA gets no resource at
        // all.
        QCOMPARE(shown, QStringList({"ANNA|00", "BERT|10", "CARL|11"}));
    }

    void reopenKeepsRowsUnlessAsked()
    {
        // With this setting off, a second opening for the same users does not query again, so
        // appointment 8, inserted in between, stays unseen until UpdateScheduler.
        SettingDateUPDOPE = false;
        m_module->OpenScheduler({QStringLiteral("ANNA")});
        m_db->InsertDate(QStringLiteral("ANNA"), 8, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        // The same users: the rows already read stay.
        m_module->OpenScheduler({QStringLiteral("ANNA")});
        QCOMPARE(StorageEvents(m_module->SchedulerDBStorage), QList<int>({3, 5}));
        m_module->UpdateScheduler();
        QCOMPARE(StorageEvents(m_module->SchedulerDBStorage), QList<int>({3, 5, 8}));
        // With the setting on, opening for the same users reads the rows anew, and 9 appears
        // without a call of UpdateScheduler.
        SettingDateUPDOPE = true;
        m_db->InsertDate(QStringLiteral("ANNA"), 9, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        m_module->OpenScheduler({QStringLiteral("ANNA")});
        QCOMPARE(StorageEvents(m_module->SchedulerDBStorage), QList<int>({3, 5, 8, 9}));
    }

    void postThroughTheStorage()
    {
        m_module->OpenScheduler({QStringLiteral("ANNA"), QStringLiteral("BERT")});
        TSchedulerDBStorage* storage = m_module->SchedulerDBStorage;
        TSchedulerEventPtr event = storage->CreateEvent();
        event->Caption = QStringLiteral("Neu");
        event->Start = QDateTime(QDate(2026, 5, 6), QTime(9, 0));
        event->Finish = QDateTime(QDate(2026, 5, 6), QTime(10, 0));
        event->ResourceID = QStringLiteral("BERT");
        // The custom fields carry users as tokens in angle brackets, whereas ResourceID takes the
        // plain name.
        event->SetCustomField(QStringLiteral("SYSUSR"), QStringLiteral("<BERT>"));
        // Deliberately not the value expected in the database: posting replaces it with the token
        // of the poster, ANNA.
        event->SetCustomField(QStringLiteral("ACCUSR"), QStringLiteral("<BERT>"));
        event->SetCustomField(QStringLiteral("PRIVAT"), QStringLiteral("F"));
        event->SetCustomField(QStringLiteral("REFTYP"), QStringLiteral("ALL"));
        storage->PostEvent(event);
        // Numbered, stamped, accepted by the poster, and its creator read
        // back from the database.
        const QStringList rows = KcTest::CommittedRows(
            *m_db, QStringLiteral("select MANDAT, ACCUSR, STATUS, CREUSR from T_CL00001 where CAPTIO = 'Neu'"));
        QCOMPARE(rows, QStringList({"1|<ANNA>|0|ANNA"}));
        // The highest number inserted by init is 7, so a larger one shows that posting assigned a
        // new number and wrote it back into this same event object.
        QVERIFY(event->ID.toInt() > 7);
        QVERIFY(m_module->T_CL00001->Locate(QStringLiteral("TERNUM"), event->ID));
        QCOMPARE(m_module->T_CL00001->FieldByName(QStringLiteral("CREUSR"))->AsString(), QStringLiteral("ANNA"));
    }

    // The resource is the one the reminder belongs to; terusr is the participants' text as stored,
    // a single name or several tokens. An alert is expected when the reminder is ANNA's and she
    // takes part in the appointment.
    void reminderAlerts_data()
    {
        QTest::addColumn<QVariant>("resource");
        QTest::addColumn<QString>("terusr");
        QTest::addColumn<bool>("shown");
        QTest::newRow("ANNA's") << QVariant(QStringLiteral("ANNA")) << "<BERT>;<ANNA>" << true;
        QTest::newRow("BERT's in ANNA's view") << QVariant(QStringLiteral("BERT")) << "<BERT>;<ANNA>" << false;
        QTest::newRow("ANNA's, not shared with her") << QVariant(QStringLiteral("ANNA")) << "BERT" << false;
        // When the reminder's resource is a list of users instead of one name, the alert is left
        // on.
        QTest::newRow("not one user") << QVariant(QStringList{"ANNA", "BERT"}) << "<BERT>;<ANNA>" << true;
    }
    void reminderAlerts()
    {
        QFETCH(QVariant, resource);
        QFETCH(QString, terusr);
        QFETCH(bool, shown);
        TSchedulerReminder reminder;
        reminder.Event = std::make_shared<TSchedulerEvent>();
        reminder.Event->ResourceID = DecodeResourceID(terusr);
        reminder.ResourceID = resource;
        // Starts as the opposite of the expected result, so the handler has to set the flag in
        // both directions; one that left it alone would fail every row.
        bool show = !shown;
        m_module->SchedulerDBStorageRemindersAlertReminder(reminder, show);
        QCOMPARE(show, shown);
    }

    void remindersDue()
    {
        // Reminders on for BERT's public appointment (2) and the one of BERT
        // and ANNA (3), both at 09:00 with 15 minutes' lead.
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_CL00001 set OPTINS = 4, REMMIN = 15, "
                                             "REMDAT = timestamp '2026-05-04 08:45' where TERNUM in (2, 3)"));
        // Opened after the update, so that the rows read already carry the reminder columns.
        m_module->OpenScheduler({QStringLiteral("ANNA"), QStringLiteral("BERT")});
        TSchedulerReminders* reminders = m_module->SchedulerDBStorage->Reminders();
        // Keeps the check from opening the reminder window; the test reads the list of items
        // instead.
        reminders->ShowWindow = false;
        // The fixed time 08:50 lies after the reminder time 08:45 and before the start at 09:00,
        // so both reminders are due whatever the real date is.
        reminders->Clock = [] { return QDateTime(QDate(2026, 5, 4), QTime(8, 50)); };
        // Set before InitReminder, which switches the reminders according to this setting.
        SettingReminderActive = true;
        Services::Install(std::unique_ptr<SchedulerService>());
        RegisterOrganizerSubsystem();
        Services::Scheduler().InitReminder();
        reminders->CheckReminders();
        // Only ANNA's own reminder is listed; BERT's raise no alert for her.
        QStringList due;
        for (const TSchedulerReminder& r : reminders->Items())
            due << r.Event->ID.toString() + QLatin1Char('|') + r.ResourceID.toString();
        // Appointment 3 has two participants but is listed for ANNA only; an entry "3|BERT" or one
        // for appointment 2 would mean that the alert filter had not been applied.
        QCOMPARE(due, QStringList({"3|ANNA"}));
    }

    void displayHelpers()
    {
        UserACCEPT = true;
        // Appointment 10 becomes a holiday through SPZTER 'FEI' below. Both statements come before
        // OpenScheduler, so the first read includes them.
        m_db->InsertDate(QStringLiteral("SYSDBA"), 10, QStringLiteral("<BERT>"), QStringLiteral("F"));
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_CL00001 set SPZTER = 'FEI' where TERNUM = 10"));
        m_module->OpenScheduler({QStringLiteral("ANNA"), QStringLiteral("BERT")});
        TSchedulerDBStorage* storage = m_module->SchedulerDBStorage;
        TSchedulerView view;
        view.SetStorage(storage);
        // Looks the event up by number on each call, because UpdateScheduler below reads the rows
        // again. The number has to be loaded, as the result is dereferenced at once.
        const auto event = [storage](int ternum) { return *storage->FindEvent(ternum); };
        // Hands the plain caption to SetEventText, which may change it in place, and returns what
        // is left in it.
        const auto text = [&](int ternum) {
            QString t = event(ternum).Caption;
            m_module->SetEventText(&view, event(ternum), t);
            return t;
        };
        // The colour starts out black, and only pure red is reported as "red"; "black" therefore
        // means that the handler did not mark the event.
        const auto colour = [&](int ternum, const QString& column) {
            QColor c(Qt::black);
            m_module->SetEventTextColor(&view, event(ternum), column, c);
            return c == QColor(255, 0, 0) ? QStringLiteral("red") : QStringLiteral("black");
        };

        // Grouped by user: no prefix, no colour image; red where the
        // column's user has not accepted.
        view.SetGrouping(TSchedulerGrouping::sgResource);
        QVERIFY(m_module->CheckSchedulerView(&view, false));
        QCOMPARE(text(2), QStringLiteral("Termin"));
        QCOMPARE(m_module->SetEventColorIcon(&view, event(2), 3), -1);
        // BERT and ANNA both take part in 3, but now only BERT has accepted it, so the same event
        // is red in ANNA's column and black in BERT's.
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("update T_CL00001 set ACCUSR = '<BERT>' where TERNUM = 3"));
        m_module->UpdateScheduler();
        QCOMPARE(colour(3, QStringLiteral("ANNA")), QStringLiteral("red"));
        QCOMPARE(colour(3, QStringLiteral("BERT")), QStringLiteral("black"));
        // InsertDate enters the participants as having accepted when no other list is given, so
        // BERT counts as accepted here.
        QCOMPARE(colour(10, QStringLiteral("BERT")), QStringLiteral("black"));

        // Merged: the user before the text of one user's appointment, his
        // colour image (BERT is the second visible user), white for shared
        // ones; holidays as they are; "Privat" for the private one ANNA made
        // for BERT.
        view.SetGrouping(TSchedulerGrouping::sgNone);
        {
            KcTest::BoxAnswerer boxes;
            // With true as the second argument the refusal is also reported in a message box,
            // which the answerer records and closes.
            QVERIFY(!m_module->CheckSchedulerView(&view, true));
            QCOMPARE(boxes.Texts, QStringList({"In der zusammengefassten Benutzerdarstellung nicht möglich."}));
        }
        QCOMPARE(text(2), QStringLiteral("BERT: Termin"));
        QCOMPARE(text(3), QStringLiteral("Termin"));
        QCOMPARE(text(6), QStringLiteral("BERT: Privat"));
        QCOMPARE(text(10), QStringLiteral("Termin"));
        // The last argument is the index of the first colour image. BERT is the second visible
        // user, index 1, giving 3 + 1 = 4; a shared appointment takes the last of the twelve
        // images, 3 + 11 = 14; -1 stands for no image.
        QCOMPARE(m_module->SetEventColorIcon(&view, event(2), 3), 4);
        QCOMPARE(m_module->SetEventColorIcon(&view, event(3), 3), 14);
        QCOMPARE(m_module->SetEventColorIcon(&view, event(10), 3), -1);

        TMemTable legend;
        // SetColorLegend fills a table supplied by the caller, so these three fields have to exist
        // beforehand.
        legend.AddField(QStringLiteral("SYSNUM"), TFieldType::ftInteger);
        legend.AddField(QStringLiteral("SYSUSR"), TFieldType::ftString, 100);
        legend.AddField(QStringLiteral("SYSCOL"), TFieldType::ftInteger);
        QVERIFY(m_module->SetColorLegend(&view, &legend));
        QStringList rows;
        for (legend.First(); !legend.Eof(); legend.Next())
            rows << legend.FieldByName(QStringLiteral("SYSNUM"))->AsString() + QLatin1Char('|')
                    + legend.FieldByName(QStringLiteral("SYSUSR"))->AsString() + QLatin1Char('|')
                    + QString::number(legend.FieldByName(QStringLiteral("SYSCOL"))->AsInteger(), 16).toUpper();
        // The colours are printed as hexadecimal numbers with red in the low byte: F5BFA0 is red
        // A0, green BF, blue F5, the same colour the first image is checked for below. The last
        // row stands for shared appointments.
        QCOMPARE(rows, QStringList({"0|ANNA|F5BFA0", "1|BERT|97D4B3", "2|Mehrere Teilnehmer|FFFFFF"}));

        view.SetViewMode(TSchedulerViewMode::vmYear);
        view.SetGrouping(TSchedulerGrouping::sgResource);
        // The year view is refused even with the grouping by user that was accepted above. The
        // argument false avoids a message box, for which no answerer is active here.
        QVERIFY(!m_module->CheckSchedulerView(&view, false));

        QList<QPixmap> images;
        m_module->AddColorImages(images, 16);
        QCOMPARE(images.size(), 12);
        // The centre of the 16-pixel image carries the first user's colour, the corner pixel the
        // grey edge.
        QCOMPARE(images.first().toImage().pixelColor(8, 8), QColor(0xA0, 0xBF, 0xF5));
        QCOMPARE(images.first().toImage().pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));
    }

    void registration()
    {
        // The program's own registration: the tenant opening loads the
        // calendar through the service, and the reminders follow the setting.
        UN_Scheduler_Form = nullptr;
        // Runs while the module pointer is null, so registering must not need the module; the
        // pointer is set before the service is first used to open the calendar.
        RegisterOrganizerSubsystem();
        QVERIFY(!dynamic_cast<SchedulerStandIn*>(&Services::Scheduler()));
        QVERIFY_THROWS_NO_EXCEPTION(Services::DateEditor());
        UN_Scheduler_Form = m_module.get();
        // Called without a list of users, the service opens the calendar of the user logged in,
        // hence ANNA's 3 and 5.
        Services::Scheduler().OpenScheduler();
        QCOMPARE(StorageEvents(m_module->SchedulerDBStorage), QList<int>({3, 5}));
        SettingReminderActive = true;
        Services::Scheduler().InitReminder();
        QVERIFY(m_module->SchedulerDBStorage->Reminders()->Active());
        SettingReminderActive = false;
        Services::Scheduler().InitReminder();
        QVERIFY(!m_module->SchedulerDBStorage->Reminders()->Active());
        // A double click on a reminder in the reminder window opens the
        // appointment in its editor.
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_CL00001 set OPTINS = 4, REMMIN = 15, "
                                             "REMDAT = timestamp '2026-05-04 08:45' where TERNUM = 5"));
        // The module is already open, so the reminder columns just updated have to be read again
        // before the check can find them.
        m_module->UpdateScheduler();
        TSchedulerReminders* reminders = m_module->SchedulerDBStorage->Reminders();
        reminders->ShowWindow = false;
        reminders->Clock = [] { return QDateTime(QDate(2026, 5, 4), QTime(8, 50)); };
        // Needed because the setting was turned off above and InitReminder switched the reminders
        // off with it.
        reminders->SetActive(true);
        reminders->CheckReminders();
        QCOMPARE(int(reminders->Items().size()), 1);
        TSchedulerReminderWindow* window = ShowReminderWindow(reminders);
        QCOMPARE(window->List()->topLevelItemCount(), 1);
        QTreeWidgetItem* item = window->List()->topLevelItem(0);
        // A real double click makes the item current first; emitting the signal alone does not, so
        // it is done by hand.
        window->List()->setCurrentItem(item);
        QString opened;
        // Has to be arranged before the signal is emitted: the editor is modal, and the emit
        // returns only after it was closed.
        KcTest::OnNextModal([&opened](QWidget* w) { opened = w->windowTitle(); });
        emit window->List()->itemDoubleClicked(item, 0);
        window->close();
        QCOMPARE(opened, QStringLiteral("Termin ändern"));
        QCOMPARE(LastDialogResult, DialogResult::OK);
    }

    void dueTimeTextInstalled()
    {
        const QDateTime now(QDate(2026, 5, 4), QTime(9, 0));
        // 600 seconds before now gives 10 minutes; passing now explicitly keeps the text
        // independent of the real clock.
        QCOMPARE(ReminderDueTimeText(now.addSecs(-600), now), QStringLiteral("10 Minute(n) überfällig"));
    }
};

KC_TEST_MAIN(TestSchedulerModule)
#include "tst_schedulermodule.moc"

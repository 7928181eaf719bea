// The ways from the address and contact windows into the appointment and
// the to-do editor, through the program's own registration: the address
// editor's birthday series, the contact editor's new appointment and the
// new to-do of the address list, the address editor and the contact editor,
// with what they store.
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressList.h"
#include "addresses/support/ListWindowHost.h"
#include "platform/ib/IBQuery.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "core/app/Start.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QPushButton>
#include <QtTest>

// The tests press a button or menu entry in an address or contact window and let the program open
// the appointment or to-do editor itself. That editor is modal, so a handler set beforehand with
// OnNextModal is where it can be inspected; what it shows goes into a string that is compared
// after the click returns. Closing the editor saves, so the stored rows and their linked addresses
// are the second check. init supplies address 10 with a date of birth and address 11 without one.
class TestDateEntry : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    // Owns the main window that Start_Form points to. Tests that use a ListWindowHost drop it
    // first, so the two are never alive together.
    std::unique_ptr<TStart_Form> m_start;
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // What the editor that opens next shows, before it is closed (and so
    // saved).
    QString m_seen;
    void WatchNextEditor()
    {
        // Emptied first, so an editor that never opened shows as an empty text and not as the
        // title from an earlier watch.
        m_seen.clear();
        // The handler keeps this and runs during a later click, so it has to be set before that
        // click. It notes the title and whether the start date can be edited, as in "Neuer
        // Termin|0" for a locked date.
        KcTest::OnNextModal([this](QWidget* w) {
            auto* editor = qobject_cast<TCL_DateEdit_Form*>(w);
            m_seen = editor ? editor->windowTitle() + QLatin1Char('|')
                    + QString::number(editor->EditTERSTRDate->isEnabled())
                              : QStringLiteral("no editor");
        });
    }

    // The address list in the main window of the host (made after the
    // fixture's main window was dropped) as the navigation opens it, on
    // address 11; null when it did not open there.
    TAD_AddressList_Form* OpenAddressList(KcTest::ListWindowHost& host)
    {
        // init registered while the earlier main window was there. That window is gone by now, so
        // the registration is repeated with the host's in place.
        RegisterOrganizerSubsystem();
        auto* list = host.Open<TAD_AddressList_Form>(QStringLiteral("AD_AddressList"));
        if (!list)
            return nullptr;
        list->LoadAddressList();
        // Locate searches the rows of the dataset, so the list has to be loaded first. It also
        // makes address 11 the current row, which the Extras entries then work on.
        return list->T_AD00001->Locate(QStringLiteral("ADRNUM"), 11) ? list : nullptr;
    }

private slots:
    void init()
    {
        TestBase::init();
        // The login is SYSDBA here, which is why the stored participants and to-do users below
        // name SYSDBA and not ANNA.
        m_db = std::make_unique<KcTest::CalendarDb>(QStringLiteral("SYSDBA"));
        m_start = std::make_unique<TStart_Form>();
        // Only a plain pointer to the window that m_start owns, so the two have to be set and
        // cleared together.
        Start_Form = m_start.get();
        m_start->InstallMessageHook();
        RegisterOrganizerSubsystem();
        KcTest::ExecCommitted(m_db->UserTransaction(),
                              QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, GEBTAG) "
                                             "values (1, 10, -1, 'Otto', 'Ohm', date '1980-07-14')"));
        // This address has no GEBTAG, which birthdayWithoutDate needs.
        KcTest::ExecCommitted(m_db->UserTransaction(),
                              QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) "
                                             "values (1, 11, -1, 'Ohne')"));
    }
    void cleanup()
    {
        // Taken down in the reverse order of init, the window before the database. A test that has
        // already dropped the window loses nothing, as reset on an empty pointer does nothing.
        m_start.reset();
        Start_Form = nullptr;
        m_db.reset();
    }

    void birthdaySeries()
    {
        {
            TAD_AddressEdit_Form form;
            QVERIFY(form.LoadADRNUM(10, -1, false));
            form.show();
            // Set before the click, because the editor opens and closes again within it.
            WatchNextEditor();
            form.ButtonGEBTAG->click();
            form.close();
        }
        // The 0 says that the start date is locked: it comes from the address and belongs to the
        // series.
        QCOMPARE(m_seen, QStringLiteral("Neuer Termin|0"));
        // The join shows only an appointment that is linked to an address, so one row with address
        // 10 proves both. TERSTR holds the year of birth, 1980, not the current year.
        QCOMPARE(Committed(QStringLiteral("select A.CAPTIO, A.SPZTER, A.TERTYP, A.OPTINS, A.PRIVAT, A.COLORS, B.ADRNUM, "
                                          "cast(A.TERSTR as date) from T_CL00001 A join T_CL00002 B "
                                          "on B.MANDAT = A.MANDAT and B.TERNUM = A.TERNUM")),
                 QStringList({"Geburtstag Otto Ohm|GEB|1|1|F|6750207|10|1980-07-14"}));
    }

    void birthdayWithoutDate()
    {
        KcTest::BoxAnswerer boxes;
        {
            TAD_AddressEdit_Form form;
            QVERIFY(form.LoadADRNUM(11, -1, false));
            form.show();
            form.ButtonGEBTAG->click();
            form.close();
        }
        // contains is used instead of a full comparison, so other messages of the address window
        // would not matter. The count of 0 shows that no appointment was started.
        QVERIFY(boxes.Texts.contains(QStringLiteral("Kein Datum eingegeben.")));
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_CL00001")), QStringList({"0"}));
    }

    void addressListNewDate()
    {
        // The host brings its own main window, so the fixture's is dropped and its pointer cleared
        // before the host is made.
        m_start.reset();
        Start_Form = nullptr;
        KcTest::ListWindowHost host;
        TAD_AddressList_Form* list = OpenAddressList(host);
        QVERIFY(list);
        WatchNextEditor();
        list->ExtrasClick(QStringLiteral("MenuNewDate"));
        QCOMPARE(m_seen, QStringLiteral("Neuer Termin|1"));
        // From the address list the appointment gets no reference, only ALL and -1; the address is
        // linked through T_CL00002 instead. The 1 in the title check above means an ordinary date
        // that can be edited.
        QCOMPARE(Committed(QStringLiteral("select A.REFTYP, A.REFNUM, A.SYSUSR, B.ADRNUM from T_CL00001 A join T_CL00002 B "
                                          "on B.MANDAT = A.MANDAT and B.TERNUM = A.TERNUM")),
                 QStringList({"ALL|-1|<SYSDBA>|11"}));
    }

    void contactNewDate_data()
    {
        QTest::addColumn<bool>("settings"); // Date\ALLDAY and Date\PRIVAT
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("settings off") << false << "13:00|14:00|0|0" << "KON|7|10|13:00|14:00|0|F";
        // The editor still shows 13:00 to 14:00 with the box ticked; only saving turns this into
        // midnight to midnight. Both settings are switched together, so shown ends in 1|1 and
        // stored in 1|T.
        QTest::newRow("all-day and private") << true << "13:00|14:00|1|1" << "KON|7|10|00:00|00:00|1|T";
    }
    void contactNewDate()
    {
        QFETCH(bool, settings);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // These are globals that preset the new appointment, so they are assigned before the
        // editor is opened.
        SettingDateALLDAY = settings;
        SettingDatePRIVAT = settings;
        KcTest::ExecCommitted(m_db->UserTransaction(),
                              QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                             "values (1, 7, 'ALL', 0, 10, current_date)"));
        TKT_ContactEdit_Form form;
        QVERIFY(form.LoadKONNUM(7, 10, false));
        form.show();
        QString seen;
        // seen is captured by reference, which holds because the editor opens and closes within
        // trigger() below. Another kind of window would leave it empty and fail the comparison.
        KcTest::OnNextModal([&seen](QWidget* w) {
            if (auto* editor = qobject_cast<TCL_DateEdit_Form*>(w))
                seen = editor->EditTERSTRTime->time().toString(QStringLiteral("hh:mm")) + QLatin1Char('|')
                    + editor->EditTERENDTime->time().toString(QStringLiteral("hh:mm")) + QLatin1Char('|')
                    + QString::number(editor->CheckALLDAY->isChecked()) + QLatin1Char('|')
                    + QString::number(editor->CheckPRIVAT->isChecked());
        });
        form.PopupNewDate->trigger();
        QCOMPARE(seen, shown);
        // The times are cut to hh:mm and OPTINS is reduced to its lowest bit, the all-day flag, so
        // other options do not disturb the comparison. The where clause expects the appointment
        // today, the date of the contact.
        QCOMPARE(Committed(QStringLiteral("select A.REFTYP, A.REFNUM, B.ADRNUM, substring(cast(cast(A.TERSTR as time) as "
                                          "varchar(13)) from 1 for 5), substring(cast(cast(A.TEREND as time) as "
                                          "varchar(13)) from 1 for 5), bin_and(A.OPTINS, 1), A.PRIVAT from T_CL00001 A "
                                          "join T_CL00002 B on B.MANDAT = A.MANDAT and B.TERNUM = A.TERNUM "
                                          "where cast(A.TERSTR as date) = current_date")),
                 QStringList({stored}));
        // The contact counts it at once.
        QCOMPARE(form.ButtonTERNUM->text(), QStringLiteral("Termine (1)"));
        form.OKClick();
    }

    // A new contact whose appointment or to-do was saved stays when the
    // contact's dialog is then cancelled: they refer to it.
    void newContactKeptForItsDatesAndToDos_data()
    {
        QTest::addColumn<bool>("toDo");
        QTest::newRow("appointment") << false;
        QTest::newRow("to-do") << true;
    }
    void newContactKeptForItsDatesAndToDos()
    {
        QFETCH(bool, toDo);
        TKT_ContactEdit_Form form;
        QVERIFY(form.LoadKONNUM(-1, 10, false));
        // Read before the dialog is cancelled, because the number is compared with the rows after
        // the window has closed.
        const QString konnum = form.T_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsString();
        form.show();
        // The handler does nothing; the editor is closed for it, and that saves the appointment or
        // to-do that refers to the contact.
        KcTest::OnNextModal([](QWidget*) {});
        (toDo ? form.PopupNewToDo : form.PopupNewDate)->trigger();
        form.BitBtnCancel->click();
        QVERIFY(form.isHidden());
        // The result is OK although Cancel was clicked, so the caller treats the contact as kept.
        // Deleting it would leave the new row with a REFNUM that leads nowhere.
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(Committed(QStringLiteral("select KONNUM from T_KT00001")), QStringList({konnum}));
        QCOMPARE(Committed(toDo ? QStringLiteral("select REFNUM from T_TD00001 where REFTYP = 'KON'")
                                : QStringLiteral("select REFNUM from T_CL00001 where REFTYP = 'KON'")),
                 QStringList({konnum}));
    }

    // "Neue Aufgabe": a new to-do of the logged-in user due today with the
    // window's address (and the contact as reference from the contact).
    void newToDo_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stored");
        QTest::newRow("address list") << "list" << "ALL|-1|SYSDBA|true|11";
        QTest::newRow("address editor") << "editor" << "ALL|-1|SYSDBA|true|11";
        QTest::newRow("contact editor") << "contact" << "KON|7|SYSDBA|true|11";
    }
    void newToDo()
    {
        QFETCH(QString, window);
        QFETCH(QString, stored);
        QString seen;
        // Set once for all three ways, as each of them opens the to-do editor as its next modal
        // window.
        KcTest::OnNextModal([&seen](QWidget* w) {
            auto* editor = qobject_cast<TTD_ToDoEdit_Form*>(w);
            seen = editor ? editor->windowTitle() : QStringLiteral("no editor");
        });
        if (window == QLatin1String("list")) {
            m_start.reset();
            Start_Form = nullptr;
            KcTest::ListWindowHost host;
            TAD_AddressList_Form* list = OpenAddressList(host);
            QVERIFY(list);
            list->ExtrasClick(QStringLiteral("MenuNewToDo"));
        } else if (window == QLatin1String("editor")) {
            TAD_AddressEdit_Form form;
            QVERIFY(form.LoadADRNUM(11, -1, false));
            form.show();
            // The address editor's entry is found by its caption, so a changed text would break
            // this line.
            form.PopupItem(QStringLiteral("Neue Aufgabe"))->trigger();
            form.close();
        } else {
            KcTest::ExecCommitted(m_db->UserTransaction(),
                                  QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                                 "values (1, 7, 'ALL', 0, 11, current_date)"));
            TKT_ContactEdit_Form form;
            QVERIFY(form.LoadKONNUM(7, 11, false));
            form.show();
            form.PopupNewToDo->trigger();
            // The contact counts it at once.
            QCOMPARE(form.ButtonAUFNUM->text(), QStringLiteral("Aufgaben (1)"));
            form.OKClick();
        }
        QCOMPARE(seen, QStringLiteral("Neue Aufgabe"));
        // The due date is compared within the query, so "true" stands for today and no date has to
        // be fixed in the data. The inner join again demands that the address is linked.
        QCOMPARE(Committed(QStringLiteral("select A.REFTYP, A.REFNUM, A.SYSUSR, cast(A.ERLDAT as date) = current_date, "
                                          "B.ADRNUM from T_TD00001 A join T_TD00002 B "
                                          "on B.MANDAT = A.MANDAT and B.AUFNUM = A.AUFNUM")),
                 QStringList({stored}));
    }
};

KC_TEST_MAIN(TestDateEntry)
#include "tst_dateentry.moc"

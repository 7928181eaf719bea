// The roads from the calendar and the to-dos to the windows of the projects
// and of the offers and invoices, which only the program's registration
// wires: "Tätigkeit zeigen" and "Faktura zeigen" of the appointment and the
// to-do editors open the activity and the offer/invoice editor without their
// own appointments and to-dos; "Ändern" on an operation or an activity of
// the agenda opens its editor; "Aufgaben zeigen" of the calendar's panel
// shows the to-dos of the day. Against a real database as SYSDBA, each
// editor closed with OK or Esc as the user closes it.
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "app/Subsystems.h"
#include "core/app/WorkingWindows.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/agenda/AC_ActualList.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/todo/CL_DateToDo.h"
#include "platform/ib/IBQuery.h"
#include "organizer/references/ReferencePanel.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// What the next modal window was when it opened, whether Esc left it open
// (an editor of a stored record closes with OK only) and whether OK closed
// it.
struct TOpened {
    QString Name;
    QString Title;
    QStringList DisabledButtons;
    bool OpenAfterEscape = false;
    bool ClosedByOK = false;
};

// Runs the step that opens a modal window; inside it notes the window,
// presses Esc when asked, then OK.
TOpened OpenAndClose(const std::function<void()>& iOpen, bool iEscape)
{
    TOpened opened;
    KcTest::OnNextModal([&opened, iEscape](QWidget* iDialog) {
        opened.Name = iDialog->objectName();
        opened.Title = iDialog->windowTitle();
        for (const char* name : {"ButtonTermine", "ButtonAufgaben", "ButtonTERNUM", "ButtonAUFNUM"})
            if (auto* b = iDialog->findChild<QPushButton*>(QLatin1String(name)); b && !b->isEnabled())
                opened.DisabledButtons << QLatin1String(name);
        if (iEscape) {
            QTest::keyClick(iDialog, Qt::Key_Escape);
            opened.OpenAfterEscape = iDialog->isVisible();
        }
        for (const char* name : {"BitBtnOK", "ButtonOK"})
            if (auto* ok = iDialog->findChild<QPushButton*>(QLatin1String(name)); ok && iDialog->isVisible())
                ok->click();
        opened.ClosedByOK = !iDialog->isVisible();
    });
    iOpen();
    return opened;
}

} // namespace

class TestStandInRoads : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }

private slots:
    void init()
    {
        TestBase::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::AddressDb>();
        // The main data module, whose query the rights checks use.
        DB_Interbase_Form = new TDB_Interbase_Form();
        DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
        RegisterSubsystems();
        // Project 2 of SYSDBA's with operation 21 and its activity 22 (his),
        // both open and due today; offer/invoice 5 without address.
        Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, SYSUSR) values (1, 2, 'Neubau', 'T', 'SYSDBA')");
        Exec("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 2, 'SYSDBA')");
        Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, STRDAT, ERLDAT, ISERLE) "
             "values (1, 21, 2, 1, 'Rohbau', -1, 1, current_date, current_date, 'F')");
        Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, ISERLE, SYSUSR) "
             "values (1, 22, 2, 2, 'Planung', 21, 1, current_date, 'F', 'SYSDBA')");
        Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, ADRNUM) "
             "values (1, 5, 'REC', 'VER', 'OFF', current_date, 'R-5', 1234.5, -1)");
    }
    void cleanup()
    {
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
        m_db.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The reference page's button opens the referenced record's editor,
    // with the activity's text as its caption and without its own
    // appointments and to-dos; afterwards the page shows the reference
    // again and stays the page the user is on.
    void referenceButtonsOpenTheirEditors_data()
    {
        QTest::addColumn<bool>("toDo");
        QTest::addColumn<QString>("reftyp");
        QTest::addColumn<int>("refnum");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("disabled");
        const QString activity = QString::fromUtf8("Tätigkeit: Planung");
        const QStringList activityButtons{"ButtonTermine", "ButtonAufgaben"};
        const QStringList invoiceButtons{"ButtonTERNUM", "ButtonAUFNUM"};
        QTest::newRow("appointment, activity, OK")
            << false << "PRJ" << 22 << false << "PJ_EditTAETIG_Form" << activity << activityButtons;
        QTest::newRow("appointment, activity, Esc")
            << false << "PRJ" << 22 << true << "PJ_EditTAETIG_Form" << activity << activityButtons;
        QTest::newRow("appointment, invoice, OK")
            << false << "FAK" << 5 << false << "FK_InvoiceEdit_Form" << QString() << invoiceButtons;
        QTest::newRow("to-do, activity, OK")
            << true << "PRJ" << 22 << false << "PJ_EditTAETIG_Form" << activity << activityButtons;
        QTest::newRow("to-do, activity, Esc")
            << true << "PRJ" << 22 << true << "PJ_EditTAETIG_Form" << activity << activityButtons;
        QTest::newRow("to-do, invoice, OK")
            << true << "FAK" << 5 << false << "FK_InvoiceEdit_Form" << QString() << invoiceButtons;
    }
    void referenceButtonsOpenTheirEditors()
    {
        QFETCH(bool, toDo);
        QFETCH(QString, reftyp);
        QFETCH(int, refnum);
        QFETCH(bool, escape);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QStringList, disabled);
        std::unique_ptr<TCL_DateEdit_Form> date;
        std::unique_ptr<TTD_ToDoEdit_Form> todo;
        TReferencePanel* panel = nullptr;
        QTabWidget* pages = nullptr;
        if (toDo) {
            Exec(QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, "
                                "ERLDAT, VORWAR, PRIVAT, ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 40, "
                                "'Aufgabe', 'SYSDBA', 'T', current_timestamp, 'F', 'F', current_timestamp, 0, 'F', 'F', "
                                "'F', 0, '%1', %2, 0)")
                     .arg(reftyp)
                     .arg(refnum));
            todo = std::make_unique<TTD_ToDoEdit_Form>();
            QVERIFY(todo->LoadAUFNUM(40));
            panel = todo->References;
            pages = todo->PageControl;
        } else {
            Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, TERUSR, SYSDAT, TERSTR, TEREND, "
                                "CAPTIO, PRIVAT, TERTYP, REFTYP, REFNUM, STATUS, OPTINS) values (1, 70, '<SYSDBA>', "
                                "'<SYSDBA>', 'SYSDBA', current_timestamp, timestamp '2026-05-04 09:00', timestamp "
                                "'2026-05-04 10:00', 'Abnahme', 'F', 0, '%1', %2, 0, 0)")
                     .arg(reftyp)
                     .arg(refnum));
            date = std::make_unique<TCL_DateEdit_Form>();
            QVERIFY(date->LoadTERNUM(70));
            panel = date->References;
            pages = date->PageControl;
        }
        const bool project = reftyp == QLatin1String("PRJ");
        QWidget* page = project ? panel->TabProject : panel->TabInvoice;
        QVERIFY(pages->isTabVisible(pages->indexOf(page)));
        pages->setCurrentWidget(page);
        QPushButton* button = project ? panel->ButtonActivity : panel->ButtonInvoice;
        const TOpened opened = OpenAndClose([button] { button->click(); }, escape);
        QCOMPARE(opened.Name, name);
        if (!title.isEmpty())
            QCOMPARE(opened.Title, title);
        QCOMPARE(opened.DisabledButtons, disabled);
        QCOMPARE(opened.OpenAfterEscape, escape);
        QVERIFY(opened.ClosedByOK);
        QVERIFY(pages->isTabVisible(pages->indexOf(page)));
        QCOMPARE(pages->currentWidget(), page);
        QCOMPARE(project ? panel->iPITNUM : panel->iFAKNUM, refnum);
    }

    // "Ändern" on the agenda's operation and activity rows: their editors,
    // the activity's without its appointments and to-dos; the kind is read
    // again afterwards and the row stays focused.
    void agendaOpensOperationAndActivity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("operation, OK") << "PRJ_VOR" << "21" << false << "PJ_EditVORGAN_Form" << QStringList();
        QTest::newRow("operation, Esc") << "PRJ_VOR" << "21" << true << "PJ_EditVORGAN_Form" << QStringList();
        QTest::newRow("activity, OK") << "PRJ_TAE" << "22" << false << "PJ_EditTAETIG_Form"
                                      << QStringList{"ButtonTermine", "ButtonAufgaben"};
        QTest::newRow("activity, Esc") << "PRJ_TAE" << "22" << true << "PJ_EditTAETIG_Form"
                                       << QStringList{"ButtonTermine", "ButtonAufgaben"};
    }
    void agendaOpensOperationAndActivity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(bool, escape);
        QFETCH(QString, name);
        QFETCH(QStringList, disabled);
        UserMODPRJ = true;
        CreateFilterItems();
        QPointer<TAC_ActualList_Form> agenda =
            qobject_cast<TAC_ActualList_Form*>(CreateWorkingWindow(QStringLiteral("AC_ActualList")));
        QVERIFY(agenda);
        QVERIFY(agenda->FocusRow(kind, number));
        const TOpened opened = OpenAndClose([&agenda] { agenda->EditClick(); }, escape);
        QCOMPARE(opened.Name, name);
        QCOMPARE(opened.DisabledButtons, disabled);
        QCOMPARE(opened.OpenAfterEscape, escape);
        QVERIFY(opened.ClosedByOK);
        QCOMPARE(agenda->FocusedRow().REFTYP, kind);
        QCOMPARE(agenda->FocusedRow().REFNUM, number);
        agenda->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!agenda);
    }

    // "Aufgaben zeigen" of the calendar window's panel: the to-dos due on
    // the shown day, closed with OK or with Esc.
    void calendarShowsTheToDosOfTheDay_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << false;
        QTest::newRow("Esc") << true;
    }
    void calendarShowsTheToDosOfTheDay()
    {
        QFETCH(bool, escape);
        Exec("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, ERLDAT, VORWAR, "
             "PRIVAT, ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 41, 'Heute fällig', 'SYSDBA', 'T', "
             "current_timestamp, 'F', 'F', current_timestamp, 0, 'F', 'F', 'F', 0, '', -1, 0)");
        CreateFilterItems();
        QPointer<TCL_DateList_Form> calendar =
            qobject_cast<TCL_DateList_Form*>(CreateWorkingWindow(QStringLiteral("CL_DateList")));
        QVERIFY(calendar);
        int rows = -1;
        TOpened opened;
        KcTest::OnNextModal([&](QWidget* iDialog) {
            opened.Name = iDialog->objectName();
            if (auto* dialog = qobject_cast<TCL_DateToDo_Form*>(iDialog)) {
                rows = dialog->T_TD00001->RecordCount();
                opened.Title = dialog->LabelDate->text();
            }
            if (escape)
                QTest::keyClick(iDialog, Qt::Key_Escape);
            else if (auto* ok = iDialog->findChild<QPushButton*>(QStringLiteral("ButtonOK")))
                ok->click();
            opened.ClosedByOK = !iDialog->isVisible();
        });
        calendar->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoDay"));
        QCOMPARE(opened.Name, QStringLiteral("CL_DateToDo_Form"));
        QVERIFY2(opened.Title.startsWith(QStringLiteral("Aufgaben die am ")), qPrintable(opened.Title));
        QCOMPARE(rows, 1);
        QVERIFY(opened.ClosedByOK);
        calendar->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!calendar);
    }
};

KC_TEST_MAIN(TestStandInRoads)
#include "tst_standinroads.moc"

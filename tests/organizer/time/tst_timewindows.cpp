// The time windows against a real database as SYSDBA: opened by their keys
// through the program's registration ("Fixierung" for SYSDBA alone), the
// lock date in the month grid and in the project tree, an empty day posted
// from the grid, hours outside a day refused by their column, the month step
// and a month the day calendar lacks, and the totals label.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/time/TI_TimeDialogs.h"
#include "organizer/time/TI_TimeEdit.h"
#include "organizer/time/TI_TimeList.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBModifyQuery.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QtTest>

using namespace KcData;
using Window = KcTest::SelfClosing<TTI_TimeEdit_Form>;

class TestTimeWindows : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<DataModules> m_modules;

    void Exec(const QString& sql)
    {
        IBSQL::Exec(m_db->Transaction(), sql);
        m_db->Transaction()->CommitRetaining();
    }
    QVariant Value(const QString& sql) { return IBSQL::SelectValue(m_db->Transaction(), sql); }
    static void ShowMonth(TTI_TimeEdit_Form* w, const QDate& day)
    {
        w->iDate = day;
        w->LoadMonthProjectSums();
        w->LoadMonth();
        QVERIFY(w->T_TI00001->Locate(QStringLiteral("SYSDAT"), day));
    }
    // Whether the view lets the focused row's cell of the field be edited.
    static bool GridCellEditable(TTI_TimeEdit_Form* w, const QString& field)
    {
        QAbstractItemModel* model = w->Grid1View->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == field)
                return model->index(w->T_TI00001->CurrentRow(), c).flags() & Qt::ItemIsEditable;
        return false;
    }

private slots:
    void init()
    {
        TestBase::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::TestDatabase>();
        m_modules = std::make_unique<DataModules>(m_db->Database(), m_db->Transaction());
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
        TimeUser = QStringLiteral("SYSDBA");
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 70, 7, 1, 'Planung', -1, 1)"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR) "
                            "values (1, 71, 7, 2, 'Entwurf', 70, 2, 'BERT')"));
        Exec(QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'SYSDBA')"));
    }
    void cleanup()
    {
        m_modules.reset();
        m_db.reset();
    }

    // The navigation keys open the windows; "Fixierung" only for SYSDBA,
    // who gets the tenant's lock date row with 1 January 2000.
    void opensThroughRegistration_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Zeiterfassung") << "TI_TimeEdit" << "SYSDBA" << "Zeiterfassung";
        QTest::newRow("Mitarbeiter Zeiten") << "TI_TimeList" << "SYSDBA" << "Mitarbeiter Zeiten";
        QTest::newRow("Fixierung as SYSDBA") << "TI_TimeFix" << "SYSDBA" << "Fixierung";
        QTest::newRow("Fixierung for another user") << "TI_TimeFix" << "ANNA" << "";
    }
    void opensThroughRegistration()
    {
        QFETCH(QString, key);
        QFETCH(QString, user);
        QFETCH(QString, caption);
        RegisterOrganizerSubsystem();
        MainConnector.User = user;
        QPointer<TForm> w = CreateWorkingWindow(key);
        QCOMPARE(w.isNull(), caption.isEmpty());
        if (key == QLatin1String("TI_TimeFix"))
            QCOMPARE(Value(QStringLiteral("select SYSDAT from T_TI00010 where MANDAT = 1")),
                     caption.isEmpty() ? QVariant() : QVariant(QDate(2000, 1, 1)));
        if (!w)
            return;
        QCOMPARE(w->Caption(), caption);
        if (auto* fix = qobject_cast<TTI_TimeFix_Form*>(w.data())) {
            fix->EditSYSDAT->setDate(QDate(2026, 3, 10));
            QTest::keyClick(fix->ButtonOK, Qt::Key_Space);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!w);
            QCOMPARE(Value(QStringLiteral("select SYSDAT from T_TI00010 where MANDAT = 1")).toDate(), QDate(2026, 3, 10));
            return;
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // A day on the lock date is editable, the day before is not, neither in
    // the grid nor in the tree; an operation never, an activity of another
    // responsible user on an open day yes.
    void lockInGridAndTree_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("open");
        QTest::newRow("the day before the lock date") << QDate(2026, 3, 9) << false;
        QTest::newRow("the lock date") << QDate(2026, 3, 10) << true;
    }
    void lockInGridAndTree()
    {
        QFETCH(QDate, day);
        QFETCH(bool, open);
        Exec(QStringLiteral("insert into T_TI00010 (MANDAT, SYSDAT) values (1, '2026-03-10')"));
        Window w;
        QCOMPARE(w->iFixDate, QDate(2026, 3, 10));
        ShowMonth(w.get(), day);
        QCOMPARE(w->T_TI00001->CanModify(), open);
        QCOMPARE(GridCellEditable(w.get(), QStringLiteral("Start")), open);
        w->ChooseProject(7);
        w->LoadProjectTree(false);
        QCOMPARE(w->iProjectDate, day);
        QVERIFY(w->T_PJ00003->Locate(QStringLiteral("PITNUM"), 70));
        QVERIFY(!w->T_PJ00003->CanModify());
        QVERIFY(w->T_PJ00003->Locate(QStringLiteral("PITNUM"), 71));
        QCOMPARE(w->T_PJ00003->CanModify(), open);
        if (!open)
            return;
        // Booked from the tree through the procedure; the totals follow.
        w->T_PJ00003->Edit();
        w->T_PJ00003->FieldByName(QStringLiteral("ZEISTD"))->SetValue(2.5);
        w->T_PJ00003->Post();
        QCOMPARE(Value(QStringLiteral("select ZEISTD from T_PJ00030 where PITNUM = 71 and SYSUSR = 'SYSDBA'")).toDouble(), 2.5);
        QCOMPARE(w->LabelTotal->text(), QStringLiteral("1 Eintrag am 10.03.26 = 2,5 Std."));
        QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("LOOK_ZEISTD"))->AsFloat(), 2.5);
    }

    // An empty day posted from the grid becomes a row through the
    // procedure; the derived hours show once the row is read again.
    void emptyDayPosted()
    {
        Window w;
        ShowMonth(w.get(), QDate(2026, 3, 12));
        QVERIFY(w->T_TI00001->FieldByName(QStringLiteral("TAGSTR"))->IsNull());
        w->T_TI00001->Edit();
        w->T_TI00001->FieldByName(QStringLiteral("TAGSTR"))->SetValue(QTime(8, 0));
        w->T_TI00001->FieldByName(QStringLiteral("TAGEND"))->SetValue(QTime(12, 30));
        w->T_TI00001->Post();
        QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("SYSDAT"))->AsDate(), QDate(2026, 3, 12));
        QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("ANWSTD"))->AsFloat(), 4.5);
        QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("GESSTD"))->AsFloat(), 4.5);
        QCOMPARE(Value(QStringLiteral("select GESSTD from T_TI00001 where SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-12'"))
                     .toDouble(),
                 4.5);
    }

    // A time typed into the grid is posted and the grid stays on its day,
    // so that the next cell of the row can be typed at once.
    void postKeepsTheGridOnTheDay()
    {
        Window w;
        w->show();
        ShowMonth(w.get(), QDate(2026, 3, 12));
        QAbstractItemModel* model = w->Grid1View->model();
        int start = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Start"))
                start = c;
        QVERIFY(start >= 0);
        QCOMPARE(w->Grid1View->currentIndex().row(), 11);
        // Typed as the user does: the cell's editor, the time, Tab.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->Grid1View->setFocus();
        w->Grid1View->setCurrentIndex(model->index(11, start));
        w->Grid1View->edit(model->index(11, start));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w->Grid1View);
        QTest::keyClicks(editor, QStringLiteral("08:00"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (w->T_TI00001->Editing())
            w->T_TI00001->Post();
        QCOMPARE(Value(QStringLiteral("select TAGSTR from T_TI00001 where SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-12'"))
                     .toTime(),
                 QTime(8, 0));
        QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("SYSDAT"))->AsDate(), QDate(2026, 3, 12));
        QCOMPARE(w->Grid1View->currentIndex().row(), 11);
        QCOMPARE(w->Grid1View->currentIndex().column(), start + 1);
        // Enter moves on as well; the footer sums the hours of the month.
        editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w->Grid1View);
        QTest::keyClicks(editor, QStringLiteral("12:30"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (w->T_TI00001->Editing())
            w->T_TI00001->Post();
        QCOMPARE(model->headerData(w->Grid1View->currentIndex().column(), Qt::Horizontal).toString(),
                 QStringLiteral("Abzug"));
        QCOMPARE(w->Grid1View->FooterText(QStringLiteral("GESSTD")), QStringLiteral("4,50 Std"));
    }

    // Hours outside a day typed into the grid ("Urlaub" -7, "Abzug" 25) are
    // refused before they reach the database, naming the column and the
    // hours it takes; nothing is stored and the typed value is given up.
    void hoursOutsideADayAreRefusedByTheirCaption_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("holiday below zero") << "Urlaub" << "-7";
        QTest::newRow("deduction above a day") << "Abzug" << "25";
    }
    void hoursOutsideADayAreRefusedByTheirCaption()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        Window w;
        w->show();
        ShowMonth(w.get(), QDate(2026, 3, 12));
        QAbstractItemModel* model = w->Grid1View->model();
        int cell = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == column)
                cell = c;
        QVERIFY(cell >= 0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->Grid1View->setFocus();
        w->Grid1View->setCurrentIndex(model->index(11, cell));
        w->Grid1View->edit(model->index(11, cell));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w->Grid1View);
        KcTest::BoxAnswerer boxes;
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (w->T_TI00001->Editing()) {
            try {
                w->T_TI00001->Post();
            } catch (const EIBError& e) {
                boxes.Texts << e.UserMessage();
            }
        }
        QCOMPARE(boxes.Texts, QStringList{"\"" + column + "\" muss zwischen 0 und 24 Stunden liegen."});
        QCOMPARE(Value("select count(*) from T_TI00001 where SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-12'").toInt(), 0);
    }

    // "Folgemonat" from 31 January shows February with the focus on its
    // first day; a month the day calendar lacks is empty and the date
    // button shows the day asked for.
    void monthSteps()
    {
        Window w;
        ShowMonth(w.get(), QDate(2027, 1, 31));
        QTest::mouseClick(w->ButtonNextMonth, Qt::LeftButton);
        QCOMPARE(w->iDate, QDate(2027, 2, 28));
        QCOMPARE(w->T_TI00001->RecordCount(), 28);
        QCOMPARE(w->FocusedDay(), QDate(2027, 2, 1));
        w->iDate = QDate(1990, 5, 10);
        w->LoadMonth();
        QVERIFY(w->T_TI00001->IsEmpty());
        QCOMPARE(w->ButtonDate->text(), QStringLiteral("10.05.90"));
    }

    // Without a project the totals label is blank; with a project without
    // bookings of the user it reads "Kein Eintrag".
    void totalsLabel()
    {
        Window w;
        ShowMonth(w.get(), QDate(2026, 3, 12));
        w->ChooseProject(-1);
        w->ComboProject->setCurrentIndex(-1);
        w->LoadProjectTree(false);
        QCOMPARE(w->LabelTotal->text(), QString());
        w->ChooseProject(7);
        w->LoadProjectTree(false);
        QCOMPARE(w->LabelTotal->text(), QStringLiteral("Kein Eintrag"));
    }

    // Both dialogs accept a period whose last day is the lock date and
    // refuse one that begins the day before it (nothing is written); the
    // order of the two dates does not matter.
    void dialogsAtTheLockDate_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ending on the lock date") << QDate(2026, 3, 9) << QDate(2026, 3, 10) << false;
        QTest::newRow("the lock date to the day after") << QDate(2026, 3, 11) << QDate(2026, 3, 10) << true;
    }
    void dialogsAtTheLockDate()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, accepted);
        const QDate fix(2026, 3, 10);
        const QString refusal = QStringLiteral("Fixierung aktiv. Vor dem: 10.03.26");
        {
            auto* dialog = new TTI_TimeEditArray_Form;
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->LoadSYSUSR(QStringLiteral("SYSDBA"), first, fix);
            dialog->EditTo->setDate(last);
            KcTest::BoxAnswerer boxes;
            LastDialogResult = DialogResult::Cancelled;
            dialog->OKClick();
            QCOMPARE(LastDialogResult, accepted ? DialogResult::OK : DialogResult::Cancelled);
            QCOMPARE(boxes.Texts, accepted ? QStringList() : QStringList{refusal});
            if (!accepted)
                dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(Value(QStringLiteral("select count(*) from T_TI00001")).toInt(), accepted ? 2 : 0);

        // The take-over: an appointment on each of the two days.
        TSchedulerStorage storage;
        storage.AddResource(QStringLiteral("SYSDBA"), QStringLiteral("SYSDBA"));
        for (const QDate& day : {first, last}) {
            TSchedulerEventPtr e = storage.CreateEvent();
            e->Start = QDateTime(day, QTime(13, 0));
            e->Finish = QDateTime(day, QTime(15, 0));
            e->Caption = QStringLiteral("Kunde");
            e->ResourceID = QStringLiteral("SYSDBA");
            storage.PostEvent(e);
        }
        auto* takeOver = new TTI_TimeScheduler_Form;
        takeOver->setAttribute(Qt::WA_DeleteOnClose);
        takeOver->LoadTime(first, &storage, fix);
        takeOver->EditEndDate->setDate(last);
        takeOver->CheckProject->setChecked(false);
        KcTest::BoxAnswerer boxes; // "Ja" to the question
        LastDialogResult = DialogResult::Cancelled;
        takeOver->OKClick();
        QCOMPARE(LastDialogResult, accepted ? DialogResult::OK : DialogResult::Cancelled);
        if (accepted) {
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY2(boxes.Texts[0].startsWith(QStringLiteral("Wirklich übernehmen?\nArbeitszeit: 2 Tage, davon 2 ersetzt.")),
                     qPrintable(boxes.Texts[0]));
            QCOMPARE(Value(QStringLiteral("select min(TAGSTR) from T_TI00001")).toTime(), QTime(13, 0));
        } else {
            QCOMPARE(boxes.Texts, QStringList{refusal});
            takeOver->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Benutzer wechseln" to a user whose times ANNA may only read: the
    // month of that user, read-only; "Aus Kalender übernehmen" refuses.
    void switchToReadOnlyUser()
    {
        for (const char* sql :
             {"insert into T_UR00001 (SYSUSR) values ('ANNA')", "insert into T_UR00001 (SYSUSR) values ('CARL')",
              "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'ANNA', 'ReadWrite')",
              "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'CARL', 'ReadWrite')",
              "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'CARL', 'Read', 'Read')",
              "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, TAGSTR) values (1, 'CARL', '2026-03-12', '07:45')"})
            Exec(QLatin1String(sql));
        for (const char* table : {"T_SY00001", "T_TI00001", "T_TI00010", "T_PJ00001", "T_PJ00003", "T_PJ00020",
                                  "T_PJ00030", "T_UR00001", "T_UR00002", "T_UR00005"})
            Exec(QStringLiteral("grant all on %1 to ANNA").arg(QLatin1String(table)));
        for (const char* procedure : {"P_UR00002A", "P_UR00002B", "P_TI00001A", "P_PJ00030A"})
            Exec(QStringLiteral("grant execute on procedure %1 to ANNA").arg(QLatin1String(procedure)));
        m_modules.reset();
        auto anna = m_db->Connect(QStringLiteral("ANNA"));
        IBTransaction tr;
        tr.SetDefaultDatabase(anna.get());
        m_modules = std::make_unique<DataModules>(anna.get(), &tr, QStringLiteral("ANNA"));
        CurrentMANDAT = 1;
        TimeUser = QStringLiteral("ANNA");
        ShowSelectDialog = [](TDataSource* iSource, const QString&, const QString&, const QString&, bool, bool) {
            LastDialogResult = iSource->DataSet()->Locate(QStringLiteral("DESUSR"), QStringLiteral("CARL"))
                                   ? DialogResult::OK
                                   : DialogResult::Cancelled;
        };
        {
            Window w;
            ShowMonth(w.get(), QDate(2026, 3, 12));
            QVERIFY(w->Grid1View->Options().Editing);
            w->AdvFunctionPanelAnchorClick(QStringLiteral("User"));
            QCOMPARE(TimeUser, QStringLiteral("CARL"));
            QVERIFY(!w->Grid1View->Options().Editing);
            QVERIFY(w->T_TI00001->Locate(QStringLiteral("SYSDAT"), QDate(2026, 3, 12)));
            QCOMPARE(w->T_TI00001->FieldByName(QStringLiteral("TAGSTR"))->Value().toTime(), QTime(7, 45));
            KcTest::BoxAnswerer boxes;
            w->AdvFunctionPanelAnchorClick(QStringLiteral("FromScheduler"));
            w->AdvFunctionPanelAnchorClick(QStringLiteral("DateArray"));
            QCOMPARE(boxes.Texts, (QStringList{"Für andere Benutzer nicht möglich.",
                                               "Sie haben keine Schreibrechte für diesen Benutzer."}));
        }
        m_modules.reset();
        tr.Commit();
    }

    // Nothing chosen in the take-over: the message, nothing written.
    void takeOverNothingChosen()
    {
        auto* takeOver = new TTI_TimeScheduler_Form;
        takeOver->setAttribute(Qt::WA_DeleteOnClose);
        takeOver->LoadTime(QDate(2026, 5, 4), nullptr, QDate(2000, 1, 1));
        takeOver->CheckTime->setChecked(false);
        takeOver->CheckProject->setChecked(false);
        KcTest::BoxAnswerer boxes;
        takeOver->OKClick();
        QCOMPARE(boxes.Texts, QStringList{"Nichts ausgewählt."});
        takeOver->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

KC_TEST_MAIN(TestTimeWindows)
#include "tst_timewindows.moc"

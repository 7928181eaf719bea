// Bookings and members of a project against a real database: the lock date
// in the booking window and in SQL typed into isql, the summary line, the
// members the database keeps (plan and actual hours, rates and the row of
// the empty user), adding members twice, the deletion that leaves the empty
// user, and the month table across a year boundary.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/TcpRelay.h"
#include "support/TestMain.h"

#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/DecimalSpinBox.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBModifyQuery.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBDatabase.h"
#include "projects/booking/PJ_Booking.h"
#include "projects/booking/PJ_EditZEISTD.h"
#include "projects/members/PJ_Members.h"
#include "projects/members/PJ_ProjectUserEdit.h"
#include "projects/members/PJ_ProjectUserList.h"
#include "projects/project/PJ_ProjectBar.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <thread>

using namespace kc::projects;

class TestProjectBooking : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcData::DataModules> m_modules;

    void Exec(const QString& sql, const QVariantMap& params = {}) { KcTest::ExecCommitted(m_db->Transaction(), sql, params); }
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Book(int item, const QDate& day, double hours, double costs = 0, const QString& user = QStringLiteral("SYSDBA"))
    {
        Exec(QStringLiteral("execute procedure P_PJ00030A(1, 7, :PITNUM, :SYSUSR, :SYSDAT, :ZEISTD, :LFDKOS, null)"),
             {{QStringLiteral("PITNUM"), item}, {QStringLiteral("SYSUSR"), user}, {QStringLiteral("SYSDAT"), day},
              {QStringLiteral("ZEISTD"), hours}, {QStringLiteral("LFDKOS"), costs}});
    }
    static void ShowPeriod(const QDate& first, int days)
    {
        FilterTIMSTR_1->ValueDate = first;
        FilterTIMDAY_1->ValueNumber = days;
    }
    // The window on activity 71 from 10 March 2026, shown for three days.
    static bool ShowWindow(TPJ_EditZEISTD_Form& w)
    {
        ShowPeriod(QDate(2026, 3, 10), 3);
        w.LoadPITNUM(71, 7);
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
    // The first day's cell of the field opened, the text typed over what it
    // shows and Enter, as a user does.
    static void TypeIntoFirstDay(TPJ_EditZEISTD_Form& w, const QString& field, const QString& text)
    {
        const QModelIndex cell = w.Grid1View->model()->index(0, w.Grid1View->ColumnByFieldName(field)->Index());
        w.Grid1View->setFocus();
        w.Grid1View->setCurrentIndex(cell);
        w.Grid1View->edit(cell);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The window shown and made the active one, as the desktop makes it.
    static bool Activate(TPJ_EditZEISTD_Form& w)
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // The window on activity 71 as ShowWindow shows it, the active one, under
    // the main window's save-on-change hook.
    static bool ShowHooked(TStart_Form& start, TPJ_EditZEISTD_Form& w)
    {
        start.InstallMessageHook();
        return ShowWindow(w) && Activate(w);
    }
    // What the day's row still holds given up, the window closed.
    static void GiveUpAndClose(TPJ_EditZEISTD_Form& w)
    {
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
    }
    // The day's cell of the field in the window's grid.
    static QModelIndex Cell(const TPJ_EditZEISTD_Form& w, int row, const QString& field)
    {
        return w.Grid1View->model()->index(row, w.Grid1View->ColumnByFieldName(field)->Index());
    }
    // The text of the editor open on the day's cell of the field (null
    // when none is).
    static QString EditorText(const TPJ_EditZEISTD_Form& w, int row, const QString& field)
    {
        QWidget* editor = w.Grid1View->indexWidget(Cell(w, row, field));
        if (!editor)
            return QString();
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            line = editor->findChild<QLineEdit*>();
        return line ? line->text() : QString();
    }
    static void Click(const TPJ_EditZEISTD_Form& w, int row, const QString& field)
    {
        QTest::mouseClick(w.Grid1View->viewport(), Qt::LeftButton, {},
                          w.Grid1View->visualRect(Cell(w, row, field)).center());
        QTest::qWait(20);
    }
    // Each key to what has the focus, the event loop running between the
    // keys as it does while a user types.
    static void Press(int key)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTest::qWait(20);
    }
    static void Type(const QString& text)
    {
        for (const QChar ch : text) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::qWait(20);
        }
    }

    static QStringList ProjectRows()
    {
        return {QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')"),
                QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                               "values (1, 70, 7, 1, 'Planung', -1, 1)"),
                QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, "
                               "PLN_ZEISTD) values (1, 71, 7, 2, 'Entwurf', 70, 2, 'BERT', 10)"),
                QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, "
                               "PLN_ZEISTD) values (1, 72, 7, 3, 'Abnahme', 70, 3, 2)"),
                QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'BERT')")};
    }

private slots:
    void init()
    {
        TestBase::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::TestDatabase>();
        m_modules = std::make_unique<KcData::DataModules>(m_db->Database(), m_db->Transaction());
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
        CreateFilterItems();
        TimeUser = QStringLiteral("SYSDBA");
        UserMODSTS = true;
        // Project 7: operation 70 with the activities 71 (BERT's) and 72
        // (nobody's).
        for (const QString& sql : ProjectRows())
            Exec(sql);
    }
    void cleanup()
    {
        m_modules.reset();
        m_db.reset();
    }

    // A day on the lock date can be booked in the window, the day before
    // cannot; the booking goes through the procedure and the summary follows.
    void lockBoundaryInTheWindow_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("open");
        QTest::newRow("the day before the lock date") << QDate(2026, 3, 9) << false;
        QTest::newRow("the lock date") << QDate(2026, 3, 10) << true;
    }
    void lockBoundaryInTheWindow()
    {
        QFETCH(QDate, day);
        QFETCH(bool, open);
        Exec(QStringLiteral("insert into T_TI00010 (MANDAT, SYSDAT) values (1, '2026-03-10')"));
        ShowPeriod(QDate(2026, 3, 8), 5);
        TPJ_EditZEISTD_Form w;
        w.LoadPITNUM(71, 7);
        QCOMPARE(w.iFixDate, QDate(2026, 3, 10));
        QCOMPARE(w.T_PJ00030->RecordCount(), 5);
        QVERIFY(w.T_PJ00030->Locate(QStringLiteral("SYSDAT"), day));
        QCOMPARE(w.T_PJ00030->CanModify(), open);
        QCOMPARE(w.LabelTotal->text(), QStringLiteral("Kein Eintrag"));
        if (!open)
            return;
        w.T_PJ00030->Edit();
        w.T_PJ00030->FieldByName(QStringLiteral("ZEISTD"))->SetValue(2.5);
        w.T_PJ00030->Post();
        QCOMPARE(Rows(QStringLiteral("select ZEISTD, PRJNUM from T_PJ00030 where PITNUM = 71 and SYSUSR = 'SYSDBA' "
                                     "and SYSDAT = '2026-03-10'")),
                 QStringList{QStringLiteral("2.5|7")});
        QCOMPARE(w.LabelTotal->text(), QStringLiteral("1 Eintrag am 10.03.26 = 2,5 Std.; 0 Lfd. Kosten"));
        // The actual hours reach the activity.
        QCOMPARE(Rows(QStringLiteral("select IST_ZEISTD from T_PJ00003 where PITNUM = 71")), QStringList{"2.5"});
    }

    // Typed into isql, a booking before the lock date is refused by the
    // database, through the procedure and as a plain insert alike.
    void lockBoundaryInSql()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("isql.fdb"));
        QVERIFY(QFile::copy(KcTest::TemplateDatabase(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-q"), file});
        QVERIFY(isql.waitForStarted());
        isql.write("insert into T_TI00010 (MANDAT, SYSDAT) values (1, '2026-03-10');\n"
                   "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 7, 'Umbau');\n"
                   "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                   "values (1, 70, 7, 1, 'Planung', -1, 1);\n"
                   "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                   "values (1, 71, 7, 2, 'Entwurf', 70, 2);\n"
                   "commit;\n"
                   "execute procedure P_PJ00030A(1, 7, 71, 'SYSDBA', '2026-03-09', 1, 0, null);\n"
                   "insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) "
                   "values (1, 7, 71, 'SYSDBA', '2026-03-09', 1);\n"
                   "execute procedure P_PJ00030A(1, 7, 71, 'SYSDBA', '2026-03-10', 3, 0, null);\n"
                   "commit;\n"
                   "select 'ROWS=' || count(*) from T_PJ00030;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        const QString out = QString::fromUtf8(isql.readAllStandardOutput());
        const QString err = QString::fromUtf8(isql.readAllStandardError());
        QCOMPARE(err.count(QStringLiteral("Fixierung aktiv. Vor dem: 10.03.2026")), 2);
        QVERIFY2(out.contains(QStringLiteral("ROWS=1")), qPrintable(out + err));
    }

    // Hours outside 0 to 24, a day above 24 hours over all activities and
    // negative costs are refused in the window with a text naming the
    // field, before the database is asked: the row keeps what was typed and
    // nothing is stored.
    void bookingBoundsInTheWindow_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("costs");
        QTest::addColumn<QString>("refusal");
        const QString hours = QStringLiteral("Die Dauer muss zwischen 0 und 24 Stunden liegen.");
        QTest::newRow("negative hours") << -5.0 << 0.0 << hours;
        QTest::newRow("30 hours") << 30.0 << 0.0 << hours;
        QTest::newRow("negative costs") << 1.0 << -100.0 << QStringLiteral("Die Lfd. Kosten dürfen nicht negativ sein.");
        QTest::newRow("the day above 24 hours")
            << 5.0 << 0.0
            << QStringLiteral("Ein Tag hat höchstens 24 Stunden über alle Tätigkeiten; mit dieser Dauer wären es 25,00 "
                              "Stunden.");
        QTest::newRow("the day at 24 hours") << 4.0 << 0.0 << QString();
    }
    void bookingBoundsInTheWindow()
    {
        QFETCH(double, hours);
        QFETCH(double, costs);
        QFETCH(QString, refusal);
        Book(72, QDate(2026, 3, 10), 20);
        ShowPeriod(QDate(2026, 3, 10), 1);
        TPJ_EditZEISTD_Form w;
        w.LoadPITNUM(71, 7);
        // The costs' spin editor starts at 0.
        QCOMPARE(w.Grid1View->ColumnByFieldName(QStringLiteral("LFDKOS"))->SpinMin, 0);
        w.T_PJ00030->Edit();
        w.T_PJ00030->FieldByName(QStringLiteral("ZEISTD"))->SetValue(hours);
        w.T_PJ00030->FieldByName(QStringLiteral("LFDKOS"))->SetValue(costs);
        QString message;
        try {
            w.T_PJ00030->Post();
        } catch (const EIBError& e) {
            message = e.UserMessage();
        }
        QCOMPARE(message, refusal);
        const QString stored = Rows(QStringLiteral("select count(*) from T_PJ00030 where PITNUM = 71")).value(0);
        QCOMPARE(stored, refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        if (!refusal.isEmpty()) {
            QVERIFY(w.T_PJ00030->Editing());
            QCOMPARE(w.T_PJ00030->FieldByName(QStringLiteral("ZEISTD"))->AsFloat(), hours);
            w.T_PJ00030->Cancel();
        }
    }

    // Typed into the grid as a user does: negative running costs are
    // refused with the database's sentence, as negative hours are; the cell
    // keeps what was typed, the row what is stored, and nothing is stored.
    // The arrows of the costs' spin editor still stop at 0.
    void negativeCostsTypedAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("costs") << "LFDKOS" << "-7" << QString::fromUtf8("Die Lfd. Kosten dürfen nicht negativ sein.");
        QTest::newRow("hours") << "ZEISTD" << "-7" << QStringLiteral("Die Dauer muss zwischen 0 und 24 Stunden liegen.");
        QTest::newRow("costs within the range") << "LFDKOS" << "7" << QString();
    }
    void negativeCostsTypedAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        KcTest::BoxAnswerer boxes;
        TypeIntoFirstDay(w, field, typed);
        QTest::qWait(200);
        QCOMPARE(boxes.Texts, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (refusal.isEmpty()) {
            QCOMPARE(w.T_PJ00030->FieldByName(field)->AsFloat(), typed.toDouble());
        } else {
            QVERIFY(!w.T_PJ00030->Editing());
            QVERIFY(w.T_PJ00030->FieldByName(field)->IsNull());
            QCOMPARE(EditorText(w, 0, field), typed);
        }
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00030 where PITNUM = 71")),
                 QStringList{refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0")});
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
        // The arrows stop at 0.
        const QModelIndex cell = w.Grid1View->model()->index(1, w.Grid1View->ColumnByFieldName("LFDKOS")->Index());
        const std::unique_ptr<QWidget> editor(w.Grid1View->itemDelegate()->createEditor(nullptr, {}, cell));
        auto* spin = qobject_cast<TDecimalSpinBox*>(editor.get());
        QVERIFY(spin);
        spin->SetValue(0);
        spin->stepBy(-1);
        QCOMPARE(spin->text(), QStringLiteral("0"));
        spin->stepBy(3);
        QCOMPARE(spin->text(), QStringLiteral("3"));
        // Stepping keeps the decimals typed.
        spin->SetValue(QVariant::fromValue(IBScaled{75, 1}));
        spin->stepBy(1);
        QCOMPARE(spin->text(), QStringLiteral("8,5"));
    }

    // Running costs typed into the grid as a user types them on a German
    // desktop keep their decimals and are read as every amount field reads
    // them ("7,5" and "7.5" are 7,50, "1.500" is 1500); a cell only entered
    // and left keeps what it holds, whatever its decimals; negative costs
    // and a text that is no number are refused in German and store nothing
    // (the day shows what is stored).
    void typedCostsKeepTheirDecimals_data()
    {
        QTest::addColumn<QString>("held");     // the day's costs before; empty: no entry
        QTest::addColumn<QString>("typed");    // empty: the cell only entered and left
        QTest::addColumn<QString>("stored");   // the costs stored afterwards; empty: no entry
        QTest::addColumn<QString>("shown");    // the cell afterwards
        QTest::addColumn<QString>("refusal");  // the start of the message; empty: none
        const QString negative = QString::fromUtf8("Die Lfd. Kosten dürfen nicht negativ sein.");
        const QString noNumber = QString::fromUtf8("'7x' ist kein gültiger Wert für das Feld");
        QTest::newRow("decimal comma") << "" << "7,5" << "7.5" << "7,50" << "";
        QTest::newRow("decimal point") << "" << "7.5" << "7.5" << "7,50" << "";
        QTest::newRow("thousands") << "" << "1.500" << "1500" << "1.500,00" << "";
        QTest::newRow("thousands with decimals") << "" << "1.234,56" << "1234.56" << "1.234,56" << "";
        QTest::newRow("typed over 7,50") << "7.5" << "8,25" << "8.25" << "8,25" << "";
        QTest::newRow("7,50 entered and left") << "7.5" << "" << "7.5" << "7,50" << "";
        QTest::newRow("1,125 entered and left") << "1.125" << "" << "1.125" << "1,12" << "";
        QTest::newRow("an empty day entered and left") << "" << "" << "" << "" << "";
        QTest::newRow("negative") << "" << "-7,5" << "" << "" << negative;
        QTest::newRow("no number") << "7.5" << "7x" << "7.5" << "7,50" << noNumber;
    }
    void typedCostsKeepTheirDecimals()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        if (!held.isEmpty())
            Book(71, QDate(2026, 3, 10), 1, held.toDouble());
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        KcTest::BoxAnswerer boxes;
        TypeIntoFirstDay(w, QStringLiteral("LFDKOS"), typed);
        QTest::qWait(200);
        if (refusal.isEmpty())
            QCOMPARE(boxes.Texts, QStringList());
        else {
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY2(boxes.Texts.first().startsWith(refusal), qPrintable(boxes.Texts.first()));
        }
        const QString costs = QStringLiteral("select LFDKOS from T_PJ00030 where PITNUM = 71 and SYSUSR = 'SYSDBA' "
                                             "and SYSDAT = '2026-03-10'");
        QCOMPARE(Rows(costs), stored.isEmpty() ? QStringList() : QStringList{stored});
        const QModelIndex cell = w.Grid1View->model()->index(0, w.Grid1View->ColumnByFieldName("LFDKOS")->Index());
        QCOMPARE(cell.data().toString(), shown);
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
    }

    // Enter or Tab carries the cursor through a day's row into "Kurzinfo"
    // and leaves its note editor closed; a click on another day's cell then
    // takes what is typed next into that cell, whichever it is.
    void typedValuesGoIntoTheClickedCell_data()
    {
        QTest::addColumn<int>("leaveBy");    // the key that moves on
        QTest::addColumn<QString>("clicked"); // the next day's cell clicked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("endBy");      // the key that ends the cell
        QTest::addColumn<QString>("stored"); // the next day: hours|costs|note
        QTest::newRow("Enter, hours clicked") << int(Qt::Key_Return) << "ZEISTD" << "3" << int(Qt::Key_Return)
                                              << "3|null|null";
        QTest::newRow("Tab, hours clicked") << int(Qt::Key_Tab) << "ZEISTD" << "3" << int(Qt::Key_Return)
                                            << "3|null|null";
        QTest::newRow("Enter, costs clicked") << int(Qt::Key_Return) << "LFDKOS" << "4,5" << int(Qt::Key_Return)
                                              << "null|4.5|null";
        QTest::newRow("Tab, note clicked") << int(Qt::Key_Tab) << "ZEIINF" << "Bericht" << int(Qt::Key_Tab)
                                           << "null|null|Bericht";
    }
    void typedValuesGoIntoTheClickedCell()
    {
        QFETCH(int, leaveBy);
        QFETCH(QString, clicked);
        QFETCH(QString, typed);
        QFETCH(int, endBy);
        QFETCH(QString, stored);
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        KcTest::BoxAnswerer boxes;
        TGridTableView* grid = w.Grid1View;

        // The first day's hours: the cell focused already opens its editor
        // a moment after the click.
        Click(w, 0, QStringLiteral("ZEISTD"));
        QTRY_VERIFY(grid->indexWidget(Cell(w, 0, QStringLiteral("ZEISTD"))));
        Type(QStringLiteral("2"));
        Press(leaveBy);
        Press(leaveBy);
        QCOMPARE(grid->currentIndex(), Cell(w, 0, QStringLiteral("ZEIINF")));
        QVERIFY2(!grid->indexWidget(grid->currentIndex()), "the note editor opened by itself");

        Click(w, 1, clicked);
        QCOMPARE(grid->currentIndex(), Cell(w, 1, clicked));
        Type(typed);
        QVERIFY(grid->indexWidget(Cell(w, 1, clicked)));
        Press(endBy);
        QTest::qWait(100);
        QCOMPARE(boxes.Texts, QStringList());
        QCOMPARE(Rows(QStringLiteral("select ZEISTD, LFDKOS, ZEIINF from T_PJ00030 where PITNUM = 71 "
                                     "and SYSDAT = '2026-03-10'")),
                 QStringList{QStringLiteral("2|null|null")});
        QCOMPARE(Rows(QStringLiteral("select ZEISTD, LFDKOS, ZEIINF from T_PJ00030 where PITNUM = 71 "
                                     "and SYSDAT = '2026-03-11'")),
                 QStringList{stored});
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
    }

    // Past the last column (the note) Enter and Tab go on to the next day's
    // hours, never to its date: a digit typed there searched the dates
    // and went to another day ("2" on 29.12. to 20.12.), where the next
    // keys overwrote its hours. A digit typed on a date moves nothing.
    void keysAfterTheNoteStayOnTheNextDay_data()
    {
        QTest::addColumn<QString>("way"); // how the note is left, or "date" for a digit on a date
        QTest::newRow("Tab in the note's editor") << "Tab";
        QTest::newRow("Enter on the note") << "Enter";
        QTest::newRow("a digit on a date") << "date";
    }
    void keysAfterTheNoteStayOnTheNextDay()
    {
        QFETCH(QString, way);
        Book(71, QDate(2025, 12, 20), 5);
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        ShowPeriod(QDate(2025, 12, 17), 14);
        w.LoadPITNUM(71, 7);
        QVERIFY(Activate(w));
        KcTest::BoxAnswerer boxes;
        TGridTableView* grid = w.Grid1View;
        const auto day = [this](const char* date) {
            return Rows(QStringLiteral("select ZEISTD, ZEIINF from T_PJ00030 where PITNUM = 71 and SYSDAT = '%1'")
                            .arg(QLatin1String(date)));
        };
        // 29.12. is the 13th day shown.
        if (way == "date") {
            Click(w, 12, QStringLiteral("SYSDAT"));
            Type(QStringLiteral("2"));
            QCOMPARE(grid->currentIndex(), Cell(w, 12, QStringLiteral("SYSDAT")));
            Press(Qt::Key_Return);
            Type(QStringLiteral("3"));
            Press(Qt::Key_Return);
            QTest::qWait(100);
            QCOMPARE(day("2025-12-29"), QStringList{QStringLiteral("3|null")});
        } else {
            Click(w, 12, QStringLiteral("ZEIINF"));
            Type(QStringLiteral("Notiz"));
            QVERIFY(grid->indexWidget(Cell(w, 12, QStringLiteral("ZEIINF"))));
            if (way == "Enter") {
                // Tab leaves the note's editor, Shift+Tab comes back
                // without opening it; Enter there moves on.
                Press(Qt::Key_Tab);
                Press(Qt::Key_Backtab);
                QCOMPARE(grid->currentIndex(), Cell(w, 12, QStringLiteral("ZEIINF")));
                QVERIFY(!grid->indexWidget(grid->currentIndex()));
                Press(Qt::Key_Return);
            } else {
                Press(Qt::Key_Tab);
            }
            QCOMPARE(grid->currentIndex(), Cell(w, 13, QStringLiteral("ZEISTD")));
            Type(QStringLiteral("2"));
            Press(Qt::Key_Return);
            QTest::qWait(100);
            QCOMPARE(day("2025-12-30"), QStringList{QStringLiteral("2|null")});
            QCOMPARE(day("2025-12-29"), QStringList{QStringLiteral("null|Notiz")});
        }
        QCOMPARE(boxes.Texts, QStringList());
        QCOMPARE(day("2025-12-20"), QStringList{QStringLiteral("5|null")});
        GiveUpAndClose(w);
    }

    // A day's row the booking check refuses (hours of -7) as the grid leaves
    // it is told once, whether Shift+Tab (to the day before's note) or a
    // click on the next day leaves it: the row refused as the grid left it,
    // and the message to store it that still waited refused it again.
    // Nothing is stored.
    void refusedDayIsToldOnce_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Shift+Tab") << false;
        QTest::newRow("a click on the next day") << true;
    }
    void refusedDayIsToldOnce()
    {
        QFETCH(bool, byClick);
        TStart_Form start;
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowHooked(start, w));
        KcTest::BoxAnswerer boxes;
        Click(w, 1, QStringLiteral("ZEISTD"));
        Type(QStringLiteral("-7"));
        QVERIFY(w.Grid1View->indexWidget(Cell(w, 1, QStringLiteral("ZEISTD"))));
        if (byClick)
            Click(w, 2, QStringLiteral("ZEISTD"));
        else
            Press(Qt::Key_Backtab);
        QTest::qWait(300);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Dauer muss zwischen 0 und 24 Stunden liegen.")});
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00030 where PITNUM = 71")), QStringList{"0"});
        GiveUpAndClose(w);
    }

    // "Kurzinfo" takes no more characters than its column holds, typed or
    // pasted (the rest of a pasted text is cut and told, as in every text
    // field); leaving the day stores them, the database refuses nothing.
    void noteTakesNoMoreThanItsColumn_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }
    void noteTakesNoMoreThanItsColumn()
    {
        QFETCH(bool, pasted);
        InstallEditingConventions(); // as the program's application does
        const QStringList length = Rows(QStringLiteral(
            "select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R join RDB$FIELDS F "
            "on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE where R.RDB$RELATION_NAME = 'T_PJ00030' "
            "and R.RDB$FIELD_NAME = 'ZEIINF'"));
        QCOMPARE(length, QStringList{"300"});
        TStart_Form start;
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowHooked(start, w));
        KcTest::BoxAnswerer boxes;
        Click(w, 0, QStringLiteral("ZEIINF"));
        QTRY_VERIFY(w.Grid1View->indexWidget(Cell(w, 0, QStringLiteral("ZEIINF"))));
        const QString note(310, QLatin1Char('b'));
        if (pasted) {
            QApplication::clipboard()->setText(note);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(QApplication::focusWidget(), note);
        }
        Press(Qt::Key_Tab);
        QTest::qWait(300);
        QCOMPARE(boxes.Texts, pasted ? QStringList{QString::fromUtf8("Der eingefügte Text ist länger, als das Feld "
                                                                     "erlaubt, und wurde auf 300 Zeichen gekürzt.")}
                                     : QStringList());
        QCOMPARE(Rows(QStringLiteral("select ZEIINF from T_PJ00030 where PITNUM = 71")), QStringList{note.left(300)});
        GiveUpAndClose(w);
    }

    // After a value the row refused, the cell keeps it and the row shows
    // what is stored; Escape gives it up: the refusal is not told again,
    // nothing is stored and the window stays open; the day takes the next
    // value typed.
    void escapeGivesUpARefusedValue_data()
    {
        QTest::addColumn<double>("held"); // the day's hours before; 0: no entry
        QTest::addColumn<QString>("shown");
        QTest::newRow("a day without an entry") << 0.0 << QString();
        QTest::newRow("a day holding 1,5 hours") << 1.5 << QStringLiteral("1,50 Std");
    }
    void escapeGivesUpARefusedValue()
    {
        QFETCH(double, held);
        QFETCH(QString, shown);
        if (held > 0)
            Book(71, QDate(2026, 3, 10), held);
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        KcTest::BoxAnswerer boxes;
        const QString hours = QStringLiteral("select ZEISTD from T_PJ00030 where PITNUM = 71 and SYSDAT = '2026-03-10'");
        const QStringList before = Rows(hours);
        TypeIntoFirstDay(w, QStringLiteral("ZEISTD"), QStringLiteral("-7"));
        // The refusal comes with the posted message of the grid (a hang
        // guard only: a loaded machine takes its time).
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts,
                                  QStringList{QStringLiteral("Die Dauer muss zwischen 0 und 24 Stunden liegen.")}, 60000);
        QVERIFY(!w.T_PJ00030->Editing());
        const QModelIndex cell = w.Grid1View->model()->index(0, w.Grid1View->ColumnByFieldName("ZEISTD")->Index());
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(EditorText(w, 0, QStringLiteral("ZEISTD")), QStringLiteral("-7"));

        // The box gone, the window is the active one again, its cell
        // focused.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.Grid1View->indexWidget(cell)->isAncestorOf(QApplication::focusWidget())
                || w.Grid1View->indexWidget(cell) == QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(100);
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(w.isVisible());
        QVERIFY(!w.T_PJ00030->Editing());
        QVERIFY(!w.Grid1View->indexWidget(cell));
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(Rows(hours), before);

        TypeIntoFirstDay(w, QStringLiteral("ZEISTD"), QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(Rows(hours), QStringList{QStringLiteral("3")}, 60000);
        QCOMPARE(boxes.Texts.size(), 1);
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
    }

    // The server restarts under the open window (every connection cut):
    // closing it says in German that the connection is gone, and the
    // window closes, with hours typed and without.
    void closesWhenTheServerIsGone_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("hours typed") << true;
        QTest::newRow("nothing typed") << false;
    }
    void closesWhenTheServerIsGone()
    {
        QFETCH(bool, typed);
        if (!KcTest::ServerDatabase::Available())
            QSKIP("no Firebird server (run through the test command)");
        KcTest::ServerDatabase server;
        {
            const auto admin = server.Connect();
            IBTransaction setup;
            setup.SetDefaultDatabase(admin.get());
            setup.StartTransaction();
            for (const QString& sql : ProjectRows())
                IBSQL::Exec(&setup, sql);
            setup.Commit();
        }
        KcTest::TcpRelay relay(KcTest::ServerDatabase::Host(), 3050);
        IBDatabase db;
        db.DatabaseName = relay.ConnectString(server.FileName());
        db.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
        db.Params.insert(QStringLiteral("password"), KcTest::ServerDatabase::Password());
        db.Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
        db.Open();
        IBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        m_modules.reset();
        m_modules = std::make_unique<KcData::DataModules>(&db, &tr);

        {
            TPJ_EditZEISTD_Form w;
            QVERIFY(ShowWindow(w));
            if (typed) {
                const QModelIndex cell = w.Grid1View->model()->index(0, w.Grid1View->ColumnByFieldName("ZEISTD")->Index());
                w.Grid1View->setFocus();
                w.Grid1View->setCurrentIndex(cell);
                w.Grid1View->edit(cell);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QVERIFY(w.T_PJ00030->Editing());
            }
            relay.Cut();
            KcTest::BoxAnswerer boxes;
            w.accept();
            QVERIFY(!w.isVisible());
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY2(boxes.Texts.first().startsWith(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen")),
                     qPrintable(boxes.Texts.first()));
        }
        m_modules.reset();
    }

    // Closing the window after a value the row refused leaves it without
    // storing it and without telling it again (it told it again and kept
    // the window open).
    void closingLeavesARefusedValueUnstored()
    {
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        KcTest::BoxAnswerer boxes;
        TypeIntoFirstDay(w, QStringLiteral("LFDKOS"), QStringLiteral("-7"));
        const QString refusal = QString::fromUtf8("Die Lfd. Kosten dürfen nicht negativ sein.");
        QTRY_COMPARE(boxes.Texts, QStringList{refusal});
        QVERIFY(!w.T_PJ00030->Editing());
        w.accept();
        QVERIFY(!w.isVisible());
        QCOMPARE(boxes.Texts, QStringList{refusal});
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00030 where PITNUM = 71")), QStringList{QStringLiteral("0")});
    }

    // Another workplace books on the same activity, or the same user's day
    // on another activity, while the user types a day's hours, as the
    // window stores them (the main window's save on change): a booking
    // still being written holds the activity or the day for a moment, and
    // the window's booking waits for it, so that both count without a word;
    // held for longer than the wait, the refusal is told once in German (a
    // record in use at another workplace), and the row keeps what was typed.
    void secondWorkplaceOnTheSameActivity_data()
    {
        QTest::addColumn<int>("item");    // the other workplace's activity
        QTest::addColumn<QString>("user"); // and the user it books
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("stored"); // the hours on the activity afterwards
        QTest::newRow("the other booking ends within the wait") << 71 << "BERT" << 1000 << 0 << "7";
        QTest::newRow("held longer than the wait") << 71 << "BERT" << 7000 << 1 << "4";
        QTest::newRow("the user's day held longer than the wait") << 72 << "SYSDBA" << 7000 << 1 << "0";
    }
    void secondWorkplaceOnTheSameActivity()
    {
        QFETCH(int, item);
        QFETCH(QString, user);
        QFETCH(int, heldMs);
        QFETCH(int, messages);
        QFETCH(QString, stored);
        auto other = m_db->Connect();
        IBTransaction workplace;
        workplace.SetDefaultDatabase(other.get());
        workplace.StartTransaction();
        IBSQL::Exec(&workplace, QStringLiteral("execute procedure P_PJ00030A(1, 7, :PITNUM, :SYSUSR, '2026-03-10', 4, 0, null)"),
                    {{QStringLiteral("PITNUM"), item}, {QStringLiteral("SYSUSR"), user}});
        TStart_Form start;
        start.InstallMessageHook();
        TPJ_EditZEISTD_Form w;
        QVERIFY(ShowWindow(w));
        KcTest::BoxAnswerer boxes;
        std::thread ending([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            workplace.Commit();
        });
        TypeIntoFirstDay(w, QStringLiteral("ZEISTD"), QStringLiteral("3"));
        QTest::qWait(200);
        ending.join();
        QTest::qWait(200);
        QCOMPARE(boxes.Texts.size(), messages);
        if (messages)
            QCOMPARE(boxes.Texts.first(), EIBError(QString(), 0, IBCodes::LockConflict).UserMessage());
        QCOMPARE(w.T_PJ00030->Editing(), messages > 0);
        QCOMPARE(w.T_PJ00030->FieldByName(QStringLiteral("ZEISTD"))->AsFloat(), 3.0);
        QCOMPARE(Rows(QStringLiteral("select IST_ZEISTD from T_PJ00003 where PITNUM = 71")), QStringList{stored});
        if (w.T_PJ00030->Editing())
            w.T_PJ00030->Cancel();
        w.close();
    }

    // The summary counts every entry of the user on the activity, also
    // those outside the period shown.
    void summary_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<QDate>{} << QStringLiteral("Kein Eintrag");
        QTest::newRow("one") << QList<QDate>{QDate(2026, 1, 2)}
                             << QStringLiteral("1 Eintrag am 02.01.26 = 1,5 Std.; 12,25 Lfd. Kosten");
        QTest::newRow("three, two of them outside")
            << QList<QDate>{QDate(2026, 1, 2), QDate(2026, 3, 1), QDate(2026, 3, 15)}
            << QStringLiteral("3 Einträge vom 02.01.26 bis 15.03.26 = 4,5 Std.; 36,75 Lfd. Kosten");
    }
    void summary()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QString, text);
        for (const QDate& d : days)
            Book(71, d, 1.5, 12.25);
        // Another user's and another activity's entries do not count.
        Book(71, QDate(2026, 3, 2), 8, 0, QStringLiteral("BERT"));
        Book(72, QDate(2026, 3, 2), 8);
        ShowPeriod(QDate(2026, 3, 14), 1);
        TPJ_EditZEISTD_Form w;
        w.LoadPITNUM(71, 7);
        QCOMPARE(w.T_PJ00030->RecordCount(), 1);
        QCOMPARE(w.LabelTotal->text(), text);
    }

    // A user without the insert privilege on the time entries sees the
    // days but stores nothing: the window has no modify statement.
    void readOnlyWithoutInsertPrivilege()
    {
        for (const char* table : {"T_PJ00030", "T_SY00001", "T_TI00010"})
            Exec(QStringLiteral("grant select on %1 to KC_READER").arg(QLatin1String(table)));
        const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
        ShowPeriod(QDate(2026, 3, 8), 3);
        TPJ_EditZEISTD_Form w;
        w.LoadPITNUM(71, 7);
        QCOMPARE(w.T_PJ00030->RecordCount(), 3);
        QVERIFY(w.T_PJ00030->ModifySQL.isEmpty());
        QVERIFY(!w.T_PJ00030->CanModify());
        QCOMPARE(w.windowTitle(), QStringLiteral("Zeiterfassung von SYSDBA"));
    }

    void caption()
    {
        QCOMPARE(BookingCaption(QStringLiteral("SYSDBA"), QStringLiteral("SYSDBA")), QStringLiteral("Zeiterfassung"));
        QCOMPARE(BookingCaption(QStringLiteral("BERT"), QStringLiteral("SYSDBA")),
                 QStringLiteral("Zeiterfassung von BERT"));
        QCOMPARE(BookingPeriodEnd(QDate(2026, 3, 1), 1), QDate(2026, 3, 1));
        QCOMPARE(BookingPeriodEnd(QDate(2026, 1, 1), 365), QDate(2026, 12, 31));
    }

    // The database keeps the members: their plan hours from the activities
    // they are responsible for, the empty user's row from those without one;
    // a new member takes his user's rates; bookings give the actual hours
    // and the values at the rates.
    void membersTheDatabaseKeeps()
    {
        QCOMPARE(Rows(QStringLiteral("select SYSUSR, PLN_ZEISTD from T_PJ00020 where PRJNUM = 7 order by SYSUSR")),
                 (QStringList{QStringLiteral("|2"), QStringLiteral("BERT|10")}));
        Exec(QStringLiteral("update or insert into T_UR00001 (SYSUSR, STSINT, STSEXT) values ('SYSDBA', 40, 60) "
                            "matching (SYSUSR)"));
        Exec(QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'SYSDBA')"));
        Exec(QStringLiteral("update T_PJ00003 set SYSUSR = 'SYSDBA' where PITNUM = 72"));
        Book(72, QDate(2026, 3, 12), 3);
        QCOMPARE(Rows(QStringLiteral("select PLN_ZEISTD, IST_ZEISTD, STSINT, STSEXT, PLN_STSINT, IST_STSINT, "
                                     "PLN_STSEXT, IST_STSEXT from T_PJ00020 where PRJNUM = 7 and SYSUSR = 'SYSDBA'")),
                 QStringList{QStringLiteral("2|3|40|60|80|120|120|180")});
        // No activity without a user is left: the empty user's row is gone.
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00020 where PRJNUM = 7 and SYSUSR = ''")),
                 QStringList{"0"});
        // The project sums the values at the rates.
        QCOMPARE(Rows(QStringLiteral("select PLN_STSINT, IST_STSINT from T_PJ00001 where PRJNUM = 7")),
                 QStringList{QStringLiteral("80|120")});
    }

    // Choosing three users of whom one is a member (written in other case)
    // adds two and names the one.
    void addingMembersTwice()
    {
        const QStringList present = AddMembers(m_db->Transaction(), 1, 7,
                                               {QStringLiteral("ANNA"), QStringLiteral("bert"), QStringLiteral("CARL")});
        QCOMPARE(present, QStringList{QStringLiteral("bert")});
        QCOMPARE(Rows(QStringLiteral("select SYSUSR from T_PJ00020 where PRJNUM = 7 order by SYSUSR")),
                 (QStringList{QString(), QStringLiteral("ANNA"), QStringLiteral("BERT"), QStringLiteral("CARL")}));
    }

    // Deleting a selection with the empty user's row deletes the others and
    // leaves that one; that row alone is not deleted at all.
    void deletionLeavesTheEmptyUser_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all selected") << true << QStringList{QString()};
        QTest::newRow("only the empty user") << false << QStringList{QString(), QStringLiteral("BERT")};
    }
    void deletionLeavesTheEmptyUser()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, left);
        KcTest::BoxAnswerer boxes;
        TPJ_ProjectUserList_Form w;
        w.LoadPRJNUM(7, QStringLiteral("Umbau"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Mitarbeiter: Umbau"));
        QCOMPARE(w.T_PJ00020->RecordCount(), 2);
        QVERIFY(w.T_PJ00020->Locate(QStringLiteral("SYSUSR"), QString()));
        if (all)
            w.Grid1View->selectAll();
        w.DeleteMembers();
        QCOMPARE(boxes.Texts.size(), all ? 1 : 0);
        QCOMPARE(Rows(QStringLiteral("select SYSUSR from T_PJ00020 where PRJNUM = 7 order by SYSUSR")), left);
    }

    // An activity due on 31 January counts in January, a booking of
    // 1 February in February, and neither in another year.
    void monthsAcrossTheYearBoundary()
    {
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, "
                            "PLN_ZEISTD, ERLDAT) values (1, 73, 7, 4, 'Prüfung', 70, 4, 'BERT', 4, '2025-01-31')"));
        Book(73, QDate(2025, 2, 1), 3, 0, QStringLiteral("BERT"));
        const QList<TMemberMonth> months = ReadMemberMonths(m_db->Transaction(), 1, 7, QStringLiteral("BERT"), 2025);
        QCOMPARE(months.size(), 12);
        QCOMPARE(months[0].SYSMON, 202501);
        QCOMPARE(months[0].PLN_ZEISTD, 4.0);
        QCOMPARE(months[0].IST_ZEISTD, 0.0);
        QCOMPARE(months[1].PLN_ZEISTD, 0.0);
        QCOMPARE(months[1].IST_ZEISTD, 3.0);
        for (int year : {2024, 2026})
            for (const TMemberMonth& m : ReadMemberMonths(m_db->Transaction(), 1, 7, QStringLiteral("BERT"), year))
                QVERIFY(m.PLN_ZEISTD == 0 && m.IST_ZEISTD == 0);
    }

    // The editor shows plan 10 and actual 12 hours as a deviation of 2 hours
    // and 20 %; a typed rate is stored and the values at it follow; a rate
    // typed wrong stays for correcting and stores nothing.
    void memberEditor()
    {
        Book(71, QDate(2026, 3, 12), 12, 0, QStringLiteral("BERT"));
        KcTest::BoxAnswerer boxes;
        TPJ_ProjectUserEdit_Form w;
        w.LoadUser(7, QStringLiteral("BERT"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Mitarbeiter: BERT"));
        const TMeasureRow& hours = w.Measures.first();
        QCOMPARE(hours.Labels[2]->text(), QStringLiteral("2,00 Std"));
        QCOMPARE(hours.Bar->Percent().Text(1, QLocale()), QStringLiteral("20,0"));
        w.EditSTSINT->setText(QStringLiteral("50"));
        w.EditSTSINT->setModified(true);
        emit w.EditSTSINT->editingFinished();
        QCOMPARE(Rows(QStringLiteral("select STSINT, IST_STSINT from T_PJ00020 where SYSUSR = 'BERT'")),
                 QStringList{QStringLiteral("50|600")});
        QCOMPARE(w.Measures[1].Labels[1]->text(), QStringLiteral("600,00"));
        w.EditSTSEXT->setText(QStringLiteral("7x"));
        w.EditSTSEXT->setModified(true);
        emit w.EditSTSEXT->editingFinished();
        QCOMPARE(boxes.Texts.size(), 1);
        QCOMPARE(w.EditSTSEXT->text(), QStringLiteral("7x"));
        QCOMPARE(Rows(QStringLiteral("select STSEXT from T_PJ00020 where SYSUSR = 'BERT'")), QStringList{"0"});
    }

    // A user who may only read the members finds nothing to type into.
    void memberEditorForAReader()
    {
        for (const char* table : {"T_PJ00020", "T_PJ00001", "T_PJ00003", "T_PJ00030"})
            Exec(QStringLiteral("grant select on %1 to KC_READER").arg(QLatin1String(table)));
        const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
        TPJ_ProjectUserEdit_Form w;
        w.LoadUser(7, QStringLiteral("BERT"));
        w.show();
        QCOMPARE(KcTest::ChangeableFields(&w), QStringList());
        w.close();
    }
};

KC_TEST_MAIN(TestProjectBooking)
#include "tst_projectbooking.moc"

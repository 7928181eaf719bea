// The reorganisation window against a real database: which rows it deletes
// by the cut-off date, the question naming the counts, a failure midway that
// deletes nothing, the kinds this database cannot reorganise, the refusals,
// and the main window opening it by its key.
#include "data/support/DataTestSupport.h"
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/DataRegistration.h"
#include "data/reorganize/SY_Reorganize.h"
#include "data/reorganize/SY_ReorganizeWork.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using Keys = QList<int>;

using KcData::Exec;

// Reads only the first column and keeps the order of the select. The callers sort by that column,
// so a whole list can be compared at once. It runs in the transaction passed in, and so also sees
// what that transaction has changed but not committed.
Keys Remaining(IBTransaction* tr, const QString& sql)
{
    Keys keys;
    IBSQL q(tr);
    q.SetSQL(sql);
    q.ExecQuery();
    while (q.Next())
        keys << q.Value(0).toInt();
    return keys;
}

// Contacts and appointments of two tenants around the cut-off date
// 1 January 2009.
struct ReorganizeDb {
    // Fills both tables first and then points the global connector at this database. A test must
    // create this before the window and let it outlive the window.
    ReorganizeDb()
    {
        // Each string below is a ready piece of a values list, pasted into the statement, so its
        // quotes and nulls are SQL text and not parameters.
        IBTransaction* tr = db.Transaction();
        // KONNUM: tenant, date.
        for (const QString& row : {"1, 1, '2008-12-31'", "1, 2, '2009-01-01'", "1, 3, '2009-06-01'",
                                   "2, 4, '2008-06-30'", "2, 5, '2009-01-01'"})
            Exec(tr, "insert into T_KT00001 (MANDAT, KONNUM, KONDAT, REFTYP, REFNUM, ADRNUM) values (" + row
                         + ", 'ALL', 0, 1)");
        // TERNUM: tenant, start, special day, series.
        for (const QString& row :
             {"1, 1, '2008-12-31 10:00', null, 0", "1, 2, '2008-05-01 00:00', 'GEB', 0",
              "1, 3, '2008-05-01 00:00', 'AUF', 0", "1, 4, '2008-03-01 09:00', null, 1",
              "1, 5, '2009-01-01 08:00', null, 0", "2, 6, '2008-01-01 00:00', null, 0"})
            Exec(tr, "insert into T_CL00001 (MANDAT, TERNUM, TERSTR, SPZTER, TERTYP, TEREND, SYSDAT, PRIVAT, REFTYP) "
                     "values (" + row + ", current_timestamp, current_timestamp, 'F', 'ALL')");
        MainConnector.Database = db.Database();
        MainConnector.Transaction = tr;
        MainConnector.User = QStringLiteral("SYSDBA");
    }
    // The body runs before the member db is destroyed, so the global pointers are cleared while
    // the database still exists. The user name stays set, and the next fixture overwrites it.
    ~ReorganizeDb()
    {
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }
    Keys Contacts() const { return Remaining(db.Transaction(), "select KONNUM from T_KT00001 order by 1"); }
    Keys Appointments() const { return Remaining(db.Transaction(), "select TERNUM from T_CL00001 order by 1"); }

    KcTest::TestDatabase db;
};

// The user's choice in the window.
void Choose(TSY_Reorganize_Form& form, const QStringList& tables, int op, bool keepSpecial = true, bool keepSeries = true)
{
    // A click toggles, so this expects every kind to be unticked, as in a new window. A second
    // call with the same tables would take the choice back.
    for (const QString& table : tables)
        form.CheckBoxOf(table)->click();
    form.EditOperator->setCurrentIndex(op);
    form.EditDelete->setDate(QDate(2009, 1, 1));
    // The options come after the kinds because they stay disabled until the appointments are
    // ticked, and click() does nothing on a disabled box. A click is made only when the state
    // differs, so the default true works without appointments too.
    if (form.CheckBoxSPZTER->isChecked() != keepSpecial)
        form.CheckBoxSPZTER->click();
    if (form.CheckBoxTERTYP->isChecked() != keepSeries)
        form.CheckBoxTERTYP->click();
}

// Builds the expected text of the confirmation. With no lines, the heading for the counts is left
// out as well.
QString Question(const QStringList& lines)
{
    return lines.isEmpty() ? QString("Wirklich löschen?")
                           : "Wirklich löschen?\n\nZu löschende Datensätze:\n" + lines.join('\n');
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the ending _data, or once
// if there is none.
class TestReorganize : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void deletesExactlyTheChosenRows_data();
    void deletesExactlyTheChosenRows();
    void noDeletesNothing();
    void failureMidwayDeletesNothing();
    void kindsMissingInTheDatabaseAreDisabled_data();
    void kindsMissingInTheDatabaseAreDisabled();
    void cutOffDateTypedWithFourDigitYears_data();
    void cutOffDateTypedWithFourDigitYears();
    void refusedWithoutSysdbaOrDate_data();
    void refusedWithoutSysdbaOrDate();
    void mainWindowOpensAndClosesIt();
};

void TestReorganize::deletesExactlyTheChosenRows_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<int>("op"); // 0 "kleiner", 1 "grösser/gleich"
    QTest::addColumn<bool>("keepSpecial");
    QTest::addColumn<bool>("keepSeries");
    // These two columns hold the numbers that must remain, not the ones deleted. The column counts
    // holds the lines expected in the question.
    QTest::addColumn<Keys>("contacts");
    QTest::addColumn<Keys>("appointments");
    QTest::addColumn<QStringList>("counts");

    const QStringList kt{"T_KT00001"}, cl{"T_CL00001"}, both{"T_KT00001", "T_CL00001"};
    const Keys allKT{1, 2, 3, 4, 5}, allCL{1, 2, 3, 4, 5, 6};
    // Every tenant: the deletion has no tenant condition.
    QTest::newRow("contacts before the day") << kt << 0 << true << true << Keys{2, 3, 5} << allCL
                                             << QStringList{"Kontakte (erstellt am): 2"};
    // The cut-off day itself belongs to this side: contacts 2 and 5 lie on 1 January 2009 and 3
    // later, so three go and 1 and 4 stay.
    QTest::newRow("contacts of the day and later") << kt << 1 << true << true << Keys{1, 4} << allCL
                                                   << QStringList{"Kontakte (erstellt am): 3"};
    // Five appointments lie before the day: 1, 2, 3, 4 and 6. Number 2 stays for its 'GEB' and 4
    // for its series, so 1, 3 and 6 go. The 'AUF' of number 3 does not protect it.
    QTest::newRow("appointments keeping special days and series")
        << cl << 0 << true << true << allKT << Keys{2, 4, 5} << QStringList{"Termine (Datum): 3"};
    // With both options off, all five earlier appointments go, including 2 and 4, and only number
    // 5 remains.
    QTest::newRow("appointments without the options")
        << cl << 0 << false << false << allKT << Keys{5} << QStringList{"Termine (Datum): 5"};
    // Number 5 starts at 08:00 on the cut-off day and is the only appointment to go. The contacts'
    // line comes before the appointments' line in the question.
    QTest::newRow("both, of the day and later")
        << both << 1 << true << true << Keys{1, 4} << Keys{1, 2, 3, 4, 6}
        << QStringList{"Kontakte (erstellt am): 3", "Termine (Datum): 1"};
    // Without a kind the window still asks, in the short form, and still reports the end, but no
    // row goes.
    QTest::newRow("nothing chosen") << QStringList{} << 0 << true << true << allKT << allCL << QStringList{};
}

void TestReorganize::deletesExactlyTheChosenRows()
{
    QFETCH(QStringList, tables);
    QFETCH(int, op);
    QFETCH(bool, keepSpecial);
    QFETCH(bool, keepSeries);
    QFETCH(Keys, contacts);
    QFETCH(Keys, appointments);
    QFETCH(QStringList, counts);
    ReorganizeDb fx;
    TSY_Reorganize_Form form;
    Choose(form, tables, op, keepSpecial, keepSeries);

    // The answerer must be in place before the click, because the question and the final message
    // both appear while the click is being handled. Only the question needs a chosen answer.
    KcTest::BoxAnswerer answers({QMessageBox::Yes});
    form.ButtonDelete->click();

    // Comparing the whole list also proves the order and that no further box appeared.
    QCOMPARE(answers.Texts, QStringList({Question(counts), "Fertig"}));
    QCOMPARE(answers.Titles.first(), QString("Bestätigung"));
    QCOMPARE(fx.Contacts(), contacts);
    QCOMPARE(fx.Appointments(), appointments);
}

void TestReorganize::noDeletesNothing()
{
    ReorganizeDb fx;
    TSY_Reorganize_Form form;
    Choose(form, {"T_KT00001", "T_CL00001"}, 0);

    KcTest::BoxAnswerer answers({QMessageBox::No});
    form.ButtonDelete->click();

    // The counts are worked out before the user answers. After No there is no second box, so
    // "Fertig" is not shown for a cancelled deletion.
    QCOMPARE(answers.Texts, QStringList{Question({"Kontakte (erstellt am): 2", "Termine (Datum): 3"})});
    QCOMPARE(fx.Contacts(), Keys({1, 2, 3, 4, 5}));
    QCOMPARE(fx.Appointments(), Keys({1, 2, 3, 4, 5, 6}));
}

void TestReorganize::failureMidwayDeletesNothing()
{
    ReorganizeDb fx;
    // Another workplace holds an old appointment: the contacts go first and
    // are deleted, then the appointments fail.
    auto other = fx.db.Connect();
    auto otherTr = std::make_unique<IBTransaction>();
    otherTr->SetDefaultDatabase(other.get());
    // SPZTER of this row is already null, so the value stays the same. The update still leaves the
    // row held by an uncommitted transaction, which is enough to make a delete from another
    // connection fail. Appointment 1 is one of the rows the choice below would delete.
    IBSQL::Exec(otherTr.get(), "update T_CL00001 set SPZTER = null where TERNUM = 1");

    // QPointer turns null if the window is destroyed, so the later check can tell a closed window
    // from an open one without touching freed memory.
    QPointer<TSY_Reorganize_Form> form = new TSY_Reorganize_Form;
    form->show();
    Choose(*form, {"T_KT00001", "T_CL00001"}, 0);
    {
        // No answers are given here, and the question is still confirmed: the deletion gets as far
        // as the error, and to "Fertig" in the second run.
        KcTest::BoxAnswerer answers;
        form->ButtonDelete->click();
        QCOMPARE(answers.Texts.size(), 2);
        const QString message = answers.Texts.last();
        // Only the beginning and the end of the message are fixed. What the database adds between
        // them is left open.
        QVERIFY2(message.startsWith("Das Löschen von \"Termine (Datum)\" (Tabelle T_CL00001) ist fehlgeschlagen:\n"
                                    "Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet."),
                 qPrintable(message));
        QVERIFY2(message.endsWith("\n\nEs wurde nichts gelöscht."), qPrintable(message));
    }
    // The contacts were already deleted when the appointments failed, so their return shows that
    // both kinds are undone together.
    QCOMPARE(fx.Contacts(), Keys({1, 2, 3, 4, 5}));
    QCOMPARE(fx.Appointments(), Keys({1, 2, 3, 4, 5, 6}));
    QVERIFY(form && form->isVisible());

    // Once the other workplace is done, the same choice goes through.
    otherTr->Rollback();
    {
        KcTest::BoxAnswerer answers;
        form->ButtonDelete->click();
        QCOMPARE(answers.Texts.last(), QString("Fertig"));
    }
    // The ticks, the operator and the date survived the failure, since nothing is chosen again
    // before this second run. The result equals that of a first run with the same choice.
    QCOMPARE(fx.Contacts(), Keys({2, 3, 5}));
    QCOMPARE(fx.Appointments(), Keys({2, 4, 5}));
    delete form;
}

void TestReorganize::kindsMissingInTheDatabaseAreDisabled_data()
{
    // A database of its own holds only the table of the row, as the
    // statement makes it (none: the table is missing).
    QTest::addColumn<QString>("table");
    // An empty statement means that no table is made. An empty reason means that the kind must be
    // usable.
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("reason");
    QTest::newRow("complete") << "T_KT00001" << "create table T_KT00001 (MANDAT integer, KONDAT date)" << "";
    QTest::newRow("appointments complete")
        << "T_CL00001" << "create table T_CL00001 (MANDAT integer, TERSTR timestamp, SPZTER varchar(5), TERTYP integer)"
        << "";
    QTest::newRow("table missing") << "T_KT00001" << "" << "Tabelle T_KT00001 fehlt in der Datenbank.";
    QTest::newRow("date column missing") << "T_KT00001" << "create table T_KT00001 (MANDAT integer)"
                                         << "Spalte KONDAT fehlt in Tabelle T_KT00001.";
    // The date column alone is not enough for appointments: the columns behind their options must
    // exist too.
    QTest::newRow("appointments without the series column")
        << "T_CL00001" << "create table T_CL00001 (MANDAT integer, TERSTR timestamp, SPZTER varchar(5))"
        << "Spalte TERTYP fehlt in Tabelle T_CL00001.";
}

void TestReorganize::kindsMissingInTheDatabaseAreDisabled()
{
    QFETCH(QString, table);
    QFETCH(QString, ddl);
    QFETCH(QString, reason);
    // Declared before the database, so the folder is removed only after the database object is
    // gone.
    const QTemporaryDir folder;
    IBDatabase database;
    database.DatabaseName = folder.filePath("leer.fdb");
    database.Params.insert("user_name", "SYSDBA");
    database.Params.insert("lc_ctype", "UTF8");
    database.CreateDatabase();
    IBTransaction tr;
    tr.SetDefaultDatabase(&database);
    if (!ddl.isEmpty()) {
        Exec(&tr, ddl);
        // Firebird carries out a create table at the commit. The retaining form keeps the
        // transaction active for the window that uses it next.
        tr.CommitRetaining();
    }
    // A guard for the global connector. A failing QCOMPARE leaves the function at once, and the
    // destructor still clears the pointers. Its place between the transaction and the window makes
    // the window go first, then the binding, then the database objects.
    struct Bound {
        Bound(IBDatabase* db, IBTransaction* tr)
        {
            MainConnector.Database = db;
            MainConnector.Transaction = tr;
            MainConnector.User = QStringLiteral("SYSDBA");
        }
        ~Bound()
        {
            MainConnector.Database = nullptr;
            MainConnector.Transaction = nullptr;
        }
    } bound(&database, &tr);
    TSY_Reorganize_Form form;
    // isVisible() is true only for a child of a shown window, so the label check below would fail
    // without this.
    form.show();
    QCheckBox* box = form.CheckBoxOf(table);
    // The labels with the reasons run parallel to the boxes, so the index of the box finds its
    // label.
    const int index = int(form.CheckBoxes.indexOf(box));
    QCOMPARE(box->isEnabled(), reason.isEmpty());
    QCOMPARE(box->toolTip(), reason);
    QCOMPARE(form.LabelsUnavailable[index]->text(), reason);
    QCOMPARE(form.LabelsUnavailable[index]->isVisible(), !reason.isEmpty());
}

void TestReorganize::cutOffDateTypedWithFourDigitYears_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("four digits") << "01.01.2009" << QDate(2009, 1, 1);
    // The year 09 must become 2009 and not 1909, and day and month may be typed without leading
    // zeros.
    QTest::newRow("two digits") << "1.7.09" << QDate(2009, 7, 1);
    QTest::newRow("last century") << "31.12.1999" << QDate(1999, 12, 31);
}

void TestReorganize::cutOffDateTypedWithFourDigitYears()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    ReorganizeDb fx;
    TSY_Reorganize_Form form;
    form.show();
    form.EditDelete->setFocus();
    QTest::keyClicks(form.EditDelete, typed);
    // Return ends the typing, so the date is read after the text has been taken over as a whole.
    QTest::keyClick(form.EditDelete, Qt::Key_Return);
    QCOMPARE(form.EditDelete->date(), date);
    // The field shows the full form whatever was typed: "1.7.09" is displayed as "01.07.2009".
    QCOMPARE(form.EditDelete->text(), date.toString("dd.MM.yyyy"));
}

void TestReorganize::refusedWithoutSysdbaOrDate_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("notice");
    QTest::newRow("other user") << "ANNA" << QDate(2009, 1, 1) << "Sie sind nicht als SYSDBA angemeldet.";
    // The window treats 1 January 1900 in the date field as no date.
    QTest::newRow("empty date") << "SYSDBA" << QDate(1900, 1, 1) << "Kein Datum eingetragen.";
}

void TestReorganize::refusedWithoutSysdbaOrDate()
{
    QFETCH(QString, user);
    QFETCH(QDate, date);
    QFETCH(QString, notice);
    ReorganizeDb fx;
    // Must follow the fixture, which sets SYSDBA, and precede the window and its click.
    MainConnector.User = user;
    TSY_Reorganize_Form form;
    Choose(form, {"T_KT00001"}, 0);
    // Must follow Choose, which puts 1 January 2009 into the field.
    form.EditDelete->setDate(date);

    KcTest::BoxAnswerer answers;
    form.ButtonDelete->click();

    // The notice is the only box, so the refusal comes before the question and no count is shown.
    QCOMPARE(answers.Texts, QStringList{notice});
    QCOMPARE(fx.Contacts(), Keys({1, 2, 3, 4, 5}));
}

void TestReorganize::mainWindowOpensAndClosesIt()
{
    ReorganizeDb fx;
    RegisterDataSubsystem();
    TStart_Form start;
    // The global points at a local object here, so it is reset at the end of the test.
    Start_Form = &start;
    start.resize(1000, 700);

    start.OpenNavBarItem("SY_Reorganize");
    // The cast gives null if another kind of window was opened, and the next line stops the test
    // before the pointer is used.
    auto* form = qobject_cast<TSY_Reorganize_Form*>(start.GetChildForm());
    QVERIFY(form);
    QCOMPARE(form->LabelHeader->text(), QString("Reorganisieren"));
    QCOMPARE(form->LabelDelete->text(), QString("Datum kleiner"));
    // The default is 1 January of the previous year: a run on any day of 2024 expects 1 January
    // 2023.
    QCOMPARE(form->EditDelete->date(), QDate(QDate::currentDate().year() - 1, 1, 1));
    // The label follows the operator at once, without any other action in the window.
    form->EditOperator->setCurrentIndex(1);
    QCOMPARE(form->LabelDelete->text(), QString("Datum grösser/gleich"));
    for (QCheckBox* box : form->CheckBoxes)
        QVERIFY(!box->isChecked());
    // The appointments' options: ticked, and enabled while their kind is.
    for (QCheckBox* option : {form->CheckBoxSPZTER, form->CheckBoxTERTYP})
        QVERIFY(option->isChecked() && !option->isEnabled());
    form->CheckBoxOf("T_CL00001")->click();
    QVERIFY(form->CheckBoxSPZTER->isEnabled() && form->CheckBoxTERTYP->isEnabled());
    // The second click unticks the appointments, which must disable both options again.
    form->CheckBoxOf("T_CL00001")->click();
    QVERIFY(!form->CheckBoxSPZTER->isEnabled() && !form->CheckBoxTERTYP->isEnabled());

    // The main window passes Escape on; the window closes.
    start.LabelHeader->clear();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the main window's handler, so the test does not depend on which
    // widget has the focus.
    start.FormKeyDown(&escape);
    // The closing may finish only in the event loop, so this waits for it instead of checking
    // once.
    QTRY_VERIFY(!start.GetChildForm());
    // The header was emptied before the key, so this text can only have been written by the
    // closing.
    QCOMPARE(start.LabelHeader->text(), ProductName);
    Start_Form = nullptr;
}

// The class with Q_OBJECT stands in a source file and not in a header, so its moc output has to be
// included after it.
KC_TEST_MAIN(TestReorganize)
#include "tst_reorganize.moc"

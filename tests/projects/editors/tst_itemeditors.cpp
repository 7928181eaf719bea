// The operation and activity editors against a real database: closing an
// operation whose due date moved shifts its followers by the change (none
// when a date is missing), the remaining-days gauge, documents deleted only
// by SYSDBA, the done box and the predecessor rule, the button captions
// with their counts, the plan values with their deviation, a plan typed
// wrong or negative kept for correcting, and both editors as a user who may
// only read them.
#include "addresses/support/AddressTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/Money.h"
#include "projects/editors/PJ_EditTAETIG.h"
#include "projects/editors/PJ_EditVORGAN.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/UN_Project.h"
#include "platform/grid/GridTableView.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

// Drives the operation and activity editors the way a user does and compares what reaches the
// database. Qt runs init and cleanup around every data row, and the fixture inserts the same fixed
// numbers every time, so it counts on the database made in init holding no project items yet. Most
// tests fill it through MakeProject, load a form by item number, work its widgets and then read
// the stored rows back. The gauge test only calls rule functions, and the unknown-item test relies
// on the item table being empty.
class TestItemEditors : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closingShiftsTheFollowers_data();
    void closingShiftsTheFollowers();
    void gauge_data();
    void gauge();
    void documentsDeletedOnlyBySysdba_data();
    void documentsDeletedOnlyBySysdba();
    void doneBox_data();
    void doneBox();
    void buttonCaptionsWithCounts_data();
    void buttonCaptionsWithCounts();
    void planAndDeviation();
    void planTypedWrongIsKept_data();
    void planTypedWrongIsKept();
    void readerFindsNothingToTypeInto_data();
    void readerFindsNothingToTypeInto();
    void unknownItemOpensNothing();

private:
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // Rows come back as text in the database's spelling, whatever the German default locale: a
    // null date reads "null" and a plan of 12,5 reads "12.5".
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Project 1 with operation 1 (due iDue) and operation 2 following it
    // (due 20 March), each with one activity (3 and 4).
    void MakeProject(const QString& iDue);
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestItemEditors::init()
{
    // The base class's own setup has to be called by hand, because this slot hides it.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    UN_Project_Form = new TUN_Project_Form();
    // The editors' texts are compared and typed with decimal commas ("8,0", "12,5"), so the German
    // locale must stand before a form is made.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestItemEditors::cleanup()
{
    // Teardown runs against the order of init: the project form goes before the database it was
    // created after.
    delete UN_Project_Form;
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

void TestItemEditors::MakeProject(const QString& iDue)
{
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')");
    // The date is put in together with its quotes because null has to stand unquoted. REFPAR -1
    // marks a top-level operation; the activities below carry their operation's number there
    // instead.
    Exec(QString("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, VORWAR) "
                 "values (1, 1, 1, 1, 'Planung', -1, 1, %1, 5)")
             .arg(iDue.isEmpty() ? "null" : "'" + iDue + "'"));
    // VORPIT 1 is what makes this operation a follower of the first. Its due date is fixed, so the
    // shifts expected in closingShiftsTheFollowers are all counted from 20 March.
    Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, VORPIT) "
         "values (1, 2, 1, 2, 'Bau', -1, 2, '2026-03-20', 1)");
    Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
         "values (1, 3, 1, 3, 'Entwurf', 1, 3)");
    Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
         "values (1, 4, 1, 4, 'Mauern', 2, 4)");
}

void TestItemEditors::closingShiftsTheFollowers_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<QString>("follower");
    // The follower moves by new minus old due date: 7 - 10 = -3 days, so 20 March becomes 17
    // March. The next row is the same sum the other way round, +3 days to 23 March.
    QTest::newRow("10th to 7th: three days earlier") << "2026-03-10" << QDate(2026, 3, 7) << "2026-03-17";
    QTest::newRow("7th to 10th: three days later") << "2026-03-07" << QDate(2026, 3, 10) << "2026-03-23";
    QTest::newRow("unchanged") << "2026-03-10" << QDate(2026, 3, 10) << "2026-03-20";
    // With no old date, or no new one as in the next row, there is no difference to pass on, so
    // the follower keeps 20 March.
    QTest::newRow("a first due date") << "" << QDate(2026, 3, 7) << "2026-03-20";
    QTest::newRow("the due date cleared") << "2026-03-10" << QDate() << "2026-03-20";
}

void TestItemEditors::closingShiftsTheFollowers()
{
    QFETCH(QString, before);
    QFETCH(QDate, after);
    QFETCH(QString, follower);
    MakeProject(before);
    TPJ_EditVORGAN_Form form;
    QVERIFY(form.LoadVORGAN(1, "Planung"));
    QCOMPARE(form.windowTitle(), QString("Vorgang: Planung"));
    form.show();
    // A date edit cannot be empty, so its minimum date stands for "no due date"; the check below
    // expects null in the database for it, not that minimum.
    form.EditERLDAT->setDate(after.isValid() ? after : form.EditERLDAT->minimumDate());
    form.BitBtnOK->click();
    QVERIFY(form.isHidden());
    QCOMPARE(Committed("select ERLDAT from T_PJ00003 where PITNUM = 1"),
             QStringList{after.isValid() ? after.toString(Qt::ISODate) : "null"});
    QCOMPARE(Committed("select ERLDAT from T_PJ00003 where PITNUM = 2"), QStringList{follower});
}

void TestItemEditors::gauge_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QVariant>("warning");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<QString>("light");
    QTest::newRow("2 days left, 5 warning days") << 2 << QVariant(5) << "F" << "*" << "*";
    QTest::newRow("2 days left, no warning days") << 2 << QVariant() << "F" << "+" << "+";
    QTest::newRow("due today") << 0 << QVariant(5) << "F" << "-" << "-";
    // The one row where the two signs part. With missing warning days counted as 0 the light sees
    // -1 day left and shows "-", while the gauge stays at "+".
    QTest::newRow("overdue, no warning days") << -1 << QVariant() << "F" << "+" << "-";
    QTest::newRow("10 days left") << 10 << QVariant(5) << "F" << "+" << "+";
    QTest::newRow("done") << -1 << QVariant(5) << "T" << "+" << "+";
}

// The editor's gauge waits for warning days; the trees' light counts
// missing ones as 0.
void TestItemEditors::gauge()
{
    QFETCH(int, days);
    QFETCH(QVariant, warning);
    QFETCH(QString, done);
    QFETCH(QString, gauge);
    QFETCH(QString, light);
    const QDate today(2026, 3, 1);
    // The light is not given the done flag, so a finished item can reach it only through this
    // value. The fixed day keeps the rows independent of the date the test runs on.
    const std::optional<int> remaining = ItemRemainingDays(today.addDays(days), done, today);
    QCOMPARE(OperationGaugeSign(remaining, warning, done), gauge);
    QCOMPARE(ItemTrafficLight(remaining, warning), light);
}

void TestItemEditors::documentsDeletedOnlyBySysdba_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("left");
    QTest::newRow("SYSDBA") << "SYSDBA" << QStringList{"Wirklich löschen?"} << "0";
    // The queued Yes must not matter here: the refusal is the only message expected, with no
    // question before or after it.
    QTest::newRow("another user") << "ANNA" << QStringList{QString::fromUtf8("Löschen nur als \"SYSDBA\" möglich.")}
                                  << "1";
}

void TestItemEditors::documentsDeletedOnlyBySysdba()
{
    QFETCH(QString, user);
    QFETCH(QStringList, messages);
    QFETCH(QString, left);
    MakeProject("2026-03-10");
    Exec("insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, REFTYP, REFNUM, RTY_02, RNU_02, VERTRA) "
         "values (1, 1, 'INF', 'Angebot', 'PRJ', 1, 'VOR', 1, 'F')");
    // This document belongs to the same project and differs in RNU_02, the operation it hangs on.
    // It must be neither listed nor deleted, which would show if the editor chose documents by
    // project alone.
    Exec("insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, REFTYP, REFNUM, RTY_02, RNU_02, VERTRA) "
         "values (1, 2, 'INF', 'Anderer Vorgang', 'PRJ', 1, 'VOR', 2, 'F')");
    TPJ_EditVORGAN_Form form;
    QVERIFY(form.LoadVORGAN(1, QString()));
    QCOMPARE(form.GridDocumentView->model()->rowCount(), 1);
    // Switched only after loading, so the outcome depends on the user at the moment of deleting,
    // not on who opened the form.
    MainConnector.User = user;
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        form.DeleteDocuments();
        QCOMPARE(boxes.Texts, messages);
    }
    QCOMPARE(Committed("select count(*) from T_DK00001 where DOKNUM = 1"), QStringList{left});
    QCOMPARE(Committed("select count(*) from T_DK00001 where DOKNUM = 2"), QStringList{"1"});
    MainConnector.User = "SYSDBA";
    form.close();
}

void TestItemEditors::doneBox_data()
{
    QTest::addColumn<QString>("rule");        // VORERL of the activity's operation
    QTest::addColumn<QString>("predecessor"); // ISERLE of the operation it waits for
    QTest::addColumn<QString>("activity");    // ISERLE of the activity
    QTest::addColumn<bool>("enabled");
    // Only this combination locks the box: rule set, predecessor open, activity open. A done
    // activity stays enabled in the next row, so its tick can still be taken back.
    QTest::newRow("open predecessor must be done, open activity") << "T" << "F" << "F" << false;
    QTest::newRow("open predecessor must be done, done activity") << "T" << "F" << "T" << true;
    QTest::newRow("predecessor done") << "T" << "T" << "F" << true;
    QTest::newRow("no rule") << "F" << "F" << "F" << true;
}

void TestItemEditors::doneBox()
{
    QFETCH(QString, rule);
    QFETCH(QString, predecessor);
    QFETCH(QString, activity);
    QFETCH(bool, enabled);
    MakeProject("2026-03-10");
    Exec(QString("update T_PJ00003 set VORERL = '%1' where PITNUM = 2").arg(rule));
    // The predecessor's state is set on activity 3, the only one below operation 1, since an
    // operation's done state follows its activities.
    Exec(QString("update T_PJ00003 set ISERLE = '%1' where PITNUM = 3").arg(predecessor));
    Exec(QString("update T_PJ00003 set ISERLE = '%1' where PITNUM = 4").arg(activity));
    TPJ_EditTAETIG_Form form;
    QVERIFY(form.LoadTAETIG(4, false, "Mauern"));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Tätigkeit: Mauern"));
    QCOMPARE(form.CheckISERLE->isEnabled(), enabled);
    // isVisibleTo is asked because the form has not been shown yet; isVisible would be false for
    // every child.
    QCOMPARE(form.LabelPredecessor->isVisibleTo(&form), !enabled);
    if (enabled) {
        // Ticked or unticked, it is stored on closing and the operation follows.
        form.show();
        form.CheckISERLE->click();
        form.BitBtnOK->click();
        const QString now = activity == "T" ? "F" : "T";
        QCOMPARE(Committed("select ISERLE from T_PJ00003 where PITNUM = 4"), QStringList{now});
        QCOMPARE(Committed("select ISERLE from T_PJ00003 where PITNUM = 2"), QStringList{now});
    }
}

void TestItemEditors::buttonCaptionsWithCounts_data()
{
    QTest::addColumn<bool>("noDates");
    QTest::newRow("from the items tree") << false;
    QTest::newRow("from a to-do") << true;
}

void TestItemEditors::buttonCaptionsWithCounts()
{
    QFETCH(bool, noDates);
    MakeProject("2026-03-10");
    // One count above zero and one of zero cover both captions: the number in brackets appears
    // only when there is something to count.
    Exec("update T_PJ00003 set ANZTER = 2, ANZAUF = 0 where PITNUM = 3");
    TPJ_EditTAETIG_Form form;
    QVERIFY(form.LoadTAETIG(3, noDates, QString()));
    QCOMPARE(form.ButtonTermine->text(), QString("Termine (2)"));
    QCOMPARE(form.ButtonAufgaben->text(), QString("Aufgaben"));
    QCOMPARE(form.ButtonTermine->isEnabled(), !noDates);
    QCOMPARE(form.ButtonAufgaben->isEnabled(), !noDates);
    QVERIFY(form.ButtonZeiterfassung->isEnabled());
}

// Plan 8 hours and 10 booked: 2 more, 25 %; plan costs 0 and 50 booked: 0 %.
void TestItemEditors::planAndDeviation()
{
    MakeProject("2026-03-10");
    Exec("update T_PJ00003 set PLN_ZEISTD = 8, IST_ZEISTD = 10, PLN_LFDKOS = 0, IST_LFDKOS = 50 where PITNUM = 3");
    TPJ_EditTAETIG_Form form;
    QVERIFY(form.LoadTAETIG(3, false, QString()));
    QCOMPARE(form.Measures.size(), 2);
    const TMeasureRow& hours = form.Measures[0];
    const TMeasureRow& costs = form.Measures[1];
    QCOMPARE(hours.PlanEdit->text(), QString("8,0"));
    QCOMPARE(hours.Labels[2]->text(), QString("2,0 Std"));
    QCOMPARE(hours.Bar->Percent(), Money::FromInt(25));
    QCOMPARE(costs.Labels[2]->text(), QString("50"));
    // There is no percentage of a plan of 0, so the bar stays at 0 although the deviation of 50 is
    // shown beside it.
    QCOMPARE(costs.Bar->Percent(), Money());
    // A new plan goes to the database and the deviation follows.
    form.show();
    hours.PlanEdit->setFocus();
    // Selecting everything makes the typed text replace "8,0" instead of being inserted into it.
    hours.PlanEdit->selectAll();
    QTest::keyClicks(hours.PlanEdit, "12,5");
    QTest::keyClick(hours.PlanEdit, Qt::Key_Return);
    QCOMPARE(Committed("select PLN_ZEISTD from T_PJ00003 where PITNUM = 3"), QStringList{"12.5"});
    // Booked minus new plan: 10 - 12,5 = -2,5. Return alone stored the plan and refreshed the
    // label; the form is still open.
    QCOMPARE(form.Measures[0].Labels[2]->text(), QString("-2,5 Std"));
    // The operation sums its activity.
    QCOMPARE(Committed("select PLN_ZEISTD from T_PJ00003 where PITNUM = 1"), QStringList{"12.5"});
    form.close();
}

void TestItemEditors::planTypedWrongIsKept_data()
{
    QTest::addColumn<int>("row"); // 0 hours, 1 costs
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no number") << 0 << "acht" << QString::fromUtf8("'acht' ist kein gültiger Wert für das Feld 'Stunden'.");
    QTest::newRow("negative hours") << 0 << "-10" << QString::fromUtf8("Der Plan für 'Stunden' darf nicht negativ sein.");
    QTest::newRow("negative costs") << 1 << "-1"
                                    << QString::fromUtf8("Der Plan für 'Lfd. Kosten' darf nicht negativ sein.");
}

void TestItemEditors::planTypedWrongIsKept()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MakeProject("2026-03-10");
    TPJ_EditTAETIG_Form form;
    QVERIFY(form.LoadTAETIG(3, false, QString()));
    form.show();
    QLineEdit* plan = form.Measures[row].PlanEdit;
    plan->setFocus();
    plan->selectAll();
    QTest::keyClicks(plan, typed);
    // Must exist before Return is pressed, because the refusal box opens during that key press.
    KcTest::BoxAnswerer boxes;
    QTest::keyClick(plan, Qt::Key_Return);
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(plan->text(), typed);
    // Both plans are read in one string, so a wrong entry in either row of the editor may touch
    // neither column.
    QCOMPARE(Committed("select PLN_ZEISTD || '/' || PLN_LFDKOS from T_PJ00003 where PITNUM = 3"),
             QStringList{"0.00/0.00"});
}

void TestItemEditors::readerFindsNothingToTypeInto_data()
{
    QTest::addColumn<bool>("operation");
    QTest::newRow("operation") << true;
    QTest::newRow("activity") << false;
}

// A user who may only read the items opens an operation or an activity and
// finds no field of any tab to type into or change (the chart colour, the
// responsible user's button, the notes and their tool bar included).
void TestItemEditors::readerFindsNothingToTypeInto()
{
    QFETCH(bool, operation);
    MakeProject("2026-03-10");
    // Reading rights plus the one procedure, and no insert, update or delete. They are granted
    // before the connection changes to the reader.
    for (const char* grant : {"select on T_PJ00001", "select on T_PJ00003", "select on T_DK00001",
                              "select on T_PJ00030", "execute on procedure P_PJ00003E"})
        Exec(QString("grant %1 to KC_READER").arg(grant));
    // Declared before the form, so the form is destroyed first, while this object still exists.
    const KcTest::ConnectedAs reader(*m_db, "KC_READER");
    std::unique_ptr<TPJ_ItemEdit_Form> form;
    if (operation) {
        auto* f = new TPJ_EditVORGAN_Form;
        // The form is owned before loading is checked: a failing QVERIFY returns from the test at
        // once, and the form is still deleted.
        form.reset(f);
        QVERIFY(f->LoadVORGAN(1, "Planung"));
    } else {
        auto* f = new TPJ_EditTAETIG_Form;
        form.reset(f);
        QVERIFY(f->LoadTAETIG(3, false, "Entwurf"));
    }
    form->show();
    QCOMPARE(KcTest::ChangeableFields(form.get()), QStringList());
    form->close();
}

void TestItemEditors::unknownItemOpensNothing()
{
    // Nothing answers a dialog here, so the call has to return Cancelled by itself when the item
    // is not found. The count afterwards shows that no item was created under the unknown number.
    QCOMPARE(EditProjectOperation(nullptr, 4711, "x"), int(DialogResult::Cancelled));
    QCOMPARE(EditProjectActivity(nullptr, 4711, true, "x"), int(DialogResult::Cancelled));
    QCOMPARE(Committed("select count(*) from T_PJ00003"), QStringList{"0"});
}

KC_TEST_MAIN(TestItemEditors)
#include "tst_itemeditors.moc"

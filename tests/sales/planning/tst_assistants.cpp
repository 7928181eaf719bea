// The planning assistants against a real database: every assistant's checks
// in their order with their messages, the invoice assistant's twelve fiscal
// months, a plan the user may not write skipped while the others run, a
// failing procedure that leaves every plan as it was, copying and mixing
// through the windows, and the hub opened through the program's
// registration.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_Assistant.h"
#include "sales/planning/FI_AssistantDialogs.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_PlanPickers.h"
#include "sales/planning/FI_Registration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Planning;

// QtTest keeps the columns of a data table as QVariant, so addColumn and QFETCH work on these two
// types only once they are declared as metatypes.
Q_DECLARE_METATYPE(Planning::TAssistant)
Q_DECLARE_METATYPE(Planning::TAssistantInput)

class TestAssistants : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around every test function and every data row, so no test sees
    // the rows, grants or triggers of another.
    void init();
    void cleanup();
    void checksInOrder_data();
    void checksInOrder();
    void invoiceMonthsAreTwelve();
    void readOnlyPlanSkipped();
    void failingProcedureChangesNothing();
    void copyAndMixThroughTheWindows();
    void costTreeCopiedWithItsParents();
    void hubOpensCalcForAllPlans();

private:
    // One string per row, its columns joined by "|", as in "5|100|100".
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // One row of each plan in state 1 of 2026.
    void FillPlans();
    // Made new in init and dropped in cleanup. The windows of the tests are locals or closed
    // before that, so they are gone when the database goes.
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestAssistants::init()
{
    // This slot stands in place of the base class's init, so the base's preparation has to be
    // called by hand, before the database is made.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The codes the tests choose in the windows have to exist first: the states 1 to 3, the years
    // 2026 and 2027, the address 5 of the turnover plan and the invoices, and account 1 of the
    // cost plan.
    for (const char* sql : {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
                            "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 2, 'Ist')",
                            "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 3, 'Mix')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2027')",
                            "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 5, 'Kunde')",
                            "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4000', 'Miete')"})
        Exec(QString::fromUtf8(sql));
}

void TestAssistants::cleanup() { m_db.reset(); }

void TestAssistants::FillPlans()
{
    // The amounts 10, 20 and 30 differ so that a value found after a copy tells which plan it came
    // from. Only month 1 is filled, and no row gets a calculation method here.
    for (const char* sql : {"insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, ADRNUM, MON_01) values (1, 1, '2026', 5, 10)",
                            "insert into T_FI00020 (MANDAT, ZUSTAN, GSJAHR, SYSUSR, PER_01) values (1, 1, '2026', 'U', 20)",
                            "insert into T_FI00030 (MANDAT, ZUSTAN, GSJAHR, KONTEN, MON_01) values (1, 1, '2026', 1, 30)"})
        Exec(QString::fromUtf8(sql));
}

void TestAssistants::checksInOrder_data()
{
    QTest::addColumn<TAssistant>("assistant");
    QTest::addColumn<TAssistantInput>("input");
    QTest::addColumn<QString>("message");
    // The inputs build on one another: nothing at all, then one plan ticked, then state and year
    // as well. Each row below takes its own copy at the moment it is written, so changing an input
    // afterwards leaves the earlier rows as they are.
    TAssistantInput none;
    TAssistantInput planOnly;
    planOnly.Turnover = true;
    TAssistantInput ready = planOnly;
    ready.ZUSTAN = 1;
    ready.GSJAHR = "2026";
    const QString missing = "Es wurden nicht alle Parameter gesetzt.";
    // Here both the plan and the state are missing. That the message about the plan comes back
    // fixes the order: the plan boxes are checked before the parameters.
    QTest::newRow("calc: no plan before no state") << TAssistant::Calc << none << "Nichts zum Rechnen ausgewählt.";
    QTest::newRow("calc: no state") << TAssistant::Calc << planOnly << missing;
    QTest::newRow("calc: ready") << TAssistant::Calc << ready << "";
    // The messages are compared letter by letter, and those of Delete and Clear differ in one
    // capital, so they can't share a constant.
    QTest::newRow("delete: no plan") << TAssistant::Delete << none << "Nichts zum löschen ausgewählt.";
    // The lambda empties the year in a copy, so that "ready" stays complete for the rows after it.
    QTest::newRow("delete: no year") << TAssistant::Delete << [&] { auto i = ready; i.GSJAHR.clear(); return i; }() << missing;
    QTest::newRow("clear: no plan") << TAssistant::Clear << none << "Nichts zum Löschen ausgewählt.";
    QTest::newRow("clear: ready") << TAssistant::Clear << ready << "";
    TAssistantInput copy = planOnly;
    copy.BAS_ZUSTAN = 1;
    copy.BAS_GSJAHR = "2026";
    copy.ZIE_ZUSTAN = 1;
    QTest::newRow("copy: no plan") << TAssistant::Copy << TAssistantInput{} << "Nichts zum Kopieren ausgewählt.";
    QTest::newRow("copy: no target year") << TAssistant::Copy << copy << missing;
    // State 1 of 2026 onto state 1 of 2026 would copy a plan onto itself and is refused. With 2027
    // below, the equal state alone is no obstacle: it takes both state and year to be the same.
    copy.ZIE_GSJAHR = "2026";
    QTest::newRow("copy: same state and year") << TAssistant::Copy << copy << "Basis und Ziel gleich.";
    copy.ZIE_GSJAHR = "2027";
    QTest::newRow("copy: same state, other year") << TAssistant::Copy << copy << "";
    TAssistantInput mix = planOnly;
    mix.ZUST_A = 1;
    mix.ZUST_B = 2;
    mix.GSJAHR = "2026";
    QTest::newRow("mix: no plan") << TAssistant::Mix << TAssistantInput{} << "Nichts zum Anlegen ausgewählt.";
    QTest::newRow("mix: no target") << TAssistant::Mix << mix << missing;
    // The target may be neither of the two sources. 1 is already state A, so it is refused, while
    // 3 differs from both 1 and 2 and passes.
    mix.ZUST_C = 1;
    QTest::newRow("mix: target is state 1") << TAssistant::Mix << mix << "Die Zustände überschneiden sich.";
    mix.ZUST_C = 3;
    QTest::newRow("mix: ready") << TAssistant::Mix << mix << "";
    // No plan is ticked in this input, and yet the message is the one about parameters: copying
    // the tree knows no plan boxes and compares nothing but the two years.
    TAssistantInput tree;
    tree.BAS_GSJAHR = "2026";
    QTest::newRow("tree: no target") << TAssistant::CopyTree << tree << missing;
    tree.ZIE_GSJAHR = "2026";
    QTest::newRow("tree: same year") << TAssistant::CopyTree << tree << "Basis und Ziel gleich.";
    TAssistantInput invoice;
    invoice.ZUSTAN = 1;
    invoice.GSJAHR = "2026";
    // 1 January 1901 counts as a date not yet entered, although it is a valid QDate. The check
    // therefore answers with the message for missing parameters.
    invoice.STRDAT = QDate(1901, 1, 1);
    QTest::newRow("invoice: start 1901") << TAssistant::Invoice << invoice << missing;
    invoice.STRDAT = QDate(2026, 1, 1);
    QTest::newRow("invoice: ready, no plan box needed") << TAssistant::Invoice << invoice << "";
}

void TestAssistants::checksInOrder()
{
    QFETCH(TAssistant, assistant);
    QFETCH(TAssistantInput, input);
    QFETCH(QString, message);
    // An empty message means the assistant may run. Since one message comes back at a time, the
    // rows with several things missing show which check is first.
    QCOMPARE(CheckAssistant(assistant, input), message);
}

void TestAssistants::invoiceMonthsAreTwelve()
{
    // Any day is moved back to the first of its month. The end is the day before the same date a
    // year later: 1 March 2025 gives 1 March 2026 less one day, 28 February 2026.
    QCOMPARE(InvoiceStartDate(QDate(2025, 3, 15)), QDate(2025, 3, 1));
    QCOMPARE(InvoiceEndDate(QDate(2025, 3, 1)), QDate(2026, 2, 28));
    QCOMPARE(InvoiceEndDate(QDate(2024, 1, 1)), QDate(2024, 12, 31));
    // A typed 15 March becomes the first; the procedure gets twelve months:
    // an invoice of the last day is fiscal month 12, one of the day after
    // is left out.
    for (const char* sql : {"insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
                            "values (1, 1, 'REC', 'VER', 'REC_OFF', '2026-02-28', 100, 5)",
                            "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
                            "values (1, 2, 'REC', 'VER', 'REC_OFF', '2026-03-01', 50, 5)"})
        Exec(QString::fromUtf8(sql));
    TFI_AssistantInvoice_Form assistant;
    Planning::ChooseCode(assistant.EditZUSTAN, 1);
    Planning::ChooseCode(assistant.EditGSJAHR, "2026");
    // The window corrects the date as soon as it is set, before any run, so the user sees the
    // month that will be used.
    assistant.EditSTRDAT->setDate(QDate(2025, 3, 15));
    QCOMPARE(assistant.EditSTRDAT->date(), QDate(2025, 3, 1));
    // The answerer has to exist before RunClick, because a message box is modal and would
    // otherwise wait for a click that never comes.
    KcTest::BoxAnswerer boxes;
    QVERIFY(assistant.RunClick());
    QCOMPARE(boxes.Texts.last(), QString("Fertig"));
    // Counted from March 2025, February 2026 is month 12, so the 100 stand in MON_12. The running
    // total KUM_12 shows that the second invoice is in no month at all: with it the total would be
    // 150.
    QCOMPARE(Rows("select ADRNUM, MON_12, KUM_12 from T_FI00010 where ZUSTAN = 1 and GSJAHR = '2026'"),
             QStringList{"5|100|100"});
}

void TestAssistants::readOnlyPlanSkipped()
{
    FillPlans();
    // A user who may change the turnover and cost plans, but only read the
    // personnel costs.
    for (const char* sql : {"grant select on T_ST00600 to KC_PLANNER", "grant select on T_ST00010 to KC_PLANNER",
                            "grant select, insert, update, delete on T_FI00010 to KC_PLANNER",
                            "grant select, insert, update, delete on T_FI00030 to KC_PLANNER",
                            "grant select on T_FI00020 to KC_PLANNER",
                            "grant execute on procedure P_FI00010C to KC_PLANNER",
                            "grant execute on procedure P_FI00020C to KC_PLANNER",
                            "grant execute on procedure P_FI00030C to KC_PLANNER"})
        Exec(QString::fromUtf8(sql));
    {
        // The braces end the window first and then the planner, in reverse order of declaration,
        // so the counts below are read after both are gone.
        const KcTest::ConnectedAs planner(*m_db, QStringLiteral("KC_PLANNER"));
        // No plan box is ticked by the test. That two plans are emptied and the third is reported
        // shows that the window starts with all three chosen.
        TFI_AssistantDelete_Form assistant;
        Planning::ChooseCode(assistant.EditZUSTAN, 1);
        Planning::ChooseCode(assistant.EditGSJAHR, "2026");
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        // A skipped plan is no failure: RunClick still returns true and the run ends with
        // "Fertig".
        QVERIFY(assistant.RunClick());
        // The refusal stands between the question and the end, once, for the one plan that may not
        // be written.
        QCOMPARE(boxes.Texts, (QStringList{"Wirklich löschen?", "Sie haben keine Berechtigung.", "Fertig"}));
    }
    QCOMPARE(Rows("select count(*) from T_FI00010"), QStringList{"0"});
    // The planner may execute all three procedures, so it is the missing write rights on the table
    // T_FI00020 that keep this row.
    QCOMPARE(Rows("select count(*) from T_FI00020"), QStringList{"1"});
    QCOMPARE(Rows("select count(*) from T_FI00030"), QStringList{"0"});
}

void TestAssistants::failingProcedureChangesNothing()
{
    FillPlans();
    // The cost plan's deletion fails after the two others ran.
    Exec("create exception E_TEST_COST 'Kosten gesperrt'");
    // The trigger names the exception, which therefore has to be created before it. It fires
    // before the row is deleted and so makes the cost plan's procedure fail from within the
    // database.
    Exec("create trigger TR_TEST_COST for T_FI00030 before delete as begin exception E_TEST_COST; end");
    TFI_AssistantDelete_Form assistant;
    Planning::ChooseCode(assistant.EditZUSTAN, 1);
    Planning::ChooseCode(assistant.EditGSJAHR, "2026");
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    QVERIFY(!assistant.RunClick());
    // Two boxes, the question and the failure. There is no "Fertig" after a failed run.
    QCOMPARE(boxes.Texts.size(), 2);
    QVERIFY2(boxes.Texts.last().startsWith("Die Planung \"Kosten\" wurde nicht ausgeführt. Es wurde nichts geändert."),
             qPrintable(boxes.Texts.last()));
    // The database's own text is looked for anywhere in the message, since what surrounds it is
    // not fixed here.
    QVERIFY(boxes.Texts.last().contains("Kosten gesperrt"));
    // The turnover and personnel rows had already been deleted when the cost plan failed. A count
    // of 1 in each table shows that these deletions were taken back too.
    for (const char* table : {"T_FI00010", "T_FI00020", "T_FI00030"})
        QCOMPARE(Rows(QString("select count(*) from %1").arg(table)), QStringList{"1"});
    // The transaction goes on: a later run works.
    Exec("drop trigger TR_TEST_COST");
    // The same window runs again with its state and year still chosen. Only the collected texts
    // are emptied.
    boxes.Texts.clear();
    QVERIFY(assistant.RunClick());
    QCOMPARE(Rows("select count(*) from T_FI00030"), QStringList{"0"});
}

void TestAssistants::copyAndMixThroughTheWindows()
{
    FillPlans();
    // "Ist" gets 70 in month 1 and 80 in month 12. With the 10 that "Plan" has in month 1, every
    // month checked after mixing tells its source.
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, ADRNUM, MON_01, MON_12) values (1, 2, '2026', 5, 70, 80)");
    {
        // The plan to the next year.
        TFI_AssistantCopy_Form copy;
        Planning::ChooseCode(copy.EditBAS_ZUSTAN, 1);
        Planning::ChooseCode(copy.EditBAS_GSJAHR, "2026");
        Planning::ChooseCode(copy.EditZIE_ZUSTAN, 1);
        Planning::ChooseCode(copy.EditZIE_GSJAHR, "2027");
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QVERIFY(copy.RunClick());
    }
    QCOMPARE(Rows("select MON_01 from T_FI00010 where ZUSTAN = 1 and GSJAHR = '2027'"), QStringList{"10"});
    QCOMPARE(Rows("select MON_01 from T_FI00030 where ZUSTAN = 1 and GSJAHR = '2027'"), QStringList{"30"});
    {
        // Months 1..3 of "Plan", the rest of "Ist", into "Mix".
        TFI_AssistantMix_Form mix;
        // The split boxes are compared with the positions of the month buttons, so the window is
        // shown first to have its layout done.
        mix.show();
        // Month 6 is the split of a window for which no choice has been kept yet.
        QCOMPARE(mix.Month(), 6);
        mix.CheckTurnover->setChecked(true);
        Planning::ChooseCode(mix.EditZUST_A, 1);
        Planning::ChooseCode(mix.EditZUST_B, 2);
        Planning::ChooseCode(mix.EditZUST_C, 3);
        Planning::ChooseCode(mix.EditGSJAHR, "2026");
        // The list counts from 0, so at(2) is the button of month 3: state A gives months 1 to 3
        // and state B months 4 to 12.
        mix.MonthButtons.at(2)->click();
        QCOMPARE(mix.SplitBoxA().right(), mix.MonthButtons.at(2)->geometry().right());
        // The boxes overlap a little: if A ends at pixel 100, B begins at 97, and the columns 97
        // to 100 belong to both. The border moves with the chosen button, while B's right edge
        // stays at month 12.
        QCOMPARE(mix.SplitBoxB().left(), mix.SplitBoxA().right() - 3);
        QCOMPARE(mix.SplitBoxB().right(), mix.MonthButtons.at(11)->geometry().right());
        QCOMPARE(mix.SplitTextA(), QString("Plan"));
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QVERIFY(mix.RunClick());
        mix.close();
    }
    // Month 1 is the 10 of "Plan" and not the 70 of "Ist"; month 12 is the 80 of "Ist". Swapped
    // sources would show at once in the first value.
    QCOMPARE(Rows("select MON_01, MON_12 from T_FI00010 where ZUSTAN = 3 and GSJAHR = '2026'"), QStringList{"10|80"});
    // The month chosen is kept for the next time.
    TFI_AssistantMix_Form again;
    QCOMPARE(again.Month(), 3);
}

void TestAssistants::costTreeCopiedWithItsParents()
{
    // The base year has a consolidation with an account below it, PARENT naming the IDENTI of the
    // node above and -1 marking the top. The target year has an account 9 that must be gone
    // afterwards.
    for (const char* sql : {"insert into T_FI00040 (MANDAT, GSJAHR, IDENTI, PARENT, REFTYP, REFNUM) values (1, '2026', 1, -1, 'VER', 1)",
                            "insert into T_FI00040 (MANDAT, GSJAHR, IDENTI, PARENT, REFTYP, REFNUM) values (1, '2026', 2, 1, 'KON', 1)",
                            "insert into T_FI00040 (MANDAT, GSJAHR, IDENTI, PARENT, REFTYP, REFNUM) values (1, '2027', 3, -1, 'KON', 9)"})
        Exec(QString::fromUtf8(sql));
    TFI_AssistantCopyTree_Form tree;
    tree.show();
    Planning::ChooseCode(tree.EditBAS_GSJAHR, "2026");
    Planning::ChooseCode(tree.EditZIE_GSJAHR, "2027");
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QVERIFY(tree.RunClick());
        QCOMPARE(boxes.Texts, (QStringList{"Wirklich kopieren? Das Ziel wird durch die Basis komplett ersetzt.", "Fertig"}));
    }
    // The target's tree is replaced; each copy keeps its parent.
    QCOMPARE(Rows("select C.REFTYP, C.REFNUM, coalesce(P.REFTYP, '-') from T_FI00040 C left join T_FI00040 P "
                  "on P.MANDAT = C.MANDAT and P.IDENTI = C.PARENT where C.GSJAHR = '2027' order by C.IDENTI"),
             (QStringList{"VER|1|-", "KON|1|VER"}));
    // The base is only read, so its two nodes are still there.
    QCOMPARE(Rows("select count(*) from T_FI00040 where GSJAHR = '2026'"), QStringList{"2"});
    // Two nodes in each of two years give four different numbers. Had the copies taken over the
    // IDENTI of their originals, the count would be 2.
    QCOMPARE(Rows("select count(distinct IDENTI) from T_FI00040"), QStringList{"4"});
    // Esc closes it too.
    QTest::keyClick(&tree, Qt::Key_Escape);
    QVERIFY(!tree.isVisible());
}

void TestAssistants::hubOpensCalcForAllPlans()
{
    FillPlans();
    // Method 1 with a fixed monthly value of 5. The calculation has to write the 5 into month 12,
    // which was left empty when the plans were filled.
    Exec("update T_FI00010 set METHOD = 1, FIXMON = 5");
    KcTest::WorkingWindowHost host(RegisterPlanning, {QStringLiteral("FI_TurnoverList"), QStringLiteral("FI_Assistant")});
    auto* hub = host.Open<TFI_Assistant_Form>(QStringLiteral("FI_Assistant"));
    QVERIFY(hub);
    QStringList ticked;
    QStringList reports;
    // The click below opens a modal dialog and returns only when it is closed, so the steps inside
    // it are queued beforehand and run in the dialog's own event loop. The results are kept in the
    // two lists and compared afterwards, because a failing comparison in here would leave just the
    // lambda and not the test.
    QTimer::singleShot(0, [&] {
        auto* calc = qobject_cast<TFI_AssistantCalc_Form*>(QApplication::activeModalWidget());
        QVERIFY(calc);
        for (QCheckBox* box : {calc->CheckTurnover, calc->CheckUser, calc->CheckCost})
            if (box->isChecked())
                ticked << box->objectName();
        Planning::ChooseCode(calc->EditZUSTAN, 1);
        Planning::ChooseCode(calc->EditGSJAHR, "2026");
        KcTest::BoxAnswerer boxes;
        calc->RunClick();
        reports = boxes.Texts;
        // Without this key the dialog would stay open and the click would not return.
        QTest::keyClick(calc, Qt::Key_Escape);
    });
    hub->ButtonCalc->click();
    QCOMPARE(ticked, (QStringList{"CheckTurnover", "CheckUser", "CheckCost"}));
    // Only the turnover row was given a method. The other two plans are run as well, but have
    // nothing to calculate and report 0.
    QCOMPARE(reports, QStringList{"Berechnet\n\nUmsätze: 1\nMitarbeiter: 0\nKonten: 0"});
    QCOMPARE(Rows("select MON_12 from T_FI00010"), QStringList{"5"});
    hub->close();
}

KC_TEST_MAIN(TestAssistants)
#include "tst_assistants.moc"

// The turnover plan against a real database: adding addresses as rows with
// the count of those already there, the presets from the filter items, the
// row editor's choice of season profiles and its calculation, and the list
// opened through the program's registration with its name search.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "core/util/Money.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_Assistant.h"
#include "sales/planning/FI_AssistantDialogs.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_PlanPickers.h"
#include "sales/planning/FI_Registration.h"
#include "sales/planning/FI_TurnoverAdd.h"
#include "sales/planning/FI_TurnoverEdit.h"
#include "sales/planning/FI_TurnoverList.h"
#include "toolkit/filter/Global_Filter.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// Drives the turnover plan from the single dialogs up to a whole planning year. The smaller tests
// insert their own plan rows, operate one form and compare the committed rows with what it shows.
// The last test chains the list, the add dialog, the row editor and the copy and mix assistants,
// each step building on the rows the one before has left. All of them rest on the codes and the
// three addresses that init() inserts into a database made anew for each test and data row. Modal
// dialogs are handled by OnNextDialog(), which must be called before the action that opens them.
class TestTurnover : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addingCountsPresentAddresses_data();
    void addingCountsPresentAddresses();
    void presetsOnlyForOneValue_data();
    void presetsOnlyForOneValue();
    void profileChoiceOffersActiveAndTheOneInUse();
    void editorStoresAndCalculates();
    void listSearchesNamesAsParameter();
    void planAYearAsANewUser();

private:
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Commits at once, because other transactions, such as those of a form, see only committed
    // rows.
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestTurnover::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The base stock of the tests: one status, one year, one business area and the addresses 5, 6
    // and 7. Address 7 has no company name, only a first and last name; the doubled apostrophe is
    // SQL's way of writing O'Neil, which the name search looks for.
    for (const char* sql :
         {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
          "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
          "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')",
          "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 5, 'Alpha GmbH')",
          "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 6, 'Beta AG')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM) values (1, 7, 'Ann', 'O''Neil')"})
        Exec(QString::fromUtf8(sql));
}

void TestTurnover::cleanup() { m_db.reset(); }

void TestTurnover::addingCountsPresentAddresses_data()
{
    QTest::addColumn<QList<int>>("selected"); // the focused row when empty
    QTest::addColumn<int>("area");
    QTest::addColumn<QStringList>("rows");    // the plan's addresses afterwards
    QTest::addColumn<QStringList>("messages");
    // Address 6 is in the plan beforehand, so of the three selected two are inserted and one is
    // counted as present.
    QTest::newRow("three selected, one there") << QList<int>{5, 6, 7} << 1 << QStringList{"5", "6", "7"}
                                               << QStringList{"2 Adresse(n) eingefügt.\n1 Adresse(n) bereits vorhanden."};
    // The test puts the focus on address 7, which is added alone. As nothing was there already, no
    // message appears.
    QTest::newRow("none selected adds the focused") << QList<int>{} << 1 << QStringList{"6", "7"} << QStringList{};
    // -1 leaves the business area unset. The insert is then refused as a whole, and only the
    // earlier address 6 remains.
    QTest::newRow("no business area") << QList<int>{5, 7} << -1 << QStringList{"6"}
                                      << QStringList{"Es wurden nicht alle Parameter gesetzt."};
}

void TestTurnover::addingCountsPresentAddresses()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, area);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    // The address already present: it has the same status, year and business area that the dialog
    // is given in the complete cases.
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', 1, 6)");
    TFI_TurnoverAdd_Form dialog;
    dialog.LoadTurnover(1, "2026", area);
    dialog.show();
    QCOMPARE(dialog.T_AD00001->RecordCount(), 3);
    auto* model = dialog.Grid1View->model();
    // The column position is looked up once, since RowValue() takes an index and not a field name.
    const int number = dialog.T_AD00001->FieldByName("ADRNUM")->Index();
    // The row number serves both the grid model and the dataset, so the two must be in the same
    // order for the right address to be marked.
    for (int row = 0; row < model->rowCount(); ++row) {
        const int adrnum = dialog.T_AD00001->RowValue(row, number).toInt();
        // Select adds to the selection instead of replacing it, and Rows extends it to the whole
        // line, so several addresses can gather over the loop.
        if (selected.contains(adrnum))
            dialog.Grid1View->selectionModel()->select(model->index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Only the focus is placed here, on an address that is not in the plan yet; with address 6
        // nothing new would be added.
        if (selected.isEmpty() && adrnum == 7)
            dialog.Grid1View->setCurrentIndex(model->index(row, 0));
    }
    KcTest::BoxAnswerer boxes;
    dialog.ButtonInsert->click();
    // The comparison covers the silent case too: an empty list means that no box came up.
    QCOMPARE(boxes.Texts, messages);
    QCOMPARE(Rows("select ADRNUM from T_FI00010 where ZUSTAN = 1 and GSJAHR = '2026' order by ADRNUM"), rows);
    // The dialog stays open for more.
    QVERIFY(dialog.isVisible());
}

void TestTurnover::presetsOnlyForOneValue_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("preset"); // empty: none
    QTest::newRow("nothing chosen") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{"2026"} << "2026";
    QTest::newRow("two") << QStringList{"2025", "2026"} << QString();
    // A single value is not enough for a preset: the entry for "no value" also yields none.
    QTest::newRow("without entry") << QStringList{"<null>"} << QString();
}

void TestTurnover::presetsOnlyForOneValue()
{
    QFETCH(QStringList, values);
    QFETCH(QString, preset);
    TTableFilter item;
    item.Values = values;
    // The count is a field of its own and does not follow Values, so it is set along with it.
    item.ValuesCount = int(values.size());
    // value_or() turns a missing result into an empty string, so the empty expectation in the data
    // rows stands for "no preset".
    QCOMPARE(Planning::SingleFilterValue(&item).value_or(QString()), preset);
}

void TestTurnover::profileChoiceOffersActiveAndTheOneInUse()
{
    // Three profiles, of which only 1 is active. The plan row uses the inactive 2, and the
    // inactive 3 is used nowhere.
    for (const char* sql : {"insert into T_FI00001 (MANDAT, SAINUM, SAITXT, ISACTI) values (1, 1, 'Sommer', 'T')",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, ISACTI) values (1, 2, 'Alt', 'F')",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, ISACTI) values (1, 3, 'Ganz alt', 'F')",
                            "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, GESBER, ADRNUM, METHOD, SAINUM) "
                            "values (1, 40, 1, '2026', 1, 5, 2, 2)"})
        Exec(QString::fromUtf8(sql));
    TFI_TurnoverEdit_Form editor;
    QVERIFY(editor.LoadTURNUM(40));
    QList<int> offered;
    for (int i = 0; i < editor.EditSAINUM->count(); ++i)
        offered << editor.EditSAINUM->itemData(i).toInt();
    // Besides the entry with -1, the active profile 1 is offered, and 2 because this row already
    // uses it; dropping it would lose the row's choice on display. Profile 3 is neither active nor
    // in use and stays out.
    QCOMPARE(offered, (QList<int>{-1, 1, 2}));
    QCOMPARE(editor.EditSAINUM->currentText(), QString("Alt"));
    // The season tab is the method's; "Werte" comes first while loading.
    QVERIFY(editor.PageControl->isTabVisible(editor.PageControl->indexOf(editor.TabSeason)));
    // METHOD 2 shows the season tab, so the tab of the fixed value has to be hidden.
    QVERIFY(!editor.PageControl->isTabVisible(editor.PageControl->indexOf(editor.TabFix)));
    QCOMPARE(editor.PageControl->currentWidget(), editor.TabData);
    // A row that does not exist opens nothing.
    TFI_TurnoverEdit_Form none;
    QVERIFY(!none.LoadTURNUM(41));
}

void TestTurnover::editorStoresAndCalculates()
{
    // TURNUM is given by hand so that the editor can be loaded by a known number.
    Exec("insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 40, 1, '2026', 1, 5)");
    TFI_TurnoverEdit_Form editor;
    QVERIFY(editor.LoadTURNUM(40));
    editor.show();
    QCOMPARE(editor.EditCALC_NameLayout->text(), QString("Alpha GmbH"));
    // A typed month is stored at once and the running totals follow.
    editor.EditMON.at(1)->setFocus();
    editor.EditMON.at(1)->selectAll();
    QTest::keyClicks(editor.EditMON.at(1), "12,5");
    // The edits count from 0, so index 1 is MON_02. It is the only month with a value, which makes
    // the running total KUM_12 12.5 as well.
    QTest::keyClick(editor.EditMON.at(1), Qt::Key_Return);
    QCOMPARE(Rows("select MON_02, KUM_12 from T_FI00010 where TURNUM = 40"), QStringList{"12.5|12.5"});
    // Read as every editor reads a typed amount: "1.500" is 1500.
    editor.EditMON.at(2)->setFocus();
    editor.EditMON.at(2)->selectAll();
    QTest::keyClicks(editor.EditMON.at(2), "1.500");
    // The point is a thousands separator here and the comma the decimal sign. KUM_12 adds up to
    // 12.5 + 1500 = 1512.5.
    QTest::keyClick(editor.EditMON.at(2), Qt::Key_Return);
    QCOMPARE(Rows("select MON_03, KUM_12 from T_FI00010 where TURNUM = 40"), QStringList{"1500|1512.5"});
    // The fixed monthly value, computed by F12.
    editor.EditMETHOD->setCurrentIndex(editor.EditMETHOD->findData(1));
    QCOMPARE(editor.PageControl->currentWidget(), editor.TabFix);
    editor.EditFIXMON->setFocus();
    QTest::keyClicks(editor.EditFIXMON, "100");
    // F12 comes while the 100 is still being typed, so the calculation has to take over the open
    // entry first; otherwise it would work with the old fixed value.
    QTest::keyClick(&editor, Qt::Key_F12);
    // The calculation overwrites the months typed before: MON_02 goes from 12.5 to 100, and twelve
    // times 100 gives 1200.
    QCOMPARE(Rows("select METHOD, FIXMON, MON_02, KUM_12 from T_FI00010 where TURNUM = 40"),
             QStringList{"1|100|100|1200"});
    // The calculation also leads back to the tab with the months, where its result can be seen.
    QCOMPARE(editor.PageControl->currentWidget(), editor.TabData);
    QCOMPARE(editor.EditMON.at(1)->text(), QString("100"));
    QCOMPARE(editor.EditKUM.at(11)->text(), Money::FromInt(1200).Text(2, QLocale()));
    // Method 0 needs no calculation.
    editor.EditMETHOD->setCurrentIndex(0);
    {
        KcTest::BoxAnswerer boxes;
        editor.ButtonCalc->click();
        QCOMPARE(boxes.Texts, QStringList{"Bei Eingaben nicht notwendig."});
    }
    editor.BitBtnOK->click();
    QCOMPARE(editor.Result(), int(DialogResult::OK));
}

void TestTurnover::listSearchesNamesAsParameter()
{
    // Address 5 has a company name and address 7 a personal one, so the search has one row to find
    // and one to leave out.
    for (const char* sql : {"insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', 1, 5)",
                            "insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 1, '2026', 1, 7)"})
        Exec(QString::fromUtf8(sql));
    KcTest::WorkingWindowHost host(RegisterPlanning, {QStringLiteral("FI_TurnoverList"), QStringLiteral("FI_Assistant")});
    auto* list = host.Open<TFI_TurnoverList_Form>(QStringLiteral("FI_TurnoverList"));
    QVERIFY(list);
    QCOMPARE(list->T_FI00010->RecordCount(), 2);
    // The text reaches the database only as a parameter.
    list->EditNameFilter->setText("o'nei");
    // The search runs on this action. Its text is in lower case and has an apostrophe, so a hit
    // needs a comparison that ignores case and a value that does not break the statement.
    list->findChild<QAction*>("ButtonSearch")->trigger();
    QCOMPARE(list->T_FI00010->RecordCount(), 1);
    QCOMPARE(list->T_FI00010->FieldByName("CALC_NameLayout")->AsString().contains("O'Neil"), true);
    // The statement itself must not contain any of the typed text, in whatever case.
    QVERIFY(!list->T_FI00010->SelectSQL().contains("nei", Qt::CaseInsensitive));
    // Its clear button empties it and reads all again.
    list->findChild<QAction*>("ButtonClear")->trigger();
    QVERIFY(list->EditNameFilter->text().isEmpty());
    QCOMPARE(list->T_FI00010->RecordCount(), 2);
    list->close();
}

// Runs iStep on the modal dialog that the next action opens.
template <class Dialog> void OnNextDialog(const std::function<void(Dialog*)>& iStep)
{
    // The action that follows blocks in the modal dialog's own event loop. The timer is queued
    // beforehand and fires in that loop, when the dialog is already open. iStep is captured by
    // copy because it runs after this function has returned.
    QTimer::singleShot(0, [iStep] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The step has to close the dialog itself, or the action that opened it does not return to
        // the test.
        iStep(dialog);
    });
}

void TestTurnover::planAYearAsANewUser()
{
    // Adds the statuses 2 and 3 and a second year to the stock from init(). The profile's running
    // percentages start with 5, 10, 20 and end with 90, 95, so months 1, 2 and 12 get 5 percent
    // each and month 3 gets 10.
    for (const char* sql : {"insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 2, 'Ist')",
                            "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 3, 'Mix')",
                            "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2027')",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_03, KUM_04, KUM_05, "
                            "KUM_06, KUM_07, KUM_08, KUM_09, KUM_10, KUM_11) "
                            "values (1, 1, 'Sommer', 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95)"})
        Exec(QString::fromUtf8(sql));
    KcTest::WorkingWindowHost host(RegisterPlanning, {QStringLiteral("FI_TurnoverList"), QStringLiteral("FI_Assistant")});
    auto* list = host.Open<TFI_TurnoverList_Form>(QStringLiteral("FI_TurnoverList"));
    QVERIFY(list);
    // Three customers into the plan of 2026.
    OnNextDialog<TFI_TurnoverAdd_Form>([](TFI_TurnoverAdd_Form* add) {
        Planning::ChooseCode(add->EditZUSTAN, 1);
        Planning::ChooseCode(add->EditGSJAHR, "2026");
        Planning::ChooseCode(add->EditGESBER, 1);
        // Selects the three addresses from init(). None is in the plan yet, so no box about
        // addresses already present is expected.
        add->Grid1View->selectAll();
        add->ButtonInsert->click();
        // The dialog stays open after inserting, so it is closed explicitly to let "New" return.
        QTest::keyClick(add, Qt::Key_Escape);
    });
    list->AdvFunctionPanelAnchorClick("New");
    QCOMPARE(list->T_FI00010->RecordCount(), 3);
    // A yearly figure of the first spread by the season profile.
    QVERIFY(list->T_FI00010->Locate("TURNUM", Rows("select TURNUM from T_FI00010 where ADRNUM = 5").value(0).toInt()));
    // "Edit" works on the current record, which is why the row of address 5 was located first.
    OnNextDialog<TFI_TurnoverEdit_Form>([](TFI_TurnoverEdit_Form* edit) {
        edit->EditMETHOD->setCurrentIndex(edit->EditMETHOD->findData(2));
        edit->EditSAINUM->setCurrentIndex(edit->EditSAINUM->findData(1));
        edit->EditSAIKUM->setText("12000");
        // setText() clears the modified mark that typing would leave, so it is set by hand to make
        // the value look entered.
        edit->EditSAIKUM->setModified(true);
        // The order matters: F12 spreads the yearly figure over the months, and F8 then ends the
        // dialog with the result.
        QTest::keyClick(edit, Qt::Key_F12);
        QTest::keyClick(edit, Qt::Key_F8);
    });
    list->AdvFunctionPanelAnchorClick("Edit");
    // 5 percent of 12000 is 600 for month 1, 10 percent is 1200 for month 3, and the running total
    // ends at the full 12000.
    QCOMPARE(Rows("select MON_01, MON_03, KUM_12 from T_FI00010 where ADRNUM = 5 and GSJAHR = '2026'"),
             QStringList{"600|1200|12000"});
    list->close();
    // The plan copied to the next year, then "Plan" and "Ist" mixed.
    auto* hub = host.Open<TFI_Assistant_Form>(QStringLiteral("FI_Assistant"));
    QVERIFY(hub);
    // A row of "Ist" for the same address, with 1 and 2 in the outer months. These differ clearly
    // from the planned 600, so the mix shows which side each month came from.
    Exec("insert into T_FI00010 (MANDAT, ZUSTAN, GSJAHR, GESBER, ADRNUM, MON_01, MON_12) values (1, 2, '2026', 1, 5, 1, 2)");
    OnNextDialog<TFI_AssistantCopy_Form>([](TFI_AssistantCopy_Form* copy) {
        Planning::ChooseCode(copy->EditBAS_ZUSTAN, 1);
        Planning::ChooseCode(copy->EditBAS_GSJAHR, "2026");
        Planning::ChooseCode(copy->EditZIE_ZUSTAN, 1);
        Planning::ChooseCode(copy->EditZIE_GSJAHR, "2027");
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        copy->ButtonRun->click();
        // The first box is the question answered with Yes; the one at index 1 reports the end of
        // the run.
        QCOMPARE(boxes.Texts.value(1), QString("Fertig"));
        // Cancel only closes the dialog here; the copied rows are already stored and stay.
        copy->BitBtnCancel->click();
    });
    hub->ButtonCopy->click();
    // All three addresses are copied, but only address 5 has figures, so the sum is its 12000
    // alone.
    QCOMPARE(Rows("select count(*), sum(KUM_12) from T_FI00010 where ZUSTAN = 1 and GSJAHR = '2027'"),
             QStringList{"3|12000"});
    OnNextDialog<TFI_AssistantMix_Form>([](TFI_AssistantMix_Form* mix) {
        mix->CheckTurnover->setChecked(true);
        Planning::ChooseCode(mix->EditZUST_A, 2);
        Planning::ChooseCode(mix->EditZUST_B, 1);
        Planning::ChooseCode(mix->EditZUST_C, 3);
        Planning::ChooseCode(mix->EditGSJAHR, "2026");
        // One click moves month 1 to the first status chosen, A. The months left untouched come
        // from B, and C is the status that receives the result.
        mix->MonthButtons.at(0)->click();
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        mix->ButtonRun->click();
        QTest::keyClick(mix, Qt::Key_F8);
    });
    // Returns only after the step above has run the mix and closed the dialog, so the rows can be
    // read straight away.
    hub->ButtonMix->click();
    // Month 1 of "Ist", the others of "Plan".
    QCOMPARE(Rows("select MON_01, MON_02, MON_12 from T_FI00010 where ZUSTAN = 3 and ADRNUM = 5"),
             QStringList{"1|600|600"});
    hub->close();
}

KC_TEST_MAIN(TestTurnover)
#include "tst_turnover.moc"

// The selection dialog "Auswahl": the values it returns (in the order of the
// selection, the number field's over the text field's), the dialog results
// of OK, "Keine Auswahl" and "Abbrechen", positioning on a preset value,
// dates newest first, and "Einfügen" with the caller's edit window.
#include "support/DbFixture.h"
#include "support/TestMain.h"
#include "data/support/DataTestSupport.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/ib/MemTable.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/ToolkitRegistration.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using KcTest::PeopleTable;

namespace {

// Builds and loads the dialog but does not run it, so a test can look at it first and then pass it
// to Run or close it. The field CITY is passed on each call, and the date table below has that
// field too.
TGlobal_Select_Form* OpenSelect(TDataSource* source, const QString& numberField, const QString& number,
                                const QString& textField, const QString& text, bool numIsVisible, bool noSelection,
                                bool multiSelect, const TSelectAddFormClass& addForm = {},
                                QPointer<QDialog>* addFormRef = nullptr)
{
    Global_Select_Form = new TGlobal_Select_Form();
    Global_Select_Form->LoadGrid(addForm, addFormRef, source, numberField, number, textField, text, "CITY", QString(),
                                 numIsVisible, noSelection, multiSelect);
    return Global_Select_Form;
}

// Runs the dialog modally; the step drives it from inside.
void Run(TGlobal_Select_Form* dialog, const std::function<void(TGlobal_Select_Form*)>& step)
{
    // Queued before exec, so the step runs inside the dialog's event loop. The grid gets the focus
    // first because steps send it keys; a step that leaves the dialog open keeps exec from
    // returning.
    QTimer::singleShot(0, dialog, [dialog, step] {
        dialog->Grid1View->setFocus();
        step(dialog);
    });
    dialog->exec();
    delete dialog;
}

// The view row of a record.
int RowOf(TGlobal_Select_Form* dialog, TDataSet* ds, int id)
{
    // The grid is sorted, so a record's place in the data set is not its row on screen. The search
    // goes by data set row and the model translates the hit: Albers, first in name order, gives
    // view row 0 wherever the record is stored. -1 means no record has the ID.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->RowValue(r, ds->FieldByName("ID")->Index()).toInt() == id)
            return dialog->Grid1View->ViewModel()->RowOfDataSetRow(r);
    return -1;
}

} // namespace

// The dialog answers through two globals, SelectedValues and LastDialogResult. An empty list of
// values can mean Cancelled or NoSelection, so the result has to be read as well.
class TestSelect : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void returnsTheChosenValues_data();
    void returnsTheChosenValues();
    void endingsAndTheirResults_data();
    void endingsAndTheirResults();
    void presetsAndDateOrder();
    void insertOpensTheCallersEditWindow();
    void selectUserShowsTheUsers_data();
    void selectUserShowsTheUsers();
};

void TestSelect::returnsTheChosenValues_data()
{
    QTest::addColumn<QString>("numberField");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("selected"); // IDs clicked in this order
    QTest::addColumn<QStringList>("values");
    // The IDs are neither rising nor falling, so sorted output instead of the order of the clicks
    // would fail.
    QTest::newRow("three rows in the order chosen")
        << "ID" << true << QList<int>{5, 1, 3} << QStringList{"5", "1", "3"};
    QTest::newRow("focused row only") << "ID" << false << QList<int>{4} << QStringList{"4"};
    // With no number field the values come from NAME, and ID 6 is Busch.
    QTest::newRow("text field without number") << "" << false << QList<int>{6} << QStringList{"Busch"};
}

void TestSelect::returnsTheChosenValues()
{
    QFETCH(QString, numberField);
    QFETCH(bool, multi);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, values);
    auto people = PeopleTable();
    TDataSource source(people.get());
    // The number column hidden: the numbers still come back.
    TGlobal_Select_Form* dialog = OpenSelect(&source, numberField, "", "NAME", "", false, false, multi);
    // Attached before the run, the tester follows the model through clicks and selection and
    // reports a broken model rule as a test failure.
    QAbstractItemModelTester tester(dialog->Grid1View->ViewModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (!numberField.isEmpty())
        QVERIFY(!dialog->Grid1ViewNumber->Visible);
    Run(dialog, [&](TGlobal_Select_Form* d) {
        TGridTableView* view = d->Grid1View;
        const int column = d->Grid1ViewText->Index();
        for (int i = 0; i < selected.size(); ++i) {
            const QRect cell = view->visualRect(view->ViewModel()->index(RowOf(d, people.get(), selected[i]), column));
            // The first click is plain and starts a new selection; Ctrl adds the further rows. For
            // 5, 1, 3 that is one plain click and two with Ctrl. visualRect gives viewport
            // coordinates, so the viewport receives the click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, i > 0 ? Qt::ControlModifier : Qt::NoModifier,
                              cell.center());
        }
        QTest::keyClick(view, Qt::Key_Return);
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(SelectedValues, values);
}

void TestSelect::endingsAndTheirResults_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("result");
    // With no row there is nothing to choose, so OK ends like a cancel.
    QTest::newRow("OK on an empty list") << "ok" << true << int(DialogResult::Cancelled);
    QTest::newRow("Keine Auswahl") << "none" << false << int(DialogResult::NoSelection);
    QTest::newRow("Abbrechen") << "cancel" << false << int(DialogResult::Cancelled);
    QTest::newRow("Escape") << "escape" << false << int(DialogResult::Cancelled);
}

void TestSelect::endingsAndTheirResults()
{
    QFETCH(QString, ending);
    QFETCH(bool, empty);
    QFETCH(int, result);
    auto people = PeopleTable(empty ? QList<KcTest::Person>() : KcTest::People());
    TDataSource source(people.get());
    // A value from an earlier run must not survive: LoadGrid has to empty the list before the
    // dialog runs.
    SelectedValues = {"left over"};
    TGlobal_Select_Form* dialog = OpenSelect(&source, "ID", "", "NAME", "", true, true, false);
    QVERIFY(SelectedValues.isEmpty());
    // isHidden is asked because the dialog is not shown yet; isVisible would be false for any
    // button in it.
    QVERIFY(!dialog->ButtonNoSelection->isHidden());
    Run(dialog, [&](TGlobal_Select_Form* d) {
        if (ending == "ok")
            QTest::mouseClick(d->BitBtnOK, Qt::LeftButton);
        else if (ending == "none")
            QTest::mouseClick(d->ButtonNoSelection, Qt::LeftButton);
        else if (ending == "cancel")
            QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(LastDialogResult, result);
    QVERIFY(SelectedValues.isEmpty());
}

void TestSelect::presetsAndDateOrder()
{
    // A preset number positions the list on its row; a value that matches
    // no row leaves the current one.
    auto people = PeopleTable();
    TDataSource source(people.get());
    TGlobal_Select_Form* dialog = OpenSelect(&source, "ID", "4", "NAME", "", true, false, false);
    // Loading moves the data set itself, not just the focus in the grid: ID 4 is Zander.
    QCOMPARE(people->FieldByName("NAME")->AsString(), QString("Zander"));
    QCOMPARE(dialog->Grid1View->FocusedDataSetRow(), people->CurrentRow());
    // The text column is sorted ascending.
    QCOMPARE(dialog->Grid1View->ViewModel()->index(0, dialog->Grid1ViewText->Index()).data().toString(),
             QString("Albers"));
    QVERIFY(dialog->MenuInsert->isVisible() == false);
    dialog->close();
    // No record has ID 99, and the data set still stands on ID 4 from the dialog before, so Zander
    // remains.
    dialog = OpenSelect(&source, "ID", "99", "", "", true, false, false);
    QCOMPARE(people->FieldByName("NAME")->AsString(), QString("Zander"));
    dialog->close();

    // Dates show the newest first.
    TMemTable dates;
    dates.AddField("DAY", TFieldType::ftDate);
    dates.AddField("CITY", TFieldType::ftString, 20);
    dates.Open();
    // The newest date is added in the middle, so neither the order of entry (2023-05-01 first) nor
    // ascending order (2022-12-24 first) would put it in row 0.
    for (const QDate& d : {QDate(2023, 5, 1), QDate(2024, 1, 9), QDate(2022, 12, 24)}) {
        dates.Append();
        dates.FieldByName("DAY")->SetValue(d);
        dates.Post();
    }
    TDataSource dateSource(&dates);
    dialog = OpenSelect(&dateSource, "", "", "DAY", "", false, false, false);
    QCOMPARE(dialog->Grid1View->ViewModel()->index(0, dialog->Grid1ViewText->Index()).data(Qt::EditRole).toDate(),
             QDate(2024, 1, 9));
    dialog->close();
}

void TestSelect::insertOpensTheCallersEditWindow()
{
    auto people = PeopleTable();
    TDataSource source(people.get());
    QPointer<QDialog> editWindow;
    int opened = 0;
    bool handedOver = false;
    bool confirm = true;
    // The caller's edit window fills and posts the new row, or cancels.
    const TSelectAddFormClass editForm = [&](QWidget* parent) {
        auto owned = std::make_unique<TDialogForm>(parent);
        // Ownership goes back to the dialog with the return, which leaves owned empty; the plain
        // pointer is what the timer can still use.
        TDialogForm* form = owned.get();
        // The pointer form is captured by value because it is a local of this function and gone
        // before the timer fires; the rest is captured by reference and lives in the test.
        QTimer::singleShot(0, form, [&, form] {
            ++opened;
            // The caller sees the window while it runs; it is freed after.
            handedOver = editWindow == form;
            if (confirm) {
                // There is no Append here: the dialog has already put the data set into a new row
                // when it opens this window.
                people->FieldByName("ID")->SetAsInteger(7);
                people->FieldByName("NAME")->SetAsString("Neumann");
                people->Post();
                form->ModalOK();
            } else {
                form->reject();
            }
        });
        return owned;
    };
    TGlobal_Select_Form* dialog = OpenSelect(&source, "ID", "3", "NAME", "", true, false, false, editForm, &editWindow);
    QVERIFY(dialog->MenuInsert->isVisible());
    Run(dialog, [&](TGlobal_Select_Form* d) {
        // F5 inserts, and keyClick comes back after the edit window has closed. If the insert
        // worked, row 7 is current and Return takes it; otherwise the step rejects so that exec
        // can return.
        QTest::keyClick(d, Qt::Key_F5);
        QVERIFY(!editWindow);
        // The dialog itself still counts as open.
        if (LastDialogResult == DialogResult::Cancelled && people->Locate("ID", 7))
            QTest::keyClick(d, Qt::Key_Return);
        else
            d->reject();
    });
    QCOMPARE(opened, 1);
    QVERIFY(handedOver);
    QCOMPARE(people->RecordCount(), 7);
    QCOMPARE(SelectedValues, QStringList{"7"});

    // Cancelled: the insert goes, the list is back on its row.
    confirm = false;
    // The table keeps row 7 from the first part, so the count must stay at 7, while opened goes on
    // counting and reaches 2.
    dialog = OpenSelect(&source, "ID", "3", "NAME", "", true, false, false, editForm, &editWindow);
    Run(dialog, [&](TGlobal_Select_Form* d) {
        QTest::keyClick(d, Qt::Key_F5);
        d->reject();
    });
    QCOMPARE(opened, 2);
    QCOMPARE(people->RecordCount(), 7);
    QCOMPARE(people->FieldByName("ID")->AsInteger(), 3);
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
}

void TestSelect::selectUserShowsTheUsers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("OK") << "BitBtnOK" << true << DialogResult::OK << QStringList{"BERT"};
    // "Keine Auswahl" counts as a choice: SelectUser returns true with no values, and
    // LastDialogResult tells it from OK.
    QTest::newRow("Keine Auswahl") << "ButtonNoSelection" << true << DialogResult::NoSelection << QStringList{};
    QTest::newRow("Abbrechen") << "BitBtnCancel" << false << DialogResult::Cancelled << QStringList{};
}

// The program's own registration connects the user picker to this dialog.
void TestSelect::selectUserShowsTheUsers()
{
    QFETCH(QString, button);
    QFETCH(bool, chosen);
    QFETCH(int, result);
    QFETCH(QStringList, values);
    KcTest::TestDatabase db;
    for (const char* user : {"ANNA", "BERT"})
        IBSQL::Exec(db.Transaction(), "insert into T_UR00001 (SYSUSR) values (:U)", {{"U", QString(user)}});
    KcData::DataModules modules(db.Database(), db.Transaction());
    RegisterToolkitSubsystem();
    QStringList shown;
    bool noSelectionOffered = false;
    // SelectUser creates and runs the dialog itself and returns after it has closed, so the step
    // is queued first and gets the dialog from the global pointer.
    QTimer::singleShot(0, [&] {
        TGlobal_Select_Form* dialog = Global_Select_Form;
        QVERIFY(dialog);
        noSelectionOffered = !dialog->ButtonNoSelection->isHidden();
        TDataSet* ds = dialog->Grid1View->ColumnDataSet();
        // Collects the current user and the field names of two columns while the dialog exists, to
        // be compared after it has closed. ANNA is in the table too, so BERT as the current record
        // shows that the preset was used.
        shown << ds->FieldByName("SYSUSR")->AsString() << dialog->Grid1ViewNumber->FieldName
              << dialog->Grid1ViewExtra1->FieldName;
        dialog->findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(SelectUser("BERT", true, false), chosen);
    QCOMPARE(shown, (QStringList{"BERT", "SYSUSR", "CALC_Name"}));
    QVERIFY(noSelectionOffered);
    QCOMPARE(LastDialogResult, result);
    QCOMPARE(SelectedValues, values);
}

KC_TEST_MAIN(TestSelect)
#include "tst_select.moc"

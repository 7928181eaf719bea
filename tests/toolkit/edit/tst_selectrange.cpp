// The range selection "Auswahl", driven as a user drives it over a memory
// table of addresses to delete or keep: "Auswahl für alle" with values and
// with ticks (shown first, writing every row only when the user changes it,
// the current row kept), the columns that the caller's fields leave, an
// empty list of values, the dialog results of its endings with the
// decisions already posted, and the record viewer and "Suchen" on their
// keys.
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/edit/Global_SelectRange.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// One record of the test table. The yes/no field and the decision are texts, "T" or "F", because
// the table keeps both in string fields of one character.
struct Row {
    int Number;
    QString Name;
    QString City;
    QString Private;
    QString Select;
};

// The synchronisation's kind of table: a key, two texts, a yes/no field
// and the decision.
std::unique_ptr<TMemTable> SyncTable()
{
    auto t = std::make_unique<TMemTable>();
    t->setObjectName(QStringLiteral("T_SYNC"));
    t->AddField("SYNNUM", TFieldType::ftInteger)->DisplayLabel = "Nummer";
    t->AddField("ADRNAM", TFieldType::ftString, 40)->DisplayLabel = "Name";
    t->AddField("TERTX2", TFieldType::ftString, 40)->DisplayLabel = "Ort";
    t->AddField("PRIVAT", TFieldType::ftString, 1)->DisplayLabel = "Privat";
    t->AddField("ADRSEL", TFieldType::ftString, 1)->DisplayLabel = "Auswahl";
    t->KeyFields = QStringList{"SYNNUM"};
    t->Open();
    // The decisions T, F, T are mixed on purpose: writing "F" to all rows changes rows 0 and 2,
    // writing "T" changes row 1, so neither can pass unnoticed.
    const QList<Row> rows = {
        {1, "Meier", "Bonn", "T", "T"}, {2, "Schmidt", "Köln", "F", "F"}, {3, "Albers", "Aachen", "F", "T"}};
    for (const Row& r : rows) {
        t->Append();
        t->FieldByName("SYNNUM")->SetAsInteger(r.Number);
        t->FieldByName("ADRNAM")->SetAsString(r.Name);
        t->FieldByName("TERTX2")->SetAsString(r.City);
        t->FieldByName("PRIVAT")->SetAsString(r.Private);
        t->FieldByName("ADRSEL")->SetAsString(r.Select);
        t->Post();
    }
    // Appending leaves the last row current. Going back to the first gives the tests a known
    // start; valuesForAll moves on from there itself.
    t->First();
    return t;
}

// The stored value comes first, the text shown for it second. The order counts: the first pair is
// what "Auswahl für alle" shows on opening, and one Key_Down reaches the second.
const TSelectRangeValues DeleteOrKeep = {{"T", "Löschen"}, {"F", "Beibehalten"}};

// Collects the stored decisions in dataset order, {"T", "F", "T"} for a new table. It reads by row
// number instead of stepping through the dataset, so that looking does not disturb the current
// row, which valuesForAll checks afterwards.
QStringList Decisions(TDataSet* ds)
{
    QStringList values;
    const int field = ds->FieldByName("ADRSEL")->Index();
    for (int r = 0; r < ds->RecordCount(); ++r)
        values << ds->RowValue(r, field).toString();
    return values;
}

// Creates the dialog and fills it, but does not show it. The caller has to delete it, which Run()
// does for the tests that go through it. An empty text2 or check leaves that column out, an empty
// hint hides the label.
TGlobal_SelectRange_Form* Open(TDataSource* source, const QString& type, const TSelectRangeValues& values,
                               const QString& text2 = "TERTX2", const QString& check = "PRIVAT",
                               const QString& hint = "Es gibt Adressen, die nicht mehr vorhanden sind.")
{
    Global_SelectRange_Form = new TGlobal_SelectRange_Form();
    Global_SelectRange_Form->LoadGrid(source, "SYNNUM", "ADRNAM", text2, check, "ADRSEL", type, values, hint);
    return Global_SelectRange_Form;
}

// Runs the dialog modally; the step drives it from inside.
void Run(TGlobal_SelectRange_Form* dialog, const std::function<void(TGlobal_SelectRange_Form*)>& step)
{
    // The timer fires once exec() below runs its event loop, so the step finds the dialog already
    // open. Focus starts on the grid; steps that test "Auswahl für alle" move it themselves.
    QTimer::singleShot(0, dialog, [dialog, step] {
        dialog->activateWindow();
        dialog->Grid1View->setFocus();
        step(dialog);
    });
    // Returns only when the dialog has been closed, so each step has to finish with an ending of
    // its own.
    dialog->exec();
    // The dialog is gone after this. Tests read its outcome from LastDialogResult and the table,
    // not from the pointer they passed in.
    delete dialog;
}

// The view index of the decision of a dataset row.
QModelIndex SelectCell(TGlobal_SelectRange_Form* d, int dataSetRow)
{
    // The row is translated by the view's model instead of assuming that grid and dataset count
    // alike. The column is asked for its index because it moves: 3 with all columns, 2 when an
    // optional one is left out.
    TGridGroupModel* m = d->Grid1View->ViewModel();
    return m->index(m->RowOfDataSetRow(dataSetRow), d->Grid1ViewSelect->Index());
}

} // namespace

// Each test builds its own table and source, fills a dialog with Open() and, apart from the one
// that measures widths, lets Run() drive it to an ending. Qt Test calls a slot ending in _data
// first and then runs its namesake once per row.
class TestSelectRange : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void valuesForAll();
    void ticksForAll();
    void columnsOfTheFields_data();
    void columnsOfTheFields();
    void noValues();
    void longestDecisionShowsWhole();
    void endingsKeepThePostedDecisions_data();
    void endingsKeepThePostedDecisions();
    void toolsOnKeys_data();
    void toolsOnKeys();
};

void TestSelectRange::valuesForAll()
{
    auto table = SyncTable();
    TDataSource source(table.get());
    // The second row, not the first, so that a pass over all rows which ended at the top or the
    // bottom would be caught by the CurrentRow() check.
    table->SetCurrentRow(1);
    TGlobal_SelectRange_Form* dialog = Open(&source, "ComboBox", DeleteOrKeep);
    auto tester = KcTest::Watch(dialog->Grid1View->ViewModel());
    // "Auswahl für alle" shows the first value; every row its own, unchanged.
    QCOMPARE(dialog->EditAll->currentText(), QString("Löschen"));
    QCOMPARE(dialog->Grid1ViewSelect->Width, 100);
    // Showing "Löschen" for all must not count as choosing it: row 1 still holds "F".
    QCOMPARE(Decisions(table.get()), (QStringList{"T", "F", "T"}));
    QCOMPARE(SelectCell(dialog, 0).data().toString(), QString("Löschen"));
    QCOMPARE(SelectCell(dialog, 1).data().toString(), QString("Beibehalten"));
    Run(dialog, [&](TGlobal_SelectRange_Form* d) {
        d->EditAll->setFocus();
        // Moves from "Löschen" to "Beibehalten". This change is what writes "F" to all rows, and
        // the rows must be posted by the time the key returns.
        QTest::keyClick(d->EditAll, Qt::Key_Down);
        QCOMPARE(d->EditAll->currentText(), QString("Beibehalten"));
        QCOMPARE(Decisions(table.get()), (QStringList{"F", "F", "F"}));
        QVERIFY(!table->Editing());
        QCOMPARE(table->CurrentRow(), 1);
        QCOMPARE(SelectCell(d, 0).data().toString(), QString("Beibehalten"));
        QTest::keyClick(d->EditAll, Qt::Key_Return);
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Decisions(table.get()), (QStringList{"F", "F", "F"}));
}

void TestSelectRange::ticksForAll()
{
    auto table = SyncTable();
    TDataSource source(table.get());
    KcTest::SaveOnChangeHook hook;
    // With "CheckBox" an empty list is normal: the dialog brings its own two entries, with "T" and
    // "F" behind them. With "ComboBox" the same list leaves nothing to choose, see noValues.
    TGlobal_SelectRange_Form* dialog = Open(&source, "CheckBox", {});
    QCOMPARE(dialog->EditAll->count(), 2);
    QCOMPARE(dialog->EditAll->itemText(0), QString("Alles auswählen"));
    QCOMPARE(dialog->EditAll->itemText(1), QString("Auswahl löschen"));
    QCOMPARE(dialog->EditAll->currentData().toString(), QString("T"));
    QCOMPARE(SelectCell(dialog, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    Run(dialog, [&](TGlobal_SelectRange_Form* d) {
        d->EditAll->setFocus();
        QTest::keyClick(d->EditAll, Qt::Key_Down);
        QCOMPARE(Decisions(table.get()), (QStringList{"F", "F", "F"}));
        // Back to the first entry, which ticks all rows again. Row 2 therefore has a tick that the
        // space key can take away.
        QTest::keyClick(d->EditAll, Qt::Key_Up);
        QCOMPARE(Decisions(table.get()), (QStringList{"T", "T", "T"}));
        // One row's tick taken away with the space key: the grid tells the
        // main window's hook, which posts the row.
        d->Grid1View->setFocus();
        d->Grid1View->setCurrentIndex(SelectCell(d, 2));
        QTest::keyClick(d->Grid1View, Qt::Key_Space);
        // The grid's message waits in the event queue and the step is still running inside the
        // event loop, so the queue is emptied by hand before the hook is asked.
        QCoreApplication::sendPostedEvents();
        // The hook has existed since before the dialog was made, so messages from the two changes
        // through "Auswahl für alle" would be counted here as well.
        QCOMPARE(hook.Messages.size(), 1);
        QCOMPARE(hook.Messages[0].Number, int(Msg::GridChanged));
        QVERIFY(!table->Editing());
        QTest::keyClick(d->Grid1View, Qt::Key_Escape);
    });
    // Cancelled: what was posted stays, the caller decides by the result.
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    QCOMPARE(Decisions(table.get()), (QStringList{"T", "T", "F"}));
}

// The decisions of the synchronisation's question of copies show whole,
// "Nicht übernehmen" too, and so does the caption of the tick column: each
// column as wide as its longest text, all of them inside the dialog as it
// opens. Short values keep the designed width.
void TestSelectRange::longestDecisionShowsWhole()
{
    auto table = SyncTable();
    // Changed before Open(), so that the grid is laid out with the long caption.
    table->FieldByName("PRIVAT")->DisplayLabel = "Anderswo vorhanden";
    TDataSource source(table.get());
    TGlobal_SelectRange_Form* dialog =
        Open(&source, "ComboBox", {{"T", "Übernehmen"}, {"F", "Nicht übernehmen"}}, "TERTX2", "PRIVAT", "Hinweis");
    // Shown without exec(), since nothing is operated here. The sizes are measured once the window
    // is exposed and laid out, and the dialog is deleted by hand.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    TGridTableView* view = dialog->Grid1View;
    const QModelIndex schmidt = SelectCell(dialog, 1);
    QCOMPARE(schmidt.data().toString(), QString("Nicht übernehmen"));
    QVERIFY(view->visualRect(schmidt).width() >= QFontMetrics(view->font()).horizontalAdvance("Nicht übernehmen") + 8);
    const int check = dialog->Grid1ViewCheck->Index();
    // The caption is measured in the header's own font, which need not be that of the cells.
    QVERIFY(view->horizontalHeader()->sectionSize(check)
            >= QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance("Anderswo vorhanden") + 8);
    const int select = dialog->Grid1ViewSelect->Index();
    // Left edge plus width is the column's right edge in the viewport. A column starting at 400
    // and 120 wide, for example, needs a viewport of at least 520.
    QVERIFY2(view->horizontalHeader()->sectionViewportPosition(select) + view->horizontalHeader()->sectionSize(select)
                 <= view->viewport()->width(),
             "the decisions lie beyond the dialog's edge");
    delete dialog;
    // A second dialog over the same table: the width gained for "Nicht übernehmen" must not carry
    // over to short texts.
    dialog = Open(&source, "ComboBox", DeleteOrKeep);
    QCOMPARE(dialog->Grid1ViewSelect->Width, 100);
    delete dialog;
}

void TestSelectRange::columnsOfTheFields_data()
{
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("text1Width");
    QTest::newRow("every field and a hint")
        << "TERTX2" << "PRIVAT" << "Es gibt Termine, die nicht mehr vorhanden sind."
        << QStringList{"Name", "Ort", "Privat", "Auswahl"} << 200;
    // Without the second text its 200 go to the first column: 200 + 200 = 400.
    QTest::newRow("one text takes the width of both")
        << "" << "PRIVAT" << "Hinweis" << QStringList{"Name", "Privat", "Auswahl"} << 400;
    QTest::newRow("no yes/no field, no hint") << "TERTX2" << "" << "" << QStringList{"Name", "Ort", "Auswahl"} << 200;
}

void TestSelectRange::columnsOfTheFields()
{
    QFETCH(QString, text2);
    QFETCH(QString, check);
    QFETCH(QString, hint);
    QFETCH(QStringList, captions);
    QFETCH(int, text1Width);
    auto table = SyncTable();
    TDataSource source(table.get());
    TGlobal_SelectRange_Form* dialog = Open(&source, "ComboBox", DeleteOrKeep, text2, check, hint);
    QStringList shown;
    // Captions are gathered in column order, so the comparison covers which columns exist and how
    // they are arranged.
    for (const TGridColumn* c : dialog->Grid1View->Columns())
        shown << c->ShownCaption();
    QCOMPARE(shown, captions);
    QCOMPARE(dialog->Grid1ViewText1->Width, text1Width);
    // A column left out has a null pointer, so code using these two members has to test them
    // first.
    QCOMPARE(dialog->Grid1ViewText2 != nullptr, !text2.isEmpty());
    QCOMPARE(dialog->Grid1ViewCheck != nullptr, !check.isEmpty());
    Run(dialog, [&](TGlobal_SelectRange_Form* d) {
        // A widget counts as visible only while its window is shown, hence this check inside the
        // running dialog.
        QCOMPARE(d->LabelHint->isVisible(), !hint.isEmpty());
        QCOMPARE(d->LabelHint->text(), hint);
        // Only the decision can be edited.
        for (const TGridColumn* c : d->Grid1View->Columns()) {
            const QModelIndex cell = d->Grid1View->ViewModel()->index(0, c->Index());
            // Two booleans are compared, so it fails both for a locked decision and for another
            // column that can be edited.
            QCOMPARE(bool(cell.flags() & Qt::ItemIsEditable), c == d->Grid1ViewSelect);
        }
        d->BitBtnOK->click();
    });
    // Opening the dialog and confirming it without a change writes nothing.
    QCOMPARE(Decisions(table.get()), (QStringList{"T", "F", "T"}));
}

void TestSelectRange::noValues()
{
    auto table = SyncTable();
    TDataSource source(table.get());
    TGlobal_SelectRange_Form* dialog = Open(&source, "ComboBox", {});
    // An index of -1 means that nothing is chosen. Key_Down finds no entry to move to, so no
    // decision is overwritten before F8 confirms.
    QCOMPARE(dialog->EditAll->currentIndex(), -1);
    QVERIFY(dialog->EditAll->currentText().isEmpty());
    Run(dialog, [&](TGlobal_SelectRange_Form* d) {
        d->EditAll->setFocus();
        QTest::keyClick(d->EditAll, Qt::Key_Down);
        QTest::keyClick(d->EditAll, Qt::Key_F8);
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Decisions(table.get()), (QStringList{"T", "F", "T"}));
}

void TestSelectRange::endingsKeepThePostedDecisions_data()
{
    QTest::addColumn<QString>("ending");
    // Only "enter" and "f8" make sense together with true: in the cell, the test sends F8 for
    // whatever is not "enter".
    QTest::addColumn<bool>("inCell"); // the ending comes while the cell is still edited
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "ok" << false << int(DialogResult::OK);
    QTest::newRow("Enter") << "enter" << false << int(DialogResult::OK);
    QTest::newRow("Enter in the cell") << "enter" << true << int(DialogResult::OK);
    QTest::newRow("F8") << "f8" << false << int(DialogResult::OK);
    QTest::newRow("F8 in the cell") << "f8" << true << int(DialogResult::OK);
    QTest::newRow("Abbrechen") << "cancel" << false << int(DialogResult::Cancelled);
    QTest::newRow("Escape") << "escape" << false << int(DialogResult::Cancelled);
}

void TestSelectRange::endingsKeepThePostedDecisions()
{
    QFETCH(QString, ending);
    QFETCH(bool, inCell);
    QFETCH(int, result);
    auto table = SyncTable();
    TDataSource source(table.get());
    Run(Open(&source, "ComboBox", DeleteOrKeep), [&](TGlobal_SelectRange_Form* d) {
        // The first row's decision changed in its cell: "Beibehalten".
        TGridTableView* view = d->Grid1View;
        const QModelIndex cell = SelectCell(d, 0);
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_F2);
        // The cell's editor is a combo box created as a child of the viewport when F2 opens it, so
        // it can be looked up only now.
        auto* editor = view->viewport()->findChild<QComboBox*>();
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), QString("Löschen"));
        // From "Löschen" to "Beibehalten", that is "T" to "F" in row 0, which leads to the final
        // F, F, T.
        QTest::keyClick(editor, Qt::Key_Down);
        if (inCell) {
            // The key goes to the editor, not to the view: one press has to take over the cell's
            // value, post the row and end the dialog. The editor is not touched afterwards.
            QTest::keyClick(editor, ending == "enter" ? Qt::Key_Return : Qt::Key_F8);
            return;
        }
        // A click on the row's name ends the edit; the row stays current.
        const QRect name = view->visualRect(cell.sibling(cell.row(), d->Grid1ViewText1->Index()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QCOMPARE(cell.data().toString(), QString("Beibehalten"));
        QVERIFY(table->Editing()); // until the save-on-change message is handled
        view->setFocus();
        if (ending == "ok")
            QTest::mouseClick(d->BitBtnOK, Qt::LeftButton);
        else if (ending == "cancel")
            QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
        else
            QTest::keyClick(view, ending == "enter" ? Qt::Key_Return : ending == "f8" ? Qt::Key_F8 : Qt::Key_Escape);
    });
    QCOMPARE(LastDialogResult, result);
    // This holds for cancelled endings too: the row still being edited when the ending came is
    // posted, not thrown away.
    QVERIFY(!table->Editing());
    QCOMPARE(Decisions(table.get()), (QStringList{"F", "F", "T"}));
}

void TestSelectRange::toolsOnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F9 the record viewer") << int(Qt::Key_F9);
    QTest::newRow("F10 Suchen") << int(Qt::Key_F10);
}

void TestSelectRange::toolsOnKeys()
{
    QFETCH(int, key);
    auto table = SyncTable();
    TDataSource source(table.get());
    QString opened;
    Run(Open(&source, "ComboBox", DeleteOrKeep), [&](TGlobal_SelectRange_Form* d) {
        // The key below opens a modal tool, and keyClick does not return until that is closed. The
        // timer is set beforehand so that it fires in the tool's own event loop, notes the class
        // name and closes it.
        QTimer::singleShot(0, [&] {
            QWidget* tool = QApplication::activeModalWidget();
            opened = tool ? QString(tool->metaObject()->className()) : QString();
            if (tool)
                tool->close();
        });
        QTest::keyClick(d->Grid1View, Qt::Key(key));
        // Closing the tool must leave the selection dialog open beneath it.
        QVERIFY(d->isVisible());
        d->BitBtnCancel->click();
    });
    QCOMPARE(opened, key == Qt::Key_F9 ? QString("TGlobal_EditRecord_Form") : QString("TGlobal_Find_Form"));
}

KC_TEST_MAIN(TestSelectRange)
#include "tst_selectrange.moc"

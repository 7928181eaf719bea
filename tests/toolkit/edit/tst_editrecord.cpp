// The record viewer "Datensatz": the values of the focused record of a grid
// view or tree list (check boxes and picture combos by their texts, nothing
// for a group row or an empty list), showing and hiding the caller's
// columns from the list through the save-on-change message, and the switch
// that lists hidden columns too.
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QTimer>

using KcTest::PeopleTable;
using KcTest::SaveOnChangeHook;

namespace {

// Caption -> value of every listed row.
QMap<QString, QString> Rows(TGlobal_EditRecord_Form* viewer)
{
    QMap<QString, QString> out;
    TMemTable* rows = viewer->dxMemData;
    for (int r = 0; r < rows->RecordCount(); ++r)
        out.insert(rows->RowValue(r, rows->FieldByName("Caption")->Index()).toString(),
                   rows->RowValue(r, rows->FieldByName("Value")->Index()).toString());
    return out;
}

// The people with ACTIVE as a check box (drawn or painted, or with asText
// a text column) and PARENT as a picture combo.
void Design(TGridColumnsHost* host, bool painted = false, bool asText = false)
{
    KcTest::DesignPeopleColumns(host, painted);
    host->ColumnByFieldName("AMOUNT")->Visible = false;
    if (asText) {
        host->ColumnByFieldName("ACTIVE")->Kind = TGridColumnKind::Text;
        host->ColumnByFieldName("ACTIVE")->Painting = -1;
    }
    host->NotifyColumnsChanged();
}

} // namespace

class TestEditRecord : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void showsTheFocusedRecord_data();
    void showsTheFocusedRecord();
    void hidesAndShowsColumns();
};

void TestEditRecord::showsTheFocusedRecord_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("values"); // Name, Aktiv, Vorgesetzter, Betrag
    QTest::newRow("grid record") << "grid"
                                 << "Huber" << QStringList{"Huber", "ja", "Chefin Zander", "1,00"};
    QTest::newRow("grid group row") << "grouped"
                                    << "" << QStringList{"", "", "", ""};
    QTest::newRow("empty list") << "empty"
                                << "" << QStringList{"", "", "", ""};
    QTest::newRow("tree node") << "tree"
                               << "Schmidt" << QStringList{"Schmidt", "nein", "Chef Meier", "20,00"};
    QTest::newRow("painted check box") << "painted"
                                       << "Schmidt" << QStringList{"Schmidt", "nein", "Chef Meier", "20,00"};
    // A yes/no column that the grid shows as its 'T' and 'F' (no check box).
    QTest::newRow("yes/no as text") << "text"
                                    << "Huber" << QStringList{"Huber", "ja", "Chefin Zander", "1,00"};
    QTest::newRow("tree yes/no as text") << "tree text"
                                         << "Schmidt" << QStringList{"Schmidt", "nein", "Chef Meier", "20,00"};
}

void TestEditRecord::showsTheFocusedRecord()
{
    QFETCH(QString, control);
    QFETCH(QString, focus);
    QFETCH(QStringList, values);
    auto people = PeopleTable(control == "empty" ? QList<KcTest::Person>() : KcTest::People());
    people->FieldByName("AMOUNT")->DisplayFormat = "0.00";
    TDataSource source(people.get());
    std::unique_ptr<QWidget> widget;
    Global_EditRecord_Form = new TGlobal_EditRecord_Form();
    QAbstractItemModelTester tester(Global_EditRecord_Form->Grid1View->ViewModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (control.startsWith("tree")) {
        auto* tree = new TTreeList();
        widget.reset(tree);
        tree->SetDataSource(&source);
        tree->SetTreeFields("ID", "PARENT");
        Design(tree, false, control.endsWith("text"));
        QVERIFY(people->Locate("NAME", focus));
        Global_EditRecord_Form->LoadTreeList(tree);
    } else {
        auto* grid = new TGridTableView();
        widget.reset(grid);
        grid->SetDataSource(&source);
        Design(grid, control == "painted", control == "text");
        if (control == "grouped") {
            grid->SetGroupIndex(grid->ColumnByFieldName("CITY"), 0);
            grid->setCurrentIndex(grid->ViewModel()->index(0, 0));
            QVERIFY(grid->FocusedIsGroupRow());
        }
        if (!focus.isEmpty())
            QVERIFY(people->Locate("NAME", focus));
        Global_EditRecord_Form->LoadGridView(grid);
    }
    // Hidden columns are listed too while the switch is on (at the start).
    const QMap<QString, QString> rows = Rows(Global_EditRecord_Form);
    QCOMPARE(QStringList({rows.value("Name"), rows.value("Aktiv"), rows.value("Vorgesetzter"), rows.value("Betrag")}),
             values);
    QVERIFY(rows.contains("Betrag"));
    QCOMPARE(rows.contains("Ort"), control != "grouped");
    Global_EditRecord_Form->close();
}

void TestEditRecord::hidesAndShowsColumns()
{
    auto people = PeopleTable();
    people->FieldByName("PARENT")->DisplayLabel = "Vorgesetzter (invisible)";
    TDataSource source(people.get());
    TGridTableView grid;
    grid.SetDataSource(&source);
    Design(&grid);
    grid.ColumnByFieldName("PARENT")->Visible = false;
    grid.NotifyColumnsChanged();
    SaveOnChangeHook hook;
    Global_EditRecord_Form = new TGlobal_EditRecord_Form();
    TGlobal_EditRecord_Form* viewer = Global_EditRecord_Form;
    viewer->LoadGridView(&grid);
    // A hidden internal column is never listed.
    QVERIFY(!Rows(viewer).contains("Vorgesetzter (invisible)"));
    QVERIFY(Rows(viewer).contains("Betrag"));
    QVERIFY(viewer->MenuShowAll->isChecked());

    TGridTableView* list = viewer->Grid1View;
    const auto sichtbar = [list](const QString& caption) {
        TGridGroupModel* model = list->ViewModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, list->ColumnByFieldName("Caption")->Index()).data().toString() == caption)
                return model->index(r, list->ColumnByFieldName("Visible")->Index());
        return QModelIndex();
    };
    bool shownAgain = false, hidden = false, lineGone = true, othersStay = false, switchOff = true, fromList = false;
    QTimer::singleShot(0, [&] {
        list->setFocus();
        // Shown again: "Betrag" ticked.
        list->setCurrentIndex(sichtbar("Betrag"));
        QTest::keyClick(list, Qt::Key_Space);
        QCoreApplication::processEvents();
        shownAgain = grid.ColumnByFieldName("AMOUNT")->Visible;
        // Without hidden columns, unticking takes the line away at once.
        viewer->MenuShowAll->trigger();
        switchOff = !viewer->MenuShowAll->isChecked();
        list->setCurrentIndex(sichtbar("Ort"));
        QTest::keyClick(list, Qt::Key_Space);
        QCoreApplication::processEvents();
        hidden = !grid.ColumnByFieldName("CITY")->Visible;
        lineGone = !Rows(viewer).contains("Ort");
        othersStay = Rows(viewer).contains("Name");
        fromList = !hook.Messages.isEmpty() && hook.Messages.last().Sender.data() == list;
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    viewer->exec();
    delete viewer;
    QVERIFY(shownAgain);
    QVERIFY(switchOff);
    QVERIFY(hidden);
    QVERIFY(lineGone);
    QVERIFY(othersStay);
    QCOMPARE(hook.Messages.size(), 2);
    QCOMPARE(hook.Messages[1].Number, int(Msg::GridChanged));
    QVERIFY(fromList);
}

KC_TEST_MAIN(TestEditRecord)
#include "tst_editrecord.moc"

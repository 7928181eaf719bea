// The attribute and marker value dialogs, driven through the filter panel's
// value button against definition rows of a private database: a field, an
// operator and a value chosen in the grid's editors and "OK" become the
// item's conditions and the row's display text; "Abbrechen" changes nothing.
#include "support/TestMain.h"

#include "toolkit/support/FilterTestSupport.h"

#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterAttribute.h"
#include "toolkit/filter/Global_FilterDialog.h"
#include "toolkit/filter/Global_FilterMarker.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using Action = std::function<void(QDialog*)>;

// One panel and two items serve the whole class: the database and the items are set up once, and
// init() reopens the panel for each test. A test passes Open a function that works the dialog
// while it is up and also ends it, by the OK button, F8, Escape or reject(). What remains
// afterwards is read outside that function: LastDialogResult, the item's Values and Query, and the
// text in the panel row.
class TestFilterDialogs2 : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::FilterDb> db;
    TAttributeFilter attributes;
    TMarkerFilter markers;
    QList<TFilterItem*> items;
    KcTest::FilterPanelWindow panel;

    // The numbers are used both as panel rows and as indexes into items, so their order must match
    // the list built in initTestCase().
    enum Row { RowAttribute, RowMarker };

    QString Value(int row) const { return panel.Value(row); }
    void Open(int row, const Action& action) { panel.OpenDialog(row, action); }
    // Opens the editor of the cell in the row whose caption is given.
    template <class Editor> static Editor* Edit(QDialog* d, const QString& caption, int column)
    {
        // The attribute and the marker dialog are both handled as this field grid form, which lets
        // one helper find cells in either of them.
        auto* f = static_cast<TGlobal_FilterFieldGrid_Form*>(d);
        for (int r = 0; r < f->Grid1View->rowCount(); ++r)
            if (f->Grid1View->index(r, 0).data().toString() == caption) {
                // Grid1View is the model and Grid1 the view on it, so the row found by caption in
                // column 0 gives the index to edit. For "Interessen" and column 1 that is the
                // operator cell.
                const QModelIndex index = f->Grid1View->index(r, column);
                f->Grid1->setCurrentIndex(index);
                f->Grid1->edit(index);
                // The newest editor (one closed before is deleted later).
                const QList<Editor*> editors = f->Grid1->viewport()->findChildren<Editor*>(Qt::FindDirectChildrenOnly);
                return editors.isEmpty() ? nullptr : editors.last();
            }
        // Null means that no row has the caption, or that the cell opened no editor of the wanted
        // type, so callers test the pointer before they use it.
        return nullptr;
    }
    static void ChooseOperator(QDialog* d, const QString& caption, const QString& shown)
    {
        auto* combo = Edit<QComboBox>(d, caption, 1);
        QVERIFY(combo);
        // findText gives -1 for a text that is not in the list, and the text must be the one shown
        // to the user, not the stored operator.
        const int i = combo->findText(shown);
        QVERIFY(i >= 0);
        combo->setCurrentIndex(i);
        // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so it
        // is sent by hand to make the choice look like one made with the mouse.
        emit combo->activated(i);
    }
    // Boxes are only switched on here; those not named keep their state. The value column is 2 in
    // the attribute grid and 1 in the marker grid, which has no operator column.
    static void Tick(QDialog* d, const QString& caption, int column, const QStringList& entries)
    {
        auto* group = Edit<QFrame>(d, caption, column);
        QVERIFY(group);
        for (QCheckBox* box : group->findChildren<QCheckBox*>())
            if (entries.contains(box->text()))
                box->setChecked(true);
    }

private slots:
    void initTestCase()
    {
        KcTest::UseGermanLocale();
        db = std::make_unique<KcTest::FilterDb>();
        // The attribute tables of the delivered database.
        const QVariantList defs[] = {
            {1, "ADR", 1, -1, "DC_001", "Decimal", "Umsatz"},      {1, "ADR", 2, -1, "DA_001", "Date", "Besuch"},
            {1, "ADR", 7, -1, "SE_002", "SelMulti", "Interessen"}, {1, "ADR", 8, 7, "SE_002", "Item", "Golf"},
            {1, "ADR", 9, 7, "SE_002", "Item", "Ten'nis"},         {1, "ADR", 10, 7, "SE_002", "Item", "Segeln"},
            {1, "KON", 11, -1, "DC_002", "Decimal", "Kontaktwert"},
        };
        // The entries follow the column list of the insert: PARENT is -1 for a field of its own,
        // and the three Item rows point with 7 to "Interessen". The KON row belongs to another
        // record kind, so that a dialog which ignores RefType would show one field too many.
        for (const QVariantList& d : defs)
            db->Exec("insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT, FLDGRP) "
                     "values (:M, :R, :I, :P, :N, :T, :X, 'Allgemein')",
                     {{"M", d[0]}, {"R", d[1]}, {"I", d[2]}, {"P", d[3]}, {"N", d[4]}, {"T", d[5]}, {"X", d[6]}});
        // SE_002 has one digit for each choice in the order of the Item rows: "110" means Golf and
        // Ten'nis, "011" Ten'nis and Segeln, "100" Golf alone. The expected rows of the multi
        // choice tests follow from these three strings.
        for (const auto& [adrnum, dc, sm] : {std::tuple{1, 100, "110"}, {2, 50, "011"}, {3, 150, "100"}})
            db->Exec("insert into T_AT00001 (MANDAT, ADRNUM, DC_001, DA_001, SE_002) values (1, :A, :D, null, :S)", {{"A", adrnum}, {"D", dc}, {"S", sm}});
        db->Exec("create table T_AD (MANDAT integer not null, ADRNUM integer not null, MK_001 integer, "
                 "MK_002 integer, primary key (MANDAT, ADRNUM))");
        // MK_001 is a sum of bits, one for each flag: address 1 has the first flag (1), address 2
        // the third (4), address 3 the second (2) and address 4 none.
        for (const auto& [adrnum, mk1] : {std::pair{1, 1}, {2, 4}, {3, 2}, {4, 0}})
            db->Exec("insert into T_AD values (1, :A, :MK, 0)", {{"A", adrnum}, {"MK", mk1}});
        QString columns, values;
        // Builds the 31 caption columns and their values side by side; the number is padded to two
        // digits, so k = 1 gives MAR_01.
        for (int k = 1; k <= 31; ++k) {
            columns += QString(", MAR_%1 varchar(20)").arg(k, 2, 10, QChar('0'));
            // Only flags 1 and 3 get a caption. The gap at 2 and the blanks from 4 on make the
            // marker dialog show three boxes, the middle one disabled.
            values += k <= 3 && k != 2 ? QString(", 'Flag %1'").arg(k) : QString(", ''");
        }
        db->Exec("create table T_MK00001 (MANDAT integer not null, MARTYP varchar(5), MARFLD varchar(6), "
                 "MARNUM integer not null, MARCAP varchar(50), ISMULT char(1), ISACTI char(1)" + columns
                 + ", primary key (MANDAT, MARNUM))");
        // There is no column list, so these values must keep the order of the create statement,
        // with the caption columns last.
        db->Exec("insert into T_MK00001 values (1, 'ADR', 'MK_001', 1, 'Merkmal', 'T', 'T'" + values + ")");

        Global_Filter_Form = new TGlobal_Filter_Form(this);
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(this);
        RegisterFilterValueDialogs();
        attributes.Name = "ATRADR_1";
        attributes.Caption = "Attribute";
        attributes.ValueTable = "T_AT00001";
        attributes.FieldTable = "T_AT00002";
        attributes.KeyField = "ADRNUM";
        attributes.RefType = "ADR";
        markers.Name = "MARKER_1";
        markers.Caption = "Merkmale";
        markers.MarkerTable = "T_MK00001";
        markers.MarkerType = "ADR";
        // Same order as the Row enumeration.
        items = {&attributes, &markers};
    }
    void init()
    {
        TestBase::init();
        // Both roots are in place before the panel opens, so that stored filter values are looked
        // up below them.
        RegistryRoot = "Software\\kelmar_cm";
        RegistryFilterRoot = RegistryRoot + "\\Filter";
        db->Bind();
        panel.Open(items);
    }
    void cleanup() { panel.Close(); }
    // Releases the database as the last step of the run, ahead of the destructor of the test
    // object.
    void cleanupTestCase() { db.reset(); }

    void attributeDialogLoads()
    {
        // The value names the chosen items by position: 0 is Golf and 1 is Ten'nis. The condition
        // is also saved, so the item and the settings agree when the dialog opens.
        attributes.Values = {{"SE_002", "=[OR]=", ";0,1"}};
        Global_FilterRegistry_Form->SaveAttributeFilterToRegistry(&attributes);
        Open(RowAttribute, [](QDialog* d) {
            auto* f = static_cast<TGlobal_FilterAttribute_Form*>(d);
            // Watches the model for as long as the function runs, so a wrong signal or index while
            // cells are being edited fails the test as well.
            QAbstractItemModelTester tester(f->Grid1View, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(f->windowTitle(), QString("Auswahl Attribute"));
            // Top-level fields of the record kind, by caption; the others hidden.
            QStringList fields;
            for (int r = 0; r < f->Grid1View->rowCount(); ++r)
                fields << f->Grid1View->index(r, 0).data().toString();
            // The definitions were inserted as Umsatz, Besuch, Interessen, so this also proves the
            // sorting by caption. The choices below "Interessen" and the KON field "Kontaktwert"
            // must not turn up.
            QCOMPARE(fields, (QStringList{"Besuch", "Interessen", "Umsatz"}));
            QCOMPARE(f->Grid1View->headerData(1, Qt::Horizontal).toString(), QString("Funktion"));
            QVERIFY(!f->Grid1->isColumnHidden(2));
            QVERIFY(f->Grid1->isColumnHidden(3));
            // "Besuch" has no stored condition and still starts with an operator, while
            // "Interessen" shows the stored one.
            QCOMPARE(f->Grid1View->index(0, 1).data().toString(), QString("="));
            QCOMPARE(f->Grid1View->index(1, 1).data().toString(), QString("=[OR]="));
            QCOMPARE(f->Grid1View->index(1, 2).data().toString(), QString(";0,1"));
            // Operators only from the fixed lists of the field's type.
            auto* combo = Edit<QComboBox>(d, "Interessen", 1);
            QVERIFY(combo && !combo->isEditable());
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            // The list offers German texts, whereas the cell holds the stored form "=[OR]=".
            // ChooseOperator therefore has to be given "=[oder]".
            QCOMPARE(shown, (QStringList{"=[und]", "=[oder]"}));
            combo = Edit<QComboBox>(d, "Umsatz", 1);
            QCOMPARE(combo->count(), 4);
            d->reject();
        });
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    }

    // In each row an empty list of ticks means that number is typed into a spin box, otherwise the
    // boxes are ticked. An empty list of rows means that no condition may result.
    void attributeDialogTakesValuesOver_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("number");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("rows");
        // DC_001 is 100, 50 and 150 for addresses 1 to 3, so ">= 100" keeps 1, where the value is
        // equal, and 3.
        QTest::newRow("decimal") << "Umsatz" << ">=" << 100.0 << QStringList{} << "Umsatz >= 100" << QList<int>{1, 3};
        // A number of 0 counts as no entry even with an operator chosen: the dialog closes with
        // OK, Values stays empty and the panel row keeps its earlier text.
        QTest::newRow("decimal 0 sets nothing") << "Umsatz" << "<>" << 0.0 << QStringList{} << "" << QList<int>{};
        // Any one of the two choices is enough: "110" has both, "011" has Ten'nis and "100" has
        // Golf, so all three addresses match.
        QTest::newRow("multi choice, any") << "Interessen" << "=[oder]" << 0.0 << QStringList{"Golf", "Ten'nis"}
                                           << "Interessen [oder] = Golf/Ten'nis" << QList<int>{1, 2, 3};
        // Both choices are required, which only "110" of address 1 fulfils.
        QTest::newRow("multi choice, all") << "Interessen" << "=[und]" << 0.0 << QStringList{"Golf", "Ten'nis"}
                                           << "Interessen [und] = Golf/Ten'nis" << QList<int>{1};
    }
    void attributeDialogTakesValuesOver()
    {
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(double, number);
        QFETCH(QStringList, ticks);
        QFETCH(QString, shown);
        QFETCH(QList<int>, rows);
        // Taken before the dialog opens, as the row with the number 0 expects exactly this text
        // again.
        const QString before = Value(RowAttribute);
        Open(RowAttribute, [&](QDialog* d) {
            ChooseOperator(d, field, op);
            if (ticks.isEmpty()) {
                auto* spin = Edit<QDoubleSpinBox>(d, field, 2);
                QVERIFY(spin);
                spin->setValue(number);
            } else {
                Tick(d, field, 2, ticks);
            }
            // The editor has not been left when OK is clicked, so the entry must reach the
            // condition without a change of cell first.
            d->findChild<QPushButton*>("BitBtnOK")->click();
        });
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(attributes.Values.size(), rows.isEmpty() ? 0 : 1);
        QCOMPARE(Value(RowAttribute), shown.isEmpty() ? before : shown);
        if (!rows.isEmpty()) {
            QCOMPARE(attributes.DisplayText(), shown);
            // The fragment is run against T_AD rather than compared as text, which also shows that
            // it is valid SQL and links the attribute table to the right addresses.
            QCOMPARE(db->Select("T_AD", "ADRNUM", attributes.Query), rows);
            // Stored: a fresh load gives the same.
            ResetFilterItem(&attributes);
            // The item was emptied just before, so the text can only come from what the dialog
            // stored.
            QCOMPARE(Global_FilterRegistry_Form->LoadAttributeFilterFromRegistry(&attributes), shown);
        }
    }

    void markerDialogTakesFlagsOver()
    {
        Open(RowMarker, [](QDialog* d) {
            auto* f = static_cast<TGlobal_FilterMarker_Form*>(d);
            QAbstractItemModelTester tester(f->Grid1View, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(f->windowTitle(), QString("Auswahl: Merkmale"));
            // The value is in column 1 here, directly after the caption.
            auto* group = Edit<QFrame>(d, "Merkmal", 1);
            QVERIFY(group);
            const QList<QCheckBox*> boxes = group->findChildren<QCheckBox*>();
            // Up to the last caption; a blank one within is "--" and disabled.
            QCOMPARE(boxes.size(), 3);
            QCOMPARE(boxes.at(1)->text(), QString("--"));
            QVERIFY(!boxes.at(1)->isEnabled());
            boxes.at(0)->setChecked(true);
            boxes.at(2)->setChecked(true);
            // The first box counts 1 and the third 4, which makes 5. The cell has this sum while
            // the editor is still open, so each tick is written to the model without leaving the
            // cell.
            QCOMPARE(f->Grid1View->index(0, 1).data(Qt::EditRole).toString(), QString("5"));
            // F8 has the same effect as the OK button, as the result below shows.
            QTest::keyClick(d, Qt::Key_F8);
        });
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(markers.Values.size(), 1);
        QCOMPARE(markers.Values.at(0).Value, QString("5"));
        QCOMPARE(Value(RowMarker), QString("Merkmal = Flag 1/Flag 3"));
        // One common bit is enough: 5 meets 1 of address 1 and 4 of address 2, but neither 2 nor
        // 0. Nobody has both flags, so a test for the full sum would find no one.
        QCOMPARE(db->Select("T_AD", "ADRNUM", markers.Query), (QList<int>{1, 2}));
    }

    void clearSelectionAsksOnCancel_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("attribute") << int(RowAttribute);
        QTest::newRow("marker") << int(RowMarker);
    }
    // Both items start with a stored condition. A cell is then edited in one dialog and Escape
    // pressed; the result must be a plain cancel that leaves the row text and the query alone.
    void clearSelectionAsksOnCancel()
    {
        QFETCH(int, row);
        attributes.Values = {{"DC_001", ">=", "100"}};
        Global_FilterRegistry_Form->SaveAttributeFilterToRegistry(&attributes);
        markers.Values = {{"MK_001", "1"}};
        Global_FilterRegistry_Form->SaveMarkerFilterToRegistry(&markers);
        // Brings the rows and the queries in line with the values just saved; with false this
        // happens without a reload.
        Global_Filter_Form->UpdateFilter(panel.filter, false);
        const QString before = Value(row);
        const QString query = items[row]->Query;
        // Without a query at the start, the comparison after Escape would hold even if nothing had
        // ever been set.
        QVERIFY(!query.isEmpty());
        // Editing a cell alone does not count as a change: Escape just closes.
        Open(row, [&](QDialog* d) {
            if (row == RowAttribute)
                ChooseOperator(d, "Umsatz", "<=");
            else
                Tick(d, "Merkmal", 1, {"Flag 3"});
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        QCOMPARE(Value(row), before);
        QCOMPARE(items[row]->Query, query);
        // No question box may be left open once the dialog has gone.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "Ansicht anpassen" opens the column chooser on the dialog's grid; a
    // column switched off there leaves the grid.
    void columnChooserOnTheGrid_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("attribute") << int(RowAttribute) << QStringList{"Feld", "Funktion", "Wert"};
        QTest::newRow("marker") << int(RowMarker) << QStringList{"Feld", "Wert"};
    }
    void columnChooserOnTheGrid()
    {
        QFETCH(int, row);
        QFETCH(QStringList, listed);
        QStringList seen;
        bool lastHidden = false;
        Open(row, [&](QDialog* d) {
            auto* f = static_cast<TGlobal_FilterFieldGrid_Form*>(d);
            // Has to be set up before the trigger, because the trigger is what opens the chooser.
            KcTest::OnNextModal([&](QWidget* w) {
                auto* chooser = qobject_cast<TGlobal_EditFields_Form*>(w);
                QVERIFY(chooser);
                TMemTable* rows = chooser->dxMemData;
                for (int r = 0; r < rows->RecordCount(); ++r)
                    seen << rows->RowValue(r, rows->FieldByName("Caption")->Index()).toString();
                // The last record stands for the last grid column, "Wert" in both dialogs. The
                // change counts only once it is posted.
                rows->Last();
                rows->Edit();
                rows->FieldByName("Visible")->SetAsString("F");
                rows->Post();
            });
            f->PopupEditFields->trigger();
            // Read while the dialog still exists: three names give column 2 for attributes, two
            // names give column 1 for markers.
            lastHidden = f->Grid1->isColumnHidden(int(listed.size()) - 1);
            d->reject();
        });
        QCOMPARE(seen, listed);
        QVERIFY(lastHidden);
    }

    // The decimal value steps by 100, and by 1000 with Page Up and Down.
    void attributeNumberSteps()
    {
        QList<double> values;
        Open(RowAttribute, [&](QDialog* d) {
            auto* spin = Edit<QDoubleSpinBox>(d, "Umsatz", 2);
            QVERIFY(spin);
            // Gives the steps a known start, whatever the cell held before.
            spin->setValue(0);
            QTest::keyClick(spin, Qt::Key_Up);
            values << spin->value();
            QTest::keyClick(spin, Qt::Key_PageUp);
            values << spin->value();
            QTest::keyClick(spin, Qt::Key_PageDown);
            values << spin->value();
            d->reject();
        });
        // From 0, Up gives 100, Page Up adds ten single steps to reach 1100, and Page Down takes
        // them off again.
        QCOMPARE(values, (QList<double>{100, 1100, 100}));
    }
};

// The moc file is included below because a class with Q_OBJECT is declared in this source file and
// not in a header.
KC_TEST_MAIN(TestFilterDialogs2)
#include "tst_filterdialogs2.moc"

// The value dialogs of the filter panel, driven as a user drives them: the
// panel's value button opens the dialog of the row's kind; choosing values
// and "OK" writes them into the item, stores them and shows the display text
// in the row; "Abbrechen" changes nothing; quotes in values stay data.
#include "support/TestMain.h"

#include "toolkit/ToolkitRegistration.h"
#include "toolkit/support/FilterTestSupport.h"
#include "support/MessageBoxes.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterDate.h"
#include "toolkit/filter/Global_FilterDateArray.h"
#include "toolkit/filter/Global_FilterDialog.h"
#include "toolkit/filter/Global_FilterNumber.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterTable.h"
#include "toolkit/filter/Global_FilterText.h"
#include "toolkit/filter/Global_FilterYesNo.h"
#include "toolkit/print/Global_Print.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Action = std::function<void(QDialog*)>;

// Each test lets the panel open the dialog for one row, works on it in a callback and then looks
// at the item, the row text and the registry. The seven filter items are members set up once, and
// the panel is opened on them anew before each test. A test that needs a certain starting value
// therefore puts it into the item and saves it before opening the dialog.
class TestFilterDialogs : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::FilterDb> db;
    TMemTable* codes = nullptr; // the value list of the table items
    // Both take their entries from codes. table allows several values and an empty entry, single
    // takes exactly one row.
    TTableFilter table, single;
    TDateFilter date;
    TDateArrayFilter range;
    TNumberFilter number;
    TTextFilter text;
    TYesNoFilter yesNo;
    // Points to the members above and is indexed by Row, so its order must follow that enum.
    QList<TFilterItem*> items;

    KcTest::FilterPanelWindow panel;

    enum Row { RowTable, RowSingle, RowDate, RowRange, RowNumber, RowText, RowYesNo };

    // The text the panel shows in the row, as opposed to DisplayText() of the item. The tests
    // compare both where a dialog was confirmed.
    QString Value(int row) const { return panel.Value(row); }
    // The action gets the open dialog and has to close it, by OK, a key or reject().
    void Open(int row, const Action& action) { panel.OpenDialog(row, action); }
    static void Ok(QDialog* d) { d->findChild<QPushButton*>("BitBtnOK")->click(); }
    // Ticks or unticks the table dialog's entry with the code (or the one
    // without a value for "<null>") by clicking its check box.
    static void Tick(QDialog* d, const QString& code)
    {
        // The cast is unchecked, so this helper may be used just for the rows RowTable and
        // RowSingle.
        auto* form = static_cast<TGlobal_FilterTable_Form*>(d);
        // The model of the grid, not the memory table behind it, so that the click takes the same
        // way as one on screen.
        QAbstractItemModel* m = form->Grid1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString number = m->index(r, 0).data().toString();
            // "<null>" is the value kept in the item and in the store; the grid shows "<Ohne
            // Eintrag>" for it.
            if (number == code || (code == "<null>" && number == "<Ohne Eintrag>")) {
                // QVERIFY and QFAIL return from this helper alone. The calling action goes on, and
                // the test is still marked as failed.
                QVERIFY(m->setData(m->index(r, 3), Qt::Checked, Qt::CheckStateRole));
                return;
            }
        }
        QFAIL(qPrintable("no entry " + code));
    }
    // Reads the memory table model, which is in order of the codes, so expected lists must be in
    // that order and not in the order of ticking. The empty entry appears by its shown text,
    // "<Ohne Eintrag>".
    static QStringList Ticked(QDialog* d)
    {
        auto* form = static_cast<TGlobal_FilterTable_Form*>(d);
        QStringList ticked;
        for (int r = 0; r < form->Grid1View->rowCount(); ++r)
            if (form->Grid1View->index(r, 3).data().toString() == "T")
                ticked << form->Grid1View->index(r, 0).data().toString();
        return ticked;
    }

private slots:
    void initTestCase()
    {
        KcTest::UseGermanLocale();
        db = std::make_unique<KcTest::FilterDb>();
        // One record for each case: the code KUN, no code, and a code with an apostrophe. NUMMER
        // tells which of them a fragment selects.
        db->Exec("create table T_FDLG (MANDAT integer not null, NUMMER integer not null, KUNLIF varchar(20), "
                 "NAM varchar(40))");
        db->Exec("insert into T_FDLG values (1, 1, 'KUN', 'O''Neil')");
        db->Exec("insert into T_FDLG values (1, 2, null, 'Meier')");
        db->Exec("insert into T_FDLG values (1, 3, 'O''N', 'Schmidt')");
        Global_Filter_Form = new TGlobal_Filter_Form(this);
        // The tests save and load through this global, as they have no pointer of their own.
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(this);
        RegisterFilterValueDialogs();

        codes = new TMemTable(this);
        // The label turns up as the column header of the dialog's grid.
        codes->AddField("KUNLIF", TFieldType::ftString, 20)->DisplayLabel = "Kürzel";
        codes->AddField("KUNTXT", TFieldType::ftString, 40);
        codes->Open();
        // Entered neither in order of the codes nor of the texts, so the orders checked in
        // tableDialogLoads() come from sorting.
        for (const auto& [code, name] : {std::pair{"LIF", "Lieferant"}, {"KUN", "Kunde"}, {"O'N", "O'Neil & Co"}}) {
            codes->Append();
            codes->FieldByName("KUNLIF")->SetValue(QString(code));
            codes->FieldByName("KUNTXT")->SetValue(QString(name));
            codes->Post();
        }
        for (TTableFilter* t : {&table, &single}) {
            t->NumberField = "KUNLIF";
            t->TextField = "KUNTXT";
            t->DataSet = codes;
            t->TextDataSet = codes;
            // The codes are texts and have to appear quoted in the SQL list.
            t->NumIsInteger = false;
        }
        table.Name = "KUNLIF_1";
        table.Caption = "Kunden";
        // Several values bring the tick column and the button that clears the selection; HasNull
        // adds the entry "<Ohne Eintrag>". single sets neither, so its first row is a real code.
        table.IsMulti = true;
        table.HasNull = true;
        single.Name = "KUNLIF_2";
        single.Caption = "Art";
        date.Name = "DATUM_1";
        date.Caption = "Datum";
        date.DateField = "DATUM";
        // Makes the operator box visible, which the date test relies on.
        date.ShowOperator = true;
        date.AllowNull = true;
        date.Operator = "=";
        range.Name = "DATUM_2";
        range.Caption = "Zeitraum";
        range.DateField = "DATUM";
        range.AllowNull = true;
        number.Name = "TAGE_1";
        number.Caption = "Tage";
        number.NumberField = "TAGE";
        // With these bounds a typed 400 can't be completed and an emptied field comes back as 1.
        number.MinValue = 1;
        number.MaxValue = 365;
        text.Name = "NAM_1";
        text.Caption = "Name";
        text.TextField = "NAM";
        yesNo.Name = "AKTIV_1";
        yesNo.Caption = "Aktiv";
        yesNo.KeyField = "KUNLIF";
        yesNo.YesValue = "KUN";
        yesNo.NoValue = "LIF";
        // Equal to YesValue, so the dialog opens with "yes" chosen and a click on "no" is a real
        // change.
        yesNo.DefaultValue = "KUN";
        // Same order as enum Row. A new item needs its place in both, or the tests would open one
        // row and check another.
        items = {&table, &single, &date, &range, &number, &text, &yesNo};
    }
    void init()
    {
        TestBase::init();
        RegistryRoot = "Software\\kelmar_cm";
        RegistryFilterRoot = RegistryRoot + "\\Filter";
        db->Bind();
        // Comes last, when the registry roots and the database are set for this test.
        panel.Open(items);
    }
    void cleanup() { panel.Close(); }
    void cleanupTestCase() { db.reset(); }

    // --- the small dialogs ---------------------------------------------------------

    void smallDialogTakesValuesOver_data()
    {
        // "shown" is expected in three places: the panel row, the item's display text, and the
        // result of a fresh load.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("query");
        // The dialog turns the operator "=>" around to ">=", for the text, the SQL and the item
        // alike.
        QTest::newRow("date, operator typed as =>") << int(RowDate) << ">= 01.03.2009"
                                                   << " and (DATUM >= DATE '2009-03-01')";
        QTest::newRow("date range") << int(RowRange) << "01.01.2020 - 31.12.2020"
                                    << " and (DATUM between DATE '2020-01-01' and DATE '2020-12-31')";
        // Of the typed 4, 0, 0 the last digit is refused, because 400 is above 365. That leaves
        // 40.
        QTest::newRow("number beyond its bound") << int(RowNumber) << "40" << " and (TAGE = 40)";
        // 0 is stored; the rebuild raises it to the lower bound.
        QTest::newRow("number emptied") << int(RowNumber) << "1" << " and (TAGE = 1)";
        // The percent sign switches the comparison from "=" to "like". In SQL the apostrophe is
        // doubled; the shown text keeps it single.
        QTest::newRow("text, typed double quote dropped, apostrophe quoted")
            << int(RowText) << "O'Neil%" << " and upper(NAM) like upper('O''Neil%')";
        QTest::newRow("yes/no") << int(RowYesNo) << "nein" << " and (KUNLIF = 'LIF')";
    }
    void smallDialogTakesValuesOver()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(QString, query);
        const QString tag = QTest::currentDataTag();
        if (tag.startsWith("number emptied")) {
            // Stores 12 first, so that there is a number to delete.
            number.ValueNumber = 12;
            Global_FilterRegistry_Form->SaveNumberFilterToRegistry(&number);
        }
        // One action for five kinds of dialog. qobject_cast gives null for a dialog of another
        // class, so exactly the branch of the opened one runs.
        Open(row, [&](QDialog* d) {
            // The small dialogs carry the caption of their item; the table dialog has a fixed
            // title instead.
            QCOMPARE(d->windowTitle(), items[row]->Caption);
            if (auto* f = qobject_cast<TGlobal_FilterDate_Form*>(d)) {
                QVERIFY(f->EditOperator->isVisibleTo(f));
                f->EditOperator->setCurrentText("=>");
                f->EditDate->setDate(QDate(2009, 3, 1));
            } else if (auto* f = qobject_cast<TGlobal_FilterDateArray_Form*>(d)) {
                f->EditStart->setDate(QDate(2020, 1, 1));
                f->EditEnd->setDate(QDate(2020, 12, 31));
            } else if (auto* f = qobject_cast<TGlobal_FilterNumber_Form*>(d)) {
                // The keys go to the line edit inside the number field, as typing does, so its
                // check of the input takes part. Setting the value directly would bypass the
                // refusal of 400.
                auto* edit = f->EditNumber->findChild<QLineEdit*>();
                f->EditNumber->setFocus();
                edit->selectAll();
                // Everything is selected, so one backspace empties the field.
                QTest::keyClick(edit, Qt::Key_Backspace);
                if (!tag.startsWith("number emptied"))
                    QTest::keyClicks(edit, "400"); // 400 is refused, 0 as well
            } else if (auto* f = qobject_cast<TGlobal_FilterText_Form*>(d)) {
                // Typed key by key, because the double quote is dropped while typing.
                QTest::keyClicks(f->EditText, "O'Ne\"il%");
            } else if (auto* f = qobject_cast<TGlobal_FilterYesNo_Form*>(d)) {
                QVERIFY(f->RadioYes->isChecked());
                f->RadioNo->click();
            }
            // F8 acts as OK in all five dialogs, as the result checked below shows.
            QTest::keyClick(d, Qt::Key_F8);
        });
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(Value(row), shown);
        QCOMPARE(items[row]->DisplayText(), shown);
        QCOMPARE(items[row]->Query, query);
        if (row == RowDate)
            QCOMPARE(date.Operator, QString(">="));
        if (row == RowNumber) {
            // Reads the raw string, because a load would already have raised the 0 to 1.
            auto reg = OpenRegistry();
            QCOMPARE(ReadRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(&number), "Values"),
                     QString(tag.startsWith("number emptied") ? "0" : "40"));
        }
        // Stored: a fresh load gives the same.
        ResetFilterItem(items[row]);
        QCOMPARE(Global_FilterRegistry_Form->LoadFilterFromRegistry(items[row]), shown);
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("row");
        // Qt Test calls this after initTestCase(), so items is filled. The row number keeps the
        // names unique, as table and single are of the same class.
        for (int row : {RowTable, RowSingle, RowDate, RowRange, RowNumber, RowText, RowYesNo})
            QTest::newRow(qPrintable(items[row]->ClassName() + QString::number(row))) << row;
    }
    void cancelChangesNothing()
    {
        QFETCH(int, row);
        const QString before = Value(row);
        const QString query = items[row]->Query;
        // Works for any of the dialogs: findChildren() returns an empty list where there are no
        // such fields, and the loops do nothing.
        Open(row, [](QDialog* d) {
            for (auto* edit : d->findChildren<QLineEdit*>())
                edit->setText("7");
            for (auto* radio : d->findChildren<QRadioButton*>("RadioNo"))
                radio->click();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        QCOMPARE(Value(row), before);
        QCOMPARE(items[row]->Query, query);
        // Escape must really have closed the dialog, with no other modal window left over.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void textWithApostropheStaysData()
    {
        // Pasted text keeps its quotes; they reach SQL as data only.
        Open(RowText, [](QDialog* d) {
            // setText() skips the handling of keys, as opposed to the typed text above. Without a
            // percent sign the fragment uses "=", and upper() on both sides lets "o'neil" find
            // record 1, O'Neil.
            d->findChild<QLineEdit*>("EditText")->setText("o'neil");
            Ok(d);
        });
        QCOMPARE(text.Query, QString(" and upper(NAM) = upper('o''neil')"));
        QCOMPARE(db->Select("T_FDLG", "NUMMER", text.Query), QList<int>{1});
    }

    // --- the table dialog ----------------------------------------------------------

    void tableDialogLoads()
    {
        // Saved before opening so that the dialog finds two entries to tick, one of them the empty
        // one.
        table.Values = {"KUN", "<null>"};
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(&table);
        Open(RowTable, [](QDialog* d) {
            auto* f = static_cast<TGlobal_FilterTable_Form*>(d);
            // The testers watch the memory table model and the sorted one for broken model rules
            // until the action ends, and report through Qt Test.
            QAbstractItemModelTester tester(f->Grid1View, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QAbstractItemModelTester sorted(f->Grid1->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(f->windowTitle(), QString("Auswahl Filter"));
            // The memory table by code, the grid by text.
            QStringList byCode, byText;
            // Four rows: the three codes and the empty entry, which comes first in both orders.
            for (int r = 0; r < 4; ++r) {
                byCode << f->Grid1View->index(r, 0).data().toString();
                byText << f->Grid1->model()->index(r, 1).data().toString();
            }
            QCOMPARE(byCode, (QStringList{"<Ohne Eintrag>", "KUN", "LIF", "O'N"}));
            QCOMPARE(byText, (QStringList{"<Ohne Eintrag>", "Kunde", "Lieferant", "O'Neil & Co"}));
            QCOMPARE(Ticked(d), (QStringList{"<Ohne Eintrag>", "KUN"}));
            QCOMPARE(f->Grid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Kürzel"));
            QVERIFY(!f->Grid1->isColumnHidden(3));
            QVERIFY(f->Grid1->isColumnHidden(2)); // no group column
            QVERIFY(f->ButtonNoSelection->isVisibleTo(f));
            d->reject();
        });
    }

    // The dialog is opened twice on the same item, so the second time it starts with the choice
    // made the first time.
    void tableDialogTakesTicksOver()
    {
        // Only the entry for records without a value: the records whose column is empty.
        Open(RowTable, [](QDialog* d) {
            Tick(d, "<null>");
            Ok(d);
        });
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(table.Values, QStringList{"<null>"});
        QCOMPARE(Value(RowTable), QString("<Ohne Eintrag>"));
        // Record 2 is the one without a KUNLIF, so the fragment has to test for null instead of
        // comparing with a text "<null>".
        QCOMPARE(db->Select("T_FDLG", "NUMMER", table.Query), QList<int>{2});
        // A code with an apostrophe stays data.
        Open(RowTable, [](QDialog* d) {
            // Removes the tick on the empty entry that the first dialog left behind.
            static_cast<TGlobal_FilterTable_Form*>(d)->ButtonNoSelectionClick();
            Tick(d, "O'N");
            Tick(d, "KUN");
            Ok(d);
        });
        // In order of the codes, although "O'N" was ticked first.
        QCOMPARE(table.Values, (QStringList{"KUN", "O'N"}));
        QCOMPARE(Value(RowTable), QString("Kunde; O'Neil & Co"));
        QCOMPARE(table.Query, QString(" and (KUNLIF in ('KUN','O''N'))"));
        QCOMPARE(db->Select("T_FDLG", "NUMMER", table.Query), (QList<int>{1, 3}));
    }

    void tableDialogExchange_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Exchanging turns every tick around: just the empty entry ticked becomes the three codes,
        // nothing ticked becomes all four entries.
        QTest::newRow("only the empty entry") << QStringList{"<null>"} << QStringList{"KUN", "LIF", "O'N"};
        QTest::newRow("nothing") << QStringList{} << QStringList{"<Ohne Eintrag>", "KUN", "LIF", "O'N"};
    }
    void tableDialogExchange()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        table.Values = before;
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(&table);
        // Has to exist before the dialog opens, because the question appears while Open() is still
        // running. "No" discards the changed ticks.
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        Open(RowTable, [&](QDialog* d) {
            static_cast<TGlobal_FilterTable_Form*>(d)->PopupExchange->trigger();
            QCOMPARE(Ticked(d), after);
            // Starts from the exchanged state, so entries already ticked must stay ticked.
            static_cast<TGlobal_FilterTable_Form*>(d)->PopupSelectAll->trigger();
            QCOMPARE(Ticked(d).size(), 4);
            d->reject();
        });
        QCOMPARE(boxes.Texts, QStringList{"Änderungen speichern?"});
        // Both menu actions changed the grid alone; the item still has the values from before.
        QCOMPARE(table.Values, before);
    }

    void singleChoiceTakesCurrentRow()
    {
        single.Values = {"LIF"};
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(&single);
        Open(RowSingle, [](QDialog* d) {
            auto* f = static_cast<TGlobal_FilterTable_Form*>(d);
            QVERIFY(f->Grid1->isColumnHidden(3));
            QVERIFY(!f->ButtonNoSelection->isVisibleTo(f));
            // Without ticks the current row is the choice, so the stored LIF must be the row the
            // dialog starts on.
            QCOMPARE(f->Grid1->currentIndex().data().toString(), QString("Lieferant"));
            // A double click on "Kunde" is OK on that row.
            const QModelIndex kunde = f->Grid1->model()->index(0, 1);
            QCOMPARE(kunde.data().toString(), QString("Kunde"));
            // Emitting the signal doesn't move the current row as a real double click would, so it
            // is set first.
            f->Grid1->setCurrentIndex(kunde);
            emit f->Grid1->doubleClicked(kunde);
        });
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(single.Values, QStringList{"KUN"});
        QCOMPARE(Value(RowSingle), QString("Kunde"));
    }

    void closingAfterChangeAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        // Discarding leaves the item without values, which the test also takes as the sign that
        // the dialog was cancelled.
        QTest::newRow("No discards") << int(QMessageBox::No) << QStringList{};
        QTest::newRow("Yes stores") << int(QMessageBox::Yes) << QStringList{"LIF"};
    }
    void closingAfterChangeAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        // Answers are used in this order: the first close is stopped with Cancel, the second gets
        // the answer of the test row. Both questions are expected in boxes.Texts.
        KcTest::BoxAnswerer boxes({QMessageBox::Cancel, QMessageBox::StandardButton(answer)});
        // Noted inside the action and checked afterwards, since the dialog is closed by then.
        bool stayedOpen = false;
        Open(RowTable, [&](QDialog* d) {
            Tick(d, "LIF");
            d->close(); // Cancel: the dialog stays
            stayedOpen = d->isVisible();
            d->close();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(boxes.Texts, (QStringList{"Änderungen speichern?", "Änderungen speichern?"}));
        QCOMPARE(boxes.Titles.value(0), QString("Frage"));
        // "Yes" counts as OK and "No" as cancelled, although both times the dialog was closed by
        // its window and not by a button.
        QCOMPARE(LastDialogResult, stored.isEmpty() ? DialogResult::Cancelled : DialogResult::OK);
        QCOMPARE(table.Values, stored);
        ResetFilterItem(&table);
        // Loaded into the cleared item, so this shows what the registry holds: LIF after "Yes",
        // nothing after "No".
        Global_FilterRegistry_Form->LoadTableFilterFromRegistry(&table);
        QCOMPARE(table.Values, stored);
    }

    // F9 in the table dialog shows the current entry in the record viewer.
    void tableDialogShowsTheCurrentEntry()
    {
        QStringList values;
        QString seen;
        Open(RowTable, [&](QDialog* d) {
            auto* form = static_cast<TGlobal_FilterTable_Form*>(d);
            QAbstractItemModel* m = form->Grid1->model();
            // Searches by code because the grid is sorted by text; the current cell is put in the
            // text column.
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == "KUN")
                    form->Grid1->setCurrentIndex(m->index(r, 1));
            // Must be set up before the key is sent, as the viewer is modal and opens while F9 is
            // being handled.
            KcTest::OnNextModal([&](QWidget* w) {
                seen = w->objectName();
                auto* viewer = qobject_cast<TGlobal_EditRecord_Form*>(w);
                // A failure here leaves just this inner callback. The name and the values are
                // therefore compared once more at the end.
                QVERIFY(viewer);
                // The viewer lists the fields of the record as rows, so the code and its text are
                // both found in the column "Value".
                for (int r = 0; r < viewer->dxMemData->RecordCount(); ++r)
                    values << viewer->dxMemData->RowValue(r, viewer->dxMemData->FieldByName("Value")->Index()).toString();
            });
            QTest::keyClick(form->Grid1, Qt::Key_F9);
            d->reject();
        });
        QCOMPARE(seen, QString("Global_EditRecord_Form"));
        QVERIFY2(values.contains("KUN") && values.contains("Kunde"), qPrintable(values.join("|")));
    }

    // The table dialog prints its grid fitted to the page, with its caption.
    void tableDialogPrintsFittedToThePage()
    {
        RegisterToolkitSubsystem();
        std::unique_ptr<TGlobal_Print_Form> print;
        // Creates the print form just when there is none yet. An existing one is used as it is and
        // not deleted by this test.
        if (!Global_Print_Form)
            print.reset(Global_Print_Form = new TGlobal_Print_Form());
        bool previewed = false;
        Open(RowTable, [&](QDialog* d) {
            // Compares the class by name, so the header of the preview dialog isn't needed. Set up
            // before the print action starts, because the preview is modal.
            KcTest::OnNextModal([&](QWidget* w) { previewed = w->inherits("QPrintPreviewDialog"); });
            d->findChild<QAction*>("PopupPrint")->trigger();
            d->reject();
        });
        QVERIFY(previewed);
        QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.ScaleMode, 1);
        // The printed title is the window title of the dialog, not the item's caption "Kunden".
        QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.LeftTitle, QStringList{"Auswahl Filter"});
    }

    // The date range edits offer "now" beside "clear" and "today".
    void dateRangeEditsSetNow()
    {
        // A start date in the past, so that setting "now" visibly changes the field.
        range.ValueStart = QDate(2020, 1, 1);
        Global_FilterRegistry_Form->SaveDateArrayFilterToRegistry(&range);
        Open(RowRange, [](QDialog* d) {
            for (const char* name : {"EditStart", "EditEnd"}) {
                // The button is named after its edit with "Now" appended, such as "EditStartNow".
                // Renaming an edit breaks this lookup.
                auto* now = d->findChild<QToolButton*>(QString(name) + "Now");
                QVERIFY2(now, name);
                now->click();
                QCOMPARE(d->findChild<QDateEdit*>(name)->date(), QDate::currentDate());
            }
            Ok(d);
        });
        // After OK both ends of the range are taken into the item, the end too, for which the test
        // set no date beforehand.
        QCOMPARE(range.ValueStart, QDate::currentDate());
        QCOMPARE(range.ValueEnd, QDate::currentDate());
    }
};

KC_TEST_MAIN(TestFilterDialogs)
#include "tst_filterdialogs.moc"

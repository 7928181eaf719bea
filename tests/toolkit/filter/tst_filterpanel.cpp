// The filter panel of a list window: built from the items with their stored
// values, the value button and Enter open the item's dialog, a confirmed
// dialog posts the row and reloads the window once, a cancelled one changes
// nothing; reset, title, popup menu, freeing, and values that survive the
// panel.
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

// An item's value lives in three places: in the item, in the settings and in the panel's row, and
// the tests compare them after each action. init() builds a fresh window and panel with only the
// number item stored. Reloads are counted through the AfterPost hook of the panel's data, and the
// table item's dialog is replaced by a function that each test supplies.
class TestFilterPanel : public KcTest::TestBase {
    Q_OBJECT
    TTableFilter table;
    TNumberFilter number;
    TDateFilter date;
    TAddressFilter address;
    QList<TFilterItem*> items;

    // The list window: its filter panel, the change hook and how often it ran.
    std::unique_ptr<TForm> window;
    QWidget* panelFilter = nullptr;
    // Made by CreateFilter and freed by DestroyFilter, which also sets the pointer to null; the
    // window must not be relied on for either.
    TFilter* filter = nullptr;
    int reloads = 0;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // What the value dialog of a table item does.
    std::function<void(TFilterItem*)> dialog;
    int dialogs = 0;

    QTableView* Grid() const { return filter->cxGrid; }
    // Column 5 holds the filter text and column 4 the caption. The first four are hidden, with the
    // class name in column 3.
    QString Value(int row) const { return filter->cxView->index(row, 5).data().toString(); }
    void ClickButton(int row)
    {
        const QRect cell = Grid()->visualRect(filter->cxView->index(row, 5));
        // The button sits at the right end of the value cell, so the click goes 4 pixels inside
        // that edge at half height. A click in the middle of the cell would not test the button.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    }
    void CreatePanel(bool popup = true)
    {
        Global_Filter_Form->CreateFilter(filter, panelFilter, popup, items);
        // Bound to the model of this one panel, so it is made again with each new panel and must
        // be dropped before that panel is destroyed.
        tester = std::make_unique<QAbstractItemModelTester>(filter->cxView,
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Set only after the panel is built, so posts made while its rows are filled do not count.
        // A new panel has new data and needs the hook again.
        filter->dxMemData->AfterPost = [this](TDataSet*) { ++reloads; };
    }
    QString Stored(const TFilterItem& item)
    {
        // Reads the settings directly and not through the item, which shows what was really saved.
        auto reg = OpenRegistry();
        return ReadRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(&item), "Values");
    }

private slots:
    void initTestCase()
    {
        // Dates are expected in the German form, such as 01.03.2009.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Global_Filter_Form = new TGlobal_Filter_Form(this);
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(this);
        // Stands in for the real dialog of table items. A test must assign dialog before it opens
        // row 0, as calling an empty std::function throws.
        RegisterFilterValueDialog(TFilterKind::Table, [this](TFilterItem* item) {
            ++dialogs;
            dialog(item);
        });

        table.Name = "KUNLIF_1";
        table.Caption = "Kunden";
        table.NumberField = "KUNLIF";
        table.NumIsInteger = false;
        table.IsMulti = true;
        number.Name = "TIMDAY_1";
        number.Caption = "Tage";
        number.NumberField = "TIMDAY";
        // Differs from the 3 stored in init(), so a row showing 7 has been reset and one showing 3
        // has been loaded.
        number.DefaultValue = 7;
        date.Name = "KONDAT_1";
        date.Caption = "Erstellt am";
        date.DateField = "KONDAT";
        date.Operator = ">=";
        date.AllowNull = true;
        address.Name = "ADRESS_1";
        address.Caption = "Adresse";
        // The position in this list is the row number used throughout the tests.
        items = {&table, &number, &date, &address};
    }
    void init()
    {
        TestBase::init();
        RegistryRoot = "Software\\kelmar_cm";
        RegistryFilterRoot = RegistryRoot + "\\Filter";
        auto reg = OpenRegistry();
        // Values saved by an earlier test would otherwise be loaded into the new panel.
        EraseRegSection(*reg, RegistryFilterRoot);
        CloseRegistry(*reg);
        number.ValueNumber = 3;
        Global_FilterRegistry_Form->SaveNumberFilterToRegistry(&number);
        // Back to 0 after saving, so that the 3 seen later can only have come from the settings.
        number.ValueNumber = 0;

        window = std::make_unique<TForm>();
        window->resize(500, 300);
        panelFilter = new QWidget(window.get());
        panelFilter->setObjectName("PanelFilter");
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(panelFilter);
        CreatePanel();
        window->show();
        // Cell positions and mouse clicks depend on a window that is laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The counters start at zero after the set-up, so the tests see only what they cause
        // themselves.
        reloads = 0;
        dialogs = 0;
    }
    void cleanup()
    {
        // The order matters: the tester watches the panel's model and goes first, then the panel,
        // and last the window that contains its grid.
        tester.reset();
        Global_Filter_Form->DestroyFilter(filter);
        window.reset();
    }

    void createLoadsStoredValues()
    {
        QCOMPARE(filter->cxView->rowCount(), 4);
        QCOMPARE(filter->cxGrid->objectName(), QString("GridFilter"));
        QCOMPARE(filter->cxGrid->parentWidget(), panelFilter);
        QCOMPARE(filter->FilterItems, items);
        QCOMPARE(filter->cxView->headerData(4, Qt::Horizontal).toString(), QString("Bezeichnung"));
        QCOMPARE(filter->cxView->headerData(5, Qt::Horizontal).toString(), QString("Filter"));
        for (int c = 0; c < 4; ++c)
            QVERIFY(Grid()->isColumnHidden(c));
        QStringList captions, values, classes;
        for (int r = 0; r < 4; ++r) {
            captions << filter->cxView->index(r, 4).data().toString();
            classes << filter->cxView->index(r, 3).data().toString();
            values << Value(r);
        }
        QCOMPARE(captions, (QStringList{"Kunden", "Tage", "Erstellt am", "Adresse"}));
        QCOMPARE(classes, (QStringList{"TTableFilter", "TNumberFilter", "TDateFilter", "TAddressFilter"}));
        QCOMPARE(values, (QStringList{"(Alle)", "3", "(Alle)", "(Alle)"}));
        // Loading does not stop at the value: the SQL fragment is worked out as well, without any
        // dialog having been opened.
        QCOMPARE(number.Query, QString(" and (TIMDAY = 3)"));
        QCOMPARE(reloads, 0);
        // The caption cell takes no focus.
        Grid()->setCurrentIndex(filter->cxView->index(1, 4));
        // The current cell was set to the caption in column 4 and has moved on to the value cell.
        QCOMPARE(Grid()->currentIndex().column(), 5);
    }

    void confirmedDialogReloadsOnce()
    {
        dialog = [](TFilterItem* item) {
            auto* f = FilterAs<TTableFilter>(item);
            f->Values = QStringList{"KUN", "<null>"};
            Global_FilterRegistry_Form->SaveTableFilterToRegistry(f);
            // The panel learns the outcome only through this global, so the function must set it
            // as well as save the values.
            LastDialogResult = DialogResult::OK;
        };
        ClickButton(0);
        QCOMPARE(dialogs, 1);
        QCOMPARE(reloads, 1);
        QCOMPARE(Value(0), QString("KUN; <Ohne Eintrag>"));
        // The text code is quoted in the "in" list and the "<null>" entry becomes the "is null"
        // part.
        QCOMPARE(table.Query, QString(" and (KUNLIF in ('KUN') or (KUNLIF is null))"));
        QCOMPARE(Grid()->currentIndex(), filter->cxView->index(0, 5));

        // The values outlive the panel: a new one shows them.
        tester.reset();
        Global_Filter_Form->DestroyFilter(filter);
        // Emptied in memory, so the new panel has to read the values from the settings to show
        // them.
        table.Values.clear();
        CreatePanel();
        QCOMPARE(Value(0), QString("KUN; <Ohne Eintrag>"));
        // Character 8 follows each value, the last one included, so two values give two of them.
        QCOMPARE(Stored(table), QString("KUN") + QChar(8) + "<null>" + QChar(8));
    }

    void cancelledDialogChangesNothing()
    {
        dialog = [](TFilterItem*) { LastDialogResult = DialogResult::Cancelled; };
        // Enter acts on the current cell, which therefore has to be chosen first.
        Grid()->setCurrentIndex(filter->cxView->index(0, 5));
        QTest::keyClick(Grid(), Qt::Key_Return);
        QCOMPARE(dialogs, 1);
        QCOMPARE(reloads, 0);
        QCOMPARE(Value(0), QString("(Alle)"));
        // An address item has no dialog.
        ClickButton(3);
        // Still 1 from the Enter key above: the click on the address row opened nothing.
        QCOMPARE(dialogs, 1);
        QCOMPARE(reloads, 0);
    }

    // A change given up (its list's loading stopped): the values stored
    // before it come back, into the items, the settings and the panel's
    // rows, without a reload; an item unchanged since stays as it is.
    void changeGivenUpPutsTheValuesBack()
    {
        // A copy of the stored state taken before any change, in which only the number item has a
        // value.
        const TFilterValues before = Global_Filter_Form->FilterValues(filter);
        dialog = [](TFilterItem* item) {
            auto* f = FilterAs<TTableFilter>(item);
            f->Values = QStringList{"KUN"};
            Global_FilterRegistry_Form->SaveTableFilterToRegistry(f);
            LastDialogResult = DialogResult::OK;
        };
        ClickButton(0);
        QCOMPARE(reloads, 1);
        QCOMPARE(Value(0), QString("KUN"));
        date.ValueDate = QDate(2009, 3, 1);
        Global_FilterRegistry_Form->SaveDateFilterToRegistry(&date);
        // The date is changed without a dialog, so the row has to be refreshed by hand; false
        // keeps this from counting as a reload.
        Global_Filter_Form->UpdateFilter(filter, false);
        QCOMPARE(Value(2), QString(">= 01.03.2009"));

        // Returns true if at least one value had to be put back and false if all were the same
        // already.
        QVERIFY(Global_Filter_Form->RestoreFilterValues(filter, before));
        // The one reload is that of the confirmed dialog; neither the refresh nor the restoring
        // adds another.
        QCOMPARE(reloads, 1);
        QCOMPARE(table.Values, QStringList());
        QCOMPARE(table.Query, QString());
        QCOMPARE(Stored(table), QString());
        QCOMPARE(Value(0), QString("(Alle)"));
        QVERIFY(!date.ValueDate.isValid());
        QCOMPARE(date.Query, QString());
        QCOMPARE(Value(2), QString("(Alle)"));
        QCOMPARE(number.ValueNumber, 3);
        QCOMPARE(Value(1), QString("3"));
        // Nothing to put back: nothing changes.
        QVERIFY(!Global_Filter_Form->RestoreFilterValues(filter, before));
    }

    void resetSetsDefaultsAndReloadsOnce()
    {
        table.Values = QStringList{"LIF"};
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(&table);
        Global_Filter_Form->UpdateFilter(filter, false);
        QCOMPARE(reloads, 0);
        QCOMPARE(Value(0), QString("LIF"));

        // The menu is shared by all panels, so it must be told which grid it belongs to before one
        // of its actions runs.
        Global_Filter_Form->SetPopupGrid(Grid());
        Global_Filter_Form->PopupResetFilter->trigger();
        // Two items change, the table and the number, but the window reloads only once for both.
        QCOMPARE(reloads, 1);
        QCOMPARE(Value(0), QString("(Alle)"));
        // The reset takes DefaultValue and not the stored 3, and saves it too, as the next lines
        // show.
        QCOMPARE(Value(1), QString("7"));
        QCOMPARE(number.ValueNumber, 7);
        QCOMPARE(Stored(number), QString("7"));
        QCOMPARE(Stored(table), QString());
        // Each item adds a line break followed by its caption and the text of its row, so the
        // title begins with a break.
        QCOMPARE(Global_Filter_Form->GetFilterTitle(filter),
                 QString("\r\nKunden = (Alle)\r\nTage = 7\r\nErstellt am = (Alle)\r\nAdresse = (Alle)"));
    }

    void popupMenu()
    {
        QCOMPARE(Grid()->contextMenuPolicy(), Qt::CustomContextMenu);
        Global_Filter_Form->SetPopupGrid(Grid());
        Global_Filter_Form->PopupCheckFilter->trigger();
        QVERIFY(panelFilter->isHidden());

        // Without the menu, and on a host that is no panel, nothing is hidden.
        QGroupBox box(window.get());
        box.show();
        TFilter* other = nullptr;
        // The number item is now in two panels at once. Panels only refer to their items, which
        // makes this possible.
        Global_Filter_Form->CreateFilter(other, &box, false, {&number});
        QVERIFY(other->cxGrid->contextMenuPolicy() != Qt::CustomContextMenu);
        Global_Filter_Form->SetPopupGrid(other->cxGrid);
        Global_Filter_Form->PopupCheckFilter->trigger();
        QVERIFY(!box.isHidden());
        // A QPointer turns null when its object is deleted, so the check below shows that the grid
        // is gone as soon as DestroyFilter returns.
        QPointer<QTableView> grid = other->cxGrid;
        Global_Filter_Form->DestroyFilter(other);
        QVERIFY(!other && !grid);
        // The item is a member of the test and must outlive the panel that showed it.
        QCOMPARE(number.Name, QString("TIMDAY_1"));
    }
};

KC_TEST_MAIN(TestFilterPanel)
#include "tst_filterpanel.moc"

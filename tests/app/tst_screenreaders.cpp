// What a screen reader reads of the program's windows is what they show:
// every grid and tree of every working window (the filter panels, the mail
// folders, the lists with their ticks among them), the function catalogue
// of the spreadsheet and the choice of the synchronisation. Nothing of a
// hidden column is read (the filter items' names, classes and pointers, the
// names of the system folders, parent numbers, keys), no header of one, and
// a cell with a check box or a painted tick reads as checked or not, never
// as "T" or "F"; a traffic light reads what it means, never "+" or "-".
#include "app/support/ProgramWindows.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ReaderFocus.h"
#include "support/TestMain.h"

#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"
#include "core/app/WorkingWindows.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_SelectRange.h"

#include <QAccessible>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Tenant 1: an active campaign and collection, a web page, a product, a
// done to-do beside the open one of the editors' rows.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
    "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 3, 'Angebote', 'T')",
    "insert into T_IN00001 (MANDAT, INTNUM, INTTXT, ISACTI) values (1, 2, 'Startseite', 'T')",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, ISACTI) values (1, 5, 'Schraube', 'T')",
    "insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, ERLDAT, VORWAR, PRIVAT, "
    "ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 26, 'Erledigt', 'SYSDBA', 'T', current_timestamp, "
    "'F', 'T', current_timestamp, 0, 'F', 'F', 'F', 0, 'ALL', -1, 0)",
};

// What a view reads: the texts of its cells and headers, and its faults.
struct TReading {
    QStringList Texts;
    QStringList Faults;
    int Checks = 0; // cells read as a check box
};

// The texts of the view's cells (their accessible text, else the text
// shown) in the first rows (a tree: its nodes, expanded or not), by
// whether the column is shown.
void CellTexts(QAbstractItemView* view, QSet<QString>* shown, QSet<QString>* hidden)
{
    QAbstractItemModel* model = view->model();
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    int seen = 0;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent) && seen < 300; ++r, ++seen) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const bool isHidden = header && header->isSectionHidden(c);
                for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)})
                    if (const QString text = index.data(role).toString(); !text.isEmpty())
                        (isHidden ? hidden : shown)->insert(text);
            }
            if (qobject_cast<QTreeView*>(view))
                walk(model->index(r, 0, parent));
        }
    };
    if (model)
        walk(view->rootIndex());
}

// Reads the views of the window as a screen reader does.
TReading Read(QWidget* iWindow)
{
    TReading reading;
    for (QAbstractItemView* view : iWindow->findChildren<QAbstractItemView*>()) {
        if (!(qobject_cast<QTableView*>(view) || qobject_cast<QTreeView*>(view)) || !view->isVisibleTo(iWindow)
            || !view->model())
            continue;
        const QString name = view->objectName();
        // A tree read with its nodes expanded, so that every node is read.
        if (auto* tree = qobject_cast<QTreeView*>(view))
            tree->expandAll();
        QSet<QString> shown, hidden;
        CellTexts(view, &shown, &hidden);
        const QSet<QString> hiddenOnly = hidden - shown;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
        if (!a || !a->tableInterface()) {
            reading.Faults << QStringLiteral("%1: no table to read").arg(name);
            continue;
        }
        const int children = qMin(a->childCount(), 3000);
        for (int i = 0; i < children; ++i) {
            QAccessibleInterface* child = a->child(i);
            if (!child) {
                reading.Faults << QStringLiteral("%1: child %2 missing").arg(name).arg(i);
                break;
            }
            const QString text = child->text(QAccessible::Name);
            reading.Texts << text;
            if (child->role() == QAccessible::ColumnHeader && text == QLatin1String("Ausgeblendete Spalte"))
                reading.Faults << QStringLiteral("%1: a hidden column's header").arg(name);
            if (hiddenOnly.contains(text))
                reading.Faults << QStringLiteral("%1: \"%2\" of a hidden column").arg(name, text);
            if (child->state().checkable) {
                ++reading.Checks;
                if (text == QLatin1String("T") || text == QLatin1String("F"))
                    reading.Faults << QStringLiteral("%1: a check box read as \"%2\"").arg(name, text);
            }
        }
    }
    return reading;
}

// The texts a reader hears in the cells of the view's traffic-light
// columns (each shown for the reading, a tree with its nodes expanded),
// read through the view's accessible table.
QStringList LightTexts(QAbstractItemView* view)
{
    QStringList texts;
    auto* host = dynamic_cast<TGridColumnsHost*>(view);
    if (!host)
        return texts;
    QStringList captions;
    for (TGridColumn* c : host->Columns())
        if (c->Painting == int(TCellPainting::CircleGraph)) {
            c->Visible = true;
            captions << c->ShownCaption();
        }
    if (captions.isEmpty())
        return texts;
    host->NotifyColumnsChanged();
    if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->expandAll();
    QCoreApplication::processEvents();
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(view)->tableInterface();
    for (int column = 0; column < t->columnCount(); ++column) {
        if (!captions.contains(t->columnDescription(column)))
            continue;
        for (int row = 0; row < t->rowCount(); ++row)
            if (QAccessibleInterface* cell = t->cellAt(row, column))
                texts << cell->text(QAccessible::Name);
    }
    return texts;
}

} // namespace

class TestScreenReaders : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workingWindowsReadWhatTheyShow_data();
    void workingWindowsReadWhatTheyShow();
    void mailFoldersReadTheirNames();
    void functionCatalogueReadsTheFunctions();
    void choiceReadsItsTicks();
    void trafficLightsReadWhatTheyMean_data();
    void trafficLightsReadWhatTheyMean();
    void rowListsTellTheCellMovedTo_data();
    void rowListsTellTheCellMovedTo();

private:
    // The working window of the key, opened in the shown main window.
    TForm* OpenWindow(const QString& key)
    {
        m_program->Host().Start()->show();
        TForm* window = m_program->Host().Open<TForm>(key);
        QCoreApplication::processEvents();
        return window;
    }

    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestScreenReaders::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
}

void TestScreenReaders::cleanup() { m_program.reset(); }

void TestScreenReaders::workingWindowsReadWhatTheyShow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("heard"); // among what is read
    QTest::addColumn<bool>("ticks");        // cells read as check boxes
    // The lists that show a tick column with a row of the tenant, and the
    // filter panels by a caption of their items.
    const QHash<QString, std::pair<QStringList, bool>> known{
        {"AD_AddressList", {{"Bezeichnung", "Filter"}, false}},
        {"PJ_ProjectList", {{"Umbau"}, false}},
        {"MA_CampaignList", {{"Messe"}, true}},
        {"IN_InternetList", {{"Startseite"}, false}},
        {"TD_ToDoList", {{"Erledigt"}, true}},
    };
    for (const TWorkingWindow& w : WorkingWindowTable()) {
        const auto expected = known.value(w.Key);
        QTest::addRow("%s", qPrintable(w.Key)) << w.Key << expected.first << expected.second;
    }
}

void TestScreenReaders::workingWindowsReadWhatTheyShow()
{
    QFETCH(QString, key);
    QFETCH(QStringList, heard);
    QFETCH(bool, ticks);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    const TReading reading = Read(window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    for (const QString& text : std::as_const(heard))
        QVERIFY2(reading.Texts.contains(text), qPrintable(text));
    if (ticks)
        QVERIFY(reading.Checks > 0);
}

// The mail window's folders read their names as the tree shows them, not
// the sort keys of the system folders ("System_1") nor the parent numbers.
void TestScreenReaders::mailFoldersReadTheirNames()
{
    KcTest::LocalMailStore mail;
    mail.Store->SaveMailDatabase();
    mail.Store->LoadMailDatabase();
    KcTest::BoxAnswerer boxes;
    m_program->Host().Start()->show();
    TForm* window = m_program->Host().Open<TForm>(QStringLiteral("EM_MailList"));
    QVERIFY(window);
    QCoreApplication::processEvents();
    const TReading reading = Read(window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    for (const char* folder : {"Eingang", "Ausgang", "Gesendet", "Entwürfe"})
        QVERIFY2(reading.Texts.contains(QString::fromUtf8(folder)), folder);
    for (const QString& text : reading.Texts)
        QVERIFY2(!text.startsWith(QLatin1String("System_")) && text != QLatin1String("-1"), qPrintable(text));
    // The window goes before its store.
    m_program.reset();
}

// The catalogue's groups and functions, not their numbers.
void TestScreenReaders::functionCatalogueReadsTheFunctions()
{
    // The spreadsheet's service module, as the program makes it at its start.
    std::unique_ptr<TGlobal_SpreadSheet_Form> module;
    if (!Global_SpreadSheet_Form) {
        module = std::make_unique<TGlobal_SpreadSheet_Form>();
        Global_SpreadSheet_Form = module.get();
    }
    Global_SpreadSheet_Form->InitFormula();
    TGlobal_SpreadSheetFormula_Form window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TReading reading = Read(&window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    QVERIFY(reading.Texts.contains(QStringLiteral("Mathematik")));
    QVERIFY(reading.Texts.contains(QStringLiteral("DATE")));
    for (const QString& text : reading.Texts) {
        bool number = false;
        text.toInt(&number);
        QVERIFY2(!number, qPrintable(text));
    }
}

// The question of items that may be copies: each row's tick of whether
// the item is found elsewhere reads checked or not; the key of the row is
// not read.
void TestScreenReaders::choiceReadsItsTicks()
{
    TMemTable list;
    list.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
    list.AddField(QStringLiteral("NAME"), TFieldType::ftString, 100)->DisplayLabel = QStringLiteral("Name");
    list.AddField(QStringLiteral("FOUND"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Gefunden");
    list.AddField(QStringLiteral("ACTION"), TFieldType::ftString, 10)->DisplayLabel = QStringLiteral("Aktion");
    list.KeyFields = QStringList{QStringLiteral("SYNNUM")};
    list.Open();
    for (const auto& [key, name, found] : {std::tuple{"uid-7f3a", "Meier", "T"}, std::tuple{"uid-9c21", "Schulz", "F"}}) {
        list.Append();
        list.FieldByName(QStringLiteral("SYNNUM"))->SetAsString(QLatin1String(key));
        list.FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(name));
        list.FieldByName(QStringLiteral("FOUND"))->SetAsString(QLatin1String(found));
        list.FieldByName(QStringLiteral("ACTION"))->SetAsString(QStringLiteral("F"));
        list.Post();
    }
    list.First();
    TDataSource source(&list);
    TGlobal_SelectRange_Form form;
    form.LoadGrid(&source, QStringLiteral("SYNNUM"), QStringLiteral("NAME"), QString(), QStringLiteral("FOUND"),
                  QStringLiteral("ACTION"), QStringLiteral("ComboBox"),
                  {{QStringLiteral("T"), QStringLiteral("Übernehmen")},
                   {QStringLiteral("F"), QStringLiteral("Nicht übernehmen")}},
                  QString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const TReading reading = Read(&form);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    QCOMPARE(reading.Checks, 2);
    QVERIFY(reading.Texts.contains(QStringLiteral("Nicht übernehmen")));
    QVERIFY(!reading.Texts.contains(QStringLiteral("uid-7f3a")));
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(form.Grid1View)->tableInterface();
    QCOMPARE(t->columnCount(), 3);
    QVERIFY(t->cellAt(0, 1)->state().checked);
    QVERIFY(!t->cellAt(1, 1)->state().checked);
}

void TestScreenReaders::trafficLightsReadWhatTheyMean_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("heard"); // among the lights
    // To-do 24 is due today, 26 done; the campaign has no figures yet.
    const QString due = QString::fromUtf8("Fällig oder überfällig (rot)");
    QTest::newRow("to-do list") << "TD_ToDoList" << QStringList{due, QString::fromUtf8("Im Plan (grün)")};
    QTest::newRow("calendar's to-dos") << "CL_DateList" << QStringList{due};
    QTest::newRow("campaign list") << "MA_CampaignList" << QStringList{"Wie geplant (gelb)"};
    QTest::newRow("campaign tree") << "MA_CampaignTree" << QStringList{"Wie geplant (gelb)"};
}

// The light's circle stands for what it means; a reader hears that, in
// German, and never the sign behind the circle.
void TestScreenReaders::trafficLightsReadWhatTheyMean()
{
    QFETCH(QString, key);
    QFETCH(QStringList, heard);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    QStringList lights;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        lights << LightTexts(view);
    for (const QString& text : std::as_const(heard))
        QVERIFY2(lights.contains(text), qPrintable(lights.join(QLatin1String(" | "))));
    for (const QString& text : std::as_const(lights))
        QVERIFY2(!QStringList({"+", "-", "*", "?"}).contains(text), qPrintable(lights.join(QLatin1String(" | "))));
}

void TestScreenReaders::rowListsTellTheCellMovedTo_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("addresses") << "AD_AddressList";
    QTest::newRow("projects") << "PJ_ProjectList";
    QTest::newRow("campaigns") << "MA_CampaignList";
}

// The lists that select whole rows: Right and Left move the reader along
// the row's cells (past the columns that stay fixed), each heard by its
// text, and no other cell with it.
void TestScreenReaders::rowListsTellTheCellMovedTo()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    // The list: the grid of the most columns shown (the filter panel's has two).
    TGridTableView* list = nullptr;
    int most = 0;
    for (TGridTableView* grid : window->findChildren<TGridTableView*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
        if (grid->isVisibleTo(window) && a->tableInterface()->columnCount() > most) {
            most = a->tableInterface()->columnCount();
            list = grid;
        }
    }
    QVERIFY(list && most >= 3);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    list->setFocus();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    QVERIFY(table->tableInterface()->rowCount() > 0);
    QTest::keyClick(list, Qt::Key_Home);
    QAccessibleInterface* first = table->focusChild();
    QVERIFY(first);
    QCOMPARE(first->tableCellInterface()->columnIndex(), 0);
    for (int column = 1; column < std::min(most, 5); ++column) {
        QTest::keyClick(list, Qt::Key_Right);
        QAccessibleInterface* focused = table->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->tableCellInterface()->columnIndex(), column);
        QCOMPARE(KcTest::HeardFocus(list), QStringList{focused->text(QAccessible::Name)});
    }
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(table->focusChild()->tableCellInterface()->columnIndex(), std::min(most, 5) - 2);
    QCOMPARE(KcTest::HeardFocus(list), QStringList{table->focusChild()->text(QAccessible::Name)});
}

KC_TEST_MAIN(TestScreenReaders)
#include "tst_screenreaders.moc"

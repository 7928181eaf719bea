// The find dialog "Suchen": which fields it offers, where a search leaves
// the dataset (one field or all, whole words only, "Weitersuchen" after the
// last match), the notice when nothing matches, and the last search kept
// per dataset for the next time.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/app/Global_Bar.h"
#include "toolkit/edit/Global_Find.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

using KcTest::PeopleTable;

namespace {

// Names that "Ganze Wörter" must tell apart.
QList<KcTest::Person> Names()
{
    return {{1, "Meierhof", "Bonn", "T", 0},
            {2, "Meier, Hans", "Bonn", "T", 0},
            {3, "Hans Meier.", "Köln", "F", 0},
            {4, "Anna Meier Kurz", "Bonn", "T", 0},
            {5, "Meier", "Aachen", "F", 0}};
}

TGlobal_Find_Form* OpenFind(TDataSet* ds, const QStringList& fields, const QString& preset)
{
    Global_Find_Form = new TGlobal_Find_Form();
    Global_Find_Form->LoadFields(ds, fields, preset);
    return Global_Find_Form;
}

// Stops what the connection runs after a minute, from a thread of its own:
// a test whose work cannot be stopped otherwise fails instead of hanging.
class TStatementGuard {
public:
    explicit TStatementGuard(IBDatabase* db)
        : m_thread([this, db] {
              std::unique_lock<std::mutex> hold(m_lock);
              if (!m_changed.wait_for(hold, std::chrono::seconds(60), [this] { return m_done; })) {
                  IBStatus st;
                  db->Attachment()->cancelOperation(&st, fb_cancel_raise);
              }
          })
    {
    }
    ~TStatementGuard()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

class TestFind : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void offersTheGivenFields();
    void namesFieldsAsTheirColumnsDo_data();
    void namesFieldsAsTheirColumnsDo();
    void searchLeavesTheDataSetOnTheMatch_data();
    void searchLeavesTheDataSetOnTheMatch();
    void findNextAndTheLastSearch();
    void gridModeSearchesInTheDatabase_data();
    void gridModeSearchesInTheDatabase();
    void abbrechenStopsALongSearch();
};

void TestFind::offersTheGivenFields()
{
    auto people = PeopleTable();
    people->setObjectName("T_OFFER");
    TGlobal_Find_Form* find = OpenFind(people.get(), {"NAME", "NOSUCH", TGlobal_Find_Form::AllFields, "CITY"}, "CITY");
    QStringList captions;
    for (int i = 0; i < find->ComboFindIn->count(); ++i)
        captions << find->ComboFindIn->itemText(i);
    QCOMPARE(captions, QStringList({"Name", "Alle Felder", "Ort"}));
    QCOMPARE(find->ComboFindIn->currentText(), QString("Ort"));
    QVERIFY(!find->ComboFindIn->isEditable());
    find->close();
    delete find;
}

void TestFind::namesFieldsAsTheirColumnsDo_data()
{
    QTest::addColumn<bool>("tree");
    QTest::newRow("grid view") << false;
    QTest::newRow("tree list") << true;
}

// A field without a label of its own is offered by the caption of the
// column that shows it ("Wohnort", not "CITY"), as the window shows it.
void TestFind::namesFieldsAsTheirColumnsDo()
{
    QFETCH(bool, tree);
    auto people = PeopleTable();
    people->FieldByName("CITY")->DisplayLabel.clear();
    TDataSource source(people.get());
    std::unique_ptr<QWidget> view;
    TGridColumnsHost* columns = nullptr;
    if (tree) {
        auto* list = new TTreeList();
        list->SetDataSource(&source);
        list->SetTreeFields("ID", "PARENT");
        view.reset(list);
        columns = list;
    } else {
        auto* grid = new TGridTableView();
        grid->SetDataSource(&source);
        view.reset(grid);
        columns = grid;
    }
    columns->BeginUpdate();
    columns->CreateColumn("ViewNAME", "NAME");
    columns->CreateColumn("ViewCITY", "CITY")->Caption = "Wohnort";
    columns->EndUpdate();
    TGlobal_Find_Form* find = OpenFind(people.get(), {"NAME", "CITY"}, "CITY");
    QStringList captions;
    for (int i = 0; i < find->ComboFindIn->count(); ++i)
        captions << find->ComboFindIn->itemText(i);
    QCOMPARE(captions, QStringList({"Name", "Wohnort"}));
    find->close();
    delete find;
}

void TestFind::searchLeavesTheDataSetOnTheMatch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wordsOnly");
    QTest::addColumn<int>("found"); // ID, or 0 for none
    QTest::newRow("part of a name") << "NAME"
                                    << "HOF" << false << 1;
    QTest::newRow("in any field") << TGlobal_Find_Form::AllFields << "aachen" << false << 5;
    QTest::newRow("whole word") << "NAME"
                                << "meier" << true << 4;
    QTest::newRow("whole value") << TGlobal_Find_Form::AllFields << "hans meier." << true << 3;
    QTest::newRow("whole word misses a part") << "CITY"
                                              << "bon" << true << 0;
    QTest::newRow("empty text") << "NAME"
                                << "" << false << 0;
}

void TestFind::searchLeavesTheDataSetOnTheMatch()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, wordsOnly);
    QFETCH(int, found);
    auto people = PeopleTable(Names());
    people->setObjectName(QStringLiteral("T_SEARCH_%1").arg(QTest::currentDataTag()).remove(' '));
    QVERIFY(people->Locate("ID", 3));
    TGlobal_Find_Form* find = OpenFind(people.get(), {"NAME", "CITY", TGlobal_Find_Form::AllFields}, field);
    find->show();
    KcTest::BoxAnswerer boxes;
    find->EditFind->setText(text);
    find->CheckWordsOnly->setChecked(wordsOnly);
    find->EditFind->setFocus();
    QTest::keyClick(find->EditFind, Qt::Key_Return);
    QTRY_COMPARE(boxes.Texts.size(), found ? 0 : 1);
    QCOMPARE(people->FieldByName("ID")->AsInteger(), found ? found : 3);
    if (!found)
        QCOMPARE(boxes.Texts[0], QString("Suchbegriff \"%1\" nicht gefunden.").arg(text));
    find->close();
    delete find;
}

void TestFind::findNextAndTheLastSearch()
{
    auto people = PeopleTable();
    people->setObjectName("T_NEXT");
    TGlobal_Find_Form* find = OpenFind(people.get(), {"NAME", "CITY"}, "NAME");
    QList<int> visited;
    KcTest::BoxAnswerer boxes;
    QTimer::singleShot(0, [&] {
        find->ComboFindIn->setCurrentIndex(1);
        find->EditFind->setText("bonn");
        find->CheckWordsOnly->setChecked(true);
        QTest::mouseClick(find->ButtonFind, Qt::LeftButton);
        visited << people->FieldByName("ID")->AsInteger();
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(find->ButtonFindNext, Qt::LeftButton);
            visited << people->FieldByName("ID")->AsInteger();
        }
        QTest::keyClick(find, Qt::Key_F8);
    });
    find->exec();
    delete find;
    // Bonn: Meier (1), Albers (3), Busch (6); after the last one the notice,
    // and the dataset stays.
    QCOMPARE(visited, QList<int>({1, 3, 6, 6}));
    QCOMPARE(boxes.Texts, QStringList{"Suchbegriff \"bonn\" nicht gefunden."});

    // The next time the last search is there again.
    find = OpenFind(people.get(), {"NAME", "CITY"}, "NAME");
    QCOMPARE(find->ComboFindIn->currentText(), QString("Ort"));
    QCOMPARE(find->EditFind->text(), QString("bonn"));
    QVERIFY(find->CheckWordsOnly->isChecked());
    find->close();
    delete find;
}

void TestFind::gridModeSearchesInTheDatabase_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wordsOnly");
    QTest::addColumn<int>("found"); // ID, or 0 for none
    QTest::newRow("beyond the buffer") << "NAME"
                                       << "ZEILE 8765" << false << 8765;
    QTest::newRow("in any field") << TGlobal_Find_Form::AllFields << "9321" << false << 9321;
    QTest::newRow("whole words only inside longer ones") << "NAME"
                                                         << "ile 500" << true << 0;
    QTest::newRow("not there") << TGlobal_Find_Form::AllFields << "nirgends" << false << 0;
    QTest::newRow("longer than the column") << "NAME"
                                            << "Zeile 1 und noch viel mehr Text" << false << 0;
    // "Nr. 8765: Zeile 8765" is calculated from the number and the name.
    QTest::newRow("in a calculated field") << TGlobal_Find_Form::AllFields << "8765: zeile" << false << 8765;
    QTest::newRow("not in a calculated field") << TGlobal_Find_Form::AllFields << "8765: reihe" << false << 0;
}

void TestFind::gridModeSearchesInTheDatabase()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, wordsOnly);
    QFETCH(int, found);
    KcTest::TestDatabase db;
    KcTest::CreateNumberedTable(db.Transaction(), 10000, "T_MANY");
    IBTable t;
    t.setObjectName(QStringLiteral("T_MANY_%1").arg(QTest::currentDataTag()).remove(' '));
    t.Database = db.Database();
    t.TableName = "T_MANY";
    t.FetchBlock = 50;
    t.AddCalculatedField("CALC_LABEL", TFieldType::ftString, 40);
    t.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("CALC_LABEL")->SetValue("Nr. " + ds->FieldByName("ID")->AsString() + ": "
                                                + ds->FieldByName("NAME")->AsString());
    };
    t.Open();
    t.SetWindowSize(200);
    t.SetRecNo(3);
    // The grid of the list the search was started from.
    TDataSource source(&t);
    TGridTableView view;
    view.SetDataSource(&source);
    view.CreateAllColumns();
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    TGlobal_Find_Form* find = OpenFind(&t, {"NAME", TGlobal_Find_Form::AllFields}, field);
    find->show();
    KcTest::BoxAnswerer boxes;
    find->EditFind->setText(text);
    find->CheckWordsOnly->setChecked(wordsOnly);
    QTest::mouseClick(find->ButtonFind, Qt::LeftButton);
    QTRY_COMPARE(boxes.Texts.size(), found ? 0 : 1);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), found ? found : 3);
    // The rows were not fetched to get there.
    QVERIFY2(t.RecordCount() <= 200, qPrintable(QString::number(t.RecordCount())));
    if (!found)
        QCOMPARE(boxes.Texts[0], QString("Suchbegriff \"%1\" nicht gefunden.").arg(text));
    // The grid shows the row the search stands on, focused and selected.
    QTRY_VERIFY(view.currentIndex().isValid());
    QCOMPARE(view.ViewModel()->DataSetRow(view.currentIndex().row()), t.CurrentRow());
    QVERIFY(view.selectionModel()->isSelected(view.currentIndex()));
    QVERIFY(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
    find->close();
    delete find;
}

// "Abbrechen" of the progress window stops a search whose statement would
// run for hours (a text no row holds, over a table joined four times): the search ends with its notice, the window goes, the
// dataset stays on its row and the connection answers the next statement.
void TestFind::abbrechenStopsALongSearch()
{
    KcTest::TestDatabase db;
    KcTest::CreateNumberedTable(db.Transaction(), 300, "T_FEW");
    // As the program's start-up; the window comes after a tenth of a second.
    InstallLongWorkWindow();
    IBLongWork::ShowAfterMs = 100;
    IBQuery q;
    q.setObjectName("Q_JOINED");
    q.Database = db.Database();
    // The text of every row is made of all four tables' rows: the database
    // can only tell after joining them.
    q.SetSQL("select a.NAME || b.NAME || c.NAME || d.NAME as NAME, a.ID from T_FEW a, T_FEW b, T_FEW c, T_FEW d");
    q.Open();
    q.SetWindowSize(200);
    q.SetRecNo(3);
    TGlobal_Find_Form* find = OpenFind(&q, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields);
    find->show();
    KcTest::BoxAnswerer boxes;
    find->EditFind->setText("nirgends");
    // The user clicks "Abbrechen" once the window shows.
    bool shown = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!shown && Global_Bar_Form && Global_Bar_Form->isVisible() && Global_Bar_Form->ButtonCancel
            && Global_Bar_Form->ButtonCancel->isEnabled()) {
            shown = true;
            QTest::mouseClick(Global_Bar_Form->ButtonCancel, Qt::LeftButton);
        }
    });
    user.start();
    QElapsedTimer clock;
    clock.start();
    {
        const TStatementGuard guard(db.Database());
        QTest::mouseClick(find->ButtonFind, Qt::LeftButton);
    }
    user.stop();
    QVERIFY(shown);
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(boxes.Texts, QStringList{"Die Suche wurde abgebrochen."});
    QVERIFY(!Global_Bar_Form);
    QCOMPARE(q.RecNo(), 3);

    // The connection and the dataset go on.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select 1 from RDB$DATABASE").toInt(), 1);
    q.Next();
    QCOMPARE(q.RecNo(), 4);
    find->close();
    delete find;
}

KC_TEST_MAIN(TestFind)
#include "tst_find.moc"

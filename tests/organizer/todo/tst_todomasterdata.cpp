// The to-do topics window against a real database: the calendar's working
// window "TD_MasterData" with one tab "Aufgaben Thema", the tenant's topics
// sorted by their text and the number hidden, portrait pages; a new topic
// goes through the topic dialog and is listed and focused; nothing opens
// without the right to write.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/app/WorkingWindows.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/todo/TD_MasterData.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace KcData;

namespace {

QStringList Listed(TGridTableView* view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        texts << view->model()->index(r, column).data().toString();
    return texts;
}

// Calls the form's key handler directly, so the window needs neither to be shown nor to have the
// focus, and the handler has returned before the next line of the test runs.
void PressKey(TForm& form, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    form.FormKeyDown(&event);
}

} // namespace

class TestToDoMasterData : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    // Declared after the database so that it is also destroyed first, the same order that
    // cleanup() uses.
    std::unique_ptr<DataModules> m_modules;

    // The column of the topic's text, by its caption.
    static int TextColumn(TGridTableView* view)
    {
        QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Thema"))
                return c;
        // No column carries the caption; callers pass the result on unchecked.
        return -1;
    }

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::TestDatabase>();
        IBTransaction* tr = m_db->Transaction();
        // The numbers run against the alphabet, so a list in number order can be told from one
        // sorted by text. The row of tenant 2 would sort first if the tenant filter did not hold.
        for (const char* sql : {"insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 1, 'Vertrieb')",
                                "insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 2, 'Buchhaltung')",
                                "insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (2, 1, 'Andere')"})
            IBSQL::Exec(tr, sql);
        tr->CommitRetaining();
        m_modules = std::make_unique<DataModules>(m_db->Database(), tr);
        // Tenant and filter are set before OpenTables(), so the tables open with tenant 1 already
        // chosen.
        CurrentMANDAT = 1;
        MANDATFilter = "MANDAT = 1";
        DB_Interbase_Form->OpenTables();
    }
    void cleanup()
    {
        // The data modules were built on the database's connection and transaction, so they have
        // to go before it.
        m_modules.reset();
        m_db.reset();
    }

    void registeredWithOneTab()
    {
        RegisterOrganizerSubsystem();
        std::unique_ptr<TForm> form(CreateWorkingWindow("TD_MasterData"));
        auto* window = qobject_cast<TTD_MasterData_Form*>(form.get());
        // Also catches an unknown window name: the cast of a null form is null.
        QVERIFY(window);
        QCOMPARE(window->objectName(), QString("TD_MasterData_Form"));
        QCOMPARE(window->Caption(), QString("Aufgaben Stammdaten"));
        QCOMPARE(window->Grid1->LevelCount(), 1);
        QCOMPARE(window->Grid1->LevelCaption(0), QString("Aufgaben Thema"));
        TGridTableView* view = window->View(0);
        QVERIFY(!view->ColumnByFieldName("AUFTHE")->Visible);
        QVERIFY(!view->Options().Editing);
        QCOMPARE(Listed(view, TextColumn(view)), QStringList({"Buchhaltung", "Vertrieb"}));
        // The registration is global, not part of the fixture, so the entry is overwritten with
        // null at the end.
        RegisterWorkingWindow("TD_MasterData", nullptr);
    }

    void newTopicThroughTheDialog()
    {
        TTD_MasterData_Form window;
        TGridTableView* view = window.View(0);
        QString dialog;
        // Must exist before the key is pressed: the dialog is modal, so everything done in it has
        // to happen in this callback while PressKey() is still waiting.
        KcData::ModalDriver<TST_CodeTable_Form> driver([&](TST_CodeTable_Form* f) {
            dialog = f->objectName();
            auto* text = qobject_cast<QLineEdit*>(f->Editor("AUTTXT"));
            // Typing then replaces whatever the field was opened with instead of adding to it.
            text->selectAll();
            QTest::keyClicks(text, "Einkauf");
            f->BitBtnOK->click();
        });
        PressKey(window, Qt::Key_F5);
        QCOMPARE(driver.Count, 1);
        QCOMPARE(dialog, QString("ST_AUFTHE_Form"));
        QCOMPARE(Listed(view, TextColumn(view)), QStringList({"Buchhaltung", "Einkauf", "Vertrieb"}));
        // Tenant 1 holds the numbers 1 and 2, so the new topic gets 3.
        QCOMPARE(IBSQL::SelectValue(m_db->Transaction(),
                                    "select AUFTHE from T_ST00400 where MANDAT = 1 and AUTTXT = 'Einkauf'")
                     .toInt(),
                 3);
    }

    void nothingOpensWithoutTheRightToWrite_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("new") << int(Qt::Key_F5);
        QTest::newRow("change") << int(Qt::Key_F6);
    }
    void nothingOpensWithoutTheRightToWrite()
    {
        QFETCH(int, key);
        TTD_MasterData_Form window;
        IBTable* table = DB_Interbase_Form->CodeTable("T_ST00400");
        // Set after the window was built, so the refusal has to come from a check made when the
        // key is pressed.
        table->ReadOnly = true;
        // Expected to stay idle. Should a dialog open after all, it is cancelled and counted, and
        // the test fails instead of hanging.
        KcData::ModalDriver<TST_CodeTable_Form> driver([](TST_CodeTable_Form* f) { f->BitBtnCancel->click(); });
        KcTest::BoxAnswerer boxes;
        PressKey(window, Qt::Key(key));
        QCOMPARE(driver.Count, 0);
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
        // The refused key must not leave the table in insert or edit state either.
        QCOMPARE(table->State(), TDataSetState::dsBrowse);
        table->ReadOnly = false;
    }
};

KC_TEST_MAIN(TestToDoMasterData)
#include "tst_todomasterdata.moc"

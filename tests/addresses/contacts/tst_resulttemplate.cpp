// The result template window against a real database: topics and results
// chosen in the selection dialog become nodes (a node present already is
// named once), results go under the focused node's topic, rows of the code
// tables are dropped only where they may go, another active campaign's
// template is copied in, and deleting a topic takes its results.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ERGEBN.h"
#include "data/connection/DB_Interbase.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_Select.h"

#include <QMimeData>
#include <QPushButton>
#include <QtTest>

namespace {

// Tenant 1: the active campaigns 12 "Messe", 14 "Anzeige" and 15
// "Mailing", the inactive 13 "Alt"; the topics 1 "Preis", 2 "Lieferung", 3
// "Termin"; the results 1 "Zusage", 2 "Absage", 3 "Rückruf". Campaign 12's
// template holds topic 1 with result 1; campaign 14's topic 2 with result 3.
const char* const Rows[] = {
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 12, 'Messe', 'T')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 13, 'Alt', 'F')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 14, 'Anzeige', 'T')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 15, 'Mailing', 'T')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 1, 'Preis')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 2, 'Lieferung')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 3, 'Termin')",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 1, 'Zusage', 1)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 2, 'Absage', 2)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 3, 'Rückruf', 0)",
};

// In the selection dialog that opens next: the rows whose number is among
// the values, then OK; an empty list cancels. Keeps the texts offered.
void ChooseInNextSelection(const QStringList& values, QStringList* offered = nullptr)
{
    // The handler runs when the dialog opens, after this function has returned. The values are
    // therefore captured by copy, and the list behind the pointer must still exist by then. Call
    // this before the action that opens the dialog, because a modal dialog holds up its caller
    // until it is closed.
    KcTest::OnNextModal([values, offered](QWidget* w) {
        auto* select = qobject_cast<TGlobal_Select_Form*>(w);
        QVERIFY(select);
        TDataSet* ds = select->Grid1View->ColumnDataSet();
        // The field names are taken from the dialog's own columns, so the same helper works for
        // topics, results and campaigns.
        const QString number = select->Grid1ViewNumber->FieldName;
        const QString text = select->Grid1ViewText->FieldName;
        QAbstractItemModel* model = select->Grid1View->model();
        if (ds->CurrentRow() < 0)
            ds->First();
        // Drops whatever the dialog selected on opening, so that exactly the wanted rows are
        // confirmed.
        select->Grid1View->clearSelection();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // The row in the view need not be the row in the dataset, so the model is asked for
            // the dataset row before values are read.
            const int dataRow = index.data(GridRole::DataSetRow).toInt();
            if (offered)
                *offered << ds->RowValue(dataRow, ds->FieldByName(text)->Index()).toString();
            // Numbers are compared as text: "14" matches the integer 14. Each match is added to
            // the selection, which allows several rows.
            if (values.contains(ds->RowValue(dataRow, ds->FieldByName(number)->Index()).toString()))
                select->Grid1View->selectionModel()->select(index, QItemSelectionModel::Select
                                                                       | QItemSelectionModel::Rows);
        }
        if (values.isEmpty())
            select->BitBtnCancel->click();
        else
            select->BitBtnOK->click();
    });
}

} // namespace

// The tests open the form on campaign 12, prepare the answer to the dialog or message box, call
// the form's method directly and then compare the committed nodes. The form also reads the code
// tables of the global DB_Interbase_Form, which init() sets up and cleanup() removes.
class TestResultTemplate : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void topicsPresentAreNamedOnce_data();
    void topicsPresentAreNamedOnce();
    void resultsGoUnderTheFocusedTopic_data();
    void resultsGoUnderTheFocusedTopic();
    void dropsOnlyWhereTheyMayGo();
    void copyOffersOtherActiveCampaigns();
    void deletingATopicTakesItsResults();

private:
    // The template of campaign 12 as "topic/result" rows ("-" for none).
    QStringList Template(int kamnum = 12) const
    {
        // Reads the nodes through a second connection and not from the form, so a change that the
        // form did not commit would be missed. The left join shows a topic without results as
        // "Termin/-". The nodes are told apart by REFNUM alone, which suffices because all of them
        // here belong to campaigns.
        return KcTest::CommittedRows(
            *m_db, QStringLiteral("select T.ERTTXT || '/' || coalesce(R.ERGTXT, '-') from T_KT00010 T "
                                  "left join T_KT00010 R on R.MANDAT = T.MANDAT and R.ERGPAR = T.ERGNUM "
                                  "where T.MANDAT = 1 and T.REFNUM = %1 and T.ERGPAR = -1 order by 1")
                       .arg(kamnum));
    }
    // Focuses the node of the template with the text.
    bool Focus(TKT_ERGEBN_Form& form, const QString& text) const
    {
        // Moves the cursor of the form's dataset, from which the form takes the focused node.
        // CALC_ERGTXT holds the text of topic and result nodes alike, so "Preis" and "Zusage" are
        // both found. Callers check the returned value, as a failed search would leave another
        // node focused.
        return form.T_KT00010->Locate(QStringLiteral("CALC_ERGTXT"), text);
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    int m_topic = 0; // campaign 12's topic node
};

void TestResultTemplate::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    IBTransaction* tr = m_db->Transaction();
    for (const char* row : Rows)
        KcTest::ExecCommitted(tr, QString::fromUtf8(row));
    // Kept so that a test can check which parent new results were given.
    m_topic = InsertResultTemplateNode(tr, 1, "KAM", 12, 1, -1, -1);
    InsertResultTemplateNode(tr, 1, "KAM", 12, 1, 1, m_topic);
    InsertResultTemplateNode(tr, 1, "KAM", 14, 2, 3, InsertResultTemplateNode(tr, 1, "KAM", 14, 2, -1, -1));
    // The main data module with the tenant's code tables.
    DB_Interbase_Form = new TDB_Interbase_Form();
    // The module needs the connection before it can open its tables, and the rows above must be
    // committed by then for the tables to show them.
    DB_Interbase_Form->SetConnection(m_db->Database(), tr);
    DB_Interbase_Form->OpenTables();
}

void TestResultTemplate::cleanup()
{
    // The module works on the connection that m_db owns, so it has to go first. The global pointer
    // is cleared so that nothing can reach the deleted module.
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
    m_db.reset();
}

void TestResultTemplate::topicsPresentAreNamedOnce_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("topics");
    const QString message = QStringLiteral("Ein oder mehrere Themen bereits vorhanden.");
    // A topic already present does not stop the others: 2 and 3 are added, 1 keeps its result, and
    // the message appears once for the whole choice.
    QTest::newRow("three, one present") << QStringList{"1", "2", "3"} << QStringList{message}
                                        << QStringList({"Lieferung/-", "Preis/Zusage", "Termin/-"});
    QTest::newRow("new only") << QStringList{"3"} << QStringList{} << QStringList({"Preis/Zusage", "Termin/-"});
    // Cancelling leaves the template as it was and raises no message.
    QTest::newRow("cancelled") << QStringList{} << QStringList{} << QStringList{"Preis/Zusage"};
}

void TestResultTemplate::topicsPresentAreNamedOnce()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, topics);
    TKT_ERGEBN_Form form;
    form.LoadREFNUM("KAM", 12, "Messe");
    QCOMPARE(form.windowTitle(), QStringLiteral("Ergebnis Vorgaben: Messe"));
    // Must exist before the insert, because it answers the message boxes that would otherwise wait
    // for a user, and records their texts.
    KcTest::BoxAnswerer boxes;
    ChooseInNextSelection(chosen);
    form.InsertTopics();
    QCOMPARE(boxes.Texts, messages);
    QCOMPARE(Template(), topics);
    // The last inserted node is focused.
    if (chosen.contains("3"))
        QCOMPARE(form.T_KT00010->FieldByName("CALC_ERGTXT")->AsString(), QStringLiteral("Termin"));
}

void TestResultTemplate::resultsGoUnderTheFocusedTopic_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("topic node") << "Preis" << QStringList{"2", "3"} << QStringList{};
    // With a result focused, the new ones become its siblings under "Preis" and not its children.
    QTest::newRow("result node") << "Zusage" << QStringList{"2", "3"} << QStringList{};
    QTest::newRow("one present") << "Preis" << QStringList{"1", "2", "3"}
                                 << QStringList{"Ein oder mehrere Ergebnisse bereits vorhanden."};
}

void TestResultTemplate::resultsGoUnderTheFocusedTopic()
{
    QFETCH(QString, focused);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, messages);
    TKT_ERGEBN_Form form;
    form.LoadREFNUM("KAM", 12, QString());
    // With an empty text the title is left without the colon and name.
    QCOMPARE(form.windowTitle(), QStringLiteral("Ergebnis Vorgaben"));
    QVERIFY(Focus(form, focused));
    KcTest::BoxAnswerer boxes;
    ChooseInNextSelection(chosen);
    form.InsertResults();
    QCOMPARE(boxes.Texts, messages);
    QCOMPARE(Template(), QStringList({"Preis/Absage", QString::fromUtf8("Preis/Rückruf"), "Preis/Zusage"}));
    // Every result node of the campaign must have the one topic node as its parent, even when the
    // focus was on "Zusage".
    QCOMPARE(KcTest::CommittedRows(*m_db, "select distinct ERGPAR from T_KT00010 where REFNUM = 12 and ERGPAR <> -1"),
             QStringList{QString::number(m_topic)});
}

void TestResultTemplate::dropsOnlyWhereTheyMayGo()
{
    TKT_ERGEBN_Form form;
    form.LoadREFNUM("KAM", 12, QString());
    // The drop positions below are pixels, so the form needs a fixed size and has to be on screen
    // before the tree can be measured.
    form.resize(773, 504);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.TreeList->FullExpand();
    const QPoint onNode = form.TreeList->visualRect(form.TreeList->model()->index(0, 0)).center();
    // A point just above the lower edge of the tree. The check that follows makes sure that no
    // node has grown down to it, since the refusals below depend on empty space.
    const QPoint empty(5, form.TreeList->viewport()->height() - 3);
    QVERIFY(!form.TreeList->indexAt(empty).isValid());
    // A topic may be dropped anywhere, as it becomes a top level node. A result needs a node to
    // tell its topic. The tree's own nodes are not accepted as a source.
    QVERIFY(form.AcceptsDrop(form.Grid1ERGTHEView, empty));
    QVERIFY(form.AcceptsDrop(form.Grid1ERGTHEView, onNode));
    QVERIFY(!form.AcceptsDrop(form.Grid1ERGEBNView, empty));
    QVERIFY(form.AcceptsDrop(form.Grid1ERGEBNView, onNode));
    QVERIFY(!form.AcceptsDrop(form.TreeList, onNode));

    // A result dragged in over the empty space is taken on entering, so that
    // it can go on to a topic; moving over the empty space it is refused.
    QMimeData result;
    // The drag data carries the object name of the grid view it came from, here the one with the
    // results.
    result.setData(QStringLiteral("application/x-kelmar-cm-codes"), form.Grid1ERGEBNView->objectName().toUtf8());
    // Sends the drag event straight to the viewport, without a real mouse drag, and returns
    // whether the tree accepted it.
    const auto answer = [&](QEvent::Type type, const QPoint& at) {
        QDragMoveEvent e(at, Qt::CopyAction, &result, Qt::LeftButton, Qt::NoModifier, type);
        QApplication::sendEvent(form.TreeList->viewport(), &e);
        return e.isAccepted();
    };
    // A braced list is evaluated from left to right, so the enter event reaches the tree before
    // the two moves, as in a real drag.
    QCOMPARE(QList<bool>({answer(QEvent::DragEnter, empty), answer(QEvent::DragMove, empty),
                          answer(QEvent::DragMove, onNode)}),
             QList<bool>({true, false, true}));

    // The focused rows of the master data go in: a result under the
    // focused node's topic.
    form.Grid1->SetActiveLevel(1);
    // The insert takes the row on which the module's results table stands, here 2 "Absage". The
    // focused "Zusage" leads to its topic, so the new node appears under "Preis".
    QVERIFY(DB_Interbase_Form->T_ST00200->Locate("ERGEBN", 2));
    QVERIFY(Focus(form, "Zusage"));
    form.InsertFromMasterData();
    QCOMPARE(Template(), QStringList({"Preis/Absage", "Preis/Zusage"}));
    // Set up only for the second call: the first adds a node without a message, the second finds
    // it present. The message names topics and results together, unlike those after the selection
    // dialog.
    KcTest::BoxAnswerer boxes;
    form.InsertFromMasterData();
    QCOMPARE(boxes.Texts, QStringList{"Ein oder mehrere Themen/Ergebnisse bereits vorhanden."});
}

void TestResultTemplate::copyOffersOtherActiveCampaigns()
{
    TKT_ERGEBN_Form form;
    form.LoadREFNUM("KAM", 12, QString());
    QStringList offered;
    // The second argument collects the campaigns on offer, before campaign 14 is chosen.
    ChooseInNextSelection({"14"}, &offered);
    form.LoadFromTemplate();
    // The order of the offer is not part of this test.
    offered.sort();
    // Campaign 13 is missing as inactive, and campaign 12 because a template is not offered to
    // itself.
    QCOMPARE(offered, QStringList({"Anzeige", "Mailing"}));
    // The copy joins what is there: topic 2 arrives with its result, "Preis/Zusage" stays, and
    // campaign 14 keeps its own nodes.
    QCOMPARE(Template(), QStringList({QString::fromUtf8("Lieferung/Rückruf"), "Preis/Zusage"}));
    QCOMPARE(Template(14), QStringList{QString::fromUtf8("Lieferung/Rückruf")});
    // After the copy the tree is shown expanded, so the new results are visible at once.
    QVERIFY(form.TreeList->isExpanded(form.TreeList->model()->index(0, 0)));
}

void TestResultTemplate::deletingATopicTakesItsResults()
{
    TKT_ERGEBN_Form form;
    form.LoadREFNUM("KAM", 12, QString());
    QVERIFY(Focus(form, "Preis"));
    // The deletion asks first; Yes is the answer given to that question.
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    form.DeleteNode();
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(Template(), QStringList{});
    // Template() reaches results only through their topic, so left over result nodes would go
    // unnoticed without this count.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_KT00010 where REFNUM = 12"), QStringList{"0"});
    // The form's own dataset must have followed the deletion too, not just the database.
    QCOMPARE(form.T_KT00010->IsEmpty(), true);
}

KC_TEST_MAIN(TestResultTemplate)
#include "tst_resulttemplate.moc"

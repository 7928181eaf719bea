// The add-addresses dialog against a real database: addresses added to an
// appointment (and a to-do, where its table is there) with the summary of
// those already present, the mail addresses a rule takes, and the
// whole-text search.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/references/CL_AddAddress.h"
#include "addresses/references/CL_AddAddressQueries.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Tenant 1: the addresses 10 Hans Meier (business and private mail), 11
// "Meier, Hans" as a company (business mail in upper case), 12 O'Neil
// (no mail); the appointment 70 has 11 as its participant already.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01, EMA_03) "
    "values (1, 10, -1, 'Hans', 'Meier', ' hans@meier.de ', 'hans@privat.de')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, EMA_01) values (1, 11, -1, 'Meier, Hans', 'INFO@MEIER.DE')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 12, -1, 'O''Neil')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (2, 13, -1, 'Fremd')",
    "insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 70, 11)",
};

// Asks the system table by bound parameter. Unquoted table names are stored in upper case there,
// so the name has to be passed in upper case; a mixed-case name would count 0 and read as a
// missing table.
bool TableExists(IBTransaction* tr, const char* iTable)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :T"),
                              {{QStringLiteral("T"), QLatin1String(iTable)}})
               .toInt()
         > 0;
}

} // namespace

// QtTest calls init and cleanup around every data row, not just once per function, so each row
// gets its own database and host window and may insert freely. The _data functions hold the
// expected lists; the function of the same name without the suffix drives the dialog with them.
class TestAddAddress : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addsToTarget_data();
    void addsToTarget();
    void mailRuleTakesTickedMail_data();
    void mailRuleTakesTickedMail();
    void searchIsOneWholeTerm_data();
    void searchIsOneWholeTerm();
    void listWaitsWithoutAutomaticUpdate();

private:
    // Selects the rows of the addresses in the dialog's grid.
    static void Select(TCL_AddAddress_Form* iDialog, const QList<int>& iADRNUM);

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestAddAddress::init()
{
    TestBase::init();
    // The expected lists count on nothing but the rows above being there: "all new" would find 10
    // and 12 present if inserts of the row before were still in the tables.
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    m_host = std::make_unique<KcTest::ListWindowHost>();
}

void TestAddAddress::cleanup()
{
    // The reverse order of init: the window host goes while the database still exists.
    m_host.reset();
    m_db.reset();
}

// Works through the view's selection, as a user would, because the insert button takes its
// addresses from there. A grid row and a dataset row need not have the same number, so each grid
// row is first translated through GridRole::DataSetRow and then compared by its ADRNUM.
void TestAddAddress::Select(TCL_AddAddress_Form* iDialog, const QList<int>& iADRNUM)
{
    TGridTableView* view = iDialog->Grid1View;
    TDataSet* ds = iDialog->T_AD00001;
    const int adrnum = ds->FieldByName(QStringLiteral("ADRNUM"))->Index();
    QAbstractItemModel* model = view->model();
    // A row selected beforehand would be inserted too and would upset the count at the end.
    view->clearSelection();
    for (const int wanted : iADRNUM)
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Select without Clear adds to the selection, so that several addresses pile up over
            // the outer loop; Rows extends the one index to its whole row.
            if (ds->RowValue(index.data(GridRole::DataSetRow).toInt(), adrnum).toInt() == wanted)
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    // Fails when a wanted address is not listed or is listed twice. QCOMPARE leaves only this
    // helper on failure: the calling test is marked as failed but runs on.
    QCOMPARE(view->SelectedDataSetRows().size(), iADRNUM.size());
}

// With 10, 11 and 12 chosen, 11 is there already, so the summary says 2 inserted and 1 present.
// With 10 and 12 nothing was present and an empty message stands for no box at all. In the to-do
// row 11 keeps its user BERT, which shows that a present address is left alone and not written
// again for ANNA.
void TestAddAddress::addsToTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rows");
    const QString both = QStringLiteral("2 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden.");
    QTest::newRow("appointment, one present") << "date" << QList<int>{10, 11, 12} << both
                                               << QStringList{"70|10", "70|11", "70|12"};
    QTest::newRow("appointment, all new") << "date" << QList<int>{10, 12} << "" << QStringList{"70|10", "70|11", "70|12"};
    QTest::newRow("to-do, one present") << "todo" << QList<int>{10, 11, 12} << both
                                         << QStringList{"80|10|ANNA", "80|11|BERT", "80|12|ANNA"};
}

void TestAddAddress::addsToTarget()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);
    const bool toDo = target == QLatin1String("todo");
    if (toDo) {
        // The to-do's external addresses come with the to-dos.
        if (!TableExists(m_db->Transaction(), "T_TD00002"))
            QSKIP("T_TD00002 is not in this database");
        // BERT differs from the user given to the dialog below, so an overwritten row would show
        // in the result.
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) "
                                                                  "values (1, 80, 11, 'BERT')"));
    }
    KcTest::SelfClosing<TCL_AddAddress_Form> dialog;
    if (toDo)
        dialog->LoadAddressToDo(80, QStringLiteral("ANNA"));
    else
        dialog->LoadAddressDate(70);
    // The mail kinds are a rule's only.
    QVERIFY(dialog->PanelInsert->isHidden());
    Select(dialog.get(), chosen);
    // Has to exist before the click, because the summary box comes up while the click is still
    // being handled.
    KcTest::BoxAnswerer boxes;
    dialog->ButtonInsert->click();
    // No message is expected as an empty list, not as a list with one empty text: a box without
    // text would fail here.
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    const QString select = toDo ? QStringLiteral("select AUFNUM, ADRNUM, SYSUSR from T_TD00002 order by ADRNUM")
                                : QStringLiteral("select TERNUM, ADRNUM from T_CL00002 order by ADRNUM");
    // Committed at once.
    QCOMPARE(KcTest::CommittedRows(*m_db, select), rows);
    // The dialog stays for further choices.
    QCOMPARE(LastDialogResult, 1);
}

void TestAddAddress::mailRuleTakesTickedMail_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("entries");
    // The rule holds info@meier.de already.
    QTest::newRow("business 1, one present in other case")
        << QList<int>{0} << QList<int>{10, 11, 12}
        << "1 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden."
        << QStringList{"info@meier.de", "hans@meier.de"};
    QTest::newRow("private 1 of an address without") << QList<int>{2} << QList<int>{11, 12} << ""
                                                      << QStringList{"info@meier.de"};
    // One address can give several entries. Nothing was present before, so there is no summary.
    QTest::newRow("business 1 and private 1") << QList<int>{0, 2} << QList<int>{10} << ""
                                               << QStringList{"info@meier.de", "hans@meier.de", "hans@privat.de"};
}

void TestAddAddress::mailRuleTakesTickedMail()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, message);
    QFETCH(QStringList, entries);
    // Declared before the dialog so that it outlives it: the dialog is given a pointer and writes
    // its entries straight into this table.
    TMemTable rule;
    rule.AddField(QStringLiteral("RULKEY"), TFieldType::ftString, 38);
    rule.AddField(QStringLiteral("RULTXT"), TFieldType::ftString, 250);
    rule.AddField(QStringLiteral("OPERAT"), TFieldType::ftString, 5);
    rule.Open();
    rule.Append();
    rule.FieldByName(QStringLiteral("RULKEY"))->SetAsString(QStringLiteral("{old}"));
    rule.FieldByName(QStringLiteral("RULTXT"))->SetAsString(QStringLiteral("info@meier.de"));
    rule.FieldByName(QStringLiteral("OPERAT"))->SetAsString(QStringLiteral("="));
    rule.Post();

    KcTest::SelfClosing<TCL_AddAddress_Form> dialog;
    dialog->LoadAddressMailRule(&rule);
    QVERIFY(!dialog->PanelInsert->isHidden());
    // Sets all four boxes, also the ones to be off, so that the result does not depend on how the
    // dialog opens.
    for (int i = 0; i < 4; ++i)
        dialog->CheckEMA[i]->setChecked(ticked.contains(i));
    Select(dialog.get(), chosen);
    KcTest::BoxAnswerer boxes;
    dialog->ButtonInsert->click();
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    QStringList texts;
    // The inserts have moved the cursor, so the walk starts again at the first row. The entries
    // are compared in table order, the old one first and the new ones behind it.
    for (rule.First(); !rule.Eof(); rule.Next()) {
        texts << rule.FieldByName(QStringLiteral("RULTXT"))->AsString();
        QCOMPARE(rule.FieldByName(QStringLiteral("OPERAT"))->AsString(), QStringLiteral("="));
        const QString key = rule.FieldByName(QStringLiteral("RULKEY"))->AsString();
        // The old entry keeps its key; a new one must have a key of 38 characters in braces, which
        // just fills the field.
        QVERIFY2(key == QLatin1String("{old}") || (key.size() == 38 && key.startsWith('{') && key.endsWith('}')),
                 qPrintable(key));
    }
    QCOMPARE(texts, entries);
}

// The text is looked for as one piece. "Meier, Hans" is found in the company name of 11 only;
// split into words it would also find 10, Hans Meier. "o'n" finds O'Neil, so an apostrophe is
// searched like any other character. The empty text lists the whole tenant, without 13 of tenant
// 2.
void TestAddAddress::searchIsOneWholeTerm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("last name, comma, first name") << "Meier, Hans" << QList<int>{11};
    QTest::newRow("part") << "meier" << QList<int>{10, 11};
    QTest::newRow("apostrophe") << "o'n" << QList<int>{12};
    QTest::newRow("empty") << "" << QList<int>{10, 11, 12};
}

void TestAddAddress::searchIsOneWholeTerm()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, listed);
    KcTest::SelfClosing<TCL_AddAddress_Form> dialog;
    dialog->LoadAddressDate(70);
    dialog->EditNameFilter->setText(text);
    QTest::keyClick(dialog->EditNameFilter, Qt::Key_Return);
    QList<int> shown;
    IBTable* table = dialog->T_AD00001;
    for (table->First(); !table->Eof(); table->Next())
        shown << table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    // The order of the list is not tested here, only which addresses are in it.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, listed);
}

void TestAddAddress::listWaitsWithoutAutomaticUpdate()
{
    // Must be set before LoadAddressDate, which otherwise opens the list at once.
    SettingAutoUpdateSelection = false;
    KcTest::SelfClosing<TCL_AddAddress_Form> dialog;
    dialog->LoadAddressDate(70);
    QVERIFY(!dialog->T_AD00001->Active());
    // "Einfügen" on the empty list does nothing.
    dialog->ButtonInsert->click();
    dialog->EditNameFilter->setText(QStringLiteral("meier"));
    // Delete, wherever the focus is, empties the search and loads.
    QTest::keyClick(dialog->Grid1View, Qt::Key_Delete);
    QVERIFY(dialog->EditNameFilter->text().isEmpty());
    QVERIFY(dialog->T_AD00001->Active());
    // Only the participant from the start is there, so the click on the closed list has inserted
    // nothing.
    QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select ADRNUM from T_CL00002")), QStringList({"11"}));
}

KC_TEST_MAIN(TestAddAddress)
#include "tst_addaddress.moc"

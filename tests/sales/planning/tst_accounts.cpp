// The account and consolidation dialogs and the planning master data,
// driven as a user would against a real database: the order of the checks
// at OK, a new record that every way out but OK removes, an existing one
// that "Abbrechen" leaves as it was, two workplaces taking the same account
// number, and the master data's three tabs through the program's own
// registration.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "data/connection/DB_Interbase.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_AccountEdit.h"
#include "sales/planning/FI_MasterData.h"
#include "sales/planning/FI_Registration.h"
#include "sales/planning/FI_SumEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the two key record dialogs and the master data window with real key presses and clicks,
// then reads the tables back to see what was stored. Qt runs init before and cleanup after every
// test and every data row, so each case starts from the same three seeded rows in a database of
// its own. The tests share the pattern of loading a record, typing, leaving the dialog, and
// comparing the message boxes, LastDialogResult and the rows. A record must be loaded before the
// dialog is shown, because loading with -1 is what creates the new one.
class TestAccounts : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okChecksInOrder_data();
    void okChecksInOrder();
    void newRecordStaysOnlyWithOK_data();
    void newRecordStaysOnlyWithOK();
    void cancelOnExistingChangesNothing();
    void twoWorkplacesTakeTheSameNumber();
    void masterDataTabs();

private:
    // Gives one string per row with its columns joined by "|" and a null written as "null", such
    // as "4711|Telefon". A row that does not exist gives an empty list, which is how a removed
    // record differs from an empty one ("null|null").
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestAccounts::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // Both accounts have KONTEN 1 and differ in MANDAT, so a query or check that forgets the
    // tenant finds a row too many.
    for (const char* sql : {"insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4000', 'Miete')",
                            "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (2, 1, '4100', 'Strom')",
                            "insert into T_FI00004 (MANDAT, KONVER, ZUONUM, VERTXT) values (1, 1, 'RAUM', 'Raum')"})
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(sql));
}

void TestAccounts::cleanup() { m_db.reset(); }

void TestAccounts::okChecksInOrder_data()
{
    QTest::addColumn<bool>("sum");
    QTest::addColumn<int>("number"); // -1: a new record
    QTest::addColumn<QString>("zuonum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::newRow("empty number") << false << -1 << "" << "" << "Konto leer.";
    QTest::newRow("blank number") << false << -1 << "   " << "Bank" << "Konto leer.";
    QTest::newRow("blank consolidation") << true << -1 << "  " << "Bank" << "Verdichtung leer.";
    // Breaks two rules at once: 4000 is taken and the text is empty. The message for the text
    // shows which check comes first.
    QTest::newRow("text before uniqueness") << false << -1 << "4000" << "" << "Text leer.";
    QTest::newRow("taken") << false << -1 << "4000" << "Bank" << "Konto bereits vorhanden.";
    QTest::newRow("taken consolidation") << true << -1 << "RAUM" << "Bank" << "Verdichtung bereits vorhanden.";
    // 4100 exists, but for tenant 2 only, so tenant 1 may use it.
    QTest::newRow("taken in another tenant") << false << -1 << "4100" << "Bank" << "";
    // Account 1 already holds 4000: the uniqueness check must leave out the record being edited,
    // or no account could be saved under its old number.
    QTest::newRow("keeps its own") << false << 1 << "4000" << "Miete neu" << "";
}

void TestAccounts::okChecksInOrder()
{
    QFETCH(bool, sum);
    QFETCH(int, number);
    QFETCH(QString, zuonum);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Held by the base type, so that the typing, the OK and the checks below serve both dialogs.
    std::unique_ptr<TFI_KeyRecordEdit> dialog;
    if (sum) {
        auto* d = new TFI_SumEdit_Form;
        QVERIFY(d->LoadKONVER(number));
        dialog.reset(d);
    } else {
        auto* d = new TFI_AccountEdit_Form;
        QVERIFY(d->LoadKONTEN(number));
        dialog.reset(d);
    }
    dialog->show();
    for (auto [edit, value] : {std::pair{dialog->EditZUONUM, zuonum}, {dialog->EditText, text}}) {
        edit->setFocus();
        // Typing replaces the selected text. An empty value sends no keys at all, so Delete has to
        // clear the field; otherwise "keeps its own" style rows would start from the loaded text.
        edit->selectAll();
        if (value.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, value);
    }
    // Stands ready before the click, since a box opened by OK has to be answered before the click
    // returns.
    KcTest::BoxAnswerer boxes({QMessageBox::Ok});
    dialog->BitBtnOK->click();
    const QString table = sum ? "T_FI00004" : "T_FI00003";
    const QString column = sum ? "VERTXT" : "KONTXT";
    const QString key = sum ? "KONVER" : "KONTEN";
    // Looked up by the dialog's own number, which for a new record is known only after loading.
    const QString stored = QString("select ZUONUM, %1 from %2 where MANDAT = 1 and %3 = %4")
                               .arg(column, table, key)
                               .arg(dialog->Number());
    if (message.isEmpty()) {
        QVERIFY(boxes.Texts.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(LastDialogResult, int(DialogResult::OK));
        QCOMPARE(Rows(stored), QStringList{zuonum + "|" + text});
    } else {
        QCOMPARE(boxes.Texts, QStringList{message});
        // Open with what was typed; nothing of it stored.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->EditZUONUM->text().trimmed(), zuonum.trimmed());
        // Each refused case is a new record, so its row is already there, with both columns still
        // null.
        QCOMPARE(Rows(stored), QStringList{"null|null"});
        dialog->BitBtnCancel->click();
    }
}

void TestAccounts::newRecordStaysOnlyWithOK_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Abbrechen") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close box") << "CloseBox" << false;
}

void TestAccounts::newRecordStaysOnlyWithOK()
{
    QFETCH(QString, close);
    QFETCH(bool, kept);
    TFI_AccountEdit_Form dialog;
    QVERIFY(dialog.LoadKONTEN(-1));
    QCOMPARE(dialog.windowTitle(), QString("Neues Konto"));
    const int number = dialog.Number();
    // Tenant 1 holds only account 1, so the new one gets 2.
    QCOMPARE(number, 2);
    const QString row = QString("select ZUONUM, KONTXT from T_FI00003 where MANDAT = 1 and KONTEN = %1").arg(number);
    // Committed while the dialog is open.
    QCOMPARE(Rows(row), QStringList{"null|null"});
    // Shown without a modal loop, so the test itself goes on to type and to close it.
    dialog.show();
    dialog.EditZUONUM->setFocus();
    QTest::keyClicks(dialog.EditZUONUM, "4711");
    dialog.EditText->setFocus();
    QTest::keyClicks(dialog.EditText, "Telefon");
    if (close == "OK")
        dialog.BitBtnOK->click();
    else if (close == "Enter")
        QTest::keyClick(&dialog, Qt::Key_Return);
    else if (close == "Cancel")
        dialog.BitBtnCancel->click();
    else if (close == "Escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    // Every way out but OK must report Cancelled, the close box and Escape included.
    QCOMPARE(LastDialogResult, kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    QCOMPARE(Rows(row), kept ? QStringList{"4711|Telefon"} : QStringList{});
}

void TestAccounts::cancelOnExistingChangesNothing()
{
    TFI_SumEdit_Form dialog;
    QVERIFY(dialog.LoadKONVER(1));
    QCOMPARE(dialog.windowTitle(), QString("Verdichtung ändern"));
    // Asks isHidden, not isVisible: before the dialog is shown no child is visible, whereas
    // isHidden tells whether the button itself was hidden.
    QVERIFY(!dialog.BitBtnCancel->isHidden());
    dialog.show();
    dialog.EditText->setFocus();
    QTest::keyClicks(dialog.EditText, "X");
    dialog.BitBtnCancel->click();
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // Reads the whole table without a condition, so a row added or lost would show as well.
    QCOMPARE(Rows("select KONVER, ZUONUM, VERTXT from T_FI00004"), QStringList{"1|RAUM|Raum"});
}

void TestAccounts::twoWorkplacesTakeTheSameNumber()
{
    // The other workplace has just given its new account the number and
    // not yet committed: the check cannot see it, the database's index
    // refuses the second.
    auto other = m_db->Connect();
    // Declared after its connection and therefore destroyed before it.
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    otherTr.StartTransaction();
    // Key 9 stays clear of the one the dialog takes, so that the two records collide in ZUONUM
    // alone.
    IBSQL::Exec(&otherTr, "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 9, '4711', 'Telefon')");
    TFI_AccountEdit_Form dialog;
    QVERIFY(dialog.LoadKONTEN(-1));
    dialog.show();
    dialog.EditZUONUM->setFocus();
    QTest::keyClicks(dialog.EditZUONUM, "4711");
    dialog.EditText->setFocus();
    QTest::keyClicks(dialog.EditText, "Handy");
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Ok});
        dialog.BitBtnOK->click();
        // Only the number of boxes is compared here; the wording is checked below, where the
        // dialog's own check finds the duplicate.
        QCOMPARE(boxes.Texts.size(), 1);
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.EditZUONUM->text(), QString("4711"));
    otherTr.Commit();
    // Now committed, the check itself names it.
    {
        // A fresh answerer, so the box of the first attempt is not counted again.
        KcTest::BoxAnswerer boxes({QMessageBox::Ok});
        dialog.BitBtnOK->click();
        QCOMPARE(boxes.Texts, QStringList{"Konto bereits vorhanden."});
    }
    dialog.BitBtnCancel->click();
    // Only the other workplace's 4711 remains next to the seeded account; the dialog's record went
    // with Abbrechen.
    QCOMPARE(Rows("select KONTEN, ZUONUM from T_FI00003 where MANDAT = 1 order by KONTEN"),
             QStringList({"1|4000", "9|4711"}));
}

void TestAccounts::masterDataTabs()
{
    DB_Interbase_Form = new TDB_Interbase_Form();
    // Works on the test's own connection and transaction, so the window sees the seeded rows.
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    {
        // The inner block ends the host and its window before the form with the shared tables is
        // deleted below.
        KcTest::WorkingWindowHost host(RegisterPlanning, {QStringLiteral("FI_MasterData")});
        auto* data = host.Open<TFI_MasterData_Form>(QStringLiteral("FI_MasterData"));
        QVERIFY(data);
        QCOMPARE(data->Grid1->LevelCount(), 3);
        QCOMPARE(data->Grid1->LevelCaption(0), QString("Zustand"));
        QCOMPARE(data->Grid1->LevelCaption(1), QString("Verdichtung"));
        QCOMPARE(data->Grid1->LevelCaption(2), QString("Konto"));
        // The internal key stays hidden; what the user sees as "Konto" is ZUONUM.
        QVERIFY(!data->Grid1KONTENView->ColumnByFieldName("KONTEN")->Visible);
        QCOMPARE(data->Grid1KONTENView->ColumnByFieldName("ZUONUM")->Caption, QString("Konto"));
        QCOMPARE(data->T_FI00003->RecordCount(), 1); // the tenant's own
        // "Ändern" on the empty tab does nothing; "Neu" on "Konto" with
        // Abbrechen leaves no account behind.
        data->Grid1->SetActiveLevel(2);
        // Queued beforehand because "New" returns only once its modal dialog is closed; the timer
        // fires inside that dialog's event loop and presses Abbrechen.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TFI_AccountEdit_Form*>(QApplication::activeModalWidget()))
                d->BitBtnCancel->click();
        });
        data->AdvFunctionPanelAnchorClick("New");
        QCOMPARE(Rows("select count(*) from T_FI00003 where MANDAT = 1"), QStringList{"1"});
        data->close();
    }
    delete DB_Interbase_Form;
    // The pointer is global and outlives this test, so it must not keep pointing at the deleted
    // form.
    DB_Interbase_Form = nullptr;
}

KC_TEST_MAIN(TestAccounts)
#include "tst_accounts.moc"

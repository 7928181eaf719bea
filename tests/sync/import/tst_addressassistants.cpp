// The address assistants: the groups each rule of the duplicates and the
// company assistant finds, what OK does with the ticked addresses, Cancel
// changes nothing and leaves the work table empty, and the reset of the
// card settings.
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "core/app/WorkingWindows.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "sync/SyncRegistration.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/import/EX_AddressDuplicate.h"
#include "sync/import/EX_AddressReset.h"
#include "sync/import/EX_AddressToCompany.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Export.h"
#include "platform/ib/MemTable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The fixture: number, first and last name, company, street, postcode,
// business and private e-mail, private.
void InsertAddresses(IBTransaction* tr)
{
    // Addresses 1 and 2 differ in case and blanks only in name and business e-mail, and 1 and 3 do
    // so in the company. Address 4 is marked private, 5 has a company but no person's name, and 6
    // has no last name, so each kind of missing or varying value occurs.
    const char* rows[][8] = {
        {"1", "Hans", "Meier", "Alpha GmbH", "Hauptstr. 1", "10115", "h@alpha.de", "F"},
        {"2", " hans", "MEIER ", "Beta AG", "Nebenweg 2", "10115", "H@ALPHA.DE", "F"},
        {"3", "Eva", "Meier", "alpha gmbh", "Hauptstr. 1", "10115", "", "F"},
        {"4", "Otto", "Schulz", "Alpha GmbH", "Ring 9", "20095", "o@s.de", "T"},
        {"5", "", "", "Alpha GmbH", "Hauptstr. 1", "10115", "", "F"},
        {"6", "Ida", "", "Gamma KG", "", "", "", "F"},
    };
    // PARNUM -1 stands for an address that belongs to no company address. The private e-mail is
    // not in the table above: 1 and 4 get the same one here, which makes them the only match for
    // the rule on that field.
    for (const auto& r : rows)
        IBSQL::Exec(tr,
                     "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, FIRNAM, ADA_01, PLZ_01, ORT_01, EMA_01, "
                     "EMA_03, PRIVAT, SYSUSR, SYSDAT) values (1, :N, -1, :V, :L, :F, :S, :P, 'Berlin', :E, :E3, :PR, "
                     "'SYSDBA', current_timestamp)",
                     {{"N", QString::fromUtf8(r[0]).toInt()},
                      {"V", QString::fromUtf8(r[1])},
                      {"L", QString::fromUtf8(r[2])},
                      {"F", QString::fromUtf8(r[3])},
                      {"S", QString::fromUtf8(r[4])},
                      {"P", QString::fromUtf8(r[5])},
                      {"E", QString::fromUtf8(r[6])},
                      {"E3", QString::fromUtf8(r[0]) == QLatin1String("4") || QString::fromUtf8(r[0]) == QLatin1String("1")
                                 ? QStringLiteral("privat@x.de")
                                 : QString()},
                      {"PR", QString::fromUtf8(r[7])}});
    tr->CommitRetaining();
}

// A fixture of many groups: 40 addresses whose names, companies, streets and
// e-mail addresses repeat in cycles of different lengths, with case and
// blank variants, so that the groups interleave by number.
void InsertManyAddresses(IBTransaction* tr)
{
    const char* firsts[] = {"Anna", " anna", "Bernd"};
    const char* lasts[] = {"Meier", "MEIER ", "Schulz", "Krause", "schulz"};
    const char* companies[] = {"Alpha GmbH", "alpha gmbh ", "Beta AG", ""};
    const char* streets[] = {"Hauptstr. 1", "Ring 9"};
    const char* mails[] = {"a@x.de", "B@X.DE", "b@x.de", "c@x.de", "", "d@x.de"};
    for (int n = 1; n <= 40; ++n)
        IBSQL::Exec(tr,
                     "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, FIRNAM, ADA_01, PLZ_01, ORT_01, EMA_01, "
                     "PRIVAT, SYSUSR, SYSDAT) values (1, :N, -1, :V, :L, :F, :S, '10115', 'Berlin', :E, 'F', 'SYSDBA', "
                     "current_timestamp)",
                     {{"N", 100 + n},
                      {"V", QString::fromUtf8(firsts[n % 3])},
                      {"L", QString::fromUtf8(lasts[n % 5])},
                      {"F", QString::fromUtf8(companies[n % 4])},
                      {"S", QString::fromUtf8(streets[n % 2])},
                      {"E", QString::fromUtf8(mails[n % 6])}});
    tr->CommitRetaining();
}

// The work table as "group:address flag", in order.
QString WorkTable(IBTransaction* tr, const QString& table)
{
    // The text "1:1F 1:2T" means group 1 with address 1 not ticked and address 2 ticked. The
    // sorting makes the result independent of the order in which rows were written, and an empty
    // table gives an empty string.
    QStringList items;
    // The table name is put into the text because SQL cannot bind a name as a parameter; the
    // callers pass fixed names.
    for (const QVariantList& r : IBSQL::SelectRows(tr, QStringLiteral("select MARNUM, ADRNUM, MARFLG from %1 where MANDAT = 1 "
                                                                      "order by MARNUM, ADRNUM")
                                                           .arg(table)))
        items << QStringLiteral("%1:%2%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toString());
    return items.join(QLatin1Char(' '));
}

int Count(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

} // namespace

// The tests of the rules call the database procedures directly and compare the work table. The
// others drive the dialogs, which fill the same tables when they open. Each test has its own
// AddressDb, so the addresses that one deletes or combines are not missing in the next.
class TestAddressAssistants : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void duplicateRules_data();
    void duplicateRules();
    void companyRules_data();
    void companyRules();
    void manyGroups_data();
    void manyGroups();
    void keysOfOneHashGroupApart_data();
    void keysOfOneHashGroupApart();
    void duplicatesFromTheWindow();
    void companiesCombined();
    void cancelChangesNothing();
    void gridKeepsTheUsersColumns();
    void recordOfTheFocusedRow();
    void exportTakesTheGroupsAndTicks();
    void resetCardSettings();
};

// In each group the address with the lowest number is not ticked, so it is kept, and the others
// are proposed for deletion. An address that matches no other one does not appear.
void TestAddressAssistants::duplicateRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("groups");
    // 4 is private but still a duplicate candidate; 5 and 6 have no last name.
    QTest::newRow("1 last name") << 1 << "1:1F 1:2T 1:3T";
    QTest::newRow("2 first and last name") << 2 << "1:1F 1:2T";
    // Address 3 writes the company in small letters and still matches 1, while 2 has the same last
    // name but another company.
    QTest::newRow("3 last name and company") << 3 << "1:1F 1:3T";
    // No pair agrees in all three values: 1 and 2 have different companies, 1 and 3 different
    // first names.
    QTest::newRow("4 first, last name and company") << 4 << "";
    QTest::newRow("5 last name and address") << 5 << "1:1F 1:3T";
    QTest::newRow("6 first, last name and address") << 6 << "";
    // The postcode alone is enough here. Address 2 has a different street from 1 and 3 but the
    // same 10115, so it joins the group that the rule on the full address leaves it out of.
    QTest::newRow("7 last name and postcode") << 7 << "1:1F 1:2T 1:3T";
    QTest::newRow("8 first, last name and postcode") << 8 << "1:1F 1:2T";
    // Addresses 3, 5 and 6 all have an empty e-mail address and yet form no group: an empty value
    // is not a match.
    QTest::newRow("9 business e-mail") << 9 << "1:1F 1:2T";
    QTest::newRow("10 private e-mail") << 10 << "1:1F 1:4T";
}

// The procedure takes the client and the rule and writes its groups into T_AD00060, which is read
// in the same transaction.
void TestAddressAssistants::duplicateRules()
{
    QFETCH(int, rule);
    QFETCH(QString, groups);
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    IBSQL::Exec(db.Transaction(), "execute procedure P_AD00060B(1, :R)", {{"R", rule}});
    QCOMPARE(WorkTable(db.Transaction(), "T_AD00060"), groups);
}

// Unlike the duplicates, every member of a group is ticked, the lowest number too, because
// combining takes all of them. Address 5 takes part although it has no person's name.
void TestAddressAssistants::companyRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("groups");
    // 4 is private: left out; 2 is another company.
    QTest::newRow("1 company") << 1 << "1:1T 1:3T 1:5T";
    QTest::newRow("2 company and address") << 2 << "1:1T 1:3T 1:5T";
}

void TestAddressAssistants::companyRules()
{
    QFETCH(int, rule);
    QFETCH(QString, groups);
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    // Addresses 1, 3 and 5 share a street in the fixture, so rule 2 would find the same group as
    // rule 1. Moving 3 to another street makes the address count.
    if (rule == 2)
        IBSQL::Exec(db.Transaction(), "update T_AD00001 set ADA_01 = 'Anderswo 5' where MANDAT = 1 and ADRNUM = 3");
    IBSQL::Exec(db.Transaction(), "execute procedure P_AD00050B(1, :R)", {{"R", rule}});
    // For rule 2 the expected text is the one given here, with address 3 gone after its move; the
    // column from the data rows is used for rule 1.
    QCOMPARE(WorkTable(db.Transaction(), "T_AD00050"),
             rule == 2 ? QStringLiteral("1:1T 1:5T") : groups);
}

// Many interleaved groups: their numbers follow the order the search puts
// them in, each address once, the lowest number of a group kept.
void TestAddressAssistants::manyGroups_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("groups");
    // The last names repeat every five addresses: remainders 0 and 1 are Meier in two spellings, 2
    // and 4 are Schulz, 3 is Krause. Krause is group 2 although Schulz has the lower first
    // address, 102 against 103, so group numbers do not simply follow the lowest address.
    QTest::newRow("duplicates 1") << "P_AD00060B" << 1
                              << QStringLiteral(
        "1:101F 1:105T 1:106T 1:110T 1:111T 1:115T 1:116T 1:120T 1:121T 1:125T 1:126T 1:130T "
        "1:131T 1:135T 1:136T 1:140T 2:103F 2:108T 2:113T 2:118T 2:123T 2:128T 2:133T 2:138T "
        "3:102F 3:104T 3:107T 3:109T 3:112T 3:114T 3:117T 3:119T 3:122T 3:124T 3:127T 3:129T "
        "3:132T 3:134T 3:137T 3:139T");
    // With the first name added, each last name splits in two. Address 105 is "Bernd" and leaves
    // the Meier group of 101, while 110 with " anna" stays in it, as blanks and case do not count.
    QTest::newRow("duplicates 2") << "P_AD00060B" << 2
                              << QStringLiteral(
        "1:101F 1:106T 1:110T 1:115T 1:116T 1:121T 1:125T 1:130T 1:131T 1:136T 1:140T 2:103F "
        "2:113T 2:118T 2:128T 2:133T 3:104F 3:107T 3:109T 3:112T 3:119T 3:122T 3:124T 3:127T "
        "3:134T 3:137T 3:139T 4:105F 4:111T 4:120T 4:126T 4:135T 5:108F 5:123T 5:138T 6:102F "
        "6:114T 6:117T 6:129T 6:132T");
    // The e-mail addresses repeat every six: remainders 1 and 2 are the same address in different
    // case and make up group 2. Remainder 4 is the empty one, so 104, 110 and so on are in no
    // group.
    QTest::newRow("duplicates 9") << "P_AD00060B" << 9
                              << QStringLiteral(
        "1:106F 1:112T 1:118T 1:124T 1:130T 1:136T 2:101F 2:102T 2:107T 2:108T 2:113T 2:114T "
        "2:119T 2:120T 2:125T 2:126T 2:131T 2:132T 2:137T 2:138T 3:103F 3:109T 3:115T 3:121T "
        "3:127T 3:133T 3:139T 4:105F 4:111T 4:117T 4:123T 4:129T 4:135T");
    // The companies repeat every four. Remainder 3 has no company, so 103, 107 and so on are
    // missing, and remainders 0 and 1 are Alpha in two spellings.
    QTest::newRow("companies 1") << "P_AD00050B" << 1
                              << QStringLiteral(
        "1:102T 1:106T 1:110T 1:114T 1:118T 1:122T 1:126T 1:130T 1:134T 1:138T 2:101T 2:104T "
        "2:105T 2:108T 2:109T 2:112T 2:113T 2:116T 2:117T 2:120T 2:121T 2:124T 2:125T 2:128T "
        "2:129T 2:132T 2:133T 2:136T 2:137T 2:140T");
    // The street depends on whether the number is odd or even, so Alpha splits into 101, 105 and
    // so on at one street and 104, 108 and so on at the other. The Beta addresses are all even and
    // stay one group of ten.
    QTest::newRow("companies 2") << "P_AD00050B" << 2
                              << QStringLiteral(
        "1:101T 1:105T 1:109T 1:113T 1:117T 1:121T 1:125T 1:129T 1:133T 1:137T 2:104T 2:108T "
        "2:112T 2:116T 2:120T 2:124T 2:128T 2:132T 2:136T 2:140T 3:102T 3:106T 3:110T 3:114T "
        "3:118T 3:122T 3:126T 3:130T 3:134T 3:138T");
}

void TestAddressAssistants::manyGroups()
{
    QFETCH(QString, procedure);
    QFETCH(int, rule);
    QFETCH(QString, groups);
    KcTest::AddressDb db;
    InsertManyAddresses(db.Transaction());
    IBSQL::Exec(db.Transaction(), QStringLiteral("execute procedure %1(1, :R)").arg(procedure), {{"R", rule}});
    // The duplicates' procedure writes to T_AD00060 and the companies' one to T_AD00050, so the
    // table to read follows from the procedure.
    QCOMPARE(WorkTable(db.Transaction(), procedure == QLatin1String("P_AD00060B") ? "T_AD00060" : "T_AD00050"), groups);
}

void TestAddressAssistants::keysOfOneHashGroupApart_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("groups");
    QTest::newRow("duplicates by first and last name") << "P_AD00060B" << 2 << "1:201F 1:203T 2:202F 2:204T";
    QTest::newRow("companies by name") << "P_AD00050B" << 1 << "1:201T 1:203T 2:202T 2:204T";
}

// The database's hash gives these three short keys (first and last name,
// or the company's name) one value, also of their parts: two of them are
// still groups of their own, the third alone makes none.
void TestAddressAssistants::keysOfOneHashGroupApart()
{
    QFETCH(QString, procedure);
    QFETCH(int, rule);
    QFETCH(QString, groups);
    KcTest::AddressDb db;
    // The five become addresses 201 to 205. "Bar" and "Bbb" occur twice each and must give two
    // groups, 201 with 203 and 202 with 204; "Arb" at 205 occurs once and must not be drawn into
    // either of them.
    const char* names[] = {"Bar", "Bbb", "Bar", "Bbb", "Arb"};
    // :L is bound once and fills both the last name and the company, so the same addresses serve
    // the search by name and the search by company.
    for (int i = 0; i < 5; ++i)
        IBSQL::Exec(db.Transaction(),
                    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, FIRNAM, PRIVAT, SYSUSR, SYSDAT) "
                    "values (1, :N, -1, 'Anna', :L, :L, 'F', 'SYSDBA', current_timestamp)",
                    {{"N", 201 + i}, {"L", QString::fromUtf8(names[i])}});
    IBSQL::Exec(db.Transaction(), QStringLiteral("execute procedure %1(1, :R)").arg(procedure), {{"R", rule}});
    QCOMPARE(WorkTable(db.Transaction(), procedure == QLatin1String("P_AD00060B") ? "T_AD00060" : "T_AD00050"), groups);
}

// The user checks the addresses for duplicates by business e-mail from the
// synchronisation window, keeps the proposal and deletes.
void TestAddressAssistants::duplicatesFromTheWindow()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    // The window is created by its name, so the subsystem has to be registered before
    // CreateWorkingWindow is called.
    RegisterSyncSubsystem();
    std::unique_ptr<TEX_Exchange_Form> window(qobject_cast<TEX_Exchange_Form*>(CreateWorkingWindow(QStringLiteral("EX_Exchange"))));
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    // Has to be set up before the click further down, because that click opens a modal dialog and
    // does not return until it is closed. The checks therefore run while the dialog is open, and a
    // QVERIFY that fails leaves only this lambda.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TEX_AddressDuplicate_Form*>(w);
        QVERIFY(dialog);
        // The list counts from 0 and the rules from 1, so entry 1 is rule 2 here and entry 8 below
        // is rule 9. The work table is already filled for the first choice when the dialog
        // appears.
        QCOMPARE(dialog->EditMARTYP->currentIndex(), 1); // "Vor- und Nachname"
        QCOMPARE(WorkTable(db.Transaction(), "T_AD00060"), QStringLiteral("1:1F 1:2T"));
        dialog->EditMARTYP->setCurrentIndex(8); // "E-Mail geschäftlich"
        QCOMPARE(dialog->Grid1->topLevelItemCount(), 1);
        QTreeWidgetItem* group = dialog->Grid1->topLevelItem(0);
        QVERIFY(group->isExpanded());
        QCOMPARE(group->childCount(), 2);
        QCOMPARE(group->child(1)->checkState(0), Qt::Checked);
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("kc_addressduplicate.png")));
        // Ticking the first one too, then untick again: stored at once.
        group->child(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(WorkTable(db.Transaction(), "T_AD00060"), QStringLiteral("1:1T 1:2T"));
        // Takes the tick back, since OK deletes every ticked address and number 1 would go
        // together with number 2.
        group->child(0)->setCheckState(0, Qt::Unchecked);
        dialog->BitBtnOK->click();
    });
    window->ButtonAddressDuplicate->click();
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    // Only the ticked address 2 is gone. The work table must be empty as well, so that no old
    // proposal is left behind.
    QCOMPARE(KcTest::ListedAddresses(db.Transaction(), "MANDAT = 1"), (QList<int>{1, 3, 4, 5, 6}));
    QCOMPARE(Count(db.Transaction(), "select count(*) from T_AD00060"), 0);
}

void TestAddressAssistants::companiesCombined()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    // The answer must be ready before OK is clicked, because the question comes up inside that
    // click.
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    {
        TEX_AddressToCompany_Form dialog;
        // The constructor alone has filled the work table by rule 1, without the dialog being
        // shown.
        QCOMPARE(WorkTable(db.Transaction(), "T_AD00050"), QStringLiteral("1:1T 1:3T 1:5T"));
        dialog.grab().save(QDir::temp().filePath(QStringLiteral("kc_addresstocompany.png")));
        dialog.BitBtnOK->click();
    }
    QCOMPARE(boxes.Texts, QStringList{"Wirklich zusammenfassen?"});
    // 5 has no person's name: it is the company, 1 and 3 its persons.
    QCOMPARE(KcTest::CommittedRows(db, "select ADRNUM, PARNUM from T_AD00001 where MANDAT = 1 order by ADRNUM"),
             (QStringList{"1|5", "2|-1", "3|5", "4|-1", "5|-1", "6|-1"}));
}

void TestAddressAssistants::cancelChangesNothing()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    // Taken before the dialogs open, to compare both the number of addresses and their links to a
    // company afterwards.
    const QStringList before = KcTest::CommittedRows(db, "select ADRNUM, PARNUM from T_AD00001 order by ADRNUM");
    // Both assistants share the base TEX_AddressGroups_Form, so one loop can cancel each of them
    // through the same members.
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TEX_AddressGroups_Form> dialog;
        if (kind == 0)
            dialog = std::make_unique<TEX_AddressToCompany_Form>();
        else
            dialog = std::make_unique<TEX_AddressDuplicate_Form>();
        // Makes sure there was a proposal to throw away; with an empty grid the checks after the
        // loop would hold without Cancel doing anything.
        QVERIFY(dialog->Grid1->topLevelItemCount() > 0);
        dialog->BitBtnCancel->click();
    }
    QCOMPARE(Count(db.Transaction(), "select count(*) from T_AD00050"), 0);
    QCOMPARE(Count(db.Transaction(), "select count(*) from T_AD00060"), 0);
    QCOMPARE(KcTest::CommittedRows(db, "select ADRNUM, PARNUM from T_AD00001 order by ADRNUM"), before);
}

// The columns the user shows and sizes in the duplicates' grid are there
// again when the assistant opens next time.
void TestAddressAssistants::gridKeepsTheUsersColumns()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    const int mail = 8; // "E-Mail Geschäftlich"
    {
        TEX_AddressDuplicate_Form dialog;
        // The column is hidden at first, so finding it visible later can only come from the change
        // made here.
        QVERIFY(dialog.Grid1->isColumnHidden(mail));
        QStringList extras;
        for (QAction* a : dialog.ExtrasPopup->actions())
            extras << a->text();
        QCOMPARE(extras, (QStringList{"Drucken", "Exportieren", "Anpassen", "Datensatz zeigen", "Alles aufklappen",
                                      "Alles zuklappen"}));
        dialog.Grid1->setColumnHidden(mail, false);
        dialog.Grid1->header()->resizeSection(5, 222); // "Nachname"
        // The dialog is left with Cancel on purpose: the user's columns are kept even when the
        // proposal is dropped. The end of the block destroys this dialog before the second one is
        // created.
        dialog.BitBtnCancel->click();
    }
    TEX_AddressDuplicate_Form again;
    QVERIFY(!again.Grid1->isColumnHidden(mail));
    QCOMPARE(again.Grid1->header()->sectionSize(5), 222);
    // A changed rule reads the groups again and keeps the columns.
    again.EditMARTYP->setCurrentIndex(8);
    QCOMPARE(again.Grid1->header()->sectionSize(5), 222);
}

// "Datensatz zeigen" lists the focused address's values, the tick as its
// word.
void TestAddressAssistants::recordOfTheFocusedRow()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    TEX_AddressDuplicate_Form dialog;
    // The dialog opens with the rule for first and last name, whose only group holds addresses 1
    // and 2, so the second child is address 2.
    QTreeWidgetItem* second = dialog.Grid1->topLevelItem(0)->child(1);
    dialog.Grid1->setCurrentItem(second);
    QMap<QString, QString> shown;
    // Set up before the action is triggered, as the viewer is modal. The values are copied into
    // the map because they are compared only after the viewer has closed.
    KcTest::OnNextModal([&shown](QWidget* w) {
        auto* viewer = qobject_cast<TGlobal_EditRecord_Form*>(w);
        QVERIFY(viewer);
        TMemTable* rows = viewer->dxMemData;
        for (int r = 0; r < rows->RecordCount(); ++r)
            shown.insert(rows->RowValue(r, rows->FieldByName("Caption")->Index()).toString(),
                         rows->RowValue(r, rows->FieldByName("Value")->Index()).toString());
    });
    dialog.PopupShowRecord->trigger();
    QCOMPARE(shown.value("Adresse Nr."), QStringLiteral("2"));
    // The value is shown as it is stored, with its trailing blank; case and blanks are ignored
    // only when the groups are searched.
    QCOMPARE(shown.value("Nachname"), QStringLiteral("MEIER "));
    QCOMPARE(shown.value("Löschen"), QStringLiteral("Ja"));
    QCOMPARE(shown.value("Adresse"), QStringLiteral("Nebenweg 2, 10115 Berlin"));
}

// "Exportieren" hands the grid to the export, which takes the groups as
// groups (no record rows) and each tick as its word.
void TestAddressAssistants::exportTakesTheGroupsAndTicks()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    // Installed before the action is triggered, so that the call is recorded instead of a real
    // export dialog being opened.
    auto& tools = KcTest::InstallService<KcTest::TestViewTools>();
    TEX_AddressDuplicate_Form dialog;
    dialog.findChild<QAction*>(QStringLiteral("PopupExport"))->trigger();
    QCOMPARE(tools.Calls, QStringList{QStringLiteral("Export Grid1 ") + dialog.windowTitle()});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dubletten.txt"));
    // The recorded call shows only which grid is handed over, so the export itself is run here on
    // the same grid, into a file.
    QVERIFY(WriteTableExport(ExportSourceOf(dialog.Grid1), file, TExportFormat::Text));
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(text.readAll());
    // The word for the tick opens a line and is followed by a tab, so it is the first column:
    // "Nein" for the address that is kept and "Ja" for the one to delete.
    QVERIFY2(written.contains(QStringLiteral("\nNein\t")) && written.contains(QStringLiteral("\nJa\t")),
             qPrintable(written));
    QVERIFY2(!written.contains(QStringLiteral("Kennzeichen")), qPrintable(written));
}

void TestAddressAssistants::resetCardSettings()
{
    KcTest::AddressDb db;
    InsertAddresses(db.Transaction());
    KcTest::BoxAnswerer boxes;
    TEX_AddressReset_Form dialog;
    // The entries are looked up by their caption, so the test does not depend on their position in
    // the lists.
    dialog.EditAddress->setCurrentIndex(dialog.EditAddress->findText(QStringLiteral("Privat")));
    dialog.EditFon1->setCurrentIndex(dialog.EditFon1->findText(QStringLiteral("Privat Mobil")));
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("kc_addressreset.png")));
    dialog.ButtonSave->click();
    QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    // With distinct, a single row means that all six addresses received the same settings: 2 for
    // "Privat" and 9 for "Privat Mobil".
    QCOMPARE(KcTest::CommittedRows(db, "select distinct ALY_01, TLY_01 from T_AD00001 where MANDAT = 1"), QStringList{"2|9"});
}

KC_TEST_MAIN(TestAddressAssistants)
#include "tst_addressassistants.moc"

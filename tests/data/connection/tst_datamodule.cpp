// The main data module and the fixed code lists against a real database:
// opening a tenant's code tables, the columns' captions and formats, the
// calculated fields, the fixed lists with their translations, the internet
// domain list and the customer/supplier condition.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QProgressBar>

using namespace KcData;

// Runs the data module against a test database and the fixed lists in memory. The database slots
// keep one order: insert rows, build the modules on the same transaction, choose the tenant, then
// call OpenTables, so that the opened tables see the rows and filter by the right tenant.
// Translations are set before whatever reads them. The remaining slots check what is derived from
// the opened tables, such as captions, formats, calculated fields, user names and the internet
// domain list, and the SQL condition built from the chosen customer and supplier kinds.
class TestDataModule : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void openTablesShowsOnlyTheTenantsRows_data();
    void openTablesShowsOnlyTheTenantsRows();
    void captionsAndFormats_data();
    void captionsAndFormats();
    void calculatedFields_data();
    void calculatedFields();
    void userNames_data();
    void userNames();
    void fixedListsAreTranslatedAndRebuilt();
    void internetDomains_data();
    void internetDomains();
    void customerSupplierCondition_data();
    void customerSupplierCondition();
};

void TestDataModule::openTablesShowsOnlyTheTenantsRows_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("tenant with code rows") << true;
    QTest::newRow("tenant without code rows") << false;
}

void TestDataModule::openTablesShowsOnlyTheTenantsRows()
{
    QFETCH(bool, withRows);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // Tenant 2 needs its own row, as only tenant 1 is taken for granted by the inserts of this
    // test.
    Exec(tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zwei')");
    // Rows of another tenant never show.
    Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 1, 'Eins')");
    if (withRows) {
        // Code 7 goes in before code 3, so the order of insertion can't pass for the order by code
        // checked further down.
        Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (2, 7, 'Aktiv')");
        Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (2, 3, 'Passiv')");
        Exec(tr, "insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (2, 1, '.de')");
    }
    DataModules modules(db.Database(), tr);
    // Must come before OpenTables, which puts the tenant's number into each code table's filter.
    SetCurrentTenant(2, "Zwei");

    TProgressBarScope bar(51, true, "Mandant öffnen");
    DB_Interbase_Form->OpenTables();
    // OpenTables moves the bar 37 of its 51 steps. A table added with a step of its own changes
    // this number and uses up part of the remaining 14.
    QCOMPARE(Global_Bar_Form->ProgressBar->value(), 37);

    for (const QString& name : TDB_Interbase_Form::CodeTableNames()) {
        IBTable* t = DB_Interbase_Form->CodeTable(name);
        QVERIFY2(t->Active(), qPrintable(name));
        // Each table's object name equals its name in the list, so the same string serves for
        // CodeTable and DataSourceOf.
        QCOMPARE(t->objectName(), name);
        QCOMPARE(t->Filter, QString("MANDAT = 2"));
        QVERIFY(DB_Interbase_Form->DataSourceOf(name));
        QCOMPARE(DB_Interbase_Form->DataSourceOf(name)->DataSet(), t);
        // SYSDBA may insert into every table.
        QVERIFY(!t->ReadOnly);
        // Rows are fetched on demand; without this the loop below would look only at those already
        // loaded.
        t->FetchAll();
        // Passes trivially for an empty table; the check of the record count after the loop makes
        // sure that rows were there to test.
        for (int r = 0; r < t->RecordCount(); ++r)
            QCOMPARE(t->RowValue(r, t->FieldByName("MANDAT")->Index()).toInt(), 2);
    }
    QCOMPARE(TDB_Interbase_Form::CodeTableNames().size(), 34);
    IBTable* status = DB_Interbase_Form->T_ST00105;
    // Tenant 1's row is in the same database table, so an unfiltered table would count 3 or 1
    // instead of 2 or 0.
    QCOMPARE(status->RecordCount(), withRows ? 2 : 0);
    if (withRows) {
        // Ordered by the table's index: the code.
        QCOMPARE(status->RowValue(0, status->FieldByName("STATUS")->Index()).toInt(), 3);
    }
    QVERIFY(DB_Interbase_Form->T_UR00001->Active());
    QVERIFY(DB_Interbase_Form->P_UR00002A->Active());
    QVERIFY(DB_Interbase_Form->P_UR00002Ar->Active());
    // The user himself is always among the users of the rights list.
    QCOMPARE(DB_Interbase_Form->P_UR00002A->FieldByName("DESUSR")->AsString(), QString("SYSDBA"));
}

void TestDataModule::captionsAndFormats_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    // An empty format means that the field shows its value without a pattern; the edit format is
    // the separate pattern for typing.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("editFormat");
    QTest::newRow("tenant number") << "T_ST00001" << "MANDAT" << "Nummer" << "" << "";
    QTest::newRow("tenant name") << "T_ST00001" << "MDTEXT" << "Mandant" << "" << "";
    QTest::newRow("code column") << "T_ST00105" << "STATUS" << "Nummer" << "" << "";
    QTest::newRow("fiscal year") << "T_ST00010" << "GSJAHR" << "Geschäftsjahr" << "" << "";
    QTest::newRow("start month") << "T_ST00010" << "CALC_GSJSTA" << "Startmonat" << "" << "";
    QTest::newRow("salutation formula") << "T_ST00100" << "ANF_03" << "Anredeformel 3" << "" << "";
    QTest::newRow("result shown") << "T_ST00200" << "CALC_ERGTXT" << "Ergebnis" << "" << "";
    // Display and edit formats differ: the shown text has grouping and a percent sign, the edited
    // text has neither.
    QTest::newRow("success probability") << "T_ST00301" << "ERFWAH" << "Erfolgswahrscheinlichkeit"
                                         << "#,###,##0.## %" << "0";
    QTest::newRow("effort") << "T_ST00302" << "ZEISTD" << "Aufwand in Std." << "#,###,##0.0" << "0.0";
    QTest::newRow("vat") << "T_ST00550" << "MWSSAT" << "Mehrwertsteuer" << "#,###,##0.00 %" << "0";
    QTest::newRow("hour rate") << "T_UR00001" << "STSEXT" << "Stundensatz extern" << "#,###,##0.00" << "0.##";
    QTest::newRow("user name") << "T_UR00001" << "CALC_Name" << "Name" << "" << "";
    // Covers the second rights query, which carries its own captions although it shares its
    // fields' names with the first.
    QTest::newRow("rights user") << "P_UR00002Ar" << "DESUSR" << "Benutzer" << "" << "";
}

void TestDataModule::captionsAndFormats()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, format);
    QFETCH(QString, editFormat);
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    SetCurrentTenant(1, "Mandant 1");
    DB_Interbase_Form->OpenTables();
    // Opened separately here, so that its fields are there to look up whether or not OpenTables
    // has opened it.
    DB_Interbase_Form->T_ST00001->Open();
    // Going through the data source lets one path serve tables and rights queries alike.
    TDataSet* ds = DB_Interbase_Form->DataSourceOf(table)->DataSet();
    TField* f = ds->FieldByName(field);
    QCOMPARE(f->DisplayLabel, label);
    QCOMPARE(f->DisplayFormat, format);
    // EditFormat is read by property name. A field without one gives an empty string, which is
    // what most rows expect.
    QCOMPARE(f->property("EditFormat").toString(), editFormat);
}

void TestDataModule::calculatedFields_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The %1 stands for the kind of result. As it is put into the SQL as text, the word null
    // yields a real SQL null and not a string.
    const QString result = "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 1, 'Termin', %1)";
    QTest::newRow("result without kind") << result.arg("null") << "T_ST00200" << "CALC_ERGTXT" << "Termin (Neutral)";
    QTest::newRow("result neutral") << result.arg(0) << "T_ST00200" << "CALC_ERGTXT" << "Termin (Neutral)";
    // Expects the translated word, because the slot maps "Positiv" to "Positive"; the neutral and
    // negative texts have no translation and stay German.
    QTest::newRow("result positive") << result.arg(1) << "T_ST00200" << "CALC_ERGTXT" << "Termin (Positive)";
    QTest::newRow("result negative") << result.arg(2) << "T_ST00200" << "CALC_ERGTXT" << "Termin (Negativ)";
    // A kind outside 0 to 2 adds no bracket, whereas null counts as neutral.
    QTest::newRow("result other kind") << result.arg(5) << "T_ST00200" << "CALC_ERGTXT" << "Termin";
    const QString year = "insert into T_ST00010 (MANDAT, GSJAHR, GSJSTA) values (1, '2026', %1)";
    // The month number is padded to two digits. The month name comes from the default locale, so
    // the expected text is built from it and not written out.
    QTest::newRow("start month") << year.arg(3) << "T_ST00010" << "CALC_GSJSTA"
                                 << "03 - " + QLocale().monthName(3, QLocale::LongFormat);
    QTest::newRow("december") << year.arg(12) << "T_ST00010" << "CALC_GSJSTA"
                              << "12 - " + QLocale().monthName(12, QLocale::LongFormat);
    QTest::newRow("no start month") << year.arg("null") << "T_ST00010" << "CALC_GSJSTA" << "";
    // Month 13 has no name and gives an empty text, the same as null, instead of "13 - ".
    QTest::newRow("month out of range") << year.arg(13) << "T_ST00010" << "CALC_GSJSTA" << "";
    // The only row whose table is not tied to a tenant; the account belongs to a user.
    QTest::newRow("mail account") << "insert into T_UR00004 (EMANUM, SYSUSR, CAPTIO, ADDRES) values "
                                     "(1, 'SYSDBA', 'Büro', 'info@example.org')"
                                  << "T_UR00004" << "CALC_LAYOUT" << "Büro <info@example.org>";
}

void TestDataModule::calculatedFields()
{
    QFETCH(QString, insert);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    KcTest::TestDatabase db;
    Exec(db.Transaction(), insert);
    DataModules modules(db.Database(), db.Transaction());
    // The texts pass through the translation table.
    SetLanguageTable({{"Positiv", "Positive"}});
    // Comes after the language table, since the standard texts are translated when they are set.
    SetStandardTexts();
    SetCurrentTenant(1, "Mandant 1");
    DB_Interbase_Form->OpenTables();
    TDataSet* ds = DB_Interbase_Form->DataSourceOf(table)->DataSet();
    // Not every table named in the rows has to be open after OpenTables, and opening is what makes
    // the calculated value available.
    if (!ds->Active())
        ds->Open();
    ds->First();
    QCOMPARE(ds->FieldByName(field)->AsString(), expected);
}

void TestDataModule::userNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first and last name") << "Anna" << "Berg" << "Anna Berg";
    // An empty first name must not leave a leading blank.
    QTest::newRow("last name only") << "" << "Berg" << "Berg";
    // The last name decides: if it is blank, the first name is not shown alone and the login name
    // takes its place.
    QTest::newRow("blank last name") << "Anna" << "   " << "KCUSER";
    QTest::newRow("no names") << "" << "" << "KCUSER";
}

// The shown name of a user, in the users table and in both rights queries.
void TestDataModule::userNames()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // The middle name is stored but appears in no expected text, so it must stay out of the shown
    // name. Empty names are bound as null, while the three blanks of the third row are bound as
    // they are, which covers both forms of a missing name.
    Exec(tr, "insert into T_UR00001 (SYSUSR, FIRNAM, MIDNAM, LASNAM) values ('KCUSER', :F, 'Maria', :L)",
         {{"F", first.isEmpty() ? QVariant() : QVariant(first)}, {"L", last.isEmpty() ? QVariant() : QVariant(last)}});
    // Gives the user a right on tenant 1, the tenant chosen below, so that the rights queries have
    // a reason to list him.
    Exec(tr, "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'KCUSER', 'ReadWrite')");
    DataModules modules(db.Database(), tr);
    SetCurrentTenant(1, "Mandant 1");
    DB_Interbase_Form->OpenTables();
    IBTable* users = DB_Interbase_Form->T_UR00001;
    QVERIFY(users->Locate("SYSUSR", "KCUSER"));
    QCOMPARE(users->FieldByName("CALC_Name")->AsString(), expected);
    // The two queries spell the calculated field differently, so each is paired with its own
    // spelling.
    for (auto [query, field] : {std::pair{DB_Interbase_Form->P_UR00002A, "CALC_Name"},
                                std::pair{DB_Interbase_Form->P_UR00002Ar, "CALC_NAME"}}) {
        QVERIFY(query->Locate("DESUSR", "KCUSER"));
        QCOMPARE(query->FieldByName(field)->AsString(), expected);
    }
}

void TestDataModule::fixedListsAreTranslatedAndRebuilt()
{
    // Built without a database: the fixed lists live in memory.
    TDB_InterbaseLocal_Form local;
    SetLanguageTable({{"Bewertung", "Rating"}, {"Ja", "Yes"}, {"Läuft", "Running"}});
    TDataSetModel model;
    // Watches the model's signals from here on and reports a broken sequence, for example rows
    // changed without notice, as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Connected before the list is opened, so the model has to follow the opening and the later
    // rebuild by itself.
    model.SetDataSource(local.DataSourceOf("T_BEWERT"));
    {
        TProgressBarScope bar(51, true);
        local.OpenLocal();
        // The fixed lists take 12 steps of the same 51-step bar of which OpenTables takes 37.
        QCOMPARE(Global_Bar_Form->ProgressBar->value(), 12);
    }
    QCOMPARE(model.rowCount(), 6);
    // Only the word is translated and the number added afterwards, so one entry in the language
    // table serves all six ratings.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("Rating 0"));
    QCOMPARE(model.data(model.index(5, 1)).toString(), QString("Rating 5"));
    // The column heading stays German even though the word has a translation; only the rows pass
    // through it.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Bewertung"));

    // Gives each row as "code=text" from its first two columns, so codes, texts and order are
    // compared together.
    const auto texts = [&local](const char* name) {
        TDataSet* t = local.DataSourceOf(name)->DataSet();
        QStringList out;
        for (int r = 0; r < t->RecordCount(); ++r)
            out << t->RowValue(r, 0).toString() + "=" + t->RowValue(r, 1).toString();
        return out;
    };
    // "Nein" has no entry and stays as it is, next to the translated "Yes".
    QCOMPARE(texts("T_YESNO"), QStringList({"T=Yes", "F=Nein"}));
    QCOMPARE(texts("T_PRJSTA"), QStringList({"RUN=Running", "PLN=In Planung", "FIN=Abgeschlossen", "STO=Abgebrochen"}));
    QCOMPARE(texts("T_COSMET"), QStringList({"0=Eingabe", "1=Fixer Monatswert", "2=Saisonverlauf", "3=Vorperiode",
                                             "4=Umsatz", "5=Personalkosten"}));
    QCOMPARE(texts("T_PAYMET"), QStringList({"0=Eingabe", "1=Fixer Monatswert", "2=Vorperiode"}));
    QCOMPARE(texts("T_FAKSTA").size(), 8);
    QCOMPARE(texts("T_ACTTYP").last(), QString("PRJ_TAE=Projekte/Tätigkeiten"));
    QVERIFY(!local.T_INTDOM->Active()); // filled only by LoadINTDOM

    // Opening the next tenant rebuilds every list in the language then loaded.
    SetLanguageTable({});
    // The second call runs on lists that are already open and filled. It has to replace their
    // rows, as appending would leave twelve ratings instead of six.
    local.OpenLocal();
    QCOMPARE(texts("T_YESNO"), QStringList({"T=Ja", "F=Nein"}));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.data(model.index(3, 1)).toString(), QString("Bewertung 3"));
}

void TestDataModule::internetDomains_data()
{
    QTest::addColumn<QStringList>("domains");
    QTest::addColumn<QStringList>("expected");
    // The entry with code -1 heads the list even if the tenant has no domains, so a choice of none
    // is possible in any case.
    QTest::newRow("no domains") << QStringList() << QStringList({"-1=<Ohne>"});
    QTest::newRow("two domains") << QStringList({".de", ".ch"}) << QStringList({"-1=<Ohne>", "1=.de", "2=.ch"});
}

void TestDataModule::internetDomains()
{
    QFETCH(QStringList, domains);
    QFETCH(QStringList, expected);
    KcTest::TestDatabase db;
    // The domain numbers start at 1, which keeps them apart from the -1 of the leading entry.
    for (int i = 0; i < domains.size(); ++i)
        Exec(db.Transaction(), "insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (1, :N, :T)",
             {{"N", i + 1}, {"T", domains[i]}});
    DataModules modules(db.Database(), db.Transaction());
    SetCurrentTenant(1, "Mandant 1");
    DB_Interbase_Form->OpenTables();
    IBTable* source = DB_Interbase_Form->T_ST00802;
    // Places the table on its last row, so that a reader which walks the rows and doesn't return
    // would be noticed with two domains.
    source->Last();
    const int current = source->CurrentRow();

    // Reads the tenant's open domain table, so OpenTables must have run before.
    DB_InterbaseLocal_Form->LoadINTDOM();
    TDataSet* list = DB_InterbaseLocal_Form->T_INTDOM;
    QStringList rows;
    for (int r = 0; r < list->RecordCount(); ++r)
        rows << list->RowValue(r, 0).toString() + "=" + list->RowValue(r, 1).toString();
    QCOMPARE(rows, expected);
    // The domain table stays on its row.
    QCOMPARE(source->CurrentRow(), current);
}

void TestDataModule::customerSupplierCondition_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    // With nothing chosen the result is an SQL comment: it adds no condition, and the marker stays
    // in the statement's text.
    QTest::newRow("nothing chosen") << QStringList() << "/* KUNLIF_1 */";
    // A single condition follows " and " directly, with its own leading blank, hence the two
    // blanks.
    QTest::newRow("customers") << QStringList({"KUN"}) << " and  (KUNNUM is not null)";
    // Several conditions are joined with "or" in the order of the choice. The outer brackets are
    // needed because "and" binds tighter, and without them the second condition would admit rows
    // that the rest of the query excludes.
    QTest::newRow("suppliers then customers")
        << QStringList({"LIF", "KUN"}) << " and ((LIFNUM is not null) or (KUNNUM is not null))";
    QTest::newRow("all three") << QStringList({"KUN", "LIF", "OTH"})
                               << " and ((KUNNUM is not null) or (LIFNUM is not null) or "
                                  "((KUNNUM is null) and (LIFNUM is null)))";
    // Something was chosen but nothing was recognised, so the result is empty and not the marker
    // comment.
    QTest::newRow("unknown value only") << QStringList({"XYZ"}) << "";
    // The skipped value doesn't count towards the number of conditions, so the remaining one gets
    // the single form without outer brackets.
    QTest::newRow("unknown value skipped") << QStringList({"XYZ", "OTH"}) << " and  ((KUNNUM is null) and (LIFNUM is null))";
}

void TestDataModule::customerSupplierCondition()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    TDB_InterbaseLocal_Form local;
    // The choice is supplied through a callback, so the condition can be tested without a window.
    // The list is captured by value and the callback owns its copy.
    local.FilterKUNLIFValues = [values] { return values; };
    QCOMPARE(local.LoadQueryKUNLIF(), expected);
}

KC_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"

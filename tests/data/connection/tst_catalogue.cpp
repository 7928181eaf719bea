// The catalogue of database objects, the database version and the import
// rules: the version as the delivered database holds it, the catalogue's
// entries and their marks, its objects against those of the delivered
// database, the translation of module and description, and the rules.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "data/connection/DB_Catalogue.h"
#include "db/DBVersion.h"
#include "platform/ib/IBQuery.h"

#include <QSet>

using namespace KcData;

// Fills the global MainConnector through LoadDatabaseCatalogue and checks the version and the
// entries it leaves there, then does the same for the global list that CreateImportRules fills.
// Each catalogue slot first opens a test database and builds the data modules on its transaction,
// because loading reads the version through them. Whatever a slot wants loading to see, such as a
// changed version table, a preset value or a translation, has to be in place before the load. As
// the results are global and outlive a slot, the tests also check that loading replaces what was
// there.
class TestCatalogue : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void databaseVersion_data();
    void databaseVersion();
    void catalogueEntries_data();
    void catalogueEntries();
    void catalogueHoldsEachNameOnce();
    void catalogueObjectsExistInTheDatabase();
    void moduleAndInfoAreTranslated();
    void importRules_data();
    void importRules();
};

namespace {

// Returns a pointer into the global list, so it must not be kept across another
// LoadDatabaseCatalogue. An unknown name gives null, and the comparison is exact in case.
const TIBInfos* Entry(const QString& name)
{
    for (const TIBInfos& i : MainConnector.Infos)
        if (i.Name == name)
            return &i;
    return nullptr;
}

// Returns the first column of each row. The names in the system tables are padded with blanks, and
// without the trimming no comparison with a catalogue name would match.
QStringList Names(IBTransaction* tr, const QString& sql)
{
    QStringList out;
    IBSQL q(tr);
    q.SetSQL(sql);
    for (q.ExecQuery(); q.Next();)
        out << q.Value(0).toString().trimmed();
    return out;
}

} // namespace

void TestCatalogue::databaseVersion_data()
{
    QTest::addColumn<bool>("emptyTable");
    // With emptyTable set, the version row is deleted before loading, and the outcome then rests
    // on what MainConnector held before.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    QTest::newRow("delivered database") << false << QString() << QString(KC_DATABASE_VERSION);
    QTest::newRow("no row, start value") << true << QString() << QString();
    // Without a version row the earlier value survives, so loading must not clear it first.
    QTest::newRow("no row, value kept") << true << QString("1.5.0") << QString("1.5.0");
}

void TestCatalogue::databaseVersion()
{
    QFETCH(bool, emptyTable);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    KcTest::TestDatabase db;
    if (emptyTable)
        Exec(db.Transaction(), "delete from T_SY10000");
    DataModules modules(db.Database(), db.Transaction());
    // Set directly before loading, because the global may still hold the version of the previous
    // row.
    MainConnector.DatabaseVersion = before;
    LoadDatabaseCatalogue();
    QCOMPARE(MainConnector.DatabaseVersion, expected);
    // The shared query must be closed again after the version is read, whether or not a row was
    // found.
    QVERIFY(!DB_Interbase_Form->IBQuery_->Active());
    // The catalogue does not depend on the version.
    QCOMPARE(MainConnector.Infos.size(), 259 + 14);
}

void TestCatalogue::catalogueEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("info");
    // One character per mark, so "TF-" means read T, write F and execute "-", the sign for a right
    // that doesn't apply to that kind of object.
    QTest::addColumn<QString>("marks"); // NeedRead, NeedWrite, NeedExecute
    // A position of -1 means that only the entry's content is checked and not its place in the
    // list.
    QTest::addColumn<int>("position");
    QTest::newRow("first table") << "T_AD00001" << "Adressen" << "Adressen" << "TF-" << 0;
    QTest::newRow("address search table") << "T_AD00090" << "Adressen" << "Suchindex" << "TF-" << 7;
    QTest::newRow("address search queue") << "T_AD00091" << "Adressen" << "Suchindex offen" << "TF-" << 8;
    QTest::newRow("table (write)") << "T_AT00050" << "Attribute" << "Temp" << "TT-" << 19;
    QTest::newRow("looked up by name") << "T_EX00020" << "Synchronisation" << "Aufgaben" << "TF-" << -1;
    // The report tables are held by no account; they read and write the
    // reports through the views.
    QTest::newRow("report table") << "T_RP00006" << "Berichte" << "Filter" << "FF-" << -1;
    // The view shares module and description with its table but is marked TT-, where the table has
    // FF-.
    QTest::newRow("report view") << "V_RP00006" << "Berichte" << "Filter" << "TT-" << 131;
    QTest::newRow("report creator") << "P_RP00001B" << "Berichte" << "Ersteller eines Berichts" << "--T" << -1;
    QTest::newRow("last table") << "T_UR00005" << "Rechte" << "Mandanten" << "TF-" << 125;
    QTest::newRow("first procedure (execute)") << "P_AD00001A" << "Adressen" << "Adressen einer Firma" << "--T" << 132;
    QTest::newRow("procedure") << "P_AD00001B" << "Adressen" << "Import Kunden" << "--F" << 133;
    QTest::newRow("address search procedure") << "P_AD00090C" << "Adressen" << "Suchindex schreiben" << "--F" << 148;
    QTest::newRow("umlaut") << "P_FI00010B" << "Unternehmensplanung" << "Alle Umsätze rechnen" << "--F" << -1;
    QTest::newRow("last procedure") << "P_UR00004N" << "Rechte" << "Nächste freie E-Mail Nr." << "--F" << 272;
}

void TestCatalogue::catalogueEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, module);
    QFETCH(QString, info);
    QFETCH(QString, marks);
    QFETCH(int, position);
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    // Plants a foreign entry that has to be gone after loading; without it, a load that merely
    // appends could be noticed only by the size.
    MainConnector.Infos.append({"T", "T_OLD", "", "", "T", "F", "-"});
    LoadDatabaseCatalogue();
    // Rebuilt, not appended to.
    QCOMPARE(MainConnector.Infos.size(), 259 + 14);
    QVERIFY(!Entry("T_OLD"));

    const TIBInfos* e = Entry(name);
    // Stops the slot on a missing name before the pointer is used.
    QVERIFY(e);
    QCOMPARE(e->OtherApp, QString("F"));
    QCOMPARE(e->Module, module);
    QCOMPARE(e->Info, info);
    // Joins the three marks into one string, so a failure shows the whole set at once.
    QCOMPARE(e->NeedRead + e->NeedWrite + e->NeedExecute, marks);
    if (position >= 0)
        QCOMPARE(MainConnector.Infos.at(position).Name, name);
}

void TestCatalogue::catalogueHoldsEachNameOnce()
{
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    LoadDatabaseCatalogue();
    QSet<QString> names;
    int tables = 0;
    // Counts the tables while collecting all names, which checks uniqueness, order and marks in
    // one pass.
    for (const TIBInfos& i : MainConnector.Infos) {
        QVERIFY2(!names.contains(i.Name), qPrintable(i.Name));
        names.insert(i.Name);
        // The tables and views come first, then the procedures.
        if (i.Name.startsWith("T_") || i.Name.startsWith("V_")) {
            // Holds only while no procedure has been seen. If a table followed the first
            // procedure, the set would hold 134 names against a table count of 133.
            QCOMPARE(names.size(), ++tables);
            QCOMPARE(i.NeedExecute, QString("-"));
        } else {
            QVERIFY(i.Name.startsWith("P_"));
            // Procedures carry only an execute mark, as tables carry only read and write marks.
            QCOMPARE(i.NeedRead + i.NeedWrite, QString("--"));
        }
    }
    QCOMPARE(tables, 122 + 10);
}

// Each object of the catalogue that the delivered database holds is there
// with its kind; the catalogue knows objects of subsystems not built yet,
// which are only reported.
void TestCatalogue::catalogueObjectsExistInTheDatabase()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    DataModules modules(db.Database(), tr);
    LoadDatabaseCatalogue();
    // The system flag may be null for user objects, and coalesce keeps those in. RDB$RELATIONS
    // lists views as well as tables, so one query serves both T_ and V_ names.
    const QStringList tables = Names(
        tr, "select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    const QStringList procedures =
        Names(tr, "select RDB$PROCEDURE_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    QStringList present, missing;
    for (const TIBInfos& i : MainConnector.Infos) {
        // The kind is taken from the execute mark, which catalogueHoldsEachNameOnce ties to the
        // name's prefix.
        const bool isTable = i.NeedExecute == QLatin1String("-");
        if ((isTable ? tables : procedures).contains(i.Name))
            present << i.Name;
        else {
            // Never the other kind under the same name.
            QVERIFY2(!(isTable ? procedures : tables).contains(i.Name), qPrintable(i.Name));
            // A missing object doesn't fail the test by itself; only the names listed after the
            // loop are required.
            missing << i.Name;
        }
    }
    // The objects of the built subsystems, among them the address search's
    // and the project and invoice tables that other windows read.
    for (const char* name : {"T_SY10000", "T_AD00001", "T_ST00001", "T_UR00001", "T_AD00090", "T_AD00091",
                             "P_AD00090C", "P_UR00002A", "T_PJ00001", "T_PJ00003", "P_PJ00003G", "T_FK00010"})
        QVERIFY2(present.contains(name), name);
    qInfo("%d of %lld catalogue objects are in the delivered database; not yet: %s", int(present.size()),
          static_cast<long long>(MainConnector.Infos.size()), qPrintable(missing.join(' ')));
    // Collects the opposite difference, objects in the database that the catalogue doesn't know.
    // It is only logged.
    QStringList others;
    for (const QString& name : tables + procedures)
        if (!present.contains(name))
            others << name;
    qInfo("Objects of the delivered database outside the catalogue: %s", qPrintable(others.join(' ')));
}

void TestCatalogue::moduleAndInfoAreTranslated()
{
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    // The table must be set before loading, because module and description are translated as the
    // entries are built.
    SetLanguageTable({{"Adressen", "Addresses"}, {"Suchindex", "Search index"}, {"Adressen einer Firma", "Company's"}});
    LoadDatabaseCatalogue();
    const TIBInfos* t = Entry("T_AD00090");
    QVERIFY(t);
    QCOMPARE(t->Module, QString("Addresses"));
    QCOMPARE(t->Info, QString("Search index"));
    // The marks must not pass through the translation; they are codes and not texts.
    QCOMPARE(t->OtherApp + t->NeedRead + t->NeedWrite + t->NeedExecute, QString("FTF-"));
    const TIBInfos* p = Entry("P_AD00001A");
    QVERIFY(p);
    QCOMPARE(p->Module + "/" + p->Info, QString("Addresses/Company's"));
    QCOMPARE(p->NeedRead + p->NeedWrite + p->NeedExecute, QString("--T"));
    // A text without a translation stays as it is.
    QCOMPARE(Entry("T_AT00050")->Module, QString("Attribute"));
}

void TestCatalogue::importRules_data()
{
    QTest::addColumn<int>("index");
    // An index into ImportRules: the position is part of what is checked, so a rule inserted in
    // between shifts the rows after it.
    QTest::addColumn<QString>("rule"); // version|table|field|rule|values 1..5|info
    QTest::newRow("first") << 0 << "145|T_AD00001|INOUTL|Delete||||||";
    QTest::newRow("with info") << 4 << "145|T_CL00001|SERNUM|Delete||||||cmScheduler1";
    QTest::newRow("rename and replace") << 14 << "145|T_CL00001|ALLDAY|RenameAndReplace|OPTINS|F|0|T|1|";
    QTest::newRow("rename table") << 36 << "147|T_PJ00004||RenameTable|T_PJ00030|||||";
    // One rule per numbered column: indexes 49 to 58 cover IN_001 to IN_010, so column n stands at
    // index 48 + n. Checking both ends shows the count and the zero padding, as in 010 after 001.
    QTest::newRow("first of a range") << 49 << "154|T_AT00001|IN_001|Rename|SE_001|||||";
    QTest::newRow("last of a range") << 58 << "154|T_AT00001|IN_010|Rename|SE_010|||||";
    QTest::newRow("check") << 59 << "154|T_AT00001|SE_001|cmAttribute1||||||";
    QTest::newRow("replace in a range") << 64 << "154|T_AT00002|FLDNAM|Replace|FLDNAM|IN_005|SE_005|||";
    QTest::newRow("duplicate") << 90 << "156|T_CL00001|SYSUSR|Duplicate|ACCUSR|||||";
    QTest::newRow("last") << 94 << "162|T_PJ00021||TableNoImport||||||cmProject1";
}

void TestCatalogue::importRules()
{
    QFETCH(int, index);
    QFETCH(QString, rule);
    // Needs neither a database nor the data modules. It runs once for each row in the same
    // process, so the fixed size below also proves that the list is rebuilt and not extended.
    CreateImportRules();
    QCOMPARE(ImportRules.size(), 95);
    const TIBImportRule& r = ImportRules.at(index);
    // Ten parts give nine bars, and empty values keep their place. A value stored in the wrong
    // slot therefore shows, even if the other parts are right.
    QCOMPARE(QStringList({QString::number(r.Version), r.Table, r.Field, r.Rule, r.Value01, r.Value02, r.Value03,
                          r.Value04, r.Value05, r.Info})
                 .join('|'),
             rule);
    // What the import sets starts cleared.
    QVERIFY(!r.Active);
    // Version and Index are separate: the position in the list is not stored in the rule, even at
    // index 94.
    QCOMPARE(r.Index, 0);
    QVERIFY(!r.Done);
}

KC_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

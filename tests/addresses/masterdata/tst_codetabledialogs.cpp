// The code-table dialogs against a real database: every member proposes the
// next number of the tenant, refuses an empty or taken key and an empty or
// taken text with the column's label, accepts an existing code's own text,
// and stores and commits on OK; the number is taken at OK, so that a code
// another user saved in the meantime is not hit; and each member's extras
// (start month, operation defaults and colour, assessment and way pictures,
// category colour, country group, salutation formulas, domain keys).
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/PreparedDatabase.h"
#include "support/TestMain.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/layout/ColorField.h"
#include "core/layout/Global_Layout.h"
#include "core/util/LayoutColors.h"
#include "platform/ib/IBQuery.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

using namespace KcData;

namespace {

// A member as the caller sees it: unit, caption, table, key, text column and
// the text's label in the messages (the key's is "Nummer" but for the
// fiscal year).
struct Member {
    // Also the stem of two other names: the dialog's object name is the unit with "_Form" behind
    // it, its class name has a "T" in front as well.
    const char* Unit;
    // The window title. It can differ from the label in the messages, as "Aufgaben Thema" and
    // "Thema" do. Both hold umlauts and are therefore read as UTF-8.
    const char* Caption;
    const char* Table;
    const char* Key;
    // Null for the fiscal year, whose key is itself what the user types. IsFiscalYear() goes by
    // this, so a new member without a text column would be treated as a year.
    const char* Text;
    const char* Label;
};

const QList<Member>& Members()
{
    // Written out by hand as the expectation and not read from the program's own descriptions;
    // everyDialogIsDescribed() holds the two against each other. A member added here is seeded and
    // run through pattern() without further work.
    static const QList<Member> members = {
        {"ST_GESBER", "Geschäftsbereich", "T_ST00011", "GESBER", "GESTXT", "Geschäftsbereich"},
        {"ST_AUFTHE", "Aufgaben Thema", "T_ST00400", "AUFTHE", "AUTTXT", "Thema"},
        {"ST_GSJAHR", "Geschäftsjahr", "T_ST00010", "GSJAHR", nullptr, nullptr},
        {"ST_PRJGRP", "Gruppe", "T_ST00300", "PRJGRP", "PJGTXT", "Gruppe"},
        {"ST_VORGAN", "Vorgang", "T_ST00301", "VORGAN", "VORTXT", "Vorgang"},
        {"ST_TAETIG", "Tätigkeit", "T_ST00302", "TAETIG", "TAETXT", "Tätigkeit"},
        {"ST_FOLGRP", "Gruppe", "T_ST00700", "FOLGRP", "FLGTXT", "Gruppe"},
        {"ST_WERART", "Werbeart", "T_ST00012", "WERART", "WEATXT", "Werbeart"},
        {"ST_WERWEG", "Werbeweg", "T_ST00014", "WERWEG", "WEWTXT", "Werbeweg"},
        {"ST_KAMGRP", "Gruppe", "T_ST00050", "KAMGRP", "KAGTXT", "Gruppe"},
        {"ST_PERIOD", "Periode", "T_ST00013", "PERIOD", "PERTXT", "Periode"},
        {"ST_ERGEBN", "Ergebnis", "T_ST00200", "ERGEBN", "ERGTXT", "Ergebnis"},
        {"ST_ERGTHE", "Ergebnis Thema", "T_ST00202", "ERGTHE", "ERTTXT", "Ergebnis Thema"},
        {"ST_ERGWEG", "Ergebnis Weg", "T_ST00201", "ERGWEG", "ERWTXT", "Ergebnis Weg"},
        {"ST_ANREDE", "Anrede", "T_ST00100", "ANREDE", "ANRTXT", "Anrede"},
        {"ST_LNDNUM", "Land", "T_ST00102", "LNDNUM", "LNDTXT", "Land"},
        {"ST_KATEGO", "Kategorie", "T_ST00101", "KATEGO", "KATTXT", "Kategorie"},
        {"ST_GEBIET", "Verkaufsgebiet", "T_ST00103", "GEBIET", "GEBTXT", "Verkaufsgebiet"},
        {"ST_BETREU", "Betreuer", "T_ST00104", "BETREU", "BETTXT", "Betreuer"},
        {"ST_STATUS", "Status", "T_ST00105", "STATUS", "STATXT", "Status"},
        {"ST_BRANCH", "Branche", "T_ST00106", "BRANCH", "BRATXT", "Branche"},
        {"ST_PRUEFU", "Adressprüfung", "T_ST00107", "PRUEFU", "PRUTXT", "Adressprüfung"},
        {"ST_ABTEIL", "Abteilung", "T_ST00108", "ABTEIL", "ABTTXT", "Abteilung"},
        {"ST_POSITI", "Position", "T_ST00109", "POSITI", "POSTXT", "Position"},
        {"ST_LNDGRP", "Ländergruppe", "T_ST00110", "LNDGRP", "LNGTXT", "Ländergruppe"},
        {"ST_KONZER", "Konzern", "T_ST00111", "KONZER", "KNZTXT", "Konzern"},
        {"ST_PRGR_A", "Produktegruppe A", "T_ST00500", "PRGR_A", "PGATXT", "Produktgruppe A"},
        {"ST_PRGR_B", "Produktegruppe B", "T_ST00501", "PRGR_B", "PGBTXT", "Produktgruppe B"},
        {"ST_PRGR_C", "Produktegruppe C", "T_ST00502", "PRGR_C", "PGCTXT", "Produktgruppe C"},
        {"ST_MWSTEU", "Mehrwertsteuer Satz", "T_ST00550", "MWSTEU", "MWSSAT", "Mehrwertsteuer"},
        {"ST_ZUSTAN", "Zustand", "T_ST00600", "ZUSTAN", "ZUSTXT", "Zustand"},
        {"ST_INTGRP", "Gruppe", "T_ST00800", "INTGRP", "INGTXT", "Gruppe"},
        {"ST_INTSER", "Server", "T_ST00801", "INTSER", "INSTXT", "Server"},
        {"ST_INTDOM", "Domain", "T_ST00802", "INTDOM", "INDTXT", "Domain"},
    };
    return members;
}

const Member& MemberOf(const QString& unit)
{
    for (const Member& m : Members())
        if (unit == QLatin1String(m.Unit))
            return m;
    // An unknown unit is a mistake in the test itself. qFatal() ends the process, which is why no
    // return value is needed after the loop.
    qFatal("no member %s", qPrintable(unit));
}

bool IsFiscalYear(const Member& m) { return !m.Text; }
// The text column of this member is numeric, so its sample values have to be numbers. For the
// fiscal year the null pointer gives an empty array, and the comparison is false.
bool IsRate(const Member& m) { return QByteArray(m.Text) == "MWSSAT"; }

// The seeded codes of tenant 1 (3 and 7, fiscal years 2023 and 2024) and a
// code of tenant 2 whose text a new code of tenant 1 takes.
QString Key(const Member& m, int code)
{
    // Turns a sample code into the key as typed. Codes 3, 7 and 8 stand for the years 2023, 2024
    // and 2025; for other members the key is the number itself.
    if (!IsFiscalYear(m))
        return QString::number(code);
    return code == 3 ? "2023" : code == 7 ? "2024" : code == 8 ? "2025" : QString::number(code);
}
QString Text(const Member& m, int code)
{
    // Code 8 falls through to "16" or "NEU". Seed() gives that value to tenant 2, and pattern()
    // later enters the same one for tenant 1.
    if (IsRate(m))
        return code == 3 ? "7" : code == 7 ? "19" : "16";
    return code == 3 ? "ALPHA" : code == 7 ? "BETA" : "NEU";
}

void Seed(IBTransaction* tr, const Member& m)
{
    // Operations are seeded with one more column, TAEVER.
    const bool operation = QByteArray(m.Table) == "T_ST00301";
    // Tenant 1 gets codes 3 and 7 with a gap between them, tenant 2 gets code 8. The number 8 that
    // tenant 1 is offered next thus exists already, but for the other tenant.
    for (const auto& [tenant, code] : {std::pair{1, 3}, std::pair{1, 7}, std::pair{2, 8}}) {
        QString columns = QString("MANDAT, %1").arg(m.Key);
        QString values = QString(":M, :K");
        QVariantMap params{{"M", tenant}, {"K", Key(m, code)}};
        // Column list, placeholders and parameters grow together, so the three stay in step. The
        // fiscal year skips this and is stored with tenant and key alone.
        if (m.Text) {
            columns += QString(", ") + m.Text;
            values += ", :T";
            params.insert("T", Text(m, code));
        }
        if (operation) {
            columns += ", TAEVER";
            values += ", 'T'";
        }
        IBSQL::Exec(tr, QString("insert into %1 (%2) values (%3)").arg(m.Table, columns, values), params);
    }
}

// A value as committed (seen from another connection); invalid without a row.
QVariant Committed(const KcTest::TestDatabase& db, const QString& sql, const QVariantMap& params = {})
{
    // A second connection with its own transaction sees no uncommitted work of the program. A code
    // that was posted but not committed therefore counts as not stored.
    auto other = db.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(other.get());
    const QVariant value = IBSQL::SelectValue(&tr, sql, params);
    // Ends the reading transaction before it and the connection go out of scope.
    tr.Commit();
    return value;
}

int CodesOfTenant1(const KcTest::TestDatabase& db, const Member& m)
{
    return Committed(db, QString("select count(*) from %1 where MANDAT = 1").arg(m.Table)).toInt();
}

// Gives null when the field's editor is not a line edit. Tests of combo boxes, check boxes and
// colour fields cast the editor themselves.
QLineEdit* Edit(TST_CodeTable_Form* f, const char* field) { return qobject_cast<QLineEdit*>(f->Editor(field)); }

// Empties the editor and types the text, as a user does.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // Needed for an empty text: typing nothing would leave the old selection in place. Real key
    // events are used because setting the text directly would bypass the key handling that
    // keyFilters() checks.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Presses OK and gives the texts of the messages it showed.
QStringList PressOK(TST_CodeTable_Form* f)
{
    // Has to exist before the click, as a message box blocks until it is answered. An empty result
    // means that OK raised no message.
    KcTest::BoxAnswerer boxes;
    f->BitBtnOK->click();
    return boxes.Texts;
}

// Runs the step in the one code-table dialog that open shows; gives what
// open returned.
bool WithDialog(const std::function<void(TST_CodeTable_Form*)>& step, const std::function<bool()>& open)
{
    // Set up before open() is called, because open() blocks while the modal dialog runs, and the
    // step has to work inside that time and close the dialog.
    ModalDriver<TST_CodeTable_Form> driver(step);
    const bool result = open();
    // Records the failure but does not leave the function, so the caller still gets its result and
    // goes on to its own checks.
    if (driver.Count != 1)
        QTest::qFail("the dialog did not open once", __FILE__, __LINE__);
    return result;
}

// Every member seeded (once per test process: the fixture copies the result).
void SeedAll(KcTest::TestDatabase& ioDb)
{
    // Runs over the same list as pattern(), so each member the pattern visits has its codes 3 and
    // 7.
    for (const Member& m : Members())
        Seed(ioDb.Transaction(), m);
}

} // namespace

// pattern() puts each described member through the same course. The functions after it use one or
// two members each, chosen for what sets them apart.
class TestCodeTableDialogs : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyDialogIsDescribed();
    void pattern_data();
    void pattern();
    void numberIsTakenAtOK_data();
    void numberIsTakenAtOK();
    void waysOut_data();
    void waysOut();
    void keyFilters_data();
    void keyFilters();
    void fiscalYearStartMonth();
    void decimalsAreKept();
    void operationDefaultsAndColour();
    void assessmentAndWaySymbols();
    void categoryColour();
    void countryGroupAndSalutationFormulas();

private:
    // Gives each test a copy of the database that SeedAll() filled, so the seeding of all the
    // tables is not repeated for each data row.
    std::unique_ptr<KcTest::Prepared<SeedAll>> m_db;
    std::unique_ptr<DataModules> m_modules;
};

void TestCodeTableDialogs::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::Prepared<SeedAll>>();
    m_modules = std::make_unique<DataModules>(m_db->Database(), m_db->Transaction());
    // Tenant and filter are set before the tables are opened. Code 8 of tenant 2 must not show up
    // in them, as waysOut() confirms by counting rows.
    CurrentMANDAT = 1;
    MANDATFilter = "MANDAT = 1";
    DB_Interbase_Form->OpenTables();
    // The style service that the start-up makes holds the pictures.
    Global_Layout_Form = new TGlobal_Layout_Form(this);
}

void TestCodeTableDialogs::cleanup()
{
    // Deleted by hand although it has this object as parent, which lives on through the following
    // tests. Clearing the global afterwards keeps it from pointing at the deleted form.
    delete Global_Layout_Form;
    Global_Layout_Form = nullptr;
    m_modules.reset();
    m_db.reset();
}

void TestCodeTableDialogs::everyDialogIsDescribed()
{
    QStringList units;
    for (const CodeTables::TDialog& d : CodeTables::Dialogs())
        units << d.Unit;
    QStringList expected;
    for (const Member& m : Members())
        expected << m.Unit;
    // This unit has a description but no entry in Members(), so it is expected here and left out
    // of pattern().
    expected << "ST_STSINT";
    // Both lists are sorted, so the order of the descriptions is free; a missing, extra or doubled
    // unit still shows.
    units.sort();
    expected.sort();
    QCOMPARE(units, expected);
    for (const Member& m : Members()) {
        // Looks the description up by class name, for instance "TST_GEBIET_Form". The null check
        // in the next line comes first, so an unknown name fails with the unit as its message.
        const CodeTables::TDialog* byClass = CodeTables::FindDialog(QString("T%1_Form").arg(m.Unit));
        QVERIFY2(byClass && byClass->Unit == QByteArray(m.Unit), m.Unit);
        QCOMPARE(QString::fromUtf8(byClass->Caption), QString::fromUtf8(m.Caption));
        QCOMPARE(QString(byClass->Table), QString(m.Table));
    }
}

void TestCodeTableDialogs::pattern_data()
{
    QTest::addColumn<QString>("unit");
    // One data row for each member, named after its unit, so a failure points to the dialog
    // concerned.
    for (const Member& m : Members())
        QTest::newRow(m.Unit) << QString(m.Unit);
}

void TestCodeTableDialogs::pattern()
{
    QFETCH(QString, unit);
    const Member& m = MemberOf(unit);
    // Just the key's label is derived here; the text's label comes from the member and is not used
    // for a fiscal year, which has no text.
    const QString keyLabel = IsFiscalYear(m) ? "Geschäftsjahr" : "Nummer";
    const QString label = QString::fromUtf8(m.Label);
    IBTable* table = DB_Interbase_Form->CodeTable(m.Table);

    // 1. Refused inputs, each with its message; the dialog stays open and
    // nothing is stored.
    QStringList expected, messages;
    // Once false it stays false, so a dialog that closed after one of the refused inputs is
    // noticed at the end.
    bool stayedOpen = true;
    // The last action in this step is a cancel, so NewCode() has to report false.
    QVERIFY(!WithDialog(
        [&](TST_CodeTable_Form* f) {
            const auto ok = [&] {
                messages << PressOK(f);
                stayedOpen = stayedOpen && f->isVisible();
            };
            if (m.Text) {
                // Three blanks have to count as empty. The rate is emptied instead, as its field
                // takes a number.
                Retype(Edit(f, m.Text), IsRate(m) ? QString() : "   ");
                ok();
                expected << label + " darf nicht leer sein.";
                // The text of code 3, "ALPHA" or 7, belongs to the same tenant and is therefore
                // taken.
                Retype(Edit(f, m.Text), Text(m, 3));
                ok();
                expected << label + " bereits vorhanden.";
                // A free text is entered before the key is tried, so that each message that
                // follows can only be about the key.
                Retype(Edit(f, m.Text), Text(m, 8));
            }
            // The domain dialog's number takes no digits.
            if (unit != "ST_INTDOM") {
                // A number typed by hand is not replaced by the next free one but refused. The
                // untouched proposal behaves differently, see numberIsTakenAtOK().
                Retype(Edit(f, m.Key), Key(m, 7));
                ok();
                expected << keyLabel + " bereits vorhanden.";
            }
            Retype(Edit(f, m.Key), QString());
            ok();
            expected << keyLabel + " darf nicht leer sein.";
            f->BitBtnCancel->click();
        },
        [&] { return NewCode(unit); }));
    // Compares the order as well as the wording, so each wrong input must give exactly one
    // message. There are four in general, three for the domain and two for the fiscal year.
    QCOMPARE(messages, expected);
    QVERIFY(stayedOpen);
    QCOMPARE(CodesOfTenant1(*m_db, m), 2);
    // The cancel also has to take back the insert that the dialog began, or the table would not be
    // browsing again.
    QCOMPARE(table->State(), TDataSetState::dsBrowse);

    // 2. A new code: the next number of the tenant (gaps count not),
    // editable; a fiscal year is typed. The text of another tenant's code
    // is free.
    QString name, caption, shownKey;
    bool keyEnabled = false;
    messages.clear();
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            name = f->objectName();
            caption = f->windowTitle();
            // Read before anything is typed, so this is the dialog's own proposal.
            shownKey = Edit(f, m.Key)->text();
            keyEnabled = Edit(f, m.Key)->isEnabled();
            // Each member gets the one entry it still lacks: the year has no proposal for its key,
            // the others have no text yet.
            if (IsFiscalYear(m))
                Retype(Edit(f, m.Key), Key(m, 8));
            else
                Retype(Edit(f, m.Text), Text(m, 8));
            messages = PressOK(f);
        },
        [&] { return NewCode(unit); }));
    QCOMPARE(name, unit + "_Form");
    QCOMPARE(caption, QString::fromUtf8(m.Caption));
    QCOMPARE(shownKey, IsFiscalYear(m) ? QString() : "8");
    QVERIFY(keyEnabled);
    QCOMPARE(messages, QStringList());
    QCOMPARE(LastDialogResult, DialogResult::OK);
    // The fiscal year has no text column, so its key is read back instead.
    const QString stored = m.Text ? m.Text : m.Key;
    const QVariant value =
        Committed(*m_db, QString("select %1 from %2 where MANDAT = 1 and %3 = :K").arg(stored, m.Table, m.Key),
                  {{"K", Key(m, 8)}});
    // The rate is compared as a number turned back into text. A stored 16.00 thus matches the
    // typed "16".
    QCOMPARE(IsRate(m) ? QString::number(value.toDouble()) : value.toString(), m.Text ? Text(m, 8) : Key(m, 8));
    // The two seeded codes and the new one; tenant 2's code is not counted.
    QCOMPARE(CodesOfTenant1(*m_db, m), 3);

    // 3. An existing code keeps its number and its own text.
    messages.clear();
    // EditCode() takes only the unit and works on the table's current row, so code 7 has to be
    // found first.
    QVERIFY(table->Locate(m.Key, Key(m, 7)));
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            shownKey = Edit(f, m.Key)->text();
            keyEnabled = Edit(f, m.Key)->isEnabled();
            // OK is pressed without a change. The test for a taken text has to pass over the row
            // being edited, or a code could never be saved with the text it has.
            messages = PressOK(f);
        },
        [&] { return EditCode(unit); }));
    QCOMPARE(shownKey, Key(m, 7));
    QVERIFY(!keyEnabled);
    QCOMPARE(messages, QStringList());
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
}

void TestCodeTableDialogs::numberIsTakenAtOK_data()
{
    QTest::addColumn<bool>("committed"); // the other workplace's code, when OK is pressed
    QTest::addColumn<QStringList>("messages");
    // The other code is visible by the time OK is pressed, so the dialog moves on from 8 to 9
    // without a message.
    QTest::newRow("saved meanwhile: the next number") << true << QStringList();
    // Between the number and the post: refused with a clear message, and the
    // next OK takes the next number.
    QTest::newRow("being saved at the same time")
        << false << QStringList{"Nummer bereits vorhanden."};
}

void TestCodeTableDialogs::numberIsTakenAtOK()
{
    QFETCH(bool, committed);
    QFETCH(QStringList, messages);
    const Member& m = MemberOf("ST_GEBIET");
    QString proposed;
    QStringList shown;
    // The second connection plays the other workplace. Its transaction is declared outside the
    // dialog step, so the insert can stay open while the first OK is pressed.
    auto other = m_db->Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(other.get());
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            // The proposal is read before the other workplace inserts its code, and it is not
            // edited afterwards.
            proposed = Edit(f, "GEBIET")->text();
            // Another workplace saves a code with the same number meanwhile.
            IBSQL::Exec(&tr, "insert into T_ST00103 (MANDAT, GEBIET, GEBTXT) values (1, 8, 'Nord')");
            if (committed)
                tr.Commit();
            Retype(Edit(f, "GEBTXT"), "Sued");
            // In the uncommitted case the dialog cannot see the other row 8, but storing the same
            // number collides with it. That gives the one message expected.
            shown = PressOK(f);
            if (!committed) {
                // A failed check leaves just this step and not the test function.
                QVERIFY(f->isVisible());
                // With the other code committed, the second OK finds 8 taken and stores 9. It must
                // not add a message, as the list is compared with a single entry.
                tr.Commit();
                shown << PressOK(f);
            }
        },
        [&] { return NewCode("ST_GEBIET"); }));
    QCOMPARE(proposed, QString("8"));
    QCOMPARE(shown, messages);
    // Both codes are stored, each with a number of its own.
    QCOMPARE(Committed(*m_db, "select GEBTXT from T_ST00103 where MANDAT = 1 and GEBIET = 8").toString(),
             QString("Nord"));
    QCOMPARE(Committed(*m_db, "select GEBTXT from T_ST00103 where MANDAT = 1 and GEBIET = 9").toString(),
             QString("Sued"));
    // Codes 3 and 7 from the seed, 8 from the other workplace and 9 from the dialog.
    QCOMPARE(CodesOfTenant1(*m_db, m), 4);
}

void TestCodeTableDialogs::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("stored");
    // The key follows the typing directly, with the focus still in the field, so the field's
    // content has to reach the row before it is stored.
    QTest::newRow("Enter in the text takes the last characters") << "Enter" << true;
    QTest::newRow("F8") << "F8" << true;
    QTest::newRow("Abbrechen") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestCodeTableDialogs::waysOut()
{
    QFETCH(QString, way);
    QFETCH(bool, stored);
    IBTable* table = DB_Interbase_Form->T_ST00105;
    // The table stands on an existing code when the new one is begun, so a cancel has a row to go
    // back to.
    QVERIFY(table->Locate("STATUS", 7));
    // NewCode() has to report true for the two ways that store and false for the three that
    // discard.
    QCOMPARE(
        WithDialog(
            [&](TST_CodeTable_Form* f) {
                QLineEdit* text = Edit(f, "STATXT");
                // The text is typed in the ways that discard as well, so a lost cancel would show
                // as a stored "Offen".
                QTest::keyClicks(text, "Offen");
                if (way == "Cancel")
                    f->BitBtnCancel->click();
                else if (way == "close")
                    f->close();
                else
                    QTest::keyClick(text, way == "Enter" ? Qt::Key_Return : way == "F8" ? Qt::Key_F8 : Qt::Key_Escape);
            },
            [&] { return NewCode("ST_STATUS"); }),
        stored);
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
    // Without a row the value is invalid and reads as an empty text, which is what the discarding
    // ways expect.
    QCOMPARE(Committed(*m_db, "select STATXT from T_ST00105 where MANDAT = 1 and STATUS = 8").toString(),
             stored ? QString("Offen") : QString());
    // The table shows the tenant's codes; a cancelled new row is gone.
    QCOMPARE(table->RecordCount(), stored ? 3 : 2);
}

void TestCodeTableDialogs::keyFilters_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("double quote") << "ST_BRANCH"
                                  << "BRATXT"
                                  << "Bau \"und\" Holz"
                                  << "Bau und Holz";
    // The filter applies to the key field as well: of the three characters typed, the quote is
    // dropped and 12 remains.
    QTest::newRow("double quote in the number") << "ST_BRANCH"
                                                << "BRANCH"
                                                << "1\"2"
                                                << "12";
    // Of the eight characters typed, the hyphen, the two digits and the blank are dropped; the dot
    // stays and the letters become capitals.
    QTest::newRow("domain: upper case, no digits or hyphens") << "ST_INTDOM"
                                                              << "INDTXT"
                                                              << "ab-1.c 2"
                                                              << "AB.C";
    // 11 characters of name and 250 times "x" make 261 typed characters. The field keeps 253 of
    // them, the name and 242 times "X".
    QTest::newRow("domain: a domain name's 253 characters") << "ST_INTDOM"
                                                            << "INDTXT"
                                                            << "beispiel.de" + QString(250, QLatin1Char('x'))
                                                            << "BEISPIEL.DE" + QString(242, QLatin1Char('X'));
    // Digits do not reach this field at all, which is why pattern() skips the taken number for
    // this member.
    QTest::newRow("domain number takes no digits") << "ST_INTDOM"
                                                   << "INTDOM"
                                                   << "12"
                                                   << "";
}

void TestCodeTableDialogs::keyFilters()
{
    QFETCH(QString, unit);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QString text;
    WithDialog(
        [&](TST_CodeTable_Form* f) {
            // Typed key by key, since the filters act on key presses. The text is read back from
            // the editor, and the dialog is then cancelled, so nothing is stored.
            Retype(Edit(f, qPrintable(field)), typed);
            text = Edit(f, qPrintable(field))->text();
            f->BitBtnCancel->click();
        },
        [&] { return NewCode(unit); });
    QCOMPARE(text, shown);
}

void TestCodeTableDialogs::fiscalYearStartMonth()
{
    QStringList items;
    QString shown;
    QWidget* first = nullptr;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* month = qobject_cast<QComboBox*>(f->Editor("GSJSTA"));
            for (int i = 0; i < month->count(); ++i)
                items << month->itemText(i);
            shown = month->currentText();
            // Read before the test moves the focus: a new fiscal year starts in the year field, as
            // it has no proposal.
            first = f->focusWidget();
            QCOMPARE(first, f->Editor("GSJAHR"));
            // The key is a text, so a year that spans two calendar years can be entered with a
            // slash.
            Retype(Edit(f, "GSJAHR"), "2026/27");
            month->setCurrentIndex(3);
            // Setting the index in code does not emit activated(), which Qt sends for a user's
            // choice. It is emitted by hand so that the dialog takes the month over.
            emit month->activated(3);
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_GSJAHR"); }));
    QCOMPARE(items.size(), 12);
    // Built with the same default locale as the dialog's list, so the test does not depend on the
    // language of the machine.
    const QString january = "01 - " + QLocale().monthName(1, QLocale::LongFormat);
    QCOMPARE(items.first(), january);
    QCOMPARE(shown, january);
    // The list counts from 0 and the column from 1, so index 3 is April and is stored as 4.
    QCOMPARE(Committed(*m_db, "select GSJSTA from T_ST00010 where MANDAT = 1 and GSJAHR = '2026/27'").toInt(), 4);
}

// A rate and a probability typed with decimals are stored with them.
void TestCodeTableDialogs::decimalsAreKept()
{
    // With a German locale the comma is the decimal separator. A dialog that read the entry in
    // another way would lose or misplace the ",5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(WithDialog(
        [](TST_CodeTable_Form* f) {
            Retype(Edit(f, "MWSSAT"), "7,5");
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_MWSTEU"); }));
    // The number typed with a comma has to arrive as 7.5 and not be cut to 7 or read as 75.
    QCOMPARE(Committed(*m_db, "select MWSSAT from T_ST00550 where MANDAT = 1 and MWSTEU = 8").toDouble(), 7.5);
    QVERIFY(WithDialog(
        [](TST_CodeTable_Form* f) {
            Retype(Edit(f, "VORTXT"), "Angebot");
            Retype(Edit(f, "ERFWAH"), "12,5");
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_VORGAN"); }));
    QCOMPARE(Committed(*m_db, "select ERFWAH from T_ST00301 where MANDAT = 1 and VORTXT = 'Angebot'").toDouble(),
             12.5);
    // The default locale holds for the whole process, so it is set back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

void TestCodeTableDialogs::operationDefaultsAndColour()
{
    // A new operation: the defaults; a cancelled colour choice changes nothing.
    QVERIFY(WithDialog(
        [](TST_CodeTable_Form* f) {
            Retype(Edit(f, "VORTXT"), "Planung");
            {
                // A second driver inside the first one's step: the colour dialog is modal on top
                // of the code-table dialog. Its block ends before OK is pressed.
                ModalDriver<QColorDialog> picker([](QColorDialog* d) { d->reject(); });
                auto* colour = qobject_cast<TColorField*>(f->Editor("COLORS"));
                // The default is checked before the picker opens; the same value in the stored row
                // below shows that the cancel did not change it.
                QCOMPARE(colour->Color(), TColor(0xEEEEEE));
                f->EditColorClick();
            }
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_VORGAN"); }));
    // Joins the columns into one text, so a single query checks the whole row. DAUTAG is wrapped
    // because joining a null would make the entire text null.
    const QString row = "select ERFWAH || '|' || coalesce(DAUTAG, 'null') || '|' || VORWAR || '|' || VORERL || '|' "
                        "|| TAEVER || '|' || ONLWOR || '|' || COLORS from T_ST00301 where MANDAT = 1 and VORGAN = %1";
    // In order: probability 0.00, no duration, 2, then F, T and T for the flags, and the colour as
    // a decimal number, 15658734 for 0xEEEEEE.
    QCOMPARE(Committed(*m_db, row.arg(8)).toString(), QString("0.00|null|2|F|T|T|%1").arg(0xEEEEEE));

    // A chosen colour goes into the row.
    QVERIFY(WithDialog(
        [](TST_CodeTable_Form* f) {
            Retype(Edit(f, "VORTXT"), "Umsetzung");
            {
                ModalDriver<QColorDialog> picker([](QColorDialog* d) {
                    d->setCurrentColor(QColor(255, 0, 0));
                    d->accept();
                });
                f->EditColorClick();
            }
            auto* check = qobject_cast<QCheckBox*>(f->Editor("VORERL"));
            // One click turns the box from its default off to on, which shows as T instead of F in
            // the fourth place below.
            check->click();
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_VORGAN"); }));
    // Red lies in the lowest byte of the stored number, so QColor(255, 0, 0) arrives as 0x0000FF,
    // that is 255. The number is 9 because the first operation took 8.
    QCOMPARE(Committed(*m_db, row.arg(9)).toString(), QString("0.00|null|2|T|T|T|%1").arg(0x0000FF));
}

void TestCodeTableDialogs::assessmentAndWaySymbols()
{
    QStringList assessments;
    QList<QVariant> values;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* type = qobject_cast<QComboBox*>(f->Editor("ERGTYP"));
            for (int i = 0; i < type->count(); ++i) {
                assessments << type->itemText(i);
                values << type->itemData(i);
                // Each assessment has to carry a picture; these come from the layout form made in
                // init().
                QVERIFY(!type->itemIcon(i).isNull());
            }
            // "Neutral" is preset, and the step leaves it alone, so the 0 read back below comes
            // from the default.
            QCOMPARE(type->currentIndex(), 0);
            Retype(Edit(f, "ERGTXT"), "Termin");
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_ERGEBN"); }));
    QCOMPARE(assessments, QStringList({"Neutral", "Positiv", "Negativ"}));
    QCOMPARE(values, QList<QVariant>({0, 1, 2}));
    QCOMPARE(Committed(*m_db, "select ERGTYP from T_ST00200 where MANDAT = 1 and ERGEBN = 8").toInt(), 0);

    int symbols = 0;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* symbol = qobject_cast<QComboBox*>(f->Editor("ERWICO"));
            symbols = symbol->count();
            for (int i = 0; i < symbol->count(); ++i) {
                // The entries consist of pictures without a text, so the position is the only
                // thing to tell them by; it has to equal the stored value.
                QCOMPARE(symbol->itemText(i), QString());
                QCOMPARE(symbol->itemData(i).toInt(), i);
            }
            Retype(Edit(f, "ERWTXT"), "Telefon");
            symbol->setCurrentIndex(5);
            // Emitted by hand for the same reason as with the start month: the index alone does
            // not count as a user's choice.
            emit symbol->activated(5);
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_ERGWEG"); }));
    QCOMPARE(symbols, 9);
    QCOMPARE(Committed(*m_db, "select ERWICO from T_ST00201 where MANDAT = 1 and ERGWEG = 8").toInt(), 5);
}

void TestCodeTableDialogs::categoryColour()
{
    // A new category has no colour, shown as "Standard".
    QString standard;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* colour = qobject_cast<QComboBox*>(f->Editor("KATCOL"));
            // The first entry stands for no colour. It shows no name of its own in the list, so
            // its meaning is read from the tool tip.
            QCOMPARE(colour->currentIndex(), 0);
            standard = colour->itemData(0, Qt::ToolTipRole).toString();
            Retype(Edit(f, "KATTXT"), "Kunde");
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_KATEGO"); }));
    QCOMPARE(standard, QString("Standard"));
    // Selects a constant under the condition that KATCOL is null. A valid value proves that the
    // row exists and holds null; reading KATCOL itself could not tell null from a missing row.
    QVERIFY(Committed(*m_db, "select 1 from T_ST00101 where MANDAT = 1 and KATEGO = 8 and KATCOL is null").isValid());

    // A colour of the list, and one of the picker, which joins the list.
    DB_Interbase_Form->T_ST00101->Locate("KATEGO", 8);
    uint listed = 0;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* colour = qobject_cast<QComboBox*>(f->Editor("KATCOL"));
            // The expected colour is taken from the list entry itself, so the test does not depend
            // on which colours the list offers.
            listed = colour->itemData(3).toUInt();
            colour->setCurrentIndex(3);
            emit colour->activated(3);
            f->BitBtnOK->click();
        },
        [&] { return EditCode("ST_KATEGO"); }));
    QCOMPARE(Committed(*m_db, "select KATCOL from T_ST00101 where MANDAT = 1 and KATEGO = 8").toUInt(), listed);

    QString shownCustom;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            {
                // The driver has to be waiting before the button is clicked, because the click
                // blocks until the colour dialog is closed.
                ModalDriver<QColorDialog> picker([](QColorDialog* d) {
                    d->setCurrentColor(QColor(1, 2, 3));
                    d->accept();
                });
                f->findChild<QToolButton*>("ButtonKATCOL")->click();
            }
            f->BitBtnOK->click();
        },
        [&] { return EditCode("ST_KATEGO"); }));
    // QColor(1, 2, 3) has three different parts, so a swap of red and blue on the way to the
    // database would show.
    QCOMPARE(Committed(*m_db, "select KATCOL from T_ST00101 where MANDAT = 1 and KATEGO = 8").toUInt(),
             uint(ColorFromQColor(QColor(1, 2, 3))));
    // Shown again, the colour of its own is in the list.
    WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* colour = qobject_cast<QComboBox*>(f->Editor("KATCOL"));
            // The stored colour has to be the selected entry when the dialog opens again, and not
            // just one of the list.
            shownCustom = QString::number(colour->currentData().toUInt());
            f->BitBtnCancel->click();
        },
        [&] { return EditCode("ST_KATEGO"); });
    QCOMPARE(shownCustom, QString::number(uint(ColorFromQColor(QColor(1, 2, 3)))));
}

void TestCodeTableDialogs::countryGroupAndSalutationFormulas()
{
    Exec(m_db->Transaction(), "insert into T_ST00110 (MANDAT, LNDGRP, LNGTXT) values (1, 20, 'EU')");
    // The table was opened in init(), before the group was inserted, so it has to be read again
    // for the dialog to offer it.
    DB_Interbase_Form->T_ST00110->Refresh();
    QStringList groups;
    int abbreviation = 0;
    QVERIFY(WithDialog(
        [&](TST_CodeTable_Form* f) {
            auto* group = qobject_cast<QComboBox*>(f->Editor("LNDGRP"));
            for (int i = 0; i < group->count(); ++i)
                groups << group->itemText(i);
            // The limit of five characters is read from the editor here and checked after the
            // dialog has closed.
            abbreviation = Edit(f, "LNDABK")->maxLength();
            Retype(Edit(f, "LNDTXT"), "Frankreich");
            Retype(Edit(f, "LNDABK"), "FR");
            // Looked up by text, because the position of "EU" in the list is not fixed by this
            // test.
            const int eu = group->findText("EU");
            group->setCurrentIndex(eu);
            emit group->activated(eu);
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_LNDNUM"); }));
    // Sorted, as only the content matters here. "NEU" belongs to tenant 2 and must not be among
    // the groups.
    groups.sort();
    QCOMPARE(groups, QStringList({"ALPHA", "BETA", "EU"}));
    QCOMPARE(abbreviation, 5);
    // The group's text is the database's.
    QCOMPARE(Committed(*m_db, "select LNDABK || '|' || LNDGRP || '|' || LNGTXT from T_ST00102 "
                              "where MANDAT = 1 and LNDNUM = 8")
                 .toString(),
             QString("FR|20|EU"));

    QVERIFY(WithDialog(
        [](TST_CodeTable_Form* f) {
            Retype(Edit(f, "ANRTXT"), "Frau");
            // Fills ANF_01 to ANF_04 with four different texts, so a mix-up of the fields would
            // show.
            for (int n = 1; n <= 4; ++n)
                Retype(Edit(f, qPrintable(QString("ANF_0%1").arg(n))), QString("Sehr geehrte Frau %1").arg(n));
            f->BitBtnOK->click();
        },
        [&] { return NewCode("ST_ANREDE"); }));
    // Reads back the first and the last formula, which also shows that numbering and fields run in
    // the same direction.
    QCOMPARE(
        Committed(*m_db, "select ANF_01 || '|' || ANF_04 from T_ST00100 where MANDAT = 1 and ANREDE = 8").toString(),
        QString("Sehr geehrte Frau 1|Sehr geehrte Frau 4"));
}

KC_TEST_MAIN(TestCodeTableDialogs)
#include "tst_codetabledialogs.moc"

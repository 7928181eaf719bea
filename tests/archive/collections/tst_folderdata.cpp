// Collections against a real database: what an element shows of its record
// per kind, adding records (also when the database fails midway), the
// messages about it, the element count, the drop key of a grid, and which
// collections the tool window and an address list.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "archive/collections/FL_FolderData.h"
#include "core/app/Global_Variables.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "platform/forms/DateTyping.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

using Values = QMap<QString, QVariant>;

// Serves a map as a record's column lookup. The map is captured by copy, so the function may
// outlive its source. A column that is not in the map gives an invalid QVariant, which is how the
// data rows leave a field out.
Collections::TElementValue ValuesOf(const Values& iValues)
{
    return [iValues](const char* iColumn) { return iValues.value(QLatin1String(iColumn)); };
}

// A moment in March 2024: At(5, 10, 30) is the 5th at 10:30, At(5, 0) the 5th at midnight.
QDateTime At(int iDay, int iHour, int iMinute = 0) { return QDateTime(QDate(2024, 3, iDay), QTime(iHour, iMinute)); }

// Goes through the program's own DateFieldText, so the expected texts follow its date format
// instead of repeating it here.
QString Day(int iDay) { return DateFieldText(QDate(2024, 3, iDay)); }

int Count(IBTransaction* tr, const QString& sql)
{
    return IBSQL::SelectValue(tr, sql).toInt();
}

} // namespace

// Two sorts of tests share this fixture: the pure ones (texts, messages, drop keys, progress
// limit) pass values straight to the Collections functions, the others write through m_db's
// transaction and read back what the database made of it, including the columns it maintains
// itself.
class TestFolderData : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void elementTextAndDate_data();
    void elementTextAndDate();
    void elementsListTheirRecords();
    void codeTextsBesideTheCodes();
    void addedMessages_data();
    void addedMessages();
    void failureMidwayAddsNothing();
    void progressFromTenRecords_data();
    void progressFromTenRecords();
    void dropKeyGivesTheKind_data();
    void dropKeyGivesTheKind();
    void visibleCollections_data();
    void visibleCollections();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
};

// QtTest calls this before every data row too. The tests count on finding none of their rows there
// yet: several insert collection 1 anew.
void TestFolderData::init()
{
    TestBase::init();
    CreateFolderInfos();
    m_db = std::make_unique<KcTest::AddressDb>();
}

void TestFolderData::cleanup() { m_db.reset(); }

void TestFolderData::elementTextAndDate_data()
{
    QTest::addColumn<Values>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    // The times of an appointment from At(5, 9) to At(5, 10, 30), with seconds, as they follow the
    // date.
    const QString longTime = QStringLiteral(" 09:00:00 - 10:30:00");
    QTest::newRow("address") << Values{{"REFTYP", "ADR"}, {"VORNAM", "Hans"}, {"NACNAM", "Meier"}}
                             << CalcAddressName({}, {}, QStringLiteral("Hans"), QStringLiteral("Meier"), {})
                             << QString();
    QTest::newRow("all-day over two days")
        << Values{{"REFTYP", "TER"}, {"CAPTIO", "Messe"}, {"TERSTR", At(5, 0)}, {"TEREND", At(6, 0)}, {"OPTINS", 1}}
        << "Messe" << Day(5) + " - " + Day(5);
    // Start and end are equal, so the day stands once and not as a range. OPTINS 3 leaves out the
    // times just as 1 does in the row above; the rows with 0 show them.
    QTest::newRow("all-day, end at its start")
        << Values{{"REFTYP", "TER"}, {"CAPTIO", "Messe"}, {"TERSTR", At(5, 0)}, {"TEREND", At(5, 0)}, {"OPTINS", 3}}
        << "Messe" << Day(5);
    // Both times lie on one day, so the date is written once in front of them. The next row
    // crosses midnight, and there each time gets its own date.
    QTest::newRow("timed on one day")
        << Values{{"REFTYP", "TER"}, {"CAPTIO", "Termin"}, {"TERSTR", At(5, 9)}, {"TEREND", At(5, 10, 30)}, {"OPTINS", 0}}
        << "Termin" << Day(5) + longTime;
    QTest::newRow("timed over midnight")
        << Values{{"REFTYP", "TER"}, {"CAPTIO", "Nacht"}, {"TERSTR", At(5, 22)}, {"TEREND", At(6, 2)}, {"OPTINS", 0}}
        << "Nacht" << Day(5) + " 22:00:00 - " + Day(6) + " 02:00:00";
    // ALLDAY decides whether the time is shown, "T" here and "F" in the next row; the date comes
    // from ERLDAT in both.
    QTest::newRow("to-do without time")
        << Values{{"REFTYP", "AUF"}, {"AUFTXT", "Anrufen"}, {"ERLDAT", At(7, 0)}, {"ALLDAY", "T"}} << "Anrufen" << Day(7);
    QTest::newRow("to-do with time")
        << Values{{"REFTYP", "AUF"}, {"AUFTXT", "Anrufen"}, {"ERLDAT", At(7, 14)}, {"ALLDAY", "F"}} << "Anrufen"
        << Day(7) + " 14:00:00";
    QTest::newRow("contact topic and result")
        << Values{{"REFTYP", "KON"}, {"ERTTXT", "Messe"}, {"ERGTXT", "Termin"}, {"KONDAT", QDate(2024, 3, 8)}}
        << "Messe, Termin" << Day(8);
    // With one part missing there is no comma, unlike "Messe, Termin" above. Without KONDAT the
    // date is empty.
    QTest::newRow("contact result only") << Values{{"REFTYP", "KON"}, {"ERGTXT", "Termin"}} << "Termin" << QString();
    QTest::newRow("contact topic only") << Values{{"REFTYP", "KON"}, {"ERTTXT", "Messe"}} << "Messe" << QString();
    // Here the separator stays although the number is missing, which differs from the contact
    // rows.
    QTest::newRow("product without number") << Values{{"REFTYP", "ART"}, {"ARTTXT", "Schraube"}} << "Schraube, "
                                            << QString();
    // The codes REC and EIN are turned into the language's texts and joined with the number in
    // FAKZUO.
    QTest::newRow("invoice of a purchase")
        << Values{{"REFTYP", "FAK"}, {"FAKTYP", "REC"}, {"FAKART", "EIN"}, {"FAKZUO", "R-7"}, {"FAKDAT", QDate(2024, 3, 9)}}
        << TextInvoice + ", " + TextPurchase + ", R-7" << Day(9);
    // A FAKTYP without a text of its own leaves the first part empty, but its separator remains.
    // Without FAKDAT there is no date.
    QTest::newRow("other type, a sale") << Values{{"REFTYP", "FAK"}, {"FAKTYP", "XYZ"}, {"FAKART", "VER"}}
                                        << ", " + TextSale << QString();
    QTest::newRow("document") << Values{{"REFTYP", "DOK"}, {"DOKTXT", "Vertrag"}, {"DOKDAT", QDate(2024, 3, 1)}}
                              << "Vertrag" << Day(1);
}

void TestFolderData::elementTextAndDate()
{
    QFETCH(Values, row);
    QFETCH(QString, text);
    QFETCH(QString, date);
    QCOMPARE(Collections::ElementText(ValuesOf(row)), text);
    QCOMPARE(Collections::ElementDate(ValuesOf(row)), date);
}

void TestFolderData::elementsListTheirRecords()
{
    IBTransaction* tr = m_db->Transaction();
    KcTest::ExecCommitted(tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 7, -1, 'Eva', 'Abel')");
    KcTest::ExecCommitted(tr, "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT) values (1, 3, 'INF', 'Plan', '2024-03-01')");
    // The collection belongs to address 7, which has to be there already: the name checked further
    // down is taken from it.
    KcTest::ExecCommitted(tr, "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ADRNUM) values (1, 1, 'Messe', 7)");
    // The return value is the number of records added, so 1 for a new element and 0 for one that
    // the collection holds already.
    QCOMPARE(Collections::AddItemToFolder(tr, 1, 1, "ADR", 7), 1);
    QCOMPARE(Collections::AddItemToFolder(tr, 1, 1, "DOK", 3), 1);
    // The same record again is not added.
    QCOMPARE(Collections::AddItemToFolder(tr, 1, 1, "DOK", 3), 0);
    tr->CommitRetaining();
    // Three calls, two elements: the refused duplicate must not raise the count. Nothing here
    // writes FITCNT; it is kept up as elements come and go.
    QCOMPARE(Count(tr, "select FITCNT from T_FL00001 where MANDAT = 1 and FOLNUM = 1"), 2);
    // The database keeps the address's name beside the collection.
    QCOMPARE(IBSQL::SelectValue(tr, "select NACNAM from T_FL00001 where FOLNUM = 1").toString(), QStringLiteral("Abel"));

    IBSQL q(tr);
    // The order by REFTYP puts ADR before DOK. Both the expected texts and elements.first()
    // further down rely on it.
    q.SetSQL(QStringLiteral("select A.* from P_FL00003C(1, 1) A order by A.REFTYP"));
    q.ExecQuery();
    QStringList texts;
    QList<int> elements;
    while (q.Next()) {
        // Reads the row the query stands on, through a reference to q, so it may be used only
        // inside the loop and before Close.
        const Collections::TElementValue value = [&q](const char* iColumn) { return q.Value(q.FieldIndex(QLatin1String(iColumn))); };
        texts << Collections::ElementText(value) + QLatin1Char('|') + Collections::ElementDate(value);
        // FITNUM numbers the element inside the collections; RemoveElements takes this number and
        // not the record's own, such as address 7.
        elements << q.Value(q.FieldIndex(QStringLiteral("FITNUM"))).toInt();
    }
    q.Close();
    // An address has no date, so nothing follows its bar; the document shows 1 March from DOKDAT.
    QCOMPARE(texts, (QStringList{CalcAddressName({}, {}, "Eva", "Abel", {}) + "|", "Plan|" + Day(1)}));

    // Removing an element counts down; deleting the collection takes its
    // elements along.
    Collections::RemoveElements(tr, 1, {elements.first()});
    QCOMPARE(Count(tr, "select FITCNT from T_FL00001 where MANDAT = 1 and FOLNUM = 1"), 1);
    KcTest::ExecCommitted(tr, "delete from T_FL00001 where MANDAT = 1 and FOLNUM = 1");
    // One element was still left before the delete, so a count of 0 means that it went together
    // with its collection.
    QCOMPARE(Count(tr, "select count(*) from T_FL00003"), 0);
}

void TestFolderData::codeTextsBesideTheCodes()
{
    // The collection is inserted with the codes 5 and 2 only. The texts beside them come from the
    // two code tables, which therefore have to be filled first.
    IBTransaction* tr = m_db->Transaction();
    KcTest::ExecCommitted(tr, "insert into T_ST00700 (MANDAT, FOLGRP, FLGTXT) values (1, 5, 'Kunden')");
    KcTest::ExecCommitted(tr, "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Vertrieb')");
    KcTest::ExecCommitted(tr, "insert into T_FL00001 (MANDAT, FOLNUM, FOLGRP, GESBER) values (1, 1, 5, 2)");
    // Reads the row anew at each call. In SQL a NULL in either column would make the whole
    // concatenation NULL, so the comparison also proves that both texts are filled.
    const auto texts = [tr] {
        return IBSQL::SelectValue(tr, "select FLGTXT || '|' || GESTXT from T_FL00001 where FOLNUM = 1").toString();
    };
    QCOMPARE(texts(), QStringLiteral("Kunden|Vertrieb"));
    // Renaming a code has to reach collections that carry it already: T_FL00001 itself is not
    // touched here, yet the next read expects the new texts.
    KcTest::ExecCommitted(tr, "update T_ST00700 set FLGTXT = 'Lieferanten' where FOLGRP = 5");
    KcTest::ExecCommitted(tr, "update T_ST00011 set GESTXT = 'Einkauf' where GESBER = 2");
    QCOMPARE(texts(), QStringLiteral("Lieferanten|Einkauf"));
}

void TestFolderData::addedMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("tries");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message");
    // A single record that is present gets a sentence of its own, without numbers.
    QTest::newRow("one present") << "ADR" << 1 << 0 << "Adresse bereits vorhanden.";
    // The second figure is tries minus added: 3 - 2 = 1 already present. For the five documents
    // below it is 5 - 3 = 2.
    QTest::newRow("2 added, 1 present") << "ADR" << 3 << 2
                                        << "2 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden.";
    QTest::newRow("3 of 5 documents") << "DOK" << 5 << 3
                                      << "3 Dokument(e) eingefügt.\r\n2 Dokument(e) bereits vorhanden.";
    // An empty message means that there is nothing to tell: all that was tried went in.
    QTest::newRow("all added") << "DOK" << 5 << 5 << "";
    QTest::newRow("one added") << "TER" << 1 << 1 << "";
    // A kind that is not known falls back to the general word "Element".
    QTest::newRow("unknown kind") << "XYZ" << 1 << 0 << "Element bereits vorhanden.";
}

void TestFolderData::addedMessages()
{
    QFETCH(QString, kind);
    QFETCH(int, tries);
    QFETCH(int, added);
    QFETCH(QString, message);
    QCOMPARE(Collections::AddedMessage(kind, tries, added), message);
}

void TestFolderData::failureMidwayAddsNothing()
{
    IBTransaction* tr = m_db->Transaction();
    KcTest::ExecCommitted(tr, "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT) values (1, 1, 'Messe')");
    // Counts the calls of the step callback, which comes after an added record. The second call
    // follows address 5, so 6 and 7 are still to come when the failure strikes.
    int steps = 0;
    // After the second record the database refuses a statement.
    const Collections::TFolderAddResult result =
        Collections::AddItemsToFolder(tr, 1, 1, "ADR", {4, 5, 6, 7}, [&] {
            if (++steps == 2)
                IBSQL::Exec(tr, "insert into T_FL00003 (MANDAT) values (1)");
        });
    QVERIFY(result.Failed);
    // Added tells how far the run got before the failure, not what is stored: it stays 2 although
    // both records are taken back.
    QCOMPARE(result.Added, 2);
    QVERIFY(!result.Error.isEmpty());
    // Commits on purpose after the failure: had AddItemsToFolder left the two records pending in
    // the transaction, this would store them and the counts below would be 2.
    tr->CommitRetaining();
    QCOMPARE(Count(tr, "select count(*) from T_FL00003"), 0);
    QCOMPARE(Count(tr, "select FITCNT from T_FL00001 where FOLNUM = 1"), 0);
    // The message needs all three: that nothing was added, how many records had gone in before the
    // failure, and the database's own error text.
    const QString message = Collections::FailedMessage("ADR", result);
    QVERIFY(message.contains(QStringLiteral("nichts eingefügt")));
    QVERIFY(message.contains(QStringLiteral("2 Adresse(n)")));
    QVERIFY(message.contains(result.Error));

    // Without the failure all four arrive in one go.
    const Collections::TFolderAddResult whole = Collections::AddItemsToFolder(tr, 1, 1, "ADR", {4, 5, 6, 7});
    // Same transaction, same collection: after the failed run both must still be usable, and
    // addresses 4 and 5 must not count as present.
    QVERIFY(!whole.Failed);
    QCOMPARE(whole.Added, 4);
    QCOMPARE(Count(tr, "select FITCNT from T_FL00001 where FOLNUM = 1"), 4);
}

void TestFolderData::progressFromTenRecords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");
    // 9 and 10 are the two sides of the limit: the progress display starts at ten records, ten
    // included.
    QTest::newRow("9") << 9 << false;
    QTest::newRow("10") << 10 << true;
}

void TestFolderData::progressFromTenRecords()
{
    QFETCH(int, count);
    QFETCH(bool, shown);
    QCOMPARE(Collections::AddShowsProgress(count), shown);
}

void TestFolderData::dropKeyGivesTheKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::newRow("address list") << "MANDAT;ADRNUM" << "ADR";
    // The tenant field is recognised whatever its case and then left aside; the kind follows from
    // the field that remains, here DOKNUM.
    QTest::newRow("tenant in another case") << "mandat;DOKNUM" << "DOK";
    QTest::newRow("without tenant") << "KONNUM" << "KON";
    // FOLNUM is the collections' own key and belongs to no element kind, so a collection cannot be
    // dropped into another one.
    QTest::newRow("collections themselves") << "MANDAT;FOLNUM" << "";
    // Two record fields do not tell which kind is meant, so neither is chosen.
    QTest::newRow("two keys") << "ADRNUM;KONNUM" << "";
}

void TestFolderData::dropKeyGivesTheKind()
{
    QFETCH(QString, key);
    QFETCH(QString, kind);
    TFolderInfo info;
    // An empty expected kind stands for a refusal; info is compared only when the key was
    // accepted.
    QCOMPARE(Collections::DropFolderInfo(key, info), !kind.isEmpty());
    if (!kind.isEmpty())
        QCOMPARE(info.REFTYP, kind);
}

void TestFolderData::visibleCollections_data()
{
    QTest::addColumn<bool>("tool");
    QTest::addColumn<QList<int>>("shown");
    // 1 active, 2 inactive, 3 confidential of another user (active), all of
    // address 7; 4 active of address 8.
    QTest::newRow("tool window: active ones the user may see") << true << QList<int>{1, 4};
    // The list keeps inactive collections, so 2 appears here; 3 is still hidden, and 4 belongs to
    // address 8.
    QTest::newRow("collections of address 7") << false << QList<int>{1, 2};
}

void TestFolderData::visibleCollections()
{
    QFETCH(bool, tool);
    QFETCH(QList<int>, shown);
    IBTransaction* tr = m_db->Transaction();
    // A variable in USER_TRANSACTION lasts as long as its transaction. It has to be set before the
    // inserts, in the same transaction, and ends with the commit after them.
    IBSQL::SelectValue(tr, "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    // Each text holds FOLNUM, ISACTI, VERTRA, CREUSR and ADRNUM, in the order of the column list;
    // MANDAT is 1 throughout.
    for (const char* row : {"1, 'T', 'F', 'SYSDBA', 7", "2, 'F', 'F', 'SYSDBA', 7", "3, 'T', 'T', 'KCANDERS', 7",
                            "4, 'T', 'F', 'SYSDBA', 8"})
        IBSQL::Exec(tr, QStringLiteral("insert into T_FL00001 (MANDAT, FOLNUM, ISACTI, VERTRA, CREUSR, ADRNUM) values (1, ")
                            + QLatin1String(row) + QLatin1Char(')'));
    tr->Commit();
    // Commit has ended the transaction, so the query below needs a new one.
    tr->StartTransaction();
    // The part begins with "and" because the filters append it to a condition. "user" is the name
    // of the connected database user; row 3 was made by KCANDERS and is confidential, so it fails
    // both halves.
    const QString confidential = QStringLiteral("and ((VERTRA = 'F') or (CREUSR = user))");
    // ToolFilter starts from the tenant condition alone. ListFilter gets one already narrowed to
    // address 7 by AddressFilter; its second argument stays empty here.
    const QString condition = tool ? Collections::ToolFilter(QStringLiteral("MANDAT = 1"), confidential)
                                   : Collections::ListFilter(Collections::AddressFilter(QStringLiteral("MANDAT = 1"), 7),
                                                             {}, confidential);
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select FOLNUM from T_FL00001 where ") + condition + QStringLiteral(" order by FOLNUM"));
    q.ExecQuery();
    QList<int> listed;
    while (q.Next())
        listed << q.Value(0).toInt();
    q.Close();
    QCOMPARE(listed, shown);
}

KC_TEST_MAIN(TestFolderData)
#include "tst_folderdata.moc"

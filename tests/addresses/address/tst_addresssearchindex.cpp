// The search pieces (T_AD00090) only make the name search faster: over two
// tenants of varied addresses, every search text in both forms and with
// every option lists exactly the addresses that the condition alone lists,
// before and after inserts, updates and deletes; the pieces the triggers
// keep are those a rebuild writes; a database without them searches as
// before.
#include "addresses/support/AddressTestSupport.h"
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressSearch.h"
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>
#include <random>

namespace {

// The sets of options that differ for the pieces: the pieces hold every
// column that an option adds, and the address number is the one option
// outside them.
QList<TAddressSearchOptions> OptionSets()
{
    TAddressSearchOptions number;
    number.ADRNUM = true;
    return {{}, number, {true, true, true, true, true, false}, {true, true, true, true, true, true}};
}

const char* const FirstNames[] = {"Hans", "Jürgen", "Björn", "Zoë", "Ægir", "Hans-Peter", "Anna", "İnan", "Straß",
                                  "Emoji😀Fan", "  Lisa ", "Jo", ""};
const char* const LastNames[] = {"Müller", "MÜLLER", "Weiß", "Weiss", "WEISS", "O'Neill", "Zwirbel", "Schmidt",
                                 "Straßer", "Groß", "Mann", "Hofmann", "Neumann", "Øster", "Mü", "ab", "Mueller",
                                 "Muller", "Bauer", "Köhler", "Koehler", "Goethe", "Jäger", "Maeander"};
const char* const Companies[] = {"Müller GmbH", "Weiß & Co. KG", "O'Neill Ltd", "Zwirbel AG", "Mannesmann",
                                 "Haus 123", "Gießerei Groß", "", nullptr, nullptr};
const char* const Positions[] = {"Leiter Einkauf", "Geschäftsführer", "Assistentin", "Zwirbelmeister", nullptr};
const char* const Cities[] = {"Köln", "München", "Düsseldorf", "Gießen", "Bad Tölz", "GIESSEN", "Weißenburg", nullptr};
const char* const Postcodes[] = {"50667", "80331", "40210", "35390", "83646", "D-91781", nullptr};
const char* const NoteWords[] = {"termin", "angebot", "messe", "weiß", "müller", "rückruf", "o'neill", "zwirbel"};

QString Pick(std::mt19937& ioRandom, const auto& iList)
{
    const auto n = std::size(iList);
    const char* s = iList[ioRandom() % n];
    return s ? QString::fromUtf8(s) : QString();
}

// A note of iLength characters of random words, with iMarks placed so that
// each spans the given position (1-based) of the note.
QString LongNote(std::mt19937& ioRandom, int iLength, const QList<QPair<int, QString>>& iMarks)
{
    QString note;
    while (note.size() < iLength)
        note += Pick(ioRandom, NoteWords) + QLatin1Char(' ');
    note.truncate(iLength);
    for (const auto& [position, mark] : iMarks)
        note.replace(position - 1 - mark.size() / 2, mark.size(), mark);
    return note;
}

} // namespace

class TestAddressSearchIndex : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }
    int m_joins = 0;

    void Insert(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, std::mt19937& ioRandom, const QString& iNote)
    {
        IBSQL::Exec(iTransaction,
                    QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, FIRNAM, STELLE, ORT_01, "
                                   "ORT_02, PLZ_01, PLZ_02, TEL_01, TEL_02, NOTICE) values (:M, :A, :V, :N, :F, :S, "
                                   ":O1, :O2, :P1, :P2, :T1, :T2, :NOTICE)"),
                    {{QStringLiteral("M"), iMANDAT},
                     {QStringLiteral("A"), iADRNUM},
                     {QStringLiteral("V"), Pick(ioRandom, FirstNames)},
                     {QStringLiteral("N"), Pick(ioRandom, LastNames) + (ioRandom() % 3 ? QString::number(iADRNUM % 50) : QString())},
                     {QStringLiteral("F"), Pick(ioRandom, Companies)},
                     {QStringLiteral("S"), Pick(ioRandom, Positions)},
                     {QStringLiteral("O1"), Pick(ioRandom, Cities)},
                     {QStringLiteral("O2"), Pick(ioRandom, Cities)},
                     {QStringLiteral("P1"), Pick(ioRandom, Postcodes)},
                     {QStringLiteral("P2"), Pick(ioRandom, Postcodes)},
                     {QStringLiteral("T1"), QStringLiteral("+49 (2%1) %2-0").arg(ioRandom() % 100).arg(iADRNUM * 7)},
                     {QStringLiteral("T2"), ioRandom() % 2 ? QStringLiteral("0172 / %1").arg(ioRandom() % 100000) : QString()},
                     {QStringLiteral("NOTICE"), iNote}});
    }

    // The numbers that the filter lists, alone and behind the join.
    void Compare(int iMANDAT, const QString& iText, bool iWords, const TAddressSearchOptions& iOptions)
    {
        const QString filter = QStringLiteral("MANDAT = %1").arg(iMANDAT)
                               + (iWords ? AddressSearchFilterWords(iText, iOptions)
                                         : AddressSearchFilterWhole(iText, iOptions));
        const TAddressSearchJoin join =
            AddressSearchJoin(tr(), iMANDAT, iWords ? AddressSearchWords(iText) : AddressSearchWhole(iText), iOptions);
        if (!join.isEmpty())
            ++m_joins;
        IBTable table;
        table.Database = m_db->Database();
        table.Transaction = tr();
        table.TableName = QStringLiteral("T_AD00001");
        table.SelectColumns = {QStringLiteral("ADRNUM")};
        SetAddressSearchJoin(&table, join);
        table.Filter = filter;
        table.Filtered = true;
        table.Open();
        QList<int> joined;
        for (table.First(); !table.Eof(); table.Next())
            joined << table.FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        table.Close();
        const QList<int> plain = KcTest::ListedAddresses(tr(), filter);
        QVERIFY2(joined == plain, qPrintable(QStringLiteral("%1 %2 found %3 instead of %4 by %5")
                                                 .arg(iWords ? "words" : "whole", filter)
                                                 .arg(joined.size())
                                                 .arg(plain.size())
                                                 .arg(join.Join)));
    }

    // The pieces a search had written on a connection of its own are there.
    static bool WriterDone() { return !IBBackgroundBusy(AddressSearchWriterKey()); }

    QList<QVariantList> Pieces()
    {
        IBSQL q(tr());
        q.SetSQL(QStringLiteral("select MANDAT, TRIGRM, ADRNUM from T_AD00090 order by 1, 2, 3"));
        q.ExecQuery();
        QList<QVariantList> rows;
        while (q.Next())
            rows << q.Row();
        q.Close();
        return rows;
    }

    void searchTexts()
    {
        QTest::addColumn<QString>("text");
        const char* texts[] = {
            "weiß", "WEISS", "weiss", "müller", "MÜLLER", "o'neill", "O'NEILL GmbH", "mü, gmbh", "hans; müller",
            "zw", "z", "mü", "%ller", "m_ller", "ll%", "_", "2211", "172 /", "0172", "50667", "5066", "D-9",
            "123", "1234", "1234   ", " 1234", "0123", "-5", "köln", "gießen", "GIESSEN", "straß", "zwirbel",
            "zwirbelnadel", "quappenfang", "wieselflink", "leiter", "geschäfts", "", "   ", "müller,,zwirbel",
            "zwirbel, ", "müllerhof", "MÜLLERHOF", "hans ", "ns  ", "  lisa", "mann", "xyzzy", "İnan", "😀fan", "ægir", "mann, zwirbel, 0", "mueller", "Muller, hans", "strasse", "koehler", "er", "eu", "aeg", "giesen",
            "köhler, süd", "HANS, MÜLLER", "hans, mann, gmbh", "hans müller", "r m", "er s", "goethe", "MAEANDER",
            "maeander, hans", "zwirbel, hans"};
        for (const char* t : texts)
            QTest::newRow(t) << QString::fromUtf8(t);
        // A word longer than the part of it that is probed, from the long note.
        QTest::newRow("long word") << m_longWord;
    }

    void compareAll()
    {
        QFETCH(QString, text);
        // The other tenant, to see that the pieces keep to theirs, with all
        // options only.
        const QList<TAddressSearchOptions> sets = OptionSets();
        for (const TAddressSearchOptions& options : sets)
            for (bool words : {true, false})
                for (int mandat : {1, 2}) {
                    if (mandat == 2 && &options != &sets.last())
                        continue;
                    Compare(mandat, text, words, options);
                    if (QTest::currentTestFailed())
                        return;
                }
    }

    QString m_longWord;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<KcTest::TestDatabase>();
        std::mt19937 random(4711);
        const QString longNote = LongNote(random, 45000,
                                          {{500, QStringLiteral("wieselflink")},
                                           {8000, QStringLiteral("quappenfang")},
                                           {44950, QStringLiteral("zwirbelnadel")}});
        m_longWord = longNote.mid(30000, 120);
        for (int a = 1; a <= 1500; ++a) {
            QString note;
            if (a == 700)
                note = longNote;
            else if (a == 701) // a note as the rich-text editor stores it: the umlaut escaped
                note = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 Besuch bei {\\b M\\'fcllerhof}\\par}");
            else if (a % 7 == 0)
                note = LongNote(random, 20 + int(random() % 200), {});
            Insert(tr(), 1, a, random, note);
        }
        for (int a = 5001; a <= 5600; ++a)
            Insert(tr(), 2, a, random, a % 5 == 0 ? LongNote(random, 100, {}) : QString());
        tr()->CommitRetaining();
    }
    void cleanupTestCase()
    {
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        m_db.reset();
    }

    void joinNarrowsRareWords()
    {
        const TAddressSearchOptions none;
        QVERIFY(!AddressSearchJoin(tr(), 1, {QStringLiteral("zwirbel")}, none).isEmpty());
        QVERIFY(!AddressSearchJoin(tr(), 1, {QStringLiteral("müller"), QStringLiteral("zwi")}, none).isEmpty());
        QVERIFY(AddressSearchJoin(tr(), 1, {QStringLiteral("zw")}, none).isEmpty());
        QVERIFY(AddressSearchJoin(tr(), 1, {QStringLiteral("zw%")}, none).isEmpty());
        QVERIFY(AddressSearchJoin(tr(), 1, {}, none).isEmpty());
        // Every piece of the long note is there, the last ones too (written
        // beside the search).
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        // With no pieces pending, the candidates of common words too come
        // from the pieces' index in the order of the key: the first rows
        // need no sort of all candidates.
        for (const QStringList& words : {QStringList{QStringLiteral("mann")}, QStringList{QStringLiteral("MÜLLER")},
                                         QStringList{QStringLiteral("hans"), QStringLiteral("müller")}})
            QCOMPARE(AddressSearchJoin(tr(), 1, words, none).Order, QStringLiteral("KC_SEARCH.KC_HIT"));
        QCOMPARE(KcTest::ListedAddresses(tr(), QStringLiteral("MANDAT = 1") + AddressSearchFilterWords(
                                                                                 QStringLiteral("zwirbelnadel"),
                                                                                 {false, true})),
                 QList<int>{700});
        QCOMPARE(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00090 where MANDAT = 1 and "
                                                         "ADRNUM = 700 and TRIGRM = 'DEL'"))
                     .toInt(),
                 1);
    }

    // The first screen of a word whose pieces are all common reads about one
    // piece per address it lists: no look-up of its further pieces per
    // candidate (they narrow little and cost as much as the address).
    void commonWordReadsOnePiecePerRow()
    {
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        IBSQL::Exec(tr(), QStringLiteral("execute procedure P_AD00090C(null)"));
        tr()->CommitRetaining();
        const auto pieceReads = [this] { return KcTest::IndexedReads(m_db->Database(), QStringLiteral("T_AD00090")); };
        const int rows = 20;
        for (const QString& word : {QStringLiteral("mann"), QStringLiteral("MÜLLER")}) {
            const TAddressSearchJoin join = AddressSearchJoin(tr(), 1, {word}, {});
            QCOMPARE(join.Order, QStringLiteral("KC_SEARCH.KC_HIT"));
            const qint64 before = pieceReads();
            IBSQL q(tr());
            q.SetSQL(QStringLiteral("select first %1 T_AD00001.ADRNUM from T_AD00001 ").arg(rows) + join.Join
                     + QStringLiteral(" where MANDAT = 1") + AddressSearchFilterWords(word, {})
                     + QStringLiteral(" order by ") + join.Order);
            q.ExecQuery();
            int listed = 0;
            while (q.Next())
                ++listed;
            q.Close();
            QCOMPARE(listed, rows);
            const qint64 reads = pieceReads() - before;
            QVERIFY2(reads <= rows * 3 / 2, qPrintable(QStringLiteral("%1: %2 pieces read").arg(word).arg(reads)));
        }
    }

    // A word with a rare piece reads its common pieces no further than the
    // rare ones need: "quappenfang" (in one note) has nine pieces, among
    // them "ANG" and "FAN" that over a hundred addresses hold each; every
    // piece is read for at most 16 addresses.
    void rareWordReadsItsCommonPiecesBriefly()
    {
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        IBSQL::Exec(tr(), QStringLiteral("execute procedure P_AD00090C(null)"));
        tr()->CommitRetaining();
        for (const QString& common : {QStringLiteral("ANG"), QStringLiteral("FAN")})
            QVERIFY(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00090 where MANDAT = 1 and "
                                                            "TRIGRM = :P"),
                                       {{QStringLiteral("P"), common}})
                        .toInt()
                    > 100);
        const qint64 before = KcTest::IndexedReads(m_db->Database(), QStringLiteral("T_AD00090"));
        const TAddressSearchJoin join = AddressSearchJoin(tr(), 1, {QStringLiteral("quappenfang")}, {});
        const qint64 reads = KcTest::IndexedReads(m_db->Database(), QStringLiteral("T_AD00090")) - before;
        QVERIFY(join.Join.contains(QLatin1String("'QUA'")) || join.Join.contains(QLatin1String("'UAP'"))
                || join.Join.contains(QLatin1String("'APP'")));
        QVERIFY2(reads <= 9 * 16 + 2, qPrintable(QStringLiteral("%1 pieces read").arg(reads)));
        Compare(1, QStringLiteral("quappenfang"), true, {});
    }

    void sameAsCondition_data() { searchTexts(); }
    void sameAsCondition()
    {
        compareAll();
    }

    // Inserts, updates and deletes, also by a user who may only change
    // addresses: the pieces follow, exactly as a rebuild writes them.
    void piecesFollowChanges()
    {
        QVERIFY2(m_joins > 100, qPrintable(QString::number(m_joins)));
        auto execAll = [this](const QStringList& statements) {
            for (const QString& sql : statements)
                IBSQL::Exec(tr(), sql);
            tr()->CommitRetaining();
        };
        execAll({QStringLiteral("update T_AD00001 set NACNAM = 'Zwirbelmann' where MANDAT = 1 and ADRNUM = 3"),
                 QStringLiteral("update T_AD00001 set NOTICE = 'neu: weißzwirbel' where MANDAT = 1 and ADRNUM = 700"),
                 QStringLiteral("update T_AD00001 set NOTICE = null where MANDAT = 1 and ADRNUM = 14"),
                 QStringLiteral("update T_AD00001 set TEL_01 = '0221 / 99 88 77' where MANDAT = 1 and ADRNUM = 20"),
                 QStringLiteral("update T_AD00001 set ORT_02 = 'Zwirbelhausen', PLZ_02 = '99999' "
                                "where MANDAT = 1 and ADRNUM = 21"),
                 QStringLiteral("update T_AD00001 set MANDAT = 2 where MANDAT = 1 and ADRNUM between 30 and 39"),
                 QStringLiteral("update T_AD00001 set ADRNUM = 9001 where MANDAT = 2 and ADRNUM = 5001"),
                 QStringLiteral("update T_AD00001 set BEWERT = 3 where MANDAT = 1 and ADRNUM = 22"),
                 QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM between 100 and 120"),
                 QStringLiteral("delete from T_AD00001 where MANDAT = 2 and ADRNUM = 5002")});
        {
            IBSQL::Exec(tr(), QStringLiteral("grant select, insert, update, delete on T_AD00001 to KC_CLERK"));
            tr()->CommitRetaining();
            std::unique_ptr<IBDatabase> db = m_db->Connect(QStringLiteral("KC_CLERK"));
            IBTransaction clerk;
            clerk.SetDefaultDatabase(db.get());
            clerk.StartTransaction();
            std::mt19937 random(815);
            Insert(&clerk, 1, 2001, random, QStringLiteral("Zwirbel im Büro"));
            IBSQL::Exec(&clerk, QStringLiteral("update T_AD00001 set FIRNAM = 'Quappe GmbH' where MANDAT = 1 and ADRNUM = 5"));
            IBSQL::Exec(&clerk, QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM = 6"));
            // Not granted the pieces: the plain search.
            QVERIFY(AddressSearchJoin(&clerk, 1, {QStringLiteral("quappe")}, {}).isEmpty());
            clerk.Commit();
            for (const char* grant : {"grant select on T_AD00090 to KC_CLERK", "grant select on T_AD00091 to KC_CLERK",
                                      "grant execute on procedure P_AD00090C to KC_CLERK"})
                IBSQL::Exec(tr(), QString::fromLatin1(grant));
            tr()->CommitRetaining();
            std::unique_ptr<IBDatabase> granted = m_db->Connect(QStringLiteral("KC_CLERK"));
            IBTransaction reader;
            reader.SetDefaultDatabase(granted.get());
            reader.StartTransaction();
            QVERIFY(!AddressSearchJoin(&reader, 1, {QStringLiteral("quappe")}, {}).isEmpty());
            reader.Commit();
        }
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        IBSQL::Exec(tr(), QStringLiteral("execute procedure P_AD00090C(null)"));
        tr()->CommitRetaining();
        QCOMPARE(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00091")).toInt(), 0);
        const QList<QVariantList> kept = Pieces();
        QVERIFY(!kept.isEmpty());
        IBSQL::Exec(tr(), QStringLiteral("execute procedure P_AD00090B(null)"));
        tr()->CommitRetaining();
        QCOMPARE(kept, Pieces());
    }

    // Changes whose pieces another workplace is writing just then (it holds
    // the notes): the search cannot write them and takes the noted
    // addresses as candidates.
    void samePiecesPending()
    {
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        for (const char* sql : {"update T_AD00001 set NACNAM = 'Pendelquappe' where MANDAT = 1 and ADRNUM = 40",
                                "update T_AD00001 set NOTICE = 'Zwirbelpendel' where MANDAT = 1 and ADRNUM = 42",
                                "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 41"})
            IBSQL::Exec(tr(), QString::fromLatin1(sql));
        std::mt19937 random(99);
        Insert(tr(), 1, 2002, random, QStringLiteral("Pendelzwirbel am Hof"));
        tr()->CommitRetaining();
        std::unique_ptr<IBDatabase> other = m_db->Connect();
        IBTransaction writing;
        writing.SetDefaultDatabase(other.get());
        writing.StartTransaction();
        IBSQL::Exec(&writing, QStringLiteral("update T_AD00091 set ADRNUM = ADRNUM"));
        TAddressSearchOptions all;
        all.STELLE = all.NOTICE = all.TAPNUM = all.ORTTXT = all.PLZNUM = all.ADRNUM = true;
        for (const QString& text : {QStringLiteral("pendel"), QStringLiteral("quappe"), QStringLiteral("zwirbel")})
            for (const TAddressSearchOptions& options : {TAddressSearchOptions(), all}) {
                QVERIFY(AddressSearchJoin(tr(), 1, {text}, options).Join.contains(QLatin1String("T_AD00091")));
                Compare(1, text, true, options);
            }
        QVERIFY(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00091")).toInt() >= 4);
        writing.Rollback();
        // Free again: the next search has them written beside the work, on
        // a connection of its own: it returns before they are, and answers
        // exactly meanwhile.
        IBSQL::Exec(tr(), QStringLiteral("update T_AD00001 set NACNAM = NACNAM || 'x' where MANDAT = 1"));
        tr()->CommitRetaining();
        Compare(1, QStringLiteral("pendel"), true, {});
        QVERIFY(IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00091")).toInt() > 1000);
        Compare(1, QStringLiteral("zwirbelx"), true, {});
        QTRY_COMPARE_WITH_TIMEOUT(
            IBSQL::SelectValue(tr(), QStringLiteral("select count(*) from T_AD00091 where MANDAT = 1")).toInt(), 0,
            60000);
        Compare(1, QStringLiteral("zwirbelx"), true, {});
    }

    // An address deleted before its pieces were written (a new address that
    // its editor discarded, or that the next start removed) leaves nothing
    // of them behind; one whose pieces were written leaves its note for the
    // writer, which removes them. Notes that a writer elsewhere holds just
    // then stay: the deletion goes through and is noted.
    void deletedAddressLeavesNoNotes()
    {
        KcTest::TestDatabase db;
        IBTransaction* t = db.Transaction();
        const auto exec = [t](const QString& sql) {
            IBSQL::Exec(t, sql);
            t->CommitRetaining();
        };
        // Its notes, its texts and whether it has pieces.
        const auto left = [t](int adrnum) {
            return IBSQL::SelectValue(
                       t, QStringLiteral("select (select count(*) from T_AD00091 where MANDAT = 1 and ADRNUM = :A) || '/' "
                                         "|| (select count(*) from T_AD00092 where MANDAT = 1 and ADRNUM = :A) || '/' "
                                         "|| (select sign(count(*)) from T_AD00090 where MANDAT = 1 and ADRNUM = :A) "
                                         "from RDB$DATABASE"),
                       {{QStringLiteral("A"), adrnum}})
                .toString();
        };
        const auto insert = [&](int adrnum) {
            exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, %1, 'Quappenfänger')")
                     .arg(adrnum));
        };
        const auto remove = [&](int adrnum) {
            exec(QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM = %1").arg(adrnum));
        };
        insert(1);
        exec(QStringLiteral("update T_AD00001 set NACNAM = 'Quappe' where MANDAT = 1 and ADRNUM = 1"));
        QCOMPARE(left(1), QStringLiteral("2/0/0"));
        remove(1);
        QCOMPARE(left(1), QStringLiteral("0/0/0"));

        insert(2);
        exec(QStringLiteral("execute procedure P_AD00090C(1)"));
        QCOMPARE(left(2), QStringLiteral("0/1/1"));
        remove(2);
        QCOMPARE(left(2), QStringLiteral("1/1/1"));
        exec(QStringLiteral("execute procedure P_AD00090C(1)"));
        QCOMPARE(left(2), QStringLiteral("0/0/0"));

        insert(3);
        std::unique_ptr<IBDatabase> other = db.Connect();
        IBTransaction writing;
        writing.SetDefaultDatabase(other.get());
        writing.StartTransaction();
        IBSQL::Exec(&writing, QStringLiteral("update T_AD00091 set ADRNUM = ADRNUM where MANDAT = 1 and ADRNUM = 3"));
        remove(3);
        writing.Rollback();
        QCOMPARE(left(3), QStringLiteral("2/0/0"));
        exec(QStringLiteral("execute procedure P_AD00090C(1)"));
        QCOMPARE(left(3), QStringLiteral("0/0/0"));
    }

    // Addresses written while the trigger that notes them was off (an import
    // without the pieces): until the pieces are written anew the search
    // reads the addresses alone; emptying the pieces does the same.
    void incompletePiecesAreNotUsed()
    {
        KcTest::TestDatabase db;
        IBTransaction* t = db.Transaction();
        const auto exec = [t](const char* sql) {
            IBSQL::Exec(t, QString::fromUtf8(sql));
            t->CommitRetaining();
        };
        const auto listed = [t](const QString& text) {
            const TAddressSearchJoin join = AddressSearchJoin(t, 1, {text}, {});
            IBTable table;
            table.Database = t->DefaultDatabase();
            table.Transaction = t;
            table.TableName = QStringLiteral("T_AD00001");
            table.SelectColumns = {QStringLiteral("ADRNUM")};
            SetAddressSearchJoin(&table, join);
            table.Filter = QStringLiteral("MANDAT = 1") + AddressSearchFilterWords(text, {});
            table.Filtered = true;
            table.Open();
            QList<int> numbers;
            for (table.First(); !table.Eof(); table.Next())
                numbers << table.FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
            return std::make_pair(numbers, !join.isEmpty());
        };
        exec("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 1, 'Quappenfänger')");
        QCOMPARE(listed(QStringLiteral("quappenfaenger")), std::make_pair(QList<int>{1}, true));
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
        exec("alter trigger TR_AD00001AIUD inactive");
        exec("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 2, 'Quappenfänger')");
        exec("alter trigger TR_AD00001AIUD active");
        QCOMPARE(listed(QStringLiteral("quappenfaenger")), std::make_pair(QList<int>{1, 2}, false));
        exec("execute procedure P_AD00090B(null)");
        QCOMPARE(listed(QStringLiteral("quappenfaenger")), std::make_pair(QList<int>{1, 2}, true));
        exec("delete from T_AD00090");
        QCOMPARE(listed(QStringLiteral("quappenfaenger")), std::make_pair(QList<int>{1, 2}, false));
        exec("execute procedure P_AD00090B(null)");
        QCOMPARE(listed(QStringLiteral("quappenfaenger")), std::make_pair(QList<int>{1, 2}, true));
        QTRY_VERIFY_WITH_TIMEOUT(WriterDone(), 120000);
    }

    // A rebuild writes, for every address, each three characters side by
    // side within one word (no blank, no line break) of the search form of
    // its texts and of its note, the whole note however long, and nothing
    // else.
    void rebuildWritesThePiecesOfEachWord()
    {
        KcTest::TestDatabase db;
        IBTransaction* t = db.Transaction();
        std::mt19937 random(2612);
        QString longNote = LongNote(random, 20000, {{499, QStringLiteral("wiesel\nflink")},
                                                    {8000, QStringLiteral("😀quappe😀")},
                                                    {15996, QStringLiteral("abcdefgh")}});
        for (int a = 1; a <= 300; ++a)
            Insert(t, 1 + a % 2, a, random,
                   a == 10 ? longNote : a % 3 == 0 ? LongNote(random, int(random() % 600), {}) + QStringLiteral("\r\nx y") : QString());
        IBSQL::Exec(t, QStringLiteral("execute procedure P_AD00090B(null)"));
        t->CommitRetaining();
        QSet<QString> expected;
        for (const QVariantList& row : IBSQL::SelectRows(t, QStringLiteral("select MANDAT, ADRNUM, SRCTXT, NOTTXT from T_AD00092"))) {
            for (const QString& text : {row.value(2).toString(), row.value(3).toString()}) {
                const QList<uint> points = text.toUcs4();
                for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
                    const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + i, 3);
                    if (!piece.contains(QLatin1Char(' ')) && !piece.contains(QLatin1Char('\n')))
                        expected.insert(QStringLiteral("%1 %2 %3").arg(row.value(0).toInt()).arg(piece).arg(row.value(1).toInt()));
                }
            }
        }
        QSet<QString> written;
        for (const QVariantList& row :
             IBSQL::SelectRows(t, QStringLiteral("select MANDAT, TRIGRM, ADRNUM from T_AD00090 where MANDAT >= 0")))
            written.insert(QStringLiteral("%1 %2 %3").arg(row.value(0).toInt()).arg(row.value(1).toString()).arg(row.value(2).toInt()));
        QCOMPARE(IBSQL::SelectValue(t, QStringLiteral("select count(*) from T_AD00092")).toInt(), 300);
        QVERIFY(expected.contains(QStringLiteral("1 ABC 10")) && expected.contains(QStringLiteral("1 😀QU 10")));
        QCOMPARE(written, expected);
    }

    // A rebuild that fails midway (here while writing the pieces of the
    // second tenant, those of the first written) leaves the pieces, their
    // texts, the noted changes and the mark of complete pieces as they were.
    void failedRebuildChangesNothing()
    {
        KcTest::TestDatabase db;
        IBTransaction* t = db.Transaction();
        std::mt19937 random(1312);
        for (int a = 1; a <= 200; ++a)
            Insert(t, 1 + a / 101, a, random, a % 4 == 0 ? LongNote(random, 300, {}) : QString());
        IBSQL::Exec(t, QStringLiteral("execute procedure P_AD00090B(null)"));
        t->CommitRetaining();
        IBSQL::Exec(t, QStringLiteral("update T_AD00001 set NACNAM = 'Quappenfang' where ADRNUM in (5, 150)"));
        for (const char* sql : {"create exception E_KC_PROBE 'probe'",
                                "create trigger TR_KC_PROBE for T_AD00090 before insert as begin "
                                "if (NEW.MANDAT = 2) then exception E_KC_PROBE; end"})
            IBSQL::Exec(t, QString::fromLatin1(sql));
        t->CommitRetaining();
        const auto state = [t] {
            QList<QList<QVariantList>> tables;
            for (const char* sql : {"select MANDAT, TRIGRM, ADRNUM from T_AD00090 order by 1, 2, 3",
                                    "select MANDAT, ADRNUM, SRCTXT, NOTTXT from T_AD00092 order by 1, 2",
                                    "select MANDAT, ADRNUM from T_AD00091 order by 1, 2"})
                tables << IBSQL::SelectRows(t, QString::fromLatin1(sql));
            return tables;
        };
        const QList<QList<QVariantList>> before = state();
        QVERIFY(before[0].contains(QVariantList{-1, QString(), -1}));
        QCOMPARE(before[2].size(), 2);
        bool failed = false;
        try {
            IBSQL::Exec(t, QStringLiteral("execute procedure P_AD00090B(null)"));
        } catch (const EIBError& e) {
            failed = e.Message().contains(QLatin1String("probe"));
        }
        QVERIFY(failed);
        t->CommitRetaining();
        QCOMPARE(state(), before);
    }

    void sameAfterChanges_data() { searchTexts(); }
    void sameAfterChanges()
    {
        compareAll();
    }

    // An older database, without the search pieces: the search lists as
    // before, without a join.
    void olderDatabaseSearchesWithoutPieces()
    {
        KcTest::TestDatabase older;
        for (const char* sql : {"drop trigger TR_AD00090DDL", "drop trigger TR_AD00001AIUD", "drop procedure P_AD00090C",
                                "drop procedure P_AD00090B", "drop procedure P_AD00090A", "drop procedure P_AD00090P",
                                "drop table T_AD00091", "drop table T_AD00090"}) {
            IBSQL::Exec(older.Transaction(), QString::fromLatin1(sql));
            older.Transaction()->CommitRetaining();
        }
        IBSQL::Exec(older.Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 7, 'Quappe')"));
        QVERIFY(AddressSearchJoin(older.Transaction(), 1, {QStringLiteral("quappe")}, {}).isEmpty());
        QCOMPARE(KcTest::ListedAddresses(older.Transaction(), QStringLiteral("MANDAT = 1")
                                                                  + AddressSearchFilterWords(QStringLiteral("quappe"), {})),
                 QList<int>{7});
    }
};

KC_TEST_MAIN(TestAddressSearchIndex)
#include "tst_addresssearchindex.moc"

// The contact record against a real database, without a window: what the
// database keeps of a contact (read through a second connection), the
// reference key, the references, topics and results a contact is offered,
// the campaign join and the contact's info, and the result templates'
// procedures.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/contacts/KT_Contact.h"
#include "core/language/Global_LanguageList.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>

namespace {

// Tenant 1: the address 10 "Abel" (salutation "Herr"); the campaigns 12
// "Messe" (active), 13 "Alt" (inactive), 14 "Anzeige" (active); the project
// 5 "Umbau" (active); the topics 1 "Preis", 2 "Lieferung"; the results 1
// "Zusage" (positive), 2 "Absage" (negative), 3 "Rückruf" (neutral). The
// template of campaign 12: topic 1 with the results 1 and 2, topic 2 with
// result 3. Tenant 2 has a campaign and a topic of its own.
const char* const Rows[] = {
    "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, ANREDE, VORNAM, NACNAM, FIRNAM) values (1, 10, -1, 1, 'Anna', 'Abel', 'Abel & Co')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 12, 'Messe', 'T')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 13, 'Alt', 'F')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 14, 'Anzeige', 'T')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (2, 15, 'Fremd', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 5, 'Umbau', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 6, 'Fertig', 'F')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 1, 'Preis')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 2, 'Lieferung')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (2, 9, 'Fremd')",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 1, 'Zusage', 1)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 2, 'Absage', 2)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 3, 'Rückruf', 0)",
};

// Renders each code as its value and its text, with "/" and the picture number added when Picture
// is not negative. A topic comes out as "2 Lieferung", a result with picture 2 as "2 Absage/2", so
// an unexpected picture on a topic fails the comparison too. The order of the codes is kept and is
// therefore part of what the callers compare.
QStringList Texts(const QList<TContactCode>& codes)
{
    QStringList texts;
    for (const TContactCode& c : codes)
        texts << c.Value.toString() + QLatin1Char(' ') + c.Text
                     + (c.Picture >= 0 ? QLatin1Char('/') + QString::number(c.Picture) : QString());
    return texts;
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every case
// starts from the same rows and the five template nodes. Changes go through tr() on the first
// connection and are committed; Committed() then reads them on a second one, which cannot see what
// is still open in the first.
class TestContactRecord : public KcTest::TestBase {
    Q_OBJECT
private:
    // Owned here, created in init() and dropped in cleanup(). tr(), Exec() and Committed() all go
    // through it, so they can be used only between the two.
    std::unique_ptr<KcTest::AddressDb> m_db;
    IBTransaction* tr() const { return m_db->Transaction(); }
    void Exec(const QString& sql, const QVariantMap& params = {}) { KcTest::ExecCommitted(tr(), sql, params); }
    // A node of campaign 12's template; its number.
    int Node(int topic, int result, int parent)
    {
        // A result of -1 makes a topic node and a parent of -1 puts the node at the top level. The
        // number returned serves as the parent of the nodes below; -1 comes back when the template
        // already holds the node.
        return InsertResultTemplateNode(tr(), 1, ContactKind::Campaign, 12, topic, result, parent);
    }
    // The rows of a select through a second connection, columns joined by "|".
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Campaign 12's template as "topic/result" of its nodes, the result
    // nodes under their topic's node.
    QStringList Template(int kamnum)
    {
        // The template table is joined with itself: T runs over the top level nodes (ERGPAR = -1),
        // R over the nodes whose parent is T. The left join keeps a topic without results, which
        // then reads "Preis/-". The texts come from the nodes themselves and not from the code
        // tables, so a renamed topic shows up here only if the database carried the new text into
        // the nodes. Sorting by text makes the list independent of node numbers.
        return Committed(QStringLiteral("select T.ERTTXT || '/' || coalesce(R.ERGTXT, '-') from T_KT00010 T "
                                        "left join T_KT00010 R on R.MANDAT = T.MANDAT and R.ERGPAR = T.ERGNUM "
                                        "and R.ERGTHE = T.ERGTHE "
                                        "where T.MANDAT = 1 and T.REFTYP = 'KAM' and T.REFNUM = %1 and T.ERGPAR = -1 "
                                        "order by 1")
                             .arg(kamnum));
    }

private slots:
    void init()
    {
        // This slot takes the place of the base class's, so the base setup has to be called
        // explicitly.
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        for (const char* row : Rows)
            Exec(QString::fromUtf8(row));
        // The topic node must exist before its results, since its number becomes their parent. In
        // the last call the inner Node() runs first for the same reason. Together that makes two
        // topic nodes and three result nodes.
        const int preis = Node(1, -1, -1);
        Node(1, 1, preis);
        Node(1, 2, preis);
        Node(2, 3, Node(2, -1, -1));
    }
    void cleanup() { m_db.reset(); }

    void referenceKey_data()
    {
        QTest::addColumn<QString>("reftyp");
        QTest::addColumn<int>("refnum");
        QTest::addColumn<QString>("key");
        // The number is filled with zeros to ten digits, so keys of one kind sort as text in the
        // order of their numbers: 12 becomes 0000000012.
        QTest::newRow("campaign 12") << "KAM" << 12 << "KAM-0000000012";
        QTest::newRow("general") << "ALL" << 0 << "ALL-0000000000";
        // Ten digits are the most a positive int can have, so the largest numbers fill the field
        // without padding.
        QTest::newRow("ten digits") << "PRJ" << 1234567890 << "PRJ-1234567890";
    }
    void referenceKey()
    {
        QFETCH(QString, reftyp);
        QFETCH(int, refnum);
        QFETCH(QString, key);
        QCOMPARE(ContactReferenceKey(reftyp, refnum), key);
        // The reference's own key must agree with the free function; its text, empty here, plays
        // no part in it.
        QCOMPARE((TContactReference{reftyp, refnum, QString()}.REFKEY()), key);
    }

    // What a new contact may refer to: general, the active campaigns and
    // projects of the tenant, by key; an existing one only its own.
    void referencesOfNewAndExistingContacts()
    {
        QStringList listed;
        for (const TContactReference& r : NewContactReferences(tr(), 1))
            listed << r.REFKEY() + QLatin1Char(' ') + r.REFTXT;
        // Campaign 13 and project 6 are missing because they are inactive, campaign 15 because it
        // belongs to tenant 2. The comparison also fixes the order by key, which puts ALL before
        // KAM before PRJ.
        QCOMPARE(listed, QStringList({"ALL-0000000000 Allgemeiner Kontakt", "KAM-0000000012 Kampagne: Messe",
                                      "KAM-0000000014 Kampagne: Anzeige", "PRJ-0000000005 Projekt: Umbau"}));
        const auto one = [this](const char* reftyp, int refnum) {
            QStringList texts;
            for (const TContactReference& r : ExistingContactReferences(tr(), 1, QLatin1String(reftyp), refnum))
                texts << r.REFKEY() + QLatin1Char(' ') + r.REFTXT;
            return texts;
        };
        // An inactive campaign or project is still named for a contact that refers to it already,
        // although a new contact could not choose it.
        QCOMPARE(one("KAM", 13), QStringList{"KAM-0000000013 Kampagne: Alt"});
        QCOMPARE(one("PRJ", 6), QStringList{"PRJ-0000000006 Projekt: Fertig"});
        // A number without a campaign still yields one entry, with nothing after the prefix, so
        // the contact keeps its reference. An unknown kind such as FAK yields no entry at all.
        QCOMPARE(one("KAM", 99), QStringList{"KAM-0000000099 Kampagne: "});
        QCOMPARE(one("ALL", 0), QStringList{"ALL-0000000000 Allgemeiner Kontakt"});
        QCOMPARE(one("FAK", 1), QStringList{});
    }

    // A campaign offers its template's topics and under each its results; a
    // general or project contact every topic and every result of the tenant.
    void topicsAndResultsByReference_data()
    {
        QTest::addColumn<QString>("reftyp");
        QTest::addColumn<int>("refnum");
        QTest::addColumn<QVariant>("topic");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QStringList>("results");
        // Both lists are ordered by text, not by number: "Lieferung" (2) stands before "Preis"
        // (1), and "Absage" (2) before "Rückruf" (3) before "Zusage" (1). The topic "Fremd" of
        // tenant 2 must not appear.
        const QStringList all{"2 Lieferung", "1 Preis"};
        const QStringList every{"2 Absage/2", QString::fromUtf8("3 Rückruf/0"), "1 Zusage/1"};
        QTest::newRow("campaign, topic Preis") << "KAM" << 12 << QVariant(1) << all
                                               << QStringList{"2 Absage/2", "1 Zusage/1"};
        QTest::newRow("campaign, topic Lieferung") << "KAM" << 12 << QVariant(2) << all
                                                   << QStringList{QString::fromUtf8("3 Rückruf/0")};
        // The results of a campaign hang under a topic, so without one there are none to offer,
        // while the topics themselves are still listed.
        QTest::newRow("campaign without topic") << "KAM" << 12 << QVariant() << all << QStringList{};
        QTest::newRow("campaign without template") << "KAM" << 14 << QVariant(1) << QStringList{} << QStringList{};
        QTest::newRow("general") << "ALL" << 0 << QVariant(2) << all << every;
        QTest::newRow("project, no topic") << "PRJ" << 5 << QVariant() << all << every;
        // A kind other than the three known ones has no topics, yet it is offered every result of
        // the tenant, as a general contact is.
        QTest::newRow("other kind") << "FAK" << 1 << QVariant(1) << QStringList{} << every;
    }
    void topicsAndResultsByReference()
    {
        QFETCH(QString, reftyp);
        QFETCH(int, refnum);
        QFETCH(QVariant, topic);
        QFETCH(QStringList, topics);
        QFETCH(QStringList, results);
        QCOMPARE(Texts(ContactTopics(tr(), 1, reftyp, refnum)), topics);
        QCOMPARE(Texts(ContactResults(tr(), 1, reftyp, refnum, topic)), results);
    }

    // The creating user, the campaign's text, the result's assessment and
    // the counts, after insert and update, as another connection reads them.
    void databaseKeepsDerivedColumns()
    {
        // The number is fetched before the insert and written with the row; once the row exists,
        // the next call has to return a higher one.
        const int konnum = NextContactNumber(tr(), 1);
        QVERIFY(konnum > 0);
        // REFTXT, CREUSR and ERGTYP are given values that contradict the rest of the row: result 1
        // is assessed 1, not 2, and campaign 12 is called "Messe", not "x". If the database stored
        // them as sent, the comparison below would show it.
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGEBN, "
                            "REFTXT, CREUSR, ERGTYP) values (1, :K, 'KAM', 12, 10, current_date, 1, 'x', 'ANNA', 2)"),
             {{QStringLiteral("K"), konnum}});
        // The same select is repeated after every change, so each expected line gives the whole
        // derived state of the one contact.
        const QString row = QStringLiteral("select CREUSR, REFTXT, ERGTYP, ANZTER, ANZAUF from T_KT00001 "
                                           "where MANDAT = 1 and KONNUM = %1")
                                .arg(konnum);
        QCOMPARE(Committed(row), QStringList{"SYSDBA|Messe|1|0|0"});
        QVERIFY(NextContactNumber(tr(), 1) > konnum);

        // The user and the text sent along are discarded again, while the assessment follows the
        // new result: result 2 has ERGTYP 2.
        Exec(QStringLiteral("update T_KT00001 set ERGEBN = 2, CREUSR = 'ANNA', REFTXT = 'y' where KONNUM = :K"),
             {{QStringLiteral("K"), konnum}});
        QCOMPARE(Committed(row), QStringList{"SYSDBA|Messe|2|0|0"});
        Exec(QStringLiteral("update T_KT00001 set ERGEBN = null where KONNUM = :K"), {{QStringLiteral("K"), konnum}});
        // Without a result the assessment is null and not 0, because 0 is the value of a neutral
        // result such as "Rückruf".
        QCOMPARE(Committed(row), QStringList{"SYSDBA|Messe|null|0|0"});
        Exec(QStringLiteral("update T_KT00001 set REFTYP = 'PRJ', REFNUM = 5, ERGEBN = 3 where KONNUM = :K"),
             {{QStringLiteral("K"), konnum}});
        // The text now comes from the projects table, and the 0 is the assessment of result 3.
        QCOMPARE(Committed(row), QStringList{"SYSDBA|Umbau|0|0|0"});
        Exec(QStringLiteral("update T_KT00001 set REFTYP = 'ALL', REFNUM = 0 where KONNUM = :K"),
             {{QStringLiteral("K"), konnum}});
        // A general contact has no text to take over, so REFTXT becomes null. The result was not
        // touched and its 0 stays.
        QCOMPARE(Committed(row), QStringList{"SYSDBA|null|0|0|0"});

        // A changed text or assessment reaches the contacts and templates.
        Exec(QStringLiteral("update T_KT00001 set REFTYP = 'KAM', REFNUM = 12, ERGEBN = 1 where KONNUM = :K"),
             {{QStringLiteral("K"), konnum}});
        // The contact refers to campaign 12 and result 1 again at this point, so the next updates
        // of the master data concern it. The contact's own row is not written any more before it
        // is read.
        Exec(QStringLiteral("update T_MA00001 set KAMTXT = 'Messe 2' where MANDAT = 1 and KAMNUM = 12"));
        Exec(QStringLiteral("update T_ST00200 set ERGTYP = 0, ERGTXT = 'Ja' where MANDAT = 1 and ERGEBN = 1"));
        Exec(QStringLiteral("update T_ST00202 set ERTTXT = 'Kosten' where MANDAT = 1 and ERGTHE = 1"));
        // The assessment was 1 for result 1 and is 0 now, because the result itself changed from 1
        // to 0.
        QCOMPARE(Committed(row), QStringList{"SYSDBA|Messe 2|0|0|0"});
        QCOMPARE(Template(12), QStringList({"Kosten/Absage", "Kosten/Ja", QString::fromUtf8("Lieferung/Rückruf")}));
        // The nodes hold the assessment as well. One row is expected, since result 1 occurs in a
        // single node.
        QCOMPARE(Committed("select ERGTYP from T_KT00010 where MANDAT = 1 and ERGEBN = 1"), QStringList{"0"});
    }

    void campaignJoinAddsTheAddressOnce()
    {
        // Selecting from this procedure writes: it adds the contact if the address has none for
        // the campaign, and ADDCNT tells how many were added, 1 on the first call and 0 on the
        // second.
        const QString join = QStringLiteral("select A.ADDCNT from P_KT00001B(1, 'KAM', 12, 10) A");
        QCOMPARE(IBSQL::SelectValue(tr(), join).toInt(), 1);
        // Commits the new contact so that the second connection can read it below, and keeps the
        // transaction usable for the next select.
        tr()->CommitRetaining();
        QCOMPARE(IBSQL::SelectValue(tr(), join).toInt(), 0);
        // The single row expected here also proves that the second call left no further contact
        // behind.
        QCOMPARE(Committed("select REFTXT, ANZTER, ANZAUF, BEWERT, KONDAT = current_date from T_KT00001 "
                           "where MANDAT = 1 and REFTYP = 'KAM' and REFNUM = 12 and ADRNUM = 10"),
                 QStringList{"Messe|0|0|0|true"});
        // Looking up by address alone is enough as long as the joined contact is the only one of
        // address 10; the general contact 900 is inserted further down, after this.
        const QVariant konnum = IBSQL::SelectValue(tr(), "select KONNUM from T_KT00001 where ADRNUM = 10");
        // The contact's info joins the campaign text with the address and the text of its
        // salutation, "Herr" for ANREDE 1. NAMTIT is not set in the address row and therefore
        // reads "null".
        QCOMPARE(Committed(QStringLiteral("select A.KAMTXT, A.ADRNUM, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT "
                                          "from P_KT00001D(1,%1) A")
                               .arg(konnum.toInt())),
                 QStringList{"Messe|10|Herr|Abel & Co|Anna|Abel|null"});
        // A general contact has no campaign text; an unknown one no row.
        Exec("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 900, 'ALL', 0, 10, current_date)");
        // KAMTXT is an empty string here and not null, which would read "null|10".
        QCOMPARE(Committed("select A.KAMTXT, A.ADRNUM from P_KT00001D(1,900) A"), QStringList{"|10"});
        QCOMPARE(Committed("select A.KAMTXT from P_KT00001D(1,901) A"), QStringList{});
    }

    // A node the template holds already is refused with -1; a result goes
    // under the topic node that it names.
    void templateNodeTwiceIsRefused_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("added");
        QTest::newRow("topic present") << 1 << -1 << false;
        QTest::newRow("result present") << 1 << 2 << false;
        // Result 3 is in the template already, but under topic 2. The check for duplicates goes by
        // topic and result together, so it may be added under topic 1 as well.
        QTest::newRow("result of another topic") << 1 << 3 << true;
        QTest::newRow("new topic") << 3 << -1 << true;
    }
    void templateNodeTwiceIsRefused()
    {
        QFETCH(int, topic);
        QFETCH(int, result);
        QFETCH(bool, added);
        // Gives the "new topic" case a code to refer to. The other cases do not use it.
        Exec("insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 3, 'Termin')");
        // Node numbers are assigned on insert, so the parent is looked up. ERGPAR = -1 picks the
        // topic's own node, since its result nodes carry the same ERGTHE.
        const int parent =
            result == -1 ? -1 : IBSQL::SelectValue(tr(), QStringLiteral("select ERGNUM from T_KT00010 where MANDAT = 1 "
                                                                        "and REFNUM = 12 and ERGTHE = %1 and ERGPAR = -1")
                                                             .arg(topic))
                                    .toInt();
        // Counted over the whole table, so that a refused node is known not to have been stored
        // anywhere. The count is 5 before, and 6 after a node was added.
        const int before = Committed("select ERGNUM from T_KT00010").size();
        const int ergnum = Node(topic, result, parent);
        QCOMPARE(ergnum != -1, added);
        QCOMPARE(Committed("select ERGNUM from T_KT00010").size(), before + (added ? 1 : 0));
        // For a topic node both columns hold -1, for result 3 under topic 1 the parent's number
        // and 3.
        if (added)
            QCOMPARE(Committed(QStringLiteral("select ERGPAR, ERGEBN from T_KT00010 where MANDAT = 1 and ERGNUM = %1")
                                   .arg(ergnum)),
                     QStringList{QString::number(parent) + QLatin1Char('|') + QString::number(result)});
    }

    // Copying adds what the target lacks and keeps what it holds; a copy of
    // a template onto itself adds nothing.
    void templateCopyBetweenCampaigns()
    {
        // The target already has topic 1, with a result that the source does not have there, so
        // the copy must both reuse a node and leave one alone.
        const int target = InsertResultTemplateNode(tr(), 1, ContactKind::Campaign, 14, 1, -1, -1);
        InsertResultTemplateNode(tr(), 1, ContactKind::Campaign, 14, 1, 3, target);
        CopyResultTemplate(tr(), 1, ContactKind::Campaign, 12, 14);
        // The results "Absage" and "Zusage" join "Rückruf" under the topic node that exists, and
        // topic 2 is added with its result.
        const QStringList expected{"Preis/Absage", QString::fromUtf8("Preis/Rückruf"), "Preis/Zusage",
                                   QString::fromUtf8("Lieferung/Rückruf")};
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(Template(14), sorted);
        QCOMPARE(Template(12), QStringList({QString::fromUtf8("Lieferung/Rückruf"), "Preis/Absage", "Preis/Zusage"}));
        // Five nodes of campaign 12 and six of campaign 14. Comparing the count also catches
        // doubled nodes after the repeated copy and the copy onto itself.
        const int nodes = Committed("select ERGNUM from T_KT00010").size();
        CopyResultTemplate(tr(), 1, ContactKind::Campaign, 12, 14);
        CopyResultTemplate(tr(), 1, ContactKind::Campaign, 12, 12);
        QCOMPARE(Committed("select ERGNUM from T_KT00010").size(), nodes);
    }

    void topicDeleteTakesItsResults()
    {
        // The condition matches just the topic node; its two result nodes have to be removed by
        // the database.
        Exec("delete from T_KT00010 where MANDAT = 1 and REFNUM = 12 and ERGTHE = 1 and ERGPAR = -1");
        QCOMPARE(Template(12), QStringList{QString::fromUtf8("Lieferung/Rückruf")});
        // Template() lists results through their topic node, so orphaned ones would not show
        // there. The count finds them: what may remain is topic 2 and its result.
        QCOMPARE(Committed("select count(*) from T_KT00010 where MANDAT = 1 and REFNUM = 12"), QStringList{"2"});
    }

    void captionsAndCounts()
    {
        QCOMPARE(ContactButtonCaption(QStringLiteral("Termine"), 3), QStringLiteral("Termine (3)"));
        // A count of zero leaves the bracket off, and the count text is empty for zero as well as
        // for null.
        QCOMPARE(ContactButtonCaption(QStringLiteral("Aufgaben"), 0), QStringLiteral("Aufgaben"));
        QCOMPARE(ContactCountText(2), QStringLiteral("2x"));
        QCOMPARE(ContactCountText(0), QString());
        QCOMPARE(ContactCountText(QVariant()), QString());
        QCOMPARE(ContactReferenceWord(QStringLiteral("KAM")), TextMarketing);
        QCOMPARE(ContactReferenceWord(QStringLiteral("PRJ")), TextProject);
        QCOMPARE(ContactReferenceWord(QStringLiteral("ALL")), TextGeneral);
        // An unknown kind gives an empty word.
        QCOMPARE(ContactReferenceWord(QStringLiteral("FAK")), QString());
    }
};

KC_TEST_MAIN(TestContactRecord)
#include "tst_contactrecord.moc"

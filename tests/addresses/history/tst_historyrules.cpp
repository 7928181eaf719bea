// The history of an address without its windows, against a real database:
// the scope with and without the persons, the selects of the tabs (an
// appointment with two participants of the scope once, the date condition
// per table), the mails of the scope, the rows of the overall list, the
// delete rules and the rights conditions of the reference window.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/history/AD_History.h"
#include "core/language/Global_LanguageList.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QtTest>

// Lets these types travel in a QVariant, which is how QtTest stores the data columns that
// addColumn declares and QFETCH reads. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(HistoryTab)
Q_DECLARE_METATYPE(HistoryDeleteRule)
Q_DECLARE_METATYPE(TMailIndexEntry)

namespace {

// Company 10 with its persons 11 and 12 (12 with a mail address in capitals),
// company 20 with person 21; contacts of 10, 11 and 21; appointment 70 with
// the participants 10 and 11, appointment 71 with 21 only, a birthday 72 of
// 10; to-do 80 with 10 and 12.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, EMA_01) values (1, 10, -1, 'Kelm AG', ' info@kelm.de ')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, EMA_02) values (1, 11, 10, 'Abel', 'abel@kelm.de')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, EMA_03) values (1, 12, 10, 'Bode', 'BODE@Kelm.de')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, EMA_01) values (1, 20, -1, 'Other', 'x@other.de')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 21, 20, 'Cremer')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 1, 'ALL', 0, 10, '2024-03-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 2, 'ALL', 0, 11, '2023-03-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 3, 'ALL', 0, 21, '2024-03-01')",
};

// A null iSPZTER becomes the SQL word null without quotes, any other value a quoted literal: "GEB"
// gives 'GEB'. User and times are fixed, so the appointments differ just in number and this mark.
QString Appointment(int iTERNUM, const char* iSPZTER)
{
    return QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, PRIVAT, TERTYP, "
                          "REFTYP, SPZTER) values (1, %1, '<SYSDBA>', current_timestamp, timestamp '2024-05-04 09:00', "
                          "timestamp '2024-05-04 10:00', 'F', 0, 'ALL', %2)")
        .arg(iTERNUM)
        .arg(iSPZTER ? QStringLiteral("'%1'").arg(QLatin1String(iSPZTER)) : QStringLiteral("null"));
}

// Reads one result column as integers, by default the first, which holds the entry's own number in
// the selects tested here. The values are sorted because the order is not under test, and
// duplicates stay, so an entry listed twice shows up as two values.
QList<int> Column(IBTransaction* tr, const QString& sql, int column = 1)
{
    IBSQL q(tr);
    q.SetSQL(sql);
    q.ExecQuery();
    QList<int> values;
    while (q.Next())
        values << q.Value(column).toInt();
    q.Close();
    std::sort(values.begin(), values.end());
    return values;
}

// The time is fixed at noon, so a limit given as the same day lies before the mail and not after
// it.
TMailIndexEntry Mail(const QString& iFrom, const QString& iTo, const QString& iCc, const QString& iBcc,
                     const QDate& iDate)
{
    TMailIndexEntry mail;
    mail.EMAFRO = iFrom;
    mail.EMAREC = iTo;
    mail.EMACC = iCc;
    mail.EMABCC = iBcc;
    mail.EMADAT = QDateTime(iDate, QTime(12, 0));
    return mail;
}

} // namespace

// The database is built anew for each data row, so what one test inserts, such as the
// appointments, cannot reach another.
class TestHistoryRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scopeWithAndWithoutPersons_data();
    void scopeWithAndWithoutPersons();
    void appointmentOfTwoParticipantsListedOnce();
    void dateConditionPerTable_data();
    void dateConditionPerTable();
    void everySelectRuns();
    void mailMatching_data();
    void mailMatching();
    void mailAddressesOfTheScope();
    void overallListRows_data();
    void overallListRows();
    void deleteRules_data();
    void deleteRules();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestHistoryRules::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // Each row is committed on its own before the next one is inserted.
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
}

void TestHistoryRules::cleanup() { m_db.reset(); }

void TestHistoryRules::scopeWithAndWithoutPersons_data()
{
    // "scope" is compared in order, the address itself first and then its persons. "condition" is
    // compared as exact text, including the three blanks after "and".
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("withPersons");
    QTest::addColumn<QList<int>>("scope");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QList<int>>("contacts");
    // A scope of one number gives an equality, and contact 2 of person 11 stays out.
    QTest::newRow("company alone") << 10 << false << QList<int>{10} << "and   A.ADRNUM = 10" << QList<int>{1};
    // Persons 11 and 12 come in because their PARNUM is 10. The condition turns into an "in" list,
    // and contact 2 of person 11 is found along with contact 1.
    QTest::newRow("company with persons") << 10 << true << QList<int>{10, 11, 12} << "and   A.ADRNUM in (10,11,12)"
                                          << QList<int>{1, 2};
    // Asking for persons below a person finds none, so the scope stays at 11 and the condition an
    // equality.
    QTest::newRow("person without persons below") << 11 << true << QList<int>{11} << "and   A.ADRNUM = 11"
                                                  << QList<int>{2};
    // An unknown number still comes back as the scope. The condition therefore never becomes an
    // empty "in ()", which would be a syntax error; the select simply finds nothing.
    QTest::newRow("no such address") << 99 << true << QList<int>{99} << "and   A.ADRNUM = 99" << QList<int>{};
}

void TestHistoryRules::scopeWithAndWithoutPersons()
{
    QFETCH(int, address);
    QFETCH(bool, withPersons);
    QFETCH(QList<int>, scope);
    QFETCH(QString, condition);
    QFETCH(QList<int>, contacts);
    const QList<int> found = AddressScope(m_db->Transaction(), 1, address, withPersons);
    QCOMPARE(found, scope);
    QCOMPARE(ScopeCondition(QStringLiteral("A.ADRNUM"), found), condition);
    // Just the address condition is set. The select must also be valid SQL while the other
    // conditions are left at their defaults.
    THistoryConditions c;
    c.Address = condition;
    QCOMPARE(Column(m_db->Transaction(), HistorySelect(HistoryTab::Contact, 1, c)), contacts);
}

void TestHistoryRules::appointmentOfTwoParticipantsListedOnce()
{
    IBTransaction* tr = m_db->Transaction();
    KcTest::ExecCommitted(tr, Appointment(70, nullptr));
    KcTest::ExecCommitted(tr, Appointment(71, nullptr));
    // The mark GEB is what keeps this appointment out of the history, although address 10 takes
    // part in it.
    KcTest::ExecCommitted(tr, Appointment(72, "GEB"));
    // Each text holds an appointment and an address and goes into the values list as it is. 70 has
    // two participants within the scope of company 10, so a plain join would list it twice.
    for (const char* row : {"70, 10", "70, 11", "71, 21", "72, 10"})
        KcTest::ExecCommitted(tr, QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, %1)")
                                      .arg(QLatin1String(row)));
    KcTest::ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, ERLDAT) "
                                             "values (1, 80, 'SYSDBA', current_timestamp, current_timestamp)"));
    // Address 12 is inserted before 10 on purpose of the check below: the to-do must be listed
    // under 10, which insertion order would not give.
    for (const char* row : {"80, 12", "80, 10"})
        KcTest::ExecCommitted(tr, QStringLiteral("insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) "
                                                 "values (1, %1, 'SYSDBA')").arg(QLatin1String(row)));
    // Comes before the filter texts are copied into the conditions below, since a copy taken
    // earlier would not follow the change. The fixture's appointments and to-do belong to SYSDBA.
    SetVisibilityFilters({{QStringLiteral("SYSDBA"), QStringLiteral("ReadWrite")}});
    THistoryConditions c;
    c.Address = ScopeCondition(QStringLiteral("A.ADRNUM"), AddressScope(tr, 1, 10, true));
    c.DateRightsB = ParticipantPrivateFilterB;
    c.ToDoRightsA = ReadableUsersFilterA;
    // Once each, under the first participant of the scope; the birthday never.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::Date, 1, c)), QList<int>{70});
    // Column 2 is the address under which the entry is listed. 10 and 11 both take part in 70, and
    // the lower number is expected.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::Date, 1, c), 2), QList<int>{10});
    // The to-do has the participants 12 and 10 and must appear once, under 10.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::ToDo, 1, c), 2), QList<int>{10});
    // Without the persons the person's own participation does not count.
    c.Address = ScopeCondition(QStringLiteral("A.ADRNUM"), AddressScope(tr, 1, 11, false));
    // Address 11 is a participant of 70 in its own right, so the appointment is found without
    // company 10 in the scope.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::Date, 1, c)), QList<int>{70});
    // To-do 80 belongs to 10 and 12, neither of which is in the scope of 11.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::ToDo, 1, c)), QList<int>{});
}

void TestHistoryRules::dateConditionPerTable_data()
{
    QTest::addColumn<HistoryTab>("tab");
    QTest::addColumn<QString>("condition");
    // The two patterns differ in the alias alone: A or B, depending on which table of the tab's
    // select holds the date.
    const QString a = QStringLiteral(" and (A.%1 >= '2024-01-01')");
    const QString b = QStringLiteral(" and (B.%1 >= '2024-01-01')");
    QTest::newRow("contacts") << HistoryTab::Contact << a.arg(QLatin1String("KONDAT"));
    // Appointments and to-dos take their date from alias B; the other tabs with a date take it
    // from A.
    QTest::newRow("appointments") << HistoryTab::Date << b.arg(QLatin1String("TERSTR"));
    QTest::newRow("to-dos") << HistoryTab::ToDo << b.arg(QLatin1String("ERLDAT"));
    QTest::newRow("documents") << HistoryTab::Document << a.arg(QLatin1String("DOKDAT"));
    QTest::newRow("calculations") << HistoryTab::Calculation << a.arg(QLatin1String("KALDAT"));
    QTest::newRow("texts") << HistoryTab::Text << a.arg(QLatin1String("TEXDAT"));
    QTest::newRow("offers and invoices") << HistoryTab::Invoice << a.arg(QLatin1String("FAKDAT"));
    // Projects, collections and mails get no SQL date condition, even when a date is set. For
    // mails the limit is applied by HistoryMailMatches instead.
    QTest::newRow("projects") << HistoryTab::Project << QString();
    QTest::newRow("collections") << HistoryTab::Folder << QString();
    QTest::newRow("mails") << HistoryTab::Mail << QString();
}

void TestHistoryRules::dateConditionPerTable()
{
    QFETCH(HistoryTab, tab);
    QFETCH(QString, condition);
    // The caller hands over the same condition for both aliases with HISDAT in place of the
    // column. The function picks one and puts in the real column: for appointments the result is "
    // and (B.TERSTR >= '2024-01-01')".
    QCOMPARE(HistoryDateCondition(tab, QStringLiteral(" and (A.HISDAT >= '2024-01-01')"),
                                  QStringLiteral(" and (B.HISDAT >= '2024-01-01')")),
             condition);
    // Without a date nothing is added.
    QCOMPARE(HistoryDateCondition(tab, QString(), QString()), QString());
}

void TestHistoryRules::everySelectRuns()
{
    // Each tab's select is accepted by the database with every condition set,
    // and the contacts' date narrows (contact 2 is of 2023).
    IBTransaction* tr = m_db->Transaction();
    SetVisibilityFilters({{QStringLiteral("SYSDBA"), QStringLiteral("ReadWrite")}});
    THistoryConditions c;
    const QList<int> scope = AddressScope(tr, 1, 10, true);
    c.Address = ScopeCondition(QStringLiteral("A.ADRNUM"), scope);
    // Selects the entries that refer to the scope by their REFNUM, beside c.Address, which
    // compares ADRNUM.
    c.Reference = ScopeCondition(QStringLiteral("A.REFNUM"), scope);
    c.QueryA = QStringLiteral(" and (A.HISDAT >= '2024-01-01')");
    c.QueryB = QStringLiteral(" and (B.HISDAT >= '2024-01-01')");
    c.DateRightsB = ParticipantPrivateFilterB;
    c.ToDoRightsA = ReadableUsersFilterA;
    // In the database "user" is the login of the connection, so a confidential row passes for the
    // one who created it.
    c.ConfidentialA = QStringLiteral("and ((A.VERTRA = 'F') or (A.CREUSR = user))");
    // Counting through the enum relies on its values running from 0 to HistoryTabCount - 1 without
    // gaps. In return a newly added tab is tested without a change here.
    for (int i = 0; i < HistoryTabCount; ++i) {
        const auto tab = HistoryTab(i);
        // Mails have no select to run here; they are matched one index entry at a time by
        // HistoryMailMatches.
        if (tab == HistoryTab::Mail)
            continue;
        IBSQL q(tr);
        q.SetSQL(HistorySelect(tab, 1, c));
        q.ExecQuery();
        q.Close();
    }
    // Contact 1 is of March 2024 and passes the limit of 1 January 2024. Contact 3 is of the same
    // day but belongs to person 21, outside the scope.
    QCOMPARE(Column(tr, HistorySelect(HistoryTab::Contact, 1, c)), QList<int>{1});
}

void TestHistoryRules::mailMatching_data()
{
    QTest::addColumn<TMailIndexEntry>("mail");
    QTest::addColumn<QDate>("since");
    QTest::addColumn<bool>("matches");
    const QDate day(2024, 5, 1);
    // The address is found inside a sender that also carries a display name and angle brackets.
    // The invalid QDate sets no lower limit.
    QTest::newRow("sender") << Mail("Info <info@kelm.de>", "", "", "", day) << QDate() << true;
    // Upper and lower case make no difference, although the list of addresses is in small letters.
    QTest::newRow("recipient in capitals") << Mail("a@b.de", "INFO@KELM.DE", "", "", day) << QDate() << true;
    QTest::newRow("cc") << Mail("a@b.de", "c@d.de", "abel@kelm.de", "", day) << QDate() << true;
    QTest::newRow("bcc") << Mail("a@b.de", "", "", "bode@kelm.de", day) << QDate() << true;
    QTest::newRow("tail of a longer address") << Mail("a@b.de", "xinfo@kelm.de", "", "", day) << QDate() << true;
    // The domain alone is not enough; the whole address has to occur.
    QTest::newRow("other address") << Mail("a@b.de", "kelm.de@x.de", "", "", day) << QDate() << false;
    // The limit is one day after the mail, which is enough to drop it although the sender matches.
    QTest::newRow("before the date") << Mail("info@kelm.de", "", "", "", day) << QDate(2024, 5, 2) << false;
    // The limit is inclusive: a mail of that very day still counts.
    QTest::newRow("on the date") << Mail("info@kelm.de", "", "", "", day) << day << true;
    QTest::newRow("date of 1900 is none") << Mail("info@kelm.de", "", "", "", day) << QDate(1900, 1, 1) << true;
}

void TestHistoryRules::mailMatching()
{
    QFETCH(TMailIndexEntry, mail);
    QFETCH(QDate, since);
    QFETCH(bool, matches);
    // In the form HistoryMailAddresses delivers them: small letters, no surrounding blanks.
    const QStringList addresses = {QStringLiteral("info@kelm.de"), QStringLiteral("abel@kelm.de"),
                                   QStringLiteral("bode@kelm.de")};
    QCOMPARE(HistoryMailMatches(mail, addresses, since), matches);
}

void TestHistoryRules::mailAddressesOfTheScope()
{
    IBTransaction* tr = m_db->Transaction();
    SetVisibilityFilters({});
    const QString alone = ScopeCondition(QStringLiteral("A.ADRNUM"), AddressScope(tr, 1, 10, false));
    // The stored value has a blank on either side, and the result must come without them.
    QCOMPARE(HistoryMailAddresses(tr, 1, PrivateFilterA, alone), QStringList{QStringLiteral("info@kelm.de")});
    const QString all = ScopeCondition(QStringLiteral("A.ADRNUM"), AddressScope(tr, 1, 10, true));
    QStringList found = HistoryMailAddresses(tr, 1, PrivateFilterA, all);
    // The order of the addresses is not part of what is tested.
    found.sort();
    QCOMPARE(found, (QStringList{QStringLiteral("abel@kelm.de"), QStringLiteral("bode@kelm.de"),
                                 QStringLiteral("info@kelm.de")}));
    // A person without any address adds nothing.
    const QString none = ScopeCondition(QStringLiteral("A.ADRNUM"), AddressScope(tr, 1, 21, false));
    // The list itself is empty; the missing values do not turn into entries.
    QCOMPARE(HistoryMailAddresses(tr, 1, PrivateFilterA, none), QStringList());
}

void TestHistoryRules::overallListRows_data()
{
    // "values" are the fields of the source row, the columns after it the expected parts of the
    // list row. Fields that a row does not name do not exist in the dataset at all, so
    // HistoryListRow has to cope with their absence.
    QTest::addColumn<HistoryTab>("tab");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("month");
    const QDateTime noon(QDate(2009, 3, 7), QTime(12, 30));
    // Expected wherever the time of day must be cut off; noon, which is really 12:30, wherever it
    // must be kept.
    const QDateTime midnight(QDate(2009, 3, 7), QTime(0, 0));
    const QVariantMap person{{"NACNAM", "Abel"}, {"CREUSR", "ANNA"}, {"BEWERT", 3}};
    // Adds the common fields to a row's own ones without overwriting any. The map is taken by
    // value, so the shared one stays as it is.
    auto with = [&person](QVariantMap more) {
        for (auto it = person.begin(); it != person.end(); ++it)
            if (!more.contains(it.key()))
                more.insert(it.key(), it.value());
        return more;
    };
    // The codes 1 and 2 are replaced by their texts and joined with a comma. The date comes from
    // ERGDAT.
    QTest::newRow("contact topic and result")
        << HistoryTab::Contact << with({{"KONNUM", 4}, {"ERGDAT", noon}, {"ERGTHE", 1}, {"ERGEBN", 2}}) << "4" << noon
        << "Preis, Absage" << "Abel" << "2009/03";
    // With one code missing the separator goes as well. Without ERGDAT the date is invalid, and
    // the month text of a contact is then 1899/12.
    QTest::newRow("contact topic alone") << HistoryTab::Contact << with({{"KONNUM", 4}, {"ERGTHE", 1}}) << "4"
                                         << QDateTime() << "Preis" << "Abel" << "1899/12";
    QTest::newRow("contact result alone") << HistoryTab::Contact << with({{"KONNUM", 4}, {"ERGEBN", 2}}) << "4"
                                          << QDateTime() << "Absage" << "Abel" << "1899/12";
    // OPTINS 1 marks the all-day case and cuts 12:30 to midnight; the next row has the same time
    // with OPTINS 0 and keeps it.
    QTest::newRow("all-day appointment")
        << HistoryTab::Date << with({{"TERNUM", 7}, {"TERSTR", noon}, {"OPTINS", 1}, {"CAPTIO", "Messe"}}) << "7"
        << midnight << "Messe" << "Abel" << "2009/03";
    QTest::newRow("appointment") << HistoryTab::Date
                                 << with({{"TERNUM", 7}, {"TERSTR", noon}, {"OPTINS", 0}, {"CAPTIO", "Messe"}}) << "7"
                                 << noon << "Messe" << "Abel" << "2009/03";
    // A to-do loses its time of day without any such mark.
    QTest::newRow("to-do") << HistoryTab::ToDo << with({{"AUFNUM", 8}, {"ERLDAT", noon}, {"AUFTXT", "Anrufen"}})
                           << "8" << midnight << "Anrufen" << "Abel" << "2009/03";
    // Built without the common fields: a mail is identified by its file name, has its rating in
    // EMABEW, and shows "--" for name and creator.
    QTest::newRow("mail") << HistoryTab::Mail
                          << QVariantMap{{"EMAFIL", "a.eml"}, {"EMADAT", noon}, {"EMASUB", "Hallo"}, {"EMABEW", 3}}
                          << "a.eml" << noon << "Hallo" << "--" << "2009/03";
    // The text is put together from the type (REC), the direction (VER) and, because PRJNUM is
    // set, the project's text.
    QTest::newRow("sales invoice of a project")
        << HistoryTab::Invoice
        << with({{"FAKNUM", 5}, {"FAKDAT", noon}, {"FAKTYP", "REC"}, {"FAKART", "VER"}, {"PRJNUM", 2},
                 {"PRJTXT", "Umbau"}, {"FAKNET", 12.5}})
        << "5" << midnight << "Rechnung, Verkauf, Umbau" << "Abel" << "2009/03";
    // PRJNUM -1 stands for no project, so the text ends after the direction. The net value of 0.0
    // must still arrive as a value and not as null.
    QTest::newRow("purchase offer") << HistoryTab::Invoice
                                    << with({{"FAKNUM", 6}, {"FAKDAT", noon}, {"FAKTYP", "ANG"}, {"FAKART", "EIN"},
                                             {"PRJNUM", -1}, {"FAKNET", 0.0}})
                                    << "6" << midnight << "Angebot, Einkauf" << "Abel" << "2009/03";
    // Projects and collections carry no date and are grouped under TextNone, unlike a contact
    // without a date.
    QTest::newRow("project") << HistoryTab::Project << with({{"PRJNUM", 2}, {"PRJTXT", "Umbau"}}) << "2"
                             << QDateTime() << "Umbau" << "Abel" << TextNone;
    QTest::newRow("collection") << HistoryTab::Folder << with({{"FOLNUM", 3}, {"FOLTXT", "Mappe"}}) << "3"
                                << QDateTime() << "Mappe" << "Abel" << TextNone;
}

void TestHistoryRules::overallListRows()
{
    QFETCH(HistoryTab, tab);
    QFETCH(QVariantMap, values);
    QFETCH(QString, number);
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, month);
    TMemTable row;
    // The dataset is shaped after the data row: each field gets the type of its QVariant, and
    // strings a length of 100. All fields are added before Open; the values follow in a second
    // pass, once a row has been appended.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int type = it.value().typeId();
        row.AddField(it.key(), type == QMetaType::QDateTime ? TFieldType::ftDateTime
                               : type == QMetaType::Int     ? TFieldType::ftInteger
                               : type == QMetaType::Double  ? TFieldType::ftFloat
                                                            : TFieldType::ftString,
                     type == QMetaType::QString ? 100 : 0);
    }
    row.Open();
    row.Append();
    for (auto it = values.begin(); it != values.end(); ++it)
        row.FieldByName(it.key())->SetValue(it.value());
    row.Post();
    THistoryCodeTexts texts;
    texts.Topics.insert(1, QStringLiteral("Preis"));
    texts.Results.insert(2, QStringLiteral("Absage"));
    // The row is read from the dataset's current position, which is the one just posted.
    const THistoryListRow r = HistoryListRow(tab, &row, texts);
    QCOMPARE(r.REFTYP, QLatin1String(HistoryTabInfo(tab).Kind));
    QCOMPARE(r.REFNUM, number);
    QCOMPARE(r.REFDAT, date);
    QCOMPARE(r.REFTXT, text);
    QCOMPARE(r.REFNAM, name);
    // 3 for each row, taken from BEWERT or, for a mail, from EMABEW.
    QCOMPARE(r.REFBEW, 3);
    QCOMPARE(r.REFCRE, tab == HistoryTab::Mail ? QStringLiteral("--") : QStringLiteral("ANNA"));
    // Invoices and offers are the one tab with an amount; elsewhere the value must be null rather
    // than 0.
    QCOMPARE(r.REFVAL.isNull(), tab != HistoryTab::Invoice);
    // The kind is passed along with the date because an invalid date reads differently by kind:
    // 1899/12 for a contact, TextNone for a project.
    QCOMPARE(HistoryMonthText(r.REFTYP, r.REFDAT), month);
}

void TestHistoryRules::deleteRules_data()
{
    QTest::addColumn<HistoryTab>("tab");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("user");
    QTest::addColumn<HistoryDeleteRule>("rule");
    // The rule follows from the tab, the read-only state and the login. Contacts, appointments and
    // projects can be deleted by an ordinary user.
    QTest::newRow("contact") << HistoryTab::Contact << false << "ANNA" << HistoryDeleteRule::Delete;
    QTest::newRow("contact read-only") << HistoryTab::Contact << true << "ANNA" << HistoryDeleteRule::NoRight;
    QTest::newRow("appointment") << HistoryTab::Date << false << "ANNA" << HistoryDeleteRule::Delete;
    QTest::newRow("project") << HistoryTab::Project << false << "ANNA" << HistoryDeleteRule::Delete;
    // Documents and collections are reserved for SYSDBA; the next row shows the same call with
    // that login succeeding.
    QTest::newRow("document as user") << HistoryTab::Document << false << "ANNA" << HistoryDeleteRule::OnlySysdba;
    QTest::newRow("document as SYSDBA") << HistoryTab::Document << false << "SYSDBA" << HistoryDeleteRule::Delete;
    // The read-only state comes before the login: even SYSDBA gets NoRight here and not Delete.
    QTest::newRow("document read-only") << HistoryTab::Document << true << "SYSDBA" << HistoryDeleteRule::NoRight;
    QTest::newRow("collection as user") << HistoryTab::Folder << false << "ANNA" << HistoryDeleteRule::OnlySysdba;
    // Mails are refused whoever asks, with a rule of their own so that the message can differ.
    QTest::newRow("mail") << HistoryTab::Mail << false << "SYSDBA" << HistoryDeleteRule::NoMails;
}

void TestHistoryRules::deleteRules()
{
    QFETCH(HistoryTab, tab);
    QFETCH(bool, readOnly);
    QFETCH(QString, user);
    QFETCH(HistoryDeleteRule, rule);
    QCOMPARE(HistoryDeleteCheck(tab, readOnly, user), rule);
    // A message exists exactly when deleting is refused, so a caller can take an empty one as
    // permission.
    QCOMPARE(HistoryDeleteMessage(rule).isEmpty(), rule == HistoryDeleteRule::Delete);
}

KC_TEST_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"

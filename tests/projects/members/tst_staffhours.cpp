// The staff hours against a real database: plan hours of activities with a
// responsible user in the period of their due date, booked hours in the
// period of the booking day, rates from the members, the period key with
// its dash, the own-projects rule, and the two windows opened through the
// program's registration.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/MemTable.h"
#include "projects/members/PJ_ProjectUser.h"
#include "projects/members/PJ_StaffHours.h"
#include "projects/members/PJ_UserUtilization.h"
#include "projects/ProjectsRegistration.h"

#include <QLocale>
#include <QtTest>

using namespace kc::projects;

class TestStaffHours : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcData::DataModules> m_modules;

    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    void Book(int item, const char* day, double hours, const char* user)
    {
        Exec(QStringLiteral("execute procedure P_PJ00030A(1, -1, %1, '%2', '%3', %4, 0, null)")
                 .arg(item)
                 .arg(QLatin1String(user), QLatin1String(day))
                 .arg(hours));
    }
    static QStringList Texts(const QList<TStaffRow>& rows)
    {
        QStringList out;
        for (const TStaffRow& r : rows)
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(r.Key).arg(r.PRJNUM).arg(r.PLN_ZEISTD).arg(r.IST_ZEISTD).arg(r.STSINT);
        return out;
    }

private slots:
    void init()
    {
        TestBase::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::TestDatabase>();
        m_modules = std::make_unique<KcData::DataModules>(m_db->Database(), m_db->Transaction());
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
        // Project 7 (ANNA responsible) and 8 (BERT responsible): activities
        // of ANNA due in May 2024 (8 hours) and June 2024 (2), one without
        // a responsible user (5); ANNA is a member of 7 with a rate of 50.
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, SYSUSR) values (1, 7, 'Umbau', 'T', 'ANNA')"));
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, SYSUSR) values (1, 8, 'Neubau', 'T', 'BERT')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 70, 7, 1, 'Planung', -1, 1)"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, PLN_ZEISTD, ERLDAT) "
                            "values (1, 71, 7, 2, 'Entwurf', 70, 2, 'ANNA', 8, '2024-05-20')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, PLN_ZEISTD, ERLDAT) "
                            "values (1, 72, 7, 3, 'Abnahme', 70, 3, 'ANNA', 2, '2024-06-03')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, PLN_ZEISTD, ERLDAT) "
                            "values (1, 73, 7, 4, 'Offen', 70, 4, 5, '2024-05-21')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 80, 8, 1, 'Bau', -1, 1)"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 81, 8, 2, 'Mauern', 80, 2)"));
        Exec(QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT) values (1, 7, 'ANNA', 50)"));
        Book(71, "2024-05-22", 6, "ANNA");
        // ANNA books on project 8 without a plan and without being a member.
        Book(81, "2024-05-23", 3, "ANNA");
    }
    void cleanup()
    {
        m_modules.reset();
        m_db.reset();
    }

    void periodKey_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("month") << QVariant(202405) << "2024-05";
        QTest::newRow("week") << QVariant(202419) << "2024-19";
        QTest::newRow("quarter") << QVariant(20242) << "20242";
        QTest::newRow("year") << QVariant(2024) << "2024";
    }
    void periodKey()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QCOMPARE(StaffPeriodKey(value), key);
    }

    // Per user and project: the activity without a user never counts; a
    // booking without plan gives plan 0; a user who is no member has rate
    // 0. Without SYSDBA or the module only the own projects.
    void perUser_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("everything") << QString() << QStringList{"ANNA|7|10|6|50", "ANNA|8|0|3|0"};
        QTest::newRow("BERT's projects") << QStringLiteral("BERT") << QStringList{"ANNA|8|0|3|0"};
    }
    void perUser()
    {
        QFETCH(QString, own);
        QFETCH(QStringList, rows);
        TStaffQuery query;
        query.OwnUser = own;
        query.Rates = true;
        QCOMPARE(Texts(GatherStaffHours(m_db->Transaction(), 1, query)), rows);
        QVERIFY(StaffSeesEverything(QStringLiteral("SYSDBA"), false));
        QVERIFY(StaffSeesEverything(QStringLiteral("ANNA"), true));
        QVERIFY(!StaffSeesEverything(QStringLiteral("ANNA"), false));
    }

    // By month the plan due in May and the hours booked in May meet in
    // 2024-05; by year in 2024; a period condition narrows both sides.
    void utilization_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("month") << "MON" << QString()
                               << QStringList{"2024-05|7|8|6|50", "2024-05|8|0|3|0", "2024-06|7|2|0|50"};
        QTest::newRow("year") << "YEA" << QString() << QStringList{"2024|7|10|6|50", "2024|8|0|3|0"};
        QTest::newRow("June only") << "MON" << QStringLiteral(" and A.SYSDAT between '2024-06-01' and '2024-06-30'")
                                   << QStringList{"2024-06|7|2|0|50"};
    }
    void utilization()
    {
        QFETCH(QString, code);
        QFETCH(QString, period);
        QFETCH(QStringList, rows);
        TStaffQuery query;
        query.PeriodCode = code;
        query.User = QStringLiteral("ANNA");
        query.DateCondition = period;
        query.Rates = true;
        QCOMPARE(Texts(GatherStaffHours(m_db->Transaction(), 1, query)), rows);
    }

    // Both windows open by their keys and gather at once.
    void openedByRegistration()
    {
        SettingAutoUpdatePJ_ProjectUser = true;
        SettingAutoUpdatePJ_UserUtilization = true;
        RegisterProjectsSubsystem();
        {
            std::unique_ptr<TForm> form(CreateWorkingWindow(QStringLiteral("PJ_ProjectUser")));
            auto* window = qobject_cast<TPJ_ProjectUser_Form*>(form.get());
            QVERIFY(window);
            QCOMPARE(window->Caption(), QStringLiteral("Mitarbeiter Projektzeiten"));
            QCOMPARE(window->dxMemData->RecordCount(), 2);
        }
        {
            std::unique_ptr<TForm> form(CreateWorkingWindow(QStringLiteral("PJ_UserUtilization")));
            auto* window = qobject_cast<TPJ_UserUtilization_Form*>(form.get());
            QVERIFY(window);
            QCOMPARE(window->iSYSUSR, QStringLiteral("SYSDBA"));
            QCOMPARE(window->dxMemData->RecordCount(), 0);
        }
        RegisterWorkingWindow(QStringLiteral("PJ_ProjectUser"), nullptr);
        RegisterWorkingWindow(QStringLiteral("PJ_UserUtilization"), nullptr);
    }
};

KC_TEST_MAIN(TestStaffHours)
#include "tst_staffhours.moc"

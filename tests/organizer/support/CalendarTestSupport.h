#pragma once
// Shared by the calendar tests: a private database in which ANNA, BERT,
// CARL and DORA are users of tenant 1, and the main connection bound as
// ANNA (the embedded engine takes the user name as given) with tenant 1
// open. ANNA reads and writes BERT's calendar and may change what BERT
// created; she reads CARL's calendar only; DORA is no one she may see.
#include "addresses/support/AddressTestSupport.h"
#include "support/PreparedDatabase.h"

#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"

namespace KcTest {

struct CalendarDb : private TemplateSwitch, TestDatabase {
    explicit CalendarDb(const QString& iUser = QStringLiteral("ANNA"))
        : TemplateSwitch(PreparedDatabase(&AddUsers))
    {
        Restore();
        m_user = Connect(iUser);
        m_userTr = std::make_unique<IBTransaction>();
        m_userTr->SetDefaultDatabase(m_user.get());
        BindMainConnection(m_user.get(), m_userTr.get(), iUser);
    }
    // The four users, their rights and their grants (once per test process).
    static void AddUsers(TestDatabase& ioDb)
    {
        IBTransaction* admin = ioDb.Transaction();
        const QStringList statements = {
            "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM) values ('ANNA', 'Anna', 'Abel')",
            "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM) values ('BERT', 'Bert', 'Bauer')",
            "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM) values ('CARL', 'Carl', 'Cremer')",
            "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM) values ('DORA', 'Dora', 'Dahl')",
            "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'ANNA', 'ReadWrite')",
            "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'BERT', 'ReadWrite')",
            "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'CARL', 'ReadWrite')",
            "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'BERT', 'ReadWrite', 'ReadWrite')",
            "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'CARL', 'Read', 'Read')",
        };
        for (const QString& sql : statements)
            IBSQL::Exec(admin, sql);
        admin->CommitRetaining();
        for (const QString& user : {QStringLiteral("ANNA"), QStringLiteral("BERT"), QStringLiteral("CARL")}) {
            for (const char* table : {"T_CL00001", "T_CL00002", "T_AD00001", "T_KT00001", "T_FK00010", "T_TD00001", "T_TD00002"})
                ExecCommitted(admin, QStringLiteral("grant all on %1 to %2").arg(QLatin1String(table), user));
            for (const char* table : {"T_UR00001", "T_UR00002", "T_UR00005", "T_ST00400"})
                ExecCommitted(admin, QStringLiteral("grant select on %1 to %2").arg(QLatin1String(table), user));
            for (const char* procedure :
                 {"P_UR00002A", "P_UR00002B", "P_CL00001N", "P_TD00001N", "P_KT00001D", "P_PJ00003G", "P_TD00001A"})
                ExecCommitted(admin, QStringLiteral("grant execute on procedure %1 to %2").arg(QLatin1String(procedure), user));
        }
    }
    ~CalendarDb()
    {
        UnbindMainConnection();
        if (m_userTr && m_userTr->InTransaction())
            m_userTr->Commit();
        m_userTr.reset();
        m_user.reset();
    }
    IBTransaction* UserTransaction() const { return m_userTr.get(); }
    void Grant(const QString& sql) { ExecCommitted(Transaction(), sql); }
    // A statement run and committed on a connection of the user given (an
    // insert so records that user as the row's creator).
    void ExecAs(const QString& iUser, const QString& iSQL, const QVariantMap& iParams)
    {
        auto db = Connect(iUser);
        IBTransaction t;
        t.SetDefaultDatabase(db.get());
        IBSQL::Exec(&t, iSQL, iParams);
        t.Commit();
    }
    // An appointment as another connection (the user given) inserts it, so
    // that the database records that user as its creator; committed.
    void InsertDate(const QString& iCreator, int iTERNUM, const QString& iSYSUSR, const QString& iPRIVAT,
                    const QString& iACCUSR = QString(), const QString& iCAPTIO = QStringLiteral("Termin"))
    {
        ExecAs(iCreator,
                    QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, TERUSR, SYSDAT, TERSTR, "
                                   "TEREND, CAPTIO, PRIVAT, TERTYP, REFTYP, REFNUM, STATUS, OPTINS) values (1, :N, :S, "
                                   ":A, :R, current_timestamp, timestamp '2026-05-04 09:00', timestamp '2026-05-04 "
                                   "10:00', :C, :P, 0, 'ALL', -1, 0, 0)"),
                    {{QStringLiteral("N"), iTERNUM}, {QStringLiteral("S"), iSYSUSR},
                     // The storage's form: one user by name, several as the tokens.
                     {QStringLiteral("R"), ParticipantUsers(iSYSUSR).size() == 1 ? ParticipantUsers(iSYSUSR).first()
                                                                               : iSYSUSR},
                     {QStringLiteral("A"), iACCUSR.isEmpty() ? iSYSUSR : iACCUSR}, {QStringLiteral("C"), iCAPTIO},
                     {QStringLiteral("P"), iPRIVAT}});
    }

private:
    std::unique_ptr<IBDatabase> m_user;
    std::unique_ptr<IBTransaction> m_userTr;
};

} // namespace KcTest

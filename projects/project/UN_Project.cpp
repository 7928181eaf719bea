/*
 * Answers the access question in two forms. MayOpenProject decides for one project by counting
 * rows, and CheckProjectReadOnly wraps it with a message. ProjectAccessCondition instead returns
 * SQL text that a project query appends to its own where clause. Both forms let SYSDBA and
 * UserRIGVER through before any project data is consulted. MoveVORGAN leaves the shifting of dates
 * to a stored procedure and commits it.
 */
#include "projects/project/UN_Project.h"

#include "core/language/Translation.h"
#include "core/util/Tenant.h"
#include "core/util/IBConnector.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

TUN_Project_Form* UN_Project_Form = nullptr;

TUN_Project_Form::TUN_Project_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("UN_Project_Form"));
}

TUN_Project_Form::~TUN_Project_Form()
{
    // Only the registered instance clears the global pointer, so destroying a second form leaves
    // the shared one reachable.
    if (UN_Project_Form == this)
        UN_Project_Form = nullptr;
}

bool TUN_Project_Form::CheckProjectReadOnly(int iPRJNUM)
{
    if (MayOpenProject(iPRJNUM))
        return true;
    ShowMessage(TranslateText(QString::fromUtf8("Sie haben keine Berechtigung für dieses Projekt.")));
    return false;
}

bool TUN_Project_Form::MayOpenProject(int iPRJNUM)
{
    const QString user = MainConnector.User;
    // Decided before the transaction is used, so these users cost no query.
    if (user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 || UserRIGVER)
        return true;
    IBTransaction* tr = MainConnector.Transaction;
    const QVariantMap params{{QStringLiteral("M"), CurrentMANDAT},
                             {QStringLiteral("P"), iPRJNUM},
                             {QStringLiteral("U"), user}};
    // The creator or the responsible user.
    if (IBSQL::SelectValue(tr,
                           QStringLiteral("select count(*) from T_PJ00001 where MANDAT = :M and PRJNUM = :P "
                                          "and (CREUSR = :U or SYSUSR = :U)"),
                           params)
            .toInt()
        == 1)
        return true;
    // A member.
    if (IBSQL::SelectValue(tr,
                           QStringLiteral("select count(*) from T_PJ00020 where MANDAT = :M and PRJNUM = :P "
                                          "and SYSUSR = :U"),
                           params)
            .toInt()
        == 1)
        return true;
    return false;
}

void TUN_Project_Form::MoveVORGAN(int iPRJNUM, int iPITNUM, int iOffset)
{
    IBTransaction* tr = MainConnector.Transaction;
    IBSQL::Exec(tr, QStringLiteral("execute procedure P_PJ00060A(:M, :P, :I, :O)"),
                {{QStringLiteral("M"), CurrentMANDAT},
                 {QStringLiteral("P"), iPRJNUM},
                 {QStringLiteral("I"), iPITNUM},
                 {QStringLiteral("O"), iOffset}});
    // Commits everything pending on the shared main transaction, not just this call, and keeps its
    // context open for further work.
    tr->CommitRetaining();
}

QString ProjectAccessCondition(const QString& iAlias)
{
    if (MainConnector.User.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 || UserRIGVER)
        return QString();
    // The subquery has its own MANDAT and PRJNUM, so the outer columns need the prefix: alias A
    // gives A.PRJNUM. The alias must not be M, or the subquery would compare M with itself.
    const QString b = iAlias + QLatin1Char('.');
    const QString user = IBQuotedStr(MainConnector.User);
    // Both texts are filled in by one arg call, so a percent sign in the user name is not taken
    // for a placeholder. A null VERTRA counts like 'F'.
    return QStringLiteral(" and ((%1CREUSR = %2) or (%1SYSUSR = %2) or exists (select 1 from T_PJ00020 M "
                          "where M.MANDAT = %1MANDAT and M.PRJNUM = %1PRJNUM and M.SYSUSR = %2))"
                          " and ((%1VERTRA = 'F') or (%1VERTRA is null) or (%1CREUSR = %2))")
        .arg(b, user);
}

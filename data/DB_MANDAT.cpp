/*
 * Chooses the tenant at start-up and sets the three globals that describe it together. The
 * database has to be connected first, as the list is read in MainConnector's transaction.
 */
#include "data/DB_MANDAT.h"

#include "core/Globals.h"
#include "core/IBConnector.h"
#include "core/Tenant.h"
#include "core/Translation.h"
#include "platform/ib/IBSQL.h"

#include <QCoreApplication>

void SetCurrentTenant(int mandat, const QString& text)
{
    CurrentMANDAT = mandat;
    CurrentMANDATText = text;
    MANDATFilter = QStringLiteral("MANDAT = ") + QString::number(mandat);
}

void OpenStartTenant()
{
    IBSQL q(MainConnector.Transaction);
    q.SetSQL(QStringLiteral("select MANDAT, MDTEXT from T_ST00001 order by MANDAT"));
    q.ExecQuery();
    int first = -1;
    QString firstText;
    while (q.Next()) {
        const int m = q.Value(0).toInt();
        if (first < 0) {
            first = m;
            firstText = q.Value(1).toString();
        }
        // With tenants 1, 3 and 5, a stored 3 is opened at the second row; a stored 4 matches none
        // and tenant 1 is opened after the loop.
        if (m == CurrentMANDAT) {
            SetCurrentTenant(m, q.Value(1).toString());
            return;
        }
    }
    if (first >= 0) {
        SetCurrentTenant(first, firstText);
        return;
    }
    ShowMessage(QStringLiteral("Kein Mandant ausgewählt."));
    QuitRequested = true;
    QCoreApplication::exit(0);
}

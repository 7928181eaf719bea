/*
 * Builds the statement for the open items and the text of a row as plain strings, without touching
 * a database or a window. Callers pass finished SQL fragments, which go into the statement as they
 * are, and have to bind MANDAT before they open it.
 */
#include "projects/items/PJ_OpenItems.h"

// Has to give the same form as CALC_PITNUM and CALC_REFPAR in the statement below, or a key made
// here matches no row.
QString OpenItemKey(int iPRJNUM, int iPITNUM) { return QString::number(iPRJNUM) + QLatin1Char(':') + QString::number(iPITNUM); }

QString OpenItemsSQL(const QStringList& iProjectFragments, const QString& iUserFragment, const QString& iAccess)
{
    QStringList lines = {
        QStringLiteral("select A.MANDAT, A.SYSUSR,"),
        QStringLiteral("  (A.PRJNUM || ':' || A.PITNUM) CALC_PITNUM,"),
        QStringLiteral("  (A.PRJNUM || ':' || A.REFPAR) CALC_REFPAR,"),
        QStringLiteral("  A.PITNUM, A.PRJNUM, A.PRJTXT, A.REFNUM, A.REFTXT, A.REFPAR, A.REFSOR, A.REFINF, A.ISERLE,"),
        QStringLiteral("  A.ERFWAH, A.ERLDAT, A.STRDAT, A.VORWAR, A.VORERL,"),
        QStringLiteral("  B.ADRNUM, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, B.NAMTIT"),
        QStringLiteral("from T_PJ00003 A"),
        QStringLiteral("join T_PJ00001 B on B.MANDAT = A.MANDAT and B.PRJNUM = A.PRJNUM"),
        QStringLiteral("where A.MANDAT = :MANDAT"),
        QStringLiteral("and   A.ISERLE = 'F'"),
    };
    // Each fragment has to bring its own leading "and", as it is placed behind the where
    // conditions; blank ones are left out.
    for (const QString& fragment : iProjectFragments)
        if (!fragment.trimmed().isEmpty())
            lines << fragment;
    // The bracket of the exists stays open for the user fragment and is closed right behind it.
    if (!iUserFragment.trimmed().isEmpty())
        lines << QStringLiteral("and exists (select 1 from T_PJ00020 C where C.MANDAT = A.MANDAT and C.PRJNUM = A.PRJNUM")
              << iUserFragment + QLatin1Char(')');
    if (!iAccess.trimmed().isEmpty())
        lines << iAccess;
    return lines.join(QLatin1Char('\n'));
}

QString OpenItemText(const QString& iREFTXT, bool iOperation, const QString& iPRJTXT, const QString& iAddressName)
{
    QString text = iREFTXT;
    if (!iOperation)
        return text;
    text += QStringLiteral("\r\n- ") + iPRJTXT;
    if (!iAddressName.isEmpty())
        text += QStringLiteral("\r\n- ") + iAddressName;
    return text;
}

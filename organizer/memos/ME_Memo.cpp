/*
 * Carries out the database changes of single memos and the small calculations behind their sheets.
 * InsertMemo fetches a number from a stored procedure and the start place from MemoCascade, while
 * deleting and moving go through ExecChange, which reports whether a row was met. All three
 * changes commit retaining on the caller's transaction, so other work pending there is committed
 * too.
 */
#include "organizer/memos/ME_Memo.h"

#include "data/connection/DB_Unconfirmed.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QDate>
#include <QVariantMap>

namespace kc::organizer {

namespace {

// Shift 0 reads red, 8 green and 16 blue, the order in which Rgb packs them.
int Channel(TColor color, int shift) { return int((color >> shift) & 0xFF); }

TColor Rgb(int red, int green, int blue) { return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16); }

// Runs a change of one memo; true when it met a row.
bool ExecChange(IBTransaction* iTransaction, const QString& iSQL, const QVariantMap& iParams)
{
    IBSQL q(iTransaction);
    q.SetSQL(iSQL);
    for (auto it = iParams.begin(); it != iParams.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    // The count is read before the query is closed. The commit follows even when no row was met.
    const bool found = q.RowsAffected() > 0;
    q.Close();
    iTransaction->CommitRetaining();
    return found;
}

QVariantMap Key(int iMANDAT, int iMEMNUM)
{
    return {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("MEMNUM"), iMEMNUM}};
}

} // namespace

// An empty board passes -1 and gets 40; three further sheets give 80.
int MemoCascade(int iMEMCNT) { return iMEMCNT * 10 + 50; }

TMemoSheetColors MemoSheetColors(TColor iColor)
{
    TMemoSheetColors colors;
    // Only Base swaps white for sky blue. Dark is taken from the memo's own colour, so white gets
    // a grey bar of 215 per channel.
    colors.Base = iColor == clWhite ? clSkyBlue : iColor;
    // Clamping at 0 keeps a dark channel from turning negative and spilling into the others:
    // yellow 255, 255, 0 becomes 215, 215, 0.
    colors.Dark = Rgb(qMax(0, Channel(iColor, 0) - 40), qMax(0, Channel(iColor, 8) - 40),
                      qMax(0, Channel(iColor, 16) - 40));
    return colors;
}

QList<TColor> MemoColorList()
{
    return {Rgb(255, 0, 0),     Rgb(255, 0, 128),   Rgb(255, 128, 0),   Rgb(128, 128, 255), Rgb(0, 255, 0),
            Rgb(255, 255, 0),   Rgb(192, 192, 192), Rgb(255, 128, 128), Rgb(255, 128, 192), Rgb(255, 164, 119),
            Rgb(166, 166, 255), Rgb(128, 255, 128), MemoStandardColor};
}

QString MemoBoardFilter(int iMANDAT)
{
    // USER is evaluated by the database, so a memo appears only if the iSYSUSR given to InsertMemo
    // equals the connected database user.
    return QStringLiteral("MANDAT = %1 and SYSUSR = USER").arg(iMANDAT);
}

int InsertMemo(IBTransaction* iTransaction, int iMANDAT, const QString& iSYSUSR, int iMEMCNT, bool iUnconfirmed)
{
    const int number = IBSQL::SelectValue(iTransaction, QStringLiteral("select MEMNUM from P_ME00001N(:MANDAT)"),
                                          {{QStringLiteral("MANDAT"), iMANDAT}})
                           .toInt();
    QVariantMap params = Key(iMANDAT, number);
    params.insert(QStringLiteral("SYSUSR"), iSYSUSR);
    params.insert(QStringLiteral("MEMDAT"), QDate::currentDate());
    params.insert(QStringLiteral("COLORS"), qint64(MemoNewColor));
    // One value serves top and left, and SIZE likewise height and width, so new sheets are square
    // and step down the diagonal.
    params.insert(QStringLiteral("POS"), MemoCascade(iMEMCNT));
    params.insert(QStringLiteral("SIZE"), MemoNewSize);
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_ME00001 (MANDAT, MEMNUM, SYSUSR, MEMDAT, COLORS, POSTOP, POSLEF, POSHEI, "
                               "POSWID) values (:MANDAT, :MEMNUM, :SYSUSR, :MEMDAT, :COLORS, :POS, :POS, :SIZE, :SIZE)"),
                params);
    // Marked before the commit, so that memo and mark become permanent together.
    if (iUnconfirmed)
        MarkUnconfirmed(iTransaction, QStringLiteral("T_ME00001"), QStringLiteral("MEMNUM"), iMANDAT, number);
    iTransaction->CommitRetaining();
    return number;
}

bool MemoExists(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM)
{
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_ME00001 where MANDAT = :MANDAT and MEMNUM = :MEMNUM"),
                              Key(iMANDAT, iMEMNUM))
               .toInt()
           > 0;
}

bool DeleteMemo(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM)
{
    return ExecChange(iTransaction,
                      QStringLiteral("delete from T_ME00001 A\nwhere A.MANDAT = :MANDAT\nand   A.MEMNUM = :MEMNUM"),
                      Key(iMANDAT, iMEMNUM));
}

bool StoreMemoPlace(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM, const QRect& iGeometry)
{
    // The key parameters pick the row; the four values added are only written.
    QVariantMap params = Key(iMANDAT, iMEMNUM);
    params.insert(QStringLiteral("POSTOP"), iGeometry.top());
    params.insert(QStringLiteral("POSLEF"), iGeometry.left());
    params.insert(QStringLiteral("POSHEI"), iGeometry.height());
    params.insert(QStringLiteral("POSWID"), iGeometry.width());
    return ExecChange(iTransaction,
                      QStringLiteral("update T_ME00001 set POSTOP = :POSTOP, POSLEF = :POSLEF, POSHEI = :POSHEI, "
                                     "POSWID = :POSWID where MANDAT = :MANDAT and MEMNUM = :MEMNUM"),
                      params);
}

} // namespace kc::organizer

#pragma once
// The rules of the memos (T_ME00001) that the board, its sheets and the memo
// editor share: where a new sheet goes, the colours a sheet is painted in,
// the editor's colour list, and the statements on one memo. Every statement
// runs on the transaction given and commits retaining; values go in as
// parameters.
#include "core/util/LayoutColors.h"

#include <QList>
#include <QRect>
#include <QString>

class IBTransaction;

namespace kc::organizer {

// The colour of a new memo: yellow (red 255, green 255, blue 0).
constexpr TColor MemoNewColor = 65535;
// The size of a new sheet, and the least size of any sheet.
constexpr int MemoNewSize = 100;
constexpr int MemoMinimumSize = 50;

// Top and left of a new memo's sheet when iMEMCNT sheets besides the first
// are on the board (-1 on an empty board): 10 pixels further per sheet,
// starting at 40.
int MemoCascade(int iMEMCNT);

// The colours a sheet is painted in: Base fills the sheet (sky blue for a
// white memo), Dark the title bar (the memo's colour 40 darker).
struct TMemoSheetColors {
    TColor Base = 0;
    TColor Dark = 0;
};
TMemoSheetColors MemoSheetColors(TColor iColor);

// The colours of the editor's list, the last one "Standard".
QList<TColor> MemoColorList();
constexpr TColor MemoStandardColor = 0x80FFFF; // red 255, green 255, blue 128

// The board's condition: the memos of the tenant that belong to the
// database's current user.
QString MemoBoardFilter(int iMANDAT);

// A new memo of the user, dated today, yellow, at the cascade place of
// iMEMCNT with the new size, numbered by P_ME00001N; committed. Returns
// its number.
// iUnconfirmed: the memo of an editor that opened on it, marked unconfirmed
// until the editor ends (DB_Unconfirmed.h).
int InsertMemo(IBTransaction* iTransaction, int iMANDAT, const QString& iSYSUSR, int iMEMCNT,
               bool iUnconfirmed = false);
// Whether the memo still exists.
bool MemoExists(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM);
// Deletes the memo; committed. False when there was no row.
bool DeleteMemo(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM);
// Stores a sheet's place and size (top, left, height, width); committed.
// False when there was no row.
bool StoreMemoPlace(IBTransaction* iTransaction, int iMANDAT, int iMEMNUM, const QRect& iGeometry);

} // namespace kc::organizer

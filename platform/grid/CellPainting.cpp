/*
 * Keeps one program-wide maker pointer, null at first; the last set wins.
 */
#include "platform/grid/CellPainting.h"

namespace {
TCellPainterMaker g_maker = nullptr;
}

void SetCellPainterMaker(TCellPainterMaker maker) { g_maker = maker; }

TCellPainterMaker CellPainterMaker() { return g_maker; }

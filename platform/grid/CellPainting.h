#pragma once
// Custom-drawn cells: a column may show its values as a tick, a bar or a
// state circle in place of their text (TGridColumn::Painting). The painting
// itself lives in the toolkit, which installs the maker of its delegates when
// it is registered; without a maker such cells show their text.
#include <QString>

class QStyledItemDelegate;

enum class TCellPainting { CheckBox, PercentGraph, BarGraph, CircleGraph };

// Makes the delegate that paints the cells of a column of the painting kind
// and field (the field name may choose a variant, e.g. a bar's negative
// mode); the caller owns it.
using TCellPainterMaker = QStyledItemDelegate* (*)(TCellPainting kind, const QString& fieldName);

void SetCellPainterMaker(TCellPainterMaker maker);
// The installed maker, or null.
TCellPainterMaker CellPainterMaker();

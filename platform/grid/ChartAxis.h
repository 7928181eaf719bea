#pragma once
// Value axes of the charts that show whole numbers (counts of projects,
// contacts or calls, amounts written without decimals): their ticks stand
// on whole numbers, each a different one. An axis whose nice steps are
// halves writes 0, 0,5, 1, 1,5 without decimals as "0 1 1 2"; here it reads
// 0, 1, 2.
class QValueAxis;

// Widens the axis' range to whole steps (1, 2 or 5 times a power of ten)
// that take at most maxTicks ticks, sets the ticks on them and writes the
// labels without decimals. The range only grows: the room that the caller
// left above the highest bar stays.
void SetWholeNumberTicks(QValueAxis* axis, int maxTicks = 11);

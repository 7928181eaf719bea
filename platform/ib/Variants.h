#pragma once
// Kinds of values as the program tells them apart.
#include <QVariant>

// A whole number of any width (int, long, short, char types).
bool IsWholeNumber(const QVariant& v);
// A floating-point number (double, float).
bool IsFloatNumber(const QVariant& v);

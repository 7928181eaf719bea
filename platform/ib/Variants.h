#pragma once
// Kinds of values as the program tells them apart.
#include <QVariant>

// A whole number of any width (int, long, short, char types).
bool IsWholeNumber(const QVariant& v);
// A number with a fraction: floating point (double, float) or fixed point
// (IBScaled, as the database gives its scaled numbers).
bool IsFloatNumber(const QVariant& v);

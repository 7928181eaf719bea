#pragma once
// How numbers are shown: the format text and the factor of each kind, values
// and texts in a kind, and the display format of numeric fields.
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class TField;

// How numbers are shown.
enum DisplayFormat { dfNormal_0, dfNormal_1, dfNormal_2, dfThousand_0, dfThousand_1 };

namespace Layout {

// The kind's format text followed by the suffix.
QString GetDisplayFormat(DisplayFormat iDisplayFormat, const QString& iSuffix = QString());
// 1000 for the thousand kinds, else 1.
int GetDisplayFormatFactor(DisplayFormat iDisplayFormat);
// Null stays null; the thousand kinds divide by 1000.
QVariant DisplayFormatValue(const QVariant& iValue, DisplayFormat iDisplayFormat);
// Null stays null; otherwise the text in the kind's format with the
// locale's separators.
QVariant DisplayFormatText(const QVariant& iValue, DisplayFormat iDisplayFormat);
void DisplayFormatField(TField* iField, DisplayFormat iDisplayFormat, const QString& iSuffix = QString());
// Every integer, float or BCD field whose name contains one of the texts.
void DisplayFormatTable(TDataSet* iDataSet, DisplayFormat iDisplayFormat, const QStringList& iFields);

} // namespace Layout

/*
 * Splits the display of a number into a format text and a factor. The format text only groups
 * digits and fixes the decimals; dividing by 1000 for the thousand kinds is done by
 * DisplayFormatValue and DisplayFormatText, not by the format set on a field.
 */
#include "core/layout/DisplayFormats.h"

#include "core/util/Global_Functions.h"
#include "platform/ib/DataSet.h"

#include <QLocale>

namespace Layout {

QString GetDisplayFormat(DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    QString format;
    switch (iDisplayFormat) {
    // The thousand kinds share the patterns of the normal kinds because their scaling is not part
    // of the pattern.
    case dfNormal_0:
    case dfThousand_0: format = QStringLiteral("#,###,##0"); break;
    case dfNormal_1:
    case dfThousand_1: format = QStringLiteral("#,###,##0.0"); break;
    case dfNormal_2: format = QStringLiteral("#,###,##0.00"); break;
    }
    return format + iSuffix;
}

int GetDisplayFormatFactor(DisplayFormat iDisplayFormat)
{
    return iDisplayFormat == dfThousand_0 || iDisplayFormat == dfThousand_1 ? 1000 : 1;
}

QVariant DisplayFormatValue(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    if (iValue.isNull())
        return QVariant();
    // 12500 becomes 12.5 as a double; with factor 1 the value is returned unchanged and keeps its
    // type.
    if (GetDisplayFormatFactor(iDisplayFormat) != 1)
        return iValue.toDouble() / GetDisplayFormatFactor(iDisplayFormat);
    return iValue;
}

QVariant DisplayFormatText(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    if (iValue.isNull())
        return QVariant();
    const int decimals = iDisplayFormat == dfNormal_2 ? 2 : iDisplayFormat == dfNormal_1 || iDisplayFormat == dfThousand_1 ? 1 : 0;
    // For dfThousand_1, 12500 gives 12.5 with one decimal, shown as "12,5" under a German locale.
    const double value = iValue.toDouble() / GetDisplayFormatFactor(iDisplayFormat);
    // "#,###,##0" with the decimals: grouped, fixed decimals.
    return QLocale().toString(value, 'f', decimals);
}

void DisplayFormatField(TField* iField, DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    if (iField)
        iField->DisplayFormat = GetDisplayFormat(iDisplayFormat, iSuffix);
}

void DisplayFormatTable(TDataSet* iDataSet, DisplayFormat iDisplayFormat, const QStringList& iFields)
{
    if (!iDataSet)
        return;
    // Controls are held off so that they need not react to each changed field.
    iDataSet->DisableControls();
    for (TField* field : iDataSet->Fields())
        if (IsNumericFieldType(field->DataType) && ContainsAnyOf(field->FieldName, iFields))
            DisplayFormatField(field, iDisplayFormat);
    iDataSet->EnableControls();
}

} // namespace Layout

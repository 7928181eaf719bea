/*
 * Fills combo boxes with items that carry a picture, a caption and the value as item data. Each
 * loader clears the box first and blocks its signals until it returns, so code listening to the
 * box sees neither the clearing nor the new items. The type of the item data differs by loader
 * (text, int or uint), and searches by data have to use the matching one.
 */
#include "core/layout/ComboBoxLists.h"

#include "core/language/Translation.h"
#include "core/layout/ColorNames.h"
#include "platform/ib/DataSet.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>

#include <functional>
#include <memory>

namespace Layout {

namespace {

QIcon IconOf(const QList<QPixmap>& images, int index)
{
    // An index outside the list, such as the -1 passed for "no picture", gives an empty icon
    // instead of an out-of-range access.
    return index >= 0 && index < images.size() ? QIcon(images.at(index)) : QIcon();
}

QIcon ColorSwatch(TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ColorToQColor(color));
    return QIcon(pixmap);
}

void AddColors(QComboBox* combo, const QList<TColorEntry>& colors)
{
    for (const TColorEntry& entry : colors)
        combo->addItem(ColorSwatch(entry.Color), entry.Caption, uint(entry.Color));
}

} // namespace

void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList, TDataSet* iDataSet,
                           const QString& iFieldValue, const QString& iFieldDescription,
                           const QString& iFieldImageIndex, const QString& iNullValue,
                           const QString& iNullDescription, int iNullImageIndex)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    // Remembered before the loop below moves the dataset through its records.
    const int recNo = iDataSet->RecNo();
    iDataSet->DisableControls();
    // The dataset returns to its record on every path.
    const std::unique_ptr<TDataSet, std::function<void(TDataSet*)>> restore(iDataSet, [recNo](TDataSet* ds) {
        // This deleter does not free the dataset. It moves back to the remembered record while
        // controls are still disabled and enables them last, so bound controls do not follow the
        // move. A record number of 0 or less is not restored.
        if (recNo > 0)
            ds->SetRecNo(recNo);
        ds->EnableControls();
    });
    // The description alone decides whether there is a null item; an empty iNullValue is stored as
    // an invalid QVariant, not as an empty text.
    if (!iNullDescription.isEmpty())
        iImageCombo->addItem(IconOf(iImageList, iNullImageIndex), iNullDescription,
                             iNullValue.isEmpty() ? QVariant() : QVariant(iNullValue));
    TField* value = iDataSet->FieldByName(iFieldValue);
    TField* description = iDataSet->FieldByName(iFieldDescription);
    TField* image = iFieldImageIndex.isEmpty() ? nullptr : iDataSet->FieldByName(iFieldImageIndex);
    // Values are stored as text even when the field is a number, so a record with value 3 is found
    // under "3".
    for (iDataSet->First(); !iDataSet->Eof(); iDataSet->Next())
        iImageCombo->addItem(IconOf(iImageList, image ? image->AsInteger() : -1), description->AsString(),
                             value->AsString());
}

void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList, const QString& iDescription)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    // The pictures at their own size: a row of five stars squeezed into
    // the default 16 pixels reads as "-----".
    if (!iImageList.isEmpty())
        iImageCombo->setIconSize(iImageList.first().deviceIndependentSize().toSize().expandedTo(iImageCombo->iconSize()));
    // The value is the picture's index as an int; with the description "Stufe" the third picture
    // is captioned "Stufe 2", and without one the caption stays empty.
    for (int i = 0; i < iImageList.size(); ++i)
        iImageCombo->addItem(QIcon(iImageList.at(i)),
                             iDescription.isEmpty() ? QString() : iDescription + QLatin1Char(' ') + QString::number(i), i);
}

void LoadGridImageComboBoxCircleGraph(QComboBox* iImageCombo, const QList<QPixmap>& iCircles)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    const QStringList signs = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("?")};
    // The order of the signs must match the order of the circles, as both are taken by the same
    // index.
    for (int i = 0; i < signs.size(); ++i) {
        iImageCombo->addItem(IconOf(iCircles, i), QString(), signs.at(i));
        iImageCombo->setItemData(i, signs.at(i), Qt::ToolTipRole);
    }
}

void SetColorComboBox(QComboBox* iColorComboBox)
{
    if (!iColorComboBox)
        return;
    // An editor bound to a field writes nothing while its list is filled.
    const QSignalBlocker blocker(iColorComboBox);
    iColorComboBox->clear();
    iColorComboBox->setMaxVisibleItems(20);
    iColorComboBox->addItem(TranslateText(QStringLiteral("Standard")), uint(clNone));
    AddColors(iColorComboBox, CustomColors());
    // The separator takes up an index of its own: "Standard" is item 0, the eleven custom colours
    // are 1 to 11, the separator is 12 and the cube starts at 13. Some colours, such as black,
    // occur both as a named entry and in the cube.
    iColorComboBox->insertSeparator(iColorComboBox->count());
    AddColors(iColorComboBox, ColorCube());
}

} // namespace Layout

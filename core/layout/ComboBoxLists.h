#pragma once
// The items of image combo boxes (from a dataset, from a picture list, the
// four state signs) and of colour combo boxes. An image combo box's item data
// is the value, a colour combo box's the TColor.
#include <QList>

class QComboBox;
class QPixmap;
class QString;
class TDataSet;

namespace Layout {

// One item per record: value, description and, with the field's name, the
// picture; first a null item when its description is given. The dataset
// returns to its record.
void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList, TDataSet* iDataSet,
                           const QString& iFieldValue, const QString& iFieldDescription,
                           const QString& iFieldImageIndex, const QString& iNullValue,
                           const QString& iNullDescription, int iNullImageIndex);
// One item per picture, values 0, 1, 2 ...; descriptions iDescription + " " + n.
void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList, const QString& iDescription);
// The four state signs "+", "-", "*", "?" with the cell painter's circles,
// descriptions hidden (kept as the items' hints).
void LoadGridImageComboBoxCircleGraph(QComboBox* iImageCombo, const QList<QPixmap>& iCircles);
// "Standard", the named custom colours, then the 216 colours of the cube.
void SetColorComboBox(QComboBox* iColorComboBox);

} // namespace Layout

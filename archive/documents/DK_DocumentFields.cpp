/*
 * Supplies the small widgets that document windows share: filled boxes for priority and rating,
 * and named line edits. Each box row carries its number as item data, and pictures are used only
 * if the layout form has them.
 */
#include "archive/documents/DK_DocumentFields.h"

#include "core/layout/Global_Layout.h"

#include <QComboBox>
#include <QLineEdit>

void FillDocumentPriorityBox(QComboBox* iBox)
{
    // Row order picks the picture, the number is what gets stored: "Normal" is row 2 with value 0.
    static const std::pair<const char*, int> priorities[] = {
        {"Sehr wichtig", 2}, {"Wichtig", 1}, {"Normal", 0}, {"Nicht so wichtig", -1}, {"Unwichtig", -2}};
    const QList<QPixmap>* images = Global_Layout_Form ? &Global_Layout_Form->ImageListPriority : nullptr;
    int image = 0;
    for (const auto& [text, value] : priorities) {
        iBox->addItem(images && image < images->size() ? QIcon(images->at(image)) : QIcon(), QString::fromUtf8(text),
                      value);
        ++image;
    }
}

void FillDocumentRatingBox(QComboBox* iBox)
{
    const QList<QPixmap>* stars = Global_Layout_Form ? &Global_Layout_Form->ImageListStars : nullptr;
    const bool pictures = stars && !stars->isEmpty();
    // Without pictures there are six rows, 0 to 5, shown as asterisks: 3 gives "***".
    const int count = pictures ? int(stars->size()) : 6;
    for (int i = 0; i < count; ++i)
        iBox->addItem(pictures ? QIcon(stars->at(i)) : QIcon(), pictures ? QString() : QString(i, QLatin1Char('*')), i);
}

QLineEdit* NewDocumentLineEdit(QWidget* iParent, const char* iName, bool iReadOnly)
{
    auto* edit = new QLineEdit(iParent);
    edit->setObjectName(QString::fromLatin1(iName));
    edit->setReadOnly(iReadOnly);
    return edit;
}

/*
 * Shows colours as small boxes in a combo box and offers a dialog for choosing one. The combo's
 * item data holds the colour as an unsigned number and is the only place the current choice lives,
 * so Color reads it from there and ShowColorBox searches it. TakeOver copies the choice to
 * SelectedColor, where callers find it after the dialog. The combo functions are free functions,
 * so other forms can use the same boxes.
 */
#include "toolkit/edit/Global_Color.h"
#include "toolkit/ToolkitGlobals.h"
#include "platform/forms/Guard.h"

#include "core/layout/ColorNames.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

TColor SelectedColor = clWhite;
TGlobal_Color_Form* Global_Color_Form = nullptr;

namespace {

const QSize SwatchSize(40, 14);

// The colour of an item as a colour box only, its name kept as its hint.
void ShowAsBox(QComboBox* combo, int index, TColor color)
{
    // The name has to be saved as the hint before the next line empties the text.
    combo->setItemData(index, combo->itemText(index), Qt::ToolTipRole);
    combo->setItemText(index, QString());
    combo->setItemIcon(index, ColorBoxIcon(color));
}

} // namespace

QIcon ColorBoxIcon(TColor iColor)
{
    QPixmap pixmap(SwatchSize);
    pixmap.fill(ColorToQColor(iColor));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges just outside the given size. Taking off 1
    // puts them on column 39 and row 13, the last ones of the 40 by 14 pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

void SetColorBoxComboBox(QComboBox* iCombo, const QVariant& iStandardValue)
{
    iCombo->setIconSize(SwatchSize);
    TGlobal_Layout_Form::SetColorComboBox(iCombo);
    const QSignalBlocker blocker(iCombo);
    // The first item stands for the caller's standard value, whatever that is, and is shown white.
    iCombo->setItemData(0, iStandardValue);
    ShowAsBox(iCombo, 0, clWhite);
    for (int i = 1; i < iCombo->count(); ++i)
        if (iCombo->itemData(i).isValid())
            ShowAsBox(iCombo, i, TColor(iCombo->itemData(i).toUInt()));
}

int ShowColorBox(QComboBox* iCombo, TColor iColor)
{
    // The first match wins. In this dialog the first item holds white, so white selects it even if
    // a named white follows.
    int index = iCombo->findData(uint(iColor));
    if (index < 0) {
        // A further colour joins the list behind the named ones.
        index = iCombo->count();
        // Stored as uint like the search key above, so showing the same colour again finds this
        // item instead of adding a second one.
        iCombo->addItem(Layout::GetColorCaption(iColor, true, true), uint(iColor));
        ShowAsBox(iCombo, index, iColor);
    }
    iCombo->setCurrentIndex(index);
    return index;
}

TGlobal_Color_Form::TGlobal_Color_Form(QWidget* parent) : TValueDialog(QStringLiteral("Global_Color_Form"), parent)
{
    setWindowTitle(QStringLiteral("Farbe"));
    LabelColor = new QLabel(QStringLiteral("Farbe"), this);
    LabelColor->setObjectName(QStringLiteral("LabelColor"));
    EditColor = new QComboBox(this);
    EditColor->setObjectName(QStringLiteral("EditColor"));
    EditColorDialog = new QToolButton(this);
    EditColorDialog->setObjectName(QStringLiteral("EditColorDialog"));
    EditColorDialog->setText(QStringLiteral("..."));
    EditColorDialog->setToolTip(TranslateText(QStringLiteral("Weitere Farben")));
    connect(EditColorDialog, &QToolButton::clicked, this, Guarded(this, &TGlobal_Color_Form::ColorDialogClick));
    LabelColor->setBuddy(EditColor);
    auto* row = new QHBoxLayout;
    row->addWidget(LabelColor);
    row->addWidget(EditColor, 1);
    row->addWidget(EditColorDialog);
    Body()->addLayout(row);

    // The first item, "Standard", is white here.
    SetColorBoxComboBox(EditColor, uint(clWhite));
    FinishCreation();
    FixSize(220);
    CentreOnScreen();
}

TGlobal_Color_Form::~TGlobal_Color_Form()
{
    // The global may point to another instance by now, which must stay reachable.
    if (Global_Color_Form == this)
        Global_Color_Form = nullptr;
}

void TGlobal_Color_Form::LoadColor(TColor iColor) { LoadColor(QString(), iColor); }

void TGlobal_Color_Form::LoadColor(const QString& iFormCaption, TColor iColor)
{
    SetCaptionIfGiven(iFormCaption);
    ShowColor(iColor);
}

TColor TGlobal_Color_Form::Color() const
{
    const QVariant data = EditColor->currentData();
    // With no item selected, or one without data, the answer is white.
    return data.isValid() ? TColor(data.toUInt()) : clWhite;
}

void TGlobal_Color_Form::ShowColor(TColor iColor) { ShowColorBox(EditColor, iColor); }

void TGlobal_Color_Form::ColorDialogClick()
{
    QColor color = ColorToQColor(Color());
    // The colour goes in as the preset and comes back as the choice; when ChooseColor returns
    // false the combo stays as it was.
    if (ChooseColor(color, this))
        ShowColor(ColorFromQColor(color));
}

void TGlobal_Color_Form::TakeOver() { SelectedColor = Color(); }

// --- start values ------------------------------------------------------------

namespace {
// Has to stand below SelectedColor: globals of one source file are initialised in order, so the
// variable already holds white here.
const kc::platform::TStartValues ColorStartValues(SelectedColor);
}

void kc::toolkit::ResetColorGlobals() { ColorStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset while the program's globals
// are being set up.
const bool ColorResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetColorGlobals);
}

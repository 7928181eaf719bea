/*
 * Edits a working copy of the card's settings, held in the input widgets and m_color. The
 * constructor copies the designer's state, the colour and "Extras" actions change only that copy,
 * and TakeOver writes it back to the designer. Colours travel as numbers, and SetColor keeps the
 * number and the coloured button in step. m_designer is used without a null check, so the dialog
 * needs a living designer for its whole life.
 */
#include "addresses/attributes/Global_AttributeCardProperties.h"

#include "addresses/attributes/Global_AttributeCardEdit.h"
#include "core/util/Global_Input.h"
#include "platform/design/DesignGeometry.h"
#include "platform/design/DesignSurface.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The spin box clamps what it is given: a card 80 points high is offered as 100, one 12000 wide as
// 10000. Sizes between the steps are kept, so 250 is valid and one step up gives 350.
QSpinBox* NewSizeBox(QWidget* iParent, const QString& iName)
{
    auto* box = new QSpinBox(iParent);
    box->setObjectName(iName);
    box->setRange(100, 10000);
    box->setSingleStep(100);
    return box;
}

// The row takes the box's former parent and becomes the new parent of the box, so the form layout
// gets a single widget per field while the caller's pointer to the box stays valid.
QWidget* WithUnit(QWidget* iBox)
{
    auto* row = new QWidget(iBox->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    iBox->setParent(row);
    layout->addWidget(iBox);
    layout->addWidget(new QLabel(QStringLiteral("Punkte"), row));
    layout->addStretch(1);
    return row;
}

} // namespace

TGlobal_AttributeCardProperties_Form::TGlobal_AttributeCardProperties_Form(TGlobal_AttributeCardEdit_Form* iDesigner)
    : TValueDialog(QStringLiteral("Global_AttributeCardProperties_Form"), iDesigner), m_designer(iDesigner)
{
    setWindowTitle(QStringLiteral("Eigenschaften"));
    auto* card = new QGroupBox(QStringLiteral("Karte"), this);
    auto* cardLayout = new QFormLayout(card);
    EditFORTXT = new QLineEdit(card);
    EditFORTXT->setObjectName(QStringLiteral("EditFORTXT"));
    EditFORTXT->setMaxLength(50);
    EditHeight = NewSizeBox(card, QStringLiteral("EditHeight"));
    EditWidth = NewSizeBox(card, QStringLiteral("EditWidth"));
    cardLayout->addRow(QStringLiteral("Bezeichnung"), EditFORTXT);
    cardLayout->addRow(QStringLiteral("Höhe"), WithUnit(EditHeight));
    cardLayout->addRow(QStringLiteral("Breite"), WithUnit(EditWidth));
    Body()->addWidget(card);

    auto* look = new QGroupBox(QStringLiteral("Darstellung"), this);
    auto* lookLayout = new QFormLayout(look);
    EditFORCOL = new QToolButton(look);
    EditFORCOL->setObjectName(QStringLiteral("EditFORCOL"));
    EditFORCOL->setText(QStringLiteral("Klicken Sie hier"));
    EditFORCOL->setAutoFillBackground(true);
    EditFORCOL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(EditFORCOL, &QToolButton::clicked, this, Guarded(this, &TGlobal_AttributeCardProperties_Form::ChooseColorClick));
    CheckGRACTI = new QCheckBox(QStringLiteral("Am Raster ausrichten"), look);
    CheckGRACTI->setObjectName(QStringLiteral("CheckGRACTI"));
    CheckISACTI = new QCheckBox(QStringLiteral("Karte ist aktiv"), look);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
    lookLayout->addRow(QStringLiteral("Farbe"), EditFORCOL);
    lookLayout->addRow(CheckGRACTI);
    lookLayout->addRow(CheckISACTI);
    Body()->addWidget(look);

    PopupExtras = AddExtrasButton(&BitBtnExtras);
    PopupExtras->addAction(QStringLiteral("Grösse optimieren"), this, &TGlobal_AttributeCardProperties_Form::OptimizeSize);
    PopupExtras->addSeparator();
    PopupExtras->addAction(QStringLiteral("Farbe zurücksetzen"), this, &TGlobal_AttributeCardProperties_Form::ResetColor);

    EditFORTXT->setText(m_designer->iFORTXT);
    EditHeight->setValue(m_designer->PanelCard->height());
    EditWidth->setValue(m_designer->PanelCard->width());
    // Needs EditFORCOL to exist, since SetColor repaints it.
    SetColor(m_designer->iFORCOL);
    CheckISACTI->setChecked(m_designer->iISACTI);
    CheckGRACTI->setChecked(m_designer->iGRACTI);
    FinishCreation();
    FixSize(300);
}

TGlobal_AttributeCardProperties_Form::~TGlobal_AttributeCardProperties_Form() = default;

void TGlobal_AttributeCardProperties_Form::SetColor(int iColor)
{
    m_color = iColor;
    QPalette palette = EditFORCOL->palette();
    // Both palette roles get the colour, so it shows whether the button face or the filled
    // background is drawn from the palette.
    palette.setColor(QPalette::Button, Attributes::ColorOfNumber(iColor));
    palette.setColor(QPalette::Window, Attributes::ColorOfNumber(iColor));
    EditFORCOL->setPalette(palette);
}

void TGlobal_AttributeCardProperties_Form::ChooseColorClick()
{
    // The picker starts on the current colour and hands its choice back in the same variable; when
    // it returns false, m_color stays unchanged.
    QColor color = Attributes::ColorOfNumber(m_color);
    if (ChooseColor(color, this))
        SetColor(Attributes::NumberOfColor(color));
}

void TGlobal_AttributeCardProperties_Form::OptimizeSize()
{
    QList<QRect> objects;
    // Only the rectangles are read. The result goes into the spin boxes, which clamp it (a
    // computed height of 40 becomes 100); the card itself is resized in TakeOver. Without a result
    // both boxes keep their values.
    for (const QWidget* object : m_designer->PanelCard->Objects())
        objects << object->geometry();
    if (const std::optional<QSize> size = Design::OptimizedCardSize(objects)) {
        EditHeight->setValue(size->height());
        EditWidth->setValue(size->width());
    }
}

void TGlobal_AttributeCardProperties_Form::ResetColor() { SetColor(Attributes::clBtnFace); }

void TGlobal_AttributeCardProperties_Form::TakeOver()
{
    m_designer->iFORTXT = EditFORTXT->text();
    // resize takes the width first, although the dialog lists the height first.
    m_designer->PanelCard->resize(EditWidth->value(), EditHeight->value());
    // Colour and grid alignment go through the designer's own methods, unlike the description and
    // the active flag, which are plain assignments.
    m_designer->SetCardColor(m_color);
    m_designer->iISACTI = CheckISACTI->isChecked();
    m_designer->SetGridAlignment(CheckGRACTI->isChecked());
}

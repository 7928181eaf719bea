/*
 * Edits the look and the field binding of one card object. LoadObject fills the controls from the
 * object and enables those that its kind uses; TakeOver writes them back into the same object,
 * with ApplyFont doing the font part. The object is changed only in memory here, and the designer
 * stores it when the card is saved. LoadObject has to run before the dialog is shown, since it
 * sets the object that the other methods work on.
 */
#include "addresses/attributes/Global_AttributeCardObject.h"

#include "addresses/attributes/AttributeCards.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_Attribute.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "toolkit/edit/Global_Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

// Kept as text so that the combo box can take the list as it is and LoadObject can look up a size
// by its digits.
const QStringList FontSizes = {"8", "9", "10", "12", "14", "16", "18", "20", "22", "24"};

} // namespace

TGlobal_AttributeCardObject_Form::TGlobal_AttributeCardObject_Form(QWidget* parent)
    : TValueDialog(QStringLiteral("Global_AttributeCardObject_Form"), parent)
{
    setWindowTitle(QStringLiteral("Felder"));
    auto* look = new QGroupBox(QStringLiteral("Darstellung"), this);
    auto* lookLayout = new QFormLayout(look);
    EditCAPTIO = new QLineEdit(look);
    EditCAPTIO->setObjectName(QStringLiteral("EditCAPTIO"));
    EditCAPTIO->setMaxLength(50);
    EditOBJCOL = new QComboBox(look);
    lookLayout->addRow(QStringLiteral("Bezeichnung"), EditCAPTIO);
    lookLayout->addRow(QStringLiteral("Farbe"), ColorRow(EditOBJCOL, QStringLiteral("EditOBJCOL")));
    Body()->addWidget(look);

    auto* font = new QGroupBox(QStringLiteral("Zeichen"), this);
    auto* fontLayout = new QFormLayout(font);
    EditFNTNAM = new QFontComboBox(font);
    EditFNTNAM->setObjectName(QStringLiteral("EditFNTNAM"));
    EditFNTSIZ = new QComboBox(font);
    EditFNTSIZ->setObjectName(QStringLiteral("EditFNTSIZ"));
    EditFNTSIZ->setEditable(false);
    EditFNTSIZ->addItems(FontSizes);
    EditFNTCOL = new QComboBox(font);
    CheckFNTBLD = new QCheckBox(QStringLiteral("Fett"), font);
    CheckFNTBLD->setObjectName(QStringLiteral("CheckFNTBLD"));
    CheckFNTUNL = new QCheckBox(QStringLiteral("Unterstrichen"), font);
    CheckFNTUNL->setObjectName(QStringLiteral("CheckFNTUNL"));
    fontLayout->addRow(QStringLiteral("Zeichensatz"), EditFNTNAM);
    fontLayout->addRow(QStringLiteral("Grösse"), EditFNTSIZ);
    fontLayout->addRow(QStringLiteral("Farbe"), ColorRow(EditFNTCOL, QStringLiteral("EditFNTCOL")));
    fontLayout->addRow(CheckFNTBLD);
    fontLayout->addRow(CheckFNTUNL);
    Body()->addWidget(font);

    auto* data = new QGroupBox(QStringLiteral("Datenbank"), this);
    auto* dataLayout = new QFormLayout(data);
    EditFLDNAM = new QComboBox(data);
    EditFLDNAM->setObjectName(QStringLiteral("EditFLDNAM"));
    // The tree view serves as the drop-down list because it can show two columns side by side, the
    // field text and its group. Its minimum width of 300 matches the 200 and 100 pixels given to
    // the sections below.
    auto* list = new QTreeView(EditFLDNAM);
    list->setRootIsDecorated(false);
    list->setMinimumWidth(300);
    EditFLDNAM->setView(list);
    auto* model = new QStandardItemModel(0, 2, EditFLDNAM);
    model->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Gruppe")});
    EditFLDNAM->setModel(model);
    // The sections exist only once the model with its two columns is set, so the widths come after
    // setModel.
    list->header()->resizeSection(0, 200);
    list->header()->resizeSection(1, 100);
    dataLayout->addRow(QStringLiteral("Feld"), EditFLDNAM);
    Body()->addWidget(data);

    EnterPressesOK = false;
    FinishCreation();
    FixSize(360);
}

TGlobal_AttributeCardObject_Form::~TGlobal_AttributeCardObject_Form() = default;

// Moves the combo box into a row widget together with a "..." button. LoadObject enables or
// disables both at once through the combo's parentWidget(), so the combo has to stay a direct
// child of the row.
QWidget* TGlobal_AttributeCardObject_Form::ColorRow(QComboBox* iCombo, const QString& iName)
{
    iCombo->setObjectName(iName);
    auto* row = new QWidget(iCombo->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    iCombo->setParent(row);
    layout->addWidget(iCombo, 1);
    // Further colours through the colour picker.
    auto* more = new QToolButton(row);
    more->setObjectName(iName + QStringLiteral("Dialog"));
    more->setText(QStringLiteral("..."));
    layout->addWidget(more);
    connect(more, &QToolButton::clicked, this, Guarded([this, iCombo] {
        QColor color = Attributes::ColorOfNumber(ChosenColor(iCombo));
        // When ChooseColor returns false, the combo box keeps its colour.
        if (ChooseColor(color, this))
            ShowColorBox(iCombo, TColor(Attributes::NumberOfColor(color)));
    }));
    return row;
}

// The item data is read as unsigned and cast, so a number above 2147483647 becomes the negative
// int with the same bits. Without a current item the result is 0.
int TGlobal_AttributeCardObject_Form::ChosenColor(const QComboBox* iCombo) const
{
    return int(iCombo->currentData().toUInt());
}

void TGlobal_AttributeCardObject_Form::LoadObject(TAttributeObject* iObject)
{
    iActiveObject = iObject;
    const ObjectType type = iObject->Type();
    // The colour lists are filled first, with a default that depends on the kind, black for a line
    // and the window colour otherwise; ShowColorBox then shows the object's own colours.
    SetColorBoxComboBox(EditOBJCOL, uint(type == ObjectType::otLine ? Attributes::clBlack : Attributes::clWindow));
    SetColorBoxComboBox(EditFNTCOL, uint(Attributes::clWindowText));
    ShowColorBox(EditOBJCOL, TColor(iObject->Color()));
    ShowColorBox(EditFNTCOL, TColor(iObject->FontColor()));
    if (!iObject->FontName().isEmpty())
        EditFNTNAM->setCurrentFont(QFont(iObject->FontName()));
    // Size 12 is found at index 3; 0 or a size missing from the list, such as 11, gives -1.
    // ApplyFont writes a size only from index 0 upwards, so such an object keeps its size on OK.
    const int size = FontSizes.indexOf(QString::number(iObject->FontSize()));
    // The default size (0) shows no size and stays the default.
    EditFNTSIZ->setCurrentIndex(size);
    // Reset and connected only after setCurrentFont above, so that showing the object's font does
    // not count as the user choosing one.
    m_fontNameChosen = false;
    connect(EditFNTNAM, &QFontComboBox::currentFontChanged, this, [this] { m_fontNameChosen = true; });
    CheckFNTBLD->setChecked(iObject->FontBold());
    CheckFNTUNL->setChecked(iObject->FontUnderline());
    if (type == ObjectType::otLabel || type == ObjectType::otRadio)
        EditCAPTIO->setText(iObject->Caption());

    auto* model = static_cast<QStandardItemModel*>(EditFLDNAM->model());
    model->removeRows(0, model->rowCount());
    for (const Attributes::TFieldChoice& field :
         Attributes::FieldsForObject(MainConnector.Transaction, CurrentMANDAT, ActiveAttribute.RefType, type)) {
        auto* text = new QStandardItem(field.FLDTXT);
        // The visible text is only for reading; the field name in the user data is what the object
        // stores, and both findData below and TakeOver work with it.
        text->setData(field.FLDNAM, Qt::UserRole);
        model->appendRow({text, new QStandardItem(field.FLDGRP)});
    }
    // A field that is not offered for this kind gives -1 and an empty selection, for which
    // TakeOver writes an empty field name.
    EditFLDNAM->setCurrentIndex(EditFLDNAM->findData(iObject->Field(), Qt::UserRole));

    // The enabled controls follow what TakeOver reads for the kind: a label has a caption and a
    // font but no colour of its own, a line has nothing but its colour.
    const bool isLabel = type == ObjectType::otLabel;
    const bool isLine = type == ObjectType::otLine;
    EditCAPTIO->setEnabled(isLabel || type == ObjectType::otRadio);
    EditOBJCOL->parentWidget()->setEnabled(!isLabel);
    for (QWidget* w : {static_cast<QWidget*>(EditFNTNAM), static_cast<QWidget*>(EditFNTSIZ),
                       EditFNTCOL->parentWidget(), static_cast<QWidget*>(CheckFNTBLD),
                       static_cast<QWidget*>(CheckFNTUNL)})
        w->setEnabled(!isLine);
    EditFLDNAM->setEnabled(IsDataObjectType(type));
}

void TGlobal_AttributeCardObject_Form::ApplyFont()
{
    // An object with the default font keeps it until a font is chosen.
    if (m_fontNameChosen || !iActiveObject->FontName().isEmpty())
        iActiveObject->SetFontName(EditFNTNAM->currentFont().family());
    if (EditFNTSIZ->currentIndex() >= 0)
        iActiveObject->SetFontSize(EditFNTSIZ->currentText().toInt());
    // Colour, bold and underline are written each time; unlike name and size, they have no default
    // state to preserve here.
    iActiveObject->SetFontColor(ChosenColor(EditFNTCOL));
    iActiveObject->SetFontBold(CheckFNTBLD->isChecked());
    iActiveObject->SetFontUnderline(CheckFNTUNL->isChecked());
}

// Writes only the properties that belong to the kind, so whatever stands in a disabled control
// does not reach the object. A picture takes nothing from this dialog.
void TGlobal_AttributeCardObject_Form::TakeOver()
{
    if (!iActiveObject)
        return;
    const ObjectType type = iActiveObject->Type();
    switch (type) {
    case ObjectType::otLabel:
        iActiveObject->SetCaption(EditCAPTIO->text());
        ApplyFont();
        break;
    case ObjectType::otLine: iActiveObject->SetColor(ChosenColor(EditOBJCOL)); break;
    case ObjectType::otPict: break;
    case ObjectType::otText:
    case ObjectType::otDate:
    case ObjectType::otRadio:
    case ObjectType::otCombo:
    case ObjectType::otCheck:
        iActiveObject->SetField(EditFLDNAM->currentIndex() >= 0 ? EditFLDNAM->currentData(Qt::UserRole).toString()
                                                                 : QString());
        if (type == ObjectType::otRadio)
            iActiveObject->SetCaption(EditCAPTIO->text());
        iActiveObject->SetColor(ChosenColor(EditOBJCOL));
        ApplyFont();
        // Comes last, so that the items are loaded for the newly set field and after colour and
        // font are in place.
        if (type == ObjectType::otRadio || type == ObjectType::otCheck)
            Global_Attribute_Form->LoadItems(iActiveObject);
        break;
    }
}

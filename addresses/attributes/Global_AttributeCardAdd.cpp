/*
 * Asks for the description of a new attribute card and hands it to AddAttributeCard for the active
 * attribute set. OKClick calls ModalOK only after the card has been added, so a refused
 * description leaves the dialog open.
 */
#include "addresses/attributes/Global_AttributeCardAdd.h"

#include "addresses/attributes/AttributeCards.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/Tenant.h"

#include <QFormLayout>
#include <QLineEdit>

TGlobal_AttributeCardAdd_Form::TGlobal_AttributeCardAdd_Form(QWidget* parent)
    : TValueDialog(QStringLiteral("Global_AttributeCardAdd_Form"), parent)
{
    setWindowTitle(QStringLiteral("Neue Karte"));
    auto* form = new QFormLayout;
    EditFORTXT = new QLineEdit(this);
    EditFORTXT->setObjectName(QStringLiteral("EditFORTXT"));
    EditFORTXT->setMaxLength(50);
    form->addRow(QStringLiteral("Bezeichnung"), EditFORTXT);
    Body()->addLayout(form);
    F8PressesOK = false;
    FinishCreation();
    FixSize(320);
}

TGlobal_AttributeCardAdd_Form::~TGlobal_AttributeCardAdd_Form() = default;

void TGlobal_AttributeCardAdd_Form::OKClick()
{
    const QString text = EditFORTXT->text();
    if (text.trimmed().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        return;
    }
    // The text is passed on untrimmed: trimming only serves the emptiness test, so " A" keeps its
    // leading blank.
    Attributes::AddAttributeCard(ActiveAttribute.TabForms, CurrentMANDAT, ActiveAttribute.RefType, text);
    ModalOK();
}

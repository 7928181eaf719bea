/*
 * Builds the tool window that searches the loaded translation table for doubled source texts. A
 * click on the button hands LanguageTable to DoubledLanguageTexts and puts the result into the
 * memo, one text a line.
 */
#include "core/language/Global_LanguageDouble.h"

#include "core/language/LanguageTools.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include <QPlainTextEdit>
#include <QPushButton>

TGlobal_LanguageDouble_Form* Global_LanguageDouble_Form = nullptr;

TGlobal_LanguageDouble_Form::TGlobal_LanguageDouble_Form(QWidget* parent)
    : TLanguageMemoForm(QStringLiteral("Global_LanguageDouble_Form"), QStringLiteral("Doppelte Übersetzungen"),
                        parent)
{
    Global_LanguageDouble_Form = this;
    ButtonCheck = AddButton(QStringLiteral("ButtonCheck"), QStringLiteral("Prüfen"));
    connect(ButtonCheck, &QPushButton::clicked, this, Guarded(this, &TGlobal_LanguageDouble_Form::ButtonCheckClick));
    FinishCreation();
}

TGlobal_LanguageDouble_Form::~TGlobal_LanguageDouble_Form()
{
    // The pointer may name a newer window by now; it is cleared only while it still names this
    // one.
    if (Global_LanguageDouble_Form == this)
        Global_LanguageDouble_Form = nullptr;
}

void TGlobal_LanguageDouble_Form::ButtonCheckClick()
{
    TWaitCursor wait;
    Memo->clear();
    Memo->setPlainText(DoubledLanguageTexts(LanguageTable).join(QLatin1Char('\n')));
}

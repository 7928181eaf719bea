/*
 * Shows the texts collected in UntranslatedTexts as they stood when the window was built. The
 * constructor alone fills the memo, so texts missed while the window is open appear when it is
 * next created.
 */
#include "core/language/Global_LanguageInfo.h"

#include "core/language/Global_Language.h"
#include "platform/forms/Guard.h"

#include <QPlainTextEdit>
#include <QPushButton>

TGlobal_LanguageInfo_Form* Global_LanguageInfo_Form = nullptr;

TGlobal_LanguageInfo_Form::TGlobal_LanguageInfo_Form(QWidget* parent)
    : TLanguageMemoForm(QStringLiteral("Global_LanguageInfo_Form"),
                        QStringLiteral("Übersetzungsfehler (nicht gefundene Texte)"), parent)
{
    Global_LanguageInfo_Form = this;
    ButtonDelete = AddButton(QStringLiteral("ButtonDelete"), QStringLiteral("Löschen"));
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TGlobal_LanguageInfo_Form::ButtonDeleteClick));
    FinishCreation();
    // The texts carry their tabs and line breaks as "<#9>", "<#13>" and
    // "<#10>": each is one line.
    Memo->setPlainText(UntranslatedTexts.join(QLatin1Char('\n')));
}

TGlobal_LanguageInfo_Form::~TGlobal_LanguageInfo_Form()
{
    if (Global_LanguageInfo_Form == this)
        Global_LanguageInfo_Form = nullptr;
}

void TGlobal_LanguageInfo_Form::ButtonDeleteClick()
{
    // List and memo are emptied together so that they agree. A text removed here is collected
    // again at its next miss.
    UntranslatedTexts.clear();
    Memo->clear();
}

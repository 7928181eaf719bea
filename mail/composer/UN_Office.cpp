/*
 * Spell-checks a list of text lines in place: a speller is set up, CheckSpellingLines walks the
 * lines and calls back for unknown words, and messages report errors and completion. The
 * dictionary the speller ends with is kept in the module, so the next check begins with it, even
 * after a cancelled one.
 */
#include "mail/composer/UN_Office.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "mail/composer/EM_Spelling.h"
#include "mail/composer/EM_SpellingDialog.h"

#include "platform/state/GlobalsReset.h"

#include <QApplication>

#include <memory>

TUN_Office_Form* UN_Office_Form = nullptr;

TUN_Office_Form::TUN_Office_Form(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("UN_Office_Form")); }

TUN_Office_Form::~TUN_Office_Form()
{
    // Another instance may be registered by now; its pointer must stay.
    if (UN_Office_Form == this)
        UN_Office_Form = nullptr;
}

bool TUN_Office_Form::CheckWordSpelling(QStringList& iList, QChar iIgnoreChar)
{
    using namespace MailSpelling;
    auto speller = std::make_unique<TSpeller>(Dictionary.isEmpty() ? DefaultDictionary() : Dictionary);
    // The remembered dictionary may no longer load, so the default gets a try before the check is
    // given up.
    if (!speller->IsValid())
        speller = std::make_unique<TSpeller>(DefaultDictionary());
    if (!speller->IsValid()) {
        ShowMessage(TranslateText(QStringLiteral("Für die Rechtschreibprüfung ist kein Wörterbuch installiert.")));
        return false;
    }
    // The question window is made when the first unknown word comes.
    std::unique_ptr<TEM_Spelling_Form> dialog;
    QStringList errors;
    const bool done = CheckSpellingLines(
        speller, iList, iIgnoreChar,
        [&](const TSpellQuestion& q) {
            if (!dialog)
                dialog = std::make_unique<TEM_Spelling_Form>(QApplication::activeWindow());
            return dialog->Ask(q);
        },
        &errors);
    // The question window goes first, so that the messages below do not appear over it.
    dialog.reset();
    Dictionary = speller->Dictionary();
    if (!errors.isEmpty())
        ShowMessage(errors.join(QStringLiteral("\r\n")));
    if (done)
        ShowMessage(TranslateText(QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen.")));
    return done;
}

namespace {
void ResetOfficeGlobals()
{
    // The object is not deleted here, just forgotten.
    UN_Office_Form = nullptr;
    MailSpelling::SetDictionaryFolders({});
}
const bool OfficeResetAdded = kc::platform::AddGlobalsReset("mail", &ResetOfficeGlobals);
} // namespace

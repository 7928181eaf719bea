#pragma once
// The translation of windows and the program's plain message boxes. The
// lookup itself (TranslateText, TranslateFormat) lives in Global_Language.
#include "core/Global_Language.h"

class QWidget;

// Translates the caption of a window and the texts of its menus, actions,
// labels, buttons, group boxes and tool bars.
void TranslateForm(QWidget* form);
// A notice titled with the product name; the caller translates the text.
void ShowMessage(const QString& text);
// A Yes/No question; the caller translates text and title. True for Yes.
bool AskYesNo(const QString& text, const QString& title);

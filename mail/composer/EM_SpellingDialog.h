#pragma once
// The question of the spell check for one unknown word: the line with the
// word marked, the replacement ("Ändern in"), the suggestions and the
// dictionary; "Ändern", "Alle ändern", "Ignorieren", "Alle ignorieren",
// "Hinzufügen" (to the user's own word list) and "Abbrechen" (also Escape).
// Made once per check and asked with Ask for every word; its size is kept
// in "Forms\EM_Spelling_Form".
#include "mail/composer/EM_Spelling.h"
#include "platform/forms/Forms.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class TEM_Spelling_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_Spelling_Form(QWidget* parent = nullptr);
    ~TEM_Spelling_Form() override;

    QTextEdit* MemoLine;
    QLineEdit* EditChange;
    QListWidget* ListSuggestions;
    QComboBox* EditDictionary;
    QPushButton* BitBtnIgnore;
    QPushButton* BitBtnIgnoreAll;
    QPushButton* BitBtnAdd;
    QPushButton* BitBtnChange;
    QPushButton* BitBtnChangeAll;
    QPushButton* BitBtnCancel;

    // Shows the question modally and returns the user's answer.
    MailSpelling::TSpellAnswer Ask(const MailSpelling::TSpellQuestion& iQuestion);

protected:
    void done(int r) override;

private:
    void Answer(MailSpelling::TSpellAction iAction);
    MailSpelling::TSpellAnswer m_answer;
    bool m_loading = false;
};

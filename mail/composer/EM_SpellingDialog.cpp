/*
 * Shows one unknown word at a time and turns the user's click into the answer for the spelling
 * walk. Ask fills the controls from the question, runs the dialog modally and returns m_answer,
 * which Answer or done has set by then. The object can be asked again for the next word. While Ask
 * fills the controls, m_loading keeps their change signals from acting as input of the user.
 */
#include "mail/composer/EM_SpellingDialog.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace MailSpelling;

namespace {
const QString SpellingSection = QStringLiteral("Forms\\EM_Spelling_Form");
}

TEM_Spelling_Form::TEM_Spelling_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_Spelling_Form"));
    setWindowTitle(QStringLiteral("Rechtschreibprüfung"));
    // The size to start with; ReadFormSize at the end of the constructor comes later, so that a
    // stored size can take its place.
    resize(520, 380);
    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* caption) { return new QLabel(QString::fromUtf8(caption), this); };
    MemoLine = new QTextEdit(this);
    MemoLine->setObjectName(QStringLiteral("MemoLine"));
    MemoLine->setReadOnly(true);
    MemoLine->setMaximumHeight(90);
    EditChange = new QLineEdit(this);
    EditChange->setObjectName(QStringLiteral("EditChange"));
    ListSuggestions = new QListWidget(this);
    ListSuggestions->setObjectName(QStringLiteral("ListSuggestions"));
    EditDictionary = new QComboBox(this);
    EditDictionary->setObjectName(QStringLiteral("EditDictionary"));
    // Filled before the change signal is connected below, so the first entry becoming current
    // gives no answer.
    EditDictionary->addItems(AvailableDictionaries());
    const auto button = [this](QPushButton*& b, const char* caption, const char* name) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default and would take Enter while they have the focus.
        // Switched off, Enter stays with the single default button, BitBtnChange.
        b->setAutoDefault(false);
    };
    button(BitBtnIgnore, "Ignorieren", "BitBtnIgnore");
    button(BitBtnIgnoreAll, "Alle ignorieren", "BitBtnIgnoreAll");
    button(BitBtnAdd, "Hinzufügen", "BitBtnAdd");
    button(BitBtnChange, "Ändern", "BitBtnChange");
    button(BitBtnChangeAll, "Alle ändern", "BitBtnChangeAll");
    button(BitBtnCancel, "Abbrechen", "BitBtnCancel");
    BitBtnChange->setDefault(true);

    grid->addWidget(label("Nicht im Wörterbuch:"), 0, 0, 1, 2);
    grid->addWidget(MemoLine, 1, 0);
    auto* top = new QVBoxLayout;
    top->addWidget(BitBtnIgnore);
    top->addWidget(BitBtnIgnoreAll);
    top->addWidget(BitBtnAdd);
    top->addStretch(1);
    grid->addLayout(top, 1, 1);
    grid->addWidget(label("Ändern in:"), 2, 0, 1, 2);
    grid->addWidget(EditChange, 3, 0);
    grid->addWidget(label("Vorschläge:"), 4, 0, 1, 2);
    grid->addWidget(ListSuggestions, 5, 0);
    auto* bottom = new QVBoxLayout;
    bottom->addWidget(BitBtnChange);
    bottom->addWidget(BitBtnChangeAll);
    bottom->addStretch(1);
    grid->addLayout(bottom, 5, 1);
    auto* dictionary = new QHBoxLayout;
    dictionary->addWidget(label("Wörterbuch:"));
    dictionary->addWidget(EditDictionary, 1);
    dictionary->addWidget(BitBtnCancel);
    grid->addLayout(dictionary, 6, 0, 1, 2);
    // Additional height goes to the suggestions.
    grid->setRowStretch(5, 1);

    connect(BitBtnIgnore, &QPushButton::clicked, this, [this] { Answer(TSpellAction::Ignore); });
    connect(BitBtnIgnoreAll, &QPushButton::clicked, this, [this] { Answer(TSpellAction::IgnoreAll); });
    connect(BitBtnAdd, &QPushButton::clicked, this, [this] { Answer(TSpellAction::AddWord); });
    connect(BitBtnChange, &QPushButton::clicked, this, [this] { Answer(TSpellAction::Replace); });
    connect(BitBtnChangeAll, &QPushButton::clicked, this, [this] { Answer(TSpellAction::ReplaceAll); });
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { Answer(TSpellAction::Cancel); });
    // Copies the chosen suggestion into the edit, because Answer takes the replacement from there.
    // The text is empty when the list loses its current row, and the edit then keeps its content.
    connect(ListSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!m_loading && !text.isEmpty())
            EditChange->setText(text);
    });
    connect(ListSuggestions, &QListWidget::itemDoubleClicked, this, [this] { Answer(TSpellAction::Replace); });
    connect(EditDictionary, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (m_loading)
            return;
        // Has to be set before Answer, which fills in the text only for the two replacing actions.
        // The dialog closes with this answer, and the walk tests the same word with the new
        // dictionary.
        m_answer.Text = name;
        Answer(TSpellAction::Dictionary);
    });

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, SpellingSection, true);
    TranslateForm(this);
}

TEM_Spelling_Form::~TEM_Spelling_Form() = default;

TSpellAnswer TEM_Spelling_Form::Ask(const TSpellQuestion& iQuestion)
{
    m_loading = true;
    // The line is shown as HTML, so its three parts are escaped; a "<" in the mail would otherwise
    // be read as markup. For "Das Hus ist" with start 4 and length 3 the parts are "Das ", "Hus"
    // and " ist".
    const QString before = iQuestion.LineText.left(iQuestion.Word.Start).toHtmlEscaped();
    const QString word = iQuestion.Text.toHtmlEscaped();
    const QString after = iQuestion.LineText.mid(iQuestion.Word.Start + iQuestion.Word.Length).toHtmlEscaped();
    MemoLine->setHtml(QStringLiteral("<span style=\"white-space: pre-wrap\">") + before
                      + QStringLiteral("<b><font color=\"red\">") + word + QStringLiteral("</font></b>") + after
                      + QStringLiteral("</span>"));
    ListSuggestions->clear();
    ListSuggestions->addItems(iQuestion.Suggestions);
    // Without suggestions the unknown word itself is offered for editing.
    EditChange->setText(iQuestion.Suggestions.value(0, iQuestion.Text));
    if (!iQuestion.Suggestions.isEmpty())
        ListSuggestions->setCurrentRow(0);
    // Changing the entry sends currentTextChanged; without m_loading that would answer the
    // question before the dialog is even open.
    EditDictionary->setCurrentText(iQuestion.Dictionary);
    m_loading = false;
    // Drops the previous question's answer, including its text; the default action is Cancel.
    m_answer = TSpellAnswer();
    EditChange->setFocus();
    // With the text selected, typing replaces it at once and Enter takes it over.
    EditChange->selectAll();
    exec();
    return m_answer;
}

void TEM_Spelling_Form::Answer(TSpellAction iAction)
{
    m_answer.Action = iAction;
    if (iAction == TSpellAction::Replace || iAction == TSpellAction::ReplaceAll)
        m_answer.Text = EditChange->text();
    // Ends exec through done with the result Accepted, which leaves the action set above
    // unchanged.
    accept();
}

// Both accept and reject arrive here, so the size is stored after each question, not just at the
// end of the check.
void TEM_Spelling_Form::done(int r)
{
    // Closed by Escape or the window's frame: the check ends.
    if (r != QDialog::Accepted)
        m_answer.Action = TSpellAction::Cancel;
    TGlobal_Layout_Form::WriteFormSize(this, SpellingSection, false);
    TDialogForm::done(r);
}

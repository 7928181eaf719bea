/*
 * Places a rich-text editor in the first tab of the archive's record window and moves the text
 * body between the stored RTF and the editor's document. Opening goes through LoadRecord of the
 * base form; the three overrides convert the body in, convert it out or lock the editor. The
 * global editor pointer is shared state: the constructor takes it over and the destructor gives it
 * back, so nested text windows have to close in the reverse order of opening.
 */
#include "archive/texts/TX_TextEdit.h"

#include "core/language/Translation.h"
#include "platform/richtext/RichText.h"
#include "toolkit/richtext/Global_TextEdit.h"

#include <QLayout>
#include <QTextEdit>

#include <stdexcept>

namespace {

const TArchiveBodyTexts TextTexts = {
    "TX_TextEdit_Form",
    {QStringLiteral("Neuer Text"), QStringLiteral("Text ändern"), QStringLiteral("Text speichern?")},
    "Text",
    "Aktuellen Text überschreiben?",
    "Text",
    "Der gespeicherte Text kann nicht gelesen werden (%s). Er wird schreibgeschützt gezeigt und bleibt, wie er "
    "gespeichert ist.",
    "Der Text kann nicht gespeichert werden: %s",
};

} // namespace

TTX_TextEdit_Form::TTX_TextEdit_Form(QWidget* parent) : TArchiveBodyEdit_Form(Archive::TextKind, TextTexts, parent)
{
    TabText = TabBody;
    TabText->setObjectName(QStringLiteral("TabText"));
    // The rich-text window fills the first tab while the window lives.
    m_previousEditor = Global_TextEdit_Form;
    Global_TextEdit_Form = new TGlobal_TextEdit_Form(TabText);
    m_editor = Global_TextEdit_Form;
    TabText->layout()->addWidget(Global_TextEdit_Form);
    Global_TextEdit_Form->show();
    LastDialogResult = DialogResult::OK;
}

TTX_TextEdit_Form::~TTX_TextEdit_Form()
{
    // Both members are QPointers: if the editor is already gone, the delete does nothing, and if
    // the earlier editor is gone, the global becomes null instead of dangling.
    delete m_editor;
    Global_TextEdit_Form = m_previousEditor;
}

bool TTX_TextEdit_Form::LoadTEXNUM(int iTEXNUM) { return LoadTEXNUM(iTEXNUM, QStringLiteral("ALL"), -1); }

bool TTX_TextEdit_Form::LoadTEXNUM(int iTEXNUM, const QString& iREFTYP, int iREFNUM)
{
    return LoadRecord(iTEXNUM, iREFTYP, iREFNUM);
}

void TTX_TextEdit_Form::LoadBody(const QVariant& iBody)
{
    const QString text = iBody.toString();
    // A text cut off or broken would be read only in part.
    if (!RtfComplete(text))
        throw std::runtime_error(TranslateText(QStringLiteral("Der Text ist unvollständig.")).toStdString());
    RtfToDocument(text, m_editor->EditRichEdit->document());
    // Filling the document can mark it as modified; clearing the mark keeps freshly loaded text
    // from counting as a user's change.
    m_editor->EditRichEdit->document()->setModified(false);
}

QVariant TTX_TextEdit_Form::SaveBody() { return DocumentToRtf(m_editor->EditRichEdit->document()); }

void TTX_TextEdit_Form::SetBodyReadOnly() { m_editor->SetReadOnly(); }

int ShowTextEditor(QWidget* iParent, int iTEXNUM, const QString& iREFTYP, int iREFNUM)
{
    TTX_TextEdit_Form editor(iParent);
    if (!editor.LoadTEXNUM(iTEXNUM, iREFTYP, iREFNUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}

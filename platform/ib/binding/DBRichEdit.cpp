/*
 * Moves rich text between the editor and RTF strings, and remembers the last string exchanged. Rtf
 * and SetRtf both leave m_shown holding that string and m_known true; a change of the contents
 * outside SetRtf makes m_known false. Typing thus costs no conversion until someone calls Rtf.
 */
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/richtext/RichText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

TDBRichEdit::TDBRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // contentsChanged also fires while SetRtf fills the document; m_reading tells that from an
    // edit.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_reading)
            m_known = false;
    });
}

QString TDBRichEdit::Rtf() const
{
    m_shown = DocumentToRtf(document());
    m_known = true;
    return m_shown;
}

void TDBRichEdit::SetRtf(const QString& rtf)
{
    // A text that Rtf has just given may come straight back here; rebuilding the document for it
    // would disturb the cursor.
    if (m_known && rtf == m_shown)
        return;
    m_reading = true;
    RtfToDocument(rtf, document());
    m_reading = false;
    document()->setModified(false);
    m_shown = rtf;
    m_known = true;
}

void TDBRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U)) {
        const QTextCharFormat current = currentCharFormat();
        QTextCharFormat f;
        // Any weight above normal counts as bold, so demi-bold (600) goes to normal (400). Only
        // the switched property is set in f, so the merge keeps font family, size and colour.
        if (event->key() == Qt::Key_B)
            f.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        else if (event->key() == Qt::Key_I)
            f.setFontItalic(!current.fontItalic());
        else
            f.setFontUnderline(!current.fontUnderline());
        mergeCurrentCharFormat(f);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TDBRichEdit::insertFromMimeData(const QMimeData* source)
{
    // RTF from other programs comes in through the own reader.
    const QString rtfType = QStringLiteral("text/rtf");
    if (source && source->hasFormat(rtfType) && !source->hasHtml()) {
        QTextDocument pasted;
        RtfToDocument(source->data(rtfType), &pasted);
        textCursor().insertFragment(QTextDocumentFragment(&pasted));
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

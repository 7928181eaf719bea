#include "toolkit/richtext/Global_RichEdit.h"

#include "core/util/Global_Input.h"
#include "platform/richtext/RichText.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

TGlobal_RichEdit_Form* Global_RichEdit_Form = nullptr;

TGlobal_RichEdit_Form::TGlobal_RichEdit_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_RichEdit_Form"));
}

TGlobal_RichEdit_Form::~TGlobal_RichEdit_Form()
{
    if (Global_RichEdit_Form == this)
        Global_RichEdit_Form = nullptr;
}

void TGlobal_RichEdit_Form::DoUndo(QTextEdit* iRichEdit) { iRichEdit->undo(); }
void TGlobal_RichEdit_Form::DoCut(QTextEdit* iRichEdit) { iRichEdit->cut(); }
void TGlobal_RichEdit_Form::DoCopy(QTextEdit* iRichEdit) { iRichEdit->copy(); }
void TGlobal_RichEdit_Form::DoPaste(QTextEdit* iRichEdit) { iRichEdit->paste(); }

void TGlobal_RichEdit_Form::DoClear(QTextEdit* iRichEdit)
{
    if (iRichEdit->isReadOnly())
        return;
    QTextCursor cursor = iRichEdit->textCursor();
    cursor.removeSelectedText();
    iRichEdit->setTextCursor(cursor);
}

QTextCharFormat TGlobal_RichEdit_Form::RichEditCurrentText(QTextEdit* iRichEdit)
{
    const QTextCursor cursor = iRichEdit->textCursor();
    return cursor.hasSelection() ? cursor.charFormat() : iRichEdit->currentCharFormat();
}

void TGlobal_RichEdit_Form::MergeFormat(QTextEdit* iRichEdit, const QTextCharFormat& iFormat)
{
    QTextCursor cursor = iRichEdit->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(iFormat);
    iRichEdit->mergeCurrentCharFormat(iFormat);
}

void TGlobal_RichEdit_Form::SetFont(QTextEdit* iRichEdit)
{
    const QTextCharFormat current = RichEditCurrentText(iRichEdit);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current.font(), iRichEdit->window());
    if (!ok)
        return;
    QTextCharFormat format;
    format.setFont(font);
    MergeFormat(iRichEdit, format);
}

void TGlobal_RichEdit_Form::SetColor(QTextEdit* iRichEdit)
{
    QColor color = RichEditCurrentText(iRichEdit).foreground().color();
    bool ok;
    if (Global_Input_Form) {
        ok = Global_Input_Form->ExecuteColorDialog(color);
    } else {
        const QColor chosen = QColorDialog::getColor(color, iRichEdit->window());
        ok = chosen.isValid();
        color = chosen;
    }
    if (!ok)
        return;
    QTextCharFormat format;
    format.setForeground(color);
    MergeFormat(iRichEdit, format);
}

void TGlobal_RichEdit_Form::SetBold(QTextEdit* iRichEdit)
{
    QTextCharFormat format;
    format.setFontWeight(RichEditCurrentText(iRichEdit).fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    MergeFormat(iRichEdit, format);
}

void TGlobal_RichEdit_Form::SetItalic(QTextEdit* iRichEdit)
{
    QTextCharFormat format;
    format.setFontItalic(!RichEditCurrentText(iRichEdit).fontItalic());
    MergeFormat(iRichEdit, format);
}

void TGlobal_RichEdit_Form::SetUnderline(QTextEdit* iRichEdit)
{
    QTextCharFormat format;
    format.setFontUnderline(!RichEditCurrentText(iRichEdit).fontUnderline());
    MergeFormat(iRichEdit, format);
}

void TGlobal_RichEdit_Form::SetAlign(QTextEdit* iRichEdit, TRichEditAlign iAlign)
{
    switch (iAlign) {
    case TRichEditAlign::Left: iRichEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case TRichEditAlign::Center: iRichEdit->setAlignment(Qt::AlignHCenter); break;
    case TRichEditAlign::Right: iRichEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    }
}

void TGlobal_RichEdit_Form::SetNumbers(QTextEdit* iRichEdit)
{
    QTextCursor cursor = iRichEdit->textCursor();
    if (QTextList* list = cursor.currentList()) {
        const QTextBlock block = cursor.block();
        list->remove(block);
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    } else {
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        cursor.createList(format);
    }
}

QString TGlobal_RichEdit_Form::RichEditToString(QTextEdit* iRichEdit) { return DocumentToRtf(iRichEdit->document()); }

void TGlobal_RichEdit_Form::RichEditFromString(QTextEdit* iRichEdit, const QString& iString)
{
    RtfToDocument(iString, iRichEdit->document());
}

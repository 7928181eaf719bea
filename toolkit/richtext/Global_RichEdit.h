#pragma once
// The editing and formatting commands of every rich-text editor (the text
// window and the data-bound rich-text fields): one windowless service, made
// once at start-up into Global_RichEdit_Form. Each menu or toolbar item of a
// window calls one method with its editor; a data-bound editor is a rich
// edit too, so one family of methods serves both.
#include <QObject>
#include <QTextCharFormat>

class QTextEdit;

enum class TRichEditAlign { Left, Center, Right };

class TGlobal_RichEdit_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_RichEdit_Form(QObject* parent = nullptr);
    ~TGlobal_RichEdit_Form() override;

    static void DoUndo(QTextEdit* iRichEdit);
    static void DoCut(QTextEdit* iRichEdit);
    static void DoCopy(QTextEdit* iRichEdit);
    static void DoPaste(QTextEdit* iRichEdit);
    static void DoClear(QTextEdit* iRichEdit);
    // The attributes of the selection when there is one, else those that new
    // typing receives.
    static QTextCharFormat RichEditCurrentText(QTextEdit* iRichEdit);
    // The font dialog preset with the current attributes; when confirmed,
    // they take its font.
    static void SetFont(QTextEdit* iRichEdit);
    // The shared colour dialog preset with the current colour.
    static void SetColor(QTextEdit* iRichEdit);
    // Toggle in the current attributes: set when off, cleared when on.
    static void SetBold(QTextEdit* iRichEdit);
    static void SetItalic(QTextEdit* iRichEdit);
    static void SetUnderline(QTextEdit* iRichEdit);
    // The alignment of the current paragraph.
    static void SetAlign(QTextEdit* iRichEdit, TRichEditAlign iAlign);
    // Bullets when the paragraph has none, none when it has.
    static void SetNumbers(QTextEdit* iRichEdit);
    // The content as RTF text, and back.
    static QString RichEditToString(QTextEdit* iRichEdit);
    static void RichEditFromString(QTextEdit* iRichEdit, const QString& iString);

private:
    // Merges the format into the selection, or into the typing attributes.
    static void MergeFormat(QTextEdit* iRichEdit, const QTextCharFormat& iFormat);
};

extern TGlobal_RichEdit_Form* Global_RichEdit_Form;

#pragma once
// A date edit takes a typed date as a whole, in the German forms
// ("1.2.1970", "01.02.70", with a time after a blank), instead of section by
// section: the first typed character starts a new text, Backspace shortens
// it, Delete empties the field; the text is read when the editor is left,
// on Enter, on any other key, or when Finish is called. Its picker opens at
// the shown date, and at today for an empty field.
//
// A text that is no date (or lies outside the editor's range) is refused
// with a notice and the editor shows its date again, or it becomes today's
// date. An empty text is the editor's lowest date (the empty date), or
// today's date where wrong texts become today.
#include <QObject>
#include <QPointer>
#include <QString>

class QDateTimeEdit;

class TDateTyping : public QObject {
public:
    // What a text that is no date does.
    enum class TFault { Warn, Today };

    // Watches the editor; owned by the parent.
    TDateTyping(QDateTimeEdit* editor, TFault fault, QObject* parent);

    // Takes the text typed so far, if any.
    void Finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor's text from its value again.
    void ShowAgain();

    QPointer<QDateTimeEdit> m_editor;
    TFault m_fault;
    bool m_typing = false;
    QString m_text;
};

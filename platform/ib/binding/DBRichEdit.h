#pragma once
// A data-aware rich edit for memo fields that hold RTF. Bound as any editor
// (TDBBinding::Bind): it shows the field's rich text, or a plain value as
// plain text, and writes the document back as RTF when the user changed it
// and the editor loses the focus (save-on-change message 11027).
// Ctrl+B, Ctrl+I and Ctrl+U switch bold, italic and underline.
#include <QTextEdit>

class TDBRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TDBRichEdit(QWidget* parent = nullptr);

    // The contents as RTF, and shown from RTF or plain text. A note is read
    // once: showing the text the editor was last shown or gave again, with
    // nothing changed since, leaves the document as it is.
    QString Rtf() const;
    void SetRtf(const QString& rtf);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    mutable QString m_shown;     // the text the document was read from or written to
    mutable bool m_known = false; // and has not changed since
    bool m_reading = false;
};

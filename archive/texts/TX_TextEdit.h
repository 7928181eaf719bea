#pragma once
// The text window ("Ändern"): a text of T_TX00001 with its body
// (T_TX00002.TEXFIL, RTF as word processors read and write it) in the
// rich-text window on the tab "Text" and the record on "Info"
// (ArchiveBodyEdit.h). The rich-text window lives in Global_TextEdit_Form
// while the window is open.
#include "archive/calculations/ArchiveBodyEdit.h"

#include <QPointer>

class TGlobal_TextEdit_Form;

class TTX_TextEdit_Form : public TArchiveBodyEdit_Form {
    Q_OBJECT
public:
    explicit TTX_TextEdit_Form(QWidget* parent = nullptr);
    ~TTX_TextEdit_Form() override;

    // Opens text iTEXNUM; when the tenant has none (callers pass -1), a new
    // one with the reference ("ALL" and -1 for none). False when nothing was
    // opened (a new text on a read-only table).
    bool LoadTEXNUM(int iTEXNUM);
    bool LoadTEXNUM(int iTEXNUM, const QString& iREFTYP, int iREFNUM);

    QWidget* TabText = nullptr;

protected:
    void LoadBody(const QVariant& iBody) override;
    QVariant SaveBody() override;
    void SetBodyReadOnly() override;

private:
    QPointer<TGlobal_TextEdit_Form> m_editor;
    // The rich-text window of a text window below this one, again global
    // when this one closes.
    QPointer<TGlobal_TextEdit_Form> m_previousEditor;
};

// The text window on iTEXNUM (-1: a new one with the reference), modal;
// its result (0: the text exists afterwards).
int ShowTextEditor(QWidget* iParent, int iTEXNUM, const QString& iREFTYP, int iREFNUM);

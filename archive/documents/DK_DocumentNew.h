#pragma once
// The new-document chooser ("Neues Dokument"): a standard document record, a
// new word-processor file, or one of the configured templates (up to 100),
// stored as a file or as a file link. A standard record opens the document
// editor; the others open the window that makes the file from the template
// and takes it in once the user has worked on it.
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kc::archive {

// One row of the chooser.
struct TDocumentChoice {
    int APPNUM = 0;  // 1 standard, 100 new file, 1000 + i template entry i
    QString APPTYP;  // "Standard" or "MS_Word"
    QString APPPAT;  // the template path as set (empty for the first two)
    QString APPCAP;  // the text shown
};

// The rows by APPNUM: "Standard", "Neue Word Datei" and every template
// entry (OfficeTemplates) that holds a non-blank character.
QList<TDocumentChoice> FillDocumentChoices();

} // namespace kc::archive

class TDK_DocumentNew_Form : public TDialogBase {
    Q_OBJECT
public:
    explicit TDK_DocumentNew_Form(QWidget* parent = nullptr);
    ~TDK_DocumentNew_Form() override;

    QTreeWidget* GridChoices = nullptr;
    QRadioButton* RadioFIL = nullptr;
    QRadioButton* RadioLNK = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // The references of the new document (empty kind and -1: no second one).
    void LoadREFNUM(const QString& iREFTYP, int iREFNUM, const QString& iRTY_02, int iRNU_02);
    // APPNUM of the focused row; 0 when none is focused.
    int FocusedAPPNUM() const;
    void ButtonOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StoreSettings();
    QString iActiveREFTYP = QStringLiteral("ALL");
    int iActiveREFNUM = -1;
    QString iActiveRTY_02;
    int iActiveRNU_02 = -1;
    bool m_stored = false;
};

extern TDK_DocumentNew_Form* DK_DocumentNew_Form;

// The chooser for a record, run modally on the stack (DK_DocumentNew_Form
// names it while it runs).
void ShowNewDocumentChooser(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                            int iRNU_02);

// The document editor on a new document of the kind with the references,
// taking in the file iAPPPAT when given and titled iDOKTXT, modal.
void OpenNewDocumentEditor(QWidget* iParent, const QString& iDOKTYP, const QString& iREFTYP, int iREFNUM,
                           const QString& iRTY_02, int iRNU_02, const QString& iAPPPAT, const QString& iDOKTXT);

#pragma once
// The memo editor "Notiz": caption, date, colour and the rich text of one
// memo of T_ME00001. A new memo is inserted and committed as soon as the
// editor loads it; "Abbrechen" (shown for a new memo only) asks whether to
// keep it and deletes it on No. Closing in any other way keeps the memo and
// posts what was changed. After the modal editor LastDialogResult is 0 when
// a memo row exists, 1 otherwise.
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBRichEdit;

// The number of the memo the editor created last.
extern int NewMEMNUM;

class TME_MemoEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TME_MemoEdit_Form(QWidget* parent = nullptr);
    ~TME_MemoEdit_Form() override;

    // The memo iMEMNUM of the logged-in user, or of iSYSUSR; -1 (or a number
    // without a row) creates a new memo whose sheet is placed for iMEMCNT
    // sheets on the board. False when nothing was loaded: a new memo while
    // the table is read-only for the user.
    bool LoadMEMNUM(int iMEMNUM, int iMEMCNT);
    bool LoadMEMNUM(const QString& iSYSUSR, int iMEMNUM, int iMEMCNT);

    IBTable* T_ME00001 = nullptr;
    TDataSource* DataSource = nullptr;
    QLineEdit* EditCAPTIO = nullptr;
    QDateEdit* EditMEMDAT = nullptr;
    QToolButton* ButtonToday = nullptr;
    QComboBox* EditCOLORS = nullptr;
    QTabWidget* PageControl = nullptr;
    QToolBar* BarMemo = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnPrint = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // The memo shown (-1 before a load).
    int MEMNUM() const { return m_MEMNUM; }
    bool IsNewMemo() const { return m_new; }

    void OKClick();
    void PrintClick();
    // "Abbrechen": "Notiz speichern?" Yes keeps and closes, No deletes and
    // closes, Cancel stays.
    void CancelClick();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes what the text editors hold and has not reached the row yet.
    void HandOverEditors();
    bool CloseMemo();
    int m_MEMNUM = -1;
    bool m_new = false;
    bool m_closed = false;
};

// Opens the editor modally as the board and its sheets do; returns
// LastDialogResult (1 when nothing could be loaded).
int ShowMemoEditor(QWidget* iParent, int iMEMNUM, int iMEMCNT);

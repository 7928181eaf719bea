#pragma once
// The status window "E-Mail Status" of the send and receive run: the pages
// "Info" and "Fehler" with the run's log and error lines (read-only, fixed
// pitch), "Stoppen" (the run stops at its next check) and "Ausblenden"
// (closes the window, the run goes on; F8). It keeps itself in front while
// it is shown and frees itself when it closes.
#include "platform/forms/Forms.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TEM_MailLog_Form : public TForm {
    Q_OBJECT
public:
    explicit TEM_MailLog_Form(QWidget* parent = nullptr);
    ~TEM_MailLog_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabInfo = nullptr;
    QWidget* TabError = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;
    QPlainTextEdit* MemoError = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonHide = nullptr;

    // Shows both lists, the newest line of each in view.
    void ShowLogLines(const QStringList& iInfo, const QStringList& iError);
    void ShowErrorPage();

    void FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TEM_MailLog_Form* EM_MailLog_Form;

#pragma once
// The window framework: the base of every window (working windows, tool
// windows, the splash), the base of every dialog, the base of modal dialogs
// with the dialog-result protocol, and the application object with its default error dialog.
#include "platform/forms/DialogBase.h"

#include <QApplication>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QKeyEvent;

// The result of the last modal dialog: 1 cancelled (set when a dialog is
// created), 0 OK, 3 "Keine Auswahl", 4 "Überspringen". The caller tests it
// right after the dialog returns.
extern int LastDialogResult;

namespace DialogResult {
constexpr int OK = 0;
constexpr int Cancelled = 1;
constexpr int NoSelection = 3;
constexpr int Skip = 4;
}

// The close protocol of every window: the close query decides; when the
// window may close its close handling runs and the event is accepted,
// otherwise the event is ignored. Returns whether the window closes.
bool RunCloseProtocol(QCloseEvent* event, const std::function<void(bool&)>& closeQuery,
                      const std::function<void()>& closeHandler);

// The hourglass while a block runs, given back when the block ends, or
// earlier by Release (before a message is shown).
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Release(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    void Release()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Maximized windows fill their host (working list windows are maximized
    // and borderless); others keep their size.
    bool Maximized() const { return m_maximized; }
    void SetMaximized(bool on) { m_maximized = on; }

    // A free value for the window's owner (mail composers use -1 to stay out
    // of the status bar).
    int Tag = 0;
    // Frees the window (deleteLater) once it has closed.
    bool FreeOnClose = true;

    // Asks whether the window may close; the default allows it.
    virtual void FormCloseQuery(bool& canClose);
    // The window closes (layouts are stored here).
    virtual void FormClose();
    // Keys the host passes on to the window.
    virtual void FormKeyDown(QKeyEvent* event);

    // Closes the window and frees it.
    void Release();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_maximized = false;
};

class TDialogForm : public TDialogBase {
    Q_OBJECT
public:
    // Sets LastDialogResult to 1 (cancelled) until the OK path runs.
    explicit TDialogForm(QWidget* parent = nullptr);
    // The OK path: LastDialogResult := 0, then close the dialog.
    void ModalOK();
};

// The header line of a working window ("LabelHeader"): bold, centred; the
// window puts its caption into it once translated.
class QLabel;
QLabel* MakeHeaderLabel(QWidget* parent);

// The application object: reports an error that reaches the message loop in
// a message box (the default error dialog) instead of ending the program.
// The application object sets the C library's locale from the environment;
// this puts its number part back to "C", so that C libraries (the workbook
// writer, strtod, printf, std::stod) always read and write a decimal point.
// Numbers shown to the user go through QLocale. Called right after the
// application object is made.
void UseDecimalPointInCLibrary();

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The text a user reads for an error: a database error's German text,
    // else the exception's own.
    static QString ExceptionText(const std::exception& e);
    static void ShowException(const std::exception& e);
};

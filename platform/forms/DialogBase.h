#pragma once
// The base of every dialog: how long a dialog lives.
#include <QDialog>

#include <functional>

// The base of every dialog. A dialog lives one of two ways, never both:
// run with exec(), it lives on the stack (or in a unique_ptr) and its maker
// frees it; shown with show() or open() and left open, it lives on the heap
// and deletes itself when it closes (Qt::WA_DeleteOnClose). exec() refuses
// the mix: a dialog that would delete itself keeps living (the attribute is
// taken off, so an object on the stack is not freed twice) and the fault is
// reported as a warning (SelfDeletingExecWarning; the tests fail on it).
//
// At a quit nobody answers a dialog: the modal windows end one by one, the
// innermost first (ModalEnd.h). What the user changes in a dialog counts
// then (UserChangedInput, SaveQuestion.h), and a dialog run with exec() from
// another modal dialog (its owner) that ends with OK (Accepted) has stored
// into its owner, or for it: the owner counts as changed by the user too. A
// dialog whose OK stores what the user entered names that OK (SetQuitOK),
// and a quit takes it instead of cancelling the changed dialog: so a quit
// keeps what a dialog's OK and its owner's OK would store.
class TDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit TDialogBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    int exec() override;
    // Every way out but OK: at a quit, StoreAtQuit first.
    void reject() override;

protected:
    // The OK of a dialog whose OK stores what the user entered.
    void SetQuitOK(std::function<void()> iOK);
    // At a quit, for a dialog the user changed: runs the OK set, once (an
    // error is reported). True when that ended the dialog; a refusal keeps
    // it open, and the quit's next attempt closes it with nothing stored.
    bool StoreAtQuit();

private:
    std::function<void()> m_quitOK;
    bool m_quitOKTried = false;
};

// The start of the warning of exec() on a dialog that deletes itself.
extern const char* const SelfDeletingExecWarning;

// Runs a dialog with exec() on the stack: made over iParent, the global that
// names the open instance (ioInstance) pointing at it while it runs, filled
// by iLoad before it shows. Returns what exec() returned.
template <class Form, class Load>
int RunDialog(Form*& ioInstance, QWidget* iParent, Load&& iLoad)
{
    Form form(iParent);
    ioInstance = &form;
    iLoad(form);
    const int result = form.exec();
    if (ioInstance == &form)
        ioInstance = nullptr;
    return result;
}

template <class Form>
int RunDialog(Form*& ioInstance, QWidget* iParent)
{
    return RunDialog(ioInstance, iParent, [](Form&) {});
}

#pragma once
// The base of every dialog: how long a dialog lives.
#include <QDialog>

// The base of every dialog. A dialog lives one of two ways, never both:
// run with exec(), it lives on the stack (or in a unique_ptr) and its maker
// frees it; shown with show() or open() and left open, it lives on the heap
// and deletes itself when it closes (Qt::WA_DeleteOnClose). exec() refuses
// the mix: a dialog that would delete itself keeps living (the attribute is
// taken off, so an object on the stack is not freed twice) and the fault is
// reported as a warning (SelfDeletingExecWarning; the tests fail on it).
class TDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit TDialogBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    int exec() override;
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

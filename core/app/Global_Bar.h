#pragma once
// The progress window of operations that walk through many records: a bar
// that advances one step per processed item. The work runs on the
// user-interface thread, so the window paints itself at every step; it never
// runs the event loop, so nothing else of the program runs between the steps.
//
// The caller's protocol: create the window into Global_Bar_Form, InitBar with
// the number of steps, NextStep once per item, DeleteBar at the end, also on
// the abort paths (TProgressBarScope does all three).
#include "platform/forms/Forms.h"

#include <functional>

class QProgressBar;
class QPushButton;

// A small tool window without border icons, centred on the screen, that
// stays in front of the program's window that is working (not in front of
// other programs' windows): the base of the progress and the status window.
class TStatusToolForm : public TForm {
    Q_OBJECT
public:
    TStatusToolForm(const QString& objectName, int clientWidth, int clientHeight);

protected:
    void changeEvent(QEvent* event) override;
    // Styles and translates the window; called by the concrete window once
    // its components exist.
    void FormCreate();

private:
    bool m_wasActive = false;
};

class TGlobal_Bar_Form : public TStatusToolForm {
    Q_OBJECT
public:
    TGlobal_Bar_Form();
    ~TGlobal_Bar_Form() override;

    QProgressBar* ProgressBar = nullptr;

    // Hourglass cursor; caption " " + iCaption; bar from 0 to iMax at 0; the
    // window shown (not modally) unless iHideForm.
    void InitBar(int iMax, bool iHideForm, const QString& iCaption);
    // InitBar with the translated caption "Status".
    void InitBar(int iMax, bool iHideForm);
    // One step further; the bar repaints at once where it grows visibly.
    void NextStep();
    // Normal cursor again; the window closes and is freed.
    void DeleteBar();
    // For work that the user may stop: the button "Abbrechen" below the bar
    // calls onCancel; the window then keeps the other windows from input.
    void ShowCancel(const std::function<void()>& onCancel);
    QPushButton* ButtonCancel = nullptr;

    void FormClose() override;

private:
    void RepaintBar();
    bool m_cursorSet = false;
};

extern TGlobal_Bar_Form* Global_Bar_Form;

// Repaints a window of long work and lets the event loop run (user input
// excluded) when some time has passed since it last did, or at once with
// force.
void KeepResponsive(QWidget* window, bool force = false);

// Makes the progress window the program's window of long work (database
// work that may take long, IBLongWork shown when long: a search, the
// refresh or the end of a large list): once the work has run for a moment,
// the window shows with "Abbrechen", whose click stops the work's statement,
// and keeps the other windows from input until the work ends. A progress
// window already open (the work of a list's own steps) serves as it is.
// Installed by the start-up.
void InstallLongWorkWindow();

// The progress window for one block of work: made and initialised here,
// deleted on every way out of the block.
class TProgressBarScope {
public:
    TProgressBarScope(int iMax, bool iHideForm, const QString& iCaption = QString());
    ~TProgressBarScope();
    TProgressBarScope(const TProgressBarScope&) = delete;
    TProgressBarScope& operator=(const TProgressBarScope&) = delete;
    void NextStep();
};

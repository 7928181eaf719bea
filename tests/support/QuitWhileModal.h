#pragma once
// A quit signal while a modal window is open over the working window, as
// the desktop sends it at logout: the main window with a plain working
// window and the program's quit signals; the modal window opened from the
// working window, the user's step run in it once it shows, then the signal.
// The program's own start-up and quit code (core/app) serves.
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

namespace KcTest {

class QuitWhileModal {
public:
    QuitWhileModal()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        TempFolder = m_temp.path();
        m_form = new TStart_Form;
        Start_Form = m_form;
        RegisterWorkingWindow("AD_AddressList", [] {
            auto* window = new TForm;
            window->SetMaximized(true);
            return window;
        });
        m_form->show();
        m_form->OpenNavBarItem("AD_AddressList");
        InstallQuitSignals(m_form);
    }
    // The main window given, shown, with its working window open; it stays
    // its owner's.
    explicit QuitWhileModal(TStart_Form* iForm) : m_form(iForm), m_owned(false)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        TempFolder = m_temp.path();
        InstallQuitSignals(m_form);
    }
    ~QuitWhileModal()
    {
        if (m_owned) {
            RegisterWorkingWindow("AD_AddressList", nullptr);
            delete m_form;
            Start_Form = nullptr;
        }
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    QuitWhileModal(const QuitWhileModal&) = delete;
    QuitWhileModal& operator=(const QuitWhileModal&) = delete;

    TStart_Form* Form() const { return m_form; }

    // iOpen opens the modal window from the working window (and waits in
    // it); iStep runs in the window once it shows; then iSignal comes (0:
    // the step sends it itself, later). The
    // result of the message loop, -1 when it did not end within 20 s;
    // Modal() is the window (null once it is gone).
    int Run(const std::function<void(QWidget* iWorking)>& iOpen, const std::function<void(QWidget* iModal)>& iStep,
            int iSignal)
    {
        QPointer<TForm> working = m_form->GetChildForm();
        if (!working)
            return -1;
        QTimer::singleShot(0, [working, iOpen] { iOpen(working); });
        std::function<void()> whenShown = [&] {
            m_modal = QApplication::activeModalWidget();
            if (!m_modal) {
                QTimer::singleShot(10, whenShown);
                return;
            }
            if (iStep)
                iStep(m_modal);
            if (iSignal != 0)
                ::raise(iSignal);
        };
        QTimer::singleShot(0, whenShown);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
        watchdog.start(20000);
        return QApplication::exec();
    }
    QWidget* Modal() const { return m_modal; }

private:
    QTemporaryDir m_temp;
    TStart_Form* m_form = nullptr;
    bool m_owned = true;
    QPointer<QWidget> m_modal;
};

} // namespace KcTest

#pragma once
// Takes the new mails that the program hands to the composer hook while it
// lives: the recipient and whether the composer was to be modal; the hook
// is given back at the end.
#include "core/app/StartupHooks.h"

#include <QString>

namespace KcTest {

struct ComposerCatcher {
    ComposerCatcher() : m_previous(Hooks().ShowNewMail)
    {
        Hooks().ShowNewMail = [this](const QString& to, const QString&, const QString&, const QString&,
                                     const QString&, bool modal) {
            ++Count;
            To = to;
            Modal = modal;
        };
    }
    ~ComposerCatcher() { Hooks().ShowNewMail = m_previous; }
    ComposerCatcher(const ComposerCatcher&) = delete;
    ComposerCatcher& operator=(const ComposerCatcher&) = delete;
    int Count = 0;
    QString To;
    bool Modal = false;

private:
    decltype(StartupHooks::ShowNewMail) m_previous;
};

} // namespace KcTest

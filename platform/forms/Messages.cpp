/*
 * Posts the program's messages through Qt's event queue and keeps a table of the save-on-change
 * ones still waiting. PostMessage enters such an event, and the event takes its entry out when it
 * is voided or destroyed, so the table never points at a dead event.
 */
#include "platform/forms/Messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>

namespace {

// The save-on-change messages waiting in the event queue, by editor and
// message.
QHash<QPair<const void*, int>, TMessageEvent*>& Pending()
{
    static QHash<QPair<const void*, int>, TMessageEvent*> pending;
    return pending;
}

} // namespace

TMessageEvent::~TMessageEvent()
{
    if (m_pendingKey)
        Pending().remove({m_pendingKey, Message()});
}

void TMessageEvent::Void()
{
    if (m_pendingKey)
        Pending().remove({m_pendingKey, Message()});
    // Cleared so that the destructor does not later remove the entry of a newer message for the
    // same editor.
    m_pendingKey = nullptr;
    WParamObject = nullptr;
    t = QEvent::None;
}

void PostMessage(QObject* target, int message, QObject* wParam, qintptr lParam)
{
    // Without an object there is no editor to tell messages apart by, so a null wParam is posted
    // every time.
    const bool save = message >= Msg::SaveOnChangeFirst && message <= Msg::SaveOnChangeLast && wParam;
    if (save && Pending().contains({wParam, message}))
        return;
    auto* event = new TMessageEvent(message, wParam, lParam);
    if (save) {
        Pending().insert({wParam, message}, event);
        event->m_pendingKey = wParam;
    }
    QCoreApplication::postEvent(target, event);
}

void DropPendingMessages(QObject* wParam)
{
    for (int message = Msg::SaveOnChangeFirst; message <= Msg::SaveOnChangeLast; ++message)
        if (TMessageEvent* event = Pending().value({wParam, message}))
            event->Void();
}

void PostMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    QCoreApplication::postEvent(target, new TMessageEvent(message, wParam, lParam));
}

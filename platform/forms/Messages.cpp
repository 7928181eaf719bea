#include "platform/forms/Messages.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// The editors whose save-on-change message waits in the event queue, with
// the message (both in one key).
QSet<QPair<const void*, int>>& Pending()
{
    static QSet<QPair<const void*, int>> pending;
    return pending;
}

} // namespace

TMessageEvent::~TMessageEvent()
{
    if (m_pendingKey)
        Pending().remove({m_pendingKey, Message()});
}

void PostMessage(QObject* target, int message, QObject* wParam, qintptr lParam)
{
    const bool save = message >= Msg::SaveOnChangeFirst && message <= Msg::SaveOnChangeLast && wParam;
    if (save && Pending().contains({wParam, message}))
        return;
    auto* event = new TMessageEvent(message, wParam, lParam);
    if (save) {
        Pending().insert({wParam, message});
        event->m_pendingKey = wParam;
    }
    QCoreApplication::postEvent(target, event);
}

void PostMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    QCoreApplication::postEvent(target, new TMessageEvent(message, wParam, lParam));
}

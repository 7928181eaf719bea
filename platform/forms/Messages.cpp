#include "platform/forms/Messages.h"

#include <QCoreApplication>

void PostMessage(QObject* target, int message, QObject* wParam, qintptr lParam)
{
    QCoreApplication::postEvent(target, new TMessageEvent(message, wParam, lParam));
}

void PostMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    QCoreApplication::postEvent(target, new TMessageEvent(message, wParam, lParam));
}

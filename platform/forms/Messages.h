#pragma once
// The program's own window messages: posted events whose type is the message
// number, with a first parameter (an object or a number) and a second one.
// They are always posted, never sent, so the sender's own event finishes first.
#include <QEvent>
#include <QPointer>

namespace Msg {
constexpr int GridChanged = 11024;      // a data grid table view (cell changed)
constexpr int TreeListChanged = 11025;  // a data-aware tree list
constexpr int DateEditChanged = 11026;
constexpr int TextEditChanged = 11027;
constexpr int SpinEditChanged = 11028;
constexpr int CheckBoxChanged = 11029;
constexpr int ImageChanged = 11031;
constexpr int ImageComboChanged = 11032;
constexpr int LookupComboChanged = 11033;
constexpr int RefreshDataSet = 11124;   // first parameter: a dataset
constexpr int StartupEnd = 11224;
constexpr int ReloadMail = 11225;
constexpr int TrayIcon = 11324;         // second parameter: the mouse message
constexpr int SaveOnChangeFirst = GridChanged;
constexpr int SaveOnChangeLast = LookupComboChanged;
// Mouse messages the tray callback carries.
constexpr int LeftButtonDown = 513;
constexpr int RightButtonDown = 516;
}

class TMessageEvent : public QEvent {
public:
    TMessageEvent(int message, QObject* wParam, qintptr lParam)
        : QEvent(QEvent::Type(message)), WParamObject(wParam), LParam(lParam) {}
    TMessageEvent(int message, qintptr wParam, qintptr lParam)
        : QEvent(QEvent::Type(message)), WParamValue(wParam), LParam(lParam) {}
    ~TMessageEvent() override;
    int Message() const { return int(type()); }
    // Makes a message waiting in the event queue come to nothing: it
    // reaches its window as no message at all (type None).
    void Void();
    QPointer<QObject> WParamObject; // null when the object is gone
    qintptr WParamValue = 0;
    qintptr LParam = 0;

private:
    friend void PostMessage(QObject*, int, QObject*, qintptr);
    const void* m_pendingKey = nullptr; // a save-on-change message waiting
};

// Posts a message to a window (or any object); it is handled from the event loop.
// A save-on-change message for an editor that has one waiting already is
// not posted again: one change is saved (and a refusal told) once, however
// often the editor reports it before the event loop comes round.
void PostMessage(QObject* target, int message, QObject* wParam, qintptr lParam = 0);
void PostMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);
// The save-on-change messages still waiting for the editor come to
// nothing: what they would save is saved (or refused, and told) otherwise
// meanwhile, e.g. the record posted as a grid leaves its row.
void DropPendingMessages(QObject* wParam);

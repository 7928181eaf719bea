#pragma once
// Database events: registers a list of event names on a connection and
// delivers each event on the user-interface thread with the number of times
// it was posted since the last delivery. Events arrive when the posting
// transaction commits (or commits retaining).
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class IBDatabase;

class IBEvents : public QObject {
    Q_OBJECT
public:
    explicit IBEvents(QObject* parent = nullptr);
    ~IBEvents() override;

    IBDatabase* Database = nullptr;
    QStringList Events;

    void RegisterEvents();
    void UnRegisterEvents();
    bool Registered() const { return !m_groups.empty(); }

signals:
    void EventAlert(const QString& eventName, int eventCount);

private:
    struct Group;
    void Deliver(Group* group, const QByteArray& counts);
    void Queue(Group* group);
    std::vector<std::unique_ptr<Group>> m_groups;
};

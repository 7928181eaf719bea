#pragma once
// Refreshing the code tables when another workstation changes them: the
// database posts the event table name + ":" + tenant whenever a row of a
// code table changes; this module listens for the events of the current
// tenant on the main connection and refreshes the matching table of the main
// data module. Events reach EventAlert on the user-interface thread.
#include <QObject>
#include <QString>

class IBEvents;

class TDB_Events_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_Events_Form(QObject* parent = nullptr);
    ~TDB_Events_Form() override;

    // Component "IBEvents": registered only between LoadEvents calls.
    IBEvents* IBEvents_ = nullptr;

    // Registers the names of the current tenant's code tables (replacing any
    // registered before); one step of the progress window.
    void LoadEvents();
    // Refreshes the code table whose name with ":" + CurrentMANDAT equals
    // the event name exactly, keeping its current row; other names do nothing.
    void EventAlert(const QString& EventName, int EventCount);
};

extern TDB_Events_Form* DB_Events_Form;

// The event name of a code table in a tenant: "T_ST00105:3".
QString CodeTableEventName(const QString& iTable, int iMandat);

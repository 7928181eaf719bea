#pragma once
// The working windows that the main window embeds, by key (the window's unit
// name): class, caption and the form name that identifies an open instance.
// A subsystem registers the factory of each window it implements; the
// program's registration leaves no key without one. A key without one (the
// core run without its subsystems) opens a placeholder window that says so.
#include <QList>
#include <QString>
#include <functional>

class TForm;

struct TWorkingWindow {
    QString Key;
    QString ClassName;
    QString Caption;
    QString FormName() const { return Key + QStringLiteral("_Form"); }
};

using WorkingWindowFactory = std::function<TForm*()>;

// The 57 keys in table order.
const QList<TWorkingWindow>& WorkingWindowTable();
// The entry of a key (case-sensitive), or null.
const TWorkingWindow* FindWorkingWindow(const QString& key);
void RegisterWorkingWindow(const QString& key, WorkingWindowFactory factory);
// Whether a subsystem registered the window of the key.
bool HasWorkingWindow(const QString& key);
// A new window of the key: the registered one, else a placeholder (maximized,
// named by the form name, captioned from the table). Null for an unknown key.
TForm* CreateWorkingWindow(const QString& key);

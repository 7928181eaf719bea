#pragma once
// The status window of long work on the database itself (the upgrade, and
// the login finishing what an upgrade or import that ended before its end
// left): "Schritt" with the step in words, "Stand" with how far it is
// ("x von y"). The window is modal while it stands: the events served while
// the work's statements run (IBLongWork) paint it and reach no other window.
#include <QPointer>
#include <QString>

class TGlobal_Status_Form;

class TDatabaseStatusWindow {
public:
    // The window comes up (with caption as its title) and stays until the
    // object goes.
    explicit TDatabaseStatusWindow(const QString& caption);
    ~TDatabaseStatusWindow();
    TDatabaseStatusWindow(const TDatabaseStatusWindow&) = delete;
    TDatabaseStatusWindow& operator=(const TDatabaseStatusWindow&) = delete;

    // The step and "done von total" (with the unit, where given); only the
    // step where total is 0. Painted again at once where the step changes.
    void Show(const QString& step, qint64 done = 0, qint64 total = 0, const QString& unit = QString());

    // The message of how the work ended, in a box over the window (its
    // parent), which stands until the user closes the box. What he typed or
    // clicked while the work ran goes to the window first (no other window
    // takes it), and the box takes keys and clicks only once it has stood
    // for a moment, and no repeats of a key held down: what he does once
    // he sees it closes it.
    void Tell(const QString& text);

private:
    QPointer<TGlobal_Status_Form> m_form;
};

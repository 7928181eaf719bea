#pragma once
// The to-do editor of the calendar, which the address, contact and history
// windows open for a new to-do with presets or on an existing one.
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QWidget;

// What a new (or an existing) to-do is opened with.
struct TToDoEditRequest {
    QString SYSUSR;               // the assignee of a new one; empty: the logged-in user
    int AUFNUM = -1;              // the to-do; -1 a new one
    QDateTime ERLDAT;             // due date of a new one; invalid: today
    QList<int> ADRNUM;            // external addresses to add (-1 entries skipped)
    QString REFTYP = QStringLiteral("ALL");
    int REFNUM = -1;
};

class ToDoEditorService {
public:
    virtual ~ToDoEditorService() = default;
    // Shows the editor modally; returns LastDialogResult (0 when the to-do
    // exists after closing). A refusal is said to the user.
    virtual int EditToDo(QWidget* iParent, const TToDoEditRequest& iRequest) = 0;
};

namespace Services {
ToDoEditorService& ToDoEditor();
std::unique_ptr<ToDoEditorService> Install(std::unique_ptr<ToDoEditorService> service);
}

#pragma once
// The appointment editor of the calendar, which the address and contact
// windows open for a new appointment with presets.
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QWidget;

// What a new (or an existing) appointment is opened with.
struct TDateEditRequest {
    QString SYSUSR;               // whose calendar gets a new one; empty: the logged-in user
    int TERNUM = -1;              // the appointment; -1 a new one
    QString CAPTIO;               // subject of a new one; empty: "Neuer Termin"
    QDateTime TERSTR;             // start and end; invalid: now
    QDateTime TEREND;
    bool PRIVAT = false;
    bool ALLDAY = false;
    QList<int> ADRNUM;            // external participants (-1 entries skipped)
    QString REFTYP = QStringLiteral("ALL");
    int REFNUM = -1;
    QString SPZTER;               // empty, "GEB" or "AUF"
};

class DateEditorService {
public:
    virtual ~DateEditorService() = default;
    // Shows the editor modally; returns LastDialogResult (0 when the
    // appointment exists after closing). A refusal is said to the user.
    virtual int EditDate(QWidget* iParent, const TDateEditRequest& iRequest) = 0;
};

namespace Services {
DateEditorService& DateEditor();
std::unique_ptr<DateEditorService> Install(std::unique_ptr<DateEditorService> service);
}

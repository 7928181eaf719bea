#pragma once
// The project editor, which the address windows (history, projects of an
// address) and the reference pickers open on a project or for a new one;
// the operation and activity editors, which the agenda and the appointment
// and to-do editors open on a project item.
#include <memory>

class QString;
class QWidget;

class ProjectService {
public:
    virtual ~ProjectService() = default;
    // Shows the project editor modally on the project (-1 or an unknown
    // number: a new one of the address iADRNUM, -1 none); returns
    // LastDialogResult (0 when the project exists after closing).
    virtual int EditProject(QWidget* iParent, int iPRJNUM, int iADRNUM) = 0;
    // "Projekte" of the address, modal; iCaption is the address's name.
    virtual void ShowAddressProjects(QWidget* iParent, const QString& iCaption, int iADRNUM) = 0;
    // The operation editor on the project item iPITNUM, modal; with a
    // caption the window's caption is followed by ": " and it. Returns
    // LastDialogResult (0 after OK).
    virtual int EditOperation(QWidget* iParent, int iPITNUM, const QString& iCaption) = 0;
    // The activity editor on the project item iPITNUM, modal; iAllowDates
    // enables its "Termine" and "Aufgaben" (off where an appointment or a
    // to-do opens it); the caption as above. Returns LastDialogResult.
    virtual int EditActivity(QWidget* iParent, int iPITNUM, bool iAllowDates, const QString& iCaption) = 0;
};

namespace Services {
ProjectService& Projects();
std::unique_ptr<ProjectService> Install(std::unique_ptr<ProjectService> service);
}

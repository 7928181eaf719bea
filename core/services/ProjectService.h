#pragma once
// The project editor, which the address windows (history, projects of an
// address) and the reference pickers open on a project or for a new one.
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
};

class ProjectStandIn : public ProjectService {
public:
    // Says that it is not there yet; the result is 1.
    int EditProject(QWidget* iParent, int iPRJNUM, int iADRNUM) override;
    void ShowAddressProjects(QWidget* iParent, const QString& iCaption, int iADRNUM) override;
};

namespace Services {
ProjectService& Projects();
std::unique_ptr<ProjectService> Install(std::unique_ptr<ProjectService> service);
}

#pragma once
// The working window "Offene Elemente": the operations and activities that
// are not done, across the projects of the tenant the user may see, as one
// tree (open activities below their open operation), with due date,
// remaining days and traffic light, filtered by project state, status,
// fiscal year, business area and members. From it the user opens an
// item's editor or the item's project.
#include "platform/forms/Forms.h"

class IBQuery;
class QMenu;
class TDataSource;
class TTreeList;
class TtrFunctionPanel;
struct TFilter;

class TPJ_ProjectOpen_Form : public TForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectOpen_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectOpen_Form() override;

    QWidget* PanelFilter = nullptr;
    TTreeList* TreeList = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;
    IBQuery* T_PJ00003 = nullptr;
    TDataSource* DataSourceItems = nullptr;
    TFilter* iFilter = nullptr;

    // Reads the list again (with the automatic update off a changed filter
    // only empties it).
    void LoadItems();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void EditItem();
    void OpenProject();
    void RunReport(bool iLoad);
    bool m_closed = false;
};

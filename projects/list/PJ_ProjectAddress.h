#pragma once
// "Projekte" of one address: the projects whose address it is, with their
// probability, forecast, plan, actual and deviation values, narrowed by the
// filter strip, and what the project list offers for one project: new
// project for the address, edit, delete, items, members, products, status
// charts, Gantt view, notes and pictures, history, offers and invoices,
// adding projects to a collection. The confidential projects of others are
// not listed, and a project is opened or deleted only after the project's
// access check. A modal window.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <functional>

class IBTable;
class QAction;
class QMenu;
class TDataSource;
class TGridBandedTableView;

// The filter of the window's table: the tenant, the address, the five
// filter items' conditions in their order and the confidential projects the
// user may not see.
QString ProjectAddressFilter(int iADRNUM);

class TPJ_ProjectAddress_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_ProjectAddress_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectAddress_Form() override;

    // The projects of address iADRNUM; a caption not empty is added to the
    // window's (": " + caption).
    void LoadADRNUM(const QString& iCaption, int iADRNUM);
    void LoadProjectList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_PJ00001 = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupInvoice = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadProjectList(); }
    QStringList FindFields() const override;
    QString FindDefault() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildExtras();
    bool HasCurrent() const;
    QString CurrentText() const;
    // The focused project when the list is not empty and the user may work
    // on it (else the access message); -1 otherwise.
    int CheckedProject() const;
    void NewProject();
    void EditProject();
    // Runs iOpen on the checked project, then reads the list again.
    void RunOnProject(const std::function<void(int, const QString&)>& iOpen, bool iRefresh);

    TDataSource* DataSourceProject = nullptr;
    int iActiveADRNUM = -1;
};

// The window shown modally (the caller's protocol in one).
void ShowAddressProjects(QWidget* iParent, const QString& iCaption, int iADRNUM);

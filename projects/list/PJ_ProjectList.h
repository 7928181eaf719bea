#pragma once
// The project list ("Projekte"): the working window that lists the
// projects of the open tenant the user may see, with their plan and actual
// hours, costs and hour rates, narrowed by the filter strip, as a table
// ("Werte") or a bar chart ("Grafik"). From it the user creates, edits and
// deletes projects and opens the windows of a project, each only after the
// project's access check. A register window of the list window base.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBTable;
class QAction;
class QMenu;
class TDataSource;
class TGridBandedTableView;
class TGridChartView;

class TPJ_ProjectList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_ProjectList_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectList_Form() override;

    TGridBandedTableView* Grid1TableView = nullptr;
    TGridChartView* Grid1ChartView = nullptr;
    IBTable* T_PJ00001 = nullptr;
    TDataSource* DataSourceProject = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupItems = nullptr;
    QAction* PopupItemsSeparator = nullptr;

    // Reads the list with the filter values as they are.
    void LoadProjectList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    // The "Extras" menu as the function panel opens it (without "Projekt
    // Elemente") or as the grid's context menu (with it), at iPos.
    void ShowExtras(bool iFromPanel, const QPoint& iPos);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadProjectList(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override;
    QStringList ListReadColumns() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildTableView();
    void BuildChartView();
    void BuildExtras();
    bool HasCurrent() const;
    int CurrentPRJNUM() const;
    QString CurrentText(const char* iField) const;
    // The address of the focused project, -1 for none.
    int ProjectAddress() const;
    // The focused project when the list is not empty and the user may work
    // on it (else the access message); -1 otherwise.
    int CheckedProject() const;
    void NewProject();
    void EditProject();
    void DeleteProjects();
    void OpenItems();
};

#pragma once
// The members of one project ("Mitarbeiter"): plan and actual hours with
// their deviation and, with the hour-rate module, the values at both rates.
// Members are added from the user choice and removed here (the row of the
// empty user stays); "Ändern" opens the member editor.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class TCustomGridView;
class TDataSet;
class TGridBandedTableView;

class TPJ_ProjectUserList_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_ProjectUserList_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectUserList_Form() override;

    void LoadPRJNUM(int iPRJNUM, const QString& iCaption);
    void LoadList();
    void InsertMembers();
    void DeleteMembers();
    void EditMember();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_PJ00020 = nullptr;
    int iActivePRJNUM = -1;
    QString iActiveCaption;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadList(); }
    QStringList FindFields() const override { return {QStringLiteral("SYSUSR")}; }
    QString FindDefault() const override { return QStringLiteral("SYSUSR"); }

private:
    bool HasRows() const;
};

// The window shown modally for the project; the caller refreshes afterwards.
void ShowProjectMembers(QWidget* iParent, int iPRJNUM, const QString& iCaption);

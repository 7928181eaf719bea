#pragma once
// The attribute master data "Attribute Stammdaten": the fields of addresses
// ("Adressen") or of contacts ("Kontakte") as a tree whose second level
// holds the items of the choice fields. Fields are added, renamed and
// deleted here (deleting clears or rewrites the stored values that used
// them); the active tab switches the program's active attribute set.
#include "platform/forms/Forms.h"

class QMenu;
class QTabBar;
class TTreeList;
class TtrFunctionPanel;

class TAT_MasterData_Form : public TForm {
    Q_OBJECT
public:
    explicit TAT_MasterData_Form(QWidget* parent = nullptr);
    ~TAT_MasterData_Form() override;

    QTabBar* PageControl = nullptr; // "Adressen", "Kontakte"
    TTreeList* TreeList = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupExpandCollapse = nullptr;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void PageControlChange();
    void NewField();
    void NewItem();
    void EditEntry();
    void DeleteAttributeEntry();

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    // The focused row's values, false when no row is focused.
    bool Focused(int* oIDENTI, int* oPARENT, QString* oFLDNAM, QString* oFLDTYP) const;
    bool m_closed = false;
};

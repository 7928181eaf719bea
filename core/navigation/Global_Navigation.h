#pragma once
// "Öffnen": the windows of the navigation bar as a two-level list (module
// group, window) over the table of Global_NavigationData_Form. Created into
// Global_Navigation_Form and shown modally; LastDialogResult 0 means a
// window was chosen, its key being the CustomData of the table's current row.
#include "platform/forms/Forms.h"

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMemTable;

class TGlobal_Navigation_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_Navigation_Form(QWidget* parent = nullptr);
    ~TGlobal_Navigation_Form() override;

    QTreeWidget* TreeList = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;

    void BitBtnOKClick();
    void ExtrasPrintClick();
    void ExtrasCustomizeClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool HandleKey(QKeyEvent* event);
    void FillTree();
    void TreeListCurrentChanged(QTreeWidgetItem* current);
    TMemTable* Table() const;
};

extern TGlobal_Navigation_Form* Global_Navigation_Form;

// Shows the dialog modally; the chosen key when LastDialogResult is 0.
QString ShowNavigationDialog();

#pragma once
// The product picker "Artikel einfügen": the active products of the
// catalogue, narrowed by a text/number search; "Einfügen" adds the selected
// products (else the focused one) to the project, none twice, and tells how
// many were present already.
#include "platform/forms/Forms.h"

class IBTable;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TGrid;
class TGridTableView;

class TPJ_ProductAdd_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProductAdd_Form(QWidget* parent = nullptr);
    ~TPJ_ProductAdd_Form() override;

    void LoadPRJNUM(int iPRJNUM);
    void Search();
    void InsertProducts();

    QLineEdit* EditNameFilter = nullptr;
    QToolButton* ButtonSearch = nullptr;
    QToolButton* ButtonClear = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    QPushButton* ButtonInsert = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonDone = nullptr;
    QMenu* PopupExtras = nullptr;
    IBTable* T_AR00001 = nullptr;
    int iActivePRJNUM = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
};

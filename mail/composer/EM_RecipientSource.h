#pragma once
// What the recipient picker and the address check dialog share: the row
// "Name/Firma suchen" with "Einfügen von", the grids of the tenant's
// addresses and of the users over their read-only datasets, the keys of the
// search (Enter searches, F7 and Delete clear) and of the dialog (F8 "OK";
// Enter presses nothing), and the layouts kept under the window's name.
#include "platform/forms/Forms.h"

class IBQuery;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class TGrid;
class TGridTableView;

class TEM_RecipientSource_Form : public TDialogForm {
    Q_OBJECT
public:
    QLineEdit* EditNameFilter = nullptr;
    QComboBox* EditInsertType = nullptr;
    IBQuery* T_AD00001 = nullptr;
    IBQuery* T_UR00001 = nullptr;
    TGrid* GridAddress = nullptr;
    TGrid* GridUser = nullptr;
    TGridTableView* GridAddressView = nullptr;
    TGridTableView* GridUserView = nullptr;

    // The value chosen in "Einfügen von".
    QString InsertType() const;
    // Loads the lists for the search text.
    virtual void Search() = 0;
    virtual void OKClick() = 0;

protected:
    // iName: the window's object name; iSection its settings section.
    TEM_RecipientSource_Form(const QString& iName, const QString& iSection, QWidget* parent);
    // The search row into the layout; the grids (rows selectable one or many).
    void BuildSearchRow(QVBoxLayout* iLayout);
    void BuildGrids(bool iMultiSelect);
    // Style, size, the grids' layouts and look, translation: after the
    // subclass built its controls.
    void FinishCreation();
    void ClearSearch();
    // Stores the size (with the function-panel flag) and the grids' layouts once.
    void StoreWindow(bool iFunctionPanel);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    const QString Section;
    QList<TGridTableView*> LayoutViews; // the views whose layouts are kept

private:
    bool m_stored = false;
};

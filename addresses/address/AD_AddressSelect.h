#pragma once
// The address search dialog: any window lets the user pick one address of
// the tenant that the user may see, narrowed by the name search.
#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Forms.h"

#include <QString>
#include <QStringList>

class IBTable;
class QLineEdit;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;
class TCustomGridView;

// What the address choosers share (this dialog and the dialog that adds
// addresses to an appointment, a to-do or a mail rule):
// The read-only address table with the name by the name layout
// (CALC_NameLayout) and the business address on one line (CALC_Address1,
// "Adresse Ges.").
IBTable* CreateChooserAddressTable(QObject* iOwner);
// The columns such a table reads: the key, iAlways, and what the view
// shows, groups or sorts by.
QStringList ChooserAddressColumns(const TCustomGridView* iView, const QStringList& iAlways);
// The read-only table view "Grid1View" over the source, several rows
// selectable, keyed by tenant and address.
TGridTableView* CreateChooserAddressView(TDataSource* iSource);
// The view's columns for the fields, those of iShown visible, sorted by the
// name.
void CreateChooserAddressColumns(TGridTableView* iView, const QStringList& iFields, const QStringList& iShown);
// Opens the table with the filter text and the narrowing join,
// reading iColumns, and puts the view on its first row.
void OpenChooserAddressTable(IBTable* iTable, TGridTableView* iView, const QStringList& iColumns,
                             const QString& iFilter, const TAddressSearchJoin& iJoin);


class TAD_AddressSelect_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressSelect_Form(QWidget* parent = nullptr);

    QLineEdit* EditNameFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonNoSelection = nullptr;
    QPushButton* ButtonExtras = nullptr;
    // The search options (all unticked when the dialog opens, never stored).
    TAddressSearchOptions SearchOptions;
    QMenu* PopupSearch = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* MenuEditFields = nullptr; // "Ansicht anpassen"
    QAction* MenuEditRecord = nullptr; // "Datensatz zeigen" (F9)

    int SelectedADRNUM = -1;
    int SelectedGESBER = 0;

    void LoadADRNUM(int iADRNUM);
    void LoadADRNUM(int iADRNUM, bool iNoSelection, bool iParent, int iNoAddress, const QString& iFilter);
    void LoadAddressSelection();
    // OK: takes the current row and closes, or says "Nichts ausgewählt.".
    void SelectCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void CreateColumns();
    void ClearSearch();
    void EditFieldsClick();
    void EditRecordClick();

    bool iActiveParent = false;
    int iActiveNoAddress = -1;
    TAddressSearchStatements m_searchStatements;
};

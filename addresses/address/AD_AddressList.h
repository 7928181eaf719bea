#pragma once
// The address list: the working window of the address book. It lists the
// addresses of the current tenant that the user may see, narrowed by the
// filter panel and the name search, in a table and a card view, and offers
// from its side panel and context menu what can be done with an address.
#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/CampaignAddressSelection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class IBTable;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGrid;
class TGridBandedTableView;
class TGridCardView;
class TMemTable;
class TtrFunctionPanel;
struct TFilter;
struct TFilterValues;
struct TRowPlace;

// The attribute fields of the "Attribute" column joined by ",", as many as the
// procedure takes; when some are left out the user is told so.
QString ListAttributeFields(const QStringList& iFields);

class TAD_AddressList_Form : public TForm, public TCampaignAddressSelection {
    Q_OBJECT
public:
    explicit TAD_AddressList_Form(QWidget* parent = nullptr);
    ~TAD_AddressList_Form() override;

    QWidget* PanelFilter = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    QAction* ButtonSearch = nullptr;  // edit button 0
    QAction* ButtonClear = nullptr;   // edit button 1
    QAction* ButtonOptions = nullptr; // edit button 2
    QMenu* PopupFilter = nullptr;
    QPushButton* ButtonSelectKAMNUM = nullptr;
    TGrid* Grid1 = nullptr;
    TGridBandedTableView* Grid1TableView = nullptr;
    TGridCardView* Grid1CardView = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    TMemTable* dxMemATTRIB = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;
    TAddressSearchOptions SearchOptions;
    // The filter text of the last load.
    QString iADRNUMFilter;
    // A search of more comma-separated words than this shows the progress
    // window with "Abbrechen" even where automatic update keeps it hidden.
    static constexpr int LongSearchWords = 20;

    // The filter text the current filter values and search give.
    QString BuildAddressFilter() const;
    // The same with the given name condition in place of the search's.
    QString BuildAddressFilter(const QString& iNameFilter) const;
    void LoadAddressList();
    // Opens the address table with a filter; the views take their grid mode
    // after it (UpdateListGridMode).
    // iJoin narrows the rows before the filter (AddressSearchJoin).
    void OpenAddressTable(const QString& iFilter, const TAddressSearchJoin& iJoin = {});
    // Loads when auto-update is on, else closes the list.
    void ReloadOrCloseList();
    // The attribute column: the values of the fields chosen in "Attribute in
    // Liste" for the listed addresses; nothing is stored without a choice.
    void LoadListAttributes();
    void ClearListKeys();
    void StoreListKeys();
    // Grid mode for the active view by the record limit, the other one with
    // a buffer of 10.
    void UpdateListGridMode();
    // The columns a load reads: the key, those the context menu reads and
    // those the active view shows, groups or sorts by (AddressViewColumns).
    QStringList ListColumns() const;
    // Reopens the open list, on the same address, reading also the columns
    // the active view now needs; with iAll every column. Nothing happens
    // when they are read already. False when the user stopped the reading
    // (he is told so): the list stays on its address.
    bool ReadMissingColumns(bool iAll = false);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    // The item of PopupExtras with the object name (e.g. "MenuNewMail").
    void ExtrasClick(const QString& iItem);
    // Enables the context menu items for the current row.
    void PopupExtrasPopup();
    // Selects the rows of the table view whose address takes part in the
    // campaign SelectedKAMNUM.
    void ButtonSelectKAMNUMClick();
    // The campaign's addresses selected in the table view (through
    // SelectedKAMNUM and the hidden button's action).
    void SelectCampaignAddresses(int iKAMNUM) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildColumns();
    void NewAddress();
    void EditAddress();
    void NewPerson();
    void OpenEditor(int iADRNUM, int iPARNUM);
    void RefreshList();
    void ClearSearch();
    void ShowFind();
    bool HasCurrent() const;
    QString WindowSection() const;
    void ReadListSettings();
    void WriteListSettings();
    QList<QObject*> Views() const;
    // A load the user stopped: the filter panel shows the values of the list
    // before it and, when the list was open (iOpen), the list is opened again
    // as it was, on the address of iPlace; a list not open before stays
    // closed.
    void PutBackList(bool iOpen, const TRowPlace& iPlace);
    // The list's state as loaded last (or closed by a change of the panel).
    void KeepListState();

    TFilter* iFilter = nullptr;
    // ATTRIB by REFNUM of dxMemATTRIB.
    QHash<int, QString> m_attributes;
    TAddressSearchStatements m_searchStatements;
    bool m_closed = false;
    // What the list was last loaded with: the stored values of its filter
    // panel and the search's join.
    std::unique_ptr<TFilterValues> m_loadedFilterValues;
    TAddressSearchJoin m_loadedJoin;
};

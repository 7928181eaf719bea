#pragma once
// The address list: the working window of the address book. It lists the
// addresses of the current tenant that the user may see, narrowed by the
// filter panel and the name search, and opens the address editor.
#include "addresses/AD_AddressSearch.h"
#include "platform/Forms.h"

#include <QList>
#include <QString>

class IBTable;
class QLineEdit;
class QWidget;
class TDataSource;
class TFilterItem;
class TGrid;
class TGridTableView;
class TtrFunctionPanel;
struct TFilter;

// The filter text of the list: MANDATFilter, the visibility of private
// addresses, each item's Query, the customer/supplier condition and the name
// part, joined without separators.
QString AddressListFilter(const QList<TFilterItem*>& iItems, const QString& iKUNLIF, const QString& iNamePart);

class TAD_AddressList_Form : public TForm {
    Q_OBJECT
public:
    explicit TAD_AddressList_Form(QWidget* parent = nullptr);
    ~TAD_AddressList_Form() override;

    QWidget* PanelFilter = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1TableView = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    TAddressSearchOptions SearchOptions;
    // The filter text of the last load.
    QString iADRNUMFilter;

    // The filter text the current filter values and search give.
    QString BuildAddressFilter() const;
    void LoadAddressList();
    // Loads when auto-update is on, else closes the list.
    void ReloadOrCloseList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void NewAddress();
    void EditAddress();
    void OpenEditor(int iADRNUM);
    void ClearSearch();

    TFilter* iFilter = nullptr;
};

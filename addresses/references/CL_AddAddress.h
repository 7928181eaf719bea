#pragma once
// "Externe Teilnehmer einfügen": picks addresses of the tenant's address book
// (filter panel and whole-text name search) and adds them, while the dialog
// stays open, to an appointment's external participants, a to-do's external
// addresses or the mail addresses of a mail filing rule. The caller makes
// the dialog on the stack, calls one load method and runs it modally.
#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

class IBTable;
class QAction;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGrid;
class TGridTableView;
struct TFilter;

class TCL_AddAddress_Form : public TDialogForm {
    Q_OBJECT
public:
    enum TAddressDest { adDate, adToDo, adMailRule };

    explicit TCL_AddAddress_Form(QWidget* parent = nullptr);
    ~TCL_AddAddress_Form() override;

    // The filter panel's items, in the panel's order.
    static QList<TFilterItem*> PanelItems();

    // Target adDate: the external participants (T_CL00002) of appointment iTERNUM.
    void LoadAddressDate(int iTERNUM);
    // Target adToDo: the external addresses (T_TD00002) of to-do iAUFNUM,
    // each stored with the to-do's assignee iSYSUSR.
    void LoadAddressToDo(int iAUFNUM, const QString& iSYSUSR);
    // Target adMailRule: entries (RULKEY, RULTXT, OPERAT) appended to the
    // rule editor's dataset.
    void LoadAddressMailRule(TDataSet* iRULDAT);

    TAddressDest AddressDest() const { return iAddressDest; }

    QLineEdit* EditNameFilter = nullptr;
    QAction* ButtonSearch = nullptr;  // edit button 0 (Enter)
    QAction* ButtonClear = nullptr;   // edit button 1 (Delete, F7)
    QAction* ButtonOptions = nullptr; // edit button 2: the search options
    QMenu* PopupFilter = nullptr;
    TAddressSearchOptions SearchOptions;
    QTabWidget* PageControl = nullptr; // "Adressen", "Filter"
    QWidget* PanelFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QWidget* PanelInsert = nullptr; // "Einfügen:" and the four mail kinds
    QCheckBox* CheckEMA[4] = {};    // CheckEMA_01 .. CheckEMA_04
    QPushButton* ButtonInsert = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnCancel = nullptr; // "Fertig"
    QMenu* PopupExtras = nullptr;

    // The filter text of the current filter values and search.
    QString BuildFilter() const;
    void LoadAddressList();
    // "Einfügen": the selected rows (else the focused one) into the target;
    // the summary when not everything was added.
    void ButtonInsertClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void Loaded();
    void ClearSearch();
    void EditRecordClick();
    QList<int> ChosenRows() const;

    TAddressDest iAddressDest = adDate;
    int iActiveTERNUM = -1;
    int iActiveAUFNUM = -1;
    QString iActiveSYSUSR;
    TDataSet* iActiveRULDAT = nullptr;
    TFilter* iFilter = nullptr;
    TAddressSearchStatements m_searchStatements;
};

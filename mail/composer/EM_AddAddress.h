#pragma once
// The recipient picker "E-Mail Adressen auswählen": the tenant's addresses
// ("Externe Adressen", with the address filter panel on "Filter") and the
// program's users ("Interne Adressen") on the left, searchable by name; the
// lists To, CC and BCC on the right. Entries move by the buttons, a double
// click or dragging; "OK" hands the three lists over in PickedTo, PickedCC
// and PickedBCC. Made on the stack and run modally.
#include "mail/composer/EM_AddAddressData.h"
#include "mail/composer/EM_RecipientSource.h"

#include <QPoint>

class IBBackgroundCount;
class QEvent;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;
struct TFilter;

// The lists of the last picker closed with "OK".
extern QString PickedTo;
extern QString PickedCC;
extern QString PickedBCC;

class TEM_AddAddress_Form : public TEM_RecipientSource_Form {
    Q_OBJECT
public:
    explicit TEM_AddAddress_Form(QWidget* parent = nullptr);
    ~TEM_AddAddress_Form() override;

    QWidget* PanelLeft = nullptr;
    QSplitter* Splitter = nullptr;
    QTabWidget* PageControlFrom = nullptr;
    QWidget* TabAddress = nullptr;
    QWidget* TabUser = nullptr;
    QWidget* TabFilter = nullptr;
    QTabWidget* PageControlTo = nullptr;
    QWidget* TabTo = nullptr;
    QWidget* TabCC = nullptr;
    QWidget* TabBCC = nullptr;
    TMemTable* dxMemTo = nullptr;
    TMemTable* dxMemCC = nullptr;
    TMemTable* dxMemBCC = nullptr;
    TGridTableView* GridToView = nullptr;
    TGridTableView* GridCCView = nullptr;
    TGridTableView* GridBCCView = nullptr;
    QPushButton* BitBtnTo = nullptr;
    QPushButton* BitBtnCC = nullptr;
    QPushButton* BitBtnBCC = nullptr;
    QPushButton* BitBtnDelete = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupGrid = nullptr;

    // Fills the three lists from the texts, shows the list of iMailSend and
    // loads the left lists when the automatic update of selections is on.
    void LoadAddress(const QString& iTo, const QString& iCC, const QString& iBCC, TMailSend iMailSend);
    // Loads the addresses and the users for the search text and the filter.
    void RefreshSourceLists();
    void Search() override { RefreshSourceLists(); }
    // The chosen rows of the left tab shown into the list.
    void InsertSelectedRecipients(TMailSend iList);
    // Removes the selected entries of the list shown.
    void DeleteRecipients();
    // The entries of a list, in the list's order.
    QStringList Recipients(TMailSend iList) const;
    // The drop of a drag from the view iSource onto the view iTarget; false
    // when the target does not take drops from there.
    bool DropRecipients(const QString& iSource, QObject* iTarget);
    void OKClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void BuildLeft(QWidget* iParent);
    void BuildRight(QWidget* iParent);
    TGridTableView* ListView(TMailSend iList) const;
    TMemTable* ListTable(TMailSend iList) const;
    TMailSend ShownList() const;
    TGridTableView* ActiveSourceView() const;
    void StartDrag(TGridTableView* iView);
    QList<TGridTableView*> Views() const;
    void EditRecordClick();
    // The count of the addresses in the tab's caption (-1: being counted).
    void ShowAddressCount(int iCount);

    TFilter* iFilter = nullptr;
    IBBackgroundCount* m_addressCount = nullptr;
    QPoint m_dragStart;
};

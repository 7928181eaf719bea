#pragma once
// The contacts of an address ("Kontakte"), together with those of its
// persons when "Firmenadressen einbeziehen" is on (the switch is shared with
// the history), narrowed by the filter panel; new, change and delete of
// contacts and the appointments and to-dos of each.
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

class IBQuery;
class QMenu;
class TDataSource;
class TFilterItem;
class TGrid;
class TGridBandedTableView;
class TtrFunctionPanel;
struct TFilter;

class TAD_AddressContact_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressContact_Form(QWidget* parent = nullptr);
    ~TAD_AddressContact_Form() override;

    static QList<TFilterItem*> PanelItems();
    static QList<TFilterItem*> QueryItems();

    void LoadADRNUM(int iADRNUM);
    void LoadADRNUM(const QString& iCaption, int iADRNUM);
    void LoadContactList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void NewContact();
    void EditContact();
    void ShowReferences(bool iDates);

    QWidget* PanelFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* T_KT00001 = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;
    QMenu* PopupFolder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool HasCurrent() const;

    TFilter* iFilter = nullptr;
    int iActiveADRNUM = -1;
    bool m_canWrite = true;
    bool m_closed = false;
};

// The window shown modally (the caller's protocol in one).
void ShowAddressContacts(QWidget* iParent, const QString& iCaption, int iADRNUM);

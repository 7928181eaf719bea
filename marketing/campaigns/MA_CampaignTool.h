#pragma once
// The tool window "Aktive Kampagnen": the active campaigns of the open
// tenant the user may see, in a small window that stays on top of the main
// window. Address rows dragged from any grid keyed by address are added to
// the campaign they are dropped on; the address clipboard is pasted into
// the current campaign; "Adressen in Liste auswählen" marks the current
// campaign's addresses in the open address list. Its table is the list
// from which the user chooses a campaign when adding addresses from a
// menu. Closing only hides it.
#include <QWidget>

class IBTable;
class QMenuBar;
class TDataSource;
class TGrid;
class TGridTableView;
struct TGridDragRecords;

class TMA_CampaignTool_Form : public QWidget {
    Q_OBJECT
public:
    explicit TMA_CampaignTool_Form(QWidget* parent = nullptr);
    ~TMA_CampaignTool_Form() override;

    IBTable* T_MA00001 = nullptr;
    TDataSource* T_MA00001_Data = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    QMenuBar* MainMenu = nullptr;

    // The list read again (nothing while no tenant is open).
    void UpdateReport();
    // The current campaign's number, -1 without one.
    int CurrentKAMNUM() const;
    // Whether rows of the grid payload may be dropped here.
    static bool AcceptsRecords(const TGridDragRecords& iRecords);
    // The addresses dropped on campaign iKAMNUM: added in one transaction,
    // the list read again, the user told what was there already.
    void DropRecords(const TGridDragRecords& iRecords, int iKAMNUM);
    // "Adressen einfügen": the address clipboard into the current campaign.
    void PasteAddresses();
    // "Adressen in Liste auswählen".
    void SelectAddressesInList();

    void NewCampaign();
    void EditCampaign();
    void DeleteCampaigns();
    void ShowAddresses();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreLayout();
};

// The tool window of the run (null until the start-up made it).
extern TMA_CampaignTool_Form* MA_CampaignTool_Form;

// Adds the addresses to campaign iKAMNUM (progress window above ten),
// refreshes the tool window and tells the user what was there already.
// "Sie haben keine Berechtigung." without the right on the contacts.
void AddAddressesToCampaignAndReport(QWidget* iParent, int iKAMNUM, const QList<int>& iADRNUM);
// Lets the user choose one of the active campaigns (the tool window's
// current one preselected): its number, -1 when none was chosen.
int ChooseActiveCampaign(QWidget* iParent);

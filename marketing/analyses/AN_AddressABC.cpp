/*
 * Ranks addresses by their invoiced turnover in a grid and shows for each row its share of the net
 * and gross totals. A run passes over the data twice: UpdateReport opens the query with the
 * calculated fields held back, adds up the rows it got, then has the fields worked out against
 * these sums. The constructor wires the panel entries, the Extras menu, double clicks and a hidden
 * button to handlers, which work on the query's current record or on the rows of the grid.
 * EditAddress, after an OK, and RunExtra finish by bringing the display up to date.
 */
#include "marketing/analyses/AN_AddressABC.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/layout/Global_Address.h"
#include "core/services/ArchiveService.h"
#include "core/services/InvoiceService.h"
#include "core/services/ProjectService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "data/services/DB_InterbaseLocal.h"
#include "marketing/analyses/AN_AddressABCData.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QMenu>
#include <QScopeGuard>
#include <QPushButton>

namespace {

QString RankingText(const TDataSet* iDataSet, const char* iField)
{
    return iDataSet->FieldByName(QLatin1String(iField))->AsString();
}

// A sum the dataset holds as a number, as an amount of four decimals.
Money RankingAmount(const QVariant& iValue)
{
    return Money::FromValue(iValue);
}

// For the calculated fields, which read the current record by field name; the loop in UpdateReport
// has the bare value already and uses the overload above.
Money RankingAmount(const TDataSet* iDataSet, const char* iField)
{
    return RankingAmount(iDataSet->FieldByName(QLatin1String(iField))->Value());
}

} // namespace

TAN_AddressABC_Form::TAN_AddressABC_Form(QWidget* parent)
    : TAN_AnalysisForm(QStringLiteral("AN_AddressABC"), "Adressen Umsatz-ABC", parent)
{
    BuildListLayout();
    CreateFunctionPanel();

    // CALC_Name, PZTNET and PZTBRT are filled by OnCalcFields below; the other columns come from
    // the query's result.
    T_FK00010 = AddQuery(QStringLiteral("T_FK00010"));
    T_FK00010->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 120)->DisplayLabel =
        QStringLiteral("Adresse");
    T_FK00010->AddCalculatedField(QStringLiteral("PZTNET"), TFieldType::ftBCD)->DisplayLabel =
        QStringLiteral("Prozent Netto");
    T_FK00010->AddCalculatedField(QStringLiteral("PZTBRT"), TFieldType::ftBCD)->DisplayLabel =
        QStringLiteral("Prozent Brutto");
    // Called per record. While UpdateReport is still reading rows it returns at once and leaves
    // the three fields unset; the RecalcFields at the end of the run fills them.
    T_FK00010->OnCalcFields = [this](TDataSet* ds) {
        if (!m_totalsKnown)
            return;
        ds->FieldByName(QStringLiteral("CALC_Name"))
            ->SetValue(CalcAddressName(RankingText(ds, "ANRTXT"), RankingText(ds, "FIRNAM"), RankingText(ds, "VORNAM"),
                                       RankingText(ds, "NACNAM"), RankingText(ds, "NAMTIT")));
        // The factor 100 makes the field hold percent, not a fraction: a row of 250 in a total of
        // 1000 passes 25000 against 1000, which is 25. The product is formed in Money, and only
        // the finished share becomes a double.
        ds->FieldByName(QStringLiteral("PZTNET"))
            ->SetValue(AnalysisShare(Money::Product(RankingAmount(ds, "FAKNET"), Money::FromInt(100)), iSUMNET).ToDouble());
        ds->FieldByName(QStringLiteral("PZTBRT"))
            ->SetValue(AnalysisShare(Money::Product(RankingAmount(ds, "FAKBRT"), Money::FromInt(100)), iSUMBRT).ToDouble());
    };
    // These settings belong to the opened result, so they are applied again after each opening and
    // not once in the constructor.
    T_FK00010->AfterOpen = [](TDataSet* ds) {
        const std::pair<const char*, const char*> labels[] = {{"ADRNUM", "Adresse Nr."},
                                                              {"FAKNET", "Betrag Netto"},
                                                              {"FAKBRT", "Betrag Brutto"}};
        for (const auto& [field, label] : labels)
            ds->FieldByName(QLatin1String(field))->DisplayLabel = QString::fromUtf8(label);
        for (const char* field : {"FAKNET", "FAKBRT"})
            ds->FieldByName(QLatin1String(field))->DisplayFormat = QStringLiteral("#,###,##0.00");
        for (const char* field : {"PZTNET", "PZTBRT"})
            ds->FieldByName(QLatin1String(field))->DisplayFormat = QStringLiteral("#,###,##0.0 %");
    };

    // ADRNUM is the row key of the view; ButtonSelectKAMNUMClick finds the rows to mark by the
    // same field.
    AddGridView(T_FK00010, QStringLiteral("ADRNUM"));
    // Columns, summaries and sorting are set up as one block up to EndUpdate, so each BeginUpdate
    // needs its EndUpdate on every path.
    Grid1View->BeginUpdate();
    Grid1View->SetMultiSelect(true);
    AddColumn(QStringLiteral("ADRNUM"), false);
    AddColumn(QStringLiteral("CALC_Name"));
    AddColumn(QStringLiteral("FAKNET"));
    AddColumn(QStringLiteral("FAKBRT"), false);
    AddColumn(QStringLiteral("PZTNET"))->Painting = int(TCellPainting::PercentGraph);
    AddColumn(QStringLiteral("PZTBRT"), false)->Painting = int(TCellPainting::PercentGraph);
    // The share footers have no decimals while the rows show one, so a small rounding remainder in
    // the added shares is not displayed.
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("CALC_Name"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")},
        {QStringLiteral("FAKNET"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")},
        {QStringLiteral("FAKBRT"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")},
        {QStringLiteral("PZTNET"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0 %")},
        {QStringLiteral("PZTBRT"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0 %")}};
    // Where the stored layout groups the rows: the count in the group row
    // and in the group's footer, the amounts' sums in the footer.
    const QString count = QStringLiteral("Anzahl: #,###,##0");
    Grid1View->GroupSummaryItems = {
        {QStringLiteral("ADRNUM"), TGridSummaryKind::Count, count, TGridSummaryPosition::GroupRow},
        {QStringLiteral("ADRNUM"), TGridSummaryKind::Count, count, TGridSummaryPosition::GroupFooter},
        {QStringLiteral("FAKNET"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00"), TGridSummaryPosition::GroupFooter},
        {QStringLiteral("FAKBRT"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00"), TGridSummaryPosition::GroupFooter}};
    // The ranking: largest net turnover first.
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("FAKNET")), TGridSortOrder::Descending);
    Grid1View->EndUpdate();
    // The two summary lists were assigned directly, so the view is told about them here, once the
    // update block is closed.
    Grid1View->SummariesChanged();
    // A double click on a group row or beside the rows has no address behind it and is ignored.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
                    EditAddress();
            }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Each action passes itself to RunExtra, which compares it with the Popup members. A new item
    // therefore needs a member that keeps the returned pointer and a branch there; its object name
    // plays no part in the choice.
    const auto item = [this](const char* name, const char* caption, bool enabled) {
        QAction* action = PopupExtras->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, Guarded([this, action] { RunExtra(action); }));
        return action;
    };
    PopupHistory = item("PopupHistory", "Historie", true);
    PopupContacts = item("PopupContacts", "Kontakte", true);
    PopupExtras->addSeparator();
    // The flags are read once, while the window is built. An item whose flag is false stays
    // visible but cannot be chosen.
    PopupInvoice = item("PopupInvoice", "Angebote und Rechnungen", UserMODFAK);
    PopupGraph = item("PopupGraph", "Angebote und Rechnungen Grafik", UserMODFAK);
    PopupProject = item("PopupProject", "Projekte", UserMODPRJ);
    PopupFolder = item("PopupFolder", "Sammelmappen", UserMODARC);
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself.
    // For a scrolling view the position is relative to the viewport, hence the mapping through
    // viewport() and not through the grid.
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupExtras->popup(Grid1View->viewport()->mapToGlobal(at)); });

    // Never shown: it is only a trigger that other code can click. Hiding does not stop click()
    // from working, whereas disabling the button would.
    ButtonSelectKAMNUM = new QPushButton(QStringLiteral("SelectKAMNUM"), this);
    ButtonSelectKAMNUM->setObjectName(QStringLiteral("ButtonSelectKAMNUM"));
    ButtonSelectKAMNUM->hide();
    connect(ButtonSelectKAMNUM, &QPushButton::clicked, this, Guarded([this] { ButtonSelectKAMNUMClick(); }));

    // The third text of an entry is the anchor that AdvFunctionPanelAnchorClick compares, so
    // renaming one means changing it there as well. Rights and the auto-update setting are
    // evaluated here once, when the window is built.
    FinishAnalysisWindow({{"System", 0, "Print", "Drucken", UserRIGEXP},
                          {"System", 1, "Export", "Exportieren", UserRIGEXP},
                          {"Ansicht", 2, "EditFields", "Anpassen"},
                          {"Ansicht", 3, "Report", "Bericht"},
                          {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                          {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                          {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                          {"Ansicht", 7, "Find", "Suchen"},
                          {"Bearbeiten", 8, "Edit", "Adresse ändern/zeigen"},
                          {"Optionen", 9, "AddressCopy", "Adresse kopieren"},
                          {"Optionen", 10, "AddressToCampaign", "In Kampagne einfügen", UserMODKAM},
                          {"Optionen", 11, "AddressToFolder", "In Sammelmappe einfügen", UserMODARC},
                          {"Optionen", 12, "Extras", "Extras"},
                          {"Fenster", 13, "Update", "Aktualisieren", !SettingAutoUpdateAN_Analyses},
                          {"Fenster", 14, "Exit", "Schliessen"}},
                         AddressABCFilterItems());
}

TAN_AddressABC_Form::~TAN_AddressABC_Form() = default;

// Active is tested first, so IsEmpty is asked only of an open query. After CloseReport this is
// false, and the handlers that check it do nothing.
bool TAN_AddressABC_Form::HasRows() const { return T_FK00010->Active() && !T_FK00010->IsEmpty(); }

void TAN_AddressABC_Form::UpdateReport()
{
    // Without DB_InterbaseLocal_Form the conditions are built with an empty text in this place.
    const QString kunlif = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->LoadQueryKUNLIF() : QString();
    const QStringList conditions = AddressABCConditions(PrivateFilterA, kunlif);
    // The totals are the sums of the ranking's rows (the same invoices
    // grouped by address), added exactly: one statement instead of two.
    iSUMNET = iSUMBRT = Money();
    // Must be cleared before the query opens, or the shares would be worked out while both totals
    // are zero.
    m_totalsKnown = false;
    // Covers a run that ends in an exception: if the flag stayed false, every later calculation
    // would return early and leave names and shares unset.
    const auto known = qScopeGuard([this] { m_totalsKnown = true; });
    OpenAnalysisQuery(T_FK00010, AddressABCRankingSQL(CurrentMANDAT, conditions).join(QLatin1Char('\n')));
    // The column positions are looked up once, after opening, because the loop reads values by row
    // and column number and does not step the query from record to record.
    const int net = T_FK00010->FieldByName(QStringLiteral("FAKNET"))->Index();
    const int gross = T_FK00010->FieldByName(QStringLiteral("FAKBRT"))->Index();
    // Added up in locals and stored only after the last row. If reading fails halfway, the members
    // stay at zero and do not hold a partial sum. An empty result also gives zero.
    Money sumNet, sumGross;
    for (int row = 0; row < T_FK00010->RecordCount(); ++row) {
        sumNet += RankingAmount(T_FK00010->RowValue(row, net));
        sumGross += RankingAmount(T_FK00010->RowValue(row, gross));
    }
    iSUMNET = sumNet;
    iSUMBRT = sumGross;
    // Needed in spite of the guard, which acts only on leaving the function: RecalcFields would
    // otherwise find the flag still false and fill nothing. The totals have to be stored before
    // this point too, since the shares are taken from them.
    m_totalsKnown = true;
    T_FK00010->RecalcFields();
}

void TAN_AddressABC_Form::CloseReport()
{
    // Only the ranking closes; the totals stay those of the last run.
    T_FK00010->Close();
}

void TAN_AddressABC_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Edit, the address actions and Extras are dealt with here; any other anchor goes to the base
    // class.
    if (iAnchor == QLatin1String("Edit")) {
        EditAddress();
    } else if (iAnchor == QLatin1String("AddressCopy")) {
        if (!HasRows())
            return;
        // Two separate copies are made: the address numbers for use as addresses, and the
        // selection as the grid's own clipboard content.
        CopyAddressNumbers(Grid1View);
        Grid1View->CopySelectionToClipboard();
    } else if (iAnchor == QLatin1String("AddressToCampaign")) {
        AddGridAddressesToCampaignDialog(this, Grid1View);
    } else if (iAnchor == QLatin1String("AddressToFolder")) {
        AddGridRecordsToFolder(this, QStringLiteral("ADR"), QStringLiteral("ADRNUM"), Grid1View);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else {
        TAN_AnalysisForm::AdvFunctionPanelAnchorClick(iAnchor);
    }
}

// Works on the query's current record, not on the whole selection, and does nothing without rows.
void TAN_AddressABC_Form::EditAddress()
{
    if (!HasRows())
        return;
    {
        TAD_AddressEdit_Form editor(this);
        // Leaving here skips the check of LastDialogResult, so an OK left over from an earlier
        // dialog cannot start a refresh. The inner block also ends the editor's life before the
        // report runs again.
        if (!editor.LoadADRNUM(T_FK00010->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), -1, false))
            return;
        editor.exec();
    }
    if (LastDialogResult == DialogResult::OK)
        AutoUpdateReport();
}

void TAN_AddressABC_Form::RunExtra(QAction* iItem)
{
    if (!HasRows())
        return;
    // Number and name are taken before any window opens, so the calls below do not depend on where
    // the query stands afterwards.
    const int adrnum = T_FK00010->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    const QString name = T_FK00010->FieldByName(QStringLiteral("CALC_Name"))->AsString();
    if (iItem == PopupHistory)
        OpenAddressWindow(ShowAddressHistoryWindow, this, name, adrnum);
    else if (iItem == PopupContacts)
        OpenAddressWindow(ShowAddressContactsWindow, this, name, adrnum);
    else if (iItem == PopupInvoice)
        Services::Invoices().ShowAddressInvoices(this, name, adrnum);
    else if (iItem == PopupGraph)
        Services::Invoices().ShowAddressTurnover(this, name, adrnum);
    else if (iItem == PopupProject)
        Services::Projects().ShowAddressProjects(this, name, adrnum);
    // Stands apart from the chain above because it also decides the refresh: after the folder
    // window only the grid is refreshed, after the other items AutoUpdateReport is called.
    if (iItem == PopupFolder) {
        Services::Archive().ShowFolderAddress(this, name, adrnum);
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } else {
        AutoUpdateReport();
    }
}

// The number has to be stored first, as the click handler takes it from SelectedKAMNUM and has no
// parameter. Setting the member and clicking the hidden button leads to the same selection.
void TAN_AddressABC_Form::SelectCampaignAddresses(int iKAMNUM)
{
    SelectedKAMNUM = iKAMNUM;
    ButtonSelectKAMNUMClick();
}

void TAN_AddressABC_Form::ButtonSelectKAMNUMClick()
{
    // Without an open ranking there are no rows to mark, and without a transaction the campaign's
    // addresses cannot be read; the selection then stays as it is.
    if (!T_FK00010->Active() || !MainConnector.Transaction)
        return;
    // The addresses are read for the current tenant and matched by ADRNUM. A campaign address with
    // no row in the ranking has nothing to be marked.
    SelectKeyRows(Grid1View, T_FK00010, QStringLiteral("ADRNUM"),
                  CampaignAddresses(MainConnector.Transaction, CurrentMANDAT, SelectedKAMNUM));
}

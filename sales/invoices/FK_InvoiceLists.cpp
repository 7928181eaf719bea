/*
 * Builds and runs the list of offers and invoices, either as the full register or, narrowed by
 * Restriction(), inside another window. The open tab, the restriction and the filter items make
 * the table's filter, and UpdateReport reopens the table with it. The footer's totals come from a
 * separate statement over the same conditions, read in the background and discarded by ForgetSums
 * whenever the rows may have changed. Links, menu entries and double clicks act on the focused
 * row, and an editor closed with OK refreshes the grid and the totals.
 */
#include "sales/invoices/FK_InvoiceLists.h"

#include "addresses/history/KT_ContactReference.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/services/InvoiceService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr char InvoiceMoneyFormat[] = "#,###,##0.00";

} // namespace

// Only stores the window and the mode. The table, tabs, grid and menu are created by
// BuildInvoiceList, which must run before the other methods, since they use those members without
// a null check.
TInvoiceListWindow::TInvoiceListWindow(QWidget* iWindow, bool iRegister)
    : TListWindowBase(iWindow), m_list(iWindow), m_register(iRegister)
{
}

TInvoiceListWindow::~TInvoiceListWindow() = default;

// Connects everything the list needs but does not load rows: the caller starts the first reading
// afterwards, as the register's constructor does with ReloadOrCloseList.
void TInvoiceListWindow::BuildInvoiceList()
{
    T_FK00010 = new IBTable(m_list);
    T_FK00010->setObjectName(QStringLiteral("T_FK00010"));
    T_FK00010->TableName = QStringLiteral("T_FK00010");
    // The columns of its key, I_FK00010A.
    T_FK00010->IndexFieldNames = QStringLiteral("MANDAT;FAKNUM");
    Invoices::AddCalcFields(T_FK00010);
    // Copied into the lambda by value, so the calculation of fields does not depend on this
    // object.
    const bool none = !m_register;
    T_FK00010->OnCalcFields = [none](TDataSet* ds) { Invoices::CalcFields(ds, none); };
    DataSourceInvoice = new TDataSource(T_FK00010, m_list);

    QVBoxLayout* column = BuildListLayout(105);
    TabControl = new QTabBar(m_list);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addTab(QStringLiteral("Angebote"));
    TabControl->addTab(QStringLiteral("Rechnungen"));
    // Inserted at the grid's own index, which puts the tabs directly above it.
    column->insertWidget(column->indexOf(Grid1), TabControl);
    // Connected after both tabs were added, because adding the first tab already emits
    // currentChanged. The visibility test keeps a tab change in a window not yet shown from
    // starting a reading.
    QObject::connect(TabControl, &QTabBar::currentChanged, m_list, Guarded([this] {
        if (m_list->isVisible())
            ReloadOrCloseList();
    }));

    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The register identifies a row by FAKNUM alone; the other windows need the tenant as well.
    Grid1View->KeyFieldNames = m_register ? QStringLiteral("FAKNUM") : QStringLiteral("MANDAT;FAKNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceInvoice);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A double click on a group row does nothing; on any other cell than the two counts it takes
    // the same way as the "Edit" link.
    QObject::connect(Grid1View, &QAbstractItemView::doubleClicked, m_list, Guarded([this](const QModelIndex& index) {
        if (index.data(GridRole::GroupRow).toBool())
            return;
        // The counts of appointments and to-dos open them.
        const TGridColumn* c = Grid1View->Column(index.column());
        if (c && c->FieldName.compare(QLatin1String("CALC_ANZTER"), Qt::CaseInsensitive) == 0)
            OpenReference(QStringLiteral("TERNUM"));
        else if (c && c->FieldName.compare(QLatin1String("CALC_ANZAUF"), Qt::CaseInsensitive) == 0)
            OpenReference(QStringLiteral("AUFNUM"));
        else
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));
    // The footer's sums are the database's: the list may hold only part of
    // its rows. They are read beside the first screen and shown once they
    // came (as the count of a long list is).
    m_sumRow = new IBBackgroundRow(m_list);
    // Repainting is enough: the footer asks the two callbacks below again, and ListedSums now
    // finds the row that has arrived.
    QObject::connect(m_sumRow, &IBBackgroundRow::Done, m_list, [this] { Grid1View->UpdateFooter(); });
    // An empty TSum means this source has no answer, for a closed table or a field other than the
    // two amounts. Pending means the answer is still on its way, so the footer must not take it
    // for a sum of zero.
    Grid1View->FooterSourceSum = [this](const QString& iField) {
        using TSum = TGridTableView::TSourceSum;
        const bool net = iField.compare(QLatin1String("FAKNET"), Qt::CaseInsensitive) == 0;
        if (!T_FK00010->Active() || (!net && iField.compare(QLatin1String("FAKBRT"), Qt::CaseInsensitive) != 0))
            return TSum();
        const std::optional<Invoices::TSums> sums = ListedSums();
        if (!sums)
            return TSum{TSum::Pending, {}};
        return TSum{TSum::Known, net ? sums->Net : sums->Gross};
    };
    // The same statement counts the rows of a list too long to be held
    // whole: no second count over all of them beside it.
    Grid1View->FooterSourceCount = [this] {
        using TCount = TGridTableView::TSourceCount;
        if (!T_FK00010->Active())
            return TCount();
        const std::optional<Invoices::TSums> sums = ListedSums();
        return sums ? TCount{TCount::Known, sums->Count} : TCount{TCount::Pending, 0};
    };
    // The list reads its sums again with every reading and after a change,
    // as the table opens: beside the building and painting of the first
    // screen, not after it.
    QObject::connect(T_FK00010, &TDataSet::dataReset, m_list, [this] {
        // A reset that belongs to the reading already noted in m_sumsGeneration keeps the running
        // request; without this test such resets would cancel and restart the totals.
        if (T_FK00010->SourceGeneration() != m_sumsGeneration)
            ForgetSums();
    });
    // A removed row changes the totals whatever the generation says, so nothing is compared here.
    QObject::connect(T_FK00010, &TDataSet::rowRemoved, m_list, [this] { ForgetSums(); });

    PopupExtras = new QMenu(m_list);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupInfo = AddListMenuItem(PopupExtras, "PopupInfo", "Notizen/Bilder");
    PopupHistory = AddListMenuItem(PopupExtras, "PopupHistory", "Historie");
    PopupHistory->setEnabled(UserMODARC);
    if (m_register) {
        PopupExtras->addSeparator();
        PopupNewDocument = AddListMenuItem(PopupExtras, "PopupNewDocument", "Neues Dokument");
        PopupNewDocument->setEnabled(UserMODARC);
        QObject::connect(PopupNewDocument, &QAction::triggered, m_list, Guarded([this] {
            // Checks T_DK00001, the table of the documents, and not the invoice table: a new
            // document writes there.
            if (!HasCurrent() || Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
                return;
            Services::Archive().NewDocument(m_list, QStringLiteral("FAK"), CurrentNumber(), QString(), -1);
        }));
    }
    QObject::connect(PopupInfo, &QAction::triggered, m_list, Guarded([this] {
        if (!HasCurrent())
            return;
        ShowInfoWindow(m_list, QStringLiteral("T_FK00021"), QStringLiteral("T_FK00020"), QStringLiteral("FAKNUM"),
                       CurrentNumber());
    }));
    QObject::connect(PopupHistory, &QAction::triggered, m_list, Guarded([this] {
        if (HasCurrent())
            Services::Archive().ShowHistory(m_list, T_FK00010->FieldByName(QStringLiteral("ZUONUM"))->AsString(),
                                            QStringLiteral("FAK"), CurrentNumber(), -1);
    }));
    // The right click opens the same menu as the "Extras" link.
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Grid1View, &QWidget::customContextMenuRequested, m_list,
                     [this] { PopupExtras->popup(QCursor::pos()); });

    CreateFunctionPanel();
    AddRegisterLinks(true, OptionLinks());
    CreateListFilter(Invoices::ListFilterItems());
    FinishListWindow(1);
}

QList<TRegisterLink> TInvoiceListWindow::OptionLinks() const
{
    // The first text of each entry is the anchor name that AdvFunctionPanelAnchorClick compares,
    // so renaming one means changing both places.
    return {{"InvoiceToFolder", "In Sammelmappe einfügen", UserMODARC}, {"Extras", "Extras"}};
}

// Lays out the columns, then sets up the ones that show codes as texts or pictures, the sorting
// and the summaries. The project and creator columns exist in the register only.
void TInvoiceListWindow::BuildColumns()
{
    const TListColumn fixed[] = {{"FAKTYP", "Typ", true}};
    // ZUONUM is headed "Rechnungsnr." only outside the register and with PRJNUM in the
    // restriction. With a restriction on ADRNUM alone it stays "Nummer". ListTableOpened makes the
    // same choice for the field's label, so the two must change together.
    QList<TListColumn> other = {{"FAKNUM", "Lfd. Nummer", false},
                                {"ZUONUM", m_register || !Restriction().contains(QLatin1String("PRJNUM"))
                                               ? "Nummer"
                                               : "Rechnungsnr.",
                                 true},
                                {"FAKDAT", "Datum", true},
                                {"FAKART", "Art", true},
                                {"FAKSTA", "Status", true},
                                {"CALC_GESBER", "Geschäftsbereich", true},
                                {"CALC_Name", "Adresse", true}};
    if (m_register)
        other.append({"CALC_Project", "Projekt", true});
    other.append({{"FAKNET", "Betrag Netto", true},
                  {"FAKBRT", "Betrag Brutto", false},
                  {"FAKINF", "Notiz", true},
                  {"CALC_ANZTER", "Termine", false},
                  {"CALC_ANZAUF", "Aufgaben", false}});
    if (m_register)
        other.append({"CREUSR", "Angelegt von", false});
    other.append({"BEWERT", "Bewertung", true});
    AddBandedColumns(Grid1View, fixed, other);

    Grid1View->BeginUpdate();
    // Without the layout form both lists are null and the columns get no pictures; the texts are
    // still set.
    const QList<QPixmap>* kinds = Global_Layout_Form ? &Global_Layout_Form->ImageListInvoice1 : nullptr;
    const QList<QPixmap>* states = Global_Layout_Form ? &Global_Layout_Form->ImageListInvoice2 : nullptr;
    // Finds columns added just above. The results are used without a null check, so a field taken
    // out of the lists must also lose its lines below.
    const auto column = [this](const char* field) { return Grid1View->ColumnByFieldName(QLatin1String(field)); };
    TGridColumn* type = column("FAKTYP");
    type->Kind = TGridColumnKind::ImageComboBox;
    type->Items = {{QString::fromLatin1(Invoices::Offer), TranslateText(QStringLiteral("Angebot")), -1},
                   {QString::fromLatin1(Invoices::Invoice), TranslateText(QStringLiteral("Rechnung")), -1}};
    TGridColumn* kind = column("FAKART");
    kind->Kind = TGridColumnKind::ImageComboBox;
    kind->Items = {{QString::fromLatin1(Invoices::Sale), TranslateText(QStringLiteral("Verkauf")), 0},
                   {QString::fromLatin1(Invoices::Purchase), TranslateText(QStringLiteral("Einkauf")), 1}};
    kind->Images = kinds;
    TGridColumn* status = column("FAKSTA");
    status->Kind = TGridColumnKind::ImageComboBox;
    status->Width = 120;
    // The picture number of each state is an index into the states list assigned after the loop.
    for (const Invoices::TStatus& s : Invoices::AllStates())
        status->Items.append({QString::fromLatin1(s.Code), TranslateText(QString::fromUtf8(s.ListText)), s.Picture});
    status->Images = states;
    column("FAKINF")->Kind = TGridColumnKind::RichText;
    TGridColumn* rating = column("BEWERT");
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    // Numbers, amounts, notes and counts are excluded from grouping, as is the type, which the
    // open tab already fixes for all rows.
    for (const char* field : {"FAKTYP", "FAKNUM", "ZUONUM", "FAKNET", "FAKBRT", "FAKINF", "CALC_ANZTER", "CALC_ANZAUF"})
        column(field)->Grouping = false;
    // The amounts first, ascending; the newest date first among equal ones.
    TGridColumn* net = column("FAKNET");
    net->SortOrder = TGridSortOrder::Ascending;
    net->SortIndex = 0;
    TGridColumn* date = column("FAKDAT");
    date->SortOrder = TGridSortOrder::Descending;
    date->SortIndex = 1;
    if (!m_register) {
        // The windows of an address or a project sort by the date alone.
        net->SortOrder = TGridSortOrder::None;
        // Taking the amount out of the order frees index 0 for the date, which would otherwise
        // stay second behind a column that no longer sorts.
        net->SortIndex = -1;
        date->SortIndex = 0;
    }
    const QString count = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    const QString amount = QString::fromLatin1(InvoiceMoneyFormat);
    // The count and both sums are answered by FooterSourceCount and FooterSourceSum; an amount
    // column added here also needs a case in FooterSourceSum.
    Grid1View->FooterSummaryItems = {{QStringLiteral("FAKTYP"), TGridSummaryKind::Count, count},
                                     {QStringLiteral("FAKNET"), TGridSummaryKind::Sum, amount},
                                     {QStringLiteral("FAKBRT"), TGridSummaryKind::Sum, amount}};
    // Each group: its count in the group row, its sums in its footer.
    Grid1View->GroupSummaryItems = {
        {QStringLiteral("FAKNUM"), TGridSummaryKind::Count, count, TGridSummaryPosition::GroupRow},
        {QStringLiteral("FAKNET"), TGridSummaryKind::Sum, amount, TGridSummaryPosition::GroupFooter},
        {QStringLiteral("FAKBRT"), TGridSummaryKind::Sum, amount, TGridSummaryPosition::GroupFooter}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

TCustomGridView* TInvoiceListWindow::ListView() const { return Grid1View; }

TDataSet* TInvoiceListWindow::ListDataSet() const { return T_FK00010; }

// The lists outside the register always update themselves; the register follows the user's
// setting.
bool TInvoiceListWindow::AutoUpdate() const { return !m_register || SettingAutoUpdateFK_InvoiceList; }

QStringList TInvoiceListWindow::FindFields() const
{
    QStringList fields = {QStringLiteral("ZUONUM"), QStringLiteral("CALC_Name")};
    if (m_register)
        fields << QStringLiteral("CALC_Project");
    return fields;
}

// CurrentNumber reads FAKNUM, OpenReference ADRNUM and the history entry ZUONUM. An action that
// needs a further field of the row must have its column added here.
QStringList TInvoiceListWindow::ListKeyColumns() const
{
    // The key, and what the actions read of the focused row.
    return {QStringLiteral("MANDAT"), QStringLiteral("FAKNUM"), QStringLiteral("ADRNUM"), QStringLiteral("ZUONUM")};
}

QStringList TInvoiceListWindow::ListCalcSources(const QString& iCalcField) const
{
    return Invoices::CalcFieldColumns(iCalcField);
}

// Labels and formats are set on the fields of the opened table. FindField is tested because a
// field may be absent from the columns read.
void TInvoiceListWindow::ListTableOpened(TDataSet* iDataSet)
{
    Invoices::SetFieldLabels(iDataSet);
    for (const char* amount : {"FAKNET", "FAKBRT"})
        if (TField* f = iDataSet->FindField(QLatin1String(amount)))
            f->DisplayFormat = QString::fromLatin1(InvoiceMoneyFormat);
    if (!m_register && Restriction().contains(QLatin1String("PRJNUM")))
        if (TField* f = iDataSet->FindField(QStringLiteral("ZUONUM")))
            f->DisplayLabel = TranslateText(QStringLiteral("Rechnungsnr."));
}

void TInvoiceListWindow::ReadListSettings()
{
    const auto reg = OpenRegistry();
    ReadFilterPanel(*reg, ListSection(), PanelFilter, 105);
    // The default 2 names no tab: the offers stay.
    const int tab = ReadRegInteger(*reg, ListSection(), QStringLiteral("ActiveTab"), 2);
    // Restoring the tab must not count as a user's change, which would start a reading of its own.
    const QSignalBlocker quiet(TabControl);
    // Only a stored 1 selects the invoices: 0, the default 2 and any other number give the offers.
    TabControl->setCurrentIndex(tab == 1 ? 1 : 0);
}

void TInvoiceListWindow::WriteListSettings()
{
    const auto reg = OpenRegistry();
    WriteFilterPanel(*reg, ListSection(), PanelFilter);
    WriteRegInteger(*reg, ListSection(), QStringLiteral("ActiveTab"), TabControl->currentIndex());
}

QString TInvoiceListWindow::ActiveType() const { return Invoices::TypeOfTab(TabControl->currentIndex()); }

QString TInvoiceListWindow::CurrentFilter() const
{
    return Invoices::ListFilter(Restriction(), ActiveType(), Invoices::ListFilterItems());
}

// Applies the current tab and filter. The table is closed first, so ForgetSums only cancels the
// old request and notes the generation here; the new totals are requested once the table is open
// again.
void TInvoiceListWindow::UpdateReport()
{
    T_FK00010->Close();
    T_FK00010->Filtered = false;
    T_FK00010->Filter = CurrentFilter();
    T_FK00010->Filtered = true;
    ForgetSums();
    OpenListTable(T_FK00010);
}

// Drops the totals and, with an open table, requests them anew. The generation is noted before the
// request, so that a reset from the same reading does not start it a second time.
void TInvoiceListWindow::ForgetSums()
{
    m_sumsValid = false;
    m_sumRow->Cancel();
    // Read anew at once (nothing while the table is closed).
    m_sumsGeneration = T_FK00010->SourceGeneration();
    if (T_FK00010->Active())
        m_sumRow->Request(T_FK00010, SumsSQL());
    Grid1View->UpdateFooter();
}

// Uses the same restriction, type and filter items as CurrentFilter and differs only in the last
// argument of ListFilter. A condition added to one must be added to the other, or the footer would
// total other rows than the list shows.
QString TInvoiceListWindow::SumsSQL() const
{
    return Invoices::ListSumsSQL(Invoices::ListFilter(Restriction(), ActiveType(), Invoices::ListFilterItems(), true));
}

// Returns the totals, or nothing while the table is closed or the background answer is
// outstanding. The order is: a result read directly earlier, then the background row, and only
// after a failed background reading the statement run here, which blocks until it is done.
std::optional<Invoices::TSums> TInvoiceListWindow::ListedSums()
{
    if (!T_FK00010->Active())
        return std::nullopt;
    if (m_sumsValid)
        return m_sums;
    const QString sql = SumsSQL();
    m_sumRow->Request(T_FK00010, sql);
    const QVariantList row = m_sumRow->Row(T_FK00010, sql);
    if (!row.isEmpty())
        return Invoices::ListSumsOf(row);
    if (!m_sumRow->Failed(T_FK00010, sql))
        return std::nullopt;
    // Not to be read beside: read here, once per reading.
    m_sums = Invoices::ListSumsOf(IBSQL::SelectRows(MainConnector.Transaction, sql, {}, true).value(0));
    // Set only after the direct reading succeeded, so an exception leaves the totals unread. From
    // then on each footer request gets m_sums without another statement, until ForgetSums clears
    // the flag.
    m_sumsValid = true;
    return m_sums;
}

// To be asked before CurrentNumber, which reads the field of the focused row without any test.
bool TInvoiceListWindow::HasCurrent() const { return T_FK00010->Active() && !T_FK00010->IsEmpty(); }

int TInvoiceListWindow::CurrentNumber() const { return T_FK00010->FieldByName(QStringLiteral("FAKNUM"))->AsInteger(); }

// Any result other than OK leaves the list as it is. After OK the totals are requested again even
// if refreshing the grid failed, since the changed record may alter them.
void TInvoiceListWindow::RefreshAfterEditor(int iResult)
{
    if (iResult != DialogResult::OK || !T_FK00010->Active() || !Global_DBFunctions_Form)
        return;
    try {
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the record itself is stored.
    }
    ForgetSums();
}

// The new record gets the type of the open tab, so it belongs to the list it was started from.
int TInvoiceListWindow::NewRecord() { return Services::Invoices().NewInvoice(m_list, -1, -1, ActiveType()); }

void TInvoiceListWindow::EditRecord()
{
    if (!HasCurrent())
        return;
    RefreshAfterEditor(Services::Invoices().EditInvoice(m_list, CurrentNumber(), false));
}

// iACTTAB selects the page to open: "TERNUM" for appointments, "AUFNUM" for to-dos.
void TInvoiceListWindow::OpenReference(const QString& iACTTAB)
{
    if (!HasCurrent())
        return;
    ShowContactReferences(m_list, QStringLiteral("FAK"), CurrentNumber(),
                          T_FK00010->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), iACTTAB);
    // The counts are the database's: the table is read again.
    PostMessage(m_list, Msg::RefreshDataSet, T_FK00010);
}

// Single entry point for the links, also used by the double click. Names not handled here go on to
// RunListAnchor.
void TInvoiceListWindow::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        // Checked before the editor opens, because the editor inserts and commits a new record as
        // soon as it appears.
        if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_FK00010, true))
            return;
        RefreshAfterEditor(NewRecord());
    } else if (iAnchor == QLatin1String("Edit")) {
        EditRecord();
    } else if (iAnchor == QLatin1String("Delete")) {
        if (Global_DBFunctions_Form && T_FK00010->Active())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
        // Runs whether or not a row was deleted; at worst the same totals are read once more.
        ForgetSums();
    } else if (iAnchor == QLatin1String("InvoiceToFolder")) {
        if (HasCurrent())
            AddGridRecordsToFolder(m_list, QStringLiteral("FAK"), QStringLiteral("FAKNUM"), Grid1View);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else {
        RunListAnchor(iAnchor);
    }
}

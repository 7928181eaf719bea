/*
 * Offers quotes and invoices for selection, one kind per tab, and returns the chosen record's
 * number as an invoice reference. The list is a table narrowed by a filter text, which each load
 * composes from the active tab, the search text and the filter items. The constructor restores the
 * stored tab before it listens for tab changes; from then on a change reloads the list while the
 * dialog is visible. Storing the settings writes the tab index back for the next time.
 */
#include "addresses/references/RF_ReferenceInvoice.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLineEdit>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

// One list serves both the panel and the filter text, so an item added here takes effect in both.
QList<TFilterItem*> TRF_ReferenceInvoice_Form::FilterItems()
{
    return {FilterFAKART_1, FilterFAKSTA_1, FilterFAKDAT_1, FilterBEWERT_1};
}

TRF_ReferenceInvoice_Form::TRF_ReferenceInvoice_Form(QWidget* parent)
    : TRF_ReferenceList_Form(parent, QStringLiteral("RF_ReferenceInvoice_Form"), QStringLiteral("Faktura auswählen"),
                             QStringLiteral("Name/Firma/Nummer suchen"))
{
    T_FK00010 = new IBTable(this);
    T_FK00010->setObjectName(QStringLiteral("T_FK00010"));
    T_FK00010->TableName = QStringLiteral("T_FK00010");
    // The pickers change no data.
    T_FK00010->ReadOnly = true;
    // Orders the rows by tenant and then by FAKNUM, which also decides the row that First reaches
    // after loading.
    T_FK00010->IndexFieldNames = QStringLiteral("MANDAT;FAKNUM");
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_GESBER", 50}, {"CALC_Name", 250},
                                     {"CALC_Project", 50}})
        T_FK00010->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size);
    // Captures nothing and works on the passed dataset alone, so it depends on no state of the
    // dialog.
    T_FK00010->OnCalcFields = [](TDataSet* ds) {
        const auto text = [ds](const char* field) { return ds->FieldByName(QLatin1String(field))->AsString(); };
        // A code of -1 stands for none.
        const auto unless = [ds](const char* code, const QString& value) {
            return ds->FieldByName(QLatin1String(code))->AsInteger() == -1 ? QString() : value;
        };
        // With GESBER -1 the field stays empty; with 7 it shows GESTXT. The value is an argument
        // and so is worked out before the code is tested, which means the text fields must exist
        // for rows without a code too.
        ds->FieldByName(QStringLiteral("CALC_GESBER"))->SetValue(unless("GESBER", text("GESTXT")));
        ds->FieldByName(QStringLiteral("CALC_Name"))
            ->SetValue(unless("ADRNUM", CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"),
                                                        text("NACNAM"), text("NAMTIT"))));
        ds->FieldByName(QStringLiteral("CALC_Project"))->SetValue(unless("PRJNUM", text("PRJTXT")));
    };

    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    // The order of the tabs carries meaning: the index, 0 for quotes and 1 for invoices, goes to
    // ReferenceInvoiceKind and into the registry. A tab put in front or between would change what
    // stored values select.
    TabControl->addTab(QStringLiteral("Angebote"));
    TabControl->addTab(QStringLiteral("Rechnungen"));
    // Index 1 puts the tab bar directly after the first item of the base's layout.
    GridArea->insertWidget(1, TabControl);

    Grid1View->KeyFieldNames = QStringLiteral("FAKNUM");
    Grid1View->BeginUpdate();
    TGridColumn* type = AddColumn(QStringLiteral("FAKTYP"), QStringLiteral("Typ"), true);
    type->Kind = TGridColumnKind::ImageComboBox;
    // Each item pairs the stored code with its shown text and a picture index into the image list
    // assigned further down.
    type->Items = {{QStringLiteral("ANG"), QStringLiteral("Angebot"), 0},
                   {QStringLiteral("REC"), QStringLiteral("Rechnung"), 1}};
    AddColumn(QStringLiteral("ZUONUM"), QStringLiteral("Nummer"), true);
    AddColumn(QStringLiteral("FAKDAT"), QStringLiteral("Datum"), true);
    TGridColumn* kind = AddColumn(QStringLiteral("FAKART"), QStringLiteral("Art"), true);
    kind->Kind = TGridColumnKind::ImageComboBox;
    // This column is given no image list, so its items carry -1 instead of a picture index.
    kind->Items = {{QStringLiteral("VER"), QStringLiteral("Verkauf"), -1},
                   {QStringLiteral("EIN"), QStringLiteral("Einkauf"), -1}};
    TGridColumn* status = AddColumn(QStringLiteral("FAKSTA"), QStringLiteral("Status"), true);
    status->Kind = TGridColumnKind::ImageComboBox;
    // Codes, texts and pictures come from the shared status list, so a status added there appears
    // here without a change.
    for (const TInvoiceStatus& s : InvoiceStatuses())
        status->Items << TGridImageItem{s.Code, s.Text, s.Picture};
    AddColumn(QStringLiteral("CALC_GESBER"), QStringLiteral("Geschäftsbereich"), true);
    AddColumn(QStringLiteral("CALC_Name"), QStringLiteral("Name"), true);
    AddColumn(QStringLiteral("CALC_Project"), QStringLiteral("Projekt"), true);
    AddColumn(QStringLiteral("FAKNET"), QStringLiteral("Netto"), true);
    AddColumn(QStringLiteral("FAKINF"), QStringLiteral("Notiz"), true)->Kind = TGridColumnKind::RichText;
    TGridColumn* rating = AddColumn(QStringLiteral("BEWERT"), QStringLiteral("Bewertung"), true);
    AddColumn(QStringLiteral("FAKNUM"), QStringLiteral("Faktura Nr."), false);
    AddColumn(QStringLiteral("FAKBRT"), QStringLiteral("Brutto"), false);
    // Without the layout form the two columns get no image list, and their texts still come from
    // the items. With it they point at lists that belong to that form, which therefore has to
    // outlive this grid.
    if (Global_Layout_Form) {
        type->Images = &Global_Layout_Form->ImageListInvoice1;
        status->Images = &Global_Layout_Form->ImageListInvoice2;
    }
    SetAddressColumnPainting(Grid1View, rating);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));

    // The stored tab; a value outside the two leaves "Angebote".
    {
        const auto reg = OpenRegistry();
        const int tab = ReadRegInteger(*reg, Section(), QStringLiteral("ActiveTab"), 0);
        TabControl->setCurrentIndex(tab == 1 ? 1 : 0);
    }
    // Connected after the stored tab is set, so restoring it starts no load. The visibility test
    // likewise holds back a load when the tab changes before the dialog is shown.
    connect(TabControl, &QTabBar::currentChanged, this, Guarded([this] {
        if (isVisible())
            LoadList();
    }));

    Prepare(FilterItems());
}

TDataSet* TRF_ReferenceInvoice_Form::ListDataSet() const
{
    return T_FK00010;
}

void TRF_ReferenceInvoice_Form::LoadList()
{
    // The table is closed before its connection and filter change, and the new filter takes effect
    // with the opening below.
    T_FK00010->Close();
    const TControlsOff off(T_FK00010);
    T_FK00010->Database = MainConnector.Database;
    T_FK00010->Transaction = MainConnector.Transaction;
    // Built from the values at the time of the call; tab index 1, for example, is turned into its
    // kind first and then combined with the search text and the filter items.
    T_FK00010->Filter = ReferenceInvoiceFilter(ReferenceInvoiceKind(TabControl->currentIndex()),
                                               EditNameFilter->text(), FilterItems());
    T_FK00010->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_FK00010);
    // Opening sets the switch by the user's rights; the picker reads only.
    T_FK00010->ReadOnly = true;
    TGlobal_Layout_Form::SetGridMode(Grid1View);
    T_FK00010->First();
}

// FAKNUM, the grid's key, is returned, not ZUONUM, which the grid titles "Nummer". A row from
// either tab gives the same reference kind, so the caller can't tell a quote from an invoice by
// it.
void TRF_ReferenceInvoice_Form::SelectCurrent()
{
    SelectedRefType = ReferenceKind::Invoice;
    SelectedRefNumber = T_FK00010->FieldByName(QStringLiteral("FAKNUM"))->AsInteger();
    ModalOK();
}

// Section and value name must match those read in the constructor, or the tab is not restored.
void TRF_ReferenceInvoice_Form::StoreSettings()
{
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, Section(), QStringLiteral("ActiveTab"), TabControl->currentIndex());
}

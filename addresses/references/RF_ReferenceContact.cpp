/*
 * Lists contacts in a grid and hands the chosen one back as a reference type and number. The
 * constructor sets up the query, its calculated fields and the columns before the base prepares
 * the filter items. Loading builds the select anew from the search text and those items, and
 * selecting reads the number from the row the query stands on.
 */
#include "addresses/references/RF_ReferenceContact.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLineEdit>

namespace {

// A column the dataset lacks gives an empty string, so a calculated field then simply goes without
// that part.
QString Text(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

} // namespace

QList<TFilterItem*> TRF_ReferenceContact_Form::PanelItems()
{
    return {FilterKONDAT_1, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterBEWERT_1, FilterATRKON_1};
}

// The same six items as in the panel, but FilterERGTHE_1 stands fourth instead of second. An item
// added to just one list would either be shown without narrowing the select or narrow it without
// being shown.
QList<TFilterItem*> TRF_ReferenceContact_Form::QueryItems()
{
    return {FilterKONDAT_1, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1, FilterBEWERT_1, FilterATRKON_1};
}

TRF_ReferenceContact_Form::TRF_ReferenceContact_Form(QWidget* parent)
    : TRF_ReferenceList_Form(parent, QStringLiteral("RF_ReferenceContact_Form"), QStringLiteral("Kontakt auswählen"),
                             QStringLiteral("Name/Firma suchen"))
{
    Q_KT00001 = new IBQuery(this);
    Q_KT00001->setObjectName(QStringLiteral("Q_KT00001"));
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_Name", 120}, {"CALC_PARNUM", 1},
                                     {"CALC_REFTYP", 20}})
        Q_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size);
    Q_KT00001->OnCalcFields = [](TDataSet* ds) {
        auto set = [ds](const char* field, const QString& value) {
            ds->FieldByName(QLatin1String(field))->SetValue(value);
        };
        set("CALC_Name", CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"),
                                        Text(ds, "NACNAM"), Text(ds, "NAMTIT")));
        set("CALC_PARNUM", Text(ds, "PARNUM") == QLatin1String("-1") ? QStringLiteral("F") : QStringLiteral("T"));
        set("CALC_REFTYP", ContactReferenceWord(Text(ds, "REFTYP")));
    };

    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->BeginUpdate();
    AddColumn(QStringLiteral("CALC_Name"), QStringLiteral("Name"), true);
    AddColumn(QStringLiteral("CALC_REFTYP"), QStringLiteral("Bezug"), true);
    AddColumn(QStringLiteral("REFTXT"), QStringLiteral("Bezug Text"), true);
    AddColumn(QStringLiteral("KONDAT"), QStringLiteral("Erstellt am"), true);
    AddColumn(QStringLiteral("ERGTHE"), QStringLiteral("Thema"), true);
    AddColumn(QStringLiteral("ERGEBN"), QStringLiteral("Ergebnis"), true);
    AddColumn(QStringLiteral("ERGWEG"), QStringLiteral("Weg"), true);
    AddColumn(QStringLiteral("ERGINF"), QStringLiteral("Notiz"), true)->Kind = TGridColumnKind::RichText;
    // Kept in a variable because the address painting below needs this column by pointer.
    TGridColumn* rating = AddColumn(QStringLiteral("BEWERT"), QStringLiteral("Bewertung"), true);
    AddColumn(QStringLiteral("ADRNUM"), QStringLiteral("Adresse Nr."), false);
    AddColumn(QStringLiteral("KONNUM"), QStringLiteral("Nummer"), false);
    AddColumn(QStringLiteral("ERGDAT"), QStringLiteral("Ergebnis Datum"), false);
    SetAddressColumnPainting(Grid1View, rating);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    FillContactCodeColumns(Grid1View);

    // Comes last, when the query and the columns exist and this class's overrides are in force; a
    // virtual call made from the base constructor would not reach them.
    Prepare(PanelItems());
}

TDataSet* TRF_ReferenceContact_Form::ListDataSet() const
{
    return Q_KT00001;
}

void TRF_ReferenceContact_Form::LoadList()
{
    Q_KT00001->Close();
    // Lives to the end of the method, so reopening the query, setting the grid mode and going to
    // the first row all happen under it.
    const TControlsOff off(Q_KT00001);
    // Assigned at every load, so the query uses the connection and transaction MainConnector holds
    // at that moment.
    Q_KT00001->Database = MainConnector.Database;
    Q_KT00001->Transaction = MainConnector.Transaction;
    Q_KT00001->SetSQL(ReferenceContactSelect(CurrentMANDAT, EditNameFilter->text(), QueryItems()));
    Q_KT00001->Open();
    TGlobal_Layout_Form::SetGridMode(Grid1View);
    Q_KT00001->First();
}

// A row must be current, since the number comes from the query's position. Both result fields are
// set before ModalOK, so they are ready when the dialog ends.
void TRF_ReferenceContact_Form::SelectCurrent()
{
    SelectedRefType = ReferenceKind::Contact;
    SelectedRefNumber = Q_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    ModalOK();
}

/*
 * Shows the projects of T_PJ00001 read-only and picks in two stages. The constructor sets up the
 * table and the columns and hands over to Prepare; LoadList reopens the table with a filter made
 * from the search text and the filter items. OK on a row sets no reference by itself:
 * SelectCurrent opens the activity picker for the row's PRJNUM, and only an OK there closes this
 * window as well.
 */
#include "addresses/references/RF_ReferenceProject.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/references/RF_ReferenceProjectItem.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLineEdit>

// Used both for the panel and for the filter text, so what the panel shows is what LoadList
// applies. Null entries do no harm: Prepare and Fragments skip them.
QList<TFilterItem*> TRF_ReferenceProject_Form::FilterItems()
{
    return {FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterBEWERT_1};
}

TRF_ReferenceProject_Form::TRF_ReferenceProject_Form(QWidget* parent)
    : TRF_ReferenceList_Form(parent, QStringLiteral("RF_ReferenceProject_Form"), QStringLiteral("Projekt auswählen"),
                             QStringLiteral("Name/Firma/Projekt suchen"))
{
    T_PJ00001 = new IBTable(this);
    T_PJ00001->setObjectName(QStringLiteral("T_PJ00001"));
    T_PJ00001->TableName = QStringLiteral("T_PJ00001");
    // The pickers change no data.
    T_PJ00001->ReadOnly = true;
    T_PJ00001->IndexFieldNames = QStringLiteral("MANDAT;PRJNUM");
    T_PJ00001->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 250);
    // Runs per record and needs only the dataset it is given. An ADRNUM of -1 means a project
    // without an address, which shows TextNone instead of a name put together from empty parts.
    T_PJ00001->OnCalcFields = [](TDataSet* ds) {
        const auto text = [ds](const char* field) { return ds->FieldByName(QLatin1String(field))->AsString(); };
        ds->FieldByName(QStringLiteral("CALC_Name"))
            ->SetValue(ds->FieldByName(QStringLiteral("ADRNUM"))->AsInteger() == -1
                           ? TextNone
                           : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                             text("NAMTIT")));
    };

    // PRJNUM identifies a row of the view, though its column starts hidden.
    Grid1View->KeyFieldNames = QStringLiteral("PRJNUM");
    Grid1View->BeginUpdate();
    AddColumn(QStringLiteral("PRJTXT"), QStringLiteral("Projekt"), true);
    AddColumn(QStringLiteral("CALC_Name"), QStringLiteral("Adresse"), true);
    AddColumn(QStringLiteral("GSJAHR"), QStringLiteral("Geschäftsjahr"), true);
    AddColumn(QStringLiteral("GESTXT"), QStringLiteral("Geschäftsbereich"), true);
    // Kept in a variable because the address painting below needs this column.
    TGridColumn* rating = AddColumn(QStringLiteral("BEWERT"), QStringLiteral("Bewertung"), true);
    AddColumn(QStringLiteral("PRJNUM"), QStringLiteral("Nummer"), false);
    AddColumn(QStringLiteral("ISACTI"), QStringLiteral("Aktiv"), false)->Kind = TGridColumnKind::CheckBox;
    AddColumn(QStringLiteral("STATUS"), QStringLiteral("Status"), false);
    AddColumn(QStringLiteral("PJGTXT"), QStringLiteral("Gruppe"), false);
    SetAddressColumnPainting(Grid1View, rating);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Werte"));

    // Has to stay last: it restores the layout onto the columns above and may already call
    // LoadList, which needs the table.
    Prepare(FilterItems());
}

TDataSet* TRF_ReferenceProject_Form::ListDataSet() const
{
    return T_PJ00001;
}

void TRF_ReferenceProject_Form::LoadList()
{
    // Closed first, so that connection and filter are changed on a closed table.
    T_PJ00001->Close();
    // Lives until the method returns, so it spans the whole reload, including the move to the
    // first record.
    const TControlsOff off(T_PJ00001);
    T_PJ00001->Database = MainConnector.Database;
    T_PJ00001->Transaction = MainConnector.Transaction;
    // Built anew on each load from the current search text and filter values.
    T_PJ00001->Filter = ReferenceProjectFilter(EditNameFilter->text(), FilterItems());
    T_PJ00001->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00001);
    // Opening sets the switch by the user's rights; the picker reads only.
    T_PJ00001->ReadOnly = true;
    TGlobal_Layout_Form::SetGridMode(Grid1View);
    // Puts the cursor on the first project, which OK then takes if the user picks no other.
    T_PJ00001->First();
}

// Runs only with a current record, as ButtonOKClick has checked that. The inner picker reports
// through the shared LastDialogResult, which must be read right after exec, before another dialog
// changes it.
void TRF_ReferenceProject_Form::SelectCurrent()
{
    TRF_ReferenceProjectItem_Form items(this);
    items.LoadPRJNUM(T_PJ00001->FieldByName(QStringLiteral("PRJNUM"))->AsInteger());
    items.exec();
    // The activity picker set the reference; a cancelled one leaves this
    // picker open.
    if (LastDialogResult == DialogResult::OK)
        ModalOK();
}

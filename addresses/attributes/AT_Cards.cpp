/*
 * Lists the attribute cards of addresses and contacts on two tabs and offers finding, adding,
 * editing and deleting them. Both tabs show the same data source; changing the tab switches the
 * attribute context, and the record methods then work on ActiveAttribute or the active view. The
 * context therefore has to be set before any of them runs, which the constructor does at its end.
 */
#include "addresses/attributes/AT_Cards.h"

#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_AttributeCardAdd.h"
#include "addresses/attributes/Global_AttributeCardEdit.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

namespace {

// Tab 0 shows the address cards, tab 1 the contact cards.
constexpr int TabAddress = 0;

} // namespace

TAT_Cards_Form::TAT_Cards_Form(QWidget* parent)
    : TMasterDataForm(QStringLiteral("AT_Cards_Form"), QStringLiteral("Karten"), parent)
{
    Grid1->SetTabsOnTop(true);
    // The order of the captions fixes the tab numbers: the first view becomes level 0, the value
    // of TabAddress.
    for (const char* caption : {"Karten Adressen", "Karten Kontakte"}) {
        auto* view = new TGridTableView;
        view->setObjectName(QStringLiteral("Grid1View"));
        // The three fields together identify a row. FORNUM is also created as a column below but
        // stays hidden, as users go by the text.
        view->KeyFieldNames = QStringLiteral("MANDAT;REFTYP;FORNUM");
        TGridViewOptions options = view->Options();
        options.MultiSelect = true;
        options.ColumnAutoWidth = true;
        options.GroupByBox = false;
        options.Indicator = true;
        view->SetOptions(options);
        view->SetDataSource(DB_InterbaseAttribute_Form->T_AT00003_Data);
        view->BeginUpdate();
        view->CreateColumn(QStringLiteral("Grid1ViewFORNUM"), QStringLiteral("FORNUM"))->Visible = false;
        view->CreateColumn(QStringLiteral("Grid1ViewFORTXT"), QStringLiteral("FORTXT"));
        TGridColumn* active = view->CreateColumn(QStringLiteral("Grid1ViewISACTI"), QStringLiteral("ISACTI"));
        active->Painting = int(TCellPainting::CheckBox);
        view->EndUpdate();
        AddView(view, QString::fromLatin1(caption));
        TGlobal_Layout_Form::SetColumnCaption(view);
    }
    // Landscape with the standard margins.
    FinishCreation(true, 1);
    // Connected only once both views exist, so adding them does not run the handler. The direct
    // call that follows sets the context for the tab shown at the start, for which no change
    // signal would be waited on.
    connect(Grid1, &TGrid::ActiveLevelChanged, this, Guarded([this](int) { PageControlChange(); }));
    PageControlChange();
}

TAT_Cards_Form::~TAT_Cards_Form() = default;

// Any level other than TabAddress counts as contacts, so a third tab would need a branch of its
// own.
void TAT_Cards_Form::PageControlChange()
{
    if (Grid1->ActiveLevel() == TabAddress)
        SetAttributeContextAddress();
    else
        SetAttributeContextContact();
}

void TAT_Cards_Form::FindRecord()
{
    const QString all = QStringLiteral("<<all>>");
    Services::ViewTools().FindInDataSet(ActiveAttribute.TabForms, {all}, all);
}

void TAT_Cards_Form::NewRecord()
{
    // Write access is checked before the dialog is built, so a refused user never sees it.
    if (!Global_DBFunctions_Form->IBCheckWrite(ActiveAttribute.TabForms, true))
        return;
    TGlobal_AttributeCardAdd_Form dialog(this);
    dialog.exec();
}

void TAT_Cards_Form::EditRecord()
{
    IBTable* forms = ActiveAttribute.TabForms;
    // The write check comes first, then the state of the table: with a closed or empty table the
    // designer does not open, since there is no current card to load.
    if (!Global_DBFunctions_Form->IBCheckWrite(forms, true) || !forms->Active() || forms->IsEmpty())
        return;
    TGlobal_AttributeCardEdit_Form designer(this);
    // The card is loaded before exec, which blocks until the designer is closed.
    designer.LoadCard();
    designer.exec();
}

// Works on the view of the visible tab; MultiSelect, set in the constructor, lets several rows be
// marked there.
void TAT_Cards_Form::DeleteRecords() { Global_DBFunctions_Form->IBDeleteFromGrid(ActiveTableView(), true); }

/*
 * Runs the window that shows the attribute fields of addresses or contacts as a tree and starts
 * the dialogs that change them. The tab decides what the shared ActiveAttribute points to, and the
 * tree, the focused row, the dialogs and the delete all work through it, so PageControlChange has
 * to run before them. Panel links, the double click and most function keys meet in
 * AdvFunctionPanelAnchorClick, which passes them on. The methods that change entries first ask
 * IBCheckWrite and stop if it refuses. FormClose stores the tab and the layouts that the
 * constructor reads back.
 */
#include "addresses/attributes/AT_MasterData.h"

#include "addresses/attributes/AttributeFields.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_AttributeField.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/print/Global_Export.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
const QString ActiveTab = QStringLiteral("ActiveTab");
QString Section() { return QStringLiteral("Forms\\AT_MasterData_Form"); }
}

TAT_MasterData_Form::TAT_MasterData_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AT_MasterData_Form"));
    SetCaption(TranslateText(QStringLiteral("Attribute Stammdaten")));
    SetMaximized(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* left = new QVBoxLayout;
    PageControl = new QTabBar(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(QStringLiteral("Adressen"));
    PageControl->addTab(QStringLiteral("Kontakte"));
    left->addWidget(PageControl);
    TreeList = new TTreeList(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    // IDENTI and PARENT link the rows. The -1 matches the PARENT that AddAttributeField writes for
    // a field, so fields form the first level and their items the second.
    TreeList->SetTreeFields(QStringLiteral("IDENTI"), QStringLiteral("PARENT"), -1);
    TreeList->SetEditing(false);
    TreeList->BeginUpdate();
    TreeList->CreateColumn(QStringLiteral("TreeListFLDTXT"), QStringLiteral("FLDTXT"))->Width = 250;
    // Focused reads FLDNAM and IDENTI from the table and not from the tree's columns, so both can
    // stay hidden.
    TreeList->CreateColumn(QStringLiteral("TreeListFLDNAM"), QStringLiteral("FLDNAM"))->Visible = false;
    TreeList->CreateColumn(QStringLiteral("TreeListCALC_TYPNAM"), QStringLiteral("CALC_TYPNAM"))->Width = 150;
    TreeList->CreateColumn(QStringLiteral("TreeListFLDGRP"), QStringLiteral("FLDGRP"))->Width = 150;
    TreeList->CreateColumn(QStringLiteral("TreeListIDENTI"), QStringLiteral("IDENTI"))->Visible = false;
    TreeList->EndUpdate();
    left->addWidget(TreeList, 1);
    outer->addLayout(left, 1);
    // Takes the same way as the link "Edit", so the double click meets the same checks in
    // EditEntry.
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    connect(PopupExpandCollapse->addAction(QStringLiteral("Alles aufklappen")), &QAction::triggered, this,
            [this] { TreeList->FullExpand(); });
    connect(PopupExpandCollapse->addAction(QStringLiteral("Alles zuklappen")), &QAction::triggered, this,
            [this] { TreeList->FullCollapse(); });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third text of a link is the anchor that AdvFunctionPanelAnchorClick compares. An anchor
    // changed in only one of the two places makes its link do nothing, because unknown anchors are
    // ignored there.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 4, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 5, "Find", "Suchen"},
                                {"Bearbeiten", 6, "New", "Neues Feld"},
                                {"Bearbeiten", 7, "NewItem", "Neues Element"},
                                {"Bearbeiten", 8, "Edit", "Ändern"},
                                {"Bearbeiten", 9, "Delete", "Löschen"},
                                {"Fenster", 10, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        const auto reg = OpenRegistry();
        const int tab = ReadRegInteger(*reg, Section(), ActiveTab, 0);
        // Any stored value other than 1 selects the first tab, so an odd registry value cannot
        // leave the window without a current tab.
        PageControl->setCurrentIndex(tab == 1 ? 1 : 0);
    }
    // Called directly because currentChanged stays silent when the saved tab is 0, which is
    // already current. Without this call the tree would have no data source. The signal is
    // connected afterwards, so a saved tab 1 does not load the tree twice.
    PageControlChange();
    connect(PageControl, &QTabBar::currentChanged, this, Guarded([this](int) { PageControlChange(); }));
    RestoreTreeListLayout(TreeList, objectName());
    TranslateForm(this);
    Services::ViewTools().SetStandardPageLayout(0);
    // PageControlChange made this test before the layout was restored; it is repeated here for the
    // tree as it stands after the restore.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
}

TAT_MasterData_Form::~TAT_MasterData_Form() = default;

// The context is switched first, because SrcFields must already belong to the new kind when the
// tree is bound to it. Index 1 means contacts; every other index falls to addresses.
void TAT_MasterData_Form::PageControlChange()
{
    if (PageControl->currentIndex() == 1)
        SetAttributeContextContact();
    else
        SetAttributeContextAddress();
    TreeList->SetDataSource(ActiveAttribute.SrcFields);
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
}

// Fills the four outputs from the table row behind the focused tree row. On false they keep the
// caller's values, so callers must test the result before using them. A closed or empty table
// counts as no focus. Although const, the method moves the table's current row; EditEntry uses
// none of the values, only the result and this move.
bool TAT_MasterData_Form::Focused(int* oIDENTI, int* oPARENT, QString* oFLDNAM, QString* oFLDTYP) const
{
    IBTable* fields = ActiveAttribute.TabFields;
    if (!fields || !fields->Active() || fields->IsEmpty() || TreeList->FocusedDataSetRow() < 0)
        return false;
    // The row must be set before the fields are read, as FieldByName delivers the table's current
    // row. The two texts are trimmed because callers compare the type exactly, and a value padded
    // with blanks would not equal "SelSingle".
    fields->SetCurrentRow(TreeList->FocusedDataSetRow());
    *oIDENTI = fields->FieldByName(QStringLiteral("IDENTI"))->AsInteger();
    *oPARENT = fields->FieldByName(QStringLiteral("PARENT"))->AsInteger();
    *oFLDNAM = fields->FieldByName(QStringLiteral("FLDNAM"))->AsString().trimmed();
    *oFLDTYP = fields->FieldByName(QStringLiteral("FLDTYP"))->AsString().trimmed();
    return true;
}

// Needs no focused row, so the first field can be added to an empty tree. The dialog is modal; the
// focus returns to the tree once it has closed.
void TAT_MasterData_Form::NewField()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(ActiveAttribute.TabFields, true))
        return;
    TGlobal_AttributeFieldAdd_Form dialog(this);
    dialog.exec();
    TreeList->setFocus();
}

void TAT_MasterData_Form::NewItem()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(ActiveAttribute.TabFields, true))
        return;
    int identi = 0, parent = 0;
    QString fldnam, fldtyp;
    if (!Focused(&identi, &parent, &fldnam, &fldtyp)) {
        ShowMessage(TranslateText(QStringLiteral("Kein Feld ausgewählt.")));
        return;
    }
    // Items exist only under choice fields. A focused item is accepted too, since its field can be
    // found through PARENT.
    if (fldtyp != QLatin1String("SelSingle") && fldtyp != QLatin1String("SelMulti") && fldtyp != QLatin1String("Item")) {
        ShowMessage(TranslateText(QStringLiteral("Nur bei Auswahlfeldern möglich.")));
        return;
    }
    TGlobal_AttributeFieldAddItem_Form dialog(this);
    // The dialog gets the IDENTI of the field, whichever level is focused. With field 5 (PARENT
    // -1) focused it gets 5; with its item 12 (PARENT 5) focused it gets 5 as well, so the new
    // item becomes a sibling of 12. The column name needs no such choice, because items carry the
    // FLDNAM of their field.
    dialog.LoadFieldItem(ActiveAttribute.SrcFields, fldnam, parent == -1 ? identi : parent);
    dialog.exec();
    TreeList->setFocus();
}

void TAT_MasterData_Form::EditEntry()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(ActiveAttribute.TabFields, true))
        return;
    int identi = 0, parent = 0;
    QString fldnam, fldtyp;
    // Fields and items are edited by the same dialog. Without a focused row nothing opens and no
    // message appears, unlike in NewItem.
    if (Focused(&identi, &parent, &fldnam, &fldtyp)) {
        TGlobal_AttributeFieldEdit_Form dialog(this);
        dialog.LoadFields(ActiveAttribute.SrcFields);
        dialog.exec();
    }
    TreeList->setFocus();
}

void TAT_MasterData_Form::DeleteAttributeEntry()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(ActiveAttribute.TabFields, true))
        return;
    int identi = 0, parent = 0;
    QString fldnam, fldtyp;
    // Tested before the question, so the user is never asked to confirm a delete that has no row.
    if (!Focused(&identi, &parent, &fldnam, &fldtyp))
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    TWaitCursor wait;
    // The qualifier is needed: inside this method the bare name would find the member itself. The
    // namespace function also adjusts the stored values that used the entry.
    Attributes::DeleteAttributeEntry(MainConnector.Transaction, CurrentMANDAT, ActiveAttribute.RefType, identi);
    // Read again; the focused row is gone.
    Global_DBFunctions_Form->IBOpenTable(ActiveAttribute.TabFields);
}

// The common entry for links, keys and the double click. The text of the current tab serves as the
// title for printing and exporting.
void TAT_MasterData_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const QString caption = PageControl->tabText(PageControl->currentIndex());
    if (iAnchor == QLatin1String("Print"))
        Services::ViewTools().PrintDialogTree(TreeList, caption);
    else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportTreeList(TreeList, caption);
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowTreeFieldsDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("ExpandCollapse"))
        PopupExpandCollapse->popup(QCursor::pos());
    else if (iAnchor == QLatin1String("ShowRecord")) {
        ShowTreeRecordDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("Find")) {
        // The search runs on the table and not on the tree, so it needs an open one.
        if (!ActiveAttribute.TabFields || !ActiveAttribute.TabFields->Active())
            return;
        ShowFindDialog(ActiveAttribute.TabFields, {QStringLiteral("FLDTXT"), QStringLiteral("FLDGRP")},
                       QStringLiteral("FLDTXT"), this);
    } else if (iAnchor == QLatin1String("New"))
        NewField();
    else if (iAnchor == QLatin1String("NewItem"))
        NewItem();
    else if (iAnchor == QLatin1String("Edit"))
        EditEntry();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteAttributeEntry();
    else if (iAnchor == QLatin1String("Exit"))
        Release();
}

// Handled keys leave the switch by break and are accepted at the end. Other keys go to the base
// class and return at once, so the base decides about the event.
void TAT_MasterData_Form::FormKeyDown(QKeyEvent* event)
{
    int identi = 0, parent = 0;
    QString fldnam, fldtyp;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7: AdvFunctionPanelAnchorClick(QStringLiteral("Delete")); break;
    case Qt::Key_F5: {
        // F5 adds whatever suits the focused row: on a choice field or one of its items a new
        // item, on a "Text" field or with nothing focused a new field. The type is compared only
        // if Focused succeeded. The braces keep the variable local to this case, as later case
        // labels may not jump past its initialisation.
        const bool choice = Focused(&identi, &parent, &fldnam, &fldtyp) &&
                            (fldtyp == QLatin1String("SelSingle") || fldtyp == QLatin1String("SelMulti") ||
                             fldtyp == QLatin1String("Item"));
        AdvFunctionPanelAnchorClick(choice ? QStringLiteral("NewItem") : QStringLiteral("New"));
        break;
    }
    case Qt::Key_F6: AdvFunctionPanelAnchorClick(QStringLiteral("Edit")); break;
    case Qt::Key_F8: Release(); break;
    case Qt::Key_F9: AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); break;
    case Qt::Key_F10: AdvFunctionPanelAnchorClick(QStringLiteral("Find")); break;
    default: TForm::FormKeyDown(event); return;
    }
    event->accept();
}

void TAT_MasterData_Form::FormClose()
{
    // The closing steps run once; a repeated call returns before it stores anything or reaches the
    // base class.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    // The address list's field choice sees new fields.
    if (DB_InterbaseAttribute_Form && DB_InterbaseAttribute_Form->T_AT00002ADR->Active())
        Global_DBFunctions_Form->DBRefreshTable(DB_InterbaseAttribute_Form->T_AT00002ADR);
    // Panel state, tab and tree layout are stored before the base class closes the form, while the
    // widgets still exist. Registry section and value name must stay the same as in the
    // constructor.
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, Section(), ActiveTab, PageControl->currentIndex());
    }
    StoreTreeListLayout(TreeList, objectName());
    // Set ahead of the base call so that TForm::FormClose already finds it.
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

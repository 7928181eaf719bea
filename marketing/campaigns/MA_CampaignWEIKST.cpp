/*
 * Lets the user edit the further cost lines of one campaign directly in a grid. LoadGrid notes the
 * campaign and ReloadList opens T_MA00002 filtered to it, so the other methods see that campaign's
 * lines alone. PostPending stores an unfinished edit; it runs after each cell editor closes and
 * again before a line is added or deleted and before the window closes. Printing, export and the
 * other list functions go to the list window base, which gets the grid, table and title through
 * the small overrides at the end.
 */
#include "marketing/campaigns/MA_CampaignWEIKST.h"

#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/list/ListWindowTools.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Used twice, for the field labels after opening and for the grid's columns, so one new entry
// serves both. The order here is the order of the columns.
const struct {
    const char* Field;
    const char* Caption;
} FurtherCostColumns[] = {{"WEINUM", "WEINUM (invisible)"},
                          {"WEITXT", "Text"},
                          {"PLN_WEIADR", "Plan Kosten pro Adresse"},
                          {"PLN_WEIABS", "Plan Kosten absolut"},
                          {"IST_WEIADR", "Ist Kosten pro Adresse"},
                          {"IST_WEIABS", "Ist Kosten absolut"}};

} // namespace

TMA_CampaignWEIKST_Form::TMA_CampaignWEIKST_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("MA_CampaignWEIKST_Form"));
    setWindowTitle(QStringLiteral("Weitere Kosten"));
    setSizeGripEnabled(true);

    T_MA00002 = new IBTable(this);
    T_MA00002->setObjectName(QStringLiteral("T_MA00002"));
    T_MA00002->TableName = QStringLiteral("T_MA00002");
    T_MA00002->IndexFieldNames = QStringLiteral("MANDAT;KAMNUM;WEINUM");
    T_MA00002->AfterOpen = [](TDataSet* ds) {
        for (const auto& c : FurtherCostColumns)
            if (TField* f = ds->FindField(QLatin1String(c.Field))) {
                f->DisplayLabel = QString::fromUtf8(c.Caption);
                // The prefix marks the money fields: the four PLN_ and IST_ columns get two
                // decimals, so 1234.5 shows 1234.50 with digit grouping. A new cost field named
                // this way gets the format by itself.
                if (QLatin1String(c.Field).startsWith(QLatin1String("PLN_"))
                    || QLatin1String(c.Field).startsWith(QLatin1String("IST_")))
                    f->DisplayFormat = QStringLiteral("#,###,##0.00");
            }
    };
    DataSourceCost = new TDataSource(T_MA00002, this);

    QVBoxLayout* column = BuildListLayout(0);
    LabelKAMTXT = new QLabel(this);
    LabelKAMTXT->setObjectName(QStringLiteral("LabelKAMTXT"));
    // Position 0 puts the campaign's name above whatever the list layout has already placed in the
    // column.
    column->insertWidget(0, LabelKAMTXT);
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The line number alone is enough as key, because the filter fixes tenant and campaign for all
    // rows.
    Grid1View->KeyFieldNames = QStringLiteral("WEINUM");
    Grid1View->SetDataSource(DataSourceCost);
    Grid1View->BeginUpdate();
    for (const auto& c : FurtherCostColumns) {
        const QString field = QLatin1String(c.Field);
        TGridColumn* col = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
        col->Caption = QString::fromUtf8(c.Caption);
        col->Visible = field != QLatin1String("WEINUM");
        // The line number is part of the index and is assigned by AddLine, so it is neither shown
        // nor open to typing.
        col->Editing = field != QLatin1String("WEINUM");
        col->Grouping = false;
    }
    Grid1View->EndUpdate();
    Grid1View->SetEditing(true);
    const QString sum = QStringLiteral("#,###,##0.00");
    // The footer counts the lines under the text column and adds up each of the four cost columns.
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("WEITXT"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))},
        {QStringLiteral("PLN_WEIADR"), TGridSummaryKind::Sum, sum},
        {QStringLiteral("PLN_WEIABS"), TGridSummaryKind::Sum, sum},
        {QStringLiteral("IST_WEIADR"), TGridSummaryKind::Sum, sum},
        {QStringLiteral("IST_WEIABS"), TGridSummaryKind::Sum, sum}};
    // The items are assigned directly to the member, so the view has to be told that they changed.
    Grid1View->SummariesChanged();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A changed cell is stored at once.
    connect(Grid1View->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            Guarded([this] { PostPending(); }), Qt::QueuedConnection);

    CreateFunctionPanel();
    // The third value of each link is the name that arrives in AdvFunctionPanelAnchorClick. Print
    // and Export depend on UserRIGEXP.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "Add", "Neu"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Fenster", 12, "Exit", "Schliessen"}});
    FinishListWindow(0);
    // Sets a minimum without shrinking a larger window: 900 x 300 becomes 900 x 360.
    resize(QSize(720, 360).expandedTo(size()));
}

TMA_CampaignWEIKST_Form::~TMA_CampaignWEIKST_Form() = default;

void TMA_CampaignWEIKST_Form::LoadGrid(int iKAMNUM, const QString& iKAMTXT, const QString& iFieldName)
{
    // Must precede ReloadList, which builds its filter from this number.
    iActiveKAMNUM = iKAMNUM;
    LabelKAMTXT->setText(TranslateFormat(QStringLiteral("Kampagne: %s"), {iKAMTXT}));
    ReloadList();
    // Puts the cursor on the first line in the column named by the caller, ignoring case. A name
    // that matches no column leaves the cursor where it is.
    for (int i = 0; i < Grid1View->ColumnCount(); ++i)
        if (Grid1View->Column(i)->FieldName.compare(iFieldName, Qt::CaseInsensitive) == 0 && Grid1View->model())
            Grid1View->setCurrentIndex(Grid1View->model()->index(0, i));
}

void TMA_CampaignWEIKST_Form::ReloadList()
{
    // Closed first, so that filter and connection change on a closed table. For campaign 7 the
    // tenant's filter is followed by " and KAMNUM = 7".
    T_MA00002->Close();
    T_MA00002->Filtered = false;
    T_MA00002->Filter = MANDATFilter + QStringLiteral(" and KAMNUM = ") + QString::number(iActiveKAMNUM);
    T_MA00002->Filtered = true;
    T_MA00002->Database = MainConnector.Database;
    T_MA00002->Transaction = MainConnector.Transaction;
    Global_DBFunctions_Form->IBOpenTable(T_MA00002);
}

void TMA_CampaignWEIKST_Form::AddLine()
{
    // An edit still open on another line is stored before the next number is fetched and a new
    // record is begun.
    PostPending();
    const int number = NextFurtherCostNumber(MainConnector.Transaction, CurrentMANDAT, iActiveKAMNUM);
    T_MA00002->Append();
    // Tenant, campaign and line number form the index of the table, and the filter needs the first
    // two to show the line at all.
    T_MA00002->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
    T_MA00002->FieldByName(QStringLiteral("KAMNUM"))->SetValue(iActiveKAMNUM);
    T_MA00002->FieldByName(QStringLiteral("WEINUM"))->SetValue(number);
    T_MA00002->FieldByName(QStringLiteral("WEITXT"))
        ->SetValue(TranslateFormat(QStringLiteral("Weitere Kosten %s"), {number}));
    T_MA00002->Post();
    // Commits the line but keeps the transaction's context, so the open table can go on being used
    // for the refresh that follows.
    MainConnector.Transaction->CommitRetaining();
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

// Does nothing unless a record is being edited, so it can be called at any point. The constructor
// connects it to closeEditor as a queued call, so it runs after the editor has finished and its
// value has reached the record.
void TMA_CampaignWEIKST_Form::PostPending()
{
    if (T_MA00002->Active() && T_MA00002->Editing())
        Global_DBFunctions_Form->DBCheckTableState(T_MA00002);
}

void TMA_CampaignWEIKST_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Add")) {
        AddLine();
    } else if (iAnchor == QLatin1String("Delete")) {
        // A pending edit is settled before the deletion, and the list is tested afterwards because
        // the edit may have been its first line.
        PostPending();
        if (T_MA00002->Active() && !T_MA00002->IsEmpty())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("Find")) {
        // No search of its own: the lines are few.
    } else {
        // Reached by the links not handled above, such as Print, Export and Exit. Find has its own
        // empty branch so that it does not arrive here.
        RunListAnchor(iAnchor);
    }
}

TCustomGridView* TMA_CampaignWEIKST_Form::ListView() const { return Grid1View; }

TDataSet* TMA_CampaignWEIKST_Form::ListDataSet() const { return T_MA00002; }

// The printout is headed by the label's text, that is "Kampagne: " and the campaign's name in the
// user's language.
QString TMA_CampaignWEIKST_Form::PrintTitle() const { return LabelKAMTXT->text(); }

void TMA_CampaignWEIKST_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 accepts the dialog, which leads to done() and so stores a pending edit.
    if (event->key() == Qt::Key_F8) {
        accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TMA_CampaignWEIKST_Form::done(int result)
{
    // The edit has to be stored while the table is still in use, so this comes before
    // CloseListWindow; the dialog itself ends last.
    RunGuarded([this] { PostPending(); });
    CloseListWindow();
    TDialogForm::done(result);
}

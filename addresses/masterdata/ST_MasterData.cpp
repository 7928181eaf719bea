/*
 * Builds a master-data window from a list of tabs, each naming the unit of a code-table dialog
 * whose description supplies the table, the key and the text column. The constructor makes one
 * grid view per tab in list order, and that shared order is what lets Grid1's active level serve
 * as an index into m_tabs. The record commands start from the active tab, turn it into a unit, a
 * dialog or a view, and hand the work to the code-table functions or the search service.
 */
#include "addresses/masterdata/ST_MasterData.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/LayoutColors.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

namespace {

// The unit has to be one that FindDialog knows: it answers null for any other, and the result is
// dereferenced here.
const CodeTables::TDialog& DialogOf(const TCodeTableTab& tab)
{
    return *CodeTables::FindDialog(QString::fromLatin1(tab.Unit));
}

// The column a user reads a code by: its text, or the typed key of a table
// without a text (the fiscal years).
QString TextFieldOf(const CodeTables::TDialog& dialog)
{
    return QString::fromLatin1(dialog.TextField ? dialog.TextField : dialog.KeyField);
}

// A category's colour as a cell of colour, white for none.
void ShowCategoryColours(TGridTableView* view)
{
    TGridColumn* colour = view->ColumnByFieldName(QStringLiteral("KATCOL"));
    colour->Kind = TGridColumnKind::ImageComboBox;
    view->OnGetContentStyle = [view](int row, const TGridColumn* column, TGridContentStyle& style) {
        if (column->FieldName != QLatin1String("KATCOL"))
            return;
        const TField* field = column->Field();
        // Without a field, or with a row below 0, the value stays invalid and is painted white
        // like a null colour.
        const QVariant value = field && row >= 0 ? view->ColumnDataSet()->RowValue(row, field->Index()) : QVariant();
        style.Color = ColorToQColor(value.isNull() || !value.isValid() ? clWhite : TColor(value.toInt()));
    };
}

} // namespace

TCodeTableMasterData_Form::TCodeTableMasterData_Form(const QString& formName, const QString& caption,
                                                     const QList<TCodeTableTab>& tabs, int orientation,
                                                     bool tabsOnTop, QWidget* parent)
    : TMasterDataForm(formName, caption, parent), m_tabs(tabs)
{
    Grid1->SetTabsOnTop(tabsOnTop);
    for (const TCodeTableTab& tab : m_tabs) {
        const CodeTables::TDialog& dialog = DialogOf(tab);
        const QString key = QString::fromLatin1(dialog.KeyField);
        const QString text = TextFieldOf(dialog);
        auto* view = new TGridTableView;
        view->setObjectName(QStringLiteral("Grid1") + key + QStringLiteral("View"));
        // Two tenants can both hold code 1, so MANDAT leads the key: for the key ANREDE this gives
        // "MANDAT;ANREDE".
        view->KeyFieldNames = QStringLiteral("MANDAT;") + key;
        view->SetMultiSelect(true);
        view->SetColumnAutoWidth(true);
        view->SetGroupByBox(false);
        view->SetDataSource(DB_Interbase_Form->DataSourceOf(QString::fromLatin1(dialog.Table)));
        view->BeginUpdate();
        const auto add = [view](const QString& field, bool visible) {
            TGridColumn* column = view->CreateColumn(view->objectName() + field, field);
            column->Visible = visible;
            return column;
        };
        // In a table without a text, text and key are the same field; the column is then added
        // once, visible, and not a second time as a hidden key.
        if (text != key)
            add(key, false);
        TGridColumn* textColumn = add(text, true);
        for (const char* field : tab.Shown)
            add(QString::fromLatin1(field), true);
        for (const char* field : tab.Hidden)
            add(QString::fromLatin1(field), false);
        if (tab.SortedByText)
            view->SetSortOrder(textColumn, TGridSortOrder::Ascending);
        view->EndUpdate();
        // Asked once the columns exist, since ShowCategoryColours counts on a KATCOL column being
        // there.
        if (view->ColumnByFieldName(QStringLiteral("KATCOL")))
            ShowCategoryColours(view);
        AddView(view, QString::fromUtf8(tab.Caption));
        TGlobal_Layout_Form::SetColumnCaption(view);
    }
    // The standard margins, the header as it is.
    FinishCreation(true, orientation);
}

TCodeTableMasterData_Form::~TCodeTableMasterData_Form() = default;

TGridTableView* TCodeTableMasterData_Form::View(int tab) const
{
    // The cast gives null for a level whose view is not a table view.
    return dynamic_cast<TGridTableView*>(Grid1->LevelView(tab));
}

QString TCodeTableMasterData_Form::DialogUnit(int tab) const { return QString::fromLatin1(m_tabs.at(tab).Unit); }

void TCodeTableMasterData_Form::FindRecord()
{
    const CodeTables::TDialog& dialog = DialogOf(m_tabs.at(Grid1->ActiveLevel()));
    const QString text = TextFieldOf(dialog);
    Services::ViewTools().FindInDataSet(CodeTables::TableOf(dialog), {text}, text);
}

void TCodeTableMasterData_Form::NewRecord()
{
    // Read once before the dialog runs, so the refresh reaches the view the code was made for;
    // when NewCode returns false the grid is left alone.
    const int tab = Grid1->ActiveLevel();
    if (NewCode(DialogUnit(tab), this))
        Global_DBFunctions_Form->IBRefreshGrid(View(tab));
}

void TCodeTableMasterData_Form::EditRecord() { EditCode(DialogUnit(Grid1->ActiveLevel()), this); }

void TCodeTableMasterData_Form::DeleteRecords()
{
    const int tab = Grid1->ActiveLevel();
    DeleteCodes(DialogUnit(tab), View(tab));
}

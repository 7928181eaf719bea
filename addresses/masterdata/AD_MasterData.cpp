#include "addresses/masterdata/AD_MasterData.h"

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

// A tab: its caption, the dialog of its code table, the columns shown
// beside the text and those present but hidden, and whether it is sorted
// by its text (else it keeps the table's order).
struct TTab {
    const char* Caption;
    const char* Unit;
    QList<const char*> Shown = {};
    QList<const char*> Hidden = {};
    bool SortedByText = true;
};

const QList<TTab>& Tabs()
{
    static const QList<TTab> tabs = {
        {"Anrede", "ST_ANREDE", {}, {"ANF_01", "ANF_02", "ANF_03", "ANF_04"}},
        {"Abteilung", "ST_ABTEIL"},
        {"Position", "ST_POSITI"},
        {"Land", "ST_LNDNUM", {"LNDABK", "LNGTXT"}},
        {"Ländergrp.", "ST_LNDGRP", {}, {}, false},
        {"Status", "ST_STATUS"},
        {"Kategorie", "ST_KATEGO", {"KATCOL"}},
        {"Branche", "ST_BRANCH"},
        {"Gebiet", "ST_GEBIET"},
        {"Betreuer", "ST_BETREU"},
        {"Konzern", "ST_KONZER", {}, {}, false},
        {"Adressprüfung", "ST_PRUEFU"},
        {"Geschäftsbereich", "ST_GESBER"},
    };
    return tabs;
}

const CodeTables::TDialog& DialogOfTab(int tab)
{
    return *CodeTables::FindDialog(QString::fromLatin1(Tabs().at(tab).Unit));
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
        const QVariant value = field && row >= 0 ? view->ColumnDataSet()->RowValue(row, field->Index()) : QVariant();
        style.Color = ColorToQColor(value.isNull() || !value.isValid() ? clWhite : TColor(value.toInt()));
    };
}

} // namespace

TAD_MasterData_Form::TAD_MasterData_Form(QWidget* parent)
    : TMasterDataForm(QStringLiteral("AD_MasterData_Form"), QStringLiteral("Adressen Stammdaten"), parent)
{
    Grid1->SetTabsOnTop(true);
    for (int i = 0; i < Tabs().size(); ++i) {
        const TTab& tab = Tabs().at(i);
        const CodeTables::TDialog& dialog = DialogOfTab(i);
        const QString key = QString::fromLatin1(dialog.KeyField);
        const QString text = QString::fromLatin1(dialog.TextField);
        auto* view = new TGridTableView;
        view->setObjectName(QStringLiteral("Grid1") + key + QStringLiteral("View"));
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
        add(key, false);
        TGridColumn* textColumn = add(text, true);
        for (const char* field : tab.Shown)
            add(QString::fromLatin1(field), true);
        for (const char* field : tab.Hidden)
            add(QString::fromLatin1(field), false);
        if (tab.SortedByText)
            view->SetSortOrder(textColumn, TGridSortOrder::Ascending);
        view->EndUpdate();
        if (view->ColumnByFieldName(QStringLiteral("KATCOL")))
            ShowCategoryColours(view);
        AddView(view, QString::fromUtf8(tab.Caption));
        TGlobal_Layout_Form::SetColumnCaption(view);
    }
    // Landscape with the standard margins, the header as it is.
    FinishCreation(true, 1);
}

TAD_MasterData_Form::~TAD_MasterData_Form() = default;

TGridTableView* TAD_MasterData_Form::View(int tab) const { return dynamic_cast<TGridTableView*>(Grid1->LevelView(tab)); }

QString TAD_MasterData_Form::DialogUnit(int tab) const { return QString::fromLatin1(Tabs().at(tab).Unit); }

void TAD_MasterData_Form::FindRecord()
{
    const CodeTables::TDialog& dialog = DialogOfTab(Grid1->ActiveLevel());
    const QString text = QString::fromLatin1(dialog.TextField);
    Services::ViewTools().FindInDataSet(CodeTables::TableOf(dialog), {text}, text);
}

void TAD_MasterData_Form::NewRecord()
{
    const int tab = Grid1->ActiveLevel();
    if (NewCode(DialogUnit(tab), this))
        Global_DBFunctions_Form->IBRefreshGrid(View(tab));
}

void TAD_MasterData_Form::EditRecord() { EditCode(DialogUnit(Grid1->ActiveLevel()), this); }

void TAD_MasterData_Form::DeleteRecords()
{
    const int tab = Grid1->ActiveLevel();
    DeleteCodes(DialogUnit(tab), View(tab));
}

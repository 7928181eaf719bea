/*
 * Gives project windows one access check, one way to delete and one table layout.
 * DeleteCheckedProjects asks ProjectMayOpen silently for each row and reports a refusal itself,
 * before anything is deleted. SetUpProjectTableView first creates the columns, then sets how they
 * are painted, and adds the summaries last, since both later steps refer to columns by field name.
 */
#include "projects/list/PJ_ProjectWindows.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Messages.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/DataSet.h"
#include "projects/project/PJ_ProjectListQuery.h"
#include "projects/project/UN_Project.h"
#include "toolkit/list/ListColumns.h"

#include <vector>

bool ProjectMayOpen(int iPRJNUM, bool iMessage)
{
    // Stands in when no shared project module exists and lasts only for this call.
    TUN_Project_Form local;
    TUN_Project_Form* module = UN_Project_Form ? UN_Project_Form : &local;
    // Both calls are read the same way: true lets the user work on the project. They differ in
    // that the first one also tells the user about a refusal.
    return iMessage ? module->CheckProjectReadOnly(iPRJNUM) : module->MayOpenProject(iPRJNUM);
}

bool DeleteCheckedProjects(TGridBandedTableView* iView, TDataSet* iTable)
{
    if (!iTable->Active() || iTable->IsEmpty() || !Global_DBFunctions_Form)
        return false;
    // The table follows the focus first, so that the fallback to the current row below means the
    // row the user sees marked.
    if (iView->FocusedDataSetRow() >= 0)
        iTable->SetCurrentRow(iView->FocusedDataSetRow());
    // Every project about to go is checked first; one refused keeps them
    // all.
    QList<int> rows = iView->SelectedDataSetRows();
    // With nothing selected the list becomes the one current row; with focus on row 4 it is just
    // {4}.
    if (rows.isEmpty())
        rows << iTable->CurrentRow();
    // The field positions are looked up once, because RowValue addresses a cell by row and field
    // index.
    const int number = iTable->FieldByName(QStringLiteral("PRJNUM"))->Index();
    const int text = iTable->FieldByName(QStringLiteral("PRJTXT"))->Index();
    for (int row : rows) {
        // Asked without a message, since the text below names the project and adds that nothing
        // was deleted. If the third of five selected projects is refused, the loop ends there and
        // the first two stay as well.
        if (ProjectMayOpen(iTable->RowValue(row, number).toInt(), false))
            continue;
        ShowMessage(TranslateFormat(QString::fromUtf8("Sie haben keine Berechtigung für das Projekt \"%s\". "
                                                      "Es wurde nichts gelöscht."),
                                    {iTable->RowValue(row, text).toString()}));
        return false;
    }
    // The view is passed, not the checked rows, so the selection must not change between the check
    // and this call.
    return Global_DBFunctions_Form->IBDeleteFromGrid(iView, true);
}

void SetUpProjectTableView(TGridBandedTableView* iView, TDataSource* iSource, const TProjectColumnChoice& iShown)
{
    iView->KeyFieldNames = QStringLiteral("MANDAT;PRJNUM");
    iView->SetEditing(false);
    iView->SetMultiSelect(true);
    iView->SetDataSource(iSource);
    // Without the module of hour rates their columns are not made at all:
    // neither the column chooser nor the export knows them.
    std::vector<TListColumn> fixed, other;
    for (const TProjectListColumn& c : ProjectListColumns()) {
        // Has to use the same flag as the STSINT sums below, or the footer would name columns that
        // were never made.
        if (c.Rate && !UserMODSTS)
            continue;
        // There are three outcomes: true makes the column visible, false makes it but hides it,
        // and no value leaves it out. The test below asks whether a value is present, not whether
        // it is true. Without iShown the column's own default applies.
        const std::optional<bool> shown = iShown ? iShown(c) : std::optional<bool>(c.Shown);
        if (!shown)
            continue;
        (QLatin1String(c.Field) == QLatin1String("PRJTXT") ? fixed : other).push_back({c.Field, c.Caption, *shown});
    }
    // PRJTXT is the only column that goes into the fixed group, whatever its place in
    // ProjectListColumns.
    AddBandedColumns(iView, fixed, other);
    iView->BeginUpdate();
    for (int i = 0; i < iView->ColumnCount(); ++i) {
        TGridColumn* c = iView->Column(i);
        // Goes by the field name, so a new column with "BarGraph" in its field name is painted as
        // a bar without a change here.
        if (c->FieldName.contains(QLatin1String("BarGraph")))
            c->Painting = int(TCellPainting::BarGraph);
    }
    // ISACTI, ERFWAH, STATUS and BEWERT are used without a test, so iShown may hide them but has
    // to give a value for each.
    iView->ColumnByFieldName(QStringLiteral("ISACTI"))->Painting = int(TCellPainting::CheckBox);
    iView->ColumnByFieldName(QStringLiteral("ERFWAH"))->Painting = int(TCellPainting::PercentGraph);
    TGridColumn* status = iView->ColumnByFieldName(QStringLiteral("STATUS"));
    status->Kind = TGridColumnKind::ImageComboBox;
    // Each entry pairs the stored code with its translated text and a picture index: RUN shows as
    // "Läuft" with picture 1.
    status->Items = {{QStringLiteral("PLN"), TranslateText(QStringLiteral("In Planung")), 0},
                     {QStringLiteral("RUN"), TranslateText(QString::fromUtf8("Läuft")), 1},
                     {QStringLiteral("FIN"), TranslateText(QStringLiteral("Abgeschlossen")), 2},
                     {QStringLiteral("STO"), TranslateText(QStringLiteral("Abgebrochen")), 3}};
    status->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListProjectForm : nullptr;
    TGridColumn* rating = iView->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    iView->EndUpdate();

    const QString count = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    // This assignment replaces the whole footer list, so it must stand before the loops that
    // append to it.
    iView->FooterSummaryItems = {{QStringLiteral("PRJTXT"), TGridSummaryKind::Count, count},
                                 {QStringLiteral("UMSHOC"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")}};
    // Two measures with three prefixes give six sums, from PLN_ZEISTD to ABW_ZEIERL, in hours with
    // one decimal.
    for (const char* m : {"ZEISTD", "ZEIERL"})
        for (const char* p : {"PLN_", "IST_", "ABW_"})
            iView->FooterSummaryItems.append(
                {QLatin1String(p) + QLatin1String(m), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.0 Std")});
    // Gives three sums for LFDKOS, and three more for STSINT when the hour-rate module is on.
    QList<const char*> money = {"LFDKOS"};
    if (UserMODSTS)
        money << "STSINT";
    for (const char* m : money)
        for (const char* p : {"PLN_", "IST_", "ABW_"})
            iView->FooterSummaryItems.append(
                {QLatin1String(p) + QLatin1String(m), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")});
    iView->GroupSummaryItems = {{QStringLiteral("PRJTXT"), TGridSummaryKind::Count, count}};
    iView->SummariesChanged();
}

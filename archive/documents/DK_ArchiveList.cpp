/*
 * Runs a list window that takes its table, key, columns, filters, editor and folder anchor from a
 * TArchiveListKind, so the class itself is tied to no particular table. The constructor builds the
 * table, view, columns, panel and filter strip in that order and loads last, if auto update is on.
 * Afterwards panel anchors arrive in AdvFunctionPanelAnchorClick, which calls the record methods
 * here or passes them to the list base. LoadList makes the table filter anew from the kind's
 * filter items and the search box.
 */
#include "archive/documents/DK_ArchiveList.h"

#include "archive/documents/DK_DocumentListQuery.h"
#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QKeyEvent>

#include <algorithm>

// The order matters: the view needs its columns before FinishListWindow applies the grid layout,
// and LoadList reads the search box without a null check. The strip height follows the number of
// filter items: one would give 60 and is raised to 90, two give 90, four give 150.
TArchiveList_Form::TArchiveList_Form(const TArchiveListKind& iKind, QWidget* parent)
    : TForm(parent), TListWindowBase(this), m_kind(iKind)
{
    setObjectName(QLatin1String(iKind.Name));
    SetCaption(TranslateText(QString::fromUtf8(iKind.Caption)));
    SetMaximized(true);

    const QString table = QLatin1String(iKind.Table);
    ListTable = new IBTable(this);
    ListTable->setObjectName(table);
    ListTable->TableName = table;
    // The columns of its key.
    ListTable->IndexFieldNames = QStringLiteral("MANDAT;") + QLatin1String(iKind.Key);
    // The calculated fields and their handler are set while the table is still closed, ahead of
    // the first LoadList.
    iKind.AddCalcFields(ListTable);
    ListTable->OnCalcFields = iKind.CalcFields;
    ListSource = new TDataSource(ListTable, this);

    // The strip shows every filter item's row (two fit its default height).
    BuildListLayout(std::max(90, 30 + 30 * int(iKind.FilterItems().size())));
    AddSearchBox("Text/Stichwort suchen");
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The view identifies rows by the same columns the table is indexed on: a Key of "DOKNUM"
    // gives "MANDAT;DOKNUM" for both.
    Grid1View->KeyFieldNames = ListTable->IndexFieldNames;
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(ListSource);
    // 2. The columns with their pictures.
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    // 1., 3. Style and the function panel.
    CreateFunctionPanel();
    // Deleting is offered unless the kind reserves it for SYSDBA and someone else is logged in.
    // The folder link carries the kind's own anchor, which AdvFunctionPanelAnchorClick compares
    // with again.
    AddRegisterLinks(!iKind.DeleteOnlySysdba || LoggedInAsSYSDBA(),
                     {{iKind.FolderAnchor, "In Sammelmappe einfügen", UserMODARC}});
    // 4. The filter strip; every posted value reads the list again or
    // closes it.
    CreateListFilter(iKind.FilterItems());
    // 5., 6. Size, panel, filter strip and grid layout; the translation;
    // the print preset.
    FinishListWindow(1);
    // 7.
    if (AutoUpdate())
        LoadList();
}

TArchiveList_Form::~TArchiveList_Form() = default;

void TArchiveList_Form::BuildColumns()
{
    Grid1View->BeginUpdate();
    for (const TArchiveListColumn& column : m_kind.Columns) {
        const QString field = QLatin1String(column.Field);
        // The column name is the view's object name plus the field, such as "Grid1ViewPRIORI", so
        // the object name must be set before BuildColumns runs.
        TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
        c->Caption = QString::fromUtf8(column.Caption);
        c->Editing = false;
    }
    // The shared set-up runs first, so the kind's own function, which may be null, has the last
    // word on a column.
    SetUpArchiveListColumns(Grid1View);
    if (m_kind.SetUpColumns)
        m_kind.SetUpColumns(Grid1View);
    // The footer counts the listed records.
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QLatin1String(m_kind.Title), TGridSummaryKind::Count, countFormat}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

// Columns the view does not have are skipped, so lists with different columns can share this.
void SetUpArchiveListColumns(TGridBandedTableView* iView)
{
    const QList<QPixmap>* priorities = Global_Layout_Form ? &Global_Layout_Form->ImageListPriority : nullptr;
    if (TGridColumn* priority = iView->ColumnByFieldName(QStringLiteral("PRIORI"))) {
        priority->Kind = TGridColumnKind::ImageComboBox;
        // Each entry is value, text and picture index, the index being 2 minus the value: 2 takes
        // picture 0, 0 takes 2, -2 takes 4. The order of ImageListPriority has to match. Without
        // the layout form the pictures are null and only the texts are set.
        priority->Items = {{2, TranslateText(QStringLiteral("Sehr wichtig")), 0},
                           {1, TranslateText(QStringLiteral("Wichtig")), 1},
                           {0, TranslateText(QStringLiteral("Normal")), 2},
                           {-1, TranslateText(QStringLiteral("Nicht so wichtig")), 3},
                           {-2, TranslateText(QStringLiteral("Unwichtig")), 4}};
        priority->Images = priorities;
    }
    // The rating as stars, each described as "Bewertung" and its number.
    if (TGridColumn* rating = iView->ColumnByFieldName(QStringLiteral("BEWERT"))) {
        TGlobal_Layout_Form::LoadRatingColumn(rating);
    }
    if (TGridColumn* model = iView->ColumnByFieldName(QStringLiteral("ISVORL")))
        model->Kind = TGridColumnKind::CheckBox;
}

TCustomGridView* TArchiveList_Form::ListView() const { return Grid1View; }

TDataSet* TArchiveList_Form::ListDataSet() const { return ListTable; }

// Read through the kind's pointer at each call, so a changed setting counts without rebuilding the
// window. The pointer must not be null.
bool TArchiveList_Form::AutoUpdate() const { return *m_kind.AutoUpdate; }

QStringList TArchiveList_Form::ListKeyColumns() const { return {QStringLiteral("MANDAT"), QLatin1String(m_kind.Key)}; }

QStringList TArchiveList_Form::ListCalcSources(const QString& iCalcField) const
{
    return m_kind.CalcSources(iCalcField);
}

// Copies the column captions to the fields, so that code reading DisplayLabel shows the same words
// as the grid. Names match regardless of case; a field without a listed column keeps its label.
void TArchiveList_Form::ListTableOpened(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields())
        for (const TArchiveListColumn& column : m_kind.Columns)
            if (field->FieldName.compare(QLatin1String(column.Field), Qt::CaseInsensitive) == 0)
                field->DisplayLabel = QString::fromUtf8(column.Caption);
}

void TArchiveList_Form::LoadList()
{
    TProgressBarScope bar(1, AutoUpdate());
    ListTable->Close();
    // Filtering is off while the new filter is put together and on again before the table opens,
    // so the first read is already narrowed.
    ListTable->Filtered = false;
    SetArchiveListFilter(ListTable, QLatin1String(m_kind.Title), m_kind.FilterItems(), EditSearch->text());
    ListTable->Filtered = true;
    OpenListTable(ListTable);
    bar.NextStep();
}

// Active() comes first, so IsEmpty() is asked only of an open table.
bool TArchiveList_Form::HasCurrent() const { return ListTable->Active() && !ListTable->IsEmpty(); }

void TArchiveList_Form::NewRecord()
{
    // Without the insert privilege the list only reads.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(ListTable, true))
        return;
    // The -1 asks the kind's editor for a new record. A list not yet read stays closed instead of
    // being opened by the refresh.
    if (m_kind.OpenEditor(this, -1) == DialogResult::OK && ListTable->Active() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TArchiveList_Form::EditRecord()
{
    if (!HasCurrent())
        return;
    // The key is passed on as an integer, so a kind needs a numeric key column. Anything but OK
    // leaves the grid as it is.
    if (m_kind.OpenEditor(this, ListTable->FieldByName(QLatin1String(m_kind.Key))->AsInteger()) != DialogResult::OK)
        return;
    try {
        if (Global_DBFunctions_Form)
            Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the record itself is stored.
    }
}

void TArchiveList_Form::DeleteRecords()
{
    // The database refuses it to every other user as well.
    if (m_kind.DeleteOnlySysdba && !LoggedInAsSYSDBA()) {
        ShowMessage(TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")));
        return;
    }
    // Tested after the right, so a refused user gets the message even on an empty list.
    if (HasCurrent() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

// The fixed anchors are compared first: a kind whose FolderAnchor was "New", "Edit" or "Delete"
// would never reach the folder branch.
void TArchiveList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        NewRecord();
    else if (iAnchor == QLatin1String("Edit"))
        EditRecord();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteRecords();
    else if (iAnchor == QLatin1String(m_kind.FolderAnchor))
        AddGridRecordsToFolder(this, QLatin1String(m_kind.FolderKind), QLatin1String(m_kind.Key), Grid1View);
    else
        RunListAnchor(iAnchor);
}

void TArchiveList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TArchiveList_Form::FormClose()
{
    // When CloseListWindow returns false, the base FormClose is not called.
    if (CloseListWindow())
        TForm::FormClose();
}

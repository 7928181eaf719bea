#include "archive/documents/DK_DocumentList.h"

#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentListQuery.h"
#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QKeyEvent>

namespace {

// The columns of the list, in their order: field and caption.
const struct {
    const char* Field;
    const char* Caption;
} DocumentColumns[] = {
    {"DOKNUM", "Dokument Nr."}, {"DOKTXT", "Text"},          {"DOKTYP", "Typ"},
    {"CALC_EXT", "Dateityp"},   {"CALC_NAM", "Dateiname"},   {"DOKDAT", "Datum"},
    {"PRIORI", "Priorität"},    {"CALC_REFTYP", "Bezug"},    {"KEY_01", "Stichwort 1"},
    {"KEY_02", "Stichwort 2"},  {"KEY_03", "Stichwort 3"},   {"KEY_04", "Stichwort 4"},
    {"CREUSR", "Angelegt von"}, {"BEWERT", "Bewertung"},
};

QString DocumentColumnCaption(const QString& iField)
{
    for (const auto& column : DocumentColumns)
        if (iField.compare(QLatin1String(column.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(column.Caption);
    return {};
}

} // namespace

QList<TFilterItem*> TDK_DocumentList_Form::FilterItems()
{
    QList<TFilterItem*> items = {FilterDOKDAT_1, FilterBEWERT_1};
    items.removeAll(nullptr);
    return items;
}

TDK_DocumentList_Form::TDK_DocumentList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("DK_DocumentList_Form"));
    SetCaption(TranslateText(QStringLiteral("Dokumente")));
    SetMaximized(true);

    T_DK00001 = new IBTable(this);
    T_DK00001->setObjectName(QStringLiteral("T_DK00001"));
    T_DK00001->TableName = QStringLiteral("T_DK00001");
    // The columns of its key, I_DK00001A.
    T_DK00001->IndexFieldNames = QStringLiteral("MANDAT;DOKNUM");
    AddDocumentCalcFields(T_DK00001);
    T_DK00001->OnCalcFields = CalcDocumentFields;
    DataSourceDocument = new TDataSource(T_DK00001, this);

    // The strip's default height fits its two rows (the height the other
    // list windows take; 65 pixels cut the second row).
    BuildListLayout();
    AddSearchBox("Text/Stichwort suchen");
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;DOKNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceDocument);
    // 2. The columns with their pictures.
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    // 1., 3. Style and the function panel.
    CreateFunctionPanel();
    AddRegisterLinks(LoggedInAsSYSDBA(), {{"DocumentToFolder", "In Sammelmappe einfügen", UserMODARC}});
    // 4. The filter strip; every posted value reads the list again or
    // closes it.
    CreateListFilter(FilterItems());
    // 5., 6. Size, panel, filter strip and grid layout; the translation;
    // the print preset.
    FinishListWindow(1);
    // 7.
    if (AutoUpdate())
        LoadDocumentList();
}

TDK_DocumentList_Form::~TDK_DocumentList_Form() = default;

void TDK_DocumentList_Form::BuildColumns()
{
    Grid1View->BeginUpdate();
    for (const auto& column : DocumentColumns) {
        const QString field = QLatin1String(column.Field);
        TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
        c->Caption = QString::fromUtf8(column.Caption);
        c->Editing = false;
    }
    const QList<QPixmap>* documents = Global_Layout_Form ? &Global_Layout_Form->ImageListDocument : nullptr;
    const QList<QPixmap>* priorities = Global_Layout_Form ? &Global_Layout_Form->ImageListPriority : nullptr;
    const QList<QPixmap>* stars = Global_Layout_Form ? &Global_Layout_Form->ImageListStars : nullptr;
    TGridColumn* kind = Grid1View->ColumnByFieldName(QStringLiteral("DOKTYP"));
    kind->Kind = TGridColumnKind::ImageComboBox;
    kind->Items = {{QStringLiteral("FIL"), TranslateText(QStringLiteral("Datei")), 0},
                   {QStringLiteral("LNK"), TranslateText(QStringLiteral("Dateiverweis")), 1},
                   {QStringLiteral("WEB"), TranslateText(QStringLiteral("Webseite")), 2},
                   {QStringLiteral("INF"), TranslateText(QStringLiteral("Info")), 3}};
    kind->Images = documents;
    TGridColumn* priority = Grid1View->ColumnByFieldName(QStringLiteral("PRIORI"));
    priority->Kind = TGridColumnKind::ImageComboBox;
    priority->Items = {{2, TranslateText(QStringLiteral("Sehr wichtig")), 0},
                       {1, TranslateText(QStringLiteral("Wichtig")), 1},
                       {0, TranslateText(QStringLiteral("Normal")), 2},
                       {-1, TranslateText(QStringLiteral("Nicht so wichtig")), 3},
                       {-2, TranslateText(QStringLiteral("Unwichtig")), 4}};
    priority->Images = priorities;
    // The rating as stars, each described as "Bewertung" and its number.
    TGridColumn* rating = Grid1View->ColumnByFieldName(QStringLiteral("BEWERT"));
    rating->Kind = TGridColumnKind::ImageComboBox;
    const QString word = TranslateText(QStringLiteral("Bewertung"));
    for (int n = 0; n <= 5; ++n)
        rating->Items.append({n, word + QLatin1Char(' ') + QString::number(n), n});
    rating->Images = stars;
    // The footer counts the listed documents.
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("DOKTXT"), TGridSummaryKind::Count, countFormat}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

TCustomGridView* TDK_DocumentList_Form::ListView() const { return Grid1View; }

TDataSet* TDK_DocumentList_Form::ListDataSet() const { return T_DK00001; }

bool TDK_DocumentList_Form::AutoUpdate() const { return SettingAutoUpdateDK_DocumentList; }

QStringList TDK_DocumentList_Form::ListKeyColumns() const
{
    return {QStringLiteral("MANDAT"), QStringLiteral("DOKNUM")};
}

QStringList TDK_DocumentList_Form::ListCalcSources(const QString& iCalcField) const
{
    return DocumentCalcFieldColumns(iCalcField);
}

void TDK_DocumentList_Form::ListTableOpened(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields())
        if (const QString caption = DocumentColumnCaption(field->FieldName); !caption.isEmpty())
            field->DisplayLabel = caption;
}

void TDK_DocumentList_Form::LoadDocumentList()
{
    TProgressBarScope bar(1, AutoUpdate());
    T_DK00001->Close();
    T_DK00001->Filtered = false;
    SetDocumentListFilter(T_DK00001, FilterItems(), EditSearch->text());
    T_DK00001->Filtered = true;
    OpenListTable(T_DK00001);
    bar.NextStep();
}

bool TDK_DocumentList_Form::HasCurrent() const { return T_DK00001->Active() && !T_DK00001->IsEmpty(); }

int TDK_DocumentList_Form::OpenEditor(int iDOKNUM)
{
    TDK_DocumentEdit_Form editor(this);
    if (!editor.LoadDOKNUM(iDOKNUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}

void TDK_DocumentList_Form::NewDocument()
{
    // Without the insert privilege the list only reads.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_DK00001, true))
        return;
    if (OpenEditor(-1) == DialogResult::OK && T_DK00001->Active() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TDK_DocumentList_Form::EditDocument()
{
    if (!HasCurrent())
        return;
    if (OpenEditor(T_DK00001->FieldByName(QStringLiteral("DOKNUM"))->AsInteger()) != DialogResult::OK)
        return;
    try {
        if (Global_DBFunctions_Form)
            Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the document itself is stored.
    }
}

void TDK_DocumentList_Form::DeleteDocuments()
{
    // The database refuses it to every other user as well.
    if (!LoggedInAsSYSDBA()) {
        ShowMessage(TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")));
        return;
    }
    if (HasCurrent() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TDK_DocumentList_Form::DocumentsToFolder()
{
    AddGridRecordsToFolder(this, QStringLiteral("DOK"), QStringLiteral("DOKNUM"), Grid1View);
}

void TDK_DocumentList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        NewDocument();
    else if (iAnchor == QLatin1String("Edit"))
        EditDocument();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteDocuments();
    else if (iAnchor == QLatin1String("DocumentToFolder"))
        DocumentsToFolder();
    else
        RunListAnchor(iAnchor);
}

void TDK_DocumentList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TDK_DocumentList_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}

/*
 * Describes the document register to the shared archive list as one constant: table, key, title,
 * columns and the functions it calls back for the editor, the calculated fields and the column
 * pictures. The form adds little of its own; its constructor hands that constant to
 * TArchiveList_Form and takes over the table and data source found there.
 */
#include "archive/documents/DK_DocumentList.h"

#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentListQuery.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

// The columns of the list, in their order: field and caption.
const TArchiveListColumn DocumentColumns[] = {
    {"DOKNUM", "Dokument Nr."}, {"DOKTXT", "Text"},          {"DOKTYP", "Typ"},
    {"CALC_EXT", "Dateityp"},   {"CALC_NAM", "Dateiname"},   {"DOKDAT", "Datum"},
    {"PRIORI", "Priorität"},    {"CALC_REFTYP", "Bezug"},    {"KEY_01", "Stichwort 1"},
    {"KEY_02", "Stichwort 2"},  {"KEY_03", "Stichwort 3"},   {"KEY_04", "Stichwort 4"},
    {"CREUSR", "Angelegt von"}, {"BEWERT", "Bewertung"},
};

int OpenDocumentEditor(QWidget* iParent, int iDOKNUM)
{
    TDK_DocumentEdit_Form editor(iParent);
    // A document that cannot be loaded counts as a cancelled edit, and the dialog is not shown.
    if (!editor.LoadDOKNUM(iDOKNUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}

// The kind of a document with its picture.
void SetUpDocumentColumns(TGridBandedTableView* iView)
{
    TGridColumn* kind = iView->ColumnByFieldName(QStringLiteral("DOKTYP"));
    kind->Kind = TGridColumnKind::ImageComboBox;
    kind->Items = {{QStringLiteral("FIL"), TranslateText(QStringLiteral("Datei")), 0},
                   {QStringLiteral("LNK"), TranslateText(QStringLiteral("Dateiverweis")), 1},
                   {QStringLiteral("WEB"), TranslateText(QStringLiteral("Webseite")), 2},
                   {QStringLiteral("INF"), TranslateText(QStringLiteral("Info")), 3}};
    // The items' last values (0 to 3) are positions in this image list, so its order must match.
    // Without a layout form the column has no images.
    kind->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListDocument : nullptr;
}

const TArchiveListKind DocumentListKind = {
    "DK_DocumentList_Form", "Dokumente", "T_DK00001", "DOKNUM", "DOKTXT", DocumentColumns,
    &TDK_DocumentList_Form::FilterItems, &SettingAutoUpdateDK_DocumentList, true, "DocumentToFolder", "DOK",
    OpenDocumentEditor, AddDocumentCalcFields, CalcDocumentFields, DocumentCalcFieldColumns, SetUpDocumentColumns,
};

} // namespace

QList<TFilterItem*> TDK_DocumentList_Form::FilterItems()
{
    QList<TFilterItem*> items = {FilterDOKDAT_1, FilterBEWERT_1};
    // Entries that are null are dropped while the order of the others stays, because the filter
    // text is joined in list order.
    items.removeAll(nullptr);
    return items;
}

TDK_DocumentList_Form::TDK_DocumentList_Form(QWidget* parent) : TArchiveList_Form(DocumentListKind, parent)
{
    // Second names for the base's table and source, not separate objects.
    T_DK00001 = ListTable;
    DataSourceDocument = ListSource;
}

TDK_DocumentList_Form::~TDK_DocumentList_Form() = default;

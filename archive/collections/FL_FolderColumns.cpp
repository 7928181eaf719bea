/*
 * Builds the collections table and the grid columns from one shared list of fields, captions and
 * default visibility, so that a choice dialog and a grid head the same field alike. NewFolderTable
 * prepares the table and hooks in the address name and the captions, which take effect when it
 * opens or computes its records. BuildFolderColumns creates the columns first and then refines
 * some of them by field name, so those fields must stay in the list.
 */
#include "archive/collections/FL_FolderColumns.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

namespace {
// The collections' columns as the windows head them, and whether they are
// shown at first (the address by the window).
const struct {
    const char* Field;
    const char* Caption;
    // Ignored for CALC_Name, whose visibility the caller decides.
    bool Shown;
} FolderColumns[] = {{"FOLNUM", "Nummer", false},
                     {"FOLTXT", "Sammelmappe", true},
                     {"CALC_Name", "Adresse", false},
                     {"ISACTI", "Aktiv", false},
                     {"STATUS", "Status", false},
                     {"FITCNT", "Anzahl Elemente", true},
                     {"FLGTXT", "Gruppe", false},
                     {"GSJAHR", "Geschäftsjahr", false},
                     {"GESTXT", "Geschäftsbereich", false},
                     {"CREUSR", "Angelegt von", false},
                     {"BEWERT", "Bewertung", true}};
} // namespace

IBTable* NewFolderTable(QObject* iParent)
{
    auto* table = new IBTable(iParent);
    table->setObjectName(QStringLiteral("T_FL00001"));
    table->TableName = QStringLiteral("T_FL00001");
    table->IndexFieldNames = QStringLiteral("MANDAT;FOLNUM");
    table->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 200)->DisplayLabel =
        QStringLiteral("Adresse");
    // The handler captures nothing and works on the dataset passed to it.
    table->OnCalcFields = [](TDataSet* iDataSet) {
        // A column the dataset lacks counts as empty text, so the name is built from the parts
        // that are there.
        const auto text = [iDataSet](const char* column) {
            const TField* field = iDataSet->FindField(QLatin1String(column));
            return field ? field->AsString() : QString();
        };
        // A missing field, a null and the number -1 all mean that the collection has no address,
        // and TextNone is shown.
        const TField* adrnum = iDataSet->FindField(QStringLiteral("ADRNUM"));
        iDataSet->FieldByName(QStringLiteral("CALC_Name"))
            ->SetValue(!adrnum || adrnum->IsNull() || adrnum->AsInteger() == -1
                           ? TextNone
                           : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                             text("NAMTIT")));
    };
    // Its fields headed as the columns (the choice of a collection shows
    // the table's own fields).
    table->AfterOpen = [](TDataSet* iDataSet) {
        // Fields the opened table does not have are skipped.
        for (const auto& column : FolderColumns)
            if (TField* field = iDataSet->FindField(QLatin1String(column.Field)))
                field->DisplayLabel = QString::fromUtf8(column.Caption);
    };
    return table;
}

void BuildFolderColumns(TGridTableView* iView, bool iAddress, bool iCreator)
{
    iView->BeginUpdate();
    for (const auto& column : FolderColumns) {
        const QString field = QLatin1String(column.Field);
        // Without iCreator the column is not created at all, so it cannot be looked up in the view
        // afterwards.
        if (field == QLatin1String("CREUSR") && !iCreator)
            continue;
        // The view's name is put in front of the field, so that two views with different names get
        // different column names: a view "A" has "AFOLTXT", a view "B" has "BFOLTXT".
        TGridColumn* c = iView->CreateColumn(iView->objectName() + field, field);
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = field == QLatin1String("CALC_Name") ? iAddress : column.Shown;
        c->Editing = false;
    }
    TGridColumn* text = iView->ColumnByFieldName(QStringLiteral("FOLTXT"));
    text->SortOrder = TGridSortOrder::Ascending;
    text->SortIndex = 0;
    text->Width = 220;
    iView->ColumnByFieldName(QStringLiteral("ISACTI"))->Kind = TGridColumnKind::CheckBox;
    TGridColumn* status = iView->ColumnByFieldName(QStringLiteral("STATUS"));
    status->Kind = TGridColumnKind::ImageComboBox;
    // Each entry maps a stored code to its translated text and an image index; a row with "RUN"
    // shows "Läuft" with image 3. The indexes refer to ImageListChecked, so reordering that list
    // changes the pictures.
    status->Items = {{QStringLiteral("PLN"), TranslateText(QStringLiteral("In Planung")), 4},
                     {QStringLiteral("RUN"), TranslateText(QString::fromUtf8("Läuft")), 3},
                     {QStringLiteral("FIN"), TranslateText(QStringLiteral("Abgeschlossen")), 1},
                     {QStringLiteral("STO"), TranslateText(QStringLiteral("Abgebrochen")), 2}};
    // Without the layout window the column has no image list.
    status->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListChecked : nullptr;
    TGridColumn* rating = iView->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    iView->FooterSummaryItems = {
        {QStringLiteral("FOLTXT"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    iView->SummariesChanged();
    iView->EndUpdate();
}

bool MayDeleteFolders()
{
    // The refusal is shown here, so a caller only has to stop on false.
    if (LoggedInAsSYSDBA())
        return true;
    ShowMessage(TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")));
    return false;
}

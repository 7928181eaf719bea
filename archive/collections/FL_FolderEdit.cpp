/*
 * Edits one collection in a dialog with three tabs: its main data, further data with the notes,
 * and the grid of its elements. LoadFOLNUM opens or creates the row, then fills the unbound fields
 * through ShowValues and the grid through LoadElements. Text, check boxes, rating, folder and
 * notes are bound to the row, while codes, address and status go through PostValue, which posts,
 * commits and rereads the row at once. Pending editor contents therefore have to pass through
 * HandOverEditors before the row is posted or refreshed. Elements are opened by kind in
 * OpenFolderElement and reread afterwards, and EditFolder runs the whole dialog modally for
 * callers.
 */
#include "archive/collections/FL_FolderEdit.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressEditActions.h"
#include "addresses/address/AD_AddressSelect.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "archive/collections/FL_FolderData.h"
#include "archive/documents/DK_DocumentFields.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/ButtonField.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/services/CampaignService.h"
#include "core/services/DateEditorService.h"
#include "core/services/InvoiceService.h"
#include "core/services/ProductService.h"
#include "core/services/ProjectService.h"
#include "core/services/ToDoEditorService.h"
#include "core/services/ViewToolsService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridRecords.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs of the code stored in STATUS and its caption. The order is that of the combo box and must
// match FolderStateImages; the constructor's loop runs to 4, so a further state needs an entry in
// both arrays and a higher bound.
const char* const FolderStates[][2] = {
    {"PLN", "In Planung"}, {"RUN", "Läuft"}, {"FIN", "Abgeschlossen"}, {"STO", "Abgebrochen"}};
// Positions in ImageListChecked, parallel to FolderStates: "RUN" is entry 1 and so gets picture 3.
const int FolderStateImages[] = {4, 3, 1, 2};

// The result columns are read by name when the calculated fields are computed, and a name that is
// not found there yields an invalid value instead of an error. Dropping a column from this list
// can thus leave a text or date blank without any message.
QString ElementColumns()
{
    return QStringLiteral(
        "select A.MAND_2, A.FITNUM, A.REFTYP, A.REFNUM, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT, "
        "A.CAPTIO, A.TERSTR, A.TEREND, A.OPTINS, A.AUFTXT, A.ERLDAT, A.ALLDAY, A.KONDAT, A.ERGTXT, A.ERTTXT, "
        "A.PRJTXT, A.KAMTXT, A.KAMSTR, A.KAMEND, A.INTTXT, A.INSTXT, A.ARTTXT, A.ARTZUO, A.FAKDAT, A.FAKTYP, "
        "A.FAKART, A.FAKZUO, A.DOKTXT, A.DOKDAT, A.KALTXT, A.KALDAT, A.TEXTXT, A.TEXDAT, A.NOTICE "
        "from P_FL00003C(:MANDAT, :FOLNUM) A");
}

} // namespace

// Builds the window in dependency order: widgets and query first, then menus, connections and
// bindings, and last the stored size and the translation, which need the finished widgets. No
// record is loaded here; that is the task of LoadFOLNUM, which must succeed before the window is
// run.
TFL_FolderEdit_Form::TFL_FolderEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_FL00001"), QStringLiteral("FOLNUM"),
                       {QStringLiteral("Neue Sammelmappe"), QStringLiteral("Sammelmappe ändern"),
                        QStringLiteral("Sammelmappe speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("FL_FolderEdit_Form"));
    setWindowTitle(QStringLiteral("Sammelmappe"));
    setMinimumSize(300, 250);
    // This result is shared with other dialogs: ChooseAddress reads it after the address window
    // has closed. Starting from Cancelled drops whatever an earlier dialog left in it.
    LastDialogResult = DialogResult::Cancelled;

    // Builds an edit field with a button, returns the box for the form row and hands the edit
    // itself out through the pointer. The box is the context object of the connection, so the
    // click handler is disconnected when the box is destroyed.
    const auto lineWithButton = [](QWidget* parent, const char* name, QLineEdit** edit,
                                   const std::function<void()>& click) {
        const TButtonField field = MakeButtonField(parent, QLatin1String(name));
        *edit = field.Edit;
        QObject::connect(field.Button, &QToolButton::clicked, field.Box, Guarded(click));
        return field.Box;
    };

    auto* outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);

    // "Sammelmappe".
    TabFOLNUM = new QWidget(PageControl);
    TabFOLNUM->setObjectName(QStringLiteral("TabFOLNUM"));
    {
        auto* layout = new QVBoxLayout(TabFOLNUM);
        auto* form = new QFormLayout;
        EditFOLTXT = new QLineEdit(TabFOLNUM);
        EditFOLTXT->setObjectName(QStringLiteral("EditFOLTXT"));
        EditFOLTXT->setMaxLength(50);
        form->addRow(QStringLiteral("Text"), EditFOLTXT);
        // The button changes the code in FOLGRP, but the field shows FLGTXT, which ShowValues
        // takes from the row once PostValue has refreshed it.
        form->addRow(QStringLiteral("Gruppe"), lineWithButton(TabFOLNUM, "EditFLGTXT", &EditFLGTXT, [this] {
                         ChooseCode(QStringLiteral("T_ST00700"), QStringLiteral("FOLGRP"), QStringLiteral("FLGTXT"),
                                    "FOLGRP", false);
                     }));
        EditSTATUS = new QComboBox(TabFOLNUM);
        EditSTATUS->setObjectName(QStringLiteral("EditSTATUS"));
        // The layout form may not exist, and its picture list may be shorter than expected; the
        // entries then get an empty icon and keep their caption and code.
        const QList<QPixmap>* checked = Global_Layout_Form ? &Global_Layout_Form->ImageListChecked : nullptr;
        // Entry 0 stands for no status. ShowValues falls back to it, and choosing it posts null
        // instead of an empty string. The real states therefore start at index 1, for example
        // "FIN" at 3.
        EditSTATUS->addItem(QString(), QString());
        for (int i = 0; i < 4; ++i) {
            const int image = FolderStateImages[i];
            EditSTATUS->addItem(checked && image < checked->size() ? QIcon(checked->at(image)) : QIcon(),
                                QString::fromUtf8(FolderStates[i][1]), QString::fromLatin1(FolderStates[i][0]));
        }
        form->addRow(QStringLiteral("Status"), EditSTATUS);
        CheckISACTI = new QCheckBox(QStringLiteral("Aktiv"), TabFOLNUM);
        CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
        form->addRow(QString(), CheckISACTI);
        EditVERTRA = new QCheckBox(QStringLiteral("Vertraulich"), TabFOLNUM);
        EditVERTRA->setObjectName(QStringLiteral("EditVERTRA"));
        form->addRow(QString(), EditVERTRA);
        layout->addLayout(form);
        auto* assignment = new QGroupBox(QStringLiteral("Zuordnung"), TabFOLNUM);
        assignment->setObjectName(QStringLiteral("GroupAssignment"));
        auto* assignmentForm = new QFormLayout(assignment);
        assignmentForm->addRow(QStringLiteral("Adresse"),
                               lineWithButton(assignment, "EditADRNUM", &EditADRNUM, [this] { ChooseAddress(); }));
        layout->addWidget(assignment);
        layout->addStretch(1);
    }
    PageControl->addTab(TabFOLNUM, QStringLiteral("Sammelmappe"));

    // "Weiteres".
    TabStruct = new QWidget(PageControl);
    TabStruct->setObjectName(QStringLiteral("TabStruct"));
    {
        auto* layout = new QVBoxLayout(TabStruct);
        auto* form = new QFormLayout;
        // The year is its own text, so no text field is passed and the number itself is shown. The
        // division below differs: it stores GESBER but displays GESTXT.
        form->addRow(QString::fromUtf8("Geschäftsjahr"), lineWithButton(TabStruct, "EditGSJAHR", &EditGSJAHR, [this] {
                         ChooseCode(QStringLiteral("T_ST00010"), QStringLiteral("GSJAHR"), QString(), "GSJAHR", true);
                     }));
        form->addRow(QString::fromUtf8("Geschäftsbereich"),
                     lineWithButton(TabStruct, "EditGESBER", &EditGESBER, [this] {
                         ChooseCode(QStringLiteral("T_ST00011"), QStringLiteral("GESBER"), QStringLiteral("GESTXT"),
                                    "GESBER", false);
                     }));
        EditBEWERT = new QComboBox(TabStruct);
        EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
        FillDocumentRatingBox(EditBEWERT);
        form->addRow(QStringLiteral("Bewertung"), EditBEWERT);
        // The folder is typed or chosen; "Öffnen" beside it opens it, also
        // for a user who may only read.
        auto* folderRow = new QWidget(TabStruct);
        auto* folderLayout = new QHBoxLayout(folderRow);
        folderLayout->setContentsMargins(0, 0, 0, 0);
        QLineEdit* folder = nullptr;
        // PopupFolder is created further down in this constructor. The handler reads the member at
        // the time of the click, so the later creation does no harm.
        folderLayout->addWidget(lineWithButton(folderRow, "EditFILFOL", &folder,
                                               [this] { PopupFolder->popup(QCursor::pos()); }),
                                1);
        EditFILFOL = folder;
        EditFILFOL->setReadOnly(false);
        EditFILFOL->setMaxLength(500);
        BitBtnFolder = new QToolButton(folderRow);
        BitBtnFolder->setObjectName(QStringLiteral("BitBtnFolder"));
        BitBtnFolder->setText(QString::fromUtf8("Öffnen"));
        folderLayout->addWidget(BitBtnFolder);
        form->addRow(QStringLiteral("Datei Verzeichnis"), folderRow);
        layout->addLayout(form);
        auto* memo = new QTabWidget(TabStruct);
        memo->setObjectName(QStringLiteral("PageControlMemo"));
        auto* note = new QWidget(memo);
        note->setObjectName(QStringLiteral("TabNotice"));
        auto* noteLayout = new QVBoxLayout(note);
        noteLayout->setContentsMargins(0, 0, 0, 0);
        EditNOTICE = new TDBRichEdit(note);
        EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
        QToolBar* bar = CreateRichEditToolBar(EditNOTICE, note);
        bar->setObjectName(QStringLiteral("BarNotice"));
        bar->setWindowTitle(QStringLiteral("Notizen"));
        noteLayout->addWidget(bar);
        noteLayout->addWidget(EditNOTICE, 1);
        memo->addTab(note, QStringLiteral("Notiz"));
        layout->addWidget(memo, 1);
    }
    PageControl->addTab(TabStruct, QStringLiteral("Weiteres"));

    // "Elemente".
    P_FL00003C = new IBQuery(this);
    P_FL00003C->setObjectName(QStringLiteral("P_FL00003C"));
    P_FL00003C->Database = MainConnector.Database;
    P_FL00003C->Transaction = MainConnector.Transaction;
    // The two calculated fields are added after the statement is set and before the query is first
    // opened by LoadElements.
    P_FL00003C->SetSQL(ElementColumns());
    P_FL00003C->AddCalculatedField(QStringLiteral("CALC_FITTEX"), TFieldType::ftString, 500)->DisplayLabel =
        QStringLiteral("Text");
    P_FL00003C->AddCalculatedField(QStringLiteral("CALC_FITDAT"), TFieldType::ftString, 200)->DisplayLabel =
        QStringLiteral("Datum");
    // Wraps the current row in a function that looks values up by column name, so that the text
    // and date rules in Collections need not know the dataset. The function captures the dataset
    // pointer and is used only during this call.
    P_FL00003C->OnCalcFields = [](TDataSet* iDataSet) {
        const Collections::TElementValue value = [iDataSet](const char* iColumn) {
            const TField* field = iDataSet->FindField(QLatin1String(iColumn));
            return field ? field->Value() : QVariant();
        };
        iDataSet->FieldByName(QStringLiteral("CALC_FITTEX"))->SetValue(Collections::ElementText(value));
        iDataSet->FieldByName(QStringLiteral("CALC_FITDAT"))->SetValue(Collections::ElementDate(value));
    };
    DataSourceElements = new TDataSource(P_FL00003C, this);
    TabFILNUM = new QWidget(PageControl);
    TabFILNUM->setObjectName(QStringLiteral("TabFILNUM"));
    {
        auto* layout = new QVBoxLayout(TabFILNUM);
        Grid1 = new TGrid(TabFILNUM);
        Grid1->setObjectName(QStringLiteral("Grid1"));
        Grid1View = new TGridBandedTableView;
        Grid1View->setObjectName(QStringLiteral("Grid1View"));
        // DeleteElements asks the grid for its selected keys under this same name; the two must
        // stay equal.
        Grid1View->KeyFieldNames = QStringLiteral("FITNUM");
        // The elements are not records of their own elsewhere.
        Grid1View->RecordDrag = false;
        Grid1View->SetEditing(false);
        Grid1View->SetMultiSelect(true);
        Grid1View->SetCellAutoHeight(true);
        Grid1View->SetColumnAutoWidth(true);
        Grid1View->SetDataSource(DataSourceElements);
        // Bands, columns and summaries are set up between BeginUpdate and EndUpdate, so every
        // early exit added in between would have to keep the pair balanced.
        Grid1View->BeginUpdate();
        Grid1View->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
        // The order here is the order in which the columns are created. The two numbers are
        // created hidden.
        const struct {
            const char* Field;
            const char* Caption;
            bool Visible;
        } columns[] = {{"REFTYP", "Typ", true},        {"CALC_FITTEX", "Text", true}, {"CALC_FITDAT", "Datum", true},
                       {"NOTICE", "Notiz", true},      {"FITNUM", "Element Nr.", false}, {"REFNUM", "Nummer", false}};
        for (const auto& column : columns) {
            TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(column.Field),
                                                     QLatin1String(column.Field));
            c->Caption = QString::fromUtf8(column.Caption);
            c->Visible = column.Visible;
            c->Editing = false;
            // The kind stands alone in band 0 and all other columns share band 1, matching the two
            // bands set above.
            c->BandIndex = QLatin1String(column.Field) == QLatin1String("REFTYP") ? 0 : 1;
        }
        // The note is rich text (an appointment's): shown as its plain text.
        Grid1View->ColumnByFieldName(QStringLiteral("NOTICE"))->Kind = TGridColumnKind::RichText;
        TGridColumn* kind = Grid1View->ColumnByFieldName(QStringLiteral("REFTYP"));
        // Shows the caption and picture of a kind in place of its stored code. The items are
        // copied from FolderInfos now, so that catalogue must be filled before this window is
        // constructed.
        kind->Kind = TGridColumnKind::ImageComboBox;
        for (const TFolderInfo& info : FolderInfos)
            kind->Items.append({info.REFTYP, info.TEXT_1, FolderInfoImage(info.REFTYP)});
        // The kind is the first sort key, which keeps elements of the same kind together.
        kind->SortOrder = TGridSortOrder::Ascending;
        kind->SortIndex = 0;
        kind->Width = 130;
        const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
        // The count is attached to the text column, both for the whole grid and for its groups.
        // SummariesChanged has to follow because the lists are assigned directly.
        Grid1View->FooterSummaryItems = {{QStringLiteral("CALC_FITTEX"), TGridSummaryKind::Count, countFormat}};
        Grid1View->GroupSummaryItems = Grid1View->FooterSummaryItems;
        Grid1View->SummariesChanged();
        Grid1View->BandsChanged();
        Grid1View->EndUpdate();
        Grid1->AddLevel(Grid1View, QStringLiteral("Elemente"));
        layout->addWidget(Grid1, 1);
        auto* row = new QHBoxLayout;
        const auto button = [this](const char* name, const char* text) {
            auto* b = new QPushButton(QString::fromUtf8(text), TabFILNUM);
            b->setObjectName(QLatin1String(name));
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a
            // field could then press one of these, "Löschen" included.
            b->setAutoDefault(false);
            return b;
        };
        ButtonEdit = button("ButtonEdit", "Ändern");
        ButtonDelete = button("ButtonDelete", "Löschen");
        BitBtnExtras = button("BitBtnExtras", "Extras");
        row->addWidget(ButtonEdit);
        row->addWidget(ButtonDelete);
        row->addWidget(BitBtnExtras);
        row->addStretch(1);
        layout->addLayout(row);
    }
    PageControl->addTab(TabFILNUM, QStringLiteral("Elemente"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    outer->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Adds one entry to the extras menu and returns its action, so that the calls below can attach
    // a shortcut to it.
    const auto extra = [this](const char* name, const char* caption, const std::function<void()>& run) {
        QAction* action = AddListMenuItem(PopupExtras, name, caption);
        connect(action, &QAction::triggered, this, Guarded(run));
        return action;
    };
    extra("MenuPrint", "Drucken", [this] {
        // The title takes the text from the editor, not from the row, so a name just typed is
        // printed even before it is saved.
        Services::ViewTools().PrintGridTitled(
            Grid1, TranslateFormat(QStringLiteral("Sammelmappe: %s"), {EditFOLTXT->text()}));
    });
    extra("MenuExport", "Exportieren",
          [this] { Services::ViewTools().ExportGrid(Grid1, TranslateText(QStringLiteral("Sammelmappe"))); });
    extra("MenuEditFields", "Ansicht anpassen", [this] {
        RunViewToolAnchor(this, QStringLiteral("EditFields"), Grid1View, P_FL00003C);
    });
    extra("MenuShowRecord", "Datensatz zeigen", [this] {
        RunViewToolAnchor(this, QStringLiteral("ShowRecord"), Grid1View, P_FL00003C);
    })->setShortcut(Qt::Key_F9);
    extra("MenuFind", "Suchen", [this] {
        RunViewToolAnchor(this, QStringLiteral("Find"), Grid1View, P_FL00003C, {QStringLiteral("CALC_FITTEX")});
    })->setShortcut(Qt::Key_F10);
    extra("MenuExpand", "Alles aufklappen", [this] { Grid1View->FullExpand(); });
    extra("MenuCollapse", "Alles zuklappen", [this] { Grid1View->FullCollapse(); });
    PopupFolder = new QMenu(this);
    PopupFolder->setObjectName(QStringLiteral("PopupFolder"));
    connect(AddListMenuItem(PopupFolder, "MenuSelectFolder", "Verzeichnis auswählen"), &QAction::triggered, this,
            Guarded(this, &TFL_FolderEdit_Form::ChooseFolderClick));

    connect(ButtonEdit, &QPushButton::clicked, this, Guarded(this, &TFL_FolderEdit_Form::EditElement));
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TFL_FolderEdit_Form::DeleteElements));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(BitBtnFolder, &QToolButton::clicked, this, Guarded(this, &TFL_FolderEdit_Form::OpenFolderClick));
    // A group row stands for no single element, so a double click on it must not open the element
    // that happens to be current in the query.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditElement();
    }));
    // The status is posted as soon as it is chosen.
    connect(EditSTATUS, &QComboBox::activated, this, Guarded([this](int i) {
        // The signal activated is emitted for a choice by the user, not for setCurrentIndex.
        // ShowValues can therefore set the box after a post without posting again.
        PostValue("STATUS", EditSTATUS->itemData(i).toString().isEmpty() ? QVariant() : EditSTATUS->itemData(i));
    }));

    // Columns edited straight in their widgets. Those missing here (group, year, division,
    // address, status) are displayed by ShowValues and written by PostValue; binding one of them
    // as well would give it two ways into the row.
    const std::pair<QWidget*, const char*> bindings[] = {{EditFOLTXT, "FOLTXT"}, {CheckISACTI, "ISACTI"},
                                                         {EditVERTRA, "VERTRA"}, {EditBEWERT, "BEWERT"},
                                                         {EditFILFOL, "FILFOL"}, {EditNOTICE, "NOTICE"}};
    for (const auto& [editor, field] : bindings)
        TDBBinding::Bind(editor, RecordSource, QString::fromLatin1(field))->PostChangeMessage = false;

    // The folder dialog is held as a replaceable function: the second argument carries the
    // starting folder in and the chosen one out, and false means that nothing was chosen.
    // ChooseFolderClick does nothing when the function is empty.
    ChooseFolder = [](const QString& iCaption, QString& ioFolder) { return SelectFolder(iCaption, ioFolder); };

    // The default size comes before ReadFormSize, so that a size restored there is not
    // overwritten.
    resize(560, 520);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, QStringLiteral("Forms\\FL_FolderEdit_Form"), true);
    TranslateForm(this);
}

TFL_FolderEdit_Form::~TFL_FolderEdit_Form() = default;

// Opens a collection without presets: the empty year and the -1 for division and address give a
// new row nothing to take over.
bool TFL_FolderEdit_Form::LoadFOLNUM(int iFOLNUM) { return LoadFOLNUM(QString(), -1, -1, -1, iFOLNUM); }

// Returns false when the row could not be opened; the window must not be run then. Year, division
// and address are used only as starting values in the second function given to OpenRecord, so they
// do not alter the values of a row that already exists.
bool TFL_FolderEdit_Form::LoadFOLNUM(const QString& iGSJAHR, int iGESBER, int /*iPERIOD*/, int iADRNUM, int iFOLNUM)
{
    const bool opened = OpenRecord(
        iFOLNUM,
        [] {
            // Draws the number for a new collection from a procedure of the database, per tenant.
            return IBSQL::SelectValue(MainConnector.Transaction, QStringLiteral("select FOLNUM from P_FL00001N(:MANDAT)"),
                                      {{QStringLiteral("MANDAT"), CurrentMANDAT}})
                .toInt();
        },
        [&](IBTable* table) {
            table->FieldByName(QStringLiteral("FOLTXT"))->SetValue(TranslateText(QStringLiteral("Neue Sammelmappe")));
            table->FieldByName(QStringLiteral("ISACTI"))->SetValue(QStringLiteral("T"));
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
            if (!iGSJAHR.isEmpty())
                table->FieldByName(QStringLiteral("GSJAHR"))->SetValue(iGSJAHR);
            if (iGESBER != -1)
                table->FieldByName(QStringLiteral("GESBER"))->SetValue(iGESBER);
            // Unlike year and division, the address is set even when it is -1, because -1 is
            // itself a stored value meaning no address; ShowValues treats it like null.
            table->FieldByName(QStringLiteral("ADRNUM"))->SetValue(iADRNUM);
        });
    if (!opened)
        return false;
    // A new collection starts at its name, since it has no elements yet; an existing one starts at
    // its elements.
    PageControl->setCurrentWidget(IsNewRecord() ? TabFOLNUM : TabFILNUM);
    // Read-only: the fields of the tabs, however deep they lie in them, and
    // the tool bar of the notes.
    if (RecordTable->ReadOnly) {
        for (QWidget* tab : {TabFOLNUM, TabStruct, TabFILNUM}) {
            TGlobal_Layout_Form::DisableAllFields(tab);
            TGlobal_Layout_Form::DisableBarManager(tab);
        }
        EditNOTICE->setReadOnly(true);
    } else {
        // The row is kept in edit state while the window is open. PostValue and DeleteElements
        // call EditRecord again at their end for the same reason.
        EditRecord();
    }
    // Without the insert right on the elements they can be opened only.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FL00003")))
        ButtonDelete->setEnabled(false);
    ShowValues();
    LoadElements();
    return true;
}

// Fills the fields that have no binding from the current row. It must run after each refresh,
// otherwise they keep showing the old texts; it writes nothing back.
void TFL_FolderEdit_Form::ShowValues()
{
    const auto text = [this](const char* column) { return RecordTable->FieldByName(QLatin1String(column))->AsString(); };
    EditFLGTXT->setText(text("FLGTXT"));
    EditGSJAHR->setText(text("GSJAHR"));
    EditGESBER->setText(text("GESTXT"));
    const int adrnum = RecordTable->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    // Null and -1 both mean that no address is assigned and show TextNone. Any other number shows
    // the name put together from the address columns that come with the row.
    EditADRNUM->setText(RecordTable->FieldByName(QStringLiteral("ADRNUM"))->IsNull() || adrnum == -1
                            ? TextNone
                            : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                              text("NAMTIT")));
    // findData gives -1 for a code that is not in the list, which is turned into entry 0. An
    // unknown status thus looks empty, but the stored code stays until the user chooses another
    // one.
    const int status = EditSTATUS->findData(text("STATUS"));
    EditSTATUS->setCurrentIndex(status < 0 ? 0 : status);
}

// Moves what is still only in the editors into the row. PostValue and DeleteElements refresh the
// row afterwards, and text typed but not handed over would be lost in that step. Without an open,
// writable row it does nothing.
void TFL_FolderEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->ReadOnly)
        return;
    for (QWidget* editor : {static_cast<QWidget*>(EditFOLTXT), static_cast<QWidget*>(EditFILFOL)})
        if (auto* binding = TDBBinding::Of(editor))
            binding->HandOver();
    // The document's modified flag decides whether the note is written, so an untouched note is
    // not converted to RTF and stored again. Clearing the flag makes a second call skip the note
    // until it is changed once more.
    if (EditNOTICE->document()->isModified()) {
        EditNOTICE->document()->setModified(false);
        EditRecord();
        RecordTable->FieldByName(QStringLiteral("NOTICE"))->SetValue(EditNOTICE->Rtf());
    }
}

// Writes one column and saves it immediately. Other pending edits are handed over first and so are
// posted and committed with it; a later rollback cannot undo any of them. An invalid QVariant
// clears the column. On a read-only row nothing happens.
void TFL_FolderEdit_Form::PostValue(const char* iColumn, const QVariant& iValue)
{
    if (RecordTable->ReadOnly)
        return;
    HandOverEditors();
    EditRecord();
    RecordTable->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    RecordTable->Post();
    // A retaining commit makes the change permanent but keeps the transaction's context, so
    // datasets open on it, such as the element query, need not be reopened.
    MainConnector.Transaction->CommitRetaining();
    // The texts beside the codes and the address come back with the row.
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
}

// Lets the user pick a value from a code table and posts it to iColumn. Three outcomes are told
// apart: OK with a value posts it, NoSelection posts null, and anything else, including OK with an
// empty value, leaves the column as it was.
void TFL_FolderEdit_Form::ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField,
                                     const char* iColumn, bool iNumberShown)
{
    if (RecordTable->ReadOnly)
        return;
    QString chosen;
    const int result =
        SelectCodeTableValue(this, iTable, iNumberField, iTextField,
                             RecordTable->FieldByName(QLatin1String(iColumn))->AsString(), iNumberShown, chosen);
    if (result == DialogResult::OK && !chosen.isEmpty())
        PostValue(iColumn, chosen);
    else if (result == DialogResult::NoSelection)
        PostValue(iColumn, QVariant());
}

void TFL_FolderEdit_Form::ChooseAddress()
{
    if (RecordTable->ReadOnly)
        return;
    // -2 means no change, because -1 is already taken for "no address". Cancelling leaves -2 and
    // posts nothing, NoSelection posts -1, and choosing address 1200 posts 1200.
    int chosen = -2;
    {
        TAD_AddressSelect_Form select(this);
        select.LoadADRNUM(RecordTable->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), true, false, -1, QString());
        select.exec();
        // Must be read right after the address window closes and while it still exists, since the
        // chosen number is a member of that window. The block ends before PostValue runs, so the
        // window is already gone by then.
        if (LastDialogResult == DialogResult::OK)
            chosen = select.SelectedADRNUM;
        else if (LastDialogResult == DialogResult::NoSelection)
            chosen = -1;
    }
    if (chosen != -2)
        PostValue("ADRNUM", chosen);
    // Resets the shared result, so that the address window's OK is not taken for the result of
    // this window.
    LastDialogResult = DialogResult::Cancelled;
}

void TFL_FolderEdit_Form::ChooseFolderClick()
{
    if (RecordTable->ReadOnly || !ChooseFolder)
        return;
    // The path is converted for the dialog here and converted back by StoredFolderPath before it
    // goes into the row, both times against the same server folder setting.
    QString folder = ServerFolderPath(EditFILFOL->text(), SettingServerFolder);
    if (!ChooseFolder(TranslateText(QStringLiteral("Datei Verzeichnis")), folder))
        return;
    // Unlike the code fields, the folder is only set in the row and not posted here; it is saved
    // with the next post.
    EditRecord();
    RecordTable->FieldByName(QStringLiteral("FILFOL"))->SetValue(StoredFolderPath(folder, SettingServerFolder));
}

// Uses the text in the editor, so a folder just typed can be opened before it reaches the row.
void TFL_FolderEdit_Form::OpenFolderClick() { OpenAddressFolder(EditFILFOL->text()); }

// Reruns the element query for the current tenant and collection and puts the cursor back on the
// element that was focused. FITNUM is remembered by value before closing, because the row itself
// is gone after Close. If that element has been deleted, Locate finds nothing and its result is
// deliberately not needed.
void TFL_FolderEdit_Form::LoadElements()
{
    QVariant focused;
    if (P_FL00003C->Active() && !P_FL00003C->IsEmpty())
        focused = P_FL00003C->FieldByName(QStringLiteral("FITNUM"))->Value();
    P_FL00003C->Close();
    P_FL00003C->ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
    P_FL00003C->ParamByName(QStringLiteral("FOLNUM"))->SetAsInteger(ActiveNumber());
    P_FL00003C->Open();
    if (focused.isValid())
        P_FL00003C->Locate(QStringLiteral("FITNUM"), focused);
}

// Opens the record behind the focused element. The list is reread whatever the user did there,
// because OpenFolderElement reports no result and the element's text and date come from that
// record.
void TFL_FolderEdit_Form::EditElement()
{
    if (!P_FL00003C->Active() || P_FL00003C->IsEmpty())
        return;
    OpenFolderElement(this, P_FL00003C->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                      P_FL00003C->FieldByName(QStringLiteral("REFNUM"))->AsInteger());
    LoadElements();
}

// Removes the selected elements from the collection after a confirmation. The checks come first,
// then the pending edits, then the question, so nothing is deleted when an earlier step stops.
void TFL_FolderEdit_Form::DeleteElements()
{
    if (!P_FL00003C->Active() || P_FL00003C->IsEmpty())
        return;
    // LoadFOLNUM disables the button for this case, but keyPressEvent calls this method directly,
    // so the right has to be checked here as well.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FL00003")))
        return;
    // The refresh at the end rereads the row, so typed values must be in it before its state is
    // checked; a false from that check abandons the deletion.
    HandOverEditors();
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    QList<int> elements;
    for (const QVariant& value : GridKeyValues(Grid1View, QStringLiteral("FITNUM")))
        elements << value.toInt();
    // The empty list is tested first, so the user is not asked when nothing is selected.
    if (elements.isEmpty()
        || !AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // Commits by itself, so no commit follows here and the reload below already reads the reduced
    // list.
    Collections::RemoveElements(MainConnector.Transaction, CurrentMANDAT, elements);
    LoadElements();
    // The element count changed.
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
}

bool TFL_FolderEdit_Form::ElementGridFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The focus may lie on the view, on a child of it such as a cell editor, or on the separate
    // view of the fixed part, which is compared on its own when it exists.
    return focus && (focus == Grid1View || Grid1View->isAncestorOf(focus) || (Grid1View->FixedView() && focus == Grid1View->FixedView()));
}

// F6 and F7 act on the focused element from any tab, whereas Delete acts only from the grid.
// Handled keys return without reaching the base class; all others, and Delete outside the grid,
// are passed on to it.
void TFL_FolderEdit_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7:
        // Only the element grid's key: in a text field Delete deletes text.
        if (event->key() == Qt::Key_F7 || ElementGridFocused()) {
            RunGuarded([this] { DeleteElements(); });
            return;
        }
        break;
    case Qt::Key_F6:
        RunGuarded([this] { EditElement(); });
        return;
    default:
        break;
    }
    TRecordEdit_Form::keyPressEvent(event);
}

// Chooses the editor by the kind code, compared exactly and with case, so "adr" would end in the
// last branch. A kind added to the catalogue needs a branch here before its elements can be
// opened. Addresses and contacts are opened as windows directly, the other kinds through their
// services.
void OpenFolderElement(QWidget* iParent, const QString& iREFTYP, int iREFNUM)
{
    if (iREFTYP == QLatin1String("ADR")) {
        TAD_AddressEdit_Form editor(iParent);
        // The window is run only when its record could be loaded; otherwise this function simply
        // returns.
        if (editor.LoadADRNUM(iREFNUM, -1, false))
            editor.exec();
    } else if (iREFTYP == QLatin1String("KON")) {
        TKT_ContactEdit_Form editor(iParent);
        if (editor.LoadKONNUM(iREFNUM, -1, false))
            editor.exec();
    } else if (iREFTYP == QLatin1String("TER")) {
        TDateEditRequest request;
        // Only the number is filled in; the other members of the request keep their defaults. The
        // to-do request below works the same way.
        request.TERNUM = iREFNUM;
        Services::DateEditor().EditDate(iParent, request);
    } else if (iREFTYP == QLatin1String("AUF")) {
        TToDoEditRequest request;
        request.AUFNUM = iREFNUM;
        Services::ToDoEditor().EditToDo(iParent, request);
    } else if (iREFTYP == QLatin1String("PRJ")) {
        Services::Projects().EditProject(iParent, iREFNUM, -1);
    } else if (iREFTYP == QLatin1String("DOK")) {
        Services::Archive().EditDocument(iParent, iREFNUM);
    } else if (iREFTYP == QLatin1String("KAL")) {
        Services::Archive().EditCalculation(iParent, iREFNUM);
    } else if (iREFTYP == QLatin1String("TEX")) {
        Services::Archive().EditText(iParent, iREFNUM);
    } else if (iREFTYP == QLatin1String("FAK")) {
        Services::Invoices().EditInvoice(iParent, iREFNUM, false);
    } else if (iREFTYP == QLatin1String("KAM")) {
        Services::Campaigns().EditCampaign(iParent, iREFNUM);
    } else if (iREFTYP == QLatin1String("INT")) {
        Services::Campaigns().EditWebPage(iParent, iREFNUM);
    } else if (iREFTYP == QLatin1String("ART")) {
        Services::Products().EditProduct(iParent, iREFNUM);
    } else {
        // A kind no collection holds (a row written by hand or an old
        // import): there is no window for it.
        ShowNotAvailable();
    }
}

// Runs the editor modally and returns its result, or Cancelled when the collection could not be
// opened. iADRNUM is the address preset for a new collection and has no effect on an existing one.
int EditFolder(QWidget* iParent, int iADRNUM, int iFOLNUM)
{
    TFL_FolderEdit_Form editor(iParent);
    if (!editor.LoadFOLNUM(QString(), -1, -1, iADRNUM, iFOLNUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}

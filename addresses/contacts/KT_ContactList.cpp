#include "addresses/contacts/KT_ContactList.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "core/app/Start.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/forms/Messages.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <span>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The columns of the fixed band, then those of the second band, each with
// its caption and whether it is shown by default.
struct TListColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};
const TListColumn FixedColumns[] = {
    {"CALC_REFTYP", "Bezug", true}, {"REFTXT", "Bezug Text", true}, {"CALC_Name", "Name", true},
    {"KONNUM", "Nummer", false},    {"ADRNUM", "Adresse Nr.", false}, {"CREUSR", "Angelegt von", false},
    {"ANRTXT", "Anrede", false},    {"FIRNAM", "Firma", false},       {"VORNAM", "Vorname", false},
    {"NACNAM", "Nachname", false},  {"NAMTIT", "Titel", false},       {"STELLE", "Stellenbez.", false},
};
const TListColumn OtherColumns[] = {
    {"ERGEBN", "Ergebnis", true},
    {"ERGWEG", "Weg", true},
    {"ERGINF", "Notiz", true},
    {"ERGTHE", "Thema", true},
    {"CALC_ANZTER", "Termine", true},
    {"CALC_ANZAUF", "Aufgaben", true},
    {"BEWERT", "Bewertung", true},
    {"KONDAT", "Erstellt am", false},
    {"ERGDAT", "Ergebnis Datum", false},
    {"CALC_Address1", "Adresse Ges.", false},
    {"ADA_01", "Ges. Anschrift 1", false},
    {"ADB_01", "Ges. Anschrift 2", false},
    {"PLZ_01", "Ges. Postleitzahl", false},
    {"ORT_01", "Ges. Ort", false},
    {"REG_01", "Ges. Region", false},
    {"LNT_01", "Ges. Land", false},
    {"CALC_Address2", "Adresse Privat", false},
    {"ADA_02", "Pri. Anschrift 1", false},
    {"ADB_02", "Pri. Anschrift 2", false},
    {"PLZ_02", "Pri. Postleitzahl", false},
    {"ORT_02", "Pri. Ort", false},
    {"REG_02", "Pri. Region", false},
    {"LNT_02", "Pri. Land", false},
    {"TEL_01", "Ges. Tel.", false},
    {"TEL_06", "Privat Tel.", false},
    {"EMA_01", "Ges. E-Mail", false},
    {"EMA_03", "Privat E-Mail", false},
    {"KUNNUM", "Kundennr.", false},
    {"LIFNUM", "Lieferantennr.", false},
    {"ZUONUM", "Zuordnungsnr.", false},
};

// The caption of a listed column; the restored grid layout captions its
// columns by their fields' labels.
QString ColumnCaption(const char* iField)
{
    for (const auto& columns : {std::span<const TListColumn>(FixedColumns), std::span<const TListColumn>(OtherColumns)})
        for (const TListColumn& column : columns)
            if (qstrcmp(column.Field, iField) == 0)
                return QString::fromUtf8(column.Caption);
    return QLatin1String(iField);
}

QAction* AddMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
    action->setObjectName(QLatin1String(iName));
    return action;
}

QString Text(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

QList<TGridImageItem> ImageItems(const QList<TContactCode>& iCodes)
{
    QList<TGridImageItem> items;
    for (const TContactCode& code : iCodes)
        items << TGridImageItem{code.Value, code.Text, code.Picture};
    return items;
}

} // namespace

QList<TFilterItem*> TKT_ContactList_Form::PanelItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterREFTYP_1, FilterATRKON_1, FilterBEWERT_1};
    items.removeAll(nullptr);
    return items;
}

QList<TFilterItem*> TKT_ContactList_Form::QueryItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1,
                                 FilterREFTYP_1, FilterBEWERT_1, FilterATRKON_1};
    items.removeAll(nullptr);
    return items;
}

TKT_ContactList_Form::TKT_ContactList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("KT_ContactList_Form"));
    SetCaption(TranslateText(QStringLiteral("Kontaktübersicht")));
    SetMaximized(true);

    Q_KT00001 = new IBQuery(this);
    Q_KT00001->setObjectName(QStringLiteral("Q_KT00001"));
    Q_KT00001->UpdateTable = QStringLiteral("T_KT00001");
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_Name", 120}, {"CALC_REFTYP", 20},
                                     {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}, {"CALC_Address1", 300},
                                     {"CALC_Address2", 300}})
        Q_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size)->DisplayLabel =
            ColumnCaption(name);
    Q_KT00001->OnCalcFields = [](TDataSet* ds) {
        auto set = [ds](const char* field, const QString& value) { ds->FieldByName(QLatin1String(field))->SetValue(value); };
        set("CALC_Name", CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"), Text(ds, "NACNAM"),
                                        Text(ds, "NAMTIT")));
        set("CALC_REFTYP", ContactReferenceWord(Text(ds, "REFTYP")));
        set("CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        set("CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
        set("CALC_Address1", AddressText(ds, 1, 0));
        set("CALC_Address2", AddressText(ds, 2, 0));
    };
    DataSourceContact = new TDataSource(Q_KT00001, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);
    PanelFilter = MakeFilterPanel(this, main, 90);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceContact);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    main->addWidget(Grid1, 1);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditContact();
    }));
    // The counts of appointments and to-dos open their window.
    connect(Grid1View, &QAbstractItemView::clicked, this, Guarded([this](const QModelIndex& index) {
        const TGridColumn* column = Grid1View->Column(index.column());
        if (!column || index.data(GridRole::GroupRow).toBool())
            return;
        if (column->FieldName == QLatin1String("CALC_ANZTER"))
            ShowReferences(true);
        else if (column->FieldName == QLatin1String("CALC_ANZAUF"))
            ShowReferences(false);
    }));

    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    auto report = [this](bool iLoad) {
        // The dialog frees itself when it closes.
        Global_Report_Form = new TGlobal_Report_Form(this);
        if (iLoad)
            Global_Report_Form->InitLoad(objectName(), iFilter, {Grid1View});
        else
            Global_Report_Form->InitSave(objectName(), iFilter, {Grid1View});
        Global_Report_Form->exec();
        if (iLoad)
            LoadContactList();
    };
    connect(AddMenuItem(PopupReport, "MenuReportOpen", "Öffnen"), &QAction::triggered, this,
            Guarded([report] { report(true); }));
    connect(AddMenuItem(PopupReport, "MenuReportSave", "Speichern"), &QAction::triggered, this,
            Guarded([report] { report(false); }));
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    connect(AddMenuItem(PopupExpandCollapse, "MenuExpand", "Alles aufklappen"), &QAction::triggered, this,
            Guarded([this] { Grid1View->FullExpand(); }));
    connect(AddMenuItem(PopupExpandCollapse, "MenuCollapse", "Alles zuklappen"), &QAction::triggered, this,
            Guarded([this] { Grid1View->FullCollapse(); }));
    // Adding to a collection belongs to the archive, still to come.
    PopupFolder = new QMenu(this);
    PopupFolder->setObjectName(QStringLiteral("PopupFolder"));
    for (QAction* action : {AddMenuItem(PopupFolder, "MenuFolderAddress", "Adresse"),
                            AddMenuItem(PopupFolder, "MenuFolderContact", "Kontakt")})
        connect(action, &QAction::triggered, this, Guarded([] { ShowNotAvailable(); }));

    // 1., 2. Style and the side panel.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "Edit", "Ändern"},
                                {"Bearbeiten", 9, "Delete", "Löschen"},
                                {"Optionen", 8, "AddressEdit", "Adresse ändern"},
                                {"Optionen", 10, "AddressCopy", "Adresse kopieren"},
                                {"Optionen", 11, "AddressToCampaign", "In Kampagne einfügen", UserMODKAM},
                                {"Optionen", 12, "ItemToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 13, "Update", "Aktualisieren", !SettingAutoUpdateAD_ContactList},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // 3. The filter panel; every posted value reloads or closes the list.
    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, PanelItems());
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { ReloadOrCloseList(); };
    }
    // 4. Size, filter panel and grid layout; translation.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    ReadListSettings();
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
    // 5. The code columns.
    FillCodeColumns();
    // 6. Without the insert privilege nothing is deleted.
    m_canDelete = !(Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001")));
    if (!m_canDelete)
        Q_KT00001->UpdateTable.clear();
    // 7. The print layout: portrait.
    SetStandardPrintLayout(Caption());
    CurrentPrintLayout.Orientation = 0;
    // 8.
    ReloadOrCloseList();
}

TKT_ContactList_Form::~TKT_ContactList_Form()
{
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

void TKT_ContactList_Form::BuildColumns()
{
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    int band = 0;
    for (const auto& columns : {std::vector<TListColumn>(std::begin(FixedColumns), std::end(FixedColumns)),
                                std::vector<TListColumn>(std::begin(OtherColumns), std::end(OtherColumns))}) {
        for (const TListColumn& column : columns) {
            const QString field = QLatin1String(column.Field);
            TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
            c->Caption = QString::fromUtf8(column.Caption);
            c->BandIndex = band;
            c->Visible = column.Shown;
            c->Editing = false;
        }
        ++band;
    }
    Grid1View->ColumnByFieldName(QStringLiteral("ERGINF"))->Kind = TGridColumnKind::RichText;
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")));
    // The footer counts the listed contacts under the name, every group its
    // contacts.
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("CALC_Name"), TGridSummaryKind::Count, countFormat}};
    Grid1View->GroupSummaryItems = {{QStringLiteral("KONNUM"), TGridSummaryKind::Count, countFormat}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

void TKT_ContactList_Form::FillCodeColumns()
{
    FillContactCodeColumns(Grid1View);
}

void FillContactCodeColumns(TCustomGridView* iView)
{
    if (!MainConnector.Transaction)
        return;
    IBTransaction* tr = MainConnector.Transaction;
    QList<TContactCode> results{{QVariant(), TranslateText(QStringLiteral("Keine Antwort")), 0}};
    results += ContactResults(tr, CurrentMANDAT, ContactKind::General, 0, {});
    const struct {
        const char* Field;
        QList<TContactCode> Codes;
        const QList<QPixmap>* Images;
    } codeColumns[] = {
        {"ERGEBN", results, Global_Layout_Form ? &Global_Layout_Form->ImageListType : nullptr},
        {"ERGWEG", ContactWays(tr, CurrentMANDAT), Global_Layout_Form ? &Global_Layout_Form->ImageListWay : nullptr},
        {"ERGTHE", ContactTopics(tr, CurrentMANDAT, ContactKind::General, 0), nullptr},
    };
    iView->BeginUpdate();
    for (const auto& code : codeColumns) {
        TGridColumn* c = iView->ColumnByFieldName(QLatin1String(code.Field));
        if (!c)
            continue;
        c->Kind = TGridColumnKind::ImageComboBox;
        c->Items = ImageItems(code.Codes);
        c->Images = code.Images;
        c->Changed();
    }
    iView->EndUpdate();
}

void TKT_ContactList_Form::ReadListSettings() { ReadFilterPanel(this, PanelFilter, 90); }

void TKT_ContactList_Form::WriteListSettings() { WriteFilterPanel(this, PanelFilter, Grid1->ActiveLevel()); }

QString TKT_ContactList_Form::FilterFragments() const
{
    QString fragments;
    for (const TFilterItem* item : QueryItems())
        fragments += item->QueryA;
    return fragments;
}

void TKT_ContactList_Form::LoadContactList()
{
    Q_KT00001->Close();
    const TControlsOff off(Q_KT00001);
    Q_KT00001->Database = MainConnector.Database;
    Q_KT00001->Transaction = MainConnector.Transaction;
    Q_KT00001->SetSQL(ContactListSelect(CurrentMANDAT, FilterFragments()));
    Q_KT00001->Open();
    Q_KT00001->First();
}

void TKT_ContactList_Form::ReloadOrCloseList()
{
    if (SettingAutoUpdateAD_ContactList)
        LoadContactList();
    else
        Q_KT00001->Close();
}

bool TKT_ContactList_Form::HasCurrent() const { return Q_KT00001->Active() && !Q_KT00001->IsEmpty(); }

void TKT_ContactList_Form::EditContact()
{
    if (!HasCurrent())
        return;
    const int konnum = Q_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    const int adrnum = Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    if (ShowContactEditor(this, konnum, adrnum, ContactKind::General, 0, false) != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->DBRefreshDataSet(Q_KT00001);
    } catch (...) {
        // The list shows what it has; the contact itself is stored.
    }
}

void TKT_ContactList_Form::EditAddress()
{
    if (!HasCurrent())
        return;
    {
        TAD_AddressEdit_Form editor(this);
        if (!editor.LoadADRNUM(Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), -1, false))
            return;
        editor.exec();
    }
    if (LastDialogResult == DialogResult::OK)
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TKT_ContactList_Form::ShowReferences(bool iAppointments)
{
    if (!HasCurrent())
        return;
    OpenReferenceWindow(this, QStringLiteral("KON"), Q_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger(),
                        Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                        iAppointments ? QStringLiteral("TERNUM") : QStringLiteral("AUFNUM"));
    PostMessage(this, Msg::RefreshDataSet, Q_KT00001);
}

void TKT_ContactList_Form::ShowFind()
{
    if (!Q_KT00001->Active())
        return;
    Global_Find_Form = new TGlobal_Find_Form(this);
    Global_Find_Form->LoadFields(Q_KT00001, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields);
    Global_Find_Form->exec();
}

void TKT_ContactList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(Grid1);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Start_Form ? Start_Form->LabelHeader->text() : Caption());
    } else if (iAnchor == QLatin1String("EditFields")) {
        Global_EditFields_Form = new TGlobal_EditFields_Form(this);
        Global_EditFields_Form->LoadGridView(Grid1View);
        Global_EditFields_Form->exec();
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Filter")) {
        PanelFilter->setVisible(PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!HasCurrent())
            return;
        Global_EditRecord_Form = new TGlobal_EditRecord_Form(this);
        Global_EditRecord_Form->LoadGridView(Grid1View);
        Global_EditRecord_Form->exec();
    } else if (iAnchor == QLatin1String("Find")) {
        ShowFind();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditContact();
    } else if (iAnchor == QLatin1String("Delete")) {
        // Without the insert privilege deleting stops without a word.
        if (m_canDelete && Q_KT00001->Active())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("AddressEdit")) {
        EditAddress();
    } else if (iAnchor == QLatin1String("AddressCopy")) {
        if (!HasCurrent())
            return;
        CopyAddressNumbers(Grid1View);
        Grid1View->CopySelectionToClipboard();
    } else if (iAnchor == QLatin1String("AddressToCampaign")) {
        // Choosing a campaign belongs to the campaigns, still to come.
        ShowNotAvailable();
    } else if (iAnchor == QLatin1String("ItemToFolder")) {
        PopupFolder->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Update")) {
        LoadContactList();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

void TKT_ContactList_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7:
        AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
        break;
    case Qt::Key_F6:
        EditContact();
        break;
    case Qt::Key_F8:
        Release();
        break;
    case Qt::Key_F9:
        AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord"));
        break;
    case Qt::Key_F10:
        ShowFind();
        break;
    case Qt::Key_F12:
        if (!SettingAutoUpdateAD_ContactList)
            LoadContactList();
        break;
    default:
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

void TKT_ContactList_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    WriteListSettings();
    StoreGridViewLayout(Grid1View, objectName());
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

/*
 * Runs the editor of one address on a table filtered to that address's key. The constructor builds
 * and binds the controls; LoadADRNUM then opens or creates the row and puts it in edit mode.
 * Choice fields are posted soon after a change, while typed text waits for SaveAddress or
 * CloseAddress. The telephone, postal, mail and web editors are rebound when the user picks
 * another slot, and the picked slots stay in members until closing writes them. Commands such as
 * history or contacts save first, then reload the row and reset LastDialogResult. A successful
 * close ends in FinishClose.
 */
#include "addresses/address/AD_AddressEdit.h"
#include "platform/forms/SaveQuestion.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/layout/Global_Address.h"
#include "core/services/InvoiceService.h"
#include "core/services/ProjectService.h"
#include "core/services/ArchiveService.h"
#include "core/services/DateEditorService.h"
#include "core/services/TelephonyService.h"
#include "core/services/ViewToolsService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/services/ToDoEditorService.h"
#include "addresses/attributes/Global_Attribute.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "ui_AD_AddressEdit.h"
#include "platform/forms/Guard.h"
#include "toolkit/edit/Global_Picture.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressContacts.h"
#include "addresses/address/AD_AddressEditActions.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressMail.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "platform/registry/Registry.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/PostConflict.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/Global_ViewLayout.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "toolkit/list/UN_Clipboard.h"

#include <algorithm>
#include <initializer_list>

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTabWidget>

namespace {

// The position is the slot: the first entry names TEL_01 and the tenth TEL_10, so the order must
// follow the columns. The same holds for the address, mail and web captions below. ChoicePopup
// gets the number of entries as a separate argument, which has to change along with the array.
const char* const FonCaptions[] = {"Geschäftlich",       "Geschäftlich (2)", "Geschäftlich Fax", "Geschäftlich Mobil",
                                   "Geschäftlich Mobil (2)", "Privat",      "Privat (2)",       "Privat Fax",
                                   "Privat Mobil",       "Privat Mobil (2)"};
const char* const AddressCaptions[] = {"Adresse Geschäftlich", "Adresse Privat"};
const char* const MailCaptions[] = {"E-Mail Geschäftlich", "E-Mail Geschäftlich 2", "E-Mail Privat",
                                    "E-Mail Privat 2"};
const char* const WebCaptions[] = {"Webseite Geschäftlich", "Webseite Privat"};

// The items of the two popups beside OK; an empty caption is a line.
const char* const ExtrasItems[] = {"Drucken",
                                   "",
                                   "Neuer Kontakt",
                                   "Neuer Termin",
                                   "Neue Aufgabe",
                                   "Neues Dokument",
                                   "Neuer Mitarbeiter",
                                   "",
                                   "Adresse in Zwischenablage kopieren",
                                   "Adresse in Kampagne einfügen",
                                   "Adresse in Sammelmappe einfügen"};
// The entries of both menus are found by these exact texts. A caption changed here must also be
// changed where PopupItem is called, because the callers use its result directly.
const char* const LinksItems[] = {"Notizen/Bilder",
                                  "Attribute",
                                  "Mitarbeiter/Organigramm",
                                  "Übergeordnete Adresse zeigen",
                                  "",
                                  "Historie",
                                  "Kontakte",
                                  "",
                                  "Angebote und Rechnungen",
                                  "Angebote und Rechnungen Grafik",
                                  "Projekte",
                                  "Sammelmappen"};

// The section of the dialog's settings.
const QString FormSection = QStringLiteral("Forms\\AD_AddressEdit_Form");
// The name under which the attribute grid's layout is kept.
const QString GridSection = QStringLiteral("AD_AddressEdit_Form");

// Reads the literal as UTF-8, so that captions with umlauts arrive intact.
QString U(const char* text) { return QString::fromUtf8(text); }

// A choice popup with one item per caption; choosing item i calls onChoice(i).
QMenu* ChoicePopup(QWidget* parent, const QString& name, const char* const* captions, int count,
                   std::function<void(int)> onChoice)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (int i = 0; i < count; ++i) {
        QAction* item = menu->addAction(U(captions[i]));
        // The tick marks a slot that holds a value. Qt flips it when the item is clicked, and the
        // slot method run by onChoice then sets it again from the row.
        item->setCheckable(true);
        // Slots count from 1 and the captions from 0, hence i + 1: choosing "Privat" in the
        // telephone popup, index 5, reports slot 6, which is TEL_06.
        QObject::connect(item, &QAction::triggered, parent, Guarded([onChoice, i] { onChoice(i + 1); }));
    }
    return menu;
}

// A popup of plain items; an empty caption gives a line.
template <size_t N>
QMenu* ItemPopup(QWidget* parent, const QString& name, const char* const (&captions)[N])
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (const char* caption : captions) {
        // The caption is also kept as the object name, so PopupItem can find the entry whatever
        // text it shows after translation.
        if (*caption)
            menu->addAction(U(caption))->setObjectName(U(caption));
        else
            menu->addSeparator();
    }
    return menu;
}

// The caption of item a (from 1) of a popup without "&".
QString ItemCaption(QMenu* popup, int a)
{
    // value() gives null for a position outside the list, so such a position yields an empty
    // caption.
    return popup->actions().value(a - 1) ? popup->actions().value(a - 1)->text().remove(QLatin1Char('&')) : QString();
}

// A column bound for the whole dialog: its editor and, for a code list, the
// code table with its key and text fields.
struct TBoundColumn {
    QWidget* Editor;
    const char* Column;
    // Null means a plain field: the constructor then sets up no list and does not read the members
    // that follow.
    const char* CodeTable = nullptr;
    const char* KeyField = nullptr;
    const char* TextField = nullptr;
    // The address column that keeps a copy of the code's text, where its
    // name is not the text field's.
    const char* TextCopy = nullptr;
};

// Editors whose value goes into the row at once; typed texts wait for the
// dialog's save.
bool PostsAtOnce(const QWidget* editor)
{
    // The casts also match derived classes, so a QDateEdit counts through QDateTimeEdit. A
    // QLineEdit matches none of them and therefore waits for the save.
    return qobject_cast<const QComboBox*>(editor) || qobject_cast<const QCheckBox*>(editor)
        || qobject_cast<const QDateTimeEdit*>(editor) || qobject_cast<const QLabel*>(editor);
}

} // namespace

// The steps build on one another: the bindings need DataSourceAddress and the widgets from
// setupUi, the tab order needs the grids, and enabling menu entries needs CreatePopups. No address
// is loaded here; that is left to LoadADRNUM.
TAD_AddressEdit_Form::TAD_AddressEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressEdit_Form"));
    T_AD00001 = new IBTable(this);
    T_AD00001->TableName = QStringLiteral("T_AD00001");
    // The filter is switched on once here; OpenAddress supplies its text each time and so narrows
    // the table to one address.
    T_AD00001->Filtered = true;
    // The fields go by the captions the lists show (the question after a
    // change at another workplace names them), a code by the caption of its
    // text; the question shows a chosen value as its list shows it.
    T_AD00001->AfterOpen = [this](TDataSet* ds) {
        // Runs at each opening, and OpenAddress opens the table a second time for a new address.
        // The code columns come after the general labels and replace them.
        SetAddressDisplayLabels(ds);
        for (auto it = m_codeColumns.cbegin(); it != m_codeColumns.cend(); ++it)
            if (TField* field = ds->FindField(it.key()))
                field->DisplayLabel = it->Caption;
    };
    T_AD00001->OnPostConflict = [this](const TPostConflict& iConflict) {
        return AskPostConflict(iConflict.Field->DisplayName(), ChoiceText(iConflict.Field, iConflict.Theirs),
                               ChoiceText(iConflict.Field, iConflict.Mine));
    };
    DataSourceAddress = new TDataSource(T_AD00001, this);

    // The fixed layout comes from AD_AddressEdit.ui; the popups, the grids
    // and the bindings are made here.
    Ui::TAD_AddressEdit_Form ui;
    // The ui object ends with the constructor while the widgets live on in the dialog. What later
    // methods need is therefore kept in members or looked up by object name.
    ui.setupUi(this);
    PageControl = ui.PageControl;
    TabName = ui.TabName;
    TabMore = ui.TabMore;
    TabAttribute = ui.TabAttribute;
    TabPrint = ui.TabPrint;
    PageControlMemo = ui.PageControlMemo;
    EditFIRNAM = ui.EditFIRNAM;
    LabelFIRNAM = ui.LabelFIRNAM;
    BitBtnFIRNAM = ui.BitBtnFIRNAM;
    ButtonSendMail = ui.ButtonSendMail;
    ButtonOpenWeb = ui.ButtonOpenWeb;
    ComboBEWERT = ui.EditBEWERT;
    ButtonExtras = ui.ButtonExtras;
    ButtonGEBTAG = ui.ButtonGEBTAG;
    ButtonLinks = ui.ButtonLinks;
    ButtonOK = ui.ButtonOK;
    ButtonCancel = ui.ButtonCancel;
    std::ranges::copy(std::initializer_list<QLineEdit*>{ui.EditTEL_01, ui.EditTEL_02, ui.EditTEL_03, ui.EditTEL_04},
                      m_tel);
    std::ranges::copy(
        std::initializer_list<QLabel*>{ui.LabelTEL_01, ui.LabelTEL_02, ui.LabelTEL_03, ui.LabelTEL_04}, m_telLabel);
    std::ranges::copy(std::initializer_list<QToolButton*>{ui.BitBtnDial1, ui.BitBtnDial2, ui.BitBtnDial3, ui.BitBtnDial4},
                      BitBtnDial);
    // The order must match the stems ADA_, ADB_, PLZ_, ORT_ and REG_ in ShowAddressSlot, which
    // pairs editor and column by index.
    std::ranges::copy(
        std::initializer_list<QLineEdit*>{ui.EditADA_01, ui.EditADB_01, ui.EditPLZ_01, ui.EditORT_01, ui.EditREG_01},
        m_adr);
    m_adrLabel = ui.LabelAddress;
    m_country = ui.EditLND_01;
    m_privateAddress = ui.EditPRI_01;
    m_mainAddress = ui.CheckBoxHAUADR;
    m_mail = ui.EditEMA_01;
    m_mailLabel = ui.LabelEMA;
    m_web = ui.EditWEB_01;
    m_webLabel = ui.LabelWEB;
    m_folder = ui.EditFILFOL;
    m_picture = ui.EditPICTUR;
    // A large picture is shown scaled down; it never grows the dialog.
    m_picture->setProperty("FitPicture", true);
    BitBtnFolder = ui.BitBtnFolder;
    BitBtnFILFOL = ui.BitBtnFILFOL;
    // ioFolder carries the starting folder in and the chosen one out. ChooseFolderClick leaves the
    // field unchanged when the function returns false.
    ChooseFolder = [](const QString& iCaption, QString& ioFolder) { return SelectFolder(iCaption, ioFolder); };
    ChoosePictureFile = ChoosePictureFileDialog;

    // The columns bound for the whole dialog (column -> editor); a code list
    // also shows the texts of its code table. The slot editors (telephone,
    // postal address, e-mail, web) follow the display choices (ShowSlots).
    const TBoundColumn bound[] = {
        {ui.EditANREDE, "ANREDE", "T_ST00100", "ANREDE", "ANRTXT"},
        {ui.EditNAMTIT, "NAMTIT"},
        {ui.EditVORNAM, "VORNAM"},
        {ui.EditNACNAM, "NACNAM"},
        {ui.EditFIRNAM, "FIRNAM"},
        {ui.EditSTELLE, "STELLE"},
        {ui.EditABTEIL, "ABTEIL", "T_ST00108", "ABTEIL", "ABTTXT"},
        {ui.EditPOSITI, "POSITI", "T_ST00109", "POSITI", "POSTXT"},
        {ui.EditLND_01, "LND_01", "T_ST00102", "LNDNUM", "LNDTXT", "LNT_01"},
        {ui.EditPRIVAT, "PRIVAT"},
        {ui.EditKUNNUM, "KUNNUM"},
        {ui.EditLIFNUM, "LIFNUM"},
        {ui.EditGESBER, "GESBER", "T_ST00011", "GESBER", "GESTXT"},
        {ui.EditKATEGO, "KATEGO", "T_ST00101", "KATEGO", "KATTXT"},
        {ui.EditGEBIET, "GEBIET", "T_ST00103", "GEBIET", "GEBTXT"},
        {ui.EditBETREU, "BETREU", "T_ST00104", "BETREU", "BETTXT"},
        {ui.EditBRANCH, "BRANCH", "T_ST00106", "BRANCH", "BRATXT"},
        {ui.EditHOB_01, "HOB_01"},
        {ui.EditNAMPAR, "NAMPAR"},
        {ui.EditGEBTAG, "GEBTAG"},
        {ui.EditFAMSTA, "FAMSTA"},
        {ui.EditSTATUS, "STATUS", "T_ST00105", "STATUS", "STATXT"},
        {ui.EditSTADAT, "STADAT"},
        {ui.EditPRUEFU, "PRUEFU", "T_ST00107", "PRUEFU", "PRUTXT"},
        {ui.EditKONZER, "KONZER", "T_ST00111", "KONZER", "KNZTXT"},
        {ui.EditZUONUM, "ZUONUM"},
        {ui.EditKONDAT, "KONDAT"},
        {ui.EditERGDAT, "ERGDAT"},
        {ui.EditFILFOL, "FILFOL"},
        {ui.EditBEWERT, "BEWERT"},
        {ui.EditNOTICE, "NOTICE"},
        {ui.EditPICTUR, "PICTUR"},
    };
    // The rating has no code table, so ChoiceText finds the text of a rating among the items of
    // this box.
    FillRatingComboBox(ComboBEWERT);
    for (const TBoundColumn& column : bound) {
        // For the country editor this is only the first binding: ShowAddressSlot later moves it to
        // LND_01 or LND_02, depending on the address shown.
        BindField(column.Editor, QLatin1String(column.Column));
        if (!column.CodeTable)
            continue;
        // Has to follow BindField, because the lookup is attached to the binding that call makes.
        SetCodeList(column.Editor, QLatin1String(column.CodeTable), QLatin1String(column.KeyField),
                    QLatin1String(column.TextField));
        // The caption is that of the column keeping the text: LNT_01 for the country, where
        // TextCopy is given, and BRATXT for BRANCH, where the text field itself serves.
        m_codeColumns.insert(QLatin1String(column.Column),
                             {AddressColumnLabel(QLatin1String(column.TextCopy ? column.TextCopy : column.TextField)),
                              QLatin1String(column.CodeTable), QLatin1String(column.KeyField),
                              QLatin1String(column.TextField)});
    }
    // The country of the second address, which the country list shows with
    // that address.
    m_codeColumns.insert(QStringLiteral("LND_02"), {AddressColumnLabel(QStringLiteral("LNT_02")),
                                                    QStringLiteral("T_ST00102"), QStringLiteral("LNDNUM"),
                                                    QStringLiteral("LNDTXT")});
    // The last contact dates are kept by the contacts; shown only.
    for (QWidget* shown : {ui.EditKONDAT, ui.EditERGDAT})
        TDBBinding::Of(shown)->ReadOnly = true;

    // The four telephone lines share this popup. m_fonNumber, set by the button that opened it,
    // tells whose choice changes; that button has also handed over the editor already, which the
    // other three popups do in their own handlers.
    FonPopup = ChoicePopup(this, QStringLiteral("FonPopup"), FonCaptions, 10, [this](int i) {
        *PhoneChoice(m_fonNumber) = i;
        ShowPhoneSlot(m_fonNumber);
    });
    AddressPopup = ChoicePopup(this, QStringLiteral("AddressPopup"), AddressCaptions, 2, [this](int i) {
        // Typed text must reach the row while the editors still belong to the old address.
        // ShowAddressSlot binds them to other columns, and text handed over after that could be
        // lost or land in the wrong address.
        HandOverEditor();
        iALY_01 = i;
        ShowAddressSlot();
    });
    MailPopup = ChoicePopup(this, QStringLiteral("MailPopup"), MailCaptions, 4, [this](int i) {
        HandOverEditor();
        iELY_01 = i;
        ShowMailSlot();
    });
    WebPopup = ChoicePopup(this, QStringLiteral("WebPopup"), WebCaptions, 2, [this](int i) {
        HandOverEditor();
        iWLY_01 = i;
        ShowWebSlot();
    });
    ConnectAddressTab(ui);
    CreateAttributeGrid(ui.AttributeLayout);
    TGridTableView* printView = CreatePrintGrid(ui.PrintLayout);
    GridPrintView = printView;
    // The grids take their place in the tab order as they stand in their
    // tabs, before the buttons below the tabs.
    QWidget* const tabOrder[] = {ui.EditNOTICE, GridAttributeView, ui.ButtonAttribute, printView,
                                 ButtonExtras,  ButtonLinks,       ButtonOK,           ButtonCancel};
    // setTabOrder links one pair at a time, so the chain is made from neighbours in the array,
    // starting with the second entry.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // "Abbrechen" is shown for a new address only, and OK with the popup
    // buttons moves into its place otherwise.
    CreatePopups();
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { CloseAddress(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, Guarded(this, &TAD_AddressEdit_Form::CancelClick));
    // The action belongs to no menu; adding it to the form is enough for F8 to work like OK.
    auto* f8 = new QAction(this);
    f8->setShortcut(Qt::Key_F8);
    addAction(f8);
    connect(f8, &QAction::triggered, this, Guarded([this] { CloseAddress(); }));

    // Style, size and the stored tabs; the dialog opens on "Adresse" whatever
    // was stored, the note/picture tab as it was left.
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, FormSection, true);
    {
        auto reg = OpenRegistry();
        PageControl->setCurrentIndex(ReadRegInteger(*reg, FormSection, QStringLiteral("ActiveTab"), 0));
        PageControlMemo->setCurrentIndex(ReadRegInteger(*reg, FormSection, QStringLiteral("ActiveTabMemo"), 0));
    }
    // Needs the columns made by CreateAttributeGrid. StoreLayout writes the layout back under the
    // same section name.
    RestoreGridViewLayout(GridAttributeView, GridSection);

    // Items of modules the user does not hold.
    PopupItem(QStringLiteral("Angebote und Rechnungen"))->setEnabled(UserMODFAK);
    PopupItem(QStringLiteral("Angebote und Rechnungen Grafik"))->setEnabled(UserMODFAK);
    PopupItem(QStringLiteral("Projekte"))->setEnabled(UserMODPRJ);
    for (const char* caption : {"Sammelmappen", "Adresse in Sammelmappe einfügen", "Neues Dokument"})
        PopupItem(U(caption))->setEnabled(UserMODARC);
    PopupItem(U("Adresse in Kampagne einfügen"))->setEnabled(UserMODKAM);

    PageControl->setCurrentIndex(0);
    // The tab is hidden, not removed, because PrintClick uses its grid for measuring and printing.
    PageControl->setTabVisible(PageControl->indexOf(TabPrint), false);
    // Code lists and the rating hold data, not texts of the program.
    QList<const QObject*> data{ComboBEWERT};
    // A box with a binding shows values from the database, so it is left out of the translation; a
    // box without one is translated with the rest of the form.
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (TDBBinding::Of(combo))
            data << combo;
    TranslateFormExcept(this, data);

    // The note's formatting toolbar (its texts are translated as it is made).
    auto* note = ui.EditNOTICE;
    BarMemo = CreateRichEditToolBar(note, ui.TabNotice);
    ui.NoticeLayout->insertWidget(0, BarMemo);
    CreatePictureToolBar(ui.PictureLayout);
    InstallEnterGoesOn(this);
}

TAD_AddressEdit_Form::~TAD_AddressEdit_Form() = default;

// Searches both menus by object name, so it takes the German caption even when the menu shows
// another language. An unknown caption gives null.
QAction* TAD_AddressEdit_Form::PopupItem(const QString& iCaption) const
{
    for (QMenu* popup : {ExtrasPopup, LinksPopup})
        if (auto* item = popup->findChild<QAction*>(iCaption, Qt::FindDirectChildrenOnly))
            return item;
    return nullptr;
}

// A handler that needs the stored row leaves when there is no row or SaveAddress fails, so the
// other window does not open beside unsaved data. LastDialogResult is shared by the dialogs: the
// window just closed may have set it, and whoever opened this editor would take that for the
// editor's own result, hence the reset afterwards.
void TAD_AddressEdit_Form::CreatePopups()
{
    ExtrasPopup = ItemPopup(ButtonExtras, QStringLiteral("ExtrasPopup"), ExtrasItems);
    LinksPopup = ItemPopup(ButtonLinks, QStringLiteral("LinksPopup"), LinksItems);
    ButtonExtras->setMenu(ExtrasPopup);
    ButtonLinks->setMenu(LinksPopup);
    connect(PopupItem(QStringLiteral("Drucken")), &QAction::triggered, this, Guarded(this, &TAD_AddressEdit_Form::PrintClick));
    connect(PopupItem(QStringLiteral("Adresse in Zwischenablage kopieren")), &QAction::triggered, this,
            Guarded(this, &TAD_AddressEdit_Form::CopyAddressClick));
    connect(PopupItem(U("Adresse in Kampagne einfügen")), &QAction::triggered, this, Guarded([this] {
        if (CurrentRow() && SaveAddress())
            AddAddressToCampaignDialog(this, FieldText("ADRNUM").toInt());
    }));
    connect(PopupItem(U("Adresse in Sammelmappe einfügen")), &QAction::triggered, this, Guarded([this] {
        if (CurrentRow() && SaveAddress())
            AddRecordToFolder(this, QStringLiteral("ADR"), FieldText("ADRNUM").toInt());
    }));
    connect(PopupItem(QStringLiteral("Sammelmappen")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        Services::Archive().ShowFolderAddress(this, AddressName(), FieldText("ADRNUM").toInt());
        // The window's result is not the editor's.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(U("Neues Dokument")), &QAction::triggered, this, Guarded([this] { NewDocumentClick(); }));
    connect(PopupItem(QStringLiteral("Angebote und Rechnungen")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        Services::Invoices().ShowAddressInvoices(this, AddressName(), FieldText(QStringLiteral("ADRNUM")).toInt());
        // The window's result is not the editor's.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Projekte")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        Services::Projects().ShowAddressProjects(this, AddressName(), FieldText(QStringLiteral("ADRNUM")).toInt());
        // The window's result is not the editor's.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Angebote und Rechnungen Grafik")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        Services::Invoices().ShowAddressTurnover(this, AddressName(), FieldText(QStringLiteral("ADRNUM")).toInt());
        // The window's result is not the editor's.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(ButtonGEBTAG, &QPushButton::clicked, this, Guarded([this] { BirthdaySeriesClick(); }));
    connect(PopupItem(QStringLiteral("Neuer Termin")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        // Now, of the logged-in user, all-day and private by the settings.
        TDateEditRequest request;
        request.ADRNUM = {FieldText("ADRNUM").toInt()};
        request.ALLDAY = SettingDateALLDAY;
        request.PRIVAT = SettingDatePRIVAT;
        Services::DateEditor().EditDate(this, request);
        // The editor's own result is left to its closing.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Neue Aufgabe")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        TToDoEditRequest request;
        request.ADRNUM = {FieldText("ADRNUM").toInt()};
        Services::ToDoEditor().EditToDo(this, request);
        // The editor's own result is left to its closing.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Attribute")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        EditAttributeValues(this, false, FieldText(QStringLiteral("ADRNUM")).toInt());
        // The grid shows a copy held in memory, so it has to be filled again after the values may
        // have changed.
        LoadAttributes();
        // The attribute dialog's result is not the editor's.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Notizen/Bilder")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        ShowInfoWindow(this, QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"),
                       FieldText("ADRNUM").toInt());
        // The editor's own result is left to its closing.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupItem(QStringLiteral("Neuer Kontakt")), &QAction::triggered, this, Guarded([this] {
        if (!CurrentRow() || !SaveAddress())
            return;
        ShowNewAddressContact(this, FieldText("ADRNUM").toInt());
        // The contact may have changed the address (its last contact dates).
        RefreshAddress();
        LastDialogResult = DialogResult::Cancelled;
    }));
    // These entries are kept in members because they are switched later: ShowCompanyState does so
    // for the person and parent entries, LoadADRNUM for the contacts.
    ActionNewPerson = PopupItem(QStringLiteral("Neuer Mitarbeiter"));
    connect(ActionNewPerson, &QAction::triggered, this, Guarded(this, &TAD_AddressEdit_Form::NewPersonClick));
    ActionParent = PopupItem(U("Übergeordnete Adresse zeigen"));
    connect(ActionParent, &QAction::triggered, this, Guarded(this, &TAD_AddressEdit_Form::ShowParentClick));
    ActionPersons = PopupItem(QStringLiteral("Mitarbeiter/Organigramm"));
    connect(ActionPersons, &QAction::triggered, this, Guarded(this, &TAD_AddressEdit_Form::PersonListClick));
    ActionContacts = PopupItem(QStringLiteral("Kontakte"));
    connect(PopupItem(QStringLiteral("Historie")), &QAction::triggered, this,
            Guarded([this] { AddressWindowClick(false); }));
    connect(ActionContacts, &QAction::triggered, this, Guarded([this] { AddressWindowClick(true); }));
}

// Reads the row and not the editors, so text still being typed counts only once it has been handed
// over. The callers have run SaveAddress by then.
QString TAD_AddressEdit_Form::AddressName() const
{
    return CalcAddressName(FieldText(QStringLiteral("ANRTXT")), FieldText(QStringLiteral("FIRNAM")),
                           FieldText(QStringLiteral("VORNAM")), FieldText(QStringLiteral("NACNAM")),
                           FieldText(QStringLiteral("NAMTIT")));
}

void TAD_AddressEdit_Form::AddressWindowClick(bool iContacts)
{
    // The button beside the contact date calls this method without going through the menu, so the
    // disabled state of ActionContacts must be tested here too; otherwise contacts could be opened
    // although the caller of LoadADRNUM ruled them out. SaveAddress stands last because it already
    // writes to the database.
    if (!CurrentRow() || (iContacts && !ActionContacts->isEnabled()) || !SaveAddress())
        return;
    OpenAddressWindow(iContacts ? ShowAddressContactsWindow : ShowAddressHistoryWindow, this, AddressName(),
                      FieldText(QStringLiteral("ADRNUM")).toInt());
    // The windows may have changed the address (its last contact dates).
    RefreshAddress();
    LastDialogResult = DialogResult::Cancelled;
}

void TAD_AddressEdit_Form::PersonListClick()
{
    if (!CurrentRow() || !SaveAddress())
        return;
    OpenAddressWindow(ShowPersonListWindow, this, AddressName(), FieldText(QStringLiteral("ADRNUM")).toInt());
    LastDialogResult = DialogResult::Cancelled;
}

// Can be called again for an editor that is already bound; the slot methods do so to move it to
// another column.
void TAD_AddressEdit_Form::BindField(QWidget* editor, const QString& column)
{
    TDBBinding* binding = TDBBinding::Bind(editor, DataSourceAddress, column);
    // The editor saves itself; its values never go through the main
    // window's save-on-change hook.
    binding->PostChangeMessage = false;
    if (PostsAtOnce(editor))
        connect(binding, &TDBBinding::EditValueChanged, this, Guarded(this, &TAD_AddressEdit_Form::PostAtOnce));
}

// Turns a stored value into the text the user knows, trying the code table first, then the items
// of a bound choice box, then the field's own display text. A BRANCH value, for example, is looked
// up in T_ST00106 and answered with its BRATXT.
QString TAD_AddressEdit_Form::ChoiceText(const TField* iField, const QVariant& iValue) const
{
    if (iValue.isNull())
        return iField->DisplayTextOf(iValue);
    // A code: its text in the code table.
    if (const auto code = m_codeColumns.constFind(iField->FieldName); code != m_codeColumns.cend()) {
        TDataSource* source = DB_Interbase_Form ? DB_Interbase_Form->DataSourceOf(code->CodeTable) : nullptr;
        TDataSet* list = source ? source->DataSet() : nullptr;
        if (list && list->Active()) {
            // The code may stand in a part of the list that has not been read yet, so all rows are
            // fetched before the search.
            list->FetchAll();
            const TField* key = list->FindField(code->KeyField);
            const TField* text = list->FindField(code->TextField);
            // A key or text field that does not exist ends the loop before its first pass. Without
            // a match the search goes on with the choice boxes below.
            for (int r = 0; key && text && r < list->RecordCount(); ++r)
                if (list->RowValue(r, key->Index()) == iValue)
                    return text->DisplayTextOf(list->RowValue(r, text->Index()));
        }
    }
    // Another choice box (the rating): the text of its item.
    for (const QComboBox* combo : findChildren<QComboBox*>()) {
        const TDBBinding* binding = TDBBinding::Of(combo);
        if (!binding || binding->DataField().compare(iField->FieldName, Qt::CaseInsensitive) != 0)
            continue;
        // findData gives -1 when no item carries the value; the field's own text is then the last
        // resort.
        if (const int i = combo->findData(iValue); i >= 0)
            return combo->itemText(i);
    }
    return iField->DisplayTextOf(iValue);
}

void TAD_AddressEdit_Form::SetCodeList(QWidget* editor, const QString& codeTable, const QString& keyField,
                                       const QString& textField)
{
    // Without the database form or a data source for the table, the editor keeps its plain binding
    // and gets no lookup.
    if (TDataSource* list = DB_Interbase_Form ? DB_Interbase_Form->DataSourceOf(codeTable) : nullptr)
        TDBBinding::Of(editor)->SetLookup(list, keyField, textField);
}

void TAD_AddressEdit_Form::ConnectAddressTab(const Ui::TAD_AddressEdit_Form& ui)
{
    // The company: typed only for a top-level address; Del/F7 clears it,
    // F6/F12 or the button chooses it.
    EditFIRNAM->installEventFilter(this);
    connect(BitBtnFIRNAM, &QToolButton::clicked, this, Guarded(this, &TAD_AddressEdit_Form::ChooseCompany));

    // The choice buttons of the slot editors, and the buttons that use the
    // shown e-mail and web address.
    QToolButton* const fonButtons[] = {ui.BitBtnFon1, ui.BitBtnFon2, ui.BitBtnFon3, ui.BitBtnFon4};
    // m_fonNumber must be set before the popup opens, since the popup's handler reads it to find
    // the line. The popup returns at once and the choice arrives later, so the line cannot be kept
    // in a local variable here.
    for (int k = 0; k < 4; ++k)
        connect(fonButtons[k], &QToolButton::clicked, this, [this, k] {
            HandOverEditor();
            m_fonNumber = k + 1;
            FonPopup->popup(QCursor::pos());
        });
    connect(ui.BitBtnMail, &QToolButton::clicked, this, [this] { MailPopup->popup(QCursor::pos()); });
    connect(ui.BitBtnWeb, &QToolButton::clicked, this, [this] { WebPopup->popup(QCursor::pos()); });
    connect(ui.BitBtnAddress, &QToolButton::clicked, this, [this] {
        HandOverEditor();
        AddressPopup->popup(QCursor::pos());
    });
    connect(ButtonSendMail, &QToolButton::clicked, this, Guarded([this] {
        HandOverEditor();
        WriteMailToAddress(m_mail->text(), findChild<QLineEdit*>(QStringLiteral("EditVORNAM"))->text(),
                           findChild<QLineEdit*>(QStringLiteral("EditNACNAM"))->text(), true);
    }));
    connect(ButtonOpenWeb, &QToolButton::clicked, this, Guarded([this] { OpenAddressWebSite(m_web->text()); }));
    for (int k = 0; k < 4; ++k)
        connect(BitBtnDial[k], &QToolButton::clicked, this,
                Guarded([this, k] { Services::Telephony().DialTAPI(m_tel[k]->text()); }));

    // The file folder: opened, or chosen through the popup of its button.
    connect(BitBtnFolder, &QToolButton::clicked, this, Guarded(this, &TAD_AddressEdit_Form::OpenFolderClick));
    FolderPopup = new QMenu(this);
    FolderPopup->setObjectName(QStringLiteral("FolderPopup"));
    QAction* chooseFolder = FolderPopup->addAction(QString::fromUtf8("Verzeichnis auswählen"));
    chooseFolder->setObjectName(QStringLiteral("PopupSelectFolder"));
    connect(chooseFolder, &QAction::triggered, this, Guarded(this, &TAD_AddressEdit_Form::ChooseFolderClick));
    connect(BitBtnFILFOL, &QToolButton::clicked, this, [this] { FolderPopup->popup(QCursor::pos()); });

    // The buttons of the last contact dates: the history and the contacts.
    connect(ui.BitBtnKONDAT, &QToolButton::clicked, this, Guarded([this] { AddressWindowClick(false); }));
    connect(ui.BitBtnERGDAT, &QToolButton::clicked, this, Guarded([this] { AddressWindowClick(true); }));

    // HAUADR holds which of the two addresses is the main one. To change it, the user shows the
    // other address and ticks the box there.
    connect(m_mainAddress, &QCheckBox::toggled, this, Guarded([this](bool on) {
        if (!on) { // it cannot be unticked
            // Without the blocker, putting the tick back would emit toggled again and run the
            // storing branch below.
            const QSignalBlocker block(m_mainAddress);
            m_mainAddress->setChecked(true);
            return;
        }
        if (!CurrentRow() || !T_AD00001->CanModify())
            return;
        EditRow();
        // Only 1 or 2 is ever stored: iALY_01 = 2 gives 2, and a value outside the range, such as
        // 0, gives 1.
        T_AD00001->FieldByName(QStringLiteral("HAUADR"))->SetValue(AddressSlot(iALY_01, 2) == 2 ? 2 : 1);
        // The box is not bound to a column, so its change has to ask for the post itself.
        PostAtOnce();
    }));
}

// The grid reads a memory table that LoadAttributes fills and is itself closed to editing. A
// double click and the button both trigger the menu entry "Attribute", so the checks, the save and
// the reload stay in one handler.
void TAD_AddressEdit_Form::CreateAttributeGrid(QBoxLayout* layout)
{
    dxMemAttribute = new TMemTable(this);
    dxMemAttribute->setObjectName(QStringLiteral("dxMemAttribute"));
    dxMemAttribute->AddField(QStringLiteral("Caption"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    dxMemAttribute->AddField(QStringLiteral("Value"), TFieldType::ftString, 500)->DisplayLabel = QStringLiteral("Wert");
    dxMemAttribute->Open();
    GridAttributeView = new TGridTableView(TabAttribute);
    GridAttributeView->setObjectName(QStringLiteral("GridAttributeView"));
    GridAttributeView->SetEditing(false);
    GridAttributeView->SetDataSource(new TDataSource(dxMemAttribute, this));
    GridAttributeView->BeginUpdate();
    GridAttributeView->CreateColumn(QStringLiteral("GridAttributeViewCaption"), QStringLiteral("Caption"))->Width = 160;
    GridAttributeView->CreateColumn(QStringLiteral("GridAttributeViewValue"), QStringLiteral("Value"))->Width = 300;
    GridAttributeView->EndUpdate();
    connect(GridAttributeView, &QAbstractItemView::doubleClicked, this,
            Guarded([this] { PopupItem(QStringLiteral("Attribute"))->trigger(); }));
    // Above the button "Attribute ändern".
    layout->insertWidget(0, GridAttributeView);
    auto* change = findChild<QPushButton*>(QStringLiteral("ButtonAttribute"));
    connect(change, &QPushButton::clicked, this, Guarded([this] { PopupItem(QStringLiteral("Attribute"))->trigger(); }));
}

// Builds a memory table and a grid that serve only as the source of a printout: PrintClick fills
// them, prints and empties the table again. The field order Caption, Value is the order in which
// PrintClick builds its rows.
TGridTableView* TAD_AddressEdit_Form::CreatePrintGrid(QBoxLayout* layout)
{
    dxMemPrint = new TMemTable(this);
    dxMemPrint->setObjectName(QStringLiteral("dxMemPrint"));
    dxMemPrint->AddField(QStringLiteral("Caption"), TFieldType::ftString, 100);
    dxMemPrint->AddField(QStringLiteral("Value"), TFieldType::ftString, 1000);
    dxMemPrint->Open();
    auto* view = new TGridTableView(TabPrint);
    view->setObjectName(QStringLiteral("GridPrintView"));
    view->SetEditing(false);
    view->SetDataSource(new TDataSource(dxMemPrint, this));
    view->BeginUpdate();
    view->CreateColumn(QStringLiteral("GridPrintViewCaption"), QStringLiteral("Caption"));
    view->CreateColumn(QStringLiteral("GridPrintViewValue"), QStringLiteral("Value"));
    view->EndUpdate();
    layout->addWidget(view);
    return view;
}

bool TAD_AddressEdit_Form::LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts)
{
    // Empty presets change nothing in a new row, so this is the call for a new address without
    // given values as well as for an existing one.
    return LoadADRNUM(iADRNUM, iPARNUM, iNoContacts, QString(), QString(), QString());
}

// Opens the address iADRNUM, or creates a new one when no row is found, as with -1. iPARNUM and
// the presets count only for a new address; an iPARNUM of -1 makes it top-level, another value
// makes it a person of that company. False means that there is no row to edit, and the callers
// here then do not show the dialog.
bool TAD_AddressEdit_Form::LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts, const QString& iNACNAM,
                                      const QString& iTEL_01, const QString& iEMA_01)
{
    ActionContacts->setEnabled(!iNoContacts);
    OpenAddress(iADRNUM);
    // Whether the address is new is decided by the search, not by the argument: the number of a
    // deleted address would also lead to a new one.
    const bool isNew = !CurrentRow();
    if (isNew) {
        InsertNewAddress(iPARNUM, iNACNAM, iTEL_01, iEMA_01);
        if (!CurrentRow())
            return false;
    } else {
        ShowExistingAddress();
    }
    // From here on a writable row stays in edit mode while the dialog is open; the methods that
    // post or refresh it call EditRow afterwards.
    if (T_AD00001->ReadOnly)
        SetReadOnlyMode();
    else
        EditRow();
    // Must come before ShowSlots, which picks the columns of the telephone, postal, mail and web
    // editors by these values.
    LoadAddressDisplayChoice();
    ShowSlots();
    ShowCompanyState();
    LoadAttributes();
    // A new address is typed from its first name on.
    if (isNew && !T_AD00001->ReadOnly) {
        PageControl->setCurrentWidget(TabName);
        findChild<QLineEdit*>(QStringLiteral("EditVORNAM"))->setFocus();
    }
    return true;
}

// Closing comes first, so that the connection and the new filter take effect with the opening
// below. If no address matches, the table is open but empty, which CurrentRow reports.
void TAD_AddressEdit_Form::OpenAddress(int iADRNUM)
{
    T_AD00001->Close();
    T_AD00001->Database = MainConnector.Database;
    T_AD00001->Transaction = MainConnector.Transaction;
    T_AD00001->Filter = AddressKeyFilter(iADRNUM);
    Global_DBFunctions_Form->IBOpenTable(T_AD00001);
    T_AD00001->First();
}

// The common guard before a field is read or written: it holds only while the table is open and
// has a row. After CancelClick has closed the table it turns false, and CloseAddress relies on
// that.
bool TAD_AddressEdit_Form::CurrentRow() const { return T_AD00001->Active() && !T_AD00001->IsEmpty(); }

QString TAD_AddressEdit_Form::FieldText(const QString& column) const
{
    return T_AD00001->FieldByName(column)->AsString();
}

// The row is inserted and committed before the user has typed anything, so that contacts,
// appointments and documents can already refer to its number. That is why discarding a new address
// means deleting a stored row in CancelClick, not just dropping the input.
void TAD_AddressEdit_Form::InsertNewAddress(int iPARNUM, const QString& iNACNAM, const QString& iTEL_01,
                                            const QString& iEMA_01)
{
    if (T_AD00001->ReadOnly) // the callers check the write right before
        return;
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    setWindowTitle(TranslateText(QStringLiteral("Neue Adresse")));
    const int adrnum = InsertNewAddressRow(MainConnector.Transaction, CurrentMANDAT, iPARNUM, MainConnector.User,
                                           TAddressPresets{iNACNAM, iTEL_01, iEMA_01}, true);
    // FinishClose removes the unconfirmed mark of this number; it does so only for a value of 0 or
    // more.
    m_newADRNUM = adrnum;
    // Opened again under the new number, because the first search found nothing and left the table
    // empty.
    OpenAddress(adrnum);
    // The button also serves as a sign: reject() takes its visibility to mean that the address is
    // new.
    ButtonCancel->setVisible(true);
    if (iPARNUM != -1)
        EditFIRNAM->setEnabled(false);
}

void TAD_AddressEdit_Form::ShowExistingAddress()
{
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QString caption = TranslateFormatValue(QStringLiteral("Adresse Nr. %s ändern"), FieldText("ADRNUM"));
    const QString creator = FieldText("CREUSR");
    // The creator is named only when it is someone other than the logged-in user.
    if (creator != MainConnector.User)
        caption += QStringLiteral(" - ") + TranslateFormatValue(QStringLiteral("Angelegt von %s"), creator);
    setWindowTitle(caption);
    ButtonCancel->setVisible(false);
}

// Locks the controls, not the data. Methods such as ClearCompany and ChooseCompany still test
// ReadOnly themselves, so keep those tests when changing what is disabled here.
void TAD_AddressEdit_Form::SetReadOnlyMode()
{
    for (QWidget* tab : {TabName, TabMore, TabAttribute})
        TGlobal_Layout_Form::DisableAllFields(tab);
    BitBtnFIRNAM->setEnabled(false);
    findChild<QPushButton*>(QStringLiteral("ButtonAttribute"))->setEnabled(false);
    // Of the note's toolbar only copying is left.
    for (QAction* action : BarMemo->findChildren<QAction*>())
        action->setEnabled(action->objectName() == QLatin1String("MemoCopy"));
    BarMemo->findChild<QToolButton*>(QStringLiteral("MemoFormat"))->setEnabled(false);
    // Of the picture's toolbar, too.
    for (QAction* action : BarPicture->findChildren<QAction*>())
        action->setEnabled(action->objectName() == QLatin1String("PictCopy"));
    BitBtnFILFOL->setEnabled(false);
}

// Can be called again at any time on an open row: when the row is already being edited nothing
// happens, and the changes in the buffer stay.
void TAD_AddressEdit_Form::EditRow()
{
    if (!T_AD00001->Editing())
        T_AD00001->Edit();
}

// Call this before the row is read or saved and before an editor is bound to another column. A
// shortcut such as F8 does not move the focus, so the text typed last would otherwise not have
// reached the row yet. A focused widget without a binding is left alone.
void TAD_AddressEdit_Form::HandOverEditor()
{
    // A text editor hands its text to the row when it loses the focus.
    if (QWidget* focused = focusWidget(); focused && TDBBinding::Of(focused))
        focused->clearFocus();
}

void TAD_AddressEdit_Form::PostAtOnce()
{
    // After the editor's own change has finished; one post for a burst.
    if (m_postQueued)
        return;
    m_postQueued = true;
    // The call goes through the event loop with this form as its context, so Qt drops it if the
    // form is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the post, so that a change made during it can queue another one.
            m_postQueued = false;
            // Tested when the call runs and not when it was queued, because the dialog may have
            // been closed or the edit cancelled in between.
            if (m_closed || !CurrentRow() || T_AD00001->ReadOnly || !T_AD00001->Editing())
                return;
            // A customer or supplier number that another address carries
            // stays in the buffer; the check on closing names it.
            if (!::CheckAddressNumbers(MainConnector.Transaction, CurrentMANDAT, FieldText("ADRNUM").toInt(),
                                       FieldText("KUNNUM"), FieldText("LIFNUM"))
                     .isEmpty())
                return;
            // A post ends the edit state, so a successful one is followed by EditRow for the next
            // input.
            if (PostAddress())
                EditRow();
        },
        Qt::QueuedConnection);
}

// Returns a pointer to the member of a telephone line, so that one popup and one show method serve
// all four. A line outside 1 to 4 is pulled to the nearer end: 0 gives iTLY_01 and 7 gives
// iTLY_04.
int* TAD_AddressEdit_Form::PhoneChoice(int iLine)
{
    int* choices[] = {&iTLY_01, &iTLY_02, &iTLY_03, &iTLY_04};
    return choices[qBound(1, iLine, 4) - 1];
}

// Copies the choices out of the row. Picking a slot afterwards changes only these members until
// SaveAddressDisplayChoice writes them back. The values are kept as stored, and the slot methods
// bring them into range when they use them.
void TAD_AddressEdit_Form::LoadAddressDisplayChoice()
{
    auto value = [this](const char* column) { return T_AD00001->FieldByName(QLatin1String(column))->AsInteger(); };
    iTLY_01 = value("TLY_01");
    iTLY_02 = value("TLY_02");
    iTLY_03 = value("TLY_03");
    iTLY_04 = value("TLY_04");
    iALY_01 = value("ALY_01");
    iELY_01 = value("ELY_01");
    iWLY_01 = value("WLY_01");
}

// Writes the seven choices and posts the whole row, so on closing this is also the save of the
// typed text. A read-only row counts as saved; otherwise CloseAddress could not close the dialog.
bool TAD_AddressEdit_Form::SaveAddressDisplayChoice()
{
    if (T_AD00001->ReadOnly)
        return true;
    EditRow();
    const QList<QPair<const char*, int>> choices{{"TLY_01", iTLY_01}, {"TLY_02", iTLY_02}, {"TLY_03", iTLY_03},
                                                 {"TLY_04", iTLY_04}, {"ALY_01", iALY_01}, {"ELY_01", iELY_01},
                                                 {"WLY_01", iWLY_01}};
    for (const auto& [column, value] : choices)
        T_AD00001->FieldByName(QLatin1String(column))->SetValue(value);
    return PostAddress();
}

void TAD_AddressEdit_Form::ShowSlots()
{
    ShowWebSlot();
    ShowMailSlot();
    ShowAddressSlot();
    for (int k = 1; k <= 4; ++k)
        ShowPhoneSlot(k);
}

void TAD_AddressEdit_Form::ShowPhoneSlot(int iLine)
{
    const int k = qBound(1, iLine, 4);
    const int a = AddressSlot(*PhoneChoice(k), 10);
    BindField(m_tel[k - 1], TelephoneSlotColumn(a));
    m_telLabel[k - 1]->setText(ItemCaption(FonPopup, a));
    // A tick stands for a slot with content, not for the slot on show. Column i + 1 belongs to
    // entry i, because the entries count from 0.
    for (int i = 0; i < 10; ++i)
        FonPopup->actions().at(i)->setChecked(CurrentRow() && !FieldText(TelephoneSlotColumn(i + 1)).isEmpty());
}

// The controls of the postal address move together: iALY_01 = 2 binds them to ADA_02, ADB_02,
// PLZ_02, ORT_02, REG_02, LND_02 and PRI_02, so one address is not mixed with the other.
void TAD_AddressEdit_Form::ShowAddressSlot()
{
    const int a = AddressSlot(iALY_01, 2);
    const QString n = QStringLiteral("0") + QString::number(a);
    const char* const stems[] = {"ADA_", "ADB_", "PLZ_", "ORT_", "REG_"};
    for (int i = 0; i < 5; ++i)
        BindField(m_adr[i], QLatin1String(stems[i]) + n);
    BindField(m_country, QStringLiteral("LND_") + n);
    SetCodeList(m_country, QStringLiteral("T_ST00102"), QStringLiteral("LNDNUM"), QStringLiteral("LNDTXT"));
    BindField(m_privateAddress, QStringLiteral("PRI_") + n);
    m_adrLabel->setText(ItemCaption(AddressPopup, a));
    for (int i = 1; i <= 2; ++i) {
        // An address counts as filled as soon as one of the six fields has text. PRI_ is not among
        // them, so a value there alone gives no tick.
        bool filled = false;
        for (const char* stem : {"ADA_0", "ADB_0", "PLZ_0", "ORT_0", "REG_0", "LND_0"})
            filled = filled || (CurrentRow() && !FieldText(QLatin1String(stem) + QString::number(i)).isEmpty());
        AddressPopup->actions().at(i - 1)->setChecked(filled);
    }
    // The blocker lasts to the end of the method. Without it setChecked would run the toggled
    // handler, which would undo a cleared tick and write HAUADR for a set one, although the user
    // only looked at the other address.
    const QSignalBlocker block(m_mainAddress);
    m_mainAddress->setChecked(CurrentRow() && T_AD00001->FieldByName(QStringLiteral("HAUADR"))->AsInteger() == a);
}

// With iELY_01 = 3 the editor shows EMA_03 under the caption "E-Mail Privat"; 0 or 5 falls back to
// EMA_01.
void TAD_AddressEdit_Form::ShowMailSlot()
{
    const int a = AddressSlot(iELY_01, 4);
    BindField(m_mail, EmailSlotColumn(a));
    m_mailLabel->setText(ItemCaption(MailPopup, a));
    for (int i = 0; i < 4; ++i)
        MailPopup->actions().at(i)->setChecked(CurrentRow() && !FieldText(EmailSlotColumn(i + 1)).isEmpty());
}

void TAD_AddressEdit_Form::ShowWebSlot()
{
    const int a = AddressSlot(iWLY_01, 2);
    BindField(m_web, WebSlotColumn(a));
    m_webLabel->setText(ItemCaption(WebPopup, a));
    for (int i = 0; i < 2; ++i)
        WebPopup->actions().at(i)->setChecked(CurrentRow() && !FieldText(WebSlotColumn(i + 1)).isEmpty());
}

// A PARNUM of -1 marks a top-level address, anything else a person of that company. This decides
// the label, the colour and the menu: persons can be listed and added only at a top-level address,
// and only a person has a parent to show. Without a row the dialog looks as it does for a
// top-level address. Call it after each change of PARNUM.
void TAD_AddressEdit_Form::ShowCompanyState()
{
    const bool topLevel = !CurrentRow() || T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() == -1;
    QPalette palette = EditFIRNAM->palette();
    // Only the colour tells that a person's company is not typed. Disabling the field here would
    // also keep F6, F7, F12 and Del from reaching eventFilter.
    palette.setColor(QPalette::Base, topLevel ? QWidget::palette().color(QPalette::Base)
                                              : QWidget::palette().color(QPalette::Button));
    EditFIRNAM->setPalette(palette);
    LabelFIRNAM->setText(TranslateText(topLevel ? QStringLiteral("Firma") : QStringLiteral("Mitarbeiter von")));
    ActionPersons->setEnabled(topLevel);
    ActionNewPerson->setEnabled(topLevel);
    ActionParent->setEnabled(!topLevel);
}

bool TAD_AddressEdit_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFIRNAM && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so Del clears the whole company and does not go on to
        // delete a single character.
        if (key == Qt::Key_Delete || key == Qt::Key_F7) {
            ClearCompany();
            return true;
        }
        if (key == Qt::Key_F6 || key == Qt::Key_F12) {
            ChooseCompany();
            return true;
        }
        const bool person = CurrentRow() && T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() != -1;
        // Keys without text, such as the arrow keys, still pass, so the cursor can be moved in the
        // name.
        if (person && !static_cast<QKeyEvent*>(event)->text().isEmpty())
            return true; // a person's company is chosen, not typed
    }
    return TDialogForm::eventFilter(watched, event);
}

// Makes a person a top-level address by setting PARNUM to -1; for an address that is already
// top-level it only empties the name. Contact data taken over from the company earlier stays in
// the row. The change is held in the row's buffer until the next post.
void TAD_AddressEdit_Form::ClearCompany()
{
    if (!CurrentRow() || T_AD00001->ReadOnly)
        return;
    EditRow();
    T_AD00001->FieldByName(QStringLiteral("PARNUM"))->SetValue(-1);
    T_AD00001->FieldByName(QStringLiteral("FIRNAM"))->Clear();
    ShowCompanyState();
}

void TAD_AddressEdit_Form::ChooseCompany()
{
    if (!CurrentRow() || T_AD00001->ReadOnly)
        return;
    HandOverEditor();
    // An address with persons of its own cannot become a person, since the hierarchy has just two
    // levels: company and person. NewPersonClick guards the same rule from the other side.
    const int persons = CountAddressPersons(MainConnector.Transaction, CurrentMANDAT,
                                            T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
    if (persons > 0) {
        ShowMessage(TranslateText(QStringLiteral("Nicht möglich, Mitarbeiter zugeordnet.")));
        return;
    }
    // The company is chosen among the top-level addresses, never this one.
    {
        TAD_AddressSelect_Form select(this);
        select.LoadADRNUM(T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger(), true, true,
                          T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), EditFIRNAM->text());
        select.exec();
        // OK takes the chosen company, NoSelection removes the present one, and any other result
        // leaves the row as it was.
        if (LastDialogResult == DialogResult::OK) {
            AssignParentCompany(select.SelectedADRNUM, true);
        } else if (LastDialogResult == DialogResult::NoSelection) {
            ClearCompany();
        }
    }
    ShowCompanyState();
    LastDialogResult = DialogResult::Cancelled;
}

// Links the row to the company by number and name in either case; the question decides only about
// the contact columns. With iAsk false they are copied without asking. Nothing is posted here.
void TAD_AddressEdit_Form::AssignParentCompany(int iCompany, bool iAsk)
{
    if (iCompany == -1 || !CurrentRow())
        return;
    const QVariantMap company =
        ReadAddressColumns(MainConnector.Transaction, CurrentMANDAT, iCompany,
                           QStringList{QStringLiteral("ADRNUM"), QStringLiteral("FIRNAM")} + CompanyContactColumns());
    // The company was not found, so the row keeps its present link.
    if (company.isEmpty())
        return;
    EditRow();
    T_AD00001->FieldByName(QStringLiteral("PARNUM"))->SetValue(company.value(QStringLiteral("ADRNUM")));
    T_AD00001->FieldByName(QStringLiteral("FIRNAM"))->SetValue(company.value(QStringLiteral("FIRNAM")));
    if (iAsk
        && !AskYesNo(TranslateText(QStringLiteral("Kontaktdaten übernehmen?")), TranslateText(QStringLiteral("Frage"))))
        return;
    // Empty values are copied as well: a telephone number of the person in TEL_01 is replaced even
    // if the company has none.
    for (const QString& column : CompanyContactColumns())
        T_AD00001->FieldByName(column)->SetValue(company.value(column));
}

// Checks what stands in the row, so HandOverEditor has to run first, as it does in SaveAddress and
// CloseAddress. A read-only or absent row has nothing to check and passes. The leading :: is
// needed because this method hides the free function of the same name.
bool TAD_AddressEdit_Form::CheckAddressNumbers()
{
    if (T_AD00001->ReadOnly || !CurrentRow())
        return true;
    const QString message = ::CheckAddressNumbers(MainConnector.Transaction, CurrentMANDAT,
                                                  FieldText("ADRNUM").toInt(), FieldText("KUNNUM"),
                                                  FieldText("LIFNUM"));
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    return false;
}

// The function passed along supplies the message when the database refuses a number that another
// workplace stored after CheckAddressNumbers had run. On false the callers stop and leave the
// dialog open.
bool TAD_AddressEdit_Form::PostAddress()
{
    return Global_DBFunctions_Form->DBCheckTableState(T_AD00001, AddressNumberTakenMessage);
}

// Stores the typed data while the dialog stays open, and leaves the row in edit mode again. The
// picked display slots are not written here but on closing. On false a command must not go on,
// because the database does not hold what the dialog shows.
bool TAD_AddressEdit_Form::SaveAddress()
{
    HandOverEditor();
    if (!CheckAddressNumbers())
        return false;
    if (T_AD00001->Editing()) {
        if (!PostAddress())
            return false;
        EditRow();
    }
    return true;
}

void TAD_AddressEdit_Form::RefreshAddress()
{
    // The row was saved before the other window opened; it may have changed
    // the address (last contact dates, the company's data).
    if (!CurrentRow())
        return;
    // Cancel throws the edit buffer away before the reload. Nothing is lost only because the
    // callers have run SaveAddress before opening the other window; call this method in that order
    // only.
    if (T_AD00001->Editing())
        T_AD00001->Cancel();
    T_AD00001->Refresh();
    // Tested a second time, since the reload may find that the row is gone.
    if (!CurrentRow())
        return;
    if (!T_AD00001->ReadOnly)
        EditRow();
    // The members with the picked slots are not read again, so a slot chosen in this dialog stays
    // on show after the reload.
    ShowSlots();
    ShowCompanyState();
}

void TAD_AddressEdit_Form::NewPersonClick()
{
    if (!CurrentRow() || !SaveAddress())
        return;
    if (T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() != -1) {
        ShowMessage(TranslateText(QStringLiteral("Bei Mitarbeitern nicht möglich.")));
        return;
    }
    {
        // A second editor with a table of its own. -1 asks it for a new row, and this address's
        // number becomes the PARNUM of the new person. The block ends the inner dialog before
        // LastDialogResult is reset, so its result cannot come afterwards. The offset of 20 pixels
        // keeps the outer window visible.
        TAD_AddressEdit_Form person(this);
        person.move(pos() + QPoint(20, 20));
        if (person.LoadADRNUM(-1, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), false))
            person.exec();
    }
    LastDialogResult = DialogResult::Cancelled;
}

void TAD_AddressEdit_Form::ShowParentClick()
{
    if (!CurrentRow())
        return;
    // Read from the row as it is being edited, so a company chosen a moment ago is the one that
    // opens.
    const int parent = T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger();
    if (parent == -1 || !SaveAddress())
        return;
    // The company may have been deleted meanwhile: the editor would make a
    // new address in its place.
    if (!AddressExists(MainConnector.Transaction, CurrentMANDAT, parent)) {
        ShowMessage(TranslateText(QStringLiteral("Die Adresse existiert nicht mehr.")));
        return;
    }
    {
        TAD_AddressEdit_Form company(this);
        company.move(pos() + QPoint(20, 20));
        if (company.LoadADRNUM(parent, -1, false))
            company.exec();
    }
    RefreshAddress();
    LastDialogResult = DialogResult::Cancelled;
}

void TAD_AddressEdit_Form::BirthdaySeriesClick()
{
    if (!CurrentRow() || !SaveAddress())
        return;
    // An empty field gives an invalid date, and the command then ends with a message and no
    // appointment.
    const QDate birthday = T_AD00001->FieldByName(QStringLiteral("GEBTAG"))->AsDate();
    if (!birthday.isValid()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Datum eingegeben.")));
        return;
    }
    TDateEditRequest request;
    request.CAPTIO = TranslateFormat(QStringLiteral("Geburtstag %s %s"), {FieldText(QStringLiteral("VORNAM")),
                                                                         FieldText(QStringLiteral("NACNAM"))});
    // Start and end are the same midnight on the birthday itself: 14 May 1970 gives 14 May 1970,
    // 00:00 for both, and ALLDAY makes it a whole day.
    request.TERSTR = request.TEREND = QDateTime(birthday, QTime(0, 0));
    request.ALLDAY = true;
    request.PRIVAT = false;
    request.SPZTER = QStringLiteral("GEB");
    request.ADRNUM = {FieldText(QStringLiteral("ADRNUM")).toInt()};
    Services::DateEditor().EditDate(this, request);
    // The editor's own result is left to its closing.
    LastDialogResult = DialogResult::Cancelled;
}

void TAD_AddressEdit_Form::LoadAttributes()
{
    // Without a row -1 is passed in place of an address number.
    ShowAttributeOverview(dxMemAttribute, false, CurrentRow() ? FieldText(QStringLiteral("ADRNUM")).toInt() : -1);
}

// Prints what the dialog holds at the moment, unsaved input included: the last typed text is
// handed to the row, but nothing is posted. The sheet becomes pairs of caption and value in the
// hidden grid, which is printed and then emptied.
void TAD_AddressEdit_Form::PrintClick()
{
    QWidget* tab = PageControl->currentWidget();
    // The command works from the three data tabs only. Whichever of them is in front, the same
    // sheet is built.
    if (!CurrentRow() || (tab != TabName && tab != TabMore && tab != TabAttribute))
        return;
    HandOverEditor();
    QList<TAddressSheet::TRow> attributes;
    for (dxMemAttribute->First(); !dxMemAttribute->Eof(); dxMemAttribute->Next())
        attributes << TAddressSheet::TRow{dxMemAttribute->FieldByName(QStringLiteral("Caption"))->AsString(),
                                          dxMemAttribute->FieldByName(QStringLiteral("Value"))->AsString()};
    const TAddressSheet sheet = BuildAddressSheet(T_AD00001, attributes, QStringLiteral("Notiz"),
                                                  FieldText(QStringLiteral("NOTICE")));
    std::vector<QVariantList> rows;
    int captionWidth = 0;
    for (const TAddressSheet::TRow& row : sheet.Rows) {
        rows.push_back({row.Caption, row.Value});
        captionWidth = std::max(captionWidth, GridPrintView->fontMetrics().horizontalAdvance(row.Caption));
    }
    dxMemPrint->LoadRows(std::move(rows));
    // The caption column fits its content, and 20 more.
    if (TGridColumn* caption = GridPrintView->Column(0)) {
        // The width follows the longest caption in pixels: 120 gives 120 + 8 + 20 = 148.
        caption->Width = captionWidth + 8 + 20;
        caption->Changed();
    }
    Services::ViewTools().PrintSheetGrid(GridPrintView);
    dxMemPrint->EmptyTable();
}

// Works on the row's buffer without posting it, so the address can be copied even when a save
// would be refused.
void TAD_AddressEdit_Form::CopyAddressClick()
{
    if (!CurrentRow())
        return;
    HandOverEditor();
    // The postal address shown, which the row keeps only when the dialog
    // closes.
    CopyDataSetAddressToClipboard(T_AD00001, iALY_01);
}

void TAD_AddressEdit_Form::NewDocumentClick()
{
    if (!CurrentRow())
        return;
    // Asked before anything else happens, so that a refusal neither saves the address nor
    // overwrites the clipboard.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
        return;
    if (!SaveAddress())
        return;
    // The template takes the address shown from there.
    CopyDataSetAddressToClipboard(T_AD00001, iALY_01);
    Services::Archive().NewDocument(this, QStringLiteral("ADR"), FieldText("ADRNUM").toInt(), QString(), -1);
    // The chooser's own result is left to its closing.
    LastDialogResult = DialogResult::Cancelled;
}

void TAD_AddressEdit_Form::OpenFolderClick()
{
    HandOverEditor();
    OpenAddressFolder(m_folder->text());
}

void TAD_AddressEdit_Form::ChooseFolderClick()
{
    if (!CurrentRow() || !T_AD00001->CanModify() || !ChooseFolder)
        return;
    HandOverEditor();
    EditRow();
    // The field and the folder dialog use different forms of the path. ServerFolderPath turns the
    // stored text into the path offered to the user, and StoredFolderPath turns the choice back
    // before it is stored; both need the same SettingServerFolder.
    QString folder = ServerFolderPath(FieldText(QStringLiteral("FILFOL")), SettingServerFolder);
    if (!ChooseFolder(TranslateText(QStringLiteral("Datei Verzeichnis")), folder))
        return;
    T_AD00001->FieldByName(QStringLiteral("FILFOL"))->SetValue(StoredFolderPath(folder, SettingServerFolder));
}

void TAD_AddressEdit_Form::CheckPictureSize()
{
    // The picture is taken from the row and not from the screen, so it is the stored data that is
    // measured, not the scaled view.
    if (CurrentRow())
        ::CheckPictureSize(T_AD00001->FieldByName(QStringLiteral("PICTUR"))->Value().toByteArray());
}

void TAD_AddressEdit_Form::StorePicture(const QByteArray& iPicture)
{
    // The row must be in edit mode before the binding writes the picture. An empty array stands
    // for removal, and the display is then cleared as well.
    EditRow();
    TDBBinding::Of(m_picture)->SetImage(iPicture);
    if (iPicture.isEmpty())
        m_picture->clear();
}

// The toolbar reaches the address row only through these callbacks. They capture this, so the
// toolbar must not outlive the form; it sits in a layout of the form. An empty file name stands
// for no choice.
void TAD_AddressEdit_Form::CreatePictureToolBar(QBoxLayout* layout)
{
    TPictureHooks hooks;
    hooks.CanChange = [this] { return CurrentRow() && T_AD00001->CanModify(); };
    hooks.Picture = [this] { return T_AD00001->FieldByName(QStringLiteral("PICTUR"))->Value().toByteArray(); };
    hooks.Store = [this](const QByteArray& iPicture) { StorePicture(iPicture); };
    hooks.ChooseFile = [this](QWidget* iParent) { return ChoosePictureFile ? ChoosePictureFile(iParent) : QString(); };
    BarPicture = ::CreatePictureToolBar(layout->parentWidget(), hooks);
    layout->insertWidget(0, BarPicture);
}

// The common way out for OK, F8, the window's close button and CancelClick. The typed text is
// handed over, the numbers are checked, and the row is posted with the display choices. False
// means that the dialog has to stay open. Once it is closed, a further call returns true without
// saving again.
bool TAD_AddressEdit_Form::CloseAddress()
{
    if (m_closed)
        return true;
    HandOverEditor();
    if (CurrentRow()) {
        // A save the database refuses keeps the dialog open with what was
        // typed, whichever way it was closed.
        if (!CheckAddressNumbers() || !SaveAddressDisplayChoice())
            return false;
        FinishClose(DialogResult::OK);
    } else {
        // Reached without a row, for instance after CancelClick has deleted a new address and
        // closed the table: there is nothing to save, and the result is Cancelled.
        FinishClose(DialogResult::Cancelled);
    }
    return true;
}

// Ends the dialog for both results without saving the row, so the callers must have stored or
// dropped the input before. The unconfirmed mark is removed in either case if the address was new
// here.
void TAD_AddressEdit_Form::FinishClose(int iResult)
{
    LastDialogResult = iResult;
    if (m_newADRNUM >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_AD00001"), CurrentMANDAT, m_newADRNUM);
    // Set before the dialog ends, so that a late CloseAddress or a queued post finds it and leaves
    // at once.
    m_closed = true;
    StoreLayout();
    // Qt learns only accepted or rejected; the program's own result is in LastDialogResult. The
    // qualified call goes straight to QDialog and past any override.
    QDialog::done(iResult == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
}

// Writes what the constructor reads back: the form size, the two tab positions and the columns of
// the attribute grid. The sections and value names must stay the same in both places.
void TAD_AddressEdit_Form::StoreLayout()
{
    TGlobal_Layout_Form::WriteFormSize(this, FormSection, true);
    auto reg = OpenRegistry();
    WriteRegInteger(*reg, FormSection, QStringLiteral("ActiveTab"), PageControl->currentIndex());
    WriteRegInteger(*reg, FormSection, QStringLiteral("ActiveTabMemo"), PageControlMemo->currentIndex());
    CloseRegistry(*reg);
    StoreGridViewLayout(GridAttributeView, GridSection);
}

// Stay changes nothing, Discard deletes the row that was stored when the editor opened, and any
// other answer goes on to CloseAddress and saves.
void TAD_AddressEdit_Form::CancelClick()
{
    const TSaveAnswer answer = AskSaveRecord(this, TranslateText(QStringLiteral("Adresse speichern?")));
    if (answer == TSaveAnswer::Stay)
        return;
    if (answer == TSaveAnswer::Discard && CurrentRow()) {
        const int adrnum = FieldText("ADRNUM").toInt();
        try {
            // May be refused by the database when other records refer to the address, so the row
            // on screen is dropped only after the deletion has succeeded.
            DeleteAddressRow(MainConnector.Transaction, CurrentMANDAT, adrnum);
        } catch (const EIBError& e) {
            // Any other refusal keeps the dialog open with what was typed.
            if (!KeptForConfirmedRecords(e))
                throw;
            // The contacts, appointments, to-dos and other records the user
            // confirmed from the new address refer to it: it stays, as last
            // stored, and he is told why.
            T_AD00001->Cancel();
            ShowMessage(TranslateText(QStringLiteral(
                "Die Adresse bleibt erhalten: Zu ihr wurden Kontakte, Termine, Aufgaben oder andere Einträge gespeichert.")));
            // The address exists in the end, so the result is OK. The return keeps the code from
            // reaching CloseAddress, which would write the display choices and post the row.
            FinishClose(DialogResult::OK);
            return;
        }
        // Both calls must precede CloseAddress: with the table closed CurrentRow is false, so
        // nothing is written back for the deleted address.
        T_AD00001->Cancel();
        T_AD00001->Close();
    }
    CloseAddress();
}

void TAD_AddressEdit_Form::reject()
{
    // Escape is "Abbrechen" while it is shown (a new address); an address
    // being changed ignores it: it never stores, and only OK, F8 or the
    // window's close save what was typed.
    if (!ButtonCancel->isHidden())
        CancelClick();
}

// Closing the window saves like OK and asks nothing, for a new address too. If the save is
// refused, the event is ignored and the window stays with the input.
void TAD_AddressEdit_Form::closeEvent(QCloseEvent* event)
{
    if (CloseAddress())
        event->accept();
    else
        event->ignore();
}

/*
 * Provides the window from which every exchange is started: with a server database, with a
 * groupware store, with text files and vCards, and through a set of helper tools. The constructor
 * builds the pages, connects the buttons and loads the last choices from the registry, where they
 * are written back before a run and on closing. A groupware run reads its store settings from the
 * registry again, so saving has to come first. Both runs go through addresses, appointments and
 * to-dos in that order, check the user's rights for each and gather the result texts into one
 * message. The exchange itself is done by separate forms that receive only the direction and the
 * options.
 */
#include "sync/exchange/EX_Exchange.h"

#include "addresses/address/EX_VCard.h"
#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SecretStore.h"
#include "sync/exchange/EX_DeleteSync.h"
#include "sync/exchange/EX_GroupwareStore.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/exchange/EX_ResetOutlook.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/exchange/EX_ServerDate.h"
#include "sync/exchange/EX_ServerToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/import/EX_AddressDuplicate.h"
#include "sync/import/EX_AddressReset.h"
#include "sync/import/EX_AddressToCompany.h"
#include "sync/import/EX_Holiday.h"
#include "sync/import/EX_ImportAddress.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimStore.h"
#include "sync/server/DB_InterbaseServer.h"
#include "sync/server/DB_LoginServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Exchange;

namespace {

// The two systems keep their choices in separate sections, so equal value names such as "Address"
// or "Direction" do not collide.
const QString SectionOutlook = QStringLiteral("Exchange\\Outlook");
const QString SectionServer = QStringLiteral("Exchange\\Server");

// The arrow between the two systems by the direction (both ways, from the
// other system, from this program).
QString ArrowText(int direction)
{
    // Takes the index of a direction box. The left side of the picture is this program, so 1
    // points left towards it and 2 points right; 0 and anything else, including -1 for no
    // selection, gives the double arrow.
    switch (direction) {
    case 1: return QStringLiteral("\u2190");
    case 2: return QStringLiteral("\u2192");
    default: break;
    }
    return QStringLiteral("\u21c4");
}

// Makes a named box; the text is read as UTF-8 because the captions contain umlauts, while the
// object names are plain ASCII.
QCheckBox* Check(const char* name, const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel* Label(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The two systems with the arrow between them and the labels under each.
QLabel* SystemsPicture(QGridLayout* grid, QLabel* left, QLabel* right, QWidget* parent, const char* arrowName)
{
    // Copies the label's own font and changes only the weight, so that family and size stay as
    // they are.
    QFont bold = left->font();
    bold.setBold(true);
    left->setFont(bold);
    right->setFont(bold);
    left->setAlignment(Qt::AlignCenter);
    right->setAlignment(Qt::AlignCenter);
    auto* arrow = Label(arrowName, QString(), parent);
    QFont big = arrow->font();
    // Twice the normal size, for example 18 points where the label has 9.
    big.setPointSize(big.pointSize() * 2);
    arrow->setFont(big);
    arrow->setAlignment(Qt::AlignCenter);
    grid->addWidget(left, 0, 0);
    grid->addWidget(arrow, 0, 1);
    grid->addWidget(right, 0, 2);
    // Both outer columns get the same stretch and the middle one none, so the spare width goes to
    // the systems and the arrow stays between them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return arrow;
}

} // namespace

// Returns the first obstacle only, or an empty text when the run may start. The connection is
// tested first, since the server's values say nothing without one.
QString Exchange::ServerRunRefusal(const TServerState& iState)
{
    if (!iState.Connected)
        return TranslateText(QStringLiteral("Nicht am Server angemeldet."));
    if (iState.MainVersion != iState.ServerVersion)
        return TranslateText(QStringLiteral("Die Datenbankversionen sind unterschiedlich."));
    // The tenants count as the same only when number and name both agree: 1 "A" against 1 "B" may
    // run, 1 "A" against 1 "A" may not.
    if (iState.ServerMANDAT == iState.MainMANDAT && iState.ServerMANDATText == iState.MainMANDATText)
        return TranslateText(QStringLiteral("Die Mandanten sind identisch."));
    // Upper and lower case do not matter here, so "ADMIN" and "admin" are the same user.
    if (iState.MainUser.toLower() != iState.ServerUser.toLower())
        return TranslateText(QStringLiteral("Der Benutzername ist unterschiedlich."));
    return {};
}

// The order matters at the end: the widgets and their connections exist before the settings are
// read, because setting a value already fires the handlers that touch other widgets.
TEX_Exchange_Form::TEX_Exchange_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("EX_Exchange_Form"));
    SetCaption(QStringLiteral("Synchronisieren"));
    resize(780, 760);

    auto* main = new QVBoxLayout(this);
    LabelHeader = MakeHeaderLabel(this);
    main->addWidget(LabelHeader);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    main->addWidget(ScrollBox, 1);
    // Made without a parent, because the scroll area takes ownership in setWidget.
    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    ScrollBox->setWidget(PageControl);

    // --- Server
    TabServer = new QWidget;
    TabServer->setObjectName(QStringLiteral("TabServer"));
    PageControl->addTab(TabServer, QStringLiteral("Server"));
    {
        auto* page = new QVBoxLayout(TabServer);
        auto* kinds = new QGroupBox(TranslateText(QStringLiteral("Abgleichen")), TabServer);
        auto* kl = new QHBoxLayout(kinds);
        CheckServerAddress = Check("CheckServerAddress", "Adressen", kinds);
        CheckServerDate = Check("CheckServerDate", "Termine", kinds);
        CheckServerToDo = Check("CheckServerToDo", "Aufgaben", kinds);
        kl->addWidget(CheckServerAddress);
        kl->addWidget(CheckServerDate);
        kl->addWidget(CheckServerToDo);
        kl->addStretch(1);
        page->addWidget(kinds);
        auto* options = new QGroupBox(TranslateText(QStringLiteral("Optionen")), TabServer);
        auto* ol = new QFormLayout(options);
        EditServerDirection = new QComboBox(options);
        EditServerDirection->setObjectName(QStringLiteral("EditServerDirection"));
        // The position of an entry is what is saved and passed to the run as the direction, so new
        // entries must not be put in between. This box has no entry for the direction towards the
        // server only.
        EditServerDirection->addItem(TranslateFormatValue(QStringLiteral("%s und Server"), ProductName), 0);
        EditServerDirection->addItem(TranslateText(QStringLiteral("Nur vom Server übernehmen")), 1);
        ol->addRow(Label("LabelServerDirection", QStringLiteral("Synchronisieren"), options), EditServerDirection);
        CheckServerDoInsert = Check("CheckServerDoInsert", "Ggf. Stammdaten anlegen (Administrator-Rechte notwendig)", options);
        ol->addRow(CheckServerDoInsert);
        page->addWidget(options);
        auto* picture = new QGridLayout;
        LabelServer1 = Label("LabelServer1", TranslateFormatValue(QStringLiteral("Aktives %s"), ProductName), TabServer);
        // The right-hand labels start empty; UpdateSystemLabels fills them and is called again
        // whenever the login may have changed.
        LabelServer2 = Label("LabelServer2", QString(), TabServer);
        ImageServerArrow = SystemsPicture(picture, LabelServer1, LabelServer2, TabServer, "ImageServerArrow");
        LabelUser1 = Label("LabelUser1", QString(), TabServer);
        LabelUser2 = Label("LabelUser2", QString(), TabServer);
        LabelMandat1 = Label("LabelMandat1", QString(), TabServer);
        LabelMandat2 = Label("LabelMandat2", QString(), TabServer);
        LabelVersion1 = Label("LabelVersion1", QString(), TabServer);
        LabelVersion2 = Label("LabelVersion2", QString(), TabServer);
        picture->addWidget(LabelUser1, 1, 0);
        picture->addWidget(LabelUser2, 1, 2);
        picture->addWidget(LabelMandat1, 2, 0);
        picture->addWidget(LabelMandat2, 2, 2);
        picture->addWidget(LabelVersion1, 3, 0);
        picture->addWidget(LabelVersion2, 3, 2);
        page->addLayout(picture);
        // The two rules named in this hint are enforced by ServerRunRefusal before each run.
        auto* hint = Label("LabelServerHint",
                           TranslateText(QStringLiteral("Hinweis:")) + QLatin1Char('\n')
                               + TranslateText(QStringLiteral("Die Benutzernamen müssen in beiden Systemen identisch sein."))
                               + QLatin1Char('\n')
                               + TranslateText(QStringLiteral("Aus Sicherheitsgründen müssen die Mandanten unterschiedlich sein.")),
                           TabServer);
        hint->setWordWrap(true);
        page->addWidget(hint);
        page->addStretch(1);
        auto* buttons = new QHBoxLayout;
        ButtonServerLogin = Button("ButtonServerLogin", "Am Server anmelden und Mandantenauswahl", TabServer);
        ButtonServerExchange = Button("ButtonServerExchange", "Jetzt mit Server abgleichen", TabServer);
        buttons->addWidget(ButtonServerLogin);
        buttons->addStretch(1);
        buttons->addWidget(ButtonServerExchange);
        page->addLayout(buttons);
    }

    // --- Groupware
    TabOutlook = new QWidget;
    TabOutlook->setObjectName(QStringLiteral("TabOutlook"));
    PageControl->addTab(TabOutlook, QStringLiteral("Groupware"));
    {
        auto* page = new QVBoxLayout(TabOutlook);
        auto* store = new QGroupBox(TranslateText(QStringLiteral("Groupware")), TabOutlook);
        store->setObjectName(QStringLiteral("GroupBoxStore"));
        auto* sl = new QFormLayout(store);
        EditStoreKind = new QComboBox(store);
        EditStoreKind->setObjectName(QStringLiteral("EditStoreKind"));
        // The rest of the class compares the current index with the kind, so the order of these
        // entries has to match the values of the enumeration.
        EditStoreKind->addItem(TranslateText(QStringLiteral("Lokaler Ordner (vCard/iCalendar)")), TGroupwareSettings::Folder);
        EditStoreKind->addItem(TranslateText(QStringLiteral("Server (CardDAV/CalDAV)")), TGroupwareSettings::Server);
        sl->addRow(Label("LabelStoreKind", QStringLiteral("Abgleichen mit"), store), EditStoreKind);
        auto* folderRow = new QHBoxLayout;
        EditStoreFolder = new QLineEdit(store);
        EditStoreFolder->setObjectName(QStringLiteral("EditStoreFolder"));
        // Shows the folder that applies as long as the field is left empty.
        EditStoreFolder->setPlaceholderText(DefaultGroupwareFolder());
        ButtonStoreFolder = Button("ButtonStoreFolder", "...", store);
        folderRow->addWidget(EditStoreFolder, 1);
        folderRow->addWidget(ButtonStoreFolder);
        sl->addRow(Label("LabelStoreFolder", QStringLiteral("Ordner"), store), folderRow);
        EditStoreUrl = new QLineEdit(store);
        EditStoreUrl->setObjectName(QStringLiteral("EditStoreUrl"));
        EditStoreUrl->setPlaceholderText(QStringLiteral("https://server/benutzer/"));
        sl->addRow(Label("LabelStoreUrl", QStringLiteral("Serveradresse"), store), EditStoreUrl);
        EditStoreUser = new QLineEdit(store);
        EditStoreUser->setObjectName(QStringLiteral("EditStoreUser"));
        sl->addRow(Label("LabelStoreUser", QStringLiteral("Benutzer"), store), EditStoreUser);
        EditStorePassword = new QLineEdit(store);
        EditStorePassword->setObjectName(QStringLiteral("EditStorePassword"));
        // The stored password is never put into this field; its placeholder only tells whether one
        // is kept.
        EditStorePassword->setEchoMode(QLineEdit::Password);
        sl->addRow(Label("LabelStorePassword", QStringLiteral("Passwort"), store), EditStorePassword);
        auto* caRow = new QHBoxLayout;
        EditStoreCaFile = new QLineEdit(store);
        EditStoreCaFile->setObjectName(QStringLiteral("EditStoreCaFile"));
        // An empty field means the certificate authorities of the system, as the placeholder says.
        EditStoreCaFile->setPlaceholderText(TranslateText(QStringLiteral("Zertifizierungsstellen des Systems")));
        ButtonStoreCaFile = Button("ButtonStoreCaFile", "...", store);
        caRow->addWidget(EditStoreCaFile, 1);
        caRow->addWidget(ButtonStoreCaFile);
        sl->addRow(Label("LabelStoreCaFile", QStringLiteral("Zertifizierungsstelle"), store), caRow);
        LabelStoreCaName = new QLabel(store);
        LabelStoreCaName->setObjectName(QStringLiteral("LabelStoreCaName"));
        LabelStoreCaName->setWordWrap(true);
        // This row has no caption: the label under the file field shows either the name of the
        // certificate or the reason why there is none.
        sl->addRow(QString(), LabelStoreCaName);
        page->addWidget(store);

        auto* kinds = new QGroupBox(TranslateText(QStringLiteral("Abgleichen")), TabOutlook);
        auto* kl = new QHBoxLayout(kinds);
        CheckOLAddress = Check("CheckOLAddress", "Adressen", kinds);
        CheckOLDate = Check("CheckOLDate", "Termine", kinds);
        CheckOLToDo = Check("CheckOLToDo", "Aufgaben", kinds);
        kl->addWidget(CheckOLAddress);
        kl->addWidget(CheckOLDate);
        kl->addWidget(CheckOLToDo);
        kl->addStretch(1);
        page->addWidget(kinds);
        auto* options = new QGroupBox(TranslateText(QStringLiteral("Optionen")), TabOutlook);
        auto* ol = new QGridLayout(options);
        EditOLDirection = new QComboBox(options);
        EditOLDirection->setObjectName(QStringLiteral("EditOLDirection"));
        // As on the server page, the index is the direction. The third entry, index 2, passes data
        // only from this program to the groupware.
        EditOLDirection->addItem(TranslateFormatValue(QStringLiteral("%s und Groupware"), ProductName), 0);
        EditOLDirection->addItem(TranslateText(QStringLiteral("Nur aus Groupware übernehmen")), 1);
        EditOLDirection->addItem(TranslateFormatValue(QStringLiteral("Nur aus %s übernehmen"), ProductName), 2);
        ol->addWidget(Label("LabelOLDirection", QStringLiteral("Synchronisieren"), options), 0, 0);
        ol->addWidget(EditOLDirection, 0, 1);
        // Both widgets of this row are hidden further down when attributes are not available, and
        // other methods test for that.
        CheckSelMulti = Check("CheckSelMulti", "Adresskategorien in Attribute", options);
        EditSelMulti = new QComboBox(options);
        EditSelMulti->setObjectName(QStringLiteral("EditSelMulti"));
        EditSelMulti->setMaxVisibleItems(20);
        ol->addWidget(CheckSelMulti, 1, 0);
        ol->addWidget(EditSelMulti, 1, 1);
        // The star refers to the hint at the bottom of the page, which advises starting the
        // synchronisation afresh after this option or its date has changed.
        CheckOLStartDate = Check("CheckOLStartDate", "Termine übertragen ab dem *", options);
        EditOLStartDate = new QDateEdit(options);
        EditOLStartDate->setObjectName(QStringLiteral("EditOLStartDate"));
        EditOLStartDate->setCalendarPopup(true);
        EditOLStartDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        new TDateTyping(EditOLStartDate, TDateTyping::TFault::Today, EditOLStartDate);
        ol->addWidget(CheckOLStartDate, 2, 0);
        ol->addWidget(EditOLStartDate, 2, 1);
        CheckNoPrivate = Check("CheckNoPrivate", "Keine privaten Objekte übernehmen", options);
        ol->addWidget(CheckNoPrivate, 3, 0, 1, 2);
        ol->setColumnStretch(1, 1);
        page->addWidget(options);
        auto* picture = new QGridLayout;
        // Unlike on the server page, these two labels never change, so no pointers to them are
        // kept.
        ImageOutlookArrow = SystemsPicture(picture, Label("LabelOutlook1", ProductName, TabOutlook),
                                           Label("LabelOutlook2", QStringLiteral("Groupware"), TabOutlook), TabOutlook,
                                           "ImageOutlookArrow");
        page->addLayout(picture);
        auto* hint = Label("LabelOutlookHint",
                           TranslateText(QStringLiteral("Hinweis:")) + QLatin1Char('\n')
                               + TranslateText(QStringLiteral(
                                   "* Wenn Sie diese Option aktivieren/deaktivieren oder das Datum ändern, sollte die "
                                   "Synchronisation neu aufgesetzt werden (Groupware löschen und neu synchronisieren).")),
                           TabOutlook);
        hint->setWordWrap(true);
        page->addWidget(hint);
        page->addStretch(1);
        auto* buttons = new QHBoxLayout;
        ButtonOLExchange = Button("ButtonOLExchange", "Jetzt mit Groupware abgleichen", TabOutlook);
        buttons->addStretch(1);
        buttons->addWidget(ButtonOLExchange);
        page->addLayout(buttons);
    }

    // --- Text files and vCards
    TabText = new QWidget;
    TabText->setObjectName(QStringLiteral("TabText"));
    PageControl->addTab(TabText, QStringLiteral("Textdatei und VCard"));
    {
        auto* page = new QVBoxLayout(TabText);
        ButtonImportTextFile = Button("ButtonImportTextFile", "Adressen aus Textdatei importieren", TabText);
        ButtonImportVCard = Button("ButtonImportVCard", "VCard laden", TabText);
        page->addWidget(ButtonImportTextFile);
        page->addWidget(ButtonImportVCard);
        page->addStretch(1);
    }
    // --- Assistants
    TabAssistant = new QWidget;
    TabAssistant->setObjectName(QStringLiteral("TabAssistant"));
    PageControl->addTab(TabAssistant, QStringLiteral("Assistenten"));
    {
        auto* page = new QVBoxLayout(TabAssistant);
        // These tools work on their own, without the options of the other pages; the groupware
        // reset is the exception, as it uses the saved store settings.
        ButtonAddressToCompany = Button("ButtonAddressToCompany", "Adressen zu Firmen zusammenfassen", TabAssistant);
        ButtonAddressDuplicate = Button("ButtonAddressDuplicate", "Adressen auf Dubletten prüfen", TabAssistant);
        ButtonAddressReset = Button("ButtonAddressReset", "Adressen Karteneinstellungen", TabAssistant);
        ButtonDateHoliday = Button("ButtonDateHoliday", "Feiertage importieren/löschen", TabAssistant);
        ButtonResetOutlook = Button("ButtonResetOutlook", "Aus Groupware löschen", TabAssistant);
        ButtonDeleteSync = Button("ButtonDeleteSync", "Synchronisationsinformationen löschen", TabAssistant);
        for (QPushButton* b : {ButtonAddressToCompany, ButtonAddressDuplicate, ButtonAddressReset, ButtonDateHoliday,
                               ButtonResetOutlook, ButtonDeleteSync})
            page->addWidget(b);
        page->addStretch(1);
    }

    auto* bottom = new QHBoxLayout;
    BitBtnCancel = Button("BitBtnCancel", "Schliessen", this);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnCancel);
    main->addLayout(bottom);

    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { Release(); });
    // The click drops the returned text; it is there for callers that want to know the outcome of
    // a run.
    connect(ButtonOLExchange, &QPushButton::clicked, this, Guarded([this] { ButtonOLExchangeClick(); }));
    connect(ButtonServerExchange, &QPushButton::clicked, this, Guarded(this, &TEX_Exchange_Form::ButtonServerExchangeClick));
    connect(ButtonServerLogin, &QPushButton::clicked, this, Guarded(this, &TEX_Exchange_Form::ButtonServerLoginClick));
    // The vCard form is a shared instance that may not exist, in which case the click does
    // nothing.
    connect(ButtonImportVCard, &QPushButton::clicked, this, Guarded([] {
                if (EX_VCard_Form)
                    EX_VCard_Form->ImportVCard();
            }));
    // The reset tools: modal, on the stack, in their global instances while they run.
    connect(ButtonResetOutlook, &QPushButton::clicked, this, Guarded([this] {
                // It empties the store the window shows.
                WriteSettings();
                RunDialog(EX_ResetOutlook_Form, this);
            }));
    connect(ButtonDeleteSync, &QPushButton::clicked, this, Guarded([this] {
                RunDialog(EX_DeleteSync_Form, this);
            }));
    // This dialog and the four after it are temporaries: each lives exactly as long as its modal
    // loop and leaves nothing behind.
    connect(ButtonImportTextFile, &QPushButton::clicked, this, Guarded([this] { TEX_ImportAddress_Form(this).exec(); }));
    connect(ButtonDateHoliday, &QPushButton::clicked, this, Guarded([this] { TEX_Holiday_Form(this).exec(); }));
    connect(ButtonAddressToCompany, &QPushButton::clicked, this, Guarded([this] { TEX_AddressToCompany_Form(this).exec(); }));
    connect(ButtonAddressDuplicate, &QPushButton::clicked, this, Guarded([this] { TEX_AddressDuplicate_Form(this).exec(); }));
    connect(ButtonAddressReset, &QPushButton::clicked, this, Guarded([this] { TEX_AddressReset_Form(this).exec(); }));
    // The arrows follow the boxes at once, also when ReadSettings changes the index.
    connect(EditOLDirection, &QComboBox::currentIndexChanged, this, [this] { UpdateArrows(); });
    connect(EditServerDirection, &QComboBox::currentIndexChanged, this, [this] { UpdateArrows(); });
    // The signal comes only when the tick really changes, so the starting state has to be set
    // separately below.
    connect(CheckOLStartDate, &QCheckBox::toggled, EditOLStartDate, &QWidget::setEnabled);
    connect(CheckSelMulti, &QCheckBox::toggled, EditSelMulti, &QWidget::setEnabled);
    connect(EditStoreKind, &QComboBox::currentIndexChanged, this, [this] { UpdateStoreKind(); });
    connect(ButtonStoreCaFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, TranslateText(QStringLiteral("Zertifizierungsstelle wählen")), EditStoreCaFile->text(),
            TranslateText(QStringLiteral("Zertifikate (*.pem *.crt *.cer);;Alle Dateien (*)")));
        // A cancelled dialog returns an empty name and must not wipe the path already entered.
        if (!file.isEmpty())
            EditStoreCaFile->setText(file);
    });
    connect(EditStoreCaFile, &QLineEdit::textChanged, this, [this] { UpdateCaName(); });
    connect(ButtonStoreFolder, &QPushButton::clicked, this, [this] {
        // The dialog opens at the folder now typed in the field, saved or not; the other settings
        // passed along are left empty.
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), GroupwareFolder({0, EditStoreFolder->text(), {}, {}, {}}));
        if (!dir.isEmpty())
            EditStoreFolder->setText(dir);
    });

    // Creation: style, rights, stored choices, attributes, translation.
    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentIndex(0);
    // These four tools change or create addresses in bulk and stay enabled only for the SYSDBA
    // login.
    if (!LoggedInAsSYSDBA())
        for (QPushButton* b : {ButtonImportTextFile, ButtonAddressToCompany, ButtonAddressDuplicate, ButtonAddressReset})
            b->setEnabled(false);
    // Holidays go into the calendar table, so the user needs write access to it. The rights are
    // asked without a message here, because the user has not pressed anything yet.
    ButtonDateHoliday->setEnabled(Global_DBFunctions_Form && MainConnector.Transaction
                                  && !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_CL00001")));
    // Must run before the attribute list is filled, since the name of the attribute used last is
    // looked up in it afterwards.
    ReadSettings();
    // A box that was unticked and stays so sends no signal, so without these two lines its field
    // would remain enabled.
    EditSelMulti->setEnabled(CheckSelMulti->isChecked());
    EditOLStartDate->setEnabled(CheckOLStartDate->isChecked());
    TranslateForm(this);
    // The attributes' names are the user's own: not translated.
    if (UserMODATR && MainConnector.Transaction) {
        // The empty first entry stands for no attribute and is the one selected when nothing fits.
        EditSelMulti->addItem(QString(), QString());
        // Only attributes of addresses on the top level and of the kind "SelMulti" are offered.
        // The list shows FLDTXT but carries FLDNAM, and FLDNAM is what gets saved and passed to
        // the run.
        for (const QVariantList& r : IBSQL::SelectRows(
                 MainConnector.Transaction,
                 QStringLiteral("select IDENTI, FLDNAM, FLDTXT from T_AT00002 where MANDAT = :MANDAT and REFTYP = 'ADR' "
                                "and PARENT = -1 and FLDTYP = 'SelMulti' order by FLDTXT"),
                 {{QStringLiteral("MANDAT"), CurrentMANDAT}}))
            EditSelMulti->addItem(r[2].toString(), r[1].toString());
        // findData returns -1 for an attribute that no longer exists in this tenant; the lower
        // bound turns that into the empty entry.
        EditSelMulti->setCurrentIndex(qMax(0, EditSelMulti->findData(m_LastSelMulti)));
    } else {
        CheckSelMulti->setChecked(false);
        CheckSelMulti->hide();
        EditSelMulti->hide();
    }
    // Repeated because the tick may have been taken away just above.
    EditSelMulti->setEnabled(CheckSelMulti->isChecked());
    LabelHeader->setText(Caption());
    // The refreshes are called directly, because a stored value equal to the initial one fires no
    // signal and would leave the window in its raw state.
    UpdateArrows();
    UpdateStoreKind();
    UpdateSystemLabels();
}

TEX_Exchange_Form::~TEX_Exchange_Form() = default;

// Every value has a default, so the first start works with an empty registry: all kinds ticked and
// the direction set to index 1, from the other system only.
void TEX_Exchange_Form::ReadSettings()
{
    const auto reg = OpenRegistry();
    const int tab = ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"), 0);
    // A page number from a window with more pages, or a damaged value, falls back to the first
    // page.
    PageControl->setCurrentIndex(tab >= 0 && tab < PageControl->count() ? tab : 0);
    CheckOLAddress->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("Address"), true));
    CheckOLDate->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("Date"), true));
    CheckOLToDo->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("ToDo"), true));
    // Keeps the index within the three entries; a stored 7 becomes 2 and a stored -1 becomes 0.
    EditOLDirection->setCurrentIndex(qBound(0, ReadRegInteger(*reg, SectionOutlook, QStringLiteral("Direction"), 1), 2));
    CheckOLStartDate->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("UseStartDate"), false));
    // A missing or unreadable date gives the first of January of the current year. The ISO form is
    // the same in every language, unlike the display format.
    const QDate start = QDate::fromString(ReadRegString(*reg, SectionOutlook, QStringLiteral("StartDate")), Qt::ISODate);
    EditOLStartDate->setDate(start.isValid() ? start : QDate(QDate::currentDate().year(), 1, 1));
    CheckNoPrivate->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("NoPrivate"), false));
    CheckSelMulti->setChecked(ReadRegBool(*reg, SectionOutlook, QStringLiteral("SelMulti"), false));
    // Held in a member because the list it belongs to is still empty at this point.
    m_LastSelMulti = ReadRegString(*reg, SectionOutlook, QStringLiteral("LastSelMulti"));
    CheckServerAddress->setChecked(ReadRegBool(*reg, SectionServer, QStringLiteral("Address"), true));
    CheckServerDate->setChecked(ReadRegBool(*reg, SectionServer, QStringLiteral("Date"), true));
    CheckServerToDo->setChecked(ReadRegBool(*reg, SectionServer, QStringLiteral("ToDo"), true));
    // The upper bound is 1 here, as this box has only two entries.
    EditServerDirection->setCurrentIndex(qBound(0, ReadRegInteger(*reg, SectionServer, QStringLiteral("Direction"), 1), 1));
    CheckServerDoInsert->setChecked(ReadRegBool(*reg, SectionServer, QStringLiteral("DoInsert"), true));
    TGroupwareSettings store;
    store.Read(*reg);
    EditStoreKind->setCurrentIndex(store.Kind);
    EditStoreFolder->setText(store.FolderPath);
    EditStoreUrl->setText(store.ServerUrl);
    EditStoreUser->setText(store.ServerUser);
    // Setting the text triggers UpdateCaName, which shows the certificate of the stored file.
    EditStoreCaFile->setText(store.ServerCaFile);
}

// Saves everything the window shows except a newly typed password, which only a groupware run
// takes care of. It runs before each exchange, before the groupware reset and on closing.
void TEX_Exchange_Form::WriteSettings()
{
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"), PageControl->currentIndex());
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("Address"), CheckOLAddress->isChecked());
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("Date"), CheckOLDate->isChecked());
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("ToDo"), CheckOLToDo->isChecked());
    WriteRegInteger(*reg, SectionOutlook, QStringLiteral("Direction"), EditOLDirection->currentIndex());
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("UseStartDate"), CheckOLStartDate->isChecked());
    WriteRegString(*reg, SectionOutlook, QStringLiteral("StartDate"), EditOLStartDate->date().toString(Qt::ISODate));
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("NoPrivate"), CheckNoPrivate->isChecked());
    WriteRegBool(*reg, SectionOutlook, QStringLiteral("SelMulti"), CheckSelMulti->isChecked());
    // Without the attribute list there is no current entry, and saving it would erase the
    // attribute chosen earlier. The test is isHidden and not isVisible, because a box on a page in
    // the background, or in a window already hidden on closing, is not visible but still valid.
    if (!EditSelMulti->isHidden())
        m_LastSelMulti = EditSelMulti->currentData().toString();
    WriteRegString(*reg, SectionOutlook, QStringLiteral("LastSelMulti"), m_LastSelMulti);
    WriteRegBool(*reg, SectionServer, QStringLiteral("Address"), CheckServerAddress->isChecked());
    WriteRegBool(*reg, SectionServer, QStringLiteral("Date"), CheckServerDate->isChecked());
    WriteRegBool(*reg, SectionServer, QStringLiteral("ToDo"), CheckServerToDo->isChecked());
    WriteRegInteger(*reg, SectionServer, QStringLiteral("Direction"), EditServerDirection->currentIndex());
    WriteRegBool(*reg, SectionServer, QStringLiteral("DoInsert"), CheckServerDoInsert->isChecked());
    // Starts from the stored settings, because Write saves the whole object. A fresh one would
    // overwrite values such as the time zone, which has no field in this window.
    TGroupwareSettings store;
    store.Read(*reg); // keeps what the window does not show
    store.Kind = EditStoreKind->currentIndex();
    // Trimmed so that a blank copied along with a path or an address does not become part of it.
    store.FolderPath = EditStoreFolder->text().trimmed();
    store.ServerUrl = EditStoreUrl->text().trimmed();
    store.ServerUser = EditStoreUser->text().trimmed();
    store.ServerCaFile = EditStoreCaFile->text().trimmed();
    store.Write(*reg);
    CloseRegistry(*reg);
}

// Both pictures are redrawn whichever box changed, so one handler serves both.
void TEX_Exchange_Form::UpdateArrows()
{
    ImageOutlookArrow->setText(ArrowText(EditOLDirection->currentIndex()));
    ImageServerArrow->setText(ArrowText(EditServerDirection->currentIndex()));
}

// Fields of the other kind are disabled but not cleared, so the user can switch back and forth
// without typing them again.
void TEX_Exchange_Form::UpdateStoreKind()
{
    const bool server = EditStoreKind->currentIndex() == TGroupwareSettings::Server;
    EditStoreFolder->setEnabled(!server);
    ButtonStoreFolder->setEnabled(!server);
    EditStoreUrl->setEnabled(server);
    EditStoreUser->setEnabled(server);
    EditStorePassword->setEnabled(server);
    EditStoreCaFile->setEnabled(server);
    ButtonStoreCaFile->setEnabled(server);
    UpdateStorePasswordHint();
    UpdateCaName();
}

// The name of the chosen authority's certificate, or why there is none.
void TEX_Exchange_Form::UpdateCaName()
{
    const QString file = EditStoreCaFile->text().trimmed();
    // A certificate authority matters only for the server, so the line stays empty for a folder
    // even when a file is entered.
    if (file.isEmpty() || EditStoreKind->currentIndex() != TGroupwareSettings::Server) {
        LabelStoreCaName->clear();
        return;
    }
    // Runs on every change of the text, so while a path is being typed the message about a missing
    // certificate can appear until the path is complete.
    const QString name = CertificateName(file);
    LabelStoreCaName->setText(name.isEmpty()
                                  ? TranslateText(QStringLiteral("Die Datei enthält kein Zertifikat im PEM-Format."))
                                  : TranslateFormatValue(QStringLiteral("Zertifikat: %s"), name));
}

// The empty password field says "(gespeichert)" only while the secret store
// really holds the password of the groupware server.
void TEX_Exchange_Form::UpdateStorePasswordHint()
{
    const bool server = EditStoreKind->currentIndex() == TGroupwareSettings::Server;
    // The session password is tested first, because it is kept when the secret store did not take
    // the password. The stored one is looked up under the name of the logged-in user, so each user
    // sees only the state of their own.
    if (server && !SessionGroupwarePassword().isEmpty())
        EditStorePassword->setPlaceholderText(TranslateText(QStringLiteral("(für diese Sitzung gemerkt)")));
    else if (server && SecretStore::Read(Pim::PimDavSecretKey(MainConnector.User)).has_value())
        EditStorePassword->setPlaceholderText(TranslateText(QStringLiteral("(gespeichert)")));
    else
        EditStorePassword->setPlaceholderText(QString());
}

// Writes the tenant as name and number, for example "Test [3]", which are the two values
// ServerRunRefusal compares.
void TEX_Exchange_Form::UpdateSystemLabels()
{
    const QString sep = QStringLiteral(": ");
    LabelUser1->setText(TranslateText(QStringLiteral("Benutzer")) + sep + MainConnector.User);
    LabelMandat1->setText(TranslateText(QStringLiteral("Mandant")) + sep + CurrentMANDATText + QStringLiteral(" [")
                          + QString::number(CurrentMANDAT) + QLatin1Char(']'));
    LabelVersion1->setText(TranslateText(QStringLiteral("Version")) + sep + MainConnector.DatabaseVersion);
    // The server's variables are read only while connected; otherwise dashes replace them, so that
    // values of an earlier login do not stay on the screen.
    if (ServerSync::ServerConnected()) {
        LabelServer2->setText(TranslateText(QStringLiteral("Server (angemeldet)")));
        LabelUser2->setText(TranslateText(QStringLiteral("Benutzer")) + sep + ServerConnector.User);
        LabelMandat2->setText(TranslateText(QStringLiteral("Mandant")) + sep + ServerMANDATText + QStringLiteral(" [")
                              + QString::number(ServerMANDAT) + QLatin1Char(']'));
        LabelVersion2->setText(TranslateText(QStringLiteral("Version")) + sep + ServerConnector.DatabaseVersion);
    } else {
        LabelServer2->setText(TranslateText(QStringLiteral("Server (abgemeldet)")));
        LabelUser2->setText(TranslateText(QStringLiteral("Benutzer")) + QStringLiteral(": --"));
        LabelMandat2->setText(TranslateText(QStringLiteral("Mandant")) + QStringLiteral(": --"));
        LabelVersion2->setText(TranslateText(QStringLiteral("Version")) + QStringLiteral(": --"));
    }
}

// Returns the text it has shown, one line for each kind, or an empty one when nothing ran.
QString TEX_Exchange_Form::ButtonOLExchangeClick()
{
    // With no kind ticked it ends before anything is saved and before any store is opened.
    if (!CheckOLAddress->isChecked() && !CheckOLDate->isChecked() && !CheckOLToDo->isChecked())
        return {};
    const int direction = EditOLDirection->currentIndex();
    const bool noPrivate = CheckNoPrivate->isChecked();
    // Without the tick an early fixed date is passed instead, so the run gets a valid date in both
    // cases.
    const QDate startDate = CheckOLStartDate->isChecked() ? EditOLStartDate->date() : QDate(1900, 1, 1);
    // May the user insert into the kind's table (with the message) and into
    // its sync table (without)?
    const auto allowed = [](const char* table, const char* syncTable) {
        // The order counts: the sync table is asked about only when the main table may be written,
        // and a refusal for the main table has already told the user why.
        return Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(table), true)
               && !Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(syncTable));
    };
    // Has to come before the settings are read back below, or the run would use the store of the
    // previous save instead of the one on the screen.
    WriteSettings();
    TGroupwareSettings settings;
    {
        const auto reg = OpenRegistry();
        settings.Read(*reg);
    }
    // Set before the store is made, so that its times are handled in the configured zone from the
    // beginning.
    Pim::SetPimTimeZone(settings.TimeZone.toUtf8());
    const QString password = EditStorePassword->text();
    // Only a newly typed password is stored. One already kept for this session is skipped, because
    // the secret store refused it before and would be asked again on each run.
    if (settings.Kind == TGroupwareSettings::Server && !password.isEmpty() && password != SessionGroupwarePassword()) {
        // Without a secret store the password is kept for this session, and
        // the user hears it once.
        SecretStore::TFailure failure = SecretStore::TFailure::None;
        if (!SecretStore::Write(Pim::PimDavSecretKey(MainConnector.User), password, nullptr, &failure)) {
            // Kept in memory only, which makes it available to later runs until the program ends.
            KeepSessionGroupwarePassword(password);
            // The flag is set before the message is shown, so the user gets it once and not at
            // every run.
            if (!SecretStoreFailureTold()) {
                SetSecretStoreFailureTold();
                // A locked keyring and one that cannot be reached are told apart, as the user can
                // do something about the first.
                ShowMessage(failure == SecretStore::TFailure::Locked
                                ? TranslateText(QStringLiteral(
                                      "Das Passwort des Groupware-Servers wurde nicht gespeichert, weil der Schlüsselbund "
                                      "des Systems nicht entsperrt wurde. Es gilt bis zum Ende dieser Sitzung; nach "
                                      "einem Neustart geben Sie es bitte wieder ein."))
                                : TranslateText(QStringLiteral(
                                      "Das Passwort des Groupware-Servers konnte nicht gespeichert werden, weil kein "
                                      "Schlüsselbund des Systems erreichbar ist. Es gilt bis zum Ende dieser Sitzung; "
                                      "nach einem Neustart geben Sie es bitte wieder ein.")));
            }
        }
        // The placeholder may now change to the saved or the session text; it becomes visible once
        // the field is empty.
        UpdateStorePasswordHint();
    }
    std::unique_ptr<Pim::IPimStore> store;
    try {
        // The typed password is handed over directly, so this run does not depend on whether it
        // could be stored. A store that cannot be made ends the run with its message before any
        // kind has started.
        store = MakeGroupwareStore(settings, password);
    } catch (const Pim::EPimError& e) {
        ShowMessage(e.Message());
        return {};
    }
    // Each kind's count text; a store that cannot be reached ends the run.
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        // An empty text is the sign that the store could not be reached; a kind that ran returns
        // some text.
        if (text.isEmpty())
            return false;
        texts << text;
        return true;
    };
    // Stays true when a kind is not ticked or not allowed, so that a missing right for addresses
    // does not keep the appointments from running.
    bool reached = true;
    if (CheckOLAddress->isChecked() && allowed("T_AD00001", "T_EX00001")) {
        // An empty attribute name means that the categories are not kept in an attribute. It
        // results from a missing tick, from hidden widgets and from the empty list entry alike.
        const QString attribute = !CheckSelMulti->isHidden() && CheckSelMulti->isChecked()
            ? EditSelMulti->currentData().toString()
            : QString();
        reached = add(EX_OutlookAddress_Form->ExchangeAddress(*store, direction, noPrivate, attribute));
    }
    if (reached && CheckOLDate->isChecked() && allowed("T_CL00001", "T_EX00010"))
        reached = add(EX_OutlookDate_Form->ExchangeDate(*store, direction, noPrivate, startDate));
    // The result is not needed here, as no further kind follows.
    if (reached && CheckOLToDo->isChecked() && allowed("T_TD00001", "T_EX00020"))
        add(EX_OutlookToDo_Form->ExchangeToDo(*store, direction, noPrivate));
    // Kinds finished before the store was lost are still reported, since their changes have been
    // made.
    QString joined;
    for (const QString& t : texts)
        joined += t + QLatin1Char('\n');
    if (!joined.isEmpty())
        ShowMessage(joined);
    return joined;
}

// Differs from the groupware run in that an empty result of one kind does not stop the next; the
// connection is tested anew instead.
QString TEX_Exchange_Form::ButtonServerExchangeClick()
{
    if (!CheckServerAddress->isChecked() && !CheckServerDate->isChecked() && !CheckServerToDo->isChecked())
        return {};
    // Collects both sides in plain values, so the decision can be made and tested without a window
    // or a database.
    TServerState state;
    state.Connected = ServerSync::ServerConnected();
    state.MainVersion = MainConnector.DatabaseVersion;
    state.ServerVersion = ServerConnector.DatabaseVersion;
    state.MainMANDAT = CurrentMANDAT;
    state.MainMANDATText = CurrentMANDATText;
    state.ServerMANDAT = ServerMANDAT;
    state.ServerMANDATText = ServerMANDATText;
    state.MainUser = MainConnector.User;
    state.ServerUser = ServerConnector.User;
    const QString refusal = ServerRunRefusal(state);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return {};
    }
    // Saved only after the checks, so a refused run leaves the stored choices untouched.
    WriteSettings();
    const int direction = EditServerDirection->currentIndex();
    const bool doInsert = CheckServerDoInsert->isChecked();
    // Each kind with the rights on its local table (with the message) and
    // its sync table (without).
    const auto allowed = [](const char* table, const char* sync) {
        return Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(table), true)
            && !Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(sync));
    };
    QString joined;
    // A kind without a result leaves no empty line in the message.
    const auto add = [&joined](const QString& text) {
        if (!text.isEmpty())
            joined += text + QLatin1Char('\n');
    };
    // The connection was confirmed by ServerRunRefusal just before, so the first kind does not ask
    // again.
    if (CheckServerAddress->isChecked() && allowed("T_AD00001", "T_EX00001") && EX_ServerAddress_Form)
        add(EX_ServerAddress_Form->ExchangeAddress(direction, doInsert));
    // The previous kind may have lost the connection. It is tested before the rights, so no
    // message about rights appears for a kind that could not run anyway.
    if (CheckServerDate->isChecked() && ServerSync::ServerConnected() && allowed("T_CL00001", "T_EX00010")
        && EX_ServerDate_Form)
        add(EX_ServerDate_Form->ExchangeDate(direction));
    // The to-dos receive the option to create missing master data, as the addresses do; the
    // appointments are run without it.
    if (CheckServerToDo->isChecked() && ServerSync::ServerConnected() && allowed("T_TD00001", "T_EX00020")
        && EX_ServerToDo_Form)
        add(EX_ServerToDo_Form->ExchangeToDo(direction, doInsert));
    // Shows the server as logged off if the connection broke during the run, before the message is
    // opened.
    UpdateSystemLabels();
    if (!joined.isEmpty())
        ShowMessage(joined);
    return joined;
}

void TEX_Exchange_Form::ButtonServerLoginClick()
{
    // Without the form that manages the server connection a login is pointless, so the click has
    // no effect.
    if (!DB_InterbaseServer_Form)
        return;
    // The dialog is filled from the current server connector before it opens, so an earlier login
    // is offered again.
    RunDialog(DB_LoginServer_Form, this, [&](TDB_LoginServer_Form& form) {
        form.LoadServer(ServerConnector);
    });
    // Runs after a cancelled dialog too, which is harmless, because the labels are built from the
    // actual connection.
    UpdateSystemLabels();
}

// Never refuses to close. The window is hidden first, so the user does not have to watch the
// disconnecting and saving.
void TEX_Exchange_Form::FormCloseQuery(bool& canClose)
{
    canClose = true;
    hide();
    // The server login belongs to this window and ends with it; the next time it is opened, the
    // user has to log in again.
    if (DB_InterbaseServer_Form)
        DB_InterbaseServer_Form->DisconnectServer();
    // The widgets still exist at this point, so their values can be read although the window is
    // hidden.
    WriteSettings();
    if (Start_Form)
        Start_Form->SetStandardHeader();
}

void TEX_Exchange_Form::FormKeyDown(QKeyEvent* event)
{
    // Escape and F8 close the window by the same way as its close button, and the key is accepted
    // so that it is not handled a second time.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F8:
        Release();
        event->accept();
        break;
    default:
        TForm::FormKeyDown(event);
    }
}

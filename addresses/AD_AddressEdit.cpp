/*
 * Runs the modal editor for a single address row. LoadADRNUM opens the row through a filtered
 * table, or inserts one and opens that, then loads the display choices and binds the editors.
 * Phone, mail, web and postal editors are slots: a popup pick changes a choice member, and the
 * matching Show method rebinds the same widget to another column of the row. The choices stay in
 * members until CloseAddress writes them back. OK, F8, Escape, the window's close button and an
 * answered Cancel question all end in CloseAddress, which can refuse while the number check fails.
 */
#include "addresses/AD_AddressEdit.h"

#include "addresses/AD_Address.h"
#include "addresses/AD_AddressSelect.h"
#include "core/Global_Language.h"
#include "core/Global_Layout.h"
#include "core/IBConnector.h"
#include "core/Tenant.h"
#include "core/Translation.h"
#include "data/Global_DBFunctions.h"
#include "platform/ib/DBBinding.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position decides the slot: entry i belongs to slot i + 1, so "Geschäftlich Fax" at index 2
// is phone slot 3. Reordering would put captions on the wrong columns, and the count 10 is
// repeated in the constructor and in ShowPhoneSlot.
const char* const FonCaptions[] = {"Geschäftlich",       "Geschäftlich (2)", "Geschäftlich Fax", "Geschäftlich Mobil",
                                   "Geschäftlich Mobil (2)", "Privat",      "Privat (2)",       "Privat Fax",
                                   "Privat Mobil",       "Privat Mobil (2)"};
// The two entries match the column suffixes 1 and 2 that ShowAddressSlot appends.
const char* const AddressCaptions[] = {"Adresse Geschäftlich", "Adresse Privat"};
// Same rule as the phone captions: index 0 is mail slot 1, index 3 is mail slot 4.
const char* const MailCaptions[] = {"E-Mail Geschäftlich", "E-Mail Geschäftlich 2", "E-Mail Privat",
                                    "E-Mail Privat 2"};
const char* const WebCaptions[] = {"Webseite Geschäftlich", "Webseite Privat"};

// The columns a person takes over from its company when asked.
const char* const CompanyContactColumns[] = {"ADA_01", "ADB_01", "PLZ_01", "ORT_01", "REG_01", "LND_01", "LNT_01",
                                             "PRI_01", "TEL_01", "TEL_03", "EMA_01", "WEB_01", "KONZER", "GESBER",
                                             "KATEGO", "GEBIET", "BETREU", "BRANCH", "STATUS", "PRUEFU"};

// The captions hold umlauts, so they are read as UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

// A choice popup with one item per caption; choosing item i calls onChoice(i).
QMenu* ChoicePopup(QWidget* parent, const QString& name, const char* const* captions, int count,
                   std::function<void(int)> onChoice)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (int i = 0; i < count; ++i) {
        QAction* item = menu->addAction(U(captions[i]));
        // Checkable, because ShowPhoneSlot uses the marks to show which slots already hold a
        // number.
        item->setCheckable(true);
        // The loop counts from 0 but slots count from 1, hence i + 1. The parent is the receiver,
        // so the connection ends with the form.
        QObject::connect(item, &QAction::triggered, parent, [onChoice, i] { onChoice(i + 1); });
    }
    return menu;
}

// The caption of item a (from 1) of a popup without "&".
QString ItemCaption(QMenu* popup, int a)
{
    // value() yields a null pointer for an index outside the list, so an unknown slot gives an
    // empty caption instead of an invalid access. Slot 3 reads action 2.
    return popup->actions().value(a - 1) ? popup->actions().value(a - 1)->text().remove(QLatin1Char('&')) : QString();
}

} // namespace

// Builds the widgets without any data: the table stays closed and the slot editors stay unbound
// until LoadADRNUM is called, so that call has to succeed before exec().
TAD_AddressEdit_Form::TAD_AddressEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressEdit_Form"));
    setWindowTitle(QStringLiteral("Adresse"));
    T_AD00001 = new IBTable(this);
    T_AD00001->TableName = QStringLiteral("T_AD00001");
    // Filtering is switched on once; OpenAddress supplies the filter text before each open.
    T_AD00001->Filtered = true;
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* tabName = new QWidget(PageControl);
    tabName->setObjectName(QStringLiteral("TabName"));
    auto* tabMore = new QWidget(PageControl);
    tabMore->setObjectName(QStringLiteral("TabMore"));
    PageControl->addTab(tabName, QStringLiteral("Adresse"));
    PageControl->addTab(tabMore, QStringLiteral("Weiteres"));
    layout->addWidget(PageControl);

    // One popup serves all four phone lines. m_fonNumber, set by the button that opened it, tells
    // which line's choice the pick changes.
    FonPopup = ChoicePopup(this, QStringLiteral("FonPopup"), FonCaptions, 10, [this](int i) {
        *PhoneChoice(m_fonNumber) = i;
        ShowPhoneSlot(m_fonNumber);
    });
    AddressPopup = ChoicePopup(this, QStringLiteral("AddressPopup"), AddressCaptions, 2, [this](int i) {
        iALY_01 = i;
        ShowAddressSlot();
    });
    MailPopup = ChoicePopup(this, QStringLiteral("MailPopup"), MailCaptions, 4, [this](int i) {
        iELY_01 = i;
        ShowMailSlot();
    });
    WebPopup = ChoicePopup(this, QStringLiteral("WebPopup"), WebCaptions, 2, [this](int i) {
        iWLY_01 = i;
        ShowWebSlot();
    });
    CreateAddressTab(tabName);
    CreateMoreTab(tabMore);

    auto* buttons = new QHBoxLayout;
    ButtonExtras = new QToolButton(this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonExtras->setText(QStringLiteral("Extras"));
    ButtonExtras->setPopupMode(QToolButton::InstantPopup);
    auto* extras = new QMenu(ButtonExtras);
    ActionNewPerson = extras->addAction(QStringLiteral("Neuer Mitarbeiter"));
    connect(ActionNewPerson, &QAction::triggered, this, &TAD_AddressEdit_Form::NewPersonClick);
    ButtonExtras->setMenu(extras);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    // The lambda drops the bool result: when the check fails, CloseAddress has already shown its
    // message and the dialog simply stays open.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { CloseAddress(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &TAD_AddressEdit_Form::CancelClick);
    // The action belongs to the dialog itself, so F8 works whichever editor has the focus.
    auto* f8 = new QAction(this);
    f8->setShortcut(Qt::Key_F8);
    addAction(f8);
    connect(f8, &QAction::triggered, this, [this] { CloseAddress(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentIndex(0);
    TranslateForm(this);
    // The menu items are translated one by one here. The slot labels take their text from these
    // items through ItemCaption, so this has to happen before LoadADRNUM shows the slots.
    for (QMenu* popup : {FonPopup, AddressPopup, MailPopup, WebPopup, extras})
        for (QAction* item : popup->actions())
            item->setText(TranslateText(item->text()));
}

TAD_AddressEdit_Form::~TAD_AddressEdit_Form() = default;

// Names the widget after the column, e.g. "EditNACNAM". For a slot editor the name is fixed while
// the bound column changes, so the name does not tell which column is shown.
QLineEdit* TAD_AddressEdit_Form::AddEdit(QWidget* tab, const QString& column)
{
    auto* edit = new QLineEdit(tab);
    edit->setObjectName(QStringLiteral("Edit") + column);
    return edit;
}

// Lays out the main page. Columns that never change are bound here; the phone, mail, web and
// postal editors are only created, and their Show methods bind them once a row and its choices are
// loaded.
void TAD_AddressEdit_Form::CreateAddressTab(QWidget* tab)
{
    auto* form = new QFormLayout(tab);
    for (const char* column : {"NAMTIT", "VORNAM", "NACNAM", "STELLE"}) {
        QLineEdit* edit = AddEdit(tab, QLatin1String(column));
        TDBBinding::Bind(edit, DataSourceAddress, QLatin1String(column));
        static const QHash<QString, QString> captions{{QStringLiteral("NAMTIT"), QStringLiteral("Titel")},
                                                      {QStringLiteral("VORNAM"), QStringLiteral("Vorname")},
                                                      {QStringLiteral("NACNAM"), QStringLiteral("Nachname")},
                                                      {QStringLiteral("STELLE"), QStringLiteral("Stelle")}};
        form->addRow(captions.value(QLatin1String(column)), edit);
    }

    // The company: typed only for a top-level address; Del/F7 clears it,
    // F6/F12 or the button chooses it.
    EditFIRNAM = AddEdit(tab, QStringLiteral("FIRNAM"));
    TDBBinding::Bind(EditFIRNAM, DataSourceAddress, QStringLiteral("FIRNAM"));
    // The filter sees key presses before the line edit does, which lets eventFilter replace Del
    // and block typing.
    EditFIRNAM->installEventFilter(this);
    BitBtnFIRNAM = new QToolButton(tab);
    BitBtnFIRNAM->setObjectName(QStringLiteral("BitBtnFIRNAM"));
    BitBtnFIRNAM->setText(QStringLiteral("..."));
    connect(BitBtnFIRNAM, &QToolButton::clicked, this, &TAD_AddressEdit_Form::ChooseCompany);
    LabelFIRNAM = new QLabel(QStringLiteral("Firma"), tab);
    LabelFIRNAM->setObjectName(QStringLiteral("LabelFIRNAM"));
    auto* company = new QHBoxLayout;
    company->addWidget(EditFIRNAM);
    company->addWidget(BitBtnFIRNAM);
    form->addRow(LabelFIRNAM, company);

    // A popup button beside a slot edit.
    auto slotRow = [&](QLineEdit* edit, QLabel* label, const QString& buttonName, std::function<void()> open) {
        auto* button = new QToolButton(tab);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, open);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(button);
        form->addRow(label, row);
    };
    for (int k = 0; k < 4; ++k) {
        m_tel[k] = AddEdit(tab, QStringLiteral("TEL_0%1").arg(k + 1));
        m_telLabel[k] = new QLabel(tab);
        m_telLabel[k]->setObjectName(QStringLiteral("LabelTEL_0%1").arg(k + 1));
        // k is captured by value, so each button keeps its own line: the third one sets
        // m_fonNumber to 3. popup() returns at once, so the line has to be remembered in a member
        // until an item is picked.
        slotRow(m_tel[k], m_telLabel[k], QStringLiteral("BitBtnFon%1").arg(k + 1), [this, k] {
            m_fonNumber = k + 1;
            FonPopup->popup(QCursor::pos());
        });
    }
    m_mail = AddEdit(tab, QStringLiteral("EMA_01"));
    m_mailLabel = new QLabel(tab);
    slotRow(m_mail, m_mailLabel, QStringLiteral("BitBtnMail"), [this] { MailPopup->popup(QCursor::pos()); });
    m_web = AddEdit(tab, QStringLiteral("WEB_01"));
    m_webLabel = new QLabel(tab);
    slotRow(m_web, m_webLabel, QStringLiteral("BitBtnWeb"), [this] { WebPopup->popup(QCursor::pos()); });

    // These names only label the widgets. The order must match the stems in ShowAddressSlot, which
    // binds m_adr by index.
    const char* const adrColumns[] = {"ADA_01", "ADB_01", "PLZ_01", "ORT_01", "REG_01"};
    for (int i = 0; i < 5; ++i)
        m_adr[i] = AddEdit(tab, QLatin1String(adrColumns[i]));
    m_adrLabel = new QLabel(tab);
    // Only the first of the five postal lines gets a button and a caption, since one choice
    // switches all five together.
    slotRow(m_adr[0], m_adrLabel, QStringLiteral("BitBtnAddress"), [this] { AddressPopup->popup(QCursor::pos()); });
    for (int i = 1; i < 5; ++i)
        form->addRow(QString(), m_adr[i]);
    m_privateAddress = new QCheckBox(QStringLiteral("Privatadresse"), tab);
    m_privateAddress->setObjectName(QStringLiteral("EditPRI_01"));
    m_mainAddress = new QCheckBox(QStringLiteral("Hauptadresse"), tab);
    m_mainAddress->setObjectName(QStringLiteral("CheckBoxHAUADR"));
    // Ticking makes the address on display the main one. To move the mark, the user switches to
    // the other address and ticks the box there.
    connect(m_mainAddress, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) { // it cannot be unticked
            // Without the blocker, ticking the box again would re-enter this handler and write
            // HAUADR, although nothing was chosen.
            const QSignalBlocker block(m_mainAddress);
            m_mainAddress->setChecked(true);
            return;
        }
        // The box can be clicked without a row or on a row that may not be changed; neither may
        // start an edit.
        if (!CurrentRow() || !T_AD00001->CanModify())
            return;
        EditRow();
        // Stores which of the two addresses is the main one: 2 while the second is shown,
        // otherwise 1. ShowAddressSlot compares against the same numbers.
        T_AD00001->FieldByName(QStringLiteral("HAUADR"))->SetValue(AddressSlot(iALY_01, 2) == 2 ? 2 : 1);
    });
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_privateAddress);
    boxes->addWidget(m_mainAddress);
    form->addRow(QString(), boxes);

    auto* privat = new QCheckBox(QStringLiteral("Privat"), tab);
    privat->setObjectName(QStringLiteral("EditPRIVAT"));
    TDBBinding::Bind(privat, DataSourceAddress, QStringLiteral("PRIVAT"));
    form->addRow(QString(), privat);
    for (const char* column : {"KUNNUM", "LIFNUM"}) {
        QLineEdit* edit = AddEdit(tab, QLatin1String(column));
        TDBBinding::Bind(edit, DataSourceAddress, QLatin1String(column));
        form->addRow(QLatin1String(column) == QLatin1String("KUNNUM") ? QStringLiteral("Kundennummer")
                                                                      : QStringLiteral("Lieferantennummer"),
                     edit);
    }
}

// Fills the second page with editors whose columns are fixed, so they are bound once and need no
// Show method.
void TAD_AddressEdit_Form::CreateMoreTab(QWidget* tab)
{
    auto* form = new QFormLayout(tab);
    const QList<QPair<const char*, const char*>> fields{
        {"HOB_01", "Hobby"}, {"NAMPAR", "Partner"}, {"ZUONUM", "Zuordnungsnummer"}, {"FILFOL", "Ablage"}};
    for (const auto& [column, caption] : fields) {
        QLineEdit* edit = AddEdit(tab, QLatin1String(column));
        TDBBinding::Bind(edit, DataSourceAddress, QLatin1String(column));
        form->addRow(U(caption), edit);
    }
    auto* notice = new QPlainTextEdit(tab);
    notice->setObjectName(QStringLiteral("EditNOTICE"));
    TDBBinding::Bind(notice, DataSourceAddress, QStringLiteral("NOTICE"));
    form->addRow(QStringLiteral("Notizen"), notice);
}

bool TAD_AddressEdit_Form::LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts)
{
    // Without presets the same path runs with empty strings, so both overloads treat existing and
    // new addresses alike.
    return LoadADRNUM(iADRNUM, iPARNUM, iNoContacts, QString(), QString(), QString());
}

// Tries to open the row first and inserts only when nothing was found. The widgets are filled
// last, because the Show methods need both a current row and the loaded choices.
bool TAD_AddressEdit_Form::LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts, const QString& iNACNAM,
                                      const QString& iTEL_01, const QString& iEMA_01)
{
    Q_UNUSED(iNoContacts) // the contacts item belongs to the dialog's actions
    OpenAddress(iADRNUM);
    if (!CurrentRow()) {
        InsertNewAddress(iPARNUM, iNACNAM, iTEL_01, iEMA_01);
        // Still no row after the insert means the table is read-only and InsertNewAddress returned
        // early.
        if (!CurrentRow())
            return false;
    } else {
        ShowExistingAddress();
    }
    if (T_AD00001->ReadOnly) {
        // The pages are disabled rather than the tab widget, so a reader can still switch between
        // them and close the dialog.
        for (int i = 0; i < PageControl->count(); ++i)
            PageControl->widget(i)->setEnabled(false);
    } else {
        EditRow();
    }
    // Has to precede the Show calls, which would otherwise bind the slots of the default choice 1
    // instead of the stored ones.
    LoadAddressDisplayChoice();
    ShowWebSlot();
    ShowMailSlot();
    ShowAddressSlot();
    for (int k = 1; k <= 4; ++k)
        ShowPhoneSlot(k);
    ShowCompanyState();
    return true;
}

// Points the table at exactly one number within the current tenant. It is used for a first load
// and again after an insert, hence the Close before the filter changes.
void TAD_AddressEdit_Form::OpenAddress(int iADRNUM)
{
    T_AD00001->Close();
    T_AD00001->Database = MainConnector.Database;
    T_AD00001->Transaction = MainConnector.Transaction;
    // For address 17 the text ends in " and ADRNUM = 17"; for -1 no row matches, which leads
    // LoadADRNUM to the insert.
    T_AD00001->Filter = MANDATFilter + QStringLiteral(" and ADRNUM = ") + QString::number(iADRNUM);
    Global_DBFunctions_Form->IBOpenTable(T_AD00001);
    T_AD00001->First();
}

// The table is asked for Active first, so IsEmpty is not evaluated on a closed table.
bool TAD_AddressEdit_Form::CurrentRow() const { return T_AD00001->Active() && !T_AD00001->IsEmpty(); }

// The row is not appended through the table: InsertNewAddressRow writes it and returns its number,
// and OpenAddress then reads it back like an existing address.
void TAD_AddressEdit_Form::InsertNewAddress(int iPARNUM, const QString& iNACNAM, const QString& iTEL_01,
                                            const QString& iEMA_01)
{
    if (T_AD00001->ReadOnly) // the callers check the write right before
        return;
    setWindowTitle(TranslateText(QStringLiteral("Neue Adresse")));
    const int adrnum = InsertNewAddressRow(MainConnector.Transaction, CurrentMANDAT, iPARNUM, MainConnector.User,
                                           TAddressPresets{iNACNAM, iTEL_01, iEMA_01});
    OpenAddress(adrnum);
    // Cancel is offered for a new address, where it can still be discarded; reject() uses this
    // visibility to tell the two cases apart.
    ButtonCancel->setVisible(true);
    // With a company given by the caller the name is not to be edited, and a disabled field gets
    // no keys, so Del and F6 do not reach eventFilter either.
    if (iPARNUM != -1)
        EditFIRNAM->setEnabled(false);
}

// Sets a title such as "Adresse Nr. 12 ändern" and adds the creator when that is another user than
// the one logged in.
void TAD_AddressEdit_Form::ShowExistingAddress()
{
    QString caption = TranslateFormatValue(QStringLiteral("Adresse Nr. %s ändern"),
                                           T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsString());
    const QString creator = T_AD00001->FieldByName(QStringLiteral("CREUSR"))->AsString();
    if (creator != MainConnector.User)
        caption += QStringLiteral(" - ") + TranslateFormatValue(QStringLiteral("Angelegt von %s"), creator);
    setWindowTitle(caption);
    // An existing address has no discard path: with the button hidden, Escape goes to CloseAddress
    // and keeps the changes.
    ButtonCancel->setVisible(false);
}

// May be called at any time: a row already in edit state is left alone, so pending input is not
// disturbed. Methods that write fields call it first.
void TAD_AddressEdit_Form::EditRow()
{
    if (!T_AD00001->Editing())
        T_AD00001->Edit();
}

// Returns the address of the member, so the popup can write through it and ShowPhoneSlot can read
// it. The line is clamped: 0 gives iTLY_01 and 9 gives iTLY_04.
int* TAD_AddressEdit_Form::PhoneChoice(int iLine)
{
    int* choices[] = {&iTLY_01, &iTLY_02, &iTLY_03, &iTLY_04};
    return choices[qBound(1, iLine, 4) - 1];
}

// Copies the stored choices unchecked; the Show methods pass them through AddressSlot with the
// number of slots before using them.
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

// The popup picks only changed members, so this is the point where they reach the row. It runs at
// closing, after the number check has passed.
void TAD_AddressEdit_Form::SaveAddressDisplayChoice()
{
    if (T_AD00001->ReadOnly)
        return;
    EditRow();
    const QList<QPair<const char*, int>> choices{{"TLY_01", iTLY_01}, {"TLY_02", iTLY_02}, {"TLY_03", iTLY_03},
                                                 {"TLY_04", iTLY_04}, {"ALY_01", iALY_01}, {"ELY_01", iELY_01},
                                                 {"WLY_01", iWLY_01}};
    for (const auto& [column, value] : choices)
        T_AD00001->FieldByName(QLatin1String(column))->SetValue(value);
    Global_DBFunctions_Form->DBCheckTableState(T_AD00001);
}

// Switches one phone line to its chosen slot by binding the edit to another column. The line is
// clamped because it also indexes m_tel and m_telLabel.
void TAD_AddressEdit_Form::ShowPhoneSlot(int iLine)
{
    const int k = qBound(1, iLine, 4);
    const int a = AddressSlot(*PhoneChoice(k), 10);
    TDBBinding::Bind(m_tel[k - 1], DataSourceAddress, TelephoneSlotColumn(a));
    m_telLabel[k - 1]->setText(ItemCaption(FonPopup, a));
    // A mark means that the slot holds a number, not that it is the one chosen. The popup is
    // shared and the numbers change, so all ten marks are set anew on each call.
    for (int i = 0; i < 10; ++i)
        FonPopup->actions().at(i)->setChecked(CurrentRow()
                                              && !T_AD00001->FieldByName(TelephoneSlotColumn(i + 1))->AsString().isEmpty());
}

// Moves the five postal editors and the private box to the chosen address together. The suffix is
// the slot number, so slot 2 binds ADA_02, ADB_02, PLZ_02, ORT_02, REG_02 and PRI_02.
void TAD_AddressEdit_Form::ShowAddressSlot()
{
    const int a = AddressSlot(iALY_01, 2);
    const char* const stems[] = {"ADA_0", "ADB_0", "PLZ_0", "ORT_0", "REG_0"};
    for (int i = 0; i < 5; ++i)
        TDBBinding::Bind(m_adr[i], DataSourceAddress, QLatin1String(stems[i]) + QString::number(a));
    TDBBinding::Bind(m_privateAddress, DataSourceAddress, QStringLiteral("PRI_0") + QString::number(a));
    m_adrLabel->setText(ItemCaption(AddressPopup, a));
    // Showing is not choosing: unblocked, setting the tick would write HAUADR, and removing it
    // would make the handler tick the box again.
    const QSignalBlocker block(m_mainAddress);
    m_mainAddress->setChecked(CurrentRow() && T_AD00001->FieldByName(QStringLiteral("HAUADR"))->AsInteger() == a);
}

// Mail has four slots but a single line, so one choice member is enough and no line number is
// needed.
void TAD_AddressEdit_Form::ShowMailSlot()
{
    const int a = AddressSlot(iELY_01, 4);
    TDBBinding::Bind(m_mail, DataSourceAddress, EmailSlotColumn(a));
    m_mailLabel->setText(ItemCaption(MailPopup, a));
}

// Works like the mail slot, with two web columns to choose from.
void TAD_AddressEdit_Form::ShowWebSlot()
{
    const int a = AddressSlot(iWLY_01, 2);
    TDBBinding::Bind(m_web, DataSourceAddress, WebSlotColumn(a));
    m_webLabel->setText(ItemCaption(WebPopup, a));
}

// A PARNUM of -1 marks a top-level address; any other value makes it a person of that company.
// Without a row the form is shown as top level. It has to be called after each change of PARNUM.
void TAD_AddressEdit_Form::ShowCompanyState()
{
    const bool topLevel = !CurrentRow() || T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() == -1;
    QPalette palette = EditFIRNAM->palette();
    // A person's company field only looks disabled. The widget stays enabled so that it still gets
    // the keys for clearing and choosing.
    palette.setColor(QPalette::Base, topLevel ? QWidget::palette().color(QPalette::Base)
                                              : QWidget::palette().color(QPalette::Button));
    EditFIRNAM->setPalette(palette);
    LabelFIRNAM->setText(TranslateText(topLevel ? QStringLiteral("Firma") : QStringLiteral("Mitarbeiter von")));
    ActionNewPerson->setEnabled(topLevel);
}

bool TAD_AddressEdit_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFIRNAM && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_F7) {
            ClearCompany();
            // Consumed here, as the line edit would otherwise also delete a character of the name.
            return true;
        }
        if (key == Qt::Key_F6 || key == Qt::Key_F12) {
            ChooseCompany();
            return true;
        }
        // For a person, keys that carry text are swallowed, while keys without text, such as the
        // arrows, still reach the edit.
        const bool person = CurrentRow() && T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() != -1;
        if (person && !static_cast<QKeyEvent*>(event)->text().isEmpty())
            return true; // a person's company is chosen, not typed
    }
    return TDialogForm::eventFilter(watched, event);
}

// Turns the address into a top-level one. The link and the name go together; contact data taken
// over earlier stays in the row.
void TAD_AddressEdit_Form::ClearCompany()
{
    if (!CurrentRow() || T_AD00001->ReadOnly)
        return;
    EditRow();
    T_AD00001->FieldByName(QStringLiteral("PARNUM"))->SetValue(-1);
    T_AD00001->FieldByName(QStringLiteral("FIRNAM"))->Clear();
    ShowCompanyState();
}

// An address that has persons of its own cannot become a person, which keeps the hierarchy at two
// levels: company and person.
void TAD_AddressEdit_Form::ChooseCompany()
{
    if (!CurrentRow() || T_AD00001->ReadOnly)
        return;
    // Counts the rows whose PARNUM is this address; a single one is enough to refuse.
    const int persons = IBSQL::SelectValue(MainConnector.Transaction,
                                           QStringLiteral("select count(*) from T_AD00001 A where A.MANDAT = :M "
                                                          "and A.PARNUM = :A"),
                                           {{QStringLiteral("M"), CurrentMANDAT},
                                            {QStringLiteral("A"), T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger()}})
                            .toInt();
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
        // LastDialogResult is shared by the dialogs, so it is read directly after exec(). OK
        // assigns the company, NoSelection removes it, and other results leave the row as it was.
        if (LastDialogResult == DialogResult::OK) {
            AssignParentCompany(select.SelectedADRNUM, true);
        } else if (LastDialogResult == DialogResult::NoSelection) {
            ClearCompany();
            return;
        }
    }
    ShowCompanyState();
}

// Reads the company with a query of its own, because T_AD00001 holds just the row being edited. A
// number that is not found leaves the row untouched.
void TAD_AddressEdit_Form::AssignParentCompany(int iCompany, bool iAsk)
{
    if (iCompany == -1 || !CurrentRow())
        return;
    IBQuery company;
    company.Database = MainConnector.Database;
    company.Transaction = MainConnector.Transaction;
    QStringList columns{QStringLiteral("A.ADRNUM"), QStringLiteral("A.FIRNAM"), QStringLiteral("A.HAUADR")};
    // The same list drives the select and the copy below, so a column added to it is both read and
    // taken over.
    for (const char* column : CompanyContactColumns)
        columns << QStringLiteral("A.") + QLatin1String(column);
    company.SetSQL(QStringLiteral("select distinct ") + columns.join(QStringLiteral(", "))
                   + QStringLiteral(" from T_AD00001 A where A.MANDAT = :MANDAT and A.ADRNUM = :ADRNUM"));
    company.ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
    company.ParamByName(QStringLiteral("ADRNUM"))->SetAsInteger(iCompany);
    company.Open();
    if (company.IsEmpty())
        return;
    EditRow();
    T_AD00001->FieldByName(QStringLiteral("PARNUM"))->SetValue(company.FieldByName(QStringLiteral("ADRNUM"))->Value());
    T_AD00001->FieldByName(QStringLiteral("FIRNAM"))->SetValue(company.FieldByName(QStringLiteral("FIRNAM"))->Value());
    // The link is already set at this point: answering no skips only the contact data. With iAsk
    // false the data is copied without a question.
    if (iAsk
        && !AskYesNo(TranslateText(QStringLiteral("Kontaktdaten übernehmen?")), TranslateText(QStringLiteral("Frage"))))
        return;
    // Overwrites what the row held in these columns, including values the user typed before.
    for (const char* column : CompanyContactColumns)
        T_AD00001->FieldByName(QLatin1String(column))->SetValue(company.FieldByName(QLatin1String(column))->Value());
}

bool TAD_AddressEdit_Form::CheckAddressNumbers()
{
    if (T_AD00001->ReadOnly || !CurrentRow())
        return true;
    // The leading :: selects the free function; without it the lookup would stop at this method,
    // which takes no arguments. An empty message means that the numbers are accepted.
    const QString message = ::CheckAddressNumbers(
        MainConnector.Transaction, CurrentMANDAT, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
        T_AD00001->FieldByName(QStringLiteral("KUNNUM"))->AsString(),
        T_AD00001->FieldByName(QStringLiteral("LIFNUM"))->AsString());
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    return false;
}

// The number check comes first, so a refused number is not posted. A row that is not in edit state
// has nothing pending and counts as saved.
bool TAD_AddressEdit_Form::SaveAddress()
{
    if (!CheckAddressNumbers())
        return false;
    if (T_AD00001->Editing()) {
        if (!Global_DBFunctions_Form->DBCheckTableState(T_AD00001))
            return false;
        // Posting ends the edit state; it is entered again because the dialog stays open and its
        // editors go on working on the row.
        EditRow();
    }
    return true;
}

void TAD_AddressEdit_Form::NewPersonClick()
{
    // Saves before anything else, so a failed number check also stops the new person.
    if (!CurrentRow() || !SaveAddress())
        return;
    if (T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() != -1) {
        ShowMessage(TranslateText(QStringLiteral("Bei Mitarbeitern nicht möglich.")));
        return;
    }
    // A second editor runs on top of this one. The -1 forces a new row, and this address's number
    // becomes its PARNUM; exec() is skipped when no row could be created.
    TAD_AddressEdit_Form person(this);
    if (person.LoadADRNUM(-1, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), false))
        person.exec();
}

// The common exit. False means that the dialog has to stay open, which closeEvent turns into an
// ignored event.
bool TAD_AddressEdit_Form::CloseAddress()
{
    // A close event can follow after done(); the flag keeps it from checking and saving a second
    // time.
    if (m_closed)
        return true;
    // the focused editor hands its text over first
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // With a row the result is OK, after the check and the display choices. Without one, as after
    // a discard in CancelClick, there is nothing to write and the result is Cancelled.
    if (CurrentRow()) {
        if (!CheckAddressNumbers())
            return false;
        SaveAddressDisplayChoice();
        LastDialogResult = DialogResult::OK;
    } else {
        LastDialogResult = DialogResult::Cancelled;
    }
    m_closed = true;
    QDialog::done(LastDialogResult == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

// Yes closes through the normal check and save, No removes the new row first, and Cancel returns
// to the dialog.
void TAD_AddressEdit_Form::CancelClick()
{
    QMessageBox box(QMessageBox::Question, TranslateText(QStringLiteral("Frage")),
                    TranslateText(QStringLiteral("Adresse speichern?")),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::No && CurrentRow()) {
        // The number is read before the table closes, because the delete below still needs it.
        const int adrnum = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        // Drops the pending edit, so closing the table has no changes left to post for a row about
        // to be deleted.
        T_AD00001->Cancel();
        T_AD00001->Close();
        IBSQL::Exec(MainConnector.Transaction,
                    QStringLiteral("delete from T_AD00001 where MANDAT = :M and ADRNUM = :A"),
                    {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("A"), adrnum}});
        // The row was committed when it was created, so its removal needs a commit too.
        // CommitRetaining keeps the transaction usable for the rest of the program.
        MainConnector.Transaction->CommitRetaining();
    }
    CloseAddress();
}

// Qt calls this for Escape. A new address gets the save question, an existing one is closed and
// saved.
void TAD_AddressEdit_Form::reject()
{
    if (ButtonCancel->isVisible())
        CancelClick();
    else
        CloseAddress();
}

// The window's close button saves without asking, also for a new address. If the number check
// fails, the event is ignored and the window stays.
void TAD_AddressEdit_Form::closeEvent(QCloseEvent* event)
{
    if (CloseAddress())
        event->accept();
    else
        event->ignore();
}

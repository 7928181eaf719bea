/*
 * Edits one account of the database server together with its mail settings and mail accounts, or
 * creates a new one. ShowUserEdit opens the dialog and AddOrModifyUser sets iUserAction, fills the
 * pages and hides those the user may not change; the saving code later reads that tab visibility.
 * OK runs through FormCloseQuery into CreateUser or ModifyUser, which change the server account
 * first and then call SaveMailSettings for the tables. LastDialogResult carries the outcome and is
 * reset after nested dialogs, and m_passwordUntouched tells a typed password from the placeholder.
 * done ends the security service session that AddOrModifyUser began.
 */
#include "data/users/Global_UserEdit.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/SaveQuestion.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/FileHelpers.h"
#include "data/users/Global_MailAccount.h"
#include "core/util/Globals.h"
#include "core/util/HTMLCommands.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/connection/Global_IBSettings.h"
#include "data/rights/DB_UserRights.h"
#include "data/users/UserEditStore.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/ViewRows.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TGlobal_UserEdit_Form* Global_UserEdit_Form = nullptr;

namespace {

const QString SYSDBA = QStringLiteral("SYSDBA");
// Puts an empty line between the dialog's own message and the text of the exception.
const QString CRLF2 = QStringLiteral("\r\n\r\n");

// Points at the wait cursor on the stack of FormCloseQuery and is null at any other time. It lets
// the methods called from there release the cursor before they show a message.
TWaitCursor* g_waitCursor = nullptr;

void ReleaseWaitCursor()
{
    if (g_waitCursor)
        g_waitCursor->Release();
}

// The table a dataset of the main data module stands for.
QString TableNameOf(const TDataSet* ds)
{
    // A table component knows the name of its database table; for any other dataset the component
    // name has to serve. The result goes into privilege checks and into the store functions.
    if (const auto* table = qobject_cast<const IBTable*>(ds))
        return table->TableName;
    return ds->Name;
}

IBTransaction* TransactionOf(TDataSet* ds)
{
    // The dataset's own active transaction comes first, so that reading and writing happen where
    // the dataset itself works. Without one, or for another kind of dataset, the main connection's
    // transaction is used.
    if (auto* ib = qobject_cast<IBCustomDataSet*>(ds))
        if (IBTransaction* tr = ib->ActiveTransaction())
            return tr;
    return MainConnector.Transaction;
}

// The user may change the table (holds the insert privilege on it).
bool Writable(const TDataSet* ds)
{
    // A missing dataset or a missing functions form counts as not writable, so in doubt
    // AddOrModifyUser hides the page.
    return ds && Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckReadOnly(TableNameOf(ds));
}

// Forgets a password handed to the service however the block is left.
class TPasswordScope {
public:
    explicit TPasswordScope(IBSecurityService* s) : m_s(s) {}
    ~TPasswordScope() { m_s->ClearPassword(); }
    TPasswordScope(const TPasswordScope&) = delete;
    TPasswordScope& operator=(const TPasswordScope&) = delete;

private:
    IBSecurityService* m_s;
};

// A tool bar button with a drop-down menu.
QMenu* AddMenu(QToolBar* bar, const QString& name, const QString& caption)
{
    // The menu carries the given name and the button the name with "Button" added, for example
    // "HTMLSystem" and "HTMLSystemButton", so both can be found by object name. The button is the
    // menu's parent because setMenu does not take ownership.
    auto* button = new QToolButton(bar);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(caption, button);
    menu->setObjectName(name);
    button->setMenu(menu);
    bar->addWidget(button);
    return menu;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// ------------------------------------------------------------ the service

void ShowUserEdit(const QString& iUserName)
{
    // An empty name opens the dialog for a new account, any other name for changing that account.
    RunDialog(Global_UserEdit_Form, QApplication::activeWindow(),
              [&](TGlobal_UserEdit_Form& form) { form.AddOrModifyUser(iUserName); });
}

// ------------------------------------------------------------ creation

TGlobal_UserEdit_Form::TGlobal_UserEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_UserEdit_Form"));
    setWindowTitle(QStringLiteral("Benutzer neu anlegen"));

    // The fields must be defined before BuildAccountsPage, which creates a grid column for each of
    // them. m_accounts loads into this memory table and saves from it; the database is not written
    // until OK.
    dxMemAccount = new TMemTable(this);
    dxMemAccount->setObjectName(QStringLiteral("dxMemAccount"));
    kc::data::DefineMailAccountFields(dxMemAccount);
    dxMemAccountSource = new TDataSource(dxMemAccount, this);
    m_accounts = std::make_unique<kc::data::TMailAccountStore>(dxMemAccount);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    BuildUserPage();
    BuildMailPage();
    BuildAccountsPage();

    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Push buttons in a QDialog are auto-default, so Enter in an edit field would otherwise press
    // one of them and might store half-entered data.
    for (QPushButton* b : {BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_UserEdit_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TGlobal_UserEdit_Form::BitBtnCancelClick));
    // At a quit nobody presses OK: what the user changed (also a mail
    // account stored by its dialog's OK) is stored as OK stores it.
    SetQuitOK([this] { BitBtnOKClick(); });
    // The window sees these keys first, also while the browser has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, BitBtnCancel, &QPushButton::click);
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, BitBtnOK, &QPushButton::click);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(560, 460);

    TGlobal_Layout_Form::SetFormStyle(this);
    // The grid and its columns were created by BuildAccountsPage above; done stores this layout
    // under the same object name.
    RestoreGridViewLayout(GridAccountView, objectName());
    PageControl->setCurrentIndex(0);
    PageControlSignature->setCurrentIndex(0);
    // The program may have no browser control, so WebBrowser can be null here and everywhere
    // below. Otherwise the blank page comes first and is then switched to editing, ready for a new
    // account that has no signature to load.
    if (WebBrowser) {
        WebBrowser->Stop();
        WebBrowser->NavigateBlank();
        WebBrowser->SetDesignMode(true);
    }
    // Until OK has succeeded the dialog counts as cancelled.
    LastDialogResult = DialogResult::Cancelled;
    TranslateForm(this);
    SetColumnCaptions(GridAccountView);
}

TGlobal_UserEdit_Form::~TGlobal_UserEdit_Form()
{
    // Clears the global pointer only if it still refers to this instance.
    if (Global_UserEdit_Form == this)
        Global_UserEdit_Form = nullptr;
}

void TGlobal_UserEdit_Form::BuildUserPage()
{
    TabUser = new QWidget(PageControl);
    TabUser->setObjectName(QStringLiteral("TabUser"));
    PageControl->addTab(TabUser, QStringLiteral("Benutzer"));
    EditUserName = MakeEdit(TabUser, "EditUserName", 31);
    EditFirstName = MakeEdit(TabUser, "EditFirstName", 31);
    EditMiddleName = MakeEdit(TabUser, "EditMiddleName", 31);
    EditLastName = MakeEdit(TabUser, "EditLastName", 31);
    EditPass1 = MakeEdit(TabUser, "EditPass1", 20);
    EditPass2 = MakeEdit(TabUser, "EditPass2", 20);
    for (QLineEdit* e : {EditPass1, EditPass2}) {
        e->setEchoMode(QLineEdit::Password);
        // textEdited is emitted for the user's typing but not for setText. The placeholder that
        // AddOrModifyUser puts into both fields therefore does not count as a typed password.
        connect(e, &QLineEdit::textEdited, this, [this] { m_passwordUntouched = false; });
    }
    for (QLineEdit* e : {EditUserName, EditFirstName, EditMiddleName, EditLastName, EditPass1, EditPass2}) {
        const bool userName = e == EditUserName;
        // FilterTyped calls setText itself, which does not emit textEdited, so the filter does not
        // trigger itself again. The user name is filtered by its own variant, selected by the
        // flag.
        connect(e, &QLineEdit::textEdited, this, [this, e, userName] { FilterTyped(e, userName); });
    }

    auto* form = new QFormLayout(TabUser);
    // The buddy ties the label to its edit field; the object name identifies the label apart from
    // its caption, which can be translated.
    const auto row = [&](const char* label, const QString& caption, QLineEdit* edit) {
        auto* l = new QLabel(caption, TabUser);
        l->setObjectName(QLatin1String(label));
        l->setBuddy(edit);
        form->addRow(l, edit);
    };
    row("LabelUserName", QStringLiteral("Benutzer"), EditUserName);
    row("LabelFirstName", QStringLiteral("Vorname"), EditFirstName);
    row("LabelMiddleName", QStringLiteral("Mittlerer Name"), EditMiddleName);
    row("LabelLastName", QStringLiteral("Nachname"), EditLastName);
    row("LabelPass1", QStringLiteral("Passwort"), EditPass1);
    row("LabelPass2", QStringLiteral("Wiederholung"), EditPass2);
    auto* hint = new QLabel(QStringLiteral("Hinweis: Keine Umlaute, Sonderzeichen oder in SQL reservierte Worte."), TabUser);
    hint->setObjectName(QStringLiteral("LabelHint"));
    hint->setWordWrap(true);
    form->addRow(hint);
}

void TGlobal_UserEdit_Form::BuildMailPage()
{
    TabEMail = new QWidget(PageControl);
    TabEMail->setObjectName(QStringLiteral("TabEMail"));
    PageControl->addTab(TabEMail, QStringLiteral("E-Mail"));
    EditEMAADR = MakeEdit(TabEMail, "EditEMAADR", 200);
    EditEMADIR = MakeEdit(TabEMail, "EditEMADIR", 400);
    ButtonEMADIR = new QToolButton(TabEMail);
    ButtonEMADIR->setObjectName(QStringLiteral("ButtonEMADIR"));
    ButtonEMADIR->setText(QStringLiteral("..."));
    ButtonDefaultEMADIR = new QPushButton(QStringLiteral("Standard Verzeichnis"), TabEMail);
    ButtonDefaultEMADIR->setObjectName(QStringLiteral("ButtonDefaultEMADIR"));
    // As with OK and Abbrechen, Enter in an edit field must not press this button, since it would
    // replace the folder the user typed.
    ButtonDefaultEMADIR->setAutoDefault(false);
    connect(ButtonEMADIR, &QToolButton::clicked, this, Guarded(this, &TGlobal_UserEdit_Form::ButtonEMADIRClick));
    connect(ButtonDefaultEMADIR, &QPushButton::clicked, this,
            Guarded(this, &TGlobal_UserEdit_Form::ButtonDefaultEMADIRClick));

    PageControlSignature = new QTabWidget(TabEMail);
    PageControlSignature->setObjectName(QStringLiteral("PageControlSignature"));
    TabSignatureText = new QWidget(PageControlSignature);
    TabSignatureText->setObjectName(QStringLiteral("TabSignatureText"));
    PageControlSignature->addTab(TabSignatureText, QStringLiteral("Signatur Text"));
    EditEMASTX = new QPlainTextEdit(TabSignatureText);
    EditEMASTX->setObjectName(QStringLiteral("EditEMASTX"));
    auto* textLayout = new QVBoxLayout(TabSignatureText);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(EditEMASTX);
    TabSignatureHTML = new QWidget(PageControlSignature);
    TabSignatureHTML->setObjectName(QStringLiteral("TabSignatureHTML"));
    PageControlSignature->addTab(TabSignatureHTML, QStringLiteral("Signatur HTML"));
    // Creates WebBrowser as well as the tool bar. The constructor relies on that when it prepares
    // the browser after the pages are built.
    BuildHTMLToolBar(TabSignatureHTML);

    auto* form = new QFormLayout();
    auto* labelAddress = new QLabel(QStringLiteral("E-Mail Adresse"), TabEMail);
    labelAddress->setObjectName(QStringLiteral("LabelEMAADR"));
    form->addRow(labelAddress, EditEMAADR);
    auto* folder = new QHBoxLayout();
    folder->addWidget(EditEMADIR, 1);
    folder->addWidget(ButtonEMADIR);
    auto* labelFolder = new QLabel(QStringLiteral("E-Mail Verzeichnis"), TabEMail);
    labelFolder->setObjectName(QStringLiteral("LabelEMADIR"));
    form->addRow(labelFolder, folder);
    auto* defaultRow = new QHBoxLayout();
    defaultRow->addStretch(1);
    defaultRow->addWidget(ButtonDefaultEMADIR);
    form->addRow(defaultRow);
    auto* layout = new QVBoxLayout(TabEMail);
    layout->addLayout(form);
    layout->addWidget(PageControlSignature, 1);
}

QAction* TGlobal_UserEdit_Form::AddTool(QMenu* menu, QToolBar* bar, const QString& caption,
                                        const std::function<void()>& run)
{
    auto* action = new QAction(caption, this);
    // The German caption is kept as data, so ToolAction can still find the action when its visible
    // text has been translated.
    action->setData(caption);
    connect(action, &QAction::triggered, this, Guarded(run));
    // Menu and bar are each optional: the callers pass null for the place where the action should
    // not appear.
    if (menu)
        menu->addAction(action);
    if (bar)
        bar->addAction(action);
    m_tools << action;
    return action;
}

void TGlobal_UserEdit_Form::BuildHTMLToolBar(QWidget* page)
{
    ToolBarHTML = new QToolBar(QStringLiteral("HTML"), page);
    ToolBarHTML->setObjectName(QStringLiteral("ToolBarHTML"));
    // May return null, in which case the page ends up with a disabled tool bar and a label instead
    // of the browser.
    WebBrowser = CreateHTMLBrowser(page);
    if (WebBrowser)
        WebBrowser->setObjectName(QStringLiteral("WebBrowser"));

    // Returns a function for AddTool to run on a later click. The command name is therefore
    // captured by value, and the browser is checked at the click, not now.
    const auto command = [this](const QString& cmd) {
        return [this, cmd] {
            if (WebBrowser)
                HTMLCommand(WebBrowser, cmd, false);
        };
    };
    QMenu* system = AddMenu(ToolBarHTML, QStringLiteral("HTMLSystem"), QStringLiteral("System"));
    AddTool(system, nullptr, QStringLiteral("HTML Editor"), [this] { HTMLEditorClick(); });
    QMenu* edit = AddMenu(ToolBarHTML, QStringLiteral("HTMLEdit"), QStringLiteral("Bearbeiten"));
    // The captions contain umlauts and are read as UTF-8, while the command names are plain ASCII
    // and can be taken as Latin-1.
    for (const auto& [caption, cmd] :
         {std::pair{"Bild einfügen", "InsertImage"}, std::pair{"Link einfügen", "CreateLink"}}) {
        // A copy of its own for the lambda, which runs long after this pass of the loop has ended.
        const QString c = QLatin1String(cmd);
        AddTool(edit, nullptr, QString::fromUtf8(caption), [this, c] {
            if (WebBrowser)
                HTMLInsertAddress(WebBrowser, this, c);
        });
    }
    AddTool(edit, nullptr, QStringLiteral("Aus Text-Signatur übernehmen"), [this] { HTMLFromTextClick(); });
    QMenu* format = AddMenu(ToolBarHTML, QStringLiteral("HTMLFormat"), QStringLiteral("Format"));
    AddTool(format, nullptr, QStringLiteral("Linksbündig"), command(QStringLiteral("JustifyLeft")));
    AddTool(format, nullptr, QStringLiteral("Zentriert"), command(QStringLiteral("JustifyCenter")));
    AddTool(format, nullptr, QStringLiteral("Rechtsbündig"), command(QStringLiteral("JustifyRight")));
    format->addSeparator();
    AddTool(format, nullptr, QStringLiteral("Aufzählung"), command(QStringLiteral("InsertUnorderedList")));
    AddTool(format, nullptr, QStringLiteral("Nummerierung"), command(QStringLiteral("InsertOrderedList")));

    ToolBarHTML->addSeparator();
    HTMLFont = AddHTMLFontList(ToolBarHTML, QStringLiteral("HTMLFont"));
    HTMLSize = AddHTMLSizeList(ToolBarHTML, QStringLiteral("HTMLSize"));
    // activated is emitted when the user picks an entry, not when the program sets the index.
    // Showing the current font or size in the list thus does not change the signature.
    connect(HTMLFont, &QComboBox::activated, this, Guarded([this](int index) {
        if (WebBrowser)
            HTMLListChange(WebBrowser, HTMLFont, index, QStringLiteral("FontName"));
    }));
    connect(HTMLSize, &QComboBox::activated, this, Guarded([this](int index) {
        if (WebBrowser)
            HTMLListChange(WebBrowser, HTMLSize, index, QStringLiteral("FontSize"));
    }));
    AddTool(nullptr, ToolBarHTML, QStringLiteral("Farbe"), [this] {
        if (WebBrowser)
            HTMLForeColor(WebBrowser, this);
    });
    AddTool(nullptr, ToolBarHTML, QStringLiteral("Fett"), command(QStringLiteral("Bold")));
    AddTool(nullptr, ToolBarHTML, QStringLiteral("Unterstrichen"), command(QStringLiteral("Underline")));
    AddTool(nullptr, ToolBarHTML, QStringLiteral("Kursiv"), command(QStringLiteral("Italic")));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBarHTML);
    if (WebBrowser) {
        layout->addWidget(WebBrowser, 1);
    } else {
        // A program without a browser control keeps the stored signature.
        ToolBarHTML->setEnabled(false);
        m_noBrowser = new QLabel(QStringLiteral("Die HTML-Ansicht ist nicht verfügbar."), page);
        m_noBrowser->setObjectName(QStringLiteral("LabelNoBrowser"));
        m_noBrowser->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_noBrowser, 1);
    }
}

void TGlobal_UserEdit_Form::BuildAccountsPage()
{
    TabAccounts = new QWidget(PageControl);
    TabAccounts->setObjectName(QStringLiteral("TabAccounts"));
    PageControl->addTab(TabAccounts, QStringLiteral("E-Mail Konten"));
    ToolBarAccounts = new QToolBar(QStringLiteral("Konten"), TabAccounts);
    ToolBarAccounts->setObjectName(QStringLiteral("ToolBarAccounts"));
    GridAccountView = new TGridTableView(TabAccounts);
    GridAccountView->setObjectName(QStringLiteral("GridAccountView"));

    QMenu* system = AddMenu(ToolBarAccounts, QStringLiteral("AccountSystem"), QStringLiteral("System"));
    AddTool(system, nullptr, QStringLiteral("Anpassen"), [this] { Services::ViewTools().EditGridViewFields(GridAccountView); });
    QAction* record = AddTool(system, nullptr, QStringLiteral("Datensatz zeigen"),
                              [this] { Services::ViewTools().ShowGridViewRecord(GridAccountView); });
    // F9 works only while the focus is on the accounts page or one of its children. For that the
    // action must also belong to the page, hence the addAction below; membership in the menu alone
    // would tie the key to the menu.
    record->setShortcut(Qt::Key_F9);
    record->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TabAccounts->addAction(record);
    ToolBarAccounts->addSeparator();
    // These three are kept in members because AddOrModifyUser hides them from a user who may not
    // change the accounts.
    AccountInsert = AddTool(nullptr, ToolBarAccounts, QStringLiteral("Einfügen"), [this] { AccountInsertClick(); });
    AccountEdit = AddTool(nullptr, ToolBarAccounts, QStringLiteral("Ändern"), [this] { AccountEditClick(); });
    AccountDelete = AddTool(nullptr, ToolBarAccounts, QStringLiteral("Löschen"), [this] { AccountDeleteClick(); });

    // Shown: name (sorted), address, type and the two flags as check boxes.
    GridAccountView->BeginUpdate();
    const QStringList shown{QStringLiteral("CAPTIO"), QStringLiteral("ADDRES"), QStringLiteral("SENTYP"),
                            QStringLiteral("ISACTI"), QStringLiteral("ISDEFA")};
    // The shown fields come first and in this order, followed by the remaining fields of the
    // memory table. Those get hidden columns, so every field has a column, and a field added to
    // the table later appears here without further work.
    QStringList fields = shown;
    for (const TField* f : dxMemAccount->Fields())
        if (!fields.contains(f->FieldName))
            fields << f->FieldName;
    for (const QString& field : fields) {
        TGridColumn* c = GridAccountView->CreateColumn(QStringLiteral("GridAccountView") + field, field);
        c->Visible = shown.contains(field);
        // Cells are not edited in place: changes go through the account dialog, after which
        // ApplyDefaultRule runs.
        c->Editing = false;
        if (field == QLatin1String("SENTYP")) {
            c->Kind = TGridColumnKind::ImageComboBox;
            c->Items = {{QStringLiteral("POP3"), QStringLiteral("POP3"), -1},
                        {QStringLiteral("IMAP"), QStringLiteral("IMAP"), -1}};
        } else if (const auto choices = MailAccountChoiceTexts(field); !choices.isEmpty()) {
            // The TLS modes and "Nach senden" by the dialog's texts, not their codes.
            c->Kind = TGridColumnKind::ImageComboBox;
            c->Items.clear();
            // The stored code remains the value of the item; only the text shown for it is
            // translated.
            for (const auto& [value, text] : choices)
                c->Items.append({value, TranslateText(text), -1});
        } else if (field == QLatin1String("ISACTI") || field == QLatin1String("ISDEFA")) {
            c->Painting = int(TCellPainting::CheckBox);
            c->Width = 60;
        } else if (field == QLatin1String("CAPTIO") || field == QLatin1String("ADDRES")) {
            c->Width = 160;
        }
    }
    // The column is looked up by field name, which works only after the loop has created it.
    GridAccountView->SetSortOrder(GridAccountView->ColumnByFieldName(QStringLiteral("CAPTIO")),
                                  TGridSortOrder::Ascending);
    GridAccountView->EndUpdate();
    GridAccountView->SetDataSource(dxMemAccountSource);
    // Options returns a value to work on, so the changes take effect only with SetOptions. Several
    // rows can be selected, which AccountDeleteClick passes on to the delete function through the
    // view.
    TGridViewOptions options = GridAccountView->Options();
    options.Editing = false;
    options.MultiSelect = true;
    GridAccountView->SetOptions(options);
    // A double click edits only on a real data row. The test on AccountEdit keeps the hidden
    // action out of reach this way too when the user may not change accounts.
    connect(GridAccountView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid() && DataSetRowOf(index) >= 0 && AccountEdit->isVisible())
            AccountEditClick();
    }));

    auto* layout = new QVBoxLayout(TabAccounts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBarAccounts);
    layout->addWidget(GridAccountView, 1);
}

// Looks for the German caption given to AddTool, not for the translated text. If two actions share
// a caption the first one added is returned, and null if there is none.
QAction* TGlobal_UserEdit_Form::ToolAction(const QString& iCaption) const
{
    for (QAction* a : m_tools)
        if (a->data().toString() == iCaption)
            return a;
    return nullptr;
}

// Returns a usable service or throws, so callers need no null check. done makes the cast itself
// instead, because closing the dialog must not fail for want of the service.
IBSecurityService* TGlobal_UserEdit_Form::Security() const
{
    auto* s = qobject_cast<IBSecurityService*>(MainConnector.Security);
    if (!s)
        throw EIBError(TranslateText(QStringLiteral("Die Benutzerverwaltung des Datenbankservers ist nicht erreichbar.")));
    return s;
}

// ------------------------------------------------------------ preparing

void TGlobal_UserEdit_Form::AddOrModifyUser(const QString& iUserName)
{
    // Adding is assumed until a name is given. FormCloseQuery later chooses between CreateUser and
    // ModifyUser by this value.
    iUserAction = TUserAction::uaAdd;
    // Leaves the memory table open and empty, so a new user can get mail accounts at once. Later
    // code asks Active before it touches the rows, which also covers the case without an account
    // table.
    if (MailAccountTable) {
        dxMemAccount->Close();
        dxMemAccount->Open();
        dxMemAccount->EmptyTable();
    }
    // The embedded engine is handled without the security service. Activate here and Deactivate in
    // done form a pair.
    if (!MainConnector.Embedded)
        Security()->Activate();

    // A new account starts with empty fields, apart from the proposed mail folder. The password
    // fields stay empty too, since CreateUser demands an entry and does not look at
    // m_passwordUntouched.
    if (iUserName.isEmpty()) {
        EditEMADIR->setText(kc::data::DefaultMailFolder());
        return;
    }
    iUserAction = TUserAction::uaModify;
    setWindowTitle(TranslateText(QStringLiteral("Benutzer ändern")));
    // The name is the key under which the server account, the user row and the mail accounts are
    // found, so it cannot be changed afterwards.
    EditUserName->setEnabled(false);

    // Users other than SYSDBA cannot edit the names, but the password fields stay open to them.
    const bool sysdba = MainConnector.User == SYSDBA;
    if (!sysdba)
        for (QLineEdit* e : {EditFirstName, EditMiddleName, EditLastName})
            e->setEnabled(false);
    // The null test comes first, so that the privilege is only looked up for an existing table.
    // Hiding the tab does more than tidy the window: LoadUserRow and SaveMailSettings ask for its
    // visibility and then neither read nor write the user row.
    if (!(UserTable && Writable(UserTable) && UserRIGEMA)) {
        PageControl->setTabVisible(PageControl->indexOf(TabEMail), false);
        for (QWidget* w : QList<QWidget*>{EditEMAADR, EditEMADIR, ButtonEMADIR, ButtonDefaultEMADIR, EditEMASTX})
            w->setEnabled(false);
        if (WebBrowser)
            WebBrowser->SetDesignMode(false);
        ToolBarHTML->setEnabled(false);
        ToolBarHTML->setVisible(false);
    }
    // The same rule for the accounts: a hidden tab keeps the rows from being loaded below and from
    // being saved in SaveMailSettings. The grid also takes the button face colour, if the layout
    // defines one.
    if (!(MailAccountTable && Writable(MailAccountTable) && UserRIGEMA)) {
        PageControl->setTabVisible(PageControl->indexOf(TabAccounts), false);
        GridAccountView->OnGetContentStyle = [](int, const TGridColumn*, TGridContentStyle& oStyle) {
            if (Global_Layout_Form && Global_Layout_Form->StyleBtnFace.Color != clNone)
                oStyle.Color = ColorToQColor(Global_Layout_Form->StyleBtnFace.Color);
        };
        for (QAction* a : {AccountInsert, AccountEdit, AccountDelete})
            a->setVisible(false);
    }
    // With the fields disabled nothing can be typed, so m_passwordUntouched stays true and
    // ModifyUser sends no password.
    if (sysdba && ConnectionMode == QLatin1String("SingleUser"))
        for (QLineEdit* e : {EditPass1, EditPass2})
            e->setEnabled(false);

    // The embedded case works on SYSDBA whatever name was passed, and has no server account to
    // show. The user page goes, and the mail page is made visible even if the check above has
    // hidden it, because LoadUserRow reads only for a visible page.
    if (MainConnector.Embedded) {
        EditUserName->setText(SYSDBA);
        PageControl->setTabVisible(PageControl->indexOf(TabUser), false);
        PageControl->setTabVisible(PageControl->indexOf(TabEMail), true);
        PageControl->setCurrentWidget(TabEMail);
        LoadUserRow(SYSDBA);
    } else {
        IBSecurityService* s = Security();
        // The name is normalised before the query. If the server knows the account, its own
        // spelling and names replace the text; if not, the name stays and the other fields remain
        // empty.
        s->UserName = IBAccountName(iUserName);
        EditUserName->setText(s->UserName);
        if (const std::optional<TIBUserInfo> user = s->DisplayUser(s->UserName)) {
            EditUserName->setText(user->UserName);
            EditFirstName->setText(user->FirstName);
            EditMiddleName->setText(user->MiddleName);
            EditLastName->setText(user->LastName);
        }
        // Uses the name now in the field, which may be the server's spelling, and not the
        // parameter as it was passed.
        LoadUserRow(EditUserName->text());
        if (EditPass1->isEnabled())
            EditPass1->setFocus();
    }

    // Needs the final name in EditUserName, so it comes after both branches above. When changing a
    // user, a visible accounts tab also means that MailAccountTable exists, as checked earlier.
    if (dxMemAccount->Active() && PageControl->isTabVisible(PageControl->indexOf(TabAccounts)))
        m_accounts->Load(TransactionOf(MailAccountTable), TableNameOf(MailAccountTable), EditUserName->text());

    // The server keeps a single blank for an empty name (see the change).
    for (QLineEdit* e : {EditFirstName, EditMiddleName, EditLastName})
        if (e->text() == QLatin1String(" "))
            e->clear();
    for (QLineEdit* e : {EditPass1, EditPass2})
        e->setText(kc::data::PlaceholderPassword());
    m_passwordUntouched = true;
}

void TGlobal_UserEdit_Form::LoadUserRow(const QString& iUserName)
{
    // Read only for whom the page shows them (the user may lack the right
    // to read the table at all).
    if (!UserTable || !PageControl->isTabVisible(PageControl->indexOf(TabEMail)))
        return;
    // Without a stored row the fields keep their present content, and m_loadedHTML is not set
    // either.
    const std::optional<kc::data::TUserRow> row =
        kc::data::ReadUserRow(TransactionOf(UserTable), TableNameOf(UserTable), iUserName);
    if (!row)
        return;
    EditEMAADR->setText(row->EMAADR);
    EditEMADIR->setText(row->EMADIR);
    EditEMASTX->setPlainText(row->EMASTX);
    // Kept for a program without a browser, where SignatureHTML hands exactly this text back to be
    // saved.
    m_loadedHTML = row->EMASHT;
    if (WebBrowser)
        LoadHTMLText(WebBrowser, row->EMASHT);
}

void TGlobal_UserEdit_Form::FilterTyped(QLineEdit* iEdit, bool iUserName)
{
    // Runs after each edit by the user, so pasted text is filtered as well as typed characters.
    const QString text = iEdit->text();
    const QString filtered = kc::data::FilterUserEditText(text, iUserName);
    // Stopping here when nothing changes matters: setText would move the cursor to the end and
    // clear the undo history at every keystroke.
    if (filtered == text)
        return;
    // The new cursor position is the length of the filtered text left of the old one. If the
    // cursor stood at 3 and the filter drops one of those three characters, it goes to 2, so
    // typing continues at the same place.
    const int cursor = int(kc::data::FilterUserEditText(text.left(iEdit->cursorPosition()), iUserName).size());
    iEdit->setText(filtered);
    iEdit->setCursorPosition(cursor);
}

// ------------------------------------------------------------ closing

void TGlobal_UserEdit_Form::BitBtnOKClick()
{
    // OK is assumed first, and the methods below set it to Cancelled when something is refused or
    // fails. An exception that passes through resets it too, before it travels on, so a failed
    // store does not look like a success.
    LastDialogResult = DialogResult::OK;
    bool canClose = false;
    try {
        canClose = FormCloseQuery();
    } catch (...) {
        LastDialogResult = DialogResult::Cancelled;
        throw;
    }
    // Two answers are combined here. With canClose false the dialog stays open for corrections.
    // With canClose true and the result Cancelled, as after a change of the user's own password,
    // it closes as rejected.
    if (canClose)
        done(LastDialogResult == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
}

void TGlobal_UserEdit_Form::BitBtnCancelClick()
{
    LastDialogResult = DialogResult::Cancelled;
    done(QDialog::Rejected);
}

void TGlobal_UserEdit_Form::reject()
{
    // QDialog calls this when the window is closed, among other cases. If StoreAtQuit reports that
    // it has dealt with the closing, the cancel must not follow.
    if (!StoreAtQuit())
        BitBtnCancelClick();
}

void TGlobal_UserEdit_Form::done(int result)
{
    // OK and cancel both close through here, so the layout is stored and the service is left in
    // either case.
    StoreGridViewLayout(GridAccountView, objectName());
    if (!MainConnector.Embedded)
        if (auto* s = qobject_cast<IBSecurityService*>(MainConnector.Security)) {
            // Remembers the account worked on for whoever opened the dialog. It is read while the
            // service still holds the name, before the session ends.
            MainConnector.EditUser = s->UserName;
            s->ClearPassword();
            s->Deactivate();
        }
    TDialogForm::done(result);
}

void TGlobal_UserEdit_Form::keyPressEvent(QKeyEvent* event)
{
    // The same keys when the window is not the active one (the shortcuts
    // act only in the active window).
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BitBtnCancel->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

bool TGlobal_UserEdit_Form::FormCloseQuery()
{
    TWaitCursor cursor;
    g_waitCursor = &cursor;
    // Declared after the cursor and therefore destroyed before it, also on an exception. The
    // global pointer is null again before the object it refers to goes away.
    struct TReset {
        ~TReset() { g_waitCursor = nullptr; }
    } reset;
    return iUserAction == TUserAction::uaAdd ? CreateUser() : ModifyUser();
}

bool TGlobal_UserEdit_Form::Refuse(const QString& iText)
{
    // The wait cursor has to go before the message waits for the user. The result is false in
    // every case, so a caller can write "return Refuse(...)" and the dialog stays open with the
    // entries intact.
    ReleaseWaitCursor();
    ShowMessage(TranslateText(iText));
    LastDialogResult = DialogResult::Cancelled;
    return false;
}

QString TGlobal_UserEdit_Form::SignatureHTML() { return WebBrowser ? GetHTMLText(WebBrowser) : m_loadedHTML; }

bool TGlobal_UserEdit_Form::CreateUser()
{
    // The checks run before anything is sent and each ends with a message. A name made of blanks
    // counts as empty because it is trimmed first.
    const QString name = EditUserName->text().trimmed();
    if (name.isEmpty())
        return Refuse(QStringLiteral("Name darf nicht leer sein."));
    if (EditPass1->text().isEmpty())
        return Refuse(QStringLiteral("Passwort darf nicht leer sein."));
    if (EditPass1->text() != EditPass2->text())
        return Refuse(QStringLiteral("Passwort und Wiederholung unterschiedlich."));
    // Stands outside the try block: if the service cannot be reached, the exception goes to
    // BitBtnOKClick, which resets the result and passes it on.
    IBSecurityService* s = Security();
    s->UserName = IBAccountName(name);
    // A result means that the server already has an account of this name; an empty one clears the
    // way.
    if (s->DisplayUser(name))
        return Refuse(QStringLiteral("Benutzer bereits vorhanden."));
    // Read before the server is touched: a browser that does not answer
    // leaves nothing half done.
    const QString html = SignatureHTML();
    try {
        // Starts from cleared parameters, so that nothing from the query above goes along. The
        // name therefore has to be set again.
        s->ClearParams();
        s->UserName = IBAccountName(name);
        s->FirstName = EditFirstName->text();
        s->MiddleName = EditMiddleName->text();
        s->LastName = EditLastName->text();
        {
            TPasswordScope password(s);
            // ServerPassword takes the account name as well as the typed text. The normalised name
            // must be used here just as in ModifyUser, or the two would not derive the password
            // from the same input.
            s->SetPassword(ServerPassword(s->UserName, EditPass1->text()));
            s->AddUser();
        }
        // The row follows the account the server took, never the other way.
        SaveMailSettings(s->UserName, true, html);
    } catch (const EIBError& e) {
        // Only database errors are reported here, and the dialog stays open. Exceptions of other
        // types reach BitBtnOKClick.
        ReleaseWaitCursor();
        ShowMessage(TranslateText(QStringLiteral("Beim Anlegen des Benutzers ist ein Fehler aufgetreten.")) + CRLF2
                    + TApplication::ExceptionText(e));
        LastDialogResult = DialogResult::Cancelled;
        return false;
    }
    return true;
}

bool TGlobal_UserEdit_Form::ModifyUser()
{
    // Untouched fields hold the placeholder and need no check. Once one field has been edited both
    // must match, so changing only the first is refused while the second still shows the
    // placeholder.
    if (!m_passwordUntouched) {
        if (EditPass1->text().isEmpty())
            return Refuse(QStringLiteral("Passwort darf nicht leer sein."));
        if (EditPass1->text() != EditPass2->text())
            return Refuse(QStringLiteral("Passwort und Wiederholung unterschiedlich."));
    }
    // An emptied name is sent as one blank. AddOrModifyUser turns that blank back into an empty
    // field the next time the account is opened.
    for (QLineEdit* e : {EditFirstName, EditMiddleName, EditLastName})
        if (e->text().isEmpty())
            e->setText(QStringLiteral(" "));
    const QString html = SignatureHTML();
    // The embedded engine takes no password here, so nothing is sent and the new login further
    // down does not apply.
    const bool passwordChanged = !m_passwordUntouched && !MainConnector.Embedded;
    // Declared outside the try block because the comparison with the logged-in user after it needs
    // the name.
    QString name;
    try {
        if (MainConnector.Embedded) {
            // The false leaves the names out: the user page is hidden in this mode and its name
            // fields were not filled from a server account.
            SaveMailSettings(SYSDBA, false, html);
            return true;
        }
        IBSecurityService* s = Security();
        s->ClearParams();
        s->UserName = IBAccountName(EditUserName->text());
        s->FirstName = EditFirstName->text();
        s->MiddleName = EditMiddleName->text();
        s->LastName = EditLastName->text();
        name = s->UserName;
        {
            TPasswordScope password(s);
            // If the password was not changed, the account is modified without setting one. The
            // scope object clears it from the service afterwards, whether or not ModifyUser
            // throws.
            if (passwordChanged)
                s->SetPassword(ServerPassword(name, EditPass1->text()));
            s->ModifyUser();
        }
        SaveMailSettings(name, true, html);
    } catch (const EIBError& e) {
        ReleaseWaitCursor();
        ShowMessage(TranslateText(QStringLiteral("Beim Ändern des Benutzers ist eine Fehler aufgetreten.")) + CRLF2
                    + TApplication::ExceptionText(e));
        LastDialogResult = DialogResult::Cancelled;
        return false;
    }
    // Both names are normalised before comparing, so a different spelling at login does not hide
    // that this is the user's own account.
    if (passwordChanged && name == IBAccountName(MainConnector.User)) {
        // The login's password follows, so that a saved one is the new one.
        MainConnector.Pass = EditPass1->text();
        ReleaseWaitCursor();
        ShowMessage(TranslateText(QStringLiteral("Sie haben Ihr Passwort geändert, bitte melden Sie sich neu an.")));
        // The change itself has succeeded, so the method still returns true and the dialog closes.
        // The result is Cancelled nevertheless, and BitBtnOKClick then passes Rejected to done.
        QuitProgramLater();
        LastDialogResult = DialogResult::Cancelled;
    }
    return true;
}

void TGlobal_UserEdit_Form::SaveMailSettings(const QString& iUserName, bool iNames, const QString& iHTML)
{
    // Each part is written only if its table exists and its page is visible. A user who sees the
    // mail page but not the accounts page thus saves the row and leaves the stored accounts alone.
    const bool row = UserTable && PageControl->isTabVisible(PageControl->indexOf(TabEMail));
    const bool accounts = MailAccountTable && PageControl->isTabVisible(PageControl->indexOf(TabAccounts))
                          && dxMemAccount->Active();
    if (!row && !accounts)
        return;
    // Both parts share one transaction, taken from the users table if the row is written and
    // otherwise from the account table. The row and the accounts are then committed together.
    IBTransaction* tr = TransactionOf(row ? UserTable.data() : MailAccountTable.data());
    {
        // The block ends the unit of work before the refresh and the passwords that follow. If a
        // write throws, Commit is not reached.
        IBUnitOfWork work(tr);
        if (row) {
            kc::data::TUserRow values;
            values.FirstName = EditFirstName->text();
            values.MiddleName = EditMiddleName->text();
            values.LastName = EditLastName->text();
            values.EMAADR = EditEMAADR->text();
            values.EMADIR = EditEMADIR->text();
            values.EMASTX = EditEMASTX->toPlainText();
            values.EMASHT = iHTML;
            kc::data::WriteUserRow(tr, TableNameOf(UserTable), iUserName, values, iNames);
        }
        if (accounts)
            m_accounts->Save(tr, TableNameOf(MailAccountTable), iUserName);
        work.Commit();
    }
    // Whoever shows the users table sees the row as it is now.
    if (row && UserTable->Active() && !UserTable->Editing())
        UserTable->Refresh();
    // Comes after the commit, so no password is kept for accounts whose rows could not be saved.
    if (accounts)
        KeepMailAccountPasswords();
}

void TGlobal_UserEdit_Form::KeepMailAccountPasswords()
{
    // KeepPasswords fills in the reason when it returns false. The user only gets a message about
    // it: the data is already committed, so LastDialogResult is left alone and the dialog still
    // closes with OK.
    SecretStore::TFailure failure = SecretStore::TFailure::None;
    if (m_accounts->KeepPasswords(nullptr, &failure))
        return;
    ReleaseWaitCursor();
    ShowMessage(MailPasswordNotStoredText(failure));
}

// ------------------------------------------------------------ mail folder and signature

void TGlobal_UserEdit_Form::ButtonEMADIRClick()
{
    // Passed in with the present folder and changed by the dialog; the field is written only when
    // a folder was chosen.
    QString folder = EditEMADIR->text();
    if (SelectFolder(TranslateText(QStringLiteral("E-Mail Verzeichnis")), folder))
        EditEMADIR->setText(folder);
}

void TGlobal_UserEdit_Form::ButtonDefaultEMADIRClick() { EditEMADIR->setText(kc::data::DefaultMailFolder()); }

void TGlobal_UserEdit_Form::HTMLFromTextClick()
{
    if (!WebBrowser)
        return;
    // The text signature is plain text: its "<" and "&" stay characters.
    QStringList lines;
    // Each line of the text gets its own line break tag: a signature of two lines gives two
    // entries. An empty signature still gives one entry, as split returns a single empty string.
    for (const QString& line : EditEMASTX->toPlainText().split(QLatin1Char('\n')))
        lines << TextToHTML(line, false) + QStringLiteral("<BR>");
    LoadHTMLLines(WebBrowser, lines, false);
}

void TGlobal_UserEdit_Form::HTMLEditorClick()
{
    if (!WebBrowser)
        return;
    // Receives the edited text. When the editor is cancelled it is not loaded, and the signature
    // in the browser stays as it was.
    QString entered;
    if (Services::HTMLEditor().EditHTML(GetHTMLText(WebBrowser), true, HTMLFont->currentText(), HTMLSize->currentText(),
                                        entered))
        LoadHTMLText(WebBrowser, entered);
    // The editor window may have left its own result behind. Resetting it keeps that from being
    // taken for an OK of this dialog.
    LastDialogResult = DialogResult::Cancelled;
}

// ------------------------------------------------------------ mail accounts

void TGlobal_UserEdit_Form::RunAccountDialog(bool iInsert)
{
    // The rule runs over the whole memory table after an accepted edit, since a change to one
    // account can affect the others.
    if (Services::MailAccountDialog().EditAccount(dxMemAccount, iInsert))
        kc::data::ApplyDefaultRule(dxMemAccount);
    // The account dialog's own result is not this dialog's.
    LastDialogResult = DialogResult::Cancelled;
}

void TGlobal_UserEdit_Form::AccountInsertClick()
{
    if (dxMemAccount->Active())
        RunAccountDialog(true);
}

void TGlobal_UserEdit_Form::AccountEditClick()
{
    // There must be a current row to edit; inserting needs only the open table.
    if (dxMemAccount->Active() && !dxMemAccount->IsEmpty())
        RunAccountDialog(false);
}

// Removes accounts from the memory table through the grid. The database follows with
// SaveMailSettings at OK, so cancelling the dialog leaves the stored accounts as they are.
void TGlobal_UserEdit_Form::AccountDeleteClick()
{
    // A deleted account is a change of the dialog's that no edit shows.
    if (dxMemAccount->Active() && Global_DBFunctions_Form->DBDeleteFromGrid(GridAccountView, true))
        NoteUserChange(this);
}

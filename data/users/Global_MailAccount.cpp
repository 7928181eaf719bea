/*
 * Builds and runs the modal dialog that edits one mail account row in a data set owned by the
 * caller. EditMailAccount checks the data set; LoadAccount then puts it into insert or edit state,
 * binds every editor to its column and fits the pages to the row's type. After that the bindings
 * link editors and row, while CheckInput and PostRow decide whether the row is accepted and post
 * it. Nothing is committed here, and an exception cancels the pending row. The choice tables feed
 * both the combo boxes and MailAccountChoiceTexts, so the two cannot drift apart.
 */
#include "data/users/Global_MailAccount.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/binding/DBBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

// EditMailAccount hands this pointer to RunDialog, and the destructor sets it back to null so that
// it does not dangle once the dialog is gone.
TGlobal_MailAccount_Form* Global_MailAccount_Form = nullptr;

namespace {

const QString Captio = QStringLiteral("CAPTIO");
// Has to match the stored value of the "Lokal speichern" entry in SentChoices, because
// EditIMASENChange compares the combo box's data with it.
const QString Local = QStringLiteral("Local");

// The stored value and the text shown of a choice.
struct TChoice {
    // Goes into the row and is read as Latin-1, so keep it plain ASCII. Changing one would orphan
    // rows that already hold the old value.
    const char* Value;
    // Decoded as UTF-8, so umlauts are allowed here. It is display text only and may change
    // freely.
    const char* Text;
};

// Shared by all three servers. The table order is the order in the combo boxes, and the TLS
// defaults in NewAccountValues have to be values from this table.
const TChoice TlsChoices[] = {
    {"No", "Ohne"}, {"Explicit", "Explizit"}, {"Implicit", "Implizit"}, {"Require", "Erforderlich"}};
const TChoice SentChoices[] = {
    {"Local", "Lokal speichern"}, {"Copy", "Nach IMAP kopieren"}, {"Move", "Nach IMAP verschieben"}};

// A new account: active, not the default, password saved, login needed,
// POP3. Each server starts with the safest TLS mode it offers on its usual
// port: POP3 and IMAP with TLS from the first byte (995, 993); SMTP on the
// submission port 587 with TLS by command, required ("Require" never goes
// on without TLS where "Explicit" would send login and mail in the clear
// when the server, or someone in between, does not offer TLS).
const std::pair<const char*, QVariant> NewAccountValues[] = {
    {"ISACTI", QStringLiteral("T")},        {"ISDEFA", QStringLiteral("F")},
    {"SAVPAS", QStringLiteral("T")},        {"NEDPAS", QStringLiteral("T")},
    {"SENTYP", QStringLiteral("POP3")},     {"POPPOR", 995},
    {"POPTLS", QStringLiteral("Implicit")}, {"IMAPOR", 993},
    {"IMATLS", QStringLiteral("Implicit")}, {"IMASEN", QStringLiteral("Local")},
    {"SMTPOR", 587},                        {"SMTTLS", QStringLiteral("Require")},
};

// Names the widget after its column, for example "EditPOPPOR" for POPPOR. Works for any widget
// class whose constructor takes just a parent.
template <class Editor>
Editor* MakeEditor(QWidget* parent, const QString& column)
{
    auto* e = new Editor(parent);
    e->setObjectName(QStringLiteral("Edit") + column);
    return e;
}

// Takes the same column name as the editor, so "LabelPOPSER" belongs to "EditPOPSER". The editor
// must already exist because it becomes the label's buddy.
QLabel* MakeLabel(QWidget* parent, const QString& column, const char* caption, QWidget* buddy)
{
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QStringLiteral("Label") + column);
    l->setBuddy(buddy);
    return l;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& column, const char* caption)
{
    auto* c = MakeEditor<QCheckBox>(parent, column);
    c->setText(QString::fromUtf8(caption));
    return c;
}

// The array size is deduced, so a new entry in a choice table needs no change here. The stored
// value is kept as item data beside the text; translating the text therefore leaves what is stored
// untouched.
template <std::size_t N>
QComboBox* MakeChoice(QWidget* parent, const QString& column, const TChoice (&choices)[N])
{
    auto* c = MakeEditor<QComboBox>(parent, column);
    for (const TChoice& choice : choices)
        c->addItem(QString::fromUtf8(choice.Text), QString::fromLatin1(choice.Value));
    return c;
}

QSpinBox* MakePort(QWidget* parent, const QString& column)
{
    auto* s = MakeEditor<QSpinBox>(parent, column);
    // The full range of a 16-bit port number. Without it QSpinBox stops at 99 and could not show
    // 993, 995 or 587.
    s->setRange(0, 65535);
    return s;
}

// A server page: server, port, TLS mode and the note on TLS.
QWidget* MakeServerPage(QWidget* parent, const char* name, QLineEdit* server, QSpinBox* port, QComboBox* tls,
                        const QString& prefix, QGridLayout*& grid)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    // Handed back through the reference so that the caller can add rows of its own below the two
    // made here.
    grid = new QGridLayout(page);
    // The editors are made before their page exists, with the form as a temporary parent; from
    // here on the page owns them.
    server->setParent(page);
    port->setParent(page);
    tls->setParent(page);
    grid->addWidget(MakeLabel(page, prefix + QStringLiteral("SER"), "Server", server), 0, 0);
    // Spans three columns because the next row needs four cells: label, port, label, TLS mode.
    grid->addWidget(server, 0, 1, 1, 3);
    grid->addWidget(MakeLabel(page, prefix + QStringLiteral("POR"), "Port", port), 1, 0);
    grid->addWidget(port, 1, 1);
    grid->addWidget(MakeLabel(page, prefix + QStringLiteral("TLS"), "TLS/SSL *", tls), 1, 2);
    grid->addWidget(tls, 1, 3);
    return page;
}

// Call it last for a page: the note goes into the first row after those already filled. On the
// POP3 page rows 0 and 1 are taken, so it lands in row 2; on the IMAP page rows 0 to 3 are taken,
// so it lands in row 4.
void AddTlsNote(QWidget* page, QGridLayout* grid)
{
    auto* note = new QLabel(QStringLiteral("* Für TLS/SSL muss OpenSSL installiert sein."), page);
    note->setObjectName(page->objectName() + QStringLiteral("Note"));
    grid->addWidget(note, grid->rowCount(), 0, 1, 4);
    // The row count is read again and now includes the note, so the stretch goes to an empty row
    // beneath it and keeps the fields at the top of the page.
    grid->setRowStretch(grid->rowCount(), 1);
}

} // namespace

// Creates the widgets without any data; LoadAccount must run before the dialog is of use, since
// iActiveDataSet is null until then.
TGlobal_MailAccount_Form::TGlobal_MailAccount_Form(QWidget* parent) : TRecordDialog(parent)
{
    setObjectName(QStringLiteral("Global_MailAccount_Form"));
    setWindowTitle(QStringLiteral("E-Mail Konto"));

    GroupGeneral = new QGroupBox(QStringLiteral("Allgemeines"), this);
    GroupGeneral->setObjectName(QStringLiteral("GroupGeneral"));
    EditCAPTIO = MakeEditor<QLineEdit>(GroupGeneral, QStringLiteral("CAPTIO"));
    EditADDRES = MakeEditor<QLineEdit>(GroupGeneral, QStringLiteral("ADDRES"));
    EditISACTI = MakeCheckBox(GroupGeneral, QStringLiteral("ISACTI"), "Aktiv");
    EditISDEFA = MakeCheckBox(GroupGeneral, QStringLiteral("ISDEFA"), "Standard");
    auto* general = new QGridLayout(GroupGeneral);
    general->addWidget(MakeLabel(GroupGeneral, QStringLiteral("CAPTIO"), "Bezeichnung", EditCAPTIO), 0, 0);
    general->addWidget(EditCAPTIO, 0, 1, 1, 2);
    general->addWidget(MakeLabel(GroupGeneral, QStringLiteral("ADDRES"), "E-Mail Adresse", EditADDRES), 1, 0);
    general->addWidget(EditADDRES, 1, 1, 1, 2);
    general->addWidget(EditISACTI, 2, 1);
    general->addWidget(EditISDEFA, 2, 2);

    GroupLogin = new QGroupBox(QStringLiteral("Anmeldung"), this);
    GroupLogin->setObjectName(QStringLiteral("GroupLogin"));
    EditUSRNAM = MakeEditor<QLineEdit>(GroupLogin, QStringLiteral("USRNAM"));
    EditPASWRD = MakeEditor<QLineEdit>(GroupLogin, QStringLiteral("PASWRD"));
    // Never in the clear; a password edit also refuses copying its text.
    EditPASWRD->setEchoMode(QLineEdit::Password);
    EditSAVPAS = MakeCheckBox(GroupLogin, QStringLiteral("SAVPAS"), "Passwort speichern");
    EditNEDPAS = MakeCheckBox(GroupLogin, QStringLiteral("NEDPAS"), "Anmeldung notwendig");
    auto* login = new QGridLayout(GroupLogin);
    login->addWidget(MakeLabel(GroupLogin, QStringLiteral("USRNAM"), "Konto", EditUSRNAM), 0, 0);
    login->addWidget(EditUSRNAM, 0, 1, 1, 2);
    login->addWidget(MakeLabel(GroupLogin, QStringLiteral("PASWRD"), "Passwort", EditPASWRD), 1, 0);
    login->addWidget(EditPASWRD, 1, 1, 1, 2);
    login->addWidget(EditSAVPAS, 2, 1);
    login->addWidget(EditNEDPAS, 2, 2);

    GroupAccount = new QGroupBox(QStringLiteral("Konto"), this);
    GroupAccount->setObjectName(QStringLiteral("GroupAccount"));
    EditSENTYP = MakeEditor<QComboBox>(GroupAccount, QStringLiteral("SENTYP"));
    for (const char* type : {"POP3", "IMAP"})
        EditSENTYP->addItem(QString::fromLatin1(type), QString::fromLatin1(type));
    PageControl = new QTabWidget(GroupAccount);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Reused for each page in turn: after every MakeServerPage call it points to the grid of the
    // page just made, so extra rows must be added before the next call.
    QGridLayout* grid = nullptr;
    EditPOPSER = MakeEditor<QLineEdit>(this, QStringLiteral("POPSER"));
    EditPOPPOR = MakePort(this, QStringLiteral("POPPOR"));
    EditPOPTLS = MakeChoice(this, QStringLiteral("POPTLS"), TlsChoices);
    TabPOP3 = MakeServerPage(PageControl, "TabPOP3", EditPOPSER, EditPOPPOR, EditPOPTLS, QStringLiteral("POP"), grid);
    AddTlsNote(TabPOP3, grid);
    EditIMASER = MakeEditor<QLineEdit>(this, QStringLiteral("IMASER"));
    EditIMAPOR = MakePort(this, QStringLiteral("IMAPOR"));
    EditIMATLS = MakeChoice(this, QStringLiteral("IMATLS"), TlsChoices);
    TabIMAP = MakeServerPage(PageControl, "TabIMAP", EditIMASER, EditIMAPOR, EditIMATLS, QStringLiteral("IMA"), grid);
    // These two editors can have the page as parent from the start, because it exists by now. They
    // fill rows 2 and 3, below the server rows.
    EditIMASEN = MakeChoice(TabIMAP, QStringLiteral("IMASEN"), SentChoices);
    EditIMAPAT = MakeEditor<QLineEdit>(TabIMAP, QStringLiteral("IMAPAT"));
    LabelIMAPAT = MakeLabel(TabIMAP, QStringLiteral("IMAPAT"), "Gesendet Ordner", EditIMAPAT);
    grid->addWidget(MakeLabel(TabIMAP, QStringLiteral("IMASEN"), "Nach senden", EditIMASEN), 2, 0);
    grid->addWidget(EditIMASEN, 2, 1, 1, 3);
    grid->addWidget(LabelIMAPAT, 3, 0);
    grid->addWidget(EditIMAPAT, 3, 1, 1, 3);
    AddTlsNote(TabIMAP, grid);
    EditSMTSER = MakeEditor<QLineEdit>(this, QStringLiteral("SMTSER"));
    EditSMTPOR = MakePort(this, QStringLiteral("SMTPOR"));
    EditSMTTLS = MakeChoice(this, QStringLiteral("SMTTLS"), TlsChoices);
    TabSMTP = MakeServerPage(PageControl, "TabSMTP", EditSMTSER, EditSMTPOR, EditSMTTLS, QStringLiteral("SMT"), grid);
    AddTlsNote(TabSMTP, grid);
    PageControl->addTab(TabPOP3, QStringLiteral("POP3 (Posteingang)"));
    PageControl->addTab(TabIMAP, QStringLiteral("IMAP (Posteingang)"));
    PageControl->addTab(TabSMTP, QStringLiteral("SMTP (Postausgang)"));
    auto* account = new QGridLayout(GroupAccount);
    account->addWidget(MakeLabel(GroupAccount, QStringLiteral("SENTYP"), "Typ", EditSENTYP), 0, 0);
    account->addWidget(EditSENTYP, 0, 1);
    account->setColumnStretch(2, 1);
    account->addWidget(PageControl, 1, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupGeneral);
    layout->addWidget(GroupLogin);
    layout->addWidget(GroupAccount, 1);
    layout->addLayout(ButtonRow());

    // Runs once every widget exists, since styling and translation work on the finished form.
    FormCreate();
    // Measured after translation, because translated captions change the size needed. The width is
    // at least 420 and the height is left as it is: a hint of 380 x 500 becomes 420 x 500.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

TGlobal_MailAccount_Form::~TGlobal_MailAccount_Form()
{
    // Clears the global pointer only if it refers to this dialog, so that destroying another
    // instance leaves it alone.
    if (Global_MailAccount_Form == this)
        Global_MailAccount_Form = nullptr;
}

void TGlobal_MailAccount_Form::FormCreate()
{
    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentIndex(0);
    // The types are protocol names; the group frames are translated here, the
    // walk leaves plain frames alone.
    TranslateFormExcept(this, {EditSENTYP});
    for (QGroupBox* group : {GroupGeneral, GroupLogin, GroupAccount})
        group->setTitle(TranslateText(group->title()));
}

// The data set must already be in insert or edit state. Columns missing from the table, such as
// the server names and the login, are not touched.
void TGlobal_MailAccount_Form::SetNewAccountDefaults(TDataSet* iDataSet)
{
    for (const auto& [field, value] : NewAccountValues)
        iDataSet->FieldByName(QString::fromLatin1(field))->SetValue(value);
}

// The order matters: the row is opened and given its defaults first, then the editors are bound to
// it, and last the pages and the folder field are set from the loaded values.
void TGlobal_MailAccount_Form::LoadAccount(TDataSource* iDataSource, bool iDoInsert)
{
    SetRecord(iDataSource);
    iActiveDataSet = iDataSource->DataSet();
    if (iDoInsert) {
        iActiveDataSet->Append();
        SetNewAccountDefaults(iActiveDataSet);
    } else {
        iActiveDataSet->Edit();
        BitBtnCancel->hide();
    }
    // The row is posted by OK only, never by the save-on-change message.
    const std::pair<QWidget*, const char*> editors[] = {
        {EditCAPTIO, "CAPTIO"}, {EditADDRES, "ADDRES"}, {EditISACTI, "ISACTI"}, {EditISDEFA, "ISDEFA"},
        {EditUSRNAM, "USRNAM"}, {EditPASWRD, "PASWRD"}, {EditSAVPAS, "SAVPAS"}, {EditNEDPAS, "NEDPAS"},
        {EditSENTYP, "SENTYP"}, {EditPOPSER, "POPSER"}, {EditPOPPOR, "POPPOR"}, {EditPOPTLS, "POPTLS"},
        {EditIMASER, "IMASER"}, {EditIMAPOR, "IMAPOR"}, {EditIMATLS, "IMATLS"}, {EditIMASEN, "IMASEN"},
        {EditIMAPAT, "IMAPAT"}, {EditSMTSER, "SMTSER"}, {EditSMTPOR, "SMTPOR"}, {EditSMTTLS, "SMTTLS"}};
    for (const auto& [editor, field] : editors)
        BindEditor(editor, QString::fromLatin1(field));
    // Connected after the loop, since the binding looked up here belongs to an editor that
    // BindEditor has just bound.
    connect(TDBBinding::Of(EditSENTYP), &TDBBinding::EditValueChanged, this,
            Guarded([this] { EditSENTYPChange(); }));
    connect(TDBBinding::Of(EditIMASEN), &TDBBinding::EditValueChanged, this,
            Guarded([this] { EditIMASENChange(); }));
    // Takes the type from the row itself. With a value other than "POP3" or "IMAP" no page is
    // hidden and both incoming pages stay visible.
    UpdateSENTYP(iActiveDataSet->FieldByName(QStringLiteral("SENTYP"))->AsString());
    // Reads the combo box rather than the row, so it has to follow the binding of EditIMASEN.
    EditIMASENChange();
    EditCAPTIO->setFocus();
}

void TGlobal_MailAccount_Form::UpdateSENTYP(const QString& iSENTYP)
{
    const int pop3 = PageControl->indexOf(TabPOP3);
    const int imap = PageControl->indexOf(TabIMAP);
    if (iSENTYP == QLatin1String("POP3")) {
        // Show, select, then hide. If the current page were hidden first, the tab widget would
        // pick a page by itself, which could be the SMTP page.
        PageControl->setTabVisible(pop3, true);
        PageControl->setCurrentIndex(pop3);
        PageControl->setTabVisible(imap, false);
    } else if (iSENTYP == QLatin1String("IMAP")) {
        PageControl->setTabVisible(imap, true);
        PageControl->setCurrentIndex(imap);
        PageControl->setTabVisible(pop3, false);
    }
}

void TGlobal_MailAccount_Form::EditSENTYPChange()
{
    const QString type = EditSENTYP->currentData().toString();
    // Without a selected item the data is empty; the pages then stay as they were.
    if (!type.isEmpty())
        UpdateSENTYP(type);
}

void TGlobal_MailAccount_Form::EditIMASENChange()
{
    // Without a selected item the data is empty and so differs from "Local", which leaves the
    // folder enabled. Disabling the field does not clear its text.
    const bool local = EditIMASEN->currentData().toString() == Local;
    LabelIMAPAT->setEnabled(!local);
    EditIMAPAT->setEnabled(!local);
}

bool TGlobal_MailAccount_Form::CheckInput()
{
    // Checks the field of the row, not the editor, so it sees what the binding has written. Blanks
    // are trimmed first: a caption of three spaces is refused like an empty one.
    if (!iActiveDataSet->FieldByName(Captio)->AsString().trimmed().isEmpty())
        return true;
    ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
    EditCAPTIO->setFocus();
    return false;
}

// A row that is not being edited needs no Post and counts as success. An exception from Post is
// not caught here.
bool TGlobal_MailAccount_Form::PostRow()
{
    // The accounts are written to the database by the user editor.
    if (iActiveDataSet->Editing())
        iActiveDataSet->Post();
    return true;
}

bool EditMailAccount(TDataSource* iDataSource, bool iDoInsert)
{
    TDataSet* ds = iDataSource ? iDataSource->DataSet() : nullptr;
    // A new account may go into an empty data set, while a change needs a row. In the refused
    // cases no dialog is made and the result is false.
    if (!ds || !ds->Active() || (!iDoInsert && ds->IsEmpty()))
        return false;
    try {
        RunDialog(Global_MailAccount_Form, QApplication::activeWindow(),
                  [&](TGlobal_MailAccount_Form& form) { form.LoadAccount(iDataSource, iDoInsert); });
    } catch (...) {
        // Takes back the unfinished insert or edit, so that the caller's data set is not left in
        // that state when the error reaches him.
        if (ds->Editing())
            ds->Cancel();
        throw;
    }
    // A result shared by all dialogs, so it is read directly after RunDialog, before another
    // dialog can overwrite it.
    return LastDialogResult == DialogResult::OK;
}

// The texts come in table order. "IMASEN" gives three pairs, beginning with "Local" and "Lokal
// speichern"; "SENTYP" gives an empty list, as its values are their own texts.
QList<std::pair<QString, QString>> MailAccountChoiceTexts(const QString& iColumn)
{
    QList<std::pair<QString, QString>> texts;
    // Generic because the two tables are arrays of different length and therefore of different
    // types; the reference keeps the length that the loop needs.
    const auto add = [&texts](const auto& iChoices) {
        for (const TChoice& choice : iChoices)
            texts.append({QString::fromLatin1(choice.Value), QString::fromUtf8(choice.Text)});
    };
    if (iColumn == QLatin1String("POPTLS") || iColumn == QLatin1String("IMATLS") || iColumn == QLatin1String("SMTTLS"))
        add(TlsChoices);
    else if (iColumn == QLatin1String("IMASEN"))
        add(SentChoices);
    return texts;
}

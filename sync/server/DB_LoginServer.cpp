/*
 * Shows the login to the server and the choice of the target tenant. LoadServer fills the fields
 * from the stored settings, ReadInput carries them back into ServerConnector, and Login hands over
 * to DB_InterbaseServer_Form, whose tenant table feeds the grid. Grid and table follow each
 * other's current row, because the table's row is what gets stored as the choice. Closing in
 * whatever way ends in done, which saves the settings and the tenant but leaves an open connection
 * open.
 */
#include "sync/server/DB_LoginServer.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/connection/Global_IBServer.h"
#include "data/connection/Global_IBSettings.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBQuery.h"
#include "sync/server/DB_InterbaseServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TDB_LoginServer_Form* DB_LoginServer_Form = nullptr;

namespace {

QLabel* GroupHeading(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QFrame* GroupLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Builds the widgets first, then connects the signals, then translates. The data module should
// exist beforehand: without it the grid gets no data source and does not follow the tenant table.
TDB_LoginServer_Form::TDB_LoginServer_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("DB_LoginServer_Form"));
    setWindowTitle(QStringLiteral("Interbase/Firebird Login"));
    auto* main = new QVBoxLayout(this);

    LabelNamePass = GroupHeading("LabelNamePass", "Name und Passwort", this);
    main->addWidget(LabelNamePass);
    main->addWidget(GroupLine(this));
    auto* names = new QFormLayout;
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    CheckSavePass = new QCheckBox(QStringLiteral("Passwort speichern"), this);
    CheckSavePass->setObjectName(QStringLiteral("CheckSavePass"));
    names->addRow(new QLabel(QStringLiteral("Name"), this), EditUser);
    names->addRow(new QLabel(QStringLiteral("Passwort"), this), EditPass);
    names->addRow(QString(), CheckSavePass);
    main->addLayout(names);

    LabelDatabase = GroupHeading("LabelDatabase", "Verbindung", this);
    main->addWidget(LabelDatabase);
    main->addWidget(GroupLine(this));
    auto* connection = new QFormLayout;
    EditProtocol = new QComboBox(this);
    EditProtocol->setObjectName(QStringLiteral("EditProtocol"));
    EditProtocol->addItems(TGlobal_IBServer_Form::Protocols());
    EditServer = new QLineEdit(this);
    EditServer->setObjectName(QStringLiteral("EditServer"));
    EditDatabase = new QLineEdit(this);
    EditDatabase->setObjectName(QStringLiteral("EditDatabase"));
    EditDatabaseButton = new QToolButton(this);
    EditDatabaseButton->setObjectName(QStringLiteral("EditDatabaseButton"));
    EditDatabaseButton->setText(QStringLiteral("…"));
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(EditDatabase, 1);
    databaseRow->addWidget(EditDatabaseButton);
    connection->addRow(new QLabel(QStringLiteral("Protokoll"), this), EditProtocol);
    connection->addRow(new QLabel(QStringLiteral("Server"), this), EditServer);
    connection->addRow(new QLabel(QStringLiteral("Datenbank"), this), databaseRow);
    main->addLayout(connection);

    LabelMANDAT = GroupHeading("LabelMANDAT", "Ziel-Mandant", this);
    main->addWidget(LabelMANDAT);
    main->addWidget(GroupLine(this));
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TDataSetModel(Grid1);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    if (DB_InterbaseServer_Form)
        Grid1View->SetDataSource(DB_InterbaseServer_Form->T_ST00001Server_Data);
    Grid1View->SetColumns(QStringList{QStringLiteral("MDTEXT")});
    Grid1->setModel(Grid1View);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setShowGrid(false);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setMinimumHeight(120);
    main->addWidget(Grid1, 1);

    ButtonLoginLogout = new QPushButton(QStringLiteral("Anmelden"), this);
    ButtonLoginLogout->setObjectName(QStringLiteral("ButtonLoginLogout"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonLoginLogout);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);
    resize(qMax(400, sizeHint().width()), qMax(460, sizeHint().height()));

    connect(ButtonLoginLogout, &QPushButton::clicked, this, Guarded(this, &TDB_LoginServer_Form::ButtonLoginLogoutClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(EditDatabaseButton, &QToolButton::clicked, this, Guarded(this, &TDB_LoginServer_Form::EditDatabaseButtonClick));
    connect(EditProtocol, &QComboBox::currentTextChanged, this, [this] { FollowProtocol(); });
    // Has to come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, Guarded([this] { TableRowFromGrid(); }));
    if (DB_InterbaseServer_Form) {
        IBTable* tenants = DB_InterbaseServer_Form->T_ST00001Server;
        // The way back from the table to the grid. Together with the connection above this forms a
        // circle, which ends because both FocusCurrentRow and TableRowFromGrid act only when the
        // rows differ.
        connect(tenants, &TDataSet::currentChanged, this, [this] { FocusCurrentRow(); });
        connect(tenants, &TDataSet::dataReset, this, [this] { FocusCurrentRow(); });
    }

    // FormCreate: style, the tenants' column caption, translation (the
    // protocol names stay as they are).
    TGlobal_Layout_Form::SetFormStyle(this);
    // The protocol is compared by its text ("Local" in FollowProtocol and EditDatabaseButtonClick)
    // and goes into ServerConnector as it is shown, so a translated entry would no longer be
    // recognised.
    TranslateFormExcept(this, {EditProtocol});
    // The list got its first entry before the signal was connected, so the fields have to be
    // matched to it once by hand.
    FollowProtocol();
}

// Clears the global only if it stands for this dialog, so another instance stays reachable.
TDB_LoginServer_Form::~TDB_LoginServer_Form()
{
    if (DB_LoginServer_Form == this)
        DB_LoginServer_Form = nullptr;
}

// Fills the dialog from the stored settings, which are loaded into iConnection. ReadInput and done
// work on ServerConnector, whichever connection was passed here. The focus goes to the name when
// it is empty and to the password otherwise.
void TDB_LoginServer_Form::LoadServer(TIBConnector& iConnection)
{
    TIBConnector& c = iConnection;
    LoadConnectionSettings(c);
    EditUser->setText(c.User);
    EditPass->setText(c.Pass);
    // A stored protocol in another spelling is none of the list's.
    EditProtocol->setCurrentText(TGlobal_IBServer_Form::Protocols().contains(c.Protocol) ? c.Protocol
                                                                                        : QStringLiteral("Local"));
    EditServer->setText(c.Server);
    EditDatabase->setText(c.DatabaseName);
    CheckSavePass->setChecked(c.SavePass);
    FollowProtocol();
    if (ServerSync::ServerConnected() && DB_InterbaseServer_Form) {
        // Still logged in from before: the tenants as they are.
        DB_InterbaseServer_Form->OpenTables();
        // Needs the table that OpenTables has just opened, and replaces the first row on which
        // that call leaves it.
        DB_InterbaseServer_Form->LocateStoredTenant();
    }
    UpdateButton();
    (EditUser->text().isEmpty() ? EditUser : EditPass)->setFocus();
}

// A local database needs no server name and can be picked as a file. With another protocol the
// server field is enabled and the file button disappears, since the path then belongs to the
// server's machine.
void TDB_LoginServer_Form::FollowProtocol()
{
    const bool local = EditProtocol->currentText() == QLatin1String("Local");
    EditServer->setEnabled(!local);
    EditDatabaseButton->setVisible(local);
}

// Goes by the connection itself and not by the outcome of a click, so after a failed login the
// button still offers to log in.
void TDB_LoginServer_Form::UpdateButton()
{
    ButtonLoginLogout->setText(TranslateText(ServerSync::ServerConnected() ? QStringLiteral("Abmelden")
                                                                           : QStringLiteral("Anmelden")));
}

// The name is trimmed and upper-cased (" sysdba " becomes "SYSDBA"), server and database are
// trimmed. The password is taken exactly as typed, as blanks and case may be part of it.
void TDB_LoginServer_Form::ReadInput()
{
    TIBConnector& c = ServerConnector;
    c.User = EditUser->text().trimmed().toUpper();
    c.Pass = EditPass->text();
    c.Protocol = EditProtocol->currentText();
    c.Server = EditServer->text().trimmed();
    c.DatabaseName = EditDatabase->text().trimmed();
    c.SavePass = CheckSavePass->isChecked();
}

// ReadInput has to run first, because ConnectServer takes user, protocol, server and database from
// ServerConnector; only the password is passed along. After a failure the message carries the
// reason that ConnectServer returned, and the tenants are not opened.
bool TDB_LoginServer_Form::Login()
{
    ReadInput();
    QString error;
    // The password framed as for the main login (the installation's prefix
    // and suffix; SYSDBA's as typed).
    if (!DB_InterbaseServer_Form->ConnectServer(ServerPassword(ServerConnector.User, ServerConnector.Pass), &error)) {
        ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zum Server ist ein Fehler aufgetreten."))
                    + QStringLiteral("\r\n\r\n") + error);
        return false;
    }
    // The order matters: the tenants must be open before the stored one can be located, and the
    // grid is set last, to the row found.
    DB_InterbaseServer_Form->OpenTables();
    DB_InterbaseServer_Form->LocateStoredTenant();
    FocusCurrentRow();
    Grid1->setFocus();
    return true;
}

void TDB_LoginServer_Form::Logout()
{
    // Stored while the connection is still open, as the choice is read from the table's current
    // row. After the logout the ServerMANDAT globals keep this tenant until the dialog closes:
    // done then stores again without a connection, which sets them to -1, while the number in the
    // settings remains.
    DB_InterbaseServer_Form->StoreServerChoice();
    DB_InterbaseServer_Form->LocateStoredTenant();
    DB_InterbaseServer_Form->DisconnectServer();
}

// One button for both directions. The result of Login is not needed here: it has shown its own
// message, and UpdateButton asks for the state of the connection.
void TDB_LoginServer_Form::ButtonLoginLogoutClick()
{
    if (ServerSync::ServerConnected())
        Logout();
    else
        Login();
    UpdateButton();
}

void TDB_LoginServer_Form::EditDatabaseButtonClick()
{
    if (EditProtocol->currentText() != QLatin1String("Local"))
        return;
    // The endings are listed in both spellings for file systems that tell upper from lower case. A
    // cancelled dialog returns an empty name, and the field keeps its text.
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), EditDatabase->text(),
        TranslateText(QStringLiteral("Datenbank")) + QStringLiteral("  (*.ib *.gdb *.fb *.IB *.GDB *.FB);;")
            + TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
    if (!file.isEmpty())
        EditDatabase->setText(file);
}

// Carries the table's current row to the grid. A closed table counts as row -1; that, or a row the
// grid's model does not hold, leaves the selection as it is.
void TDB_LoginServer_Form::FocusCurrentRow()
{
    if (!DB_InterbaseServer_Form)
        return;
    IBTable* tenants = DB_InterbaseServer_Form->T_ST00001Server;
    const int row = tenants->Active() ? tenants->CurrentRow() : -1;
    if (row < 0 || row >= Grid1View->rowCount())
        return;
    // The comparison stops the echo: a click on row 3 moves the table to row 3, and when the table
    // reports that, the grid is already there.
    if (Grid1->currentIndex().row() != row)
        Grid1->setCurrentIndex(Grid1View->index(row, 0));
}

// Carries the grid's current row to the table, so that StoreServerChoice finds the tenant the user
// clicked. Without a valid index, as in an empty grid, the table stays where it is.
void TDB_LoginServer_Form::TableRowFromGrid()
{
    IBTable* tenants = DB_InterbaseServer_Form->T_ST00001Server;
    const QModelIndex index = Grid1->currentIndex();
    if (tenants->Active() && index.isValid() && index.row() != tenants->CurrentRow())
        tenants->SetCurrentRow(index.row());
}

// QDialog leads both accept and reject here, so the close button, Escape and F8 save as well;
// there is no way to leave that discards the input. The flag makes sure that a further call does
// not save or show the message a second time.
void TDB_LoginServer_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        // Closing: the input and the stored settings (a saved password in the
        // secret store only), then the choice of the tenant.
        hide();
        // Must come before the saving, which writes what ServerConnector holds; without it,
        // changes made since the last login attempt would be lost.
        ReadInput();
        QString error;
        SecretStore::TFailure failure = SecretStore::TFailure::None;
        if (!SaveConnectionSettings(ServerConnector, &error, &failure))
            ShowMessage(ConnectionPasswordNotStoredText(failure));
        // Reads the tenant table's current row. Without a connection it sets the globals to "no
        // tenant", which is how the exchange sees that no target was chosen.
        DB_InterbaseServer_Form->StoreServerChoice();
    }
    TDialogForm::done(result);
}

void TDB_LoginServer_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter logs in but never logs out: once connected the key is swallowed. It does not reach
        // QDialog in either case, whose own handling would press a default button.
        if (!ServerSync::ServerConnected())
            ButtonLoginLogout->click();
        return;
    default:
        break;
    }
    TDialogForm::keyPressEvent(event);
}

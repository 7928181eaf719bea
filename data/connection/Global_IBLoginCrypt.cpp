#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Installation.h"
#include "core/language/Translation.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/DB_Upgrade.h"
#include "data/connection/Global_IBServer.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

const QString DatabaseBaseName = QStringLiteral("kelmar_cm");
TGlobal_IBLoginCrypt_Form* Global_IBLoginCrypt_Form = nullptr;

QString SingleUserDatabaseName()
{
    const QString programData = ProgramFolder + QStringLiteral("/Data/") + DatabaseBaseName;
    QString name = programData + QStringLiteral(".IB");
    const QString dataBase = DataFolder + QLatin1Char('/') + DatabaseBaseName;
    const QStringList candidates = {dataBase + QStringLiteral(".FB"), dataBase + QStringLiteral(".IB"),
                                    programData + QStringLiteral(".FB"), programData + QStringLiteral(".IB")};
    bool found = false;
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate)) {
            name = candidate;
            found = true;
        }
    }
    // No file: the one an upgrade left something beside (its note, the file
    // of a failed attempt, a copy), so that the start puts the copy back or
    // names what lies there, under the name the database had.
    if (!found)
        for (const QString& candidate : candidates)
            if (UpgradeLeftovers(candidate))
                name = candidate;
    return name;
}

QString ConnectionString(const TIBConnector& c)
{
    const QString p = c.Protocol.toLower();
    if (p == QLatin1String("local"))
        return c.DatabaseName;
    if (p == QLatin1String("tcp/ip"))
        return c.Server + QLatin1Char(':') + c.DatabaseName;
    if (p == QLatin1String("netbeui"))
        return QStringLiteral("\\\\") + c.Server + QLatin1Char('\\') + c.DatabaseName;
    if (p == QLatin1String("spx"))
        return c.Server + QLatin1Char('@') + c.DatabaseName;
    return c.Database ? c.Database->DatabaseName : QString();
}

QString ServerPassword(const QString& user, const QString& typed)
{
    if (user == QLatin1String("SYSDBA"))
        return typed;
    return InstallationPasswordPrefix() + typed + InstallationPasswordSuffix();
}

QString ConnectionErrorText(const EIBError& e, const TIBConnector& c)
{
    using namespace IBCodes;
    const bool local = c.Protocol.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0;
    if (e.HasCode(AlreadyOpened) || e.HasCode(FileInUse))
        return TranslateText(QStringLiteral("Die Datenbank wird gerade von einem anderen Programm benutzt. "
                                            "Bitte beenden Sie das andere Programm und versuchen Sie es erneut."));
    if (local && !QFile::exists(c.DatabaseName))
        return MissingDatabaseText(c.DatabaseName);
    if (e.HasCode(IoOpenError) || e.HasCode(IoAccessError))
        return FormatText(TranslateText(QStringLiteral("Die Datenbankdatei \"%s\" kann nicht geöffnet werden.")),
                          {c.DatabaseName});
    if (e.HasCode(BadDbFormat) || e.HasCode(DbCorrupt) || e.HasCode(IoError))
        return FormatText(TranslateText(QStringLiteral("Die Datenbankdatei \"%s\" ist beschädigt oder unvollständig.")),
                          {c.DatabaseName});
    return e.UserMessage();
}

QString LoginDatabaseText(const TIBConnector& c)
{
    const bool singleUser = ConnectionMode == QLatin1String("SingleUser");
    const QString file = singleUser ? SingleUserDatabaseName() : c.DatabaseName;
    if (file.trimmed().isEmpty())
        return TranslateText(QStringLiteral("keine gewählt"));
    if (singleUser || c.Protocol.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0)
        return FormatText(TranslateText(QStringLiteral("%s auf diesem Arbeitsplatz")), {file});
    return FormatText(TranslateText(QStringLiteral("%s auf dem Server %s")), {file, c.Server});
}

bool OpensSingleUserFile(const TIBConnector& c)
{
    if (ConnectionMode == QLatin1String("SingleUser")
        || c.Protocol.compare(QStringLiteral("Local"), Qt::CaseInsensitive) != 0 || c.DatabaseName.trimmed().isEmpty())
        return false;
    const QFileInfo stored(c.DatabaseName);
    const QFileInfo single(SingleUserDatabaseName());
    return stored == single
           || (stored.exists() && stored.canonicalFilePath() == single.canonicalFilePath());
}

namespace {

// The single-user login's name; its password is the installation's.
const QString SingleUserName = QStringLiteral("SYSDBA");

// The name and parameters of the login's connection db for the connector c
// (its user; single-user mode takes the installation's file) and the server
// password. False, with the reason in error, for a protocol this system
// cannot speak.
bool SetUpConnection(TIBConnector& c, IBDatabase* db, const QString& iPassword, QString* error)
{
    db->Params.clear();
    db->Params.insert(QStringLiteral("user_name"), c.User);
    db->Params.insert(QStringLiteral("password"), iPassword);
    // The database and its text columns are UTF8; lengths count characters.
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    if (ConnectionMode == QLatin1String("SingleUser")) {
        c.Protocol = QStringLiteral("Local");
        c.Server.clear();
        c.DatabaseName = SingleUserDatabaseName();
        if (OperatingSystemName() == QLatin1String("Unknown")) {
            c.Server = QStringLiteral("localhost");
            c.Protocol = QStringLiteral("TCP/IP");
        }
    }
    const QString p = c.Protocol.toLower();
    if (p == QLatin1String("netbeui") || p == QLatin1String("spx")) {
        // Kept in the list for stored settings; this system has no such network.
        if (error)
            *error = FormatText(TranslateText(QStringLiteral("Das Protokoll %s ist auf diesem System nicht verfügbar.")),
                                {c.Protocol});
        return false;
    }
    db->DatabaseName = ConnectionString(c);
    db->SQLDialect = 3;
    return true;
}

} // namespace

void OpenSingleUserDatabaseAhead()
{
    if (ConnectionMode != QLatin1String("SingleUser"))
        return;
    IBDatabase db;
    TIBConnector c;
    c.Database = &db;
    c.User = SingleUserName;
    if (SetUpConnection(c, &db, ServerPassword(c.User, InstallationAdminPassword()), nullptr))
        db.OpenAhead();
}

bool ConnectDatabase(const QString& iPassword, QString* error)
{
    TIBConnector& c = MainConnector;
    IBDatabase* db = c.Database;
    db->Close();
    if (!SetUpConnection(c, db, iPassword, error))
        return false;
    // Single-user, a copy that was going back in the place of the file when
    // the program ended goes there first.
    if (ConnectionMode == QLatin1String("SingleUser") && !PutBackMissingDatabase(c.DatabaseName, error))
        return false;
    try {
        db->Open();
        // An import or upgrade that ended before its end left forced writes
        // or indexes off.
        FinishInterruptedWriting(db);
        c.Transaction->StartTransaction();
        // The user administration goes through the same connection: with a
        // server it can be used, with the embedded engine it cannot.
        if (auto* security = qobject_cast<IBSecurityService*>(c.Security)) {
            security->Deactivate();
            security->Database = db;
            security->ServerName = c.Server;
            security->Protocol = c.Protocol;
        }
    } catch (const EIBError& e) {
        if (error)
            *error = ConnectionErrorText(e, c);
        try {
            db->Close();
        } catch (const EIBError&) {
        }
        return false;
    }
    return true;
}

// ------------------------------------------------------------ login window

TGlobal_IBLoginCrypt_Form::TGlobal_IBLoginCrypt_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_IBLoginCrypt_Form"));
    setWindowTitle(QStringLiteral("Interbase/Firebird Login"));
    LabelDatabase = new QLabel(QStringLiteral("Datenbank"), this);
    // Which database the login opens: the file of this workplace or the
    // server's, so that a stored connection never opens another one unseen.
    LabelDatabaseName = new QLabel(this);
    LabelDatabaseName->setObjectName(QStringLiteral("LabelDatabaseName"));
    LabelDatabaseName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelUser = new QLabel(QStringLiteral("Name"), this);
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    LabelPass = new QLabel(QStringLiteral("Passwort"), this);
    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    EditPass->setMaxLength(20);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    ButtonServer = new QPushButton(QStringLiteral("Server"), this);
    ButtonServer->setObjectName(QStringLiteral("ButtonServer"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelDatabase, 0, 0);
    grid->addWidget(LabelDatabaseName, 0, 1);
    grid->addWidget(LabelUser, 1, 0);
    grid->addWidget(EditUser, 1, 1);
    grid->addWidget(LabelPass, 2, 0);
    grid->addWidget(EditPass, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonServer);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBLoginCrypt_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBLoginCrypt_Form::BitBtnCancelClick));
    connect(ButtonServer, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBLoginCrypt_Form::ButtonServerClick));

    // FormCreate
    ShowLoginValues();
    QuitRequested = false;
    TGlobal_Layout_Form::SetFormStyle(this);
    // The database's name is no text of the program.
    TranslateFormExcept(this, {LabelDatabaseName});
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void TGlobal_IBLoginCrypt_Form::LoadLogin(bool iDoLogin)
{
    if (ConnectionMode == QLatin1String("SingleUser")) {
        EditUser->setText(SingleUserName);
        EditPass->setText(InstallationAdminPassword());
        BitBtnOKClick();
    } else if (iDoLogin) {
        BitBtnOKClick();
    } else {
        exec();
    }
}

void TGlobal_IBLoginCrypt_Form::ShowLoginValues()
{
    EditUser->setText(MainConnector.User);
    EditPass->setText(MainConnector.Pass);
    LabelDatabaseName->setText(LoginDatabaseText(MainConnector));
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    if (EditUser->text().isEmpty())
        setTabOrder(EditUser, EditPass);
    else
        setTabOrder(EditPass, EditUser);
    (EditUser->text().isEmpty() ? EditUser : EditPass)->setFocus();
}

void TGlobal_IBLoginCrypt_Form::ReadLoginInput()
{
    MainConnector.User = EditUser->text().toUpper();
    MainConnector.Pass = EditPass->text();
    iPassword = ServerPassword(MainConnector.User, MainConnector.Pass);
}

bool TGlobal_IBLoginCrypt_Form::ConnectDatabase()
{
    // Set up for several users, the login opens the server's database: the
    // single-user file of this workplace that a single-user run stored only
    // where the user chose it in the server dialog.
    if (!m_connectionChosen && OpensSingleUserFile(MainConnector)) {
        ShowMessage(FormatText(
            TranslateText(QStringLiteral("Dieses Programm ist für mehrere Benutzer eingerichtet, gespeichert ist "
                                         "aber die Datenbank des Einzelplatzbetriebs auf diesem Arbeitsplatz "
                                         "(\"%s\"). Bitte wählen Sie mit \"Server\" die Datenbank auf dem Server; "
                                         "soll es doch diese Datei sein, bestätigen Sie sie dort.")),
            {MainConnector.DatabaseName}));
        return false;
    }
    QString error;
    if (::ConnectDatabase(iPassword, &error))
        return true;
    ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zur Datenbank ist ein Fehler aufgetreten."))
                + QStringLiteral("\r\n\r\n") + error);
    return false;
}

void TGlobal_IBLoginCrypt_Form::BitBtnOKClick()
{
    ReadLoginInput();
    if (ConnectDatabase()) {
        LastDialogResult = DialogResult::OK;
        if (isVisible())
            accept();
        return;
    }
    // Multi-user: the never shown window lets the user correct the values.
    // Single-user has nothing to correct (name and password are the
    // installation's): the message said why, and the program ends.
    if (!isVisible() && ConnectionMode != QLatin1String("SingleUser"))
        exec();
}

void TGlobal_IBLoginCrypt_Form::BitBtnCancelClick() { reject(); }

void TGlobal_IBLoginCrypt_Form::reject()
{
    if (LastDialogResult == DialogResult::Cancelled)
        QuitRequested = true;
    TDialogForm::reject();
}

void TGlobal_IBLoginCrypt_Form::closeEvent(QCloseEvent* event)
{
    if (LastDialogResult == DialogResult::Cancelled)
        QuitRequested = true;
    TDialogForm::closeEvent(event);
}

void TGlobal_IBLoginCrypt_Form::ButtonServerClick()
{
    ReadLoginInput();
    TGlobal_IBServer_Form dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        m_connectionChosen = true;
    ShowLoginValues();
}

void TGlobal_IBLoginCrypt_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        BitBtnCancel->click();
        return;
    }
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void LoadLogin()
{
    TGlobal_IBLoginCrypt_Form form;
    Global_IBLoginCrypt_Form = &form;
    form.LoadLogin();
    Global_IBLoginCrypt_Form = nullptr;
    // The start ends by QuitRequested alone: the message loop has not run
    // yet, and an exit asked for now would make every dialog shown after it
    // return at once.
    if (LastDialogResult != DialogResult::OK || !MainConnector.Database->Connected()) {
        QuitRequested = true;
        return;
    }
    // The program does not work on a database below its version: a failed
    // upgrade said why, and the start ends (before its message loop).
    if (!UpgradeMainDatabase()) {
        QuitRequested = true;
        return;
    }
    // New records of the user's last sessions that their editors never
    // confirmed (the program was ended meanwhile) go now.
    try {
        RemoveUnconfirmedRecords(MainConnector.Transaction);
    } catch (const EIBError&) {
        // a database without the marks: nothing to remove
    }
}

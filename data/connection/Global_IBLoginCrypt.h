#pragma once
// Login and connect of the main database: the login window "Interbase/Firebird
// Login" (asks for name and password in multi-user mode, logs in without
// asking in single-user mode) and the routines that open the connection.
#include "platform/forms/Forms.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class EIBError;
struct TIBConnector;

// Base name of the single-user database file (".FB" or ".IB" is appended).
extern const QString DatabaseBaseName;

// The single-user database file: the last existing of the four candidates
// (documents data folder .FB, .IB, program folder Data/ .FB, .IB); the
// program folder's ".IB" name when none exists.
QString SingleUserDatabaseName();

// The connection string of a connector by its protocol: "local" the path,
// "tcp/ip" server:path, "netbeui" \\server\path, "spx" server@path.
QString ConnectionString(const TIBConnector& connector);

// What the user reads when the connection fails: in German for the database
// file that is in use by another program, missing, unreadable, damaged or cut
// short; the server's message for anything else.
QString ConnectionErrorText(const EIBError& error, const TIBConnector& connector);

// Which database the login opens, in words for the login window: the file
// on this workplace (single-user, or the protocol "Local") or the database
// file on the server named.
QString LoginDatabaseText(const TIBConnector& connector);

// Whether the connector, outside single-user mode, opens the single-user
// file of this workplace with the embedded engine: what a single-user run
// stored, which the login of several users does not open unless the user
// chose it in its server dialog.
bool OpensSingleUserFile(const TIBConnector& connector);

// The password the server receives for a typed one: SYSDBA's unchanged,
// every other user's between the installation's prefix and suffix.
QString ServerPassword(const QString& user, const QString& typed);

// Opens MainConnector's connection with the given server password and starts
// its one transaction. On a database error returns false and gives the
// server's message in error; a protocol this system cannot speak is refused
// with a clear message.
bool ConnectDatabase(const QString& iPassword, QString* error);

// Single-user mode: starts the single-user login's attach of the
// installation's database (IBDatabase::OpenAhead) before the start-up, once
// the connection mode is read and the folders are set (InitFolders): the
// embedded engine's first attach takes most of a second, and the start-up
// builds its main window meanwhile. The login takes the connection over;
// an error of the attach shows there as ever. Nothing in multi-user mode.
void OpenSingleUserDatabaseAhead();

class TGlobal_IBLoginCrypt_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_IBLoginCrypt_Form(QWidget* parent = nullptr);

    // The start-up's login (iDoLogin false).
    void LoadLogin(bool iDoLogin = false);
    void ShowLoginValues();
    void ReadLoginInput();
    bool ConnectDatabase();

    void BitBtnOKClick();
    void BitBtnCancelClick();
    void ButtonServerClick();

    QLabel* LabelDatabase;
    QLabel* LabelDatabaseName;
    QLabel* LabelUser;
    QLineEdit* EditUser;
    QLabel* LabelPass;
    QLineEdit* EditPass;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnCancel;
    QPushButton* ButtonServer;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QString iPassword;
    // The connection was chosen (confirmed) in the server dialog.
    bool m_connectionChosen = false;
};

extern TGlobal_IBLoginCrypt_Form* Global_IBLoginCrypt_Form;

// The start-up step: creates the login window and runs LoadLogin; a
// cancelled login sets QuitRequested.
void LoadLogin();

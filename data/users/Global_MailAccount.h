#pragma once
// The mail account dialog "E-Mail Konto": one incoming (POP3 or IMAP) and
// outgoing (SMTP) mail account of a user. It edits a row of the data set
// handed to it (the user editor keeps the accounts in a memory table and
// writes them to T_UR00004 itself) and writes nothing else anywhere; the
// password is shown only as password characters.
//
// Stored values of the choices: "Typ" (SENTYP) "POP3" or "IMAP"; the TLS
// mode of each server (POPTLS, IMATLS, SMTTLS) "No" "Ohne", "Explicit"
// "Explizit" (TLS by command when the server offers it), "Implicit"
// "Implizit" (TLS from the first byte), "Require" "Erforderlich" (TLS by
// command, never without it); "Nach senden" (IMASEN) "Local" "Lokal
// speichern", "Copy" "Nach IMAP kopieren", "Move" "Nach IMAP verschieben".
#include "data/services/RecordDialog.h"

#include <QList>
#include <QString>

#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataSet;
class TDataSource;

class TGlobal_MailAccount_Form : public TRecordDialog {
    Q_OBJECT
public:
    explicit TGlobal_MailAccount_Form(QWidget* parent = nullptr);
    ~TGlobal_MailAccount_Form() override;

    // "Allgemeines"
    QGroupBox* GroupGeneral = nullptr;
    QLineEdit* EditCAPTIO = nullptr;
    QLineEdit* EditADDRES = nullptr;
    QCheckBox* EditISACTI = nullptr;
    QCheckBox* EditISDEFA = nullptr;
    // "Anmeldung"
    QGroupBox* GroupLogin = nullptr;
    QLineEdit* EditUSRNAM = nullptr;
    QLineEdit* EditPASWRD = nullptr;
    QCheckBox* EditSAVPAS = nullptr;
    QCheckBox* EditNEDPAS = nullptr;
    // "Konto": the type and one page per server
    QGroupBox* GroupAccount = nullptr;
    QComboBox* EditSENTYP = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabPOP3 = nullptr;
    QWidget* TabIMAP = nullptr;
    QWidget* TabSMTP = nullptr;
    QLineEdit* EditPOPSER = nullptr;
    QSpinBox* EditPOPPOR = nullptr;
    QComboBox* EditPOPTLS = nullptr;
    QLineEdit* EditIMASER = nullptr;
    QSpinBox* EditIMAPOR = nullptr;
    QComboBox* EditIMATLS = nullptr;
    QComboBox* EditIMASEN = nullptr;
    QLabel* LabelIMAPAT = nullptr;
    QLineEdit* EditIMAPAT = nullptr;
    QLineEdit* EditSMTSER = nullptr;
    QSpinBox* EditSMTPOR = nullptr;
    QComboBox* EditSMTTLS = nullptr;

    // With iDoInsert a new row with the defaults of a new account, else the
    // current row is edited and only OK is offered; then the editors are
    // bound to the data source and the pages follow the row's type.
    void LoadAccount(TDataSource* iDataSource, bool iDoInsert);
    // "POP3" shows and selects the POP3 page and hides the IMAP page,
    // "IMAP" the other way round; any other value changes nothing. The
    // SMTP page is always shown.
    void UpdateSENTYP(const QString& iSENTYP);

    void FormCreate();
    void EditSENTYPChange();
    // "Gesendet Ordner" is enabled for every choice but "Lokal speichern".
    void EditIMASENChange();

    // The values of a new account.
    static void SetNewAccountDefaults(TDataSet* iDataSet);

protected:
    // Refuses an empty "Bezeichnung".
    bool CheckInput() override;
    // Posts the row (no commit: the data set is the caller's).
    bool PostRow() override;

private:
    TDataSet* iActiveDataSet = nullptr;
};

extern TGlobal_MailAccount_Form* Global_MailAccount_Form;

// The dialog over the data source's data set, modal: a new account
// (iDoInsert) or the current row. True after OK (the row posted). Changing
// without a current row does nothing.
bool EditMailAccount(TDataSource* iDataSource, bool iDoInsert);

// The stored values of a choice column (POPTLS, IMATLS, SMTTLS, IMASEN), each
// with the German text the dialog shows for it (untranslated); empty for
// every other column.
QList<std::pair<QString, QString>> MailAccountChoiceTexts(const QString& iColumn);

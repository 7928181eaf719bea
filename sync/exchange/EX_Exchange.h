#pragma once
// The working window "Synchronisieren": the exchange with the groupware
// (a local vCard/iCalendar folder or a CardDAV/CalDAV server) and with the
// server database, the imports and the assistants. It keeps the user's
// choices in the settings, checks the preconditions of a run, starts the
// exchanges of the chosen kinds in a fixed order and shows their joined
// count texts.
#include "platform/forms/Forms.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace Exchange {

// What the server run's checks look at.
struct TServerState {
    bool Connected = false;
    QString MainVersion, ServerVersion;
    int MainMANDAT = -1, ServerMANDAT = -1;
    QString MainMANDATText, ServerMANDATText;
    QString MainUser, ServerUser;
};

// The message of the first failed check of a server run, in their order;
// empty when all pass.
QString ServerRunRefusal(const TServerState& iState);

} // namespace Exchange

class TEX_Exchange_Form : public TForm {
    Q_OBJECT
public:
    explicit TEX_Exchange_Form(QWidget* parent = nullptr);
    ~TEX_Exchange_Form() override;

    QLabel* LabelHeader = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabServer = nullptr;
    QWidget* TabOutlook = nullptr;
    QWidget* TabText = nullptr;
    QWidget* TabAssistant = nullptr;

    // Server
    QCheckBox* CheckServerAddress = nullptr;
    QCheckBox* CheckServerDate = nullptr;
    QCheckBox* CheckServerToDo = nullptr;
    QComboBox* EditServerDirection = nullptr;
    QCheckBox* CheckServerDoInsert = nullptr;
    QLabel* ImageServerArrow = nullptr;
    QLabel* LabelServer1 = nullptr;
    QLabel* LabelServer2 = nullptr;
    QLabel* LabelUser1 = nullptr;
    QLabel* LabelUser2 = nullptr;
    QLabel* LabelMandat1 = nullptr;
    QLabel* LabelMandat2 = nullptr;
    QLabel* LabelVersion1 = nullptr;
    QLabel* LabelVersion2 = nullptr;
    QPushButton* ButtonServerLogin = nullptr;
    QPushButton* ButtonServerExchange = nullptr;

    // Groupware
    QCheckBox* CheckOLAddress = nullptr;
    QCheckBox* CheckOLDate = nullptr;
    QCheckBox* CheckOLToDo = nullptr;
    QComboBox* EditOLDirection = nullptr;
    QCheckBox* CheckSelMulti = nullptr;
    QComboBox* EditSelMulti = nullptr;
    QCheckBox* CheckOLStartDate = nullptr;
    QDateEdit* EditOLStartDate = nullptr;
    QCheckBox* CheckNoPrivate = nullptr;
    QComboBox* EditStoreKind = nullptr; // 0 folder, 1 server
    QLineEdit* EditStoreFolder = nullptr;
    QPushButton* ButtonStoreFolder = nullptr;
    QLineEdit* EditStoreUrl = nullptr;
    QLineEdit* EditStoreUser = nullptr;
    QLineEdit* EditStorePassword = nullptr; // empty: the stored one
    QLineEdit* EditStoreCaFile = nullptr;   // an authority of the server's certificate; empty: the system's
    QPushButton* ButtonStoreCaFile = nullptr;
    QLabel* LabelStoreCaName = nullptr;     // the name of the certificate chosen
    QLabel* ImageOutlookArrow = nullptr;
    QPushButton* ButtonOLExchange = nullptr;

    // Text files and vCards, assistants
    QPushButton* ButtonImportTextFile = nullptr;
    QPushButton* ButtonImportVCard = nullptr;
    QPushButton* ButtonAddressToCompany = nullptr;
    QPushButton* ButtonAddressDuplicate = nullptr;
    QPushButton* ButtonAddressReset = nullptr;
    QPushButton* ButtonDateHoliday = nullptr;
    QPushButton* ButtonResetOutlook = nullptr;
    QPushButton* ButtonDeleteSync = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // The runs; the joined count text they showed.
    QString ButtonOLExchangeClick();
    QString ButtonServerExchangeClick();
    void ButtonServerLoginClick();
    void UpdateSystemLabels();

    void FormCloseQuery(bool& canClose) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings();
    void UpdateArrows();
    void UpdateStoreKind();
    void UpdateStorePasswordHint();
    void UpdateCaName();
    QString m_LastSelMulti;
};

#pragma once
// The address editor: the modal dialog that creates and changes one address
// of T_AD00001. A new address is inserted, numbered and committed as soon as
// the dialog loads it; the editors are bound to the row, and a changed value
// goes through the application's save-on-change hook. Closing checks the
// customer and supplier numbers and writes the display choices.
#include "platform/Forms.h"

#include <QString>

class IBTable;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDataSource;

class TAD_AddressEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressEdit_Form(QWidget* parent = nullptr);
    ~TAD_AddressEdit_Form() override;

    // Opens the address iADRNUM; when there is none (always for -1) a new
    // address is created under the company iPARNUM (-1 = top level) with the
    // presets that are not empty. False when no address could be loaded (a
    // new address without the insert privilege).
    bool LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts);
    bool LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts, const QString& iNACNAM, const QString& iTEL_01,
                    const QString& iEMA_01);

    // The company iCompany becomes this address's company (nothing for -1);
    // with iAsk the question whether its contact data is taken over.
    void AssignParentCompany(int iCompany, bool iAsk);
    // Checks customer and supplier numbers; false after the message.
    bool CheckAddressNumbers();
    // Posts and commits the row (before another window opens).
    bool SaveAddress();
    // "Neuer Mitarbeiter": the editor for a new person of this address,
    // refused for a person.
    void NewPersonClick();

    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QLineEdit* EditFIRNAM = nullptr;
    QLabel* LabelFIRNAM = nullptr;
    QToolButton* BitBtnFIRNAM = nullptr;
    QMenu* FonPopup = nullptr;
    QMenu* AddressPopup = nullptr;
    QMenu* MailPopup = nullptr;
    QMenu* WebPopup = nullptr;
    QToolButton* ButtonExtras = nullptr;
    QAction* ActionNewPerson = nullptr;

    // The display choices being edited.
    int iTLY_01 = 1, iTLY_02 = 1, iTLY_03 = 1, iTLY_04 = 1, iALY_01 = 1, iELY_01 = 1, iWLY_01 = 1;

    void ShowPhoneSlot(int iLine);
    void ShowAddressSlot();
    void ShowMailSlot();
    void ShowWebSlot();
    void ShowCompanyState();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateAddressTab(QWidget* tab);
    void CreateMoreTab(QWidget* tab);
    QLineEdit* AddEdit(QWidget* tab, const QString& column);
    void OpenAddress(int iADRNUM);
    bool CurrentRow() const;
    void InsertNewAddress(int iPARNUM, const QString& iNACNAM, const QString& iTEL_01, const QString& iEMA_01);
    void ShowExistingAddress();
    void LoadAddressDisplayChoice();
    void SaveAddressDisplayChoice();
    void EditRow();
    bool CloseAddress();
    void CancelClick();
    void ChooseCompany();
    void ClearCompany();
    int* PhoneChoice(int iLine);

    QLineEdit* m_tel[4] = {};
    QLabel* m_telLabel[4] = {};
    QLineEdit* m_adr[5] = {}; // street, addition, postcode, city, region
    QCheckBox* m_privateAddress = nullptr;
    QCheckBox* m_mainAddress = nullptr;
    QLabel* m_adrLabel = nullptr;
    QLineEdit* m_mail = nullptr;
    QLabel* m_mailLabel = nullptr;
    QLineEdit* m_web = nullptr;
    QLabel* m_webLabel = nullptr;
    int m_fonNumber = 1;
    bool m_closed = false;
};

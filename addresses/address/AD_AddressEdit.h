#pragma once
// The address editor: the modal dialog that creates and changes one address
// of T_AD00001. A new address is inserted, numbered and committed as soon as
// the dialog loads it; the editors are bound to the row.
//
// Saving: typed texts stay in the row's edit buffer until the dialog saves
// (SaveAddress before it opens another window, and on close). The code
// lists, check boxes, dates, the rating and the picture post the row at
// once (after the customer and supplier numbers pass their check), so that
// the text copies the database keeps show at once. The editor's bindings do
// not go through the main window's save-on-change hook.
//
// The fixed layout is AD_AddressEdit.ui; the bindings of the columns to its
// editors are made in code.
#include "platform/forms/Forms.h"

#include <QHash>
#include <QString>

#include <functional>

class IBTable;
class QAction;
class QVariant;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSource;
class TField;
class TGridTableView;
class TMemTable;
class QBoxLayout;
namespace Ui {
class TAD_AddressEdit_Form;
}

class TAD_AddressEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressEdit_Form(QWidget* parent = nullptr);
    ~TAD_AddressEdit_Form() override;

    // Opens the address iADRNUM; when there is none (always for -1) a new
    // address is created under the company iPARNUM (-1 = top level) with the
    // presets that are not empty. iNoContacts disables "Kontakte". False when
    // no address could be loaded (a new address without the insert
    // privilege).
    bool LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts);
    bool LoadADRNUM(int iADRNUM, int iPARNUM, bool iNoContacts, const QString& iNACNAM, const QString& iTEL_01,
                    const QString& iEMA_01);

    // The company iCompany becomes this address's company (nothing for -1);
    // with iAsk the question whether its contact data is taken over.
    void AssignParentCompany(int iCompany, bool iAsk);
    // Checks customer and supplier numbers; false after the message.
    bool CheckAddressNumbers();
    // Writes the row; a number another workplace stored meanwhile is named
    // and the row keeps what was typed.
    bool PostAddress();
    // Posts and commits the row (before another window opens); false when a
    // number check failed.
    bool SaveAddress();
    // "Neuer Mitarbeiter": the editor for a new person of this address,
    // refused for a person.
    void NewPersonClick();
    // "Übergeordnete Adresse zeigen": the editor for the company of a person;
    // nothing for a top-level address.
    void ShowParentClick();

    // "Drucken": the address sheet of the address, printed while one of the
    // tabs "Adresse", "Weiteres" and "Attribute" is shown.
    void PrintClick();
    // "Adresse in Zwischenablage kopieren": the address block with the
    // postal address shown.
    void CopyAddressClick();
    void NewDocumentClick();
    // "Mitarbeiter/Organigramm": the employees of this company.
    void PersonListClick();
    // The folder button: opens the file folder (its "<<Server>>" replaced).
    void OpenFolderClick();
    // "Verzeichnis auswählen": a folder chosen by ChooseFolder goes into
    // FILFOL, the server folder in it written "<<Server>>".
    void ChooseFolderClick();
    // The notice on a picture of 20 KB and more; the picture stays.
    void CheckPictureSize();

    // The folder dialog of "Verzeichnis auswählen" (caption, folder in and
    // out): true when a folder was chosen.
    std::function<bool(const QString& iCaption, QString& ioFolder)> ChooseFolder;
    // The file dialog of "Laden": the chosen file, empty when cancelled.
    std::function<QString(QWidget* iParent)> ChoosePictureFile;

    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabName = nullptr;
    QWidget* TabMore = nullptr;
    QWidget* TabAttribute = nullptr;
    QWidget* TabPrint = nullptr;
    QTabWidget* PageControlMemo = nullptr;
    QToolBar* BarMemo = nullptr; // the note's formatting toolbar
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QLineEdit* EditFIRNAM = nullptr;
    QLabel* LabelFIRNAM = nullptr;
    QToolButton* BitBtnFIRNAM = nullptr;
    QToolButton* ButtonSendMail = nullptr;
    QToolButton* ButtonOpenWeb = nullptr;
    QComboBox* ComboBEWERT = nullptr;
    QMenu* FonPopup = nullptr;
    QMenu* AddressPopup = nullptr;
    QMenu* MailPopup = nullptr;
    QMenu* WebPopup = nullptr;
    QToolButton* ButtonExtras = nullptr;
    QPushButton* ButtonGEBTAG = nullptr;
    QToolButton* ButtonLinks = nullptr;
    QMenu* ExtrasPopup = nullptr;
    QMenu* LinksPopup = nullptr;
    QMenu* FolderPopup = nullptr;
    QToolButton* BitBtnDial[4] = {}; // dial the number of telephone line 1 to 4
    QToolButton* BitBtnFolder = nullptr;
    QToolButton* BitBtnFILFOL = nullptr;
    QToolBar* BarPicture = nullptr;
    QAction* ActionNewPerson = nullptr;
    QAction* ActionPersons = nullptr;
    QAction* ActionParent = nullptr;
    QAction* ActionContacts = nullptr;
    // Attribute rows (Caption, Value) and the rows of the address sheet.
    TMemTable* dxMemAttribute = nullptr;
    TMemTable* dxMemPrint = nullptr;
    TGridTableView* GridAttributeView = nullptr;
    TGridTableView* GridPrintView = nullptr;

    // The display choices being edited.
    int iTLY_01 = 1, iTLY_02 = 1, iTLY_03 = 1, iTLY_04 = 1, iALY_01 = 1, iELY_01 = 1, iWLY_01 = 1;

    void ShowPhoneSlot(int iLine);
    void ShowAddressSlot();
    void ShowMailSlot();
    void ShowWebSlot();
    void ShowCompanyState();

    // An item of the two popups by its caption (untranslated), or null.
    QAction* PopupItem(const QString& iCaption) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectAddressTab(const Ui::TAD_AddressEdit_Form& ui);
    void CreateAttributeGrid(QBoxLayout* layout);
    // The attribute overview of the address.
    void LoadAttributes();
    TGridTableView* CreatePrintGrid(QBoxLayout* layout);
    void CreatePictureToolBar(QBoxLayout* layout);
    // The history or the contacts of the address, after saving it.
    void AddressWindowClick(bool iContacts);
    // The picture into PICTUR (empty clears it), posted at once.
    void StorePicture(const QByteArray& iPicture);
    void CreatePopups();
    void BindField(QWidget* editor, const QString& column);
    // Shows the texts of the code table in a bound code list.
    void SetCodeList(QWidget* editor, const QString& codeTable, const QString& keyField, const QString& textField);
    // A value of a field as the dialog lists it (the text of a code, the
    // item of a choice box), else as the field shows it.
    QString ChoiceText(const TField* iField, const QVariant& iValue) const;
    void PostAtOnce();
    void HandOverEditor();
    void OpenAddress(int iADRNUM);
    bool CurrentRow() const;
    void InsertNewAddress(int iPARNUM, const QString& iNACNAM, const QString& iTEL_01, const QString& iEMA_01);
    void ShowExistingAddress();
    void SetReadOnlyMode();
    void LoadAddressDisplayChoice();
    // False (after the message) when the database refused the save.
    bool SaveAddressDisplayChoice();
    void ShowSlots();
    void RefreshAddress();
    void EditRow();
    bool CloseAddress();
    // Ends the dialog with iResult (LastDialogResult), the new address's
    // mark gone.
    void FinishClose(int iResult);
    void StoreLayout();
    void CancelClick();
    void ChooseCompany();
    void ClearCompany();
    // "Serie anlegen": a yearly all-day appointment on the birthday.
    void BirthdaySeriesClick();
    int* PhoneChoice(int iLine);
    QString FieldText(const QString& column) const;
    // The address's short name (the caption of the windows about it).
    QString AddressName() const;

    QLineEdit* m_tel[4] = {};
    QLabel* m_telLabel[4] = {};
    QLineEdit* m_adr[5] = {}; // street, addition, postcode, city, region
    QComboBox* m_country = nullptr;
    // A column that holds a code: its caption (that of its text) and the
    // code table with its key and text fields.
    struct TCodeColumn {
        QString Caption;
        QString CodeTable;
        QString KeyField;
        QString TextField;
    };
    QHash<QString, TCodeColumn> m_codeColumns;
    QCheckBox* m_privateAddress = nullptr;
    QCheckBox* m_mainAddress = nullptr;
    QLabel* m_adrLabel = nullptr;
    QLineEdit* m_mail = nullptr;
    QLabel* m_mailLabel = nullptr;
    QLineEdit* m_web = nullptr;
    QLabel* m_webLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_picture = nullptr;
    int m_fonNumber = 1;
    bool m_closed = false;
    int m_newADRNUM = -1; // the new address this editor made
    bool m_postQueued = false;
};

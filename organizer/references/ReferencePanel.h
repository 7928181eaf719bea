#pragma once
// The reference pages and the external participants of a record editor (the
// appointment and the to-do editor): "Bezug: Kontakt", "Bezug: Projekt" and
// "Bezug: Faktura" show what REFTYP/REFNUM of the record refer to, with the
// buttons that open it, and "Bezug ändern" lets the user choose another
// reference; the page of external participants lists the record's address
// rows (T_CL00002 or T_TD00002) with the toolbar "Einfügen", "Löschen",
// "Ändern", the notification mail, "Anpassen" and "Datensatz zeigen".
//
// The panel puts its pages into the editor's page control and works on the
// editor's record dataset; the editor says which address table belongs to
// it and what its notification mail says.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class IBQuery;
class IBTable;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;
class QWidget;
class TDataSource;
class TGridTableView;

struct TReferencePanelSetup {
    // The editor's record: REFTYP, REFNUM and the key column below.
    IBTable* Record = nullptr;
    // The record's address rows and the column holding the record's number.
    QString AddressTable;
    QString KeyColumn;
    // "Einfügen": the add-addresses dialog for the record's number.
    std::function<void(int iNumber)> InsertAddresses;
    // The subject and the text of the notification mail.
    std::function<QString()> MailSubject;
    std::function<QString()> MailText;
};

class TReferencePanel : public QObject {
    Q_OBJECT
public:
    // Adds the three reference pages to iPages and the address toolbar and
    // grid to iAddressPage (which has a box layout).
    TReferencePanel(QWidget* iOwner, QTabWidget* iPages, QWidget* iAddressPage, TReferencePanelSetup iSetup);
    ~TReferencePanel() override;

    // Hides the three pages and shows and fills the page of the record's
    // reference kind.
    void LoadReference();
    // "Bezug ändern": the chooser starts from the record's reference; after
    // its OK the record takes the choice at once (posted and committed) and
    // the pages reload. LastDialogResult is 1 afterwards. True when changed.
    bool ChangeReference();

    // Reopens the address rows of the record, keeping the focused address.
    void LoadAddresses();
    // The listed addresses' numbers.
    QList<int> AddressNumbers() const;
    // "Löschen": the selected (else the focused) rows, without a question.
    void DeleteAddresses();
    // "Ändern": the address editor on the focused address; the list
    // refreshes after its OK.
    void EditAddress();
    // "Per E-Mail benachrichtigen".
    void NotifyAddresses();
    // No inserting or deleting of addresses, no reference change.
    void SetReadOnly(bool iReadOnly);

    // The value labels of the reference pages (not translated).
    QList<const QObject*> ValueLabels() const;

signals:
    // After each (re)load of the address rows.
    void AddressesLoaded();

public:

    int iKONNUM = -1;
    int iADRNUM = -1;
    int iPITNUM = -1;
    int iFAKNUM = -1;

    QWidget* TabContact = nullptr;  // "Bezug: Kontakt"
    QWidget* TabProject = nullptr;  // "Bezug: Projekt"
    QWidget* TabInvoice = nullptr;  // "Bezug: Faktura"
    QList<QLabel*> ContactValues;   // campaign, address
    QList<QLabel*> ProjectValues;   // project, operation, activity
    QList<QLabel*> InvoiceValues;   // type/kind/status, number, net, address
    QPushButton* ButtonContact = nullptr;        // "Kontakt zeigen"
    QPushButton* ButtonContactAddress = nullptr; // "Adresse zeigen"
    QPushButton* ButtonActivity = nullptr;       // "Tätigkeit zeigen"
    QPushButton* ButtonInvoice = nullptr;        // "Faktura zeigen"
    QPushButton* ButtonInvoiceAddress = nullptr; // "Adresse zeigen"

    QToolBar* BarAddress = nullptr;
    QAction* ActionAddressInsert = nullptr;
    QAction* ActionAddressDelete = nullptr;
    QAction* ActionAddressEdit = nullptr;
    QAction* ActionAddressMail = nullptr;
    QAction* ActionAddressCustomize = nullptr;
    QAction* ActionAddressRecord = nullptr;
    IBQuery* Addresses = nullptr;
    TGridTableView* GridAddressView = nullptr;

private:
    QWidget* AddPage(const QString& iCaption, const QStringList& iLabels, QList<QLabel*>& oValues,
                     const QList<QPushButton*>& iButtons);
    int RecordNumber() const;
    bool HasRecord() const;
    void ShowAddress(int iADRNUM);
    void AfterDialog();

    QWidget* m_owner;
    QTabWidget* m_pages;
    TReferencePanelSetup m_setup;
    TDataSource* m_source = nullptr;
    bool m_readOnly = false;
};

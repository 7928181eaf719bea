#pragma once
// The offer and invoice editor "Angebot/Rechnung": one record of T_FK00010
// with its number, date, type, kind, status, rating, the amounts as
// entered, the address, business area and project, and its rich-text note.
// A new record is inserted, numbered and committed as the editor opens; it
// stays only when "OK" (or F8) closes the editor, every other way deletes
// it without a question. An existing record is kept however the editor
// closes. Changes of the number, date, type, kind, status and amounts are
// stored at once; the rating and the note with the next post.
#include "core/util/Money.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QString>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBRichEdit;

// The caption of an existing record: "Ändern", followed by " - Angelegt von
// %s" when iCREUSR is not the logged-in user iUser (also when it is empty).
QString InvoiceEditCaption(const QString& iCREUSR, const QString& iUser);

class TFK_InvoiceEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TFK_InvoiceEdit_Form(QWidget* parent = nullptr);
    ~TFK_InvoiceEdit_Form() override;

    // Opens record iFAKNUM of the tenant, or with -1 a new one of the type
    // (an empty type makes an invoice), the kind, the address and project
    // (-1 none), the own number and the amounts. A number without a record
    // says "Der Datensatz existiert nicht mehr." and opens nothing. iNoTERAUF
    // disables "Termine" and "Aufgaben"; iTop and iLeft above 0 place the
    // window there. False when nothing opened (also a new record on a
    // read-only table, without a message): the caller shows nothing.
    bool LoadFAKNUM(int iFAKNUM, const QString& iFAKTYP, bool iNoTERAUF);
    bool LoadFAKNUM(int iADRNUM, int iPRJNUM, int iFAKNUM, const QString& iFAKTYP, const QString& iFAKART,
                    const QString& iZUONUM, Money iEINNET, Money iEINBRT, bool iNoTERAUF);
    bool LoadFAKNUM(int iADRNUM, int iPRJNUM, int iFAKNUM, const QString& iFAKTYP, const QString& iFAKART,
                    const QString& iZUONUM, Money iEINNET, Money iEINBRT, bool iNoTERAUF, int iTop, int iLeft);

    // "Rechnung aus Angebot erstellen".
    void CreateInvoice();
    // The address, business-area and project pickers.
    void ChooseAddress();
    void ChooseBusinessArea();
    void ChooseProject();
    // "Drucken": the note under the record's number, date, type and amounts.
    void PrintNote();
    // The lines printed above the note.
    QStringList PrintHeaderLines() const;
    // "Termine" ("TERNUM") or "Aufgaben" ("AUFNUM") of the record.
    void OpenReference(const QString& iACTTAB);

    QLineEdit* EditFAKNUM = nullptr;
    QLineEdit* EditZUONUM = nullptr;
    QDateEdit* EditFAKDAT = nullptr;
    QComboBox* EditFAKTYP = nullptr;
    QComboBox* EditFAKART = nullptr;
    QComboBox* EditFAKSTA = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QLineEdit* EditEINNET = nullptr;
    QLineEdit* EditEINBRT = nullptr;
    QLineEdit* EditADRNUM = nullptr;
    QLineEdit* EditGESBER = nullptr;
    QLineEdit* EditPRJNUM = nullptr;
    QToolButton* ButtonADRNUM = nullptr;
    QToolButton* ButtonGESBER = nullptr;
    QToolButton* ButtonPRJNUM = nullptr;
    QTabWidget* PageControl = nullptr;
    TDBRichEdit* EditFAKINF = nullptr;
    QPushButton* ButtonTERNUM = nullptr;
    QPushButton* ButtonAUFNUM = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPrint = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;
    QAction* PopupCreateInvoice = nullptr;

protected:
    void HandOverEditors() override;

private:
    void BuildWindow();
    QVariant Field(const char* iColumn) const;
    void ShowValues();
    // The states of the record's type in EditFAKSTA; with iReset the status
    // becomes the type's first (posted and committed).
    void LoadFAKSTAItems(bool iReset);
    void UpdateReferenceButtons();
    // Stores one value (posted, committed) and shows the row as read back.
    void PostValue(const char* iColumn, const QVariant& iValue);
    void PostAmount(QLineEdit* iEdit, bool iNet);
    // The pending change posted before another window opens.
    bool SaveRecord();
    void ReopenRecord();

    bool m_loading = false;
    bool m_inUpdate = false;
};

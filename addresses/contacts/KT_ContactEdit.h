#pragma once
// The contact editor: the modal dialog through which every window creates,
// shows and changes one contact of T_KT00001. A new contact is inserted,
// numbered and committed as soon as the dialog loads it; the dialog keeps
// the row in edit state, its boxes write into the row, and the row reaches
// the database before another window opens and when the dialog closes.
//
// Closing is decided by the dialog's own state, not by what a window opened
// from it left in LastDialogResult (which it sets back to 1 before each of
// them): a new contact is kept when the dialog is closed with OK, or when
// appointments or to-dos made from it refer to it; on every other way out
// it is deleted, after the question "Kontakt speichern?" when the user
// typed or chose something in it. An existing contact is saved however the
// dialog closes. OK never closes with an edit that the database refused.
//
// The fixed layout is KT_ContactEdit.ui; the bindings are made in code.
#include "addresses/contacts/KT_Contact.h"
#include "platform/forms/Forms.h"
#include "toolkit/edit/EditorLeaving.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class IBTable;
class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBRichEdit;
class TGridTableView;
class TMemTable;
class TRefusalWatch;

class TKT_ContactEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    enum TFormState { fsInsert, fsEdit };

    explicit TKT_ContactEdit_Form(QWidget* parent = nullptr);
    ~TKT_ContactEdit_Form() override;

    // Shows the contact iKONNUM of the tenant; when there is none (callers
    // pass -1) creates a new contact with the address iADRNUM and the
    // reference (iREFTYP, iREFNUM; "ALL" and 0 in the short form).
    // iNoTERAUF disables the appointment and to-do functions. False when no
    // contact could be loaded (a new one without the insert privilege): the
    // dialog is then not to be shown.
    bool LoadKONNUM(int iKONNUM, int iADRNUM, bool iNoTERAUF);
    bool LoadKONNUM(int iKONNUM, int iADRNUM, const QString& iREFTYP, int iREFNUM, bool iNoTERAUF);

    // OK: saves the contact and closes with LastDialogResult 0; a save the
    // database refuses keeps the dialog open.
    void OKClick();
    // "Abbrechen" (a new contact only): closes; the new contact is deleted
    // (see above).
    void CancelClick();
    // Posts a pending change and commits retaining (before another window);
    // false after the message when the database refused it.
    bool SaveContact();
    // Reads the contact again (the counts of its appointments and to-dos).
    void ReopenContact();
    // The reference box's choice: the topics (and results) of that reference.
    void EditREFNUMChange();
    // The topic box's choice: the results of the topic.
    void EditERGTHEChange();
    // The result box's choice.
    void EditERGEBNChange();

    TFormState iFormState = fsEdit;
    IBTable* T_KT00001 = nullptr;
    TDataSource* DataSourceContact = nullptr;
    // The reference list (REFTYP, REFNUM, REFTXT, calculated REFKEY).
    TMemTable* dxMemReference = nullptr;
    // The attribute list (Caption "Bezeichnung", Value "Wert").
    TMemTable* dxMemAttribute = nullptr;

    QComboBox* EditREFNUM = nullptr;
    QComboBox* EditERGTHE = nullptr;
    QComboBox* EditERGEBN = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QComboBox* EditERGWEG = nullptr;
    QDateEdit* EditKONDAT = nullptr;
    QDateEdit* EditERGDAT = nullptr;
    QToolButton* ButtonERGDATClear = nullptr;
    QToolButton* ButtonERGDATToday = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabInfo = nullptr;
    QWidget* TabAttribute = nullptr;
    TDBRichEdit* EditERGINF = nullptr;
    QToolBar* BarNotice = nullptr;
    TGridTableView* GridAttribute = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonTERNUM = nullptr;
    QPushButton* ButtonAUFNUM = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPrint = nullptr;
    QAction* PopupPictMemo = nullptr;
    QAction* PopupAttribute = nullptr;
    QAction* PopupNewDate = nullptr;
    QAction* PopupNewToDo = nullptr;
    QAction* PopupNewMail = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CreatePopup();
    void OpenContact(int iKONNUM);
    bool HasRow() const;
    bool CreateNewContact(int iADRNUM, const QString& iREFTYP, int iREFNUM);
    void PrepareExistingContact();
    void FillReferences(const QList<TContactReference>& iRows);
    void LoadNewReferences(const QString& iREFTYP, int iREFNUM);
    void LoadExistingReference();
    void LoadTopics();
    void LoadResults();
    void ShowCodes();
    void SetButtonCaptions();
    void LoadAttributes();
    void SetReadOnlyMode();
    void EditRow();
    void HandOverEditor();
    QVariant FieldValue(const QString& iColumn) const;
    void SetFieldValue(const QString& iColumn, const QVariant& iValue);
    // Saves first (unless iSaveFirst is false), then runs the window opened
    // from the editor with LastDialogResult set back to 1 before and after.
    void RunSubDialog(bool iSaveFirst, const std::function<void()>& iDialog);
    void PrintClick();
    void NewMailClick();
    // Whichever way the dialog closes (storing what it shows, storing what
    // the database takes, or nothing more: TEditorLeaving); false when it
    // stays open.
    bool CloseContact(bool iConfirmed, TEditorLeaving iHow = TEditorLeaving::Store);
    // The values the user sets (reference, dates, codes, note, rating).
    QVariantList UserValues() const;

    QList<TContactReference> m_references;
    // UserValues as the dialog was loaded.
    QVariantList m_loaded;
    bool m_loading = false;
    bool m_closed = false;
    bool m_noTERAUF = false;
    // The refusals told: after one Escape leaves without storing.
    TRefusalWatch* m_refusals = nullptr;
    int m_newKONNUM = -1; // the new contact this editor made
};

// The editor shown modally for the contact (the caller's protocol in one);
// returns LastDialogResult (0 after OK, 1 otherwise, also when no contact
// could be loaded).
int ShowContactEditor(QWidget* iParent, int iKONNUM, int iADRNUM, const QString& iREFTYP, int iREFNUM,
                      bool iNoTERAUF);

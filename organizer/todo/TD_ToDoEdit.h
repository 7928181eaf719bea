#pragma once
// The to-do editor "Aufgabe": creates and changes one to-do of T_TD00001
// with its assignee, its reference (the reference pages of the appointment
// editor), its external addresses (T_TD00002) and its note. A new to-do is
// inserted, numbered and committed as soon as the editor loads it; the
// editor keeps the changed values in its boxes and writes them into the row
// when it closes, whichever way (OK, F8, the window's close); "Erledigt" is
// stored at once. "Abbrechen" (a new to-do only) asks "Aufgabe speichern?"
// and deletes the to-do on No.
//
// Rights: an existing to-do opens only with the write right on its
// assignee; a to-do another user created stays open to "Erledigt" alone
// unless that creator gave "ReadWrite"; without the insert privilege on
// T_TD00001 the to-do is only shown and every way of writing refuses with
// "Sie haben keine Berechtigung.".
#include "core/services/ToDoEditorService.h"
#include "platform/forms/Forms.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTable;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TDBRichEdit;
class TDecimalSpinBox;
class TReferencePanel;

// ERLDAT from the two editors: null for a date in a year up to 1900 (the
// empty date editor), the day alone when all-day, else the day with the
// hour and minute of iTime.
QVariant ToDoDueDate(const QDate& iDate, const QTime& iTime, bool iALLDAY);

// "Als Termin anlegen" stops with this text when the to-do's appointment
// (kind 'AUF') still exists in the tenant; empty when it does not.
QString ToDoDateExistsText(int iMANDAT, const QVariant& iTERNUM);

class TTD_ToDoEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTD_ToDoEdit_Form(QWidget* parent = nullptr);
    ~TTD_ToDoEdit_Form() override;

    // The to-do iAUFNUM of the logged-in user (due today, no addresses,
    // reference 'ALL' / -1 when it does not exist).
    bool LoadAUFNUM(int iAUFNUM);
    // The to-do iAUFNUM when it exists in the tenant, else (callers pass
    // -1) a new one for iSYSUSR due iERLDAT with the reference; each address
    // of iADRNUM other than -1 joins its external addresses. False when the
    // window is not to be shown: no write right on the assignee of an
    // existing to-do, no insert privilege for a new one (the user was told
    // either way).
    bool LoadAUFNUM(const QString& iSYSUSR, int iAUFNUM, const QDateTime& iERLDAT, const QList<int>& iADRNUM,
                    const QString& iREFTYP, int iREFNUM);

    // F8 and "OK": stores and closes.
    void OKClick();
    // "Abbrechen": "Aufgabe speichern?" with Yes, No and Cancel.
    void CancelClick();
    // "Aufgabe akzeptieren": stored when the window closes.
    void AcceptClick();
    // "Als Termin anlegen".
    void DateClick();
    // "Thema einfügen".
    void TopicClick();
    // Writes the boxes into the row and commits.
    void SaveToDo();

    int iState = 0;
    bool iChanged = false;
    // No insert privilege on T_TD00001: nothing is written.
    bool iReadOnly = false;
    // Another user's to-do without his "ReadWrite": only "Erledigt".
    bool iDoneOnly = false;
    QStringList iDESUSR;
    QList<int> iExtADRNUM;

    IBTable* T_TD00001 = nullptr;

    QLineEdit* EditAUFTXT = nullptr;
    QLineEdit* EditAUFDAT = nullptr;
    QComboBox* EditAUFTHE = nullptr;
    QComboBox* EditCOLORS = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QCheckBox* CheckISERLE = nullptr;
    QComboBox* EditPRIORI = nullptr;
    TDecimalSpinBox* EditERLPZT = nullptr;
    QDateEdit* EditERLDAT = nullptr;
    QTimeEdit* EditERLTIM = nullptr;
    QComboBox* EditREMMIN = nullptr;
    QSpinBox* EditVORWAR = nullptr;
    QLineEdit* EditCALC_VERTAG = nullptr;
    QLabel* PaintBoxVERTAG = nullptr;
    QCheckBox* CheckPRIVAT = nullptr;
    QCheckBox* CheckISHIDD = nullptr;
    QCheckBox* CheckALLDAY = nullptr;
    QCheckBox* CheckREMACT = nullptr;
    TDBRichEdit* EditNOTTXT = nullptr;
    QListWidget* ListBoxUser = nullptr;
    TReferencePanel* References = nullptr;
    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonDate = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPrint = nullptr;
    QAction* PopupAccept = nullptr;
    QAction* PopupNewDate = nullptr;
    QAction* PopupNewToDo = nullptr;
    QAction* PopupNewAddress = nullptr;
    QAction* PopupTopic = nullptr;
    QAction* PopupAddToFolder = nullptr;
    QAction* PopupReference = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void OpenToDo(int iAUFNUM);
    bool HasRow() const;
    QVariant Field(const char* iColumn) const;
    QString Assignee() const;
    bool CreateNewToDo(const QString& iSYSUSR, const QDateTime& iERLDAT, const QString& iREFTYP, int iREFNUM);
    bool PrepareExistingToDo();
    void ShowValues();
    void FillTopics();
    void FillAssignees();
    void AssigneeTicked(int iIndex);
    // One column of the row, posted and committed at once.
    void PostValue(const char* iColumn, const QVariant& iValue);
    void SetReadOnlyMode();
    void AddAddress(int iADRNUM);
    void ShowRemainingDays();
    QVariant DueDate() const;
    // False (with the standard message) when the to-do may not be written.
    bool MayWrite();
    void DoneClicked();
    void Changed();
    void NewDateClick();
    void NewToDoClick();
    void PrintClick();
    QStringList SummaryLines() const;
    QString NotificationMailText() const;
    // How the editor is left: storing what it shows (a refusal keeps it
    // open with what was typed), storing it unless the database refuses it
    // again, or without storing (the to-do as it is stored).
    enum class TClosing { Store, StoreUnlessRefused, StoreNothing };
    bool CloseToDo(TClosing iHow = TClosing::Store);

    bool m_closed = false;
    // The window's values were refused on closing: Escape and the close box
    // no longer keep the window.
    bool m_refused = false;
    int m_newAUFNUM = -1; // the new to-do this editor made
    bool m_loading = false;
    bool m_accepted = false;
};

// The editor shown modally for the request (the caller's protocol in one);
// returns LastDialogResult.
int ShowToDoEditor(QWidget* iParent, const TToDoEditRequest& iRequest);

#pragma once
// The appointment editor "Termin": creates and changes one appointment of
// T_CL00001 with its internal participants (the check list), its external
// participants (T_CL00002) and its series. A new appointment is inserted and
// committed as soon as the editor loads it; the editor keeps the changed
// values in its boxes and writes them into the row when it closes, whichever
// way (OK, F8, the window's close); "Abbrechen" (a new or a read-only
// appointment) asks "Termin speichern?" and deletes a new one on No. With no
// participant ticked the window stays open.
//
// Other users' appointments follow the access rules of CL_Date.h: without
// the creator's write right, or without the update privilege, the
// appointment is only shown and nothing is saved; a private appointment of
// others is not opened at all.
#include "core/services/DateEditorService.h"
#include "platform/forms/Forms.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTable;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TDBRichEdit;
class TReferencePanel;
enum class TDateEditValue;
struct TDateFacts;
struct TDateMailFacts;
struct TPostConflict;
class TRefusalWatch;
enum class TEditorLeaving;

// The reminder box of the appointment and the to-do editor: the lead times
// "5 Minuten" to "4 Tage" with their minutes, and the row's REMMIN chosen
// (the setting Reminder\Minutes when null; another value is added).
void FillReminderBox(QComboBox* iBox);
void ShowReminderMinutes(QComboBox* iBox, const QVariant& iREMMIN);

// The number of the appointment the editor saved last; -1 when an editor
// window is created.
extern int LastTERNUM;

class TCL_DateEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TCL_DateEdit_Form(QWidget* parent = nullptr);
    ~TCL_DateEdit_Form() override;

    // The appointment; a number that does not exist gives a new appointment
    // of the logged-in user ('ALL' / -1, start and end now, all-day and
    // private from the settings).
    bool LoadTERNUM(int iTERNUM);
    // The appointment iTERNUM, or (-1) a new one in iSYSUSR's calendar with
    // the presets. False when it may not be shown or made (no insert
    // privilege, another user's private appointment): the window is then
    // not to be shown and the caller says so.
    bool LoadTERNUM(const QString& iSYSUSR, int iTERNUM, const QString& iCAPTIO, const QDateTime& iTERSTR,
                    const QDateTime& iTEREND, bool iPRIVAT, bool iALLDAY, const QList<int>& iADRNUM,
                    const QString& iREFTYP, int iREFNUM, const QString& iSPZTER);

    // F8: saves and closes.
    void OKClick();
    // "Abbrechen": asks "Termin speichern?" unless read-only.
    void CancelClick();
    // "Termin akzeptieren".
    void AcceptClick();
    // "Serie": the recurrence dialog for the appointment.
    void SeriesClick();
    // Writes into the row what the user changed in the boxes since they
    // were filled, and commits; false (the window stays open) when no
    // participant is ticked or the database refused. Columns another
    // workplace changed meanwhile keep that change unless the user changed
    // the same one; then he is asked which value stays. An appointment that
    // another workplace deleted meanwhile is offered to be saved as a new
    // one or discarded (then the row is closed and true returned).
    bool SaveDate();

    int iState = 0;
    bool iReadOnly = false;
    bool iInSave = false;
    bool iDoUpdate = false;
    bool iChanged = false;
    QStringList iDESUSR;
    QList<int> iExtADRNUM;

    IBTable* T_CL00001 = nullptr;

    QLineEdit* EditCAPTIO = nullptr;
    QLineEdit* EditLOCATI = nullptr;
    QComboBox* EditCOLORS = nullptr;
    QComboBox* EditSTATUS = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QDateEdit* EditTERSTRDate = nullptr;
    QTimeEdit* EditTERSTRTime = nullptr;
    QDateEdit* EditTERENDDate = nullptr;
    QTimeEdit* EditTERENDTime = nullptr;
    QCheckBox* CheckALLDAY = nullptr;
    QCheckBox* CheckREMACT = nullptr;
    QComboBox* EditREMMIN = nullptr;
    QCheckBox* CheckPRIVAT = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QListWidget* ListBoxUser = nullptr;
    // The reference pages and the external participants.
    TReferencePanel* References = nullptr;
    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonSeries = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupPrint = nullptr;
    QAction* PopupOtherDays = nullptr;
    QAction* PopupAccept = nullptr;
    QAction* PopupNewDate = nullptr;
    QAction* PopupNewToDo = nullptr;
    QAction* PopupNewAddress = nullptr;
    QAction* PopupAddToFolder = nullptr;
    QAction* PopupReference = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenDate(int iTERNUM);
    bool HasRow() const;
    bool CreateNewDate(const QString& iSYSUSR, const QString& iCAPTIO, const QDateTime& iTERSTR,
                       const QDateTime& iTEREND, bool iPRIVAT, bool iALLDAY, const QString& iREFTYP, int iREFNUM,
                       const QString& iSPZTER);
    void PrepareExistingDate();
    void ShowValues();
    void ControlRules();
    void LockSpecialKind();
    void SetReadOnlyMode();
    void FillParticipants();
    void LoadAddresses();
    void AddAddress(int iADRNUM);
    // "Drucken": the notes with the appointment's summary as page header.
    void PrintClick();
    // The subject and text of the notification mail to external participants.
    QStringList SummaryLines() const;
    QString NotificationMailText() const;
    // What the notification mail to the other participants says.
    TDateMailFacts MailFacts() const;
    void Changed(TDateEditValue iValue);
    void ConnectChangeTracking();
    QVariant Field(const char* iColumn) const;
    // The row's facts that the access rules read.
    TDateFacts Facts() const;
    // Closes by the way given (TEditorLeaving): storing what the boxes show
    // (a refusal keeps the window open), storing them unless the database
    // refuses them again (without a word), or storing nothing more.
    bool CloseDate(TEditorLeaving iHow);
    bool CloseDate();
    // The users ticked in the participant list, in its order.
    QStringList TickedUsers() const;
    // The columns as the boxes give them now.
    QMap<QString, QVariant> BoxValues(const QStringList& iTicked) const;
    // Another workplace's save of a column this save changes too: the
    // program's own columns are written without a question; for the others
    // the user decides, asked by the box's caption and readable values.
    bool DecidePostConflict(const TPostConflict& iConflict);
    QString ColumnText(const QString& iColumn, const QVariant& iValue) const;
    // Whether another workplace deleted the appointment meanwhile.
    bool DateGone() const;
    // The deleted appointment: saved as a new one with the values it was
    // loaded with (then the boxes' changes follow) or discarded, as the
    // user chooses once; false when discarded.
    bool RecreateGoneDate();
    void NewDateClick();
    // "Neue Aufgabe": a new to-do of the logged-in user due today with this
    // appointment's reference and external participants.
    void NewToDoClick();
    // "Weitere Termine an diesem Tag zeigen": saves, then the participants' view.
    void OtherDaysClick();

    bool m_closed = false;
    // The refusals told (a save refused, no participant ticked): after one
    // Escape leaves without storing and the close box gives up what is
    // still refused.
    TRefusalWatch* m_refusals = nullptr;
    // Leaving after a refusal: what is still refused is not told again.
    bool m_quiet = false;
    int m_newTERNUM = -1; // the new appointment this editor made, unconfirmed until it ends
    // Marks the appointment just inserted as unconfirmed (not committed).
    void MarkNewDate(int iTERNUM);
    bool m_loading = false;
    // The boxes' values when they were filled from the row (or last saved).
    QMap<QString, QVariant> m_shown;
    // A conflict was decided for the other workplace's value.
    bool m_keptTheirs = false;
};

// The editor shown modally for the request (the caller's protocol in one):
// a refusal is shown as a message; returns LastDialogResult.
int ShowDateEditor(QWidget* iParent, const TDateEditRequest& iRequest);

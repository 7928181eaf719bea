/*
 * Edits one appointment row, held in T_CL00001, through boxes that are filled and read by hand.
 * LoadTERNUM opens the row, or posts and commits a new one at once, then fills the boxes and keeps
 * their values in m_shown. SaveDate compares the boxes with m_shown and writes what differs;
 * CloseDate saves, may send mail and leaves the outcome in the global LastDialogResult. m_loading
 * and iInSave keep the program's own changes from counting as the user's, and iChanged decides
 * whether the acceptances are reset. ShowDateEditor runs the dialog from loading to result.
 */
#include "organizer/calendar/CL_DateEdit.h"
#include "platform/forms/SaveQuestion.h"
#include "ui_CL_DateEdit.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/references/CL_AddAddress.h"
#include "core/language/Translation.h"
#include "core/services/ToDoEditorService.h"
#include "core/layout/ComboBoxLists.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/services/RightsService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/calendar/CL_DateMail.h"
#include "organizer/calendar/CL_DateView.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "organizer/OrganizerGlobals.h"
#include "organizer/references/ReferencePanel.h"
#include "organizer/references/ReferenceTexts.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/PostConflict.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/richtext/RichText.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "toolkit/edit/EditorLeaving.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolBar>

// The number of the last appointment saved by an editor. Each new editor sets it to -1 and a
// successful SaveDate fills it, so -1 after an editor means that it saved nothing.
int LastTERNUM = -1;

namespace {

const QString FormSection = QStringLiteral("CL_DateEdit_Form");

// The lead times of the reminder box: text and minutes.
const std::pair<const char*, int> ReminderTimes[] = {
    {"5 Minuten", 5},   {"10 Minuten", 10}, {"15 Minuten", 15}, {"30 Minuten", 30},  {"1 Stunde", 60},
    {"2 Stunden", 120}, {"3 Stunden", 180}, {"4 Stunden", 240}, {"5 Stunden", 300},  {"6 Stunden", 360},
    {"12 Stunden", 720}, {"1 Tag", 1440},   {"2 Tage", 2880},   {"4 Tage", 5760}};
// The position in this list is the number stored in STATUS, so the order must not change. The loop
// that fills the box and the bounds in ShowValues both count on four entries, 0 to 3.
const char* const StatusTexts[] = {"Normal", "Vorläufig", "Wichtig", "Ausser Haus"};

// Kinds whose dates, times and series stay closed in ControlRules. LockSpecialKind is narrower: it
// leaves birthdays out, so a birthday's subject, place and participants can still be changed.
bool LockedKind(const QString& iSPZTER)
{
    return iSPZTER == DateSpecial::Holiday || iSPZTER == DateSpecial::Birthday || iSPZTER == DateSpecial::ToDo;
}

// Whether the logged-in user may read the appointment at all: a
// participant's calendar he may read, and not another user's private one.
bool MayRead(const QList<TDateUserRight>& iRights, const TDateFacts& iFacts)
{
    const QString me = MainConnector.User;
    // The private test comes before the SYSDBA test, so even SYSDBA is refused a private
    // appointment in which he is neither participant nor creator.
    if (iFacts.PRIVAT && !HasParticipant(iFacts.SYSUSR, me) && iFacts.CREUSR != me)
        return false;
    if (LoggedInAsSYSDBA())
        return true;
    for (const TDateUserRight& row : iRights)
        if ((row.RIGHTO == QLatin1String("Read") || row.RIGHTO == QLatin1String("ReadWrite"))
            && HasParticipant(iFacts.SYSUSR, row.DESUSR))
            return true;
    // A creator reads his own appointment even when he takes part in none of it and may read no
    // participant's calendar.
    return iFacts.CREUSR == me;
}

} // namespace

void FillReminderBox(QComboBox* iBox)
{
    for (const auto& [text, minutes] : ReminderTimes)
        iBox->addItem(QString::fromUtf8(text), minutes);
}

// A null value shows the default from the settings. A stored value that the list does not have,
// such as 45, is added as the item "45"; otherwise the box would show no entry and could not give
// the stored minutes back.
void ShowReminderMinutes(QComboBox* iBox, const QVariant& iREMMIN)
{
    const int minutes = iREMMIN.isNull() ? SettingReminderMinutes : iREMMIN.toInt();
    if (iBox->findData(minutes) < 0)
        iBox->addItem(QString::number(minutes), minutes);
    iBox->setCurrentIndex(iBox->findData(minutes));
}

TCL_DateEdit_Form::TCL_DateEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_DateEdit_Form"));
    LastTERNUM = -1;
    T_CL00001 = new IBTable(this);
    T_CL00001->setObjectName(QStringLiteral("T_CL00001"));
    m_refusals = new TRefusalWatch(this);
    InstallEnterGoesOn(this);
    T_CL00001->TableName = QStringLiteral("T_CL00001");
    T_CL00001->Filtered = true;
    T_CL00001->OnPostConflict = [this](const TPostConflict& iConflict) { return DecidePostConflict(iConflict); };

    Ui::TCL_DateEdit_Form ui;
    ui.setupUi(this);
    EditCAPTIO = ui.EditCAPTIO;
    EditLOCATI = ui.EditLOCATI;
    EditCOLORS = ui.EditCOLORS;
    EditSTATUS = ui.EditSTATUS;
    EditBEWERT = ui.EditBEWERT;
    EditTERSTRDate = ui.EditTERSTRDate;
    EditTERSTRTime = ui.EditTERSTRTime;
    EditTERENDDate = ui.EditTERENDDate;
    EditTERENDTime = ui.EditTERENDTime;
    CheckALLDAY = ui.CheckALLDAY;
    CheckREMACT = ui.CheckREMACT;
    EditREMMIN = ui.EditREMMIN;
    CheckPRIVAT = ui.CheckPRIVAT;
    EditNOTICE = ui.EditNOTICE;
    ListBoxUser = ui.ListBoxUser;
    PageControl = ui.PageControl;
    ButtonSeries = ui.ButtonSeries;
    BitBtnExtras = ui.BitBtnExtras;
    BitBtnOK = ui.BitBtnOK;
    BitBtnCancel = ui.BitBtnCancel;
    BitBtnOK->setAutoDefault(false);
    BitBtnCancel->setAutoDefault(false);

    FillReminderBox(EditREMMIN);
    for (int i = 0; i < 4; ++i)
        EditSTATUS->addItem(QString::fromUtf8(StatusTexts[i]), i);
    const QList<QPixmap>* stars = Global_Layout_Form ? &Global_Layout_Form->ImageListStars : nullptr;
    for (int i = 0; i <= 5; ++i)
        EditBEWERT->addItem(stars && i < stars->size() ? QIcon(stars->at(i)) : QIcon(),
                            stars ? QString() : QString(i, QLatin1Char('*')), i);
    SetColorBoxComboBox(EditCOLORS, DateColorWhite);
    // The completer works on the locations as they are now. CloseDate puts this editor's location
    // into the history, so it is offered from the next editor on.
    auto* completer = new QCompleter(LocationHistory, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    EditLOCATI->setCompleter(completer);
    ListBoxUser->setSortingEnabled(true);

    TReferencePanelSetup setup;
    setup.Record = T_CL00001;
    setup.AddressTable = QStringLiteral("T_CL00002");
    setup.KeyColumn = QStringLiteral("TERNUM");
    setup.InsertAddresses = [this](int iTERNUM) {
        TCL_AddAddress_Form dialog(this);
        dialog.LoadAddressDate(iTERNUM);
        dialog.exec();
    };
    setup.MailSubject = [] { return TranslateText(QStringLiteral("Terminbestätigung")); };
    setup.MailText = [this] { return NotificationMailText(); };
    References = new TReferencePanel(this, ui.PageControl, ui.TabAddress, setup);
    // iExtADRNUM follows each loading of the address list. NewDateClick and NewToDoClick hand
    // these numbers on, and RecreateGoneDate links them to the new row, so all three depend on
    // LoadAddresses having run.
    connect(References, &TReferencePanel::AddressesLoaded, this,
            [this] { iExtADRNUM = References->AddressNumbers(); });

    PopupExtras = new QMenu(this);
    const auto item = [this](const char* name, const char* text) {
        QAction* a = PopupExtras->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupPrint = item("PopupPrint", "Drucken");
    PopupOtherDays = item("PopupOtherDays", "Weitere Termine an diesem Tag zeigen");
    PopupAccept = item("PopupAccept", "Termin akzeptieren");
    PopupNewDate = item("PopupNewDate", "Neuer Termin");
    PopupNewToDo = item("PopupNewToDo", "Neue Aufgabe");
    PopupNewAddress = item("PopupNewAddress", "Neue Adresse");
    PopupAddToFolder = item("PopupAddToFolder", "Termin in Sammelmappe einfügen");
    PopupReference = item("PopupReference", "Bezug ändern");
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        if (T_CL00001->Active() && !T_CL00001->IsEmpty())
            AddRecordToFolder(this, QStringLiteral("TER"), T_CL00001->FieldByName(QStringLiteral("TERNUM"))->AsInteger());
    }));
    connect(PopupNewToDo, &QAction::triggered, this, Guarded([this] { NewToDoClick(); }));
    PopupAddToFolder->setEnabled(Services::Rights().UserMODARC());
    connect(PopupPrint, &QAction::triggered, this, Guarded([this] { PrintClick(); }));
    connect(PopupReference, &QAction::triggered, this, Guarded([this] { References->ChangeReference(); }));
    connect(PopupOtherDays, &QAction::triggered, this, Guarded([this] { OtherDaysClick(); }));
    connect(PopupAccept, &QAction::triggered, this, Guarded([this] { AcceptClick(); }));
    connect(PopupNewDate, &QAction::triggered, this, Guarded([this] { NewDateClick(); }));
    connect(PopupNewAddress, &QAction::triggered, this, Guarded([this] {
        {
            TAD_AddressEdit_Form address(this);
            if (address.LoadADRNUM(-1, -1, true))
                address.exec();
        }
        LoadAddresses();
        // LastDialogResult is shared by the dialogs, and one opened from here leaves its own
        // outcome in it. It is reset so that an OK given there is not taken for this editor's
        // result.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] {
        PopupExtras->popup(BitBtnExtras->mapToGlobal(QPoint(0, BitBtnExtras->height())));
    });
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded([this] { CancelClick(); }));
    connect(ButtonSeries, &QPushButton::clicked, this, Guarded([this] { SeriesClick(); }));
    connect(CheckREMACT, &QCheckBox::toggled, EditREMMIN, &QWidget::setEnabled);
    connect(CheckALLDAY, &QCheckBox::toggled, this, Guarded([this] { ControlRules(); }));
    // A start day chosen by the user takes the end day with it: moving a start from the 3rd to the
    // 10th sets the end to the 10th as well, whatever it was. During loading the end comes from
    // the row. Code that sets both dates has to set the start first.
    connect(EditTERSTRDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!m_loading)
            EditTERENDDate->setDate(date);
    });
    ConnectChangeTracking();

    // The reference pages' values stay as the database gives them.
    TranslateFormExcept(this, References->ValueLabels());
    // The notes' formatting toolbar (its texts are translated as it is made).
    ui.LayoutNotice->insertWidget(0, CreateRichEditToolBar(EditNOTICE, ui.TabNotice));
    TGlobal_Layout_Form::ReadFormSize(this, QStringLiteral("Forms\\") + FormSection, true);
    // Each further editor window one caption height lower and further right.
    const int offset = TGlobal_Layout_Form::SetFormOffset(staticMetaObject);
    move(pos() + QPoint(offset, offset));
}

TCL_DateEdit_Form::~TCL_DateEdit_Form() = default;

void TCL_DateEdit_Form::ConnectChangeTracking()
{
    // The signal's own arguments are dropped; only the kind of value reaches Changed. Series has
    // no box to watch, so SeriesClick sets iChanged itself.
    const auto track = [this](auto* sender, auto signal, TDateEditValue value) {
        connect(sender, signal, this, [this, value] { Changed(value); });
    };
    track(EditTERSTRDate, &QDateEdit::dateChanged, TDateEditValue::StartDate);
    track(EditTERSTRTime, &QTimeEdit::timeChanged, TDateEditValue::StartTime);
    track(EditTERENDDate, &QDateEdit::dateChanged, TDateEditValue::EndDate);
    track(EditTERENDTime, &QTimeEdit::timeChanged, TDateEditValue::EndTime);
    track(EditNOTICE, &QTextEdit::textChanged, TDateEditValue::Notes);
    track(ListBoxUser, &QListWidget::itemChanged, TDateEditValue::Participants);
    track(EditSTATUS, qOverload<int>(&QComboBox::currentIndexChanged), TDateEditValue::Status);
    track(EditLOCATI, &QLineEdit::textChanged, TDateEditValue::Location);
    track(EditCAPTIO, &QLineEdit::textChanged, TDateEditValue::Subject);
    track(EditBEWERT, qOverload<int>(&QComboBox::currentIndexChanged), TDateEditValue::Rating);
    track(CheckALLDAY, &QCheckBox::toggled, TDateEditValue::AllDay);
    track(EditCOLORS, qOverload<int>(&QComboBox::currentIndexChanged), TDateEditValue::Colour);
    track(CheckPRIVAT, &QCheckBox::toggled, TDateEditValue::Private);
    track(CheckREMACT, &QCheckBox::toggled, TDateEditValue::Reminder);
    track(EditREMMIN, qOverload<int>(&QComboBox::currentIndexChanged), TDateEditValue::Reminder);
}

// Values set before the window is visible, during a save or during loading are not the user's and
// do not count. Nothing in this editor sets iChanged back to false, so one counted change lasts
// until it closes.
void TCL_DateEdit_Form::Changed(TDateEditValue iValue)
{
    if (isVisible() && !iInSave && !m_loading && ResetsAcceptance(iValue))
        iChanged = true;
}

// The default values passed here matter only when the number has no row, because then a new
// appointment is made from them for the logged-in user.
bool TCL_DateEdit_Form::LoadTERNUM(int iTERNUM)
{
    const QDateTime now = QDateTime::currentDateTime();
    return LoadTERNUM(MainConnector.User, iTERNUM, QString(), now, now, SettingDatePRIVAT, SettingDateALLDAY, {},
                      DateReference::None, -1, QString());
}

bool TCL_DateEdit_Form::LoadTERNUM(const QString& iSYSUSR, int iTERNUM, const QString& iCAPTIO,
                                   const QDateTime& iTERSTR, const QDateTime& iTEREND, bool iPRIVAT, bool iALLDAY,
                                   const QList<int>& iADRNUM, const QString& iREFTYP, int iREFNUM,
                                   const QString& iSPZTER)
{
    m_loading = true;
    // The guard clears m_loading on every way out, including the early returns and exceptions. If
    // it stayed set, later input would no longer count as a change and the end day would stop
    // following the start.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // 1.
    OpenDate(iTERNUM);
    if (HasRow()) {
        // Reading rights are tested before a single box is filled, and the table is closed on
        // refusal so that no row stays behind in the editor. A new appointment has no such test.
        const TDateFacts facts = Facts();
        if (!MayRead(ReadDateRights(MainConnector.Transaction, CurrentMANDAT), facts)) {
            T_CL00001->Close();
            return false;
        }
        PrepareExistingDate();
    } else if (!CreateNewDate(iSYSUSR.isEmpty() ? MainConnector.User : iSYSUSR, iCAPTIO, iTERSTR, iTEREND, iPRIVAT,
                              iALLDAY, iREFTYP, iREFNUM, iSPZTER)) {
        return false;
    }
    ShowValues();
    References->LoadReference();
    // 2.
    ControlRules();
    // 3., 4.
    LockSpecialKind();
    // This and LockSpecialKind only close boxes, so they come after ControlRules, which can also
    // open some. ControlRules runs again later when "all day" is toggled, and therefore tests the
    // kind and iReadOnly itself.
    if (iReadOnly)
        SetReadOnlyMode();
    // 6.
    for (int adrnum : iADRNUM)
        if (adrnum != -1)
            AddAddress(adrnum);
    LoadAddresses();
    // 7.
    FillParticipants();
    // Taken after FillParticipants, since the ticks are read from the list. The comparison base is
    // what the boxes show, not the row: a stored STATUS of 7 is shown as 3 and kept here as 3, so
    // saving an existing appointment without touching that box leaves the 7 alone.
    m_shown = BoxValues(TickedUsers());
    EditNOTICE->document()->setModified(false);
    return true;
}

void TCL_DateEdit_Form::OpenDate(int iTERNUM)
{
    T_CL00001->Close();
    T_CL00001->Database = MainConnector.Database;
    T_CL00001->Transaction = MainConnector.Transaction;
    // A number without a row opens an empty table, which LoadTERNUM takes as the request for a new
    // appointment.
    T_CL00001->Filter = MANDATFilter + QStringLiteral(" and TERNUM = ") + QString::number(iTERNUM);
    Global_DBFunctions_Form->IBOpenTable(T_CL00001);
}

bool TCL_DateEdit_Form::HasRow() const { return T_CL00001->Active() && !T_CL00001->IsEmpty(); }

TDateFacts TCL_DateEdit_Form::Facts() const
{
    return {Field("CREUSR").toString(), Field("SYSUSR").toString(), Field("ACCUSR").toString(),
            Field("PRIVAT").toString() == QLatin1String("T")};
}

// Without a row this gives a null value, which reads as an empty text or 0, so callers can ask
// without testing HasRow first. During an edit it gives the value already set, which SaveDate
// relies on for the reminder time.
QVariant TCL_DateEdit_Form::Field(const char* iColumn) const
{
    return HasRow() ? T_CL00001->FieldByName(QLatin1String(iColumn))->Value() : QVariant();
}

bool TCL_DateEdit_Form::CreateNewDate(const QString& iSYSUSR, const QString& iCAPTIO, const QDateTime& iTERSTR,
                                      const QDateTime& iTEREND, bool iPRIVAT, bool iALLDAY, const QString& iREFTYP,
                                      int iREFNUM, const QString& iSPZTER)
{
    // 1.
    if (T_CL00001->ReadOnly)
        return false;
    // 2.
    setWindowTitle(TranslateText(QStringLiteral("Neuer Termin")));
    PopupAccept->setVisible(false);
    iState = 0;
    iChanged = true;
    // 3. - 6.
    const int ternum = NextDateNumber(MainConnector.Transaction, CurrentMANDAT);
    // A start without a time of day becomes 08:00 to 08:30 of its day, and a missing end is passed
    // as the start. With neither given, the current moment is the start.
    TDateRange range = NewDateRange(iTERSTR.isValid() ? iTERSTR : QDateTime::currentDateTime(),
                                    iTEREND.isValid() ? iTEREND : iTERSTR);
    const bool birthday = iSPZTER == DateSpecial::Birthday;
    // A birthday is its whole day from the start, so that the series and
    // the row agree on the time of day.
    if (birthday)
        range = DateSaveRange(range.Start.date(), QTime(0, 0), range.Start.date(), QTime(0, 0), true);
    // The reminder is ticked only if the settings ask for it and the end is still ahead, so an
    // appointment entered for yesterday gets none.
    const bool reminder = range.Finish > QDateTime::currentDateTime() && SettingDateREMACT;
    T_CL00001->Append();
    // The participant is the user asked for, but the acceptance is the logged-in user's: if ANNA
    // makes one for BERT, SYSUSR is "<BERT>" and ACCUSR "<ANNA>". White goes in as its number here
    // and becomes null with the first save.
    const QList<std::pair<const char*, QVariant>> values = {
        {"MANDAT", CurrentMANDAT},
        {"TERNUM", ternum},
        {"SYSUSR", ParticipantToken(iSYSUSR)},
        {"TERUSR", EncodeResourceID(iSYSUSR)},
        {"ACCUSR", ParticipantToken(MainConnector.User)},
        {"SYSDAT", QDateTime::currentDateTime()},
        {"CAPTIO", iCAPTIO.isEmpty() ? TranslateText(QStringLiteral("Neuer Termin")) : iCAPTIO},
        {"TERSTR", range.Start},
        {"TEREND", range.Finish},
        {"COLORS", birthday ? DateColorBirthday : DateColorWhite},
        {"STATUS", 0},
        {"PRIVAT", iPRIVAT ? QStringLiteral("T") : QStringLiteral("F")},
        {"BEWERT", 0},
        {"REMMIN", SettingReminderMinutes},
        {"REFTYP", iREFTYP.isEmpty() ? DateReference::None : iREFTYP},
        {"REFNUM", iREFNUM},
        {"SPZTER", iSPZTER.isEmpty() ? QVariant() : QVariant(iSPZTER)},
        {"TERTYP", int(TEventType::etNone)},
        {"OPTINS", DateOptions(iALLDAY, reminder)}};
    for (const auto& [column, value] : values)
        T_CL00001->FieldByName(QLatin1String(column))->SetValue(value);
    // 7. From here on the appointment is in the database, unconfirmed until
    // the editor ends.
    T_CL00001->Post();
    MarkNewDate(ternum);
    MainConnector.Transaction->CommitRetaining();
    // Until now the filter names the number that was asked for. Reopening with the new number
    // makes the new row the one that all later steps read and write.
    OpenDate(ternum);
    // 8. A birthday recurs every year on its day, without end.
    if (birthday && HasRow()) {
        TSchedulerEvent event;
        event.Start = range.Start;
        event.Finish = range.Finish;
        event.EventType = TEventType::etPattern;
        event.RecurrenceInfo = EncodeRecurrenceInfo(YearlyRecurrence(range.Start));
        // The actual start and end are derived from the event, so its times, type and rule have to
        // be set before this call.
        event.UpdateActualDates();
        T_CL00001->Edit();
        T_CL00001->FieldByName(QStringLiteral("TERTYP"))->SetValue(int(TEventType::etPattern));
        T_CL00001->FieldByName(QStringLiteral("RECINF"))->SetValue(event.RecurrenceInfo);
        T_CL00001->FieldByName(QStringLiteral("ACTSTR"))->SetValue(event.ActualStart);
        T_CL00001->FieldByName(QStringLiteral("ACTFIN"))->SetValue(event.ActualFinish);
        T_CL00001->Post();
        MainConnector.Transaction->CommitRetaining();
    }
    BitBtnCancel->show();
    BitBtnOK->show();
    return HasRow();
}

void TCL_DateEdit_Form::PrepareExistingDate()
{
    // 1.
    setWindowTitle(TranslateText(QStringLiteral("Termin ändern")));
    iState = 1;
    const QList<TDateUserRight> rights = ReadDateRights(MainConnector.Transaction, CurrentMANDAT);
    const TDateFacts facts = Facts();
    // 2.
    PopupAccept->setVisible(UserACCEPT);
    PopupAccept->setEnabled(DateAccess(rights, MainConnector.User, UserACCEPT, facts).Accept);
    // 3.
    const QString creator = facts.CREUSR;
    // An appointment without a creator is not restricted here. For another user's one the rights
    // list decides, and a table opened read-only closes the editor further down in either case.
    if (!creator.isEmpty() && creator != MainConnector.User) {
        setWindowTitle(windowTitle() + QStringLiteral(" - ")
                       + TranslateFormat(QStringLiteral("Angelegt von %s"), {creator}));
        iReadOnly = !MayChangeCreatedBy(rights, MainConnector.User, creator);
    }
    // 4.
    if (T_CL00001->ReadOnly)
        iReadOnly = true;
    // 5.
    BitBtnOK->setVisible(!iReadOnly);
    // An existing appointment shows just one of the two buttons: OK when it can be saved, Cancel
    // when it is read-only. A new one shows both. reject uses the visibility of Cancel to decide
    // what Escape does.
    BitBtnCancel->setVisible(iReadOnly);
}

// Also called after a save in which another workplace's values were kept. Callers set m_loading
// around it, or the start date would change the end date and each box would count as changed by
// the user.
void TCL_DateEdit_Form::ShowValues()
{
    const QDateTime start = Field("TERSTR").toDateTime();
    const QDateTime finish = Field("TEREND").toDateTime();
    EditTERSTRDate->setDate(start.date());
    EditTERSTRTime->setTime(start.time());
    EditTERENDDate->setDate(finish.date());
    EditTERENDTime->setTime(finish.time());
    EditCAPTIO->setText(Field("CAPTIO").toString());
    EditLOCATI->setText(Field("LOCATI").toString());
    // Numbers outside the list are pulled to its nearest end, so the box is never left without a
    // selection.
    EditSTATUS->setCurrentIndex(qBound(0, Field("STATUS").toInt(), 3));
    EditBEWERT->setCurrentIndex(qBound(0, Field("BEWERT").toInt(), 5));
    const QVariant colour = Field("COLORS");
    ShowColorBox(EditCOLORS, colour.isNull() ? TColor(DateColorWhite) : TColor(colour.toInt()));
    CheckPRIVAT->setChecked(Field("PRIVAT").toString() == QLatin1String("T"));
    ShowReminderMinutes(EditREMMIN, Field("REMMIN"));
    // 5.
    const int options = Field("OPTINS").toInt();
    CheckALLDAY->setChecked(options & DateOption::AllDay);
    CheckREMACT->setChecked(options & DateOption::Reminder);
    // The check box signals only a change of its state. If it already stood as the row wants it,
    // no signal came, so the minutes box is set here as well.
    EditREMMIN->setEnabled(CheckREMACT->isChecked());
    EditNOTICE->SetRtf(Field("NOTICE").toString());
}

void TCL_DateEdit_Form::ControlRules()
{
    // The dates and times of a series belong to its rule and are changed through SeriesClick, so
    // their boxes are closed for a pattern.
    const bool pattern = Field("TERTYP").toInt() == int(TEventType::etPattern);
    const QString kind = Field("SPZTER").toString();
    const bool datesOpen = !pattern && !LockedKind(kind) && !iReadOnly;
    for (QWidget* w : std::initializer_list<QWidget*>{EditTERSTRDate, EditTERENDDate, CheckALLDAY})
        w->setEnabled(datesOpen);
    const bool timesOpen = !CheckALLDAY->isChecked() && !pattern && !LockedKind(kind) && !iReadOnly;
    EditTERSTRTime->setEnabled(timesOpen);
    EditTERENDTime->setEnabled(timesOpen);
    // A filled TERPAR marks a single occurrence of a series, which cannot become a series itself.
    // SaveDate reads this button's state to decide whether the dates in the boxes are to be
    // written.
    const bool series = Field("TERPAR").isNull() && !LockedKind(kind) && !iReadOnly;
    ButtonSeries->setEnabled(series);
    QFont font = ButtonSeries->font();
    font.setBold(series && pattern);
    ButtonSeries->setFont(font);
}

// Colour, status, rating and notes stay open for both kinds. A holiday also keeps its private and
// reminder boxes, while a to-do loses them. Birthdays return at once.
void TCL_DateEdit_Form::LockSpecialKind()
{
    const QString kind = Field("SPZTER").toString();
    if (kind != DateSpecial::Holiday && kind != DateSpecial::ToDo)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{EditCAPTIO, EditLOCATI, EditTERSTRDate, EditTERSTRTime,
                                                      EditTERENDDate, EditTERENDTime, CheckALLDAY, ButtonSeries,
                                                      ListBoxUser, References->GridAddressView,
                                                      References->BarAddress})
        w->setEnabled(false);
    const bool holiday = kind == DateSpecial::Holiday;
    setWindowTitle(windowTitle() + QStringLiteral(" (")
                   + TranslateText(holiday ? QStringLiteral("Feiertag") : QStringLiteral("Aufgabe")) + QLatin1Char(')'));
    if (!holiday) {
        CheckPRIVAT->setEnabled(false);
        CheckREMACT->setEnabled(false);
    }
    PopupNewDate->setEnabled(false);
    PopupNewToDo->setEnabled(false);
    if (holiday) {
        PopupAddToFolder->setEnabled(false);
        PopupReference->setEnabled(false);
    }
}

void TCL_DateEdit_Form::SetReadOnlyMode()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             EditCAPTIO, EditLOCATI, EditCOLORS, EditSTATUS, EditBEWERT, EditTERSTRDate, EditTERSTRTime,
             EditTERENDDate, EditTERENDTime, CheckALLDAY, CheckREMACT, EditREMMIN, CheckPRIVAT, ListBoxUser,
             ButtonSeries})
        w->setEnabled(false);
    References->SetReadOnly(true);
    // The notes are made read-only instead of disabled, so that their text can still be selected
    // and scrolled.
    EditNOTICE->setReadOnly(true);
    PopupAddToFolder->setEnabled(false);
    PopupReference->setEnabled(false);
}

void TCL_DateEdit_Form::FillParticipants()
{
    // 1.
    const QSignalBlocker block(ListBoxUser);
    ListBoxUser->clear();
    iDESUSR.clear();
    const QList<TDateUserRight> rights = ReadDateRights(MainConnector.Transaction, CurrentMANDAT);
    // The rights have just been read afresh, so the shared calendar filters are renewed from the
    // same rows.
    SetDateVisibilityFilters(rights);
    // 2. - 4.
    const TDateFacts facts = Facts();
    const bool notes = ConnectionMode == QLatin1String("MultiUser") && iState == 1;
    for (const TDateParticipant& p : DateParticipantList(rights, ReadDateUsers(MainConnector.Transaction), facts, notes)) {
        auto* item = new QListWidgetItem(p.Text);
        // The list sorts its items by text, so an item's position says nothing about its user.
        // Each item carries the index of its name in iDESUSR, and TickedUsers finds the name
        // through it; both are rebuilt together.
        item->setData(Qt::UserRole, int(iDESUSR.size()));
        iDESUSR << p.User;
        // An item that is not enabled still shows its tick but cannot be changed. TickedUsers
        // counts it all the same, so participants whose calendars this user may not write stay in
        // the appointment when he saves.
        item->setFlags(p.Enabled && !iReadOnly ? (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                               : Qt::ItemIsUserCheckable);
        item->setCheckState(p.Checked ? Qt::Checked : Qt::Unchecked);
        ListBoxUser->addItem(item);
    }
}

void TCL_DateEdit_Form::LoadAddresses() { References->LoadAddresses(); }

void TCL_DateEdit_Form::AddAddress(int iADRNUM)
{
    if (!HasRow())
        return;
    const QVariantMap params{{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("T"), Field("TERNUM")},
                             {QStringLiteral("A"), iADRNUM}};
    // An address already linked to the appointment is skipped, so passing the same number twice
    // adds one row. The link is committed at once and does not wait for SaveDate.
    if (IBSQL::SelectValue(MainConnector.Transaction,
                           QStringLiteral("select count(*) from T_CL00002 where MANDAT = :M and TERNUM = :T "
                                          "and ADRNUM = :A"),
                           params)
            .toInt()
        > 0)
        return;
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (:M, :T, :A)"), params);
    MainConnector.Transaction->CommitRetaining();
}

QStringList TCL_DateEdit_Form::SummaryLines() const
{
    return DateSummaryLines(EditCAPTIO->text(), EditLOCATI->text(), EditTERSTRDate->text(), EditTERSTRTime->text(),
                            EditTERENDDate->text(), EditTERENDTime->text());
}

QString TCL_DateEdit_Form::NotificationMailText() const
{
    return NotificationText(SummaryLines(), EditNOTICE->toPlainText());
}

// Subject, place, times and participants come from the row and not from the boxes, so this has to
// be called after SaveDate has stored them. iState 0 tells the mail that the appointment is new.
TDateMailFacts TCL_DateEdit_Form::MailFacts() const
{
    TDateMailFacts facts;
    facts.New = iState == 0;
    facts.Caption = Field("CAPTIO").toString();
    facts.Location = Field("LOCATI").toString();
    facts.Start = Field("TERSTR").toDateTime();
    facts.Finish = Field("TEREND").toDateTime();
    facts.AllDay = CheckALLDAY->isChecked();
    facts.Series = Field("TERTYP").toInt() == int(TEventType::etPattern);
    facts.Participants = ParticipantUsers(Field("SYSUSR").toString());
    facts.Notes = EditNOTICE->toPlainText();
    return facts;
}

void TCL_DateEdit_Form::PrintClick()
{
    if (!Global_Print_Form)
        return;
    TReportLink* link = Global_Print_Form->cpDBRichEdit;
    link->SetComponent(EditNOTICE);
    // Both the notes and the heading are taken from the boxes, so changes not yet saved are
    // printed too.
    link->PrinterPage.LeftTitle = SummaryLines();
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

QStringList TCL_DateEdit_Form::TickedUsers() const
{
    QStringList ticked;
    for (int i = 0; i < ListBoxUser->count(); ++i)
        if (ListBoxUser->item(i)->checkState() == Qt::Checked)
            ticked << iDESUSR.value(ListBoxUser->item(i)->data(Qt::UserRole).toInt());
    return ticked;
}

// Used for the snapshot in m_shown and for the values to save, so both sides of the comparison
// pass the same conversions. An all-day entry from 3 March 09:00 to 3 March 10:00 gives 3 March
// 00:00 to 4 March 00:00 on both sides. White or no colour becomes null.
QMap<QString, QVariant> TCL_DateEdit_Form::BoxValues(const QStringList& iTicked) const
{
    const QVariant colour = EditCOLORS->currentData();
    const TDateRange range = DateSaveRange(EditTERSTRDate->date(), EditTERSTRTime->time(), EditTERENDDate->date(),
                                           EditTERENDTime->time(), CheckALLDAY->isChecked());
    return {{QStringLiteral("SYSUSR"), JoinParticipants(iTicked)},
            {QStringLiteral("COLORS"), colour.isNull() || colour.toInt() == DateColorWhite ? QVariant() : colour},
            {QStringLiteral("CAPTIO"), EditCAPTIO->text()},
            {QStringLiteral("LOCATI"), EditLOCATI->text()},
            {QStringLiteral("STATUS"), EditSTATUS->currentIndex()},
            {QStringLiteral("BEWERT"), EditBEWERT->currentIndex()},
            {QStringLiteral("PRIVAT"), CheckPRIVAT->isChecked() ? QStringLiteral("T") : QStringLiteral("F")},
            {QStringLiteral("REMMIN"), EditREMMIN->currentData()},
            {QStringLiteral("NOTICE"), EditNOTICE->Rtf()},
            {QStringLiteral("TERSTR"), range.Start},
            {QStringLiteral("TEREND"), range.Finish},
            {QStringLiteral("OPTINS"), DateOptions(CheckALLDAY->isChecked(), CheckREMACT->isChecked())}};
}

QString TCL_DateEdit_Form::ColumnText(const QString& iColumn, const QVariant& iValue) const
{
    if (iValue.isNull())
        return {};
    // Another workplace may have stored a value this box does not list. Its raw number is then
    // shown, for example "45" for reminder minutes.
    const auto boxText = [](const QComboBox* iBox, const QVariant& iData) {
        const int index = iBox->findData(iData);
        return index >= 0 ? iBox->itemText(index) : iData.toString();
    };
    if (iColumn == QLatin1String("TERSTR") || iColumn == QLatin1String("TEREND"))
        return iValue.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (iColumn == QLatin1String("STATUS"))
        return boxText(EditSTATUS, iValue.toInt());
    if (iColumn == QLatin1String("COLORS"))
        return boxText(EditCOLORS, iValue.toInt());
    if (iColumn == QLatin1String("REMMIN"))
        return boxText(EditREMMIN, iValue.toInt());
    if (iColumn == QLatin1String("PRIVAT"))
        return TranslateText(iValue.toString() == QLatin1String("T") ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    if (iColumn == QLatin1String("NOTICE"))
        return RtfPlainText(iValue.toString()).trimmed();
    if (iColumn == QLatin1String("SYSUSR"))
        return ParticipantUsers(iValue.toString()).join(QStringLiteral(", "));
    if (iColumn == QLatin1String("OPTINS")) {
        QStringList set;
        if (iValue.toInt() & DateOption::AllDay)
            set << CheckALLDAY->text();
        if (iValue.toInt() & DateOption::Reminder)
            set << CheckREMACT->text();
        return set.join(QStringLiteral(", "));
    }
    // The rating arrives here too and is shown as its number, because its items can consist of an
    // icon without text.
    return iValue.toString();
}

bool TCL_DateEdit_Form::DecidePostConflict(const TPostConflict& iConflict)
{
    // The columns the user sees in the boxes; every other one (time stamp,
    // acceptances, resources, reminder time, the scheduler's own) is kept
    // by the program and written as this save has it.
    static const QList<std::pair<const char*, const char*>> captions = {
        {"CAPTIO", "Betreff"},  {"LOCATI", "Ort"},         {"COLORS", "Farbe"},   {"STATUS", "Status"},
        {"BEWERT", "Bewertung"}, {"TERSTR", "Start"},      {"TEREND", "Ende"},    {"OPTINS", "Optionen"},
        {"PRIVAT", "Privat"},   {"REMMIN", "Erinnerung"}, {"NOTICE", "Notiz"},   {"SYSUSR", "Interne Teilnehmer"}};
    const QString column = iConflict.Field->FieldName;
    for (const auto& [name, caption] : captions) {
        if (column != QLatin1String(name))
            continue;
        const bool mine = AskPostConflict(TranslateText(QString::fromUtf8(caption)),
                                          ColumnText(column, iConflict.Theirs), ColumnText(column, iConflict.Mine));
        // The table may ask about several columns in one save. One answer for the other side is
        // enough to set the flag, and a later answer for this side must not clear it; SaveDate
        // then reloads the boxes.
        m_keptTheirs = m_keptTheirs || !mine;
        return mine;
    }
    // True writes this save's value without asking.
    return true;
}

// m_newTERNUM is the row this editor made and has not yet confirmed. Nothing is committed here:
// both callers commit right afterwards, so the row and its mark reach the database together. The
// second call comes from RecreateGoneDate.
void TCL_DateEdit_Form::MarkNewDate(int iTERNUM)
{
    // A new appointment made before in this editor was kept with it.
    if (m_newTERNUM >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_CL00001"), CurrentMANDAT, m_newTERNUM, false);
    MarkUnconfirmed(MainConnector.Transaction, QStringLiteral("T_CL00001"), QStringLiteral("TERNUM"), CurrentMANDAT,
                    iTERNUM);
    m_newTERNUM = iTERNUM;
}

bool TCL_DateEdit_Form::DateGone() const
{
    // The open table still holds its copy of a row deleted elsewhere, so the database itself is
    // asked. Without a row in the editor nothing can be gone and the answer is false.
    return HasRow()
        && IBSQL::SelectValue(MainConnector.Transaction,
                              QStringLiteral("select count(*) from T_CL00001 where MANDAT = :M and TERNUM = :T"),
                              {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("T"), Field("TERNUM")}})
                   .toInt()
        == 0;
}

bool TCL_DateEdit_Form::RecreateGoneDate()
{
    QMessageBox box(QMessageBox::Question, TranslateText(QStringLiteral("Frage")),
                    TranslateText(QStringLiteral("Der Termin wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n\n"
                                                 "Soll er als neuer Termin gespeichert werden? Mit \"Nein\" wird er "
                                                 "verworfen.")),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes) {
        if (T_CL00001->Editing())
            T_CL00001->Cancel();
        // With the table closed HasRow is false, and that is how SaveDate's callers recognise a
        // discarded appointment.
        T_CL00001->Close();
        return false;
    }
    // The row as it was loaded, under a new number and as a single
    // appointment of its own (the series it belonged to may be gone too).
    QList<std::pair<QString, QVariant>> values;
    // The values are copied out before Append, which moves the table to a new empty record.
    // Calculated fields are left out because they have no column to write to.
    for (const TField* field : T_CL00001->Fields())
        if (field->FieldKind == TFieldKind::fkData)
            values.append({field->FieldName, field->Value()});
    if (T_CL00001->Editing())
        T_CL00001->Cancel();
    const int ternum = NextDateNumber(MainConnector.Transaction, CurrentMANDAT);
    const bool exception = !Field("TERPAR").isNull();
    T_CL00001->Append();
    for (const auto& [column, value] : values) {
        // CREUSR is not carried over, TERNUM is replaced by the new number, and TERPAR and RECINX
        // would tie the row to its former series. TERTYP is dropped only for an occurrence, so a
        // series pattern keeps its type and rule.
        if (column == QLatin1String("CREUSR") || column == QLatin1String("TERNUM") || column == QLatin1String("TERPAR")
            || column == QLatin1String("RECINX"))
            continue;
        if (exception && column == QLatin1String("TERTYP"))
            continue;
        T_CL00001->FieldByName(column)->SetValue(value);
    }
    T_CL00001->FieldByName(QStringLiteral("TERNUM"))->SetValue(ternum);
    if (exception)
        T_CL00001->FieldByName(QStringLiteral("TERTYP"))->SetValue(int(TEventType::etNone));
    T_CL00001->Post();
    MarkNewDate(ternum);
    MainConnector.Transaction->CommitRetaining();
    OpenDate(ternum);
    // The row just written holds the values as they were loaded. State 0 makes SaveDate write
    // every box over them, and iChanged leaves the saving user as the only one who accepted.
    iState = 0;
    iChanged = true;
    for (int adrnum : iExtADRNUM)
        AddAddress(adrnum);
    // Loading replaces iExtADRNUM, so it waits until the loop over that list has ended.
    LoadAddresses();
    return HasRow();
}

// Returns true when the row was stored, and also when the user let a vanished appointment go;
// callers tell the two apart by HasRow. False means that nothing was saved and the boxes keep
// their input. After success iInSave stays set, so a caller that keeps the editor open has to
// clear it.
bool TCL_DateEdit_Form::SaveDate()
{
    // 1.
    iInSave = true;
    const QStringList ticked = TickedUsers();
    if (ticked.isEmpty()) {
        if (!m_quiet)
            ShowMessage(TranslateText(QStringLiteral("Es wurde kein interner Teilnehmer ausgewählt.")));
        // Remembered because reject and closeEvent let the user leave without a full save only
        // after a refusal.
        m_refusals->Note();
        iInSave = false;
        return false;
    }
    m_keptTheirs = false;
    try {
        if (DateGone() && !RecreateGoneDate())
            return true;
        // Read after the check for a deleted row. RecreateGoneDate leaves the boxes as typed, so
        // the recreated row receives what the user entered.
        const QMap<QString, QVariant> boxes = BoxValues(ticked);
        // A new appointment takes every box; an existing one what changed
        // (the notes by their editor: their rich text is written anew).
        const auto changed = [&](const char* column) {
            if (iState == 0)
                return true;
            if (qstrcmp(column, "NOTICE") == 0)
                return EditNOTICE->document()->isModified();
            return boxes.value(QLatin1String(column)) != m_shown.value(QLatin1String(column));
        };
        T_CL00001->Edit();
        const auto set = [this](const char* column, const QVariant& value) {
            T_CL00001->FieldByName(QLatin1String(column))->SetValue(value);
        };
        // 2., 3.
        const bool participants = changed("SYSUSR");
        // The calendar's resource and the participant tokens describe the same people and are
        // written together. One name is encoded as a single value, several as a list.
        if (participants) {
            set("TERUSR", EncodeResourceID(ticked.size() == 1 ? QVariant(ticked.first()) : QVariant(ticked)));
            set("SYSUSR", boxes.value(QStringLiteral("SYSUSR")));
        }
        // 4.
        set("SYSDAT", QDateTime::currentDateTime());
        set("ACCUSR", AcceptanceAfterSave(iChanged, Field("ACCUSR").toString(), MainConnector.User));
        // 5. White is no colour of its own.
        if (changed("COLORS") || Field("COLORS").toInt() == DateColorWhite)
            set("COLORS", boxes.value(QStringLiteral("COLORS")));
        // These columns take the box value unchanged. Participants, colour and times are handled
        // separately because they bring other columns or conditions with them.
        for (const char* column : {"CAPTIO", "LOCATI", "STATUS", "BEWERT", "PRIVAT", "REMMIN", "NOTICE", "OPTINS"})
            if (changed(column))
                set(column, boxes.value(QLatin1String(column)));
        // 6.
        const bool editableSeries = Field("TERTYP").toInt() == int(TEventType::etPattern) && ButtonSeries->isEnabled();
        const bool moved = !editableSeries && (changed("TERSTR") || changed("TEREND"));
        // The new start has to be set before the reminder time is computed from it. A start at
        // 10:00 with 30 minutes gives 10:00 minus 1800 seconds, so REMDAT is 09:30. A row without
        // a reminder time gets one even if nothing moved.
        if (moved) {
            set("TERSTR", boxes.value(QStringLiteral("TERSTR")));
            set("TEREND", boxes.value(QStringLiteral("TEREND")));
        }
        // 7.
        if (moved || changed("REMMIN") || Field("REMDAT").isNull())
            set("REMDAT", Field("TERSTR").toDateTime().addSecs(-60LL * EditREMMIN->currentData().toInt()));
        // 8.
        T_CL00001->Post();
        // The participants another workplace chose stay, and their resources
        // with them.
        if (participants && Field("SYSUSR").toString() != boxes.value(QStringLiteral("SYSUSR")).toString()) {
            // When the user keeps the other workplace's participants, SYSUSR differs from the
            // boxes after the post. DecidePostConflict does not ask about TERUSR, which was
            // therefore written for this user's choice and has to be built again from the names
            // that stayed.
            const QStringList kept = ParticipantUsers(Field("SYSUSR").toString());
            T_CL00001->Edit();
            set("TERUSR", EncodeResourceID(kept.size() == 1 ? QVariant(kept.first()) : QVariant(kept)));
            T_CL00001->Post();
        }
        // A single commit covers the second post as well, so participants and resources never
        // become visible apart.
        MainConnector.Transaction->CommitRetaining();
    } catch (const std::exception& e) {
        // Leaving edit mode drops the values set on the record but not the boxes, so the next
        // attempt starts again from what the user typed.
        if (T_CL00001->Editing())
            T_CL00001->Cancel();
        iInSave = false;
        // Held at another workplace, or refused otherwise: the boxes keep
        // what was typed.
        m_refusals->NoteRefusedSave();
        if (!m_quiet)
            TApplication::ShowException(e);
        return false;
    }
    m_refusals->Forget();
    LastTERNUM = Field("TERNUM").toInt();
    iDoUpdate = true;
    if (m_keptTheirs) {
        // The boxes show what was saved.
        m_loading = true;
        // The boxes still hold this user's answers where the other workplace's were kept. They are
        // filled again from the row before the next snapshot is taken.
        ShowValues();
        FillParticipants();
        m_loading = false;
    }
    // The editor can stay open after a save. With a fresh snapshot the next save of an existing
    // appointment writes only what was changed since this one.
    m_shown = BoxValues(TickedUsers());
    EditNOTICE->document()->setModified(false);
    return true;
}

// The acceptance is stored and committed at once, apart from the other boxes. A user already among
// the tokens returns early, so no second token is added and no needless write happens.
void TCL_DateEdit_Form::AcceptClick()
{
    if (!HasRow() || HasParticipant(Field("ACCUSR").toString(), MainConnector.User))
        return;
    T_CL00001->Edit();
    T_CL00001->FieldByName(QStringLiteral("ACCUSR"))
        ->SetValue(AddAcceptance(Field("ACCUSR").toString(), MainConnector.User));
    T_CL00001->Post();
    MainConnector.Transaction->CommitRetaining();
    iDoUpdate = true;
    PopupAccept->setEnabled(false);
    FillParticipants();
}

void TCL_DateEdit_Form::SeriesClick()
{
    if (!HasRow())
        return;
    TSchedulerEvent event;
    // The range is built with "all day" off, so the series dialog gets the times as typed; an end
    // before the start is still swapped. The all-day state travels in the options instead.
    const TDateRange range = DateSaveRange(EditTERSTRDate->date(), EditTERSTRTime->time(), EditTERENDDate->date(),
                                           EditTERENDTime->time(), false);
    event.Start = range.Start;
    event.Finish = range.Finish;
    event.EventType = TEventType(Field("TERTYP").toInt());
    event.RecurrenceInfo = Field("RECINF").toString();
    event.Options = DateOptions(CheckALLDAY->isChecked(), CheckREMACT->isChecked());
    // An appointment that is not yet a series has no old rule. An empty text tells
    // FitSeriesExceptions so.
    const QString oldRule = event.IsPattern() ? event.RecurrenceInfo : QString();
    if (!EditEventRecurrence(event, this))
        return;
    event.UpdateActualDates();
    {
        // The new rule and the occurrences moved or deleted under the old
        // one that no longer belong to it: all or nothing.
        IBUnitOfWork work(MainConnector.Transaction);
        try {
            FitSeriesExceptions(MainConnector.Transaction, CurrentMANDAT, Field("TERNUM").toInt(), oldRule,
                                event.RecurrenceInfo);
            T_CL00001->Edit();
            T_CL00001->FieldByName(QStringLiteral("TERTYP"))->SetValue(int(event.EventType));
            T_CL00001->FieldByName(QStringLiteral("RECINF"))
                ->SetValue(event.RecurrenceInfo.isEmpty() ? QVariant() : QVariant(event.RecurrenceInfo));
            T_CL00001->FieldByName(QStringLiteral("TERSTR"))->SetValue(event.Start);
            T_CL00001->FieldByName(QStringLiteral("TEREND"))->SetValue(event.Finish);
            T_CL00001->FieldByName(QStringLiteral("ACTSTR"))->SetValue(event.ActualStart);
            T_CL00001->FieldByName(QStringLiteral("ACTFIN"))->SetValue(event.ActualFinish);
            T_CL00001->Post();
        } catch (...) {
            // The record leaves edit mode before the error goes on. Commit is then not reached, so
            // neither the adjusted occurrences nor the new rule are kept.
            if (T_CL00001->Editing())
                T_CL00001->Cancel();
            throw;
        }
        work.Commit();
    }
    // The row already holds these values. m_loading keeps the start date from overwriting the end
    // date and the boxes from reporting changes.
    m_loading = true;
    EditTERSTRDate->setDate(event.Start.date());
    EditTERSTRTime->setTime(event.Start.time());
    EditTERENDDate->setDate(event.Finish.date());
    EditTERENDTime->setTime(event.Finish.time());
    m_loading = false;
    ControlRules();
    // The boxes were set silently, so the change is recorded here. The next save then leaves only
    // the saving user's acceptance.
    iChanged = true;
}

void TCL_DateEdit_Form::OtherDaysClick()
{
    const QStringList ticked = TickedUsers();
    if (ticked.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine internen Teilnehmer ausgewählt.")));
        return;
    }
    // Saved before the participants' view opens, whatever the view's end.
    if (!iReadOnly && HasRow()) {
        if (!SaveDate())
            return;
        // SaveDate leaves this set after success. The editor stays open here, so it is cleared, or
        // later input would not count as a change.
        iInSave = false;
        // Deleted meanwhile elsewhere and discarded here.
        if (!HasRow()) {
            // The save succeeded but left no row, so there is nothing to show in the participants'
            // view and the editor ends as cancelled.
            CloseDate();
            return;
        }
    }
    TCL_DateView_Form view(this);
    view.LoadDate(ticked, EditTERSTRDate->isEnabled(), EditTERSTRDate->date());
    view.exec();
    if (LastDialogResult == DialogResult::OK) {
        // The start date goes first because its change copies the day to the end date, which is
        // then set to its own value. m_loading is not set, so a new time taken from the view
        // counts as the user's change and is written with the next save.
        EditTERSTRDate->setDate(DateViewStart.date());
        EditTERSTRTime->setTime(DateViewStart.time());
        EditTERENDDate->setDate(DateViewFinish.date());
        EditTERENDTime->setTime(DateViewFinish.time());
    }
}

void TCL_DateEdit_Form::NewDateClick()
{
    if (!HasRow())
        return;
    // The new appointment takes over the reference and the addresses, but not the time, subject or
    // participants of this one.
    TDateEditRequest request;
    request.REFTYP = Field("REFTYP").toString();
    request.REFNUM = Field("REFNUM").toInt();
    request.ADRNUM = iExtADRNUM;
    ShowDateEditor(this, request);
    LoadAddresses();
    LastDialogResult = DialogResult::Cancelled;
}

void TCL_DateEdit_Form::NewToDoClick()
{
    if (!HasRow())
        return;
    TToDoEditRequest request;
    request.ERLDAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    request.REFTYP = Field("REFTYP").toString();
    request.REFNUM = Field("REFNUM").toInt();
    request.ADRNUM = iExtADRNUM;
    Services::ToDoEditor().EditToDo(this, request);
    LoadAddresses();
    LastDialogResult = DialogResult::Cancelled;
}

void TCL_DateEdit_Form::OKClick() { CloseDate(); }

void TCL_DateEdit_Form::CancelClick()
{
    if (!iReadOnly && HasRow()) {
        const TSaveAnswer answer = AskSaveRecord(this, TranslateText(QStringLiteral("Termin speichern?")));
        if (answer == TSaveAnswer::Stay)
            return;
        // On an appointment that can be edited, Cancel is shown only if this editor created it.
        // Its row was committed by CreateNewDate, so dropping it takes a delete. The number is
        // read before the table closes, because Field gives null afterwards.
        if (answer == TSaveAnswer::Discard) {
            const QVariant ternum = Field("TERNUM");
            if (T_CL00001->Editing())
                T_CL00001->Cancel();
            T_CL00001->Close();
            IBSQL::Exec(MainConnector.Transaction,
                        QStringLiteral("delete from T_CL00001 where MANDAT = :M and TERNUM = :T"),
                        {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("T"), ternum}});
            MainConnector.Transaction->CommitRetaining();
        }
    }
    // After a discard there is no row, so this call saves nothing and reports a cancel. After the
    // answer to save it stores the row exactly as OK does.
    CloseDate();
}

bool TCL_DateEdit_Form::CloseDate() { return CloseDate(TEditorLeaving::Store); }

// Returns false only when the editor has to stay open: with Store, a failed save keeps it.
// StoreWhatIsTaken tries to save without messages and closes either way, and StoreNothing skips
// the save.
bool TCL_DateEdit_Form::CloseDate(TEditorLeaving iHow)
{
    // Several ways of closing can lead here. The second call returns at once, so nothing is saved
    // or mailed twice.
    if (m_closed)
        return true;
    // 1.
    if (iHow == TEditorLeaving::StoreNothing) {
        // What the boxes hold goes; the appointment stays as it is stored.
        DropFocusQuietly(this);
        LastDialogResult = DialogResult::Cancelled;
    } else if (!iReadOnly) {
        bool stored = true;
        if (HasRow()) {
            m_quiet = iHow == TEditorLeaving::StoreWhatIsTaken;
            stored = SaveDate();
            m_quiet = false;
        }
        if (!stored && iHow == TEditorLeaving::Store)
            return false;
        // A save can succeed without leaving a row, when a vanished appointment was given up. That
        // counts as cancelled, so no mail is sent and no location is remembered.
        LastDialogResult = stored && HasRow() ? DialogResult::OK : DialogResult::Cancelled;
        if (LastDialogResult == DialogResult::OK) {
            // Sent after the save, because the mail's facts are read from the stored row. An
            // editor closed without a counted change sends nothing.
            if (UserINFSEN && iChanged)
                SendDateMail(DateMail(MailFacts(), ReadDateMailUsers(MainConnector.Transaction), MainConnector.User));
            const QString location = EditLOCATI->text().trimmed();
            if (!location.isEmpty()) {
                // The same location in another spelling is removed first, going backwards so that
                // a removal does not shift entries still to be tested. With "Berlin" and "Raum 2"
                // stored, entering "raum 2" gives "raum 2", "Berlin". The oldest entries beyond
                // 100 drop out.
                for (int i = LocationHistory.size() - 1; i >= 0; --i)
                    if (LocationHistory.at(i).compare(location, Qt::CaseInsensitive) == 0)
                        LocationHistory.removeAt(i);
                LocationHistory.prepend(location);
                while (LocationHistory.size() > 100)
                    LocationHistory.removeLast();
            }
        }
    }
    // Reached after a save, a discard or leaving without storing: once the editor ends, its new
    // row no longer counts as unconfirmed.
    if (m_newTERNUM >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_CL00001"), CurrentMANDAT, m_newTERNUM);
    m_closed = true;
    // 2.
    hide();
    // The calendar is reloaded only if something was stored here, by a save or by an acceptance.
    if (iDoUpdate && UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    // 3.
    TGlobal_Layout_Form::WriteFormSize(this, QStringLiteral("Forms\\") + FormSection, true);
    // The result is kept in a local and put back after done, so whatever runs while the dialog
    // ends cannot change what ShowDateEditor returns.
    const int result = LastDialogResult;
    QDialog::done(result == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
    LastDialogResult = result;
    return true;
}

// If none of the three cases applies, Escape does nothing and the editor stays open. That is so
// for an existing appointment that can be edited, as long as no save was refused.
void TCL_DateEdit_Form::reject()
{
    // Escape is "Abbrechen" where it is shown; an appointment deleted
    // elsewhere meanwhile is closed with the question what becomes of it.
    if (!BitBtnCancel->isHidden())
        BitBtnCancel->click();
    else if (!iReadOnly && DateGone())
        RunGuarded([this] { CloseDate(); });
    else if (m_refusals->EscapeLeaves() && m_refusals->EscapeConfirmed())
        RunGuarded([this] { CloseDate(TEditorLeaving::StoreNothing); });
}

void TCL_DateEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        // A click from code also works on a hidden button. F8 therefore closes a read-only
        // appointment too, and CloseDate skips the save there.
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TCL_DateEdit_Form::closeEvent(QCloseEvent* event)
{
    // As "OK" until a refusal was told; then what the database takes.
    bool closed = false;
    // closed stays false if CloseDate ends with an exception, so the window remains open with its
    // input.
    RunGuarded([&] { closed = CloseDate(m_refusals->CloseBoxLeaving(false)); });
    if (closed)
        event->accept();
    else
        event->ignore();
}

// Returns the editor's outcome as left in LastDialogResult. Times that are not valid are replaced
// by the current moment, and an empty user by the logged-in one.
int ShowDateEditor(QWidget* iParent, const TDateEditRequest& iRequest)
{
    {
        TCL_DateEdit_Form form(iParent);
        const QDateTime now = QDateTime::currentDateTime();
        // A refused load is reported as missing rights and counts as cancelled; the dialog is then
        // never run.
        if (!form.LoadTERNUM(iRequest.SYSUSR.isEmpty() ? MainConnector.User : iRequest.SYSUSR, iRequest.TERNUM,
                             iRequest.CAPTIO, iRequest.TERSTR.isValid() ? iRequest.TERSTR : now,
                             iRequest.TEREND.isValid() ? iRequest.TEREND : now, iRequest.PRIVAT, iRequest.ALLDAY,
                             iRequest.ADRNUM, iRequest.REFTYP, iRequest.REFNUM, iRequest.SPZTER)) {
            ShowMessage(TranslateText(QStringLiteral("Sie haben keine Berechtigung.")));
            LastDialogResult = DialogResult::Cancelled;
            return LastDialogResult;
        }
        form.exec();
    }
    // Read after the inner block, when the editor has already been destroyed.
    return LastDialogResult;
}

// --- start values ------------------------------------------------------------

namespace {
// Keeps the value LastTERNUM has at program start, -1, so that ResetDateEditGlobals can put it
// back later.
const kc::platform::TStartValues DateEditStartValues(LastTERNUM);
}

void kc::organizer::ResetDateEditGlobals() { DateEditStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset routine under "organizer"
// while the program's global objects are being set up.
const bool DateEditResetAdded = kc::platform::AddGlobalsReset("organizer", &kc::organizer::ResetDateEditGlobals);
}

/*
 * Collects the settings for two bulk writes into the time recording and starts them. Each dialog
 * is created, given its day and lock date by its Load method, and then run; OKClick turns the
 * controls into a plain value struct, checks it, and hands it to WritePeriod or to CountTakeOver
 * and RunTakeOver, which work on the database. A refused check returns without closing, so the
 * user can correct the entry. The last options live in the registry under the dialog's object
 * name: constructors read them and done writes them, so the names used on both sides must stay
 * equal.
 */
#include "organizer/time/TI_TimeDialogs.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QCheckBox>
#include <QSettings>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace kc::organizer;

namespace {

// Joined with the object name of a dialog, for example "Forms\TI_TimeEditArray_Form". The object
// name therefore has to be set before the settings are read.
const QString FormsSection = QStringLiteral("Forms\\");
// Index 0 is Monday, and the captions below and TPeriodValues::Weekdays use the same index. The
// strings also name the registry values, so renaming one loses the stored tick of that day.
const char* const WeekdayValues[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const WeekdayCaptions[7] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};

QDateEdit* MakeDateEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QDateEdit(iParent);
    edit->setObjectName(QLatin1String(iName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QTimeEdit* MakeTimeEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QTimeEdit(iParent);
    edit->setObjectName(QLatin1String(iName));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

// Limits an entry to one day, 0 to 24 hours, in decimal hours: a quarter of an hour is 0.25.
QDoubleSpinBox* MakeHours(QWidget* iParent, const char* iName)
{
    auto* edit = new QDoubleSpinBox(iParent);
    edit->setObjectName(QLatin1String(iName));
    edit->setRange(0, 24);
    edit->setDecimals(2);
    return edit;
}

// The caption is read as UTF-8 because captions such as "Übernehmen" hold umlauts; the object name
// is plain Latin-1.
QCheckBox* MakeCheck(QWidget* iParent, const char* iName, const char* iCaption)
{
    auto* box = new QCheckBox(QString::fromUtf8(iCaption), iParent);
    box->setObjectName(QLatin1String(iName));
    return box;
}

// Reads a time stored as text and falls back to the default twice: for a missing value through
// ReadRegString, and for unreadable text through the check below. With a default of 09:00, "08:30"
// gives 08:30 and "abc" gives 09:00.
QTime ReadTime(QSettings& reg, const QString& section, const QString& name, const QTime& def)
{
    const QTime t = QTime::fromString(ReadRegString(reg, section, name, def.toString(QStringLiteral("HH:mm"))),
                                      QStringLiteral("HH:mm"));
    return t.isValid() ? t : def;
}

// Hands both buttons back through the reference parameters. "Abbrechen" is wired here, while OK is
// left to the caller, since each dialog runs its own OKClick.
void ButtonRow(QDialog* iDialog, QVBoxLayout* iMain, QPushButton*& oOK, QPushButton*& oCancel)
{
    auto* row = new QHBoxLayout;
    oOK = new QPushButton(QStringLiteral("OK"), iDialog);
    oOK->setObjectName(QStringLiteral("ButtonOK"));
    oCancel = new QPushButton(QStringLiteral("Abbrechen"), iDialog);
    oCancel->setObjectName(QStringLiteral("ButtonCancel"));
    oOK->setAutoDefault(false);
    oCancel->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(oOK);
    row->addWidget(oCancel);
    iMain->addLayout(row);
    QObject::connect(oCancel, &QPushButton::clicked, iDialog, &QDialog::reject);
    // F8 acts as "Abbrechen", as Escape does.
    new QShortcut(QKeySequence(Qt::Key_F8), iDialog, iDialog, &QDialog::reject);
}

} // namespace

// --- "Zeitraum setzen" ---------------------------------------------------------

TTI_TimeEditArray_Form::TTI_TimeEditArray_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeEditArray_Form"));
    setWindowTitle(QStringLiteral("Zeitraum setzen"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditFrom = MakeDateEdit(this, "EditFrom");
    EditTo = MakeDateEdit(this, "EditTo");
    EditStart = MakeTimeEdit(this, "EditStart");
    EditEnd = MakeTimeEdit(this, "EditEnd");
    EditABZSTD = MakeHours(this, "EditABZSTD");
    EditURLSTD = MakeHours(this, "EditURLSTD");
    EditKRASTD = MakeHours(this, "EditKRASTD");
    EditWEISTD = MakeHours(this, "EditWEISTD");
    EditSONSTD = MakeHours(this, "EditSONSTD");
    EditNOTICE = new QPlainTextEdit(this);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    EditNOTICE->setMaximumHeight(60);
    form->addRow(QStringLiteral("Datum von"), EditFrom);
    form->addRow(QStringLiteral("Datum bis"), EditTo);
    form->addRow(QStringLiteral("Start"), EditStart);
    form->addRow(QStringLiteral("Ende"), EditEnd);
    form->addRow(QStringLiteral("Abzug"), EditABZSTD);
    form->addRow(QStringLiteral("Urlaub"), EditURLSTD);
    form->addRow(QStringLiteral("Krankheit"), EditKRASTD);
    form->addRow(QStringLiteral("Weiterbildung"), EditWEISTD);
    form->addRow(QStringLiteral("Sonstiges"), EditSONSTD);
    form->addRow(QStringLiteral("Kurzinfo"), EditNOTICE);
    main->addLayout(form);
    auto* days = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        CheckDay[i] = MakeCheck(this, WeekdayValues[i], WeekdayCaptions[i]);
        // Replaces the name MakeCheck has just set: "Monday" becomes "CheckMonday". The registry
        // keeps using the bare weekday.
        CheckDay[i]->setObjectName(QStringLiteral("Check") + QLatin1String(WeekdayValues[i]));
        days->addWidget(CheckDay[i]);
    }
    main->addLayout(days);
    ButtonRow(this, main, ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));

    const auto reg = OpenRegistry();
    const QString section = FormsSection + objectName();
    EditStart->setTime(ReadTime(*reg, section, QStringLiteral("TAGSTR"), QTime(9, 0)));
    EditEnd->setTime(ReadTime(*reg, section, QStringLiteral("TAGEND"), QTime(17, 0)));
    // Without stored ticks, Monday to Friday (index 0 to 4) are ticked and the weekend is not.
    for (int i = 0; i < 7; ++i)
        CheckDay[i]->setChecked(ReadRegBool(*reg, section, QLatin1String(WeekdayValues[i]), i < 5));
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TTI_TimeEditArray_Form::~TTI_TimeEditArray_Form() = default;

// Call before exec: OKClick needs the user and the lock date kept here. The period starts out as
// the single day iSYSDAT.
void TTI_TimeEditArray_Form::LoadSYSUSR(const QString& iSYSUSR, const QDate& iSYSDAT, const QDate& iFixDate)
{
    iActiveSYSUSR = iSYSUSR;
    iActiveFixDate = iFixDate;
    EditFrom->setDate(iSYSDAT);
    EditTo->setDate(iSYSDAT);
}

// Takes the controls as they stand. From may lie after To, so whoever uses the struct must cope
// with either order.
TPeriodValues TTI_TimeEditArray_Form::Values() const
{
    TPeriodValues v;
    v.From = EditFrom->date();
    v.To = EditTo->date();
    v.Start = EditStart->time();
    v.End = EditEnd->time();
    v.ABZSTD = EditABZSTD->value();
    v.URLSTD = EditURLSTD->value();
    v.KRASTD = EditKRASTD->value();
    v.WEISTD = EditWEISTD->value();
    v.SONSTD = EditSONSTD->value();
    v.NOTICE = EditNOTICE->toPlainText();
    for (int i = 0; i < 7; ++i)
        v.Weekdays[i] = CheckDay[i]->isChecked();
    return v;
}

// Writes the period and closes. If WritePeriod throws, ModalOK is not reached and the dialog stays
// open.
void TTI_TimeEditArray_Form::OKClick()
{
    const TPeriodValues v = Values();
    // Both ends are tested, because either field may hold the earlier date.
    if (IsDayLocked(v.From, iActiveFixDate) || IsDayLocked(v.To, iActiveFixDate)) {
        ShowMessage(TimeFixText(iActiveFixDate));
        return;
    }
    {
        // Counts the days with both ends included and regardless of their order: the 3rd to the
        // 7th gives 4 + 1 = 5 steps, and so does the 7th to the 3rd. The callback below advances
        // the bar, which goes away with this block before the dialog closes.
        TProgressBarScope progress(int(std::min(v.From, v.To).daysTo(std::max(v.From, v.To))) + 1, false);
        WritePeriod(MainConnector.Transaction, CurrentMANDAT, iActiveSYSUSR, v, [&progress] { progress.NextStep(); });
    }
    ModalOK();
}

// Runs for OK and for "Abbrechen" alike. Working times and weekday ticks are kept; the hour fields
// and the note are not stored and start at zero and empty in a new dialog.
void TTI_TimeEditArray_Form::done(int r)
{
    const auto reg = OpenRegistry();
    const QString section = FormsSection + objectName();
    WriteRegString(*reg, section, QStringLiteral("TAGSTR"), EditStart->time().toString(QStringLiteral("HH:mm")));
    WriteRegString(*reg, section, QStringLiteral("TAGEND"), EditEnd->time().toString(QStringLiteral("HH:mm")));
    for (int i = 0; i < 7; ++i)
        WriteRegBool(*reg, section, QLatin1String(WeekdayValues[i]), CheckDay[i]->isChecked());
    TDialogForm::done(r);
}

// --- "Zeiten aus Kalender übernehmen" --------------------------------------------

TTI_TimeScheduler_Form::TTI_TimeScheduler_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeScheduler_Form"));
    setWindowTitle(QStringLiteral("Zeiten aus Kalender übernehmen"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditStartDate = MakeDateEdit(this, "EditStartDate");
    EditEndDate = MakeDateEdit(this, "EditEndDate");
    form->addRow(QStringLiteral("Startdatum"), EditStartDate);
    form->addRow(QStringLiteral("Enddatum"), EditEndDate);
    main->addLayout(form);

    auto* allDay = new QGroupBox(QStringLiteral("Ganz- und Mehrtagestermine"), this);
    allDay->setObjectName(QStringLiteral("GroupAllDay"));
    auto* allDayForm = new QFormLayout(allDay);
    CheckAllDay = MakeCheck(allDay, "CheckAllDay", "Übernehmen");
    EditWorkStart = MakeTimeEdit(allDay, "EditWorkStart");
    EditWorkEnd = MakeTimeEdit(allDay, "EditWorkEnd");
    allDayForm->addRow(CheckAllDay);
    allDayForm->addRow(QStringLiteral("Arbeitszeit beginnt um"), EditWorkStart);
    allDayForm->addRow(QStringLiteral("Arbeitszeit endet um"), EditWorkEnd);
    main->addWidget(allDay);

    CheckTime = MakeCheck(this, "CheckTime", "Arbeitszeit füllen");
    CheckProject = MakeCheck(this, "CheckProject", "Projekte füllen");
    CheckInfo = MakeCheck(this, "CheckInfo", "Termine in Notiz eintragen");
    CheckDelete = MakeCheck(this, "CheckDelete", "Alte Einträge löschen");
    for (QCheckBox* box : {CheckTime, CheckProject, CheckInfo, CheckDelete})
        main->addWidget(box);
    ButtonRow(this, main, ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    // Working hours matter for all-day appointments alone, so their fields follow this tick.
    connect(CheckAllDay, &QCheckBox::toggled, this, [this](bool on) {
        EditWorkStart->setEnabled(on);
        EditWorkEnd->setEnabled(on);
    });

    const auto reg = OpenRegistry();
    const QString section = FormsSection + objectName();
    // The options start ticked when nothing is stored, including the one that deletes old entries.
    CheckAllDay->setChecked(ReadRegBool(*reg, section, QStringLiteral("CheckAllDay"), true));
    EditWorkStart->setTime(ReadTime(*reg, section, QStringLiteral("EditWorkStart"), QTime(9, 0)));
    EditWorkEnd->setTime(ReadTime(*reg, section, QStringLiteral("EditWorkEnd"), QTime(17, 0)));
    CheckTime->setChecked(ReadRegBool(*reg, section, QStringLiteral("CheckTime"), true));
    CheckProject->setChecked(ReadRegBool(*reg, section, QStringLiteral("CheckProject"), true));
    CheckInfo->setChecked(ReadRegBool(*reg, section, QStringLiteral("CheckInfo"), true));
    CheckDelete->setChecked(ReadRegBool(*reg, section, QStringLiteral("CheckDelete"), true));
    // Set once by hand: a Qt check box starts unticked and emits toggled on a change only, so a
    // stored "off" would not reach the handler above and the time fields would stay enabled.
    EditWorkStart->setEnabled(CheckAllDay->isChecked());
    EditWorkEnd->setEnabled(CheckAllDay->isChecked());
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TTI_TimeScheduler_Form::~TTI_TimeScheduler_Form() = default;

// Keeps a plain pointer to the storage, which must outlive the dialog. Null is allowed; the
// take-over then finds no appointments.
void TTI_TimeScheduler_Form::LoadTime(const QDate& iStartDate, TSchedulerStorage* iStorage, const QDate& iFixDate)
{
    iActiveStorage = iStorage;
    iActiveFixDate = iFixDate;
    EditStartDate->setDate(iStartDate);
    EditEndDate->setDate(iStartDate);
}

// Sorts the working hours, so 17:00 to 09:00 is used as 09:00 to 17:00 and WorkStart is at most
// WorkEnd.
TTakeOverOptions TTI_TimeScheduler_Form::Options() const
{
    TTakeOverOptions o;
    o.AllDay = CheckAllDay->isChecked();
    o.WorkStart = std::min(EditWorkStart->time(), EditWorkEnd->time());
    o.WorkEnd = std::max(EditWorkStart->time(), EditWorkEnd->time());
    o.Time = CheckTime->isChecked();
    o.Project = CheckProject->isChecked();
    o.Info = CheckInfo->isChecked();
    o.Delete = CheckDelete->isChecked();
    return o;
}

// Builds three lines: the question, the attendance days and the project bookings. Counts of 5 and
// 2 fill the second line as 5 days, 2 of them replaced.
QString TakeOverQuestion(const TTakeOverCounts& iCounts)
{
    QString text = TranslateText(QStringLiteral("Wirklich übernehmen?"));
    text += QLatin1Char('\n') + TranslateFormat(QStringLiteral("Arbeitszeit: %s Tage, davon %s ersetzt."),
                                                {iCounts.Attendance, iCounts.AttendanceReplaced});
    text += QLatin1Char('\n') + TranslateFormat(QStringLiteral("Projektstunden: %s Buchungen, davon %s ersetzt."),
                                                {iCounts.Bookings, iCounts.BookingsReplaced});
    return text;
}

// Goes from checks to a count, a question and the run. Each refusal, and a "no" to the question,
// leaves the dialog open with nothing taken over.
void TTI_TimeScheduler_Form::OKClick()
{
    const TTakeOverOptions options = Options();
    // Attendance and project hours are the two things that can be taken over; the remaining ticks
    // merely shape them and do not start a run alone.
    if (!options.Time && !options.Project) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    // Asks about a table only if its option is ticked, so a missing privilege on T_PJ00030 does
    // not stop a run that fills attendance alone.
    if ((options.Time && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_TI00001"), true))
        || (options.Project && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00030"), true)))
        return;
    // From here on the dates are in order, whichever field held the earlier one.
    const QDate first = std::min(EditStartDate->date(), EditEndDate->date());
    const QDate last = std::max(EditStartDate->date(), EditEndDate->date());
    // A year up to 1900 counts as no real date.
    if (first.year() <= 1900 || last.year() <= 1900) {
        ShowMessage(TranslateText(QStringLiteral("Falsches Datum.")));
        return;
    }
    if (IsDayLocked(first, iActiveFixDate) || IsDayLocked(last, iActiveFixDate)) {
        ShowMessage(TimeFixText(iActiveFixDate));
        return;
    }
    // The cast gives null for a missing storage or one of another kind, and the refresh is
    // skipped. It comes before the count, so the numbers in the question rest on freshly read
    // appointments.
    if (auto* db = qobject_cast<TSchedulerDBStorage*>(iActiveStorage))
        db->Refresh();
    // The events of a day stay alive while the day is taken over.
    std::vector<TSchedulerEventPtr> held;
    // Gives the appointments of one day as raw pointers. They are owned by held, which each call
    // overwrites, so a list may be used until the next call and must not be kept beyond it.
    const TDayEvents events = [this, &held](const QDate& iDay) {
        std::vector<const TSchedulerEvent*> list;
        if (!iActiveStorage)
            return list;
        // The day runs from midnight to its last millisecond, 23:59:59.999, so the next midnight
        // is outside the range.
        held = iActiveStorage->GetEvents(QDateTime(iDay, QTime(0, 0)), QDateTime(iDay, QTime(23, 59, 59, 999)),
                                         MainConnector.User);
        for (const TSchedulerEventPtr& e : held)
            list.push_back(e.get());
        return list;
    };
    // Uses the same range, event source and options as RunTakeOver below; the two argument lists
    // have to stay alike, or the question would describe another run.
    const TTakeOverCounts counts =
        CountTakeOver(MainConnector.Transaction, CurrentMANDAT, MainConnector.User, first, last, events, options);
    if (!AskYesNo(TakeOverQuestion(counts), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    {
        TWaitCursor wait;
        RunTakeOver(MainConnector.Transaction, CurrentMANDAT, MainConnector.User, first, last, events, options);
    }
    ModalOK();
}

// Stores the options for OK and "Abbrechen" alike. The two dates are left out, as LoadTime sets
// them for each use.
void TTI_TimeScheduler_Form::done(int r)
{
    const auto reg = OpenRegistry();
    const QString section = FormsSection + objectName();
    WriteRegBool(*reg, section, QStringLiteral("CheckAllDay"), CheckAllDay->isChecked());
    WriteRegString(*reg, section, QStringLiteral("EditWorkStart"), EditWorkStart->time().toString(QStringLiteral("HH:mm")));
    WriteRegString(*reg, section, QStringLiteral("EditWorkEnd"), EditWorkEnd->time().toString(QStringLiteral("HH:mm")));
    WriteRegBool(*reg, section, QStringLiteral("CheckTime"), CheckTime->isChecked());
    WriteRegBool(*reg, section, QStringLiteral("CheckProject"), CheckProject->isChecked());
    WriteRegBool(*reg, section, QStringLiteral("CheckInfo"), CheckInfo->isChecked());
    WriteRegBool(*reg, section, QStringLiteral("CheckDelete"), CheckDelete->isChecked());
    TDialogForm::done(r);
}

/*
 * Puts a recurrence rule into widgets, reads it back out and applies the result to an event.
 * EditEventRecurrence drives the cycle: it decodes the event's rule or takes a default, fills the
 * dialog through SetRecurrence, runs it, and then either clears the series or hands Recurrence()
 * to ApplyRecurrence. The state lives in the widgets themselves, except for the time of day, which
 * TUi carries along because no widget shows it. Combo item order and item data form the contract
 * between filling and reading: SetRecurrence selects by index, Recurrence reads the data.
 */
#include "platform/scheduler/RecurrenceDialog.h"

#include "platform/ib/LocalTime.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/state/Translate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The literals are UTF-8 bytes, so umlauts survive only with fromUtf8; the decoded text is then
// the key for PlatformTr.
QString Tr(const char* text) { return PlatformTr(QString::fromUtf8(text)); }

// The range is also the guard for the rule's numbers: QSpinBox clamps setValue, so a period of 0
// put into a 1 to 99 box becomes 1.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    return s;
}

// Monday comes first, and each item's data is the day's bit in the WeekDays mask: Monday 1,
// Wednesday 4, Sunday 64. The index is the day of the week minus one, which SetRecurrence relies
// on when it selects by index. The names are German whatever the system locale is.
QComboBox* WeekDayCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    const QLocale de(QLocale::German, QLocale::Germany);
    for (int d = 1; d <= 7; ++d)
        c->addItem(de.dayName(d), 1 << (d - 1));
    return c;
}

// Indexes 0 to 3 carry the positions 1 to 4, and index 4 carries -1 for the last one in the month.
// SetRecurrence computes these indexes itself, so a changed order here must be followed there.
QComboBox* PositionCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(Tr("ersten"), 1);
    c->addItem(Tr("zweiten"), 2);
    c->addItem(Tr("dritten"), 3);
    c->addItem(Tr("vierten"), 4);
    c->addItem(Tr("letzten"), -1);
    return c;
}

// The index is the month minus one and the data is the month itself, so March is index 2 with data
// 3.
QComboBox* MonthCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    const QLocale de(QLocale::German, QLocale::Germany);
    for (int m = 1; m <= 12; ++m)
        c->addItem(de.standaloneMonthName(m), m);
    return c;
}

// The layout makes the new row widget the parent of everything put into it, whatever parent the
// widgets were created with. That matters for radio buttons, since Qt's automatic exclusivity
// works only among buttons with the same parent. The trailing stretch keeps the controls together
// on the left.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets)
        l->addWidget(x);
    l->addStretch();
    return w;
}
} // namespace

// The widgets belong to their Qt parents, so destroying this struct frees none of them.
// WeekDays[0] is Monday, matching bit 0 of the rule's mask. StartTime is the part of the start
// that the date field can't show; SetRecurrence stores it and Recurrence puts it back.
struct TRecurrenceDialog::TUi {
    QRadioButton *Daily, *Weekly, *Monthly, *Yearly;
    QStackedWidget* Pages;
    QRadioButton *DailyEvery, *DailyWorkDays;
    QSpinBox* DailyPeriod;
    QSpinBox* WeeklyPeriod;
    QCheckBox* WeekDays[7];
    QRadioButton *MonthlyByDay, *MonthlyByWeekDay;
    QSpinBox *MonthlyDay, *MonthlyPeriod, *MonthlyPeriod2;
    QComboBox *MonthlyPosition, *MonthlyWeekDay;
    QRadioButton *YearlyByDay, *YearlyByWeekDay;
    QSpinBox* YearlyDay;
    QComboBox *YearlyMonth, *YearlyPosition, *YearlyWeekDay, *YearlyMonth2;
    QDateEdit* Start;
    QRadioButton *NoEnd, *EndAfter, *EndBy;
    QSpinBox* Count;
    QDateEdit* Until;
    QPushButton* Remove;
    QLabel* Note;
    QTime StartTime;
};

// Builds the pages, then the connections, and only at the end loads a first rule, because the page
// switch and the enabled states react to the signals that this loading sends.
TRecurrenceDialog::TRecurrenceDialog(QWidget* parent) : TDialogBase(parent), ui(std::make_unique<TUi>())
{
    setObjectName(QStringLiteral("RecurrenceDialog"));
    setWindowTitle(Tr("Terminserie"));
    auto* layout = new QVBoxLayout(this);

    auto* pattern = new QGroupBox(Tr("Serienmuster"), this);
    auto* patternLayout = new QHBoxLayout(pattern);
    auto* kinds = new QVBoxLayout;
    ui->Daily = new QRadioButton(Tr("Täglich"), pattern);
    ui->Weekly = new QRadioButton(Tr("Wöchentlich"), pattern);
    ui->Monthly = new QRadioButton(Tr("Monatlich"), pattern);
    ui->Yearly = new QRadioButton(Tr("Jährlich"), pattern);
    ui->Daily->setObjectName(QStringLiteral("RadioDaily"));
    ui->Weekly->setObjectName(QStringLiteral("RadioWeekly"));
    ui->Monthly->setObjectName(QStringLiteral("RadioMonthly"));
    ui->Yearly->setObjectName(QStringLiteral("RadioYearly"));
    // The four kinds share one parent and are therefore exclusive without a button group.
    for (QRadioButton* r : {ui->Daily, ui->Weekly, ui->Monthly, ui->Yearly})
        kinds->addWidget(r);
    kinds->addStretch();
    patternLayout->addLayout(kinds);
    ui->Pages = new QStackedWidget(pattern);
    patternLayout->addWidget(ui->Pages, 1);

    // Daily.
    auto* daily = new QWidget(ui->Pages);
    auto* dl = new QVBoxLayout(daily);
    // An explicit group is needed because Row moves the first button under another parent than the
    // second; without it both could be checked at once. The monthly and yearly pages have a group
    // for the same reason.
    auto* dailyGroup = new QButtonGroup(daily);
    ui->DailyEvery = new QRadioButton(Tr("Jeden"), daily);
    ui->DailyWorkDays = new QRadioButton(Tr("Jeden Arbeitstag"), daily);
    dailyGroup->addButton(ui->DailyEvery);
    dailyGroup->addButton(ui->DailyWorkDays);
    ui->DailyPeriod = Spin(daily, "EditDailyPeriod", 1, 999);
    dl->addWidget(Row(daily, {ui->DailyEvery, ui->DailyPeriod, new QLabel(Tr("Tag(e)"), daily)}));
    dl->addWidget(ui->DailyWorkDays);
    dl->addStretch();
    ui->Pages->addWidget(daily);

    // Weekly.
    auto* weekly = new QWidget(ui->Pages);
    auto* wl = new QVBoxLayout(weekly);
    ui->WeeklyPeriod = Spin(weekly, "EditWeeklyPeriod", 1, 99);
    wl->addWidget(Row(weekly, {new QLabel(Tr("Jede"), weekly), ui->WeeklyPeriod, new QLabel(Tr("Woche(n) am:"), weekly)}));
    auto* days = new QGridLayout;
    const QLocale de(QLocale::German, QLocale::Germany);
    // Four days to a line: Saturday has d = 5 and lands in row 1, column 1, with the object name
    // CheckDay6. Names count from 1, the array and the mask bits from 0.
    for (int d = 0; d < 7; ++d) {
        ui->WeekDays[d] = new QCheckBox(de.dayName(d + 1), weekly);
        ui->WeekDays[d]->setObjectName(QStringLiteral("CheckDay%1").arg(d + 1));
        days->addWidget(ui->WeekDays[d], d / 4, d % 4);
    }
    wl->addLayout(days);
    wl->addStretch();
    ui->Pages->addWidget(weekly);

    // Monthly.
    auto* monthly = new QWidget(ui->Pages);
    auto* ml = new QVBoxLayout(monthly);
    auto* monthlyGroup = new QButtonGroup(monthly);
    ui->MonthlyByDay = new QRadioButton(Tr("Am"), monthly);
    ui->MonthlyByWeekDay = new QRadioButton(Tr("Am"), monthly);
    ui->MonthlyByDay->setObjectName(QStringLiteral("RadioMonthlyByDay"));
    ui->MonthlyByWeekDay->setObjectName(QStringLiteral("RadioMonthlyByWeekDay"));
    monthlyGroup->addButton(ui->MonthlyByDay);
    monthlyGroup->addButton(ui->MonthlyByWeekDay);
    ui->MonthlyDay = Spin(monthly, "EditMonthlyDay", 1, 31);
    ui->MonthlyPeriod = Spin(monthly, "EditMonthlyPeriod", 1, 99);
    // Each of the two monthly variants has its own period field. SetRecurrence fills both alike,
    // and Recurrence reads the one beside the checked variant.
    ui->MonthlyPeriod2 = Spin(monthly, "EditMonthlyPeriod2", 1, 99);
    ui->MonthlyPosition = PositionCombo(monthly, "ComboMonthlyPosition");
    ui->MonthlyWeekDay = WeekDayCombo(monthly, "ComboMonthlyWeekDay");
    ml->addWidget(Row(monthly, {ui->MonthlyByDay, ui->MonthlyDay, new QLabel(Tr(". Tag jedes"), monthly),
                                ui->MonthlyPeriod, new QLabel(Tr(". Monats"), monthly)}));
    ml->addWidget(Row(monthly, {ui->MonthlyByWeekDay, ui->MonthlyPosition, ui->MonthlyWeekDay,
                                new QLabel(Tr("jedes"), monthly), ui->MonthlyPeriod2, new QLabel(Tr(". Monats"), monthly)}));
    ml->addStretch();
    ui->Pages->addWidget(monthly);

    // Yearly.
    auto* yearly = new QWidget(ui->Pages);
    auto* yl = new QVBoxLayout(yearly);
    auto* yearlyGroup = new QButtonGroup(yearly);
    ui->YearlyByDay = new QRadioButton(Tr("Jeden"), yearly);
    ui->YearlyByWeekDay = new QRadioButton(Tr("Am"), yearly);
    ui->YearlyByDay->setObjectName(QStringLiteral("RadioYearlyByDay"));
    ui->YearlyByWeekDay->setObjectName(QStringLiteral("RadioYearlyByWeekDay"));
    yearlyGroup->addButton(ui->YearlyByDay);
    yearlyGroup->addButton(ui->YearlyByWeekDay);
    ui->YearlyDay = Spin(yearly, "EditYearlyDay", 1, 31);
    ui->YearlyMonth = MonthCombo(yearly, "ComboYearlyMonth");
    ui->YearlyMonth2 = MonthCombo(yearly, "ComboYearlyMonth2");
    ui->YearlyPosition = PositionCombo(yearly, "ComboYearlyPosition");
    ui->YearlyWeekDay = WeekDayCombo(yearly, "ComboYearlyWeekDay");
    yl->addWidget(Row(yearly, {ui->YearlyByDay, ui->YearlyDay, new QLabel(QStringLiteral("."), yearly), ui->YearlyMonth}));
    yl->addWidget(Row(yearly, {ui->YearlyByWeekDay, ui->YearlyPosition, ui->YearlyWeekDay, new QLabel(Tr("im"), yearly),
                               ui->YearlyMonth2}));
    yl->addStretch();
    ui->Pages->addWidget(yearly);
    layout->addWidget(pattern);
    // Where a day of the month lies in months that lack it.
    ui->Note = new QLabel(this);
    ui->Note->setObjectName(QStringLiteral("LabelNote"));
    ui->Note->setWordWrap(true);
    layout->addWidget(ui->Note);

    // The range.
    auto* range = new QGroupBox(Tr("Seriendauer"), this);
    auto* rl = new QGridLayout(range);
    ui->Start = new QDateEdit(range);
    ui->Start->setObjectName(QStringLiteral("EditStart"));
    ui->Start->setCalendarPopup(true);
    ui->Start->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // These three are exclusive only as direct children of the group box. Wrapping one in Row
    // would take it out of that set, so only the count field and its label are wrapped.
    ui->NoEnd = new QRadioButton(Tr("Kein Enddatum"), range);
    ui->EndAfter = new QRadioButton(Tr("Endet nach:"), range);
    ui->EndBy = new QRadioButton(Tr("Endet am:"), range);
    ui->NoEnd->setObjectName(QStringLiteral("RadioNoEnd"));
    ui->EndAfter->setObjectName(QStringLiteral("RadioEndAfter"));
    ui->EndBy->setObjectName(QStringLiteral("RadioEndBy"));
    ui->Count = Spin(range, "EditCount", 1, 999);
    ui->Until = new QDateEdit(range);
    ui->Until->setObjectName(QStringLiteral("EditUntil"));
    ui->Until->setCalendarPopup(true);
    ui->Until->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    rl->addWidget(new QLabel(Tr("Beginn:"), range), 0, 0);
    rl->addWidget(ui->Start, 0, 1);
    rl->addWidget(ui->NoEnd, 0, 2);
    rl->addWidget(ui->EndAfter, 1, 2);
    rl->addWidget(Row(range, {ui->Count, new QLabel(Tr("Terminen"), range)}), 1, 3);
    rl->addWidget(ui->EndBy, 2, 2);
    rl->addWidget(ui->Until, 2, 3);
    layout->addWidget(range);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Abbrechen"));
    // A button with the reset role triggers neither accepted nor rejected, so its click is
    // connected separately below.
    ui->Remove = buttons->addButton(Tr("Serie entfernen"), QDialogButtonBox::ResetRole);
    ui->Remove->setObjectName(QStringLiteral("ButtonRemove"));
    layout->addWidget(buttons);
    // A rule without occurrences is refused: the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An empty text means that the rule is acceptable; otherwise the text is the message shown
        // to the user.
        const QString refusal = RecurrenceRefusal(Recurrence());
        if (refusal.isEmpty()) {
            accept();
            return;
        }
        QMessageBox box(QMessageBox::Information, windowTitle(), refusal, QMessageBox::Ok, this);
        box.exec();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // At a quit a series the user set up goes as OK takes it.
    SetQuitOK([buttons] { buttons->button(QDialogButtonBox::Ok)->click(); });
    // Removing ends as an accepted dialog too and skips the check of the rule. Callers must
    // therefore ask SeriesRemoved() before they use Recurrence(). The flag is never reset, so it
    // holds for the life of this dialog object.
    connect(ui->Remove, &QPushButton::clicked, this, [this] {
        m_removed = true;
        accept();
    });
    // The number of each page is captured by value and must follow the order in which the pages
    // were added to the stack: daily 0, weekly 1, monthly 2, yearly 3.
    int page = 0;
    for (QRadioButton* r : {ui->Daily, ui->Weekly, ui->Monthly, ui->Yearly}) {
        // Toggled also fires for the button that loses its check, so only the newly checked one
        // may switch the page.
        connect(r, &QRadioButton::toggled, this, [this, page](bool on) {
            if (on)
                ui->Pages->setCurrentIndex(page);
        });
        ++page;
    }
    for (QRadioButton* r : {ui->NoEnd, ui->EndAfter, ui->EndBy})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // The note is computed from the whole rule as it currently stands in the widgets, so one
    // handler serves all the controls connected below.
    const auto note = [this] { ui->Note->setText(RecurrenceNote(Recurrence())); };
    for (QRadioButton* r : {ui->Daily, ui->Weekly, ui->Monthly, ui->Yearly, ui->MonthlyByDay, ui->MonthlyByWeekDay,
                            ui->YearlyByDay, ui->YearlyByWeekDay})
        connect(r, &QRadioButton::toggled, this, note);
    for (QSpinBox* spin : {ui->MonthlyDay, ui->YearlyDay})
        connect(spin, &QSpinBox::valueChanged, this, note);
    connect(ui->YearlyMonth, &QComboBox::currentIndexChanged, this, note);
    // Gives the dialog a complete state even when the caller never sets a rule: the default for
    // today at 8:00, with removal disabled.
    SetRecurrence(DefaultRecurrence(QDateTime(QDate::currentDate(), QTime(8, 0))), false);
}

TRecurrenceDialog::~TRecurrenceDialog() = default;

// The count and the end date can be edited only while their own end option is checked. Their
// values stay in the fields when disabled, and Recurrence ignores them then.
void TRecurrenceDialog::UpdateEnabled()
{
    ui->Count->setEnabled(ui->EndAfter->isChecked());
    ui->Until->setEnabled(ui->EndBy->isChecked());
}

// Fills the pages of all kinds, not just the one in use, so that a user who switches the kind
// finds sensible values. It can be called again, since each control is set anew.
void TRecurrenceDialog::SetRecurrence(const TRecurrenceInfo& i, bool iIsSeries)
{
    // A rule without a valid start date falls back to today, and the weekday, day and month
    // defaults below derive from that date.
    const QDate start = i.Start.date().isValid() ? i.Start.date() : QDate::currentDate();
    ui->StartTime = i.Start.time();
    // QDate counts Monday as 1, so a Thursday start gives 1 << 3 = 8.
    const int startDayBit = 1 << (start.dayOfWeek() - 1);
    // The combos hold a single weekday, so the lowest bit of the mask wins: 20 (Wednesday 4 and
    // Friday 16) selects index 2, Wednesday. An empty mask takes the weekday of the start.
    const int oneDayIndex = [&] {
        for (int d = 0; d < 7; ++d)
            if (i.WeekDays & (1 << d))
                return d;
        return start.dayOfWeek() - 1;
    }();
    // Without a position in the rule, the start tells which one it is: day 8 gives 14 / 7 = 2, the
    // second such weekday. Days 29 to 31 would give 5, which the list lacks, so they are cut to 4.
    const int position = i.WeekOfMonth == 0 ? qMin(4, (start.day() + 6) / 7) : i.WeekOfMonth;
    // A negative position selects the last entry, index 4. Positive ones are held within 1 to 4
    // and shifted by one, so 3 becomes index 2.
    const int positionIndex = position < 0 ? 4 : qBound(1, position, 4) - 1;
    // Every page gets values (from the start where the rule says nothing).
    ui->DailyPeriod->setValue(i.Kind == TRecurrenceKind::rkDaily ? i.Periodicity : 1);
    // This is the default for the daily page; the workday case in the switch below overrides it.
    ui->DailyEvery->setChecked(true);
    // Periodicity counts in the unit of its kind, so it goes only to the page of that kind. A rule
    // for every 14 days must not offer 14 weeks here.
    ui->WeeklyPeriod->setValue(i.Kind == TRecurrenceKind::rkWeekly ? i.Periodicity : 1);
    const int weekDays = i.Kind == TRecurrenceKind::rkWeekly && i.WeekDays ? i.WeekDays : startDayBit;
    for (int d = 0; d < 7; ++d)
        ui->WeekDays[d]->setChecked(weekDays & (1 << d));
    // A day number of 0 means that the rule names no day of the month, and the day of the start
    // stands in.
    ui->MonthlyDay->setValue(i.DayNumber > 0 ? i.DayNumber : start.day());
    ui->MonthlyPeriod->setValue(i.Kind == TRecurrenceKind::rkMonthly ? i.Periodicity : 1);
    ui->MonthlyPeriod2->setValue(i.Kind == TRecurrenceKind::rkMonthly ? i.Periodicity : 1);
    ui->MonthlyPosition->setCurrentIndex(positionIndex);
    ui->MonthlyWeekDay->setCurrentIndex(oneDayIndex);
    ui->YearlyDay->setValue(i.DayNumber > 0 ? i.DayNumber : start.day());
    ui->YearlyMonth->setCurrentIndex((i.Month > 0 ? i.Month : start.month()) - 1);
    ui->YearlyMonth2->setCurrentIndex((i.Month > 0 ? i.Month : start.month()) - 1);
    ui->YearlyPosition->setCurrentIndex(positionIndex);
    ui->YearlyWeekDay->setCurrentIndex(oneDayIndex);
    // An explicit day number takes precedence over a position. With neither of them set, the pages
    // open on the variant by day.
    const bool byWeekDay = i.DayNumber == 0 && i.WeekOfMonth != 0;
    // Qt ignores an attempt to uncheck the checked button of an exclusive group; checking its
    // partner is what clears it. Setting both buttons therefore works whichever was checked
    // before.
    ui->MonthlyByDay->setChecked(!byWeekDay);
    ui->MonthlyByWeekDay->setChecked(byWeekDay);
    ui->YearlyByDay->setChecked(!byWeekDay);
    ui->YearlyByWeekDay->setChecked(byWeekDay);
    switch (i.Kind) {
    case TRecurrenceKind::rkDaily:
        ui->Daily->setChecked(true);
        break;
    case TRecurrenceKind::rkWeekly:
        // A weekly rule over exactly the workdays with period 1 is shown as the daily option for
        // each workday, which Recurrence turns back into the same weekly form. With period 2 it
        // stays on the weekly page, as the daily option has no period for it.
        if (i.WeekDays == wdWorkDays && i.Periodicity == 1) {
            ui->Daily->setChecked(true);
            ui->DailyWorkDays->setChecked(true);
        } else {
            ui->Weekly->setChecked(true);
        }
        break;
    case TRecurrenceKind::rkMonthly:
        ui->Monthly->setChecked(true);
        break;
    case TRecurrenceKind::rkYearly:
        ui->Yearly->setChecked(true);
        break;
    }
    ui->Start->setDate(start);
    // The fields of the end options not in use get proposals: 10 occurrences, and an end date
    // three months after the start. A start on 31 January proposes 30 April, since addMonths stops
    // at the end of the month.
    ui->Count->setValue(i.Range == TRecurrenceRange::rrCount && i.Count > 0 ? i.Count : 10);
    ui->Until->setDate(i.Range == TRecurrenceRange::rrUntil && i.Until.isValid() ? i.Until : start.addMonths(3));
    ui->NoEnd->setChecked(i.Range == TRecurrenceRange::rrNoEnd);
    ui->EndAfter->setChecked(i.Range == TRecurrenceRange::rrCount);
    ui->EndBy->setChecked(i.Range == TRecurrenceRange::rrUntil);
    ui->Remove->setEnabled(iIsSeries);
    // Toggled fires only on a change, so the enabled states are set here without relying on it.
    UpdateEnabled();
    // The handlers may have computed notes from half filled controls while the values were being
    // set; this one sees the finished rule.
    ui->Note->setText(RecurrenceNote(Recurrence()));
}

// Reads only the page of the checked kind, and within it only the checked variant. Fields that
// don't apply keep the defaults of TRecurrenceInfo, so values left on other pages never get into
// the rule.
TRecurrenceInfo TRecurrenceDialog::Recurrence() const
{
    TRecurrenceInfo r;
    // Joins the date from the field with the time kept by SetRecurrence, so changing the date
    // leaves the time of day alone.
    r.Start = QDateTime(ui->Start->date(), ui->StartTime);
    if (ui->Daily->isChecked()) {
        // Each workday is stored as a weekly rule over the workday mask, the form that
        // SetRecurrence recognizes. The period field beside the other option isn't read, and
        // Periodicity keeps its default.
        if (ui->DailyWorkDays->isChecked()) {
            r.Kind = TRecurrenceKind::rkWeekly;
            r.WeekDays = wdWorkDays;
        } else {
            r.Kind = TRecurrenceKind::rkDaily;
            r.Periodicity = ui->DailyPeriod->value();
        }
    } else if (ui->Weekly->isChecked()) {
        r.Kind = TRecurrenceKind::rkWeekly;
        r.Periodicity = ui->WeeklyPeriod->value();
        for (int d = 0; d < 7; ++d)
            if (ui->WeekDays[d]->isChecked())
                r.WeekDays |= 1 << d;
        // A weekly rule needs at least one day. With no box checked it takes the weekday of the
        // start, so a Thursday start gives 8.
        if (!r.WeekDays)
            r.WeekDays = 1 << (r.Start.date().dayOfWeek() - 1);
    } else if (ui->Monthly->isChecked()) {
        r.Kind = TRecurrenceKind::rkMonthly;
        if (ui->MonthlyByDay->isChecked()) {
            r.DayNumber = ui->MonthlyDay->value();
            r.Periodicity = ui->MonthlyPeriod->value();
        } else {
            // The position is 1 to 4, or -1 for the last, and WeekDays gets exactly one bit.
            r.WeekOfMonth = ui->MonthlyPosition->currentData().toInt();
            r.WeekDays = ui->MonthlyWeekDay->currentData().toInt();
            r.Periodicity = ui->MonthlyPeriod2->value();
        }
    } else {
        // The yearly page has no period field, so Periodicity keeps its default here.
        r.Kind = TRecurrenceKind::rkYearly;
        if (ui->YearlyByDay->isChecked()) {
            r.DayNumber = ui->YearlyDay->value();
            r.Month = ui->YearlyMonth->currentData().toInt();
        } else {
            r.WeekOfMonth = ui->YearlyPosition->currentData().toInt();
            r.WeekDays = ui->YearlyWeekDay->currentData().toInt();
            r.Month = ui->YearlyMonth2->currentData().toInt();
        }
    }
    // With neither end option checked, Range, Count and Until stay at their defaults.
    if (ui->EndAfter->isChecked()) {
        r.Range = TRecurrenceRange::rrCount;
        r.Count = ui->Count->value();
    } else if (ui->EndBy->isChecked()) {
        r.Range = TRecurrenceRange::rrUntil;
        r.Until = ui->Until->date();
    }
    return r;
}

namespace {
// Makes the event the pattern of the rule; the pattern starts at the first
// occurrence (the rule read from the chosen day), keeping its length.
// The rule keeps the time of day as written (also one in the hour that the
// clock skips); the event starts at its first occurrence's local time.
void ApplyRecurrence(TSchedulerEvent& iEvent, TRecurrenceInfo iInfo)
{
    // Must be read before Start and Finish are overwritten below; the new Finish is built from it.
    const qint64 length = iEvent.DurationSecs();
    // The rule is encoded twice: here with the chosen day, to find occurrence 0, and below with
    // the start moved to it. For a weekly Wednesday rule with a Monday chosen, the series then
    // starts two days later.
    const QDateTime first = OccurrenceStart(EncodeRecurrenceInfo(iInfo), 0);
    // Only the date is taken over, so the time stays as the rule has it. If no first occurrence is
    // found, the chosen day remains the start.
    if (first.date().isValid())
        iInfo.Start = QDateTime(first.date(), iInfo.Start.time());
    iEvent.EventType = TEventType::etPattern;
    iEvent.RecurrenceInfo = EncodeRecurrenceInfo(iInfo);
    iEvent.Start = LocalDateTime(iInfo.Start.date(), iInfo.Start.time());
    iEvent.Finish = WallAddSecs(iEvent.Start, length);
}
} // namespace

// The event isn't touched before the dialog is accepted, so after a cancel it is exactly as it
// was.
bool EditEventRecurrence(TSchedulerEvent& iEvent, QWidget* parent)
{
    TRecurrenceDialog dialog(parent);
    TRecurrenceInfo info;
    // Both conditions count: a pattern whose rule can't be decoded is treated like a single
    // appointment, gets the default rule and can't be removed as a series.
    const bool isSeries = iEvent.IsPattern() && DecodeRecurrenceInfo(iEvent.RecurrenceInfo, info);
    if (!isSeries)
        info = DefaultRecurrence(iEvent.Start);
    // The event's own start takes precedence over the one inside the decoded rule.
    info.Start = iEvent.Start;
    dialog.SetRecurrence(info, isSeries);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Must come before the rule is read, because removal also ends as Accepted. Start and Finish
    // stay, so the single appointment lies where the pattern was.
    if (dialog.SeriesRemoved()) {
        iEvent.EventType = TEventType::etNone;
        iEvent.RecurrenceInfo.clear();
        return true;
    }
    ApplyRecurrence(iEvent, dialog.Recurrence());
    return true;
}

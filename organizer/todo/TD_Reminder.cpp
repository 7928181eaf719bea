/*
 * Finds the user's due to-dos, has each one shown and lets the user put it off. RunToDoReminders
 * reads the due rows once and switches each reminder off in the database before handing the to-do
 * to the callback; for a user who may not write, TShownToDos remembers in memory what was shown.
 * In the window, snoozing switches the reminder on again with a new lead, while confirming leaves
 * it off. TReminderPass wraps a pass so that an error in it does not end the timer.
 */
#include "organizer/todo/TD_Reminder.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ToDoEditorService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <stdexcept>

QDateTime ReminderNow() { return QDateTime::currentDateTime(); }

const QList<TSnoozeChoice>& SnoozeChoices()
{
    static const QList<TSnoozeChoice> choices = {
        {5, "5 Minuten"},   {10, "10 Minuten"},  {15, "15 Minuten"}, {30, "30 Minuten"}, {60, "1 Stunde"},
        {120, "2 Stunden"}, {240, "4 Stunden"},  {480, "8 Stunden"}, {720, "12 Stunden"}, {1440, "1 Tag"},
        {2880, "2 Tage"},   {4320, "3 Tage"},    {5760, "4 Tage"},   {10080, "1 Woche"}, {20160, "2 Wochen"}};
    return choices;
}

int SnoozeLead(const QDateTime& iNow, const QDateTime& iERLDAT, int iMinutes)
{
    // Minutes since the due time, negative while it still lies ahead. Due 10:00, now 10:20,
    // snoozed by 15: past is 20 and the lead -35, so the reminder comes at 10:35. Now 9:50,
    // snoozed by 5: past is -10 and the lead 5, giving 9:55.
    const double past = iERLDAT.secsTo(iNow) / 60.0;
    const int lead = int(std::lround(-(past + iMinutes)));
    // A lead of 0 arises when the snooze ends exactly at the due time, such as 10 minutes from
    // 9:50 for 10:00; with 1 the reminder comes at 9:59.
    return lead == 0 ? 1 : lead;
}

TReminderPass::TReminderPass(TErrorReport iReport) : fReport(std::move(iReport))
{
    if (!fReport)
        fReport = [](const std::exception& e) { TApplication::ShowException(e); };
}

void TReminderPass::Run(QTimer* iTimer, bool iActive, const std::function<void()>& iPass)
{
    // A pass opens modal windows, whose event loop would deliver further ticks and start a second
    // pass inside the first.
    if (iTimer)
        iTimer->stop();
    const auto report = [this](const std::exception& e) {
        const QString text = TApplication::ExceptionText(e);
        // Compares with the last reported text only, so a lasting fault such as a lost connection
        // gives one message instead of one per tick, while errors that alternate are each told
        // again.
        if (text == fLastError)
            return;
        fLastError = text;
        fReport(e);
    };
    try {
        iPass();
        fLastError.clear();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("Ein unbekannter Fehler ist aufgetreten."));
    }
    // Starts with the interval the timer already has, so the wait counts from the end of the pass,
    // not from its beginning.
    if (iTimer && iActive)
        iTimer->start();
}

bool TShownToDos::FirstTime(int iAUFNUM, const QDateTime& iERLDAT)
{
    // One entry per to-do number: a new due time replaces the old one. Moved from 10:00 to 11:00
    // it is shown again, and moved back to 10:00 once more.
    const auto it = fShown.constFind(iAUFNUM);
    if (it != fShown.constEnd() && it.value() == iERLDAT)
        return false;
    fShown.insert(iAUFNUM, iERLDAT);
    return true;
}

QList<TDueToDo> DueToDos(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QDateTime& iNow)
{
    // The rows are copied into a list before anything is shown, so the caller can commit between
    // them. A row with a null REMDAT fails the comparison and is left out.
    QList<TDueToDo> due;
    for (const QVariantList& r : IBSQL::SelectRows(
             iTransaction,
             QStringLiteral("select AUFNUM, AUFTXT, AUFDAT, ERLDAT from T_TD00001 "
                            "where MANDAT = :MANDAT and SYSUSR = :SYSUSR and ERLDAT is not null and ISERLE = 'F' "
                            "and REMACT = 'T' and :NOW >= REMDAT order by ERLDAT, AUFNUM"),
             {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("SYSUSR"), iUser}, {QStringLiteral("NOW"), iNow}}))
        due << TDueToDo{r.value(0).toInt(), r.value(1).toString(), r.value(2).toDate(), r.value(3).toDateTime()};
    return due;
}

namespace {
// Writes REMACT and, when a lead is given, REMMIN. The where clause includes the user, so a to-do
// assigned to somebody else in the meantime is not touched. Commits at once but keeps the
// transaction open for the next statement.
void UpdateReminder(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, int iAUFNUM, bool iActive,
                    std::optional<int> iREMMIN)
{
    QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("SYSUSR"), iUser},
                          {QStringLiteral("AUFNUM"), iAUFNUM},
                          {QStringLiteral("REMACT"), iActive ? QStringLiteral("T") : QStringLiteral("F")}};
    QString set = QStringLiteral("REMACT = :REMACT");
    if (iREMMIN) {
        set += QStringLiteral(", REMMIN = :REMMIN");
        params.insert(QStringLiteral("REMMIN"), *iREMMIN);
    }
    IBSQL::Exec(iTransaction,
                QStringLiteral("update T_TD00001 set ") + set
                    + QStringLiteral(" where MANDAT = :MANDAT and SYSUSR = :SYSUSR and AUFNUM = :AUFNUM"),
                params);
    iTransaction->CommitRetaining();
}
} // namespace

void MarkToDoReminded(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, int iAUFNUM)
{
    UpdateReminder(iTransaction, iMANDAT, iUser, iAUFNUM, false, std::nullopt);
}

void SnoozeToDo(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, int iAUFNUM, int iREMMIN)
{
    UpdateReminder(iTransaction, iMANDAT, iUser, iAUFNUM, true, iREMMIN);
}

void RunToDoReminders(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QDateTime& iNow,
                      bool iReadOnly, TShownToDos& iShown, const std::function<void(const TDueToDo&)>& iShow)
{
    // The list is read once: a to-do that falls due while a window is open waits for the next
    // pass.
    for (const TDueToDo& todo : DueToDos(iTransaction, iMANDAT, iUser, iNow)) {
        if (iReadOnly) {
            if (!iShown.FirstTime(todo.AUFNUM, todo.ERLDAT))
                continue;
        } else {
            // Must come before iShow: a snooze in the window sets REMACT back to 'T', and marking
            // afterwards would switch it off again. If marking fails, the exception ends the pass
            // and this to-do stays due for the next one.
            MarkToDoReminded(iTransaction, iMANDAT, iUser, todo.AUFNUM);
        }
        iShow(todo);
    }
}

// ------------------------------------------------------------------ window

namespace {
// The registry value under which done() keeps the last chosen snooze and from which the
// constructor selects it again.
const QString SnoozeValue = QStringLiteral("REMMIN");
QString DueText(const QDateTime& iERLDAT)
{
    return QLocale().toString(iERLDAT.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + iERLDAT.time().toString(QStringLiteral("HH:mm"));
}
} // namespace

TTD_Reminder_Form::TTD_Reminder_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TD_Reminder_Form"));
    setWindowTitle(QStringLiteral("Aufgaben Erinnerung"));
    auto* layout = new QVBoxLayout(this);
    Grid = new QTreeWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setRootIsDecorated(false);
    Grid->setHeaderLabels({TranslateText(QStringLiteral("Aufgabe Text")), TranslateText(QStringLiteral("Fällig am"))});
    Grid->header()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);

    auto* snooze = new QHBoxLayout;
    EditREMMIN = new QComboBox(this);
    EditREMMIN->setObjectName(QStringLiteral("EditREMMIN"));
    for (const TSnoozeChoice& choice : SnoozeChoices())
        EditREMMIN->addItem(QString::fromUtf8(choice.Text), choice.Minutes);
    ButtonSnooze = new QPushButton(QStringLiteral("Erneuter Hinweis"), this);
    ButtonSnooze->setObjectName(QStringLiteral("ButtonSnooze"));
    snooze->addWidget(EditREMMIN, 1);
    snooze->addWidget(ButtonSnooze);
    layout->addLayout(snooze);

    auto* buttons = new QHBoxLayout;
    ButtonShow = new QPushButton(QStringLiteral("Bestätigen und Aufgabe zeigen"), this);
    ButtonShow->setObjectName(QStringLiteral("ButtonShow"));
    ButtonConfirm = new QPushButton(QStringLiteral("Bestätigen"), this);
    ButtonConfirm->setObjectName(QStringLiteral("ButtonConfirm"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonShow);
    buttons->addWidget(ButtonConfirm);
    layout->addLayout(buttons);
    resize(480, 220);
    // A button with autoDefault becomes the default when it gets the focus; without this Enter
    // could snooze or open the to-do instead of confirming.
    for (QPushButton* b : {ButtonSnooze, ButtonShow})
        b->setAutoDefault(false);
    // Enter, Escape and F8 confirm.
    ButtonConfirm->setDefault(true);
    connect(ButtonConfirm, &QPushButton::clicked, this, &QWidget::close);
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, &QWidget::close);
    connect(ButtonSnooze, &QPushButton::clicked, this, Guarded(this, &TTD_Reminder_Form::SnoozeClick));
    connect(ButtonShow, &QPushButton::clicked, this, Guarded(this, &TTD_Reminder_Form::ShowToDoClick));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        const int minutes =
            ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), SnoozeValue, 10);
        // Stored minutes that are not among the choices, such as 7, fall back to 10 minutes.
        const int index = EditREMMIN->findData(minutes);
        EditREMMIN->setCurrentIndex(index >= 0 ? index : EditREMMIN->findData(10));
    }
    TranslateForm(this);
}

// Keeps the number and due time for the two action buttons and adds the to-do as a row. The
// creation date is accepted but not shown.
void TTD_Reminder_Form::LoadReminder(int iAUFNUM, const QString& iAUFTXT, const QDate&, const QDateTime& iERLDAT)
{
    iActiveAUFNUM = iAUFNUM;
    iActiveERLDAT = iERLDAT;
    auto* item = new QTreeWidgetItem(Grid);
    item->setText(0, iAUFTXT);
    item->setText(1, DueText(iERLDAT));
    Grid->setCurrentItem(item);
    Grid->resizeColumnToContents(0);
    PlayReminderSound();
}

void TTD_Reminder_Form::SnoozeClick()
{
    // Counts from the moment of the click, not from when the window opened. If storing throws,
    // close() is not reached and the window stays for another try.
    const int lead = SnoozeLead(Now(), iActiveERLDAT, EditREMMIN->currentData().toInt());
    SnoozeToDo(MainConnector.Transaction, CurrentMANDAT, MainConnector.User, iActiveAUFNUM, lead);
    close();
}

void TTD_Reminder_Form::ShowToDoClick()
{
    TToDoEditRequest request;
    request.AUFNUM = iActiveAUFNUM;
    Services::ToDoEditor().EditToDo(this, request);
    close();
}

// Saves the window size and the chosen snooze whichever button ended the window; m_closed keeps a
// repeated call from saving twice.
void TTD_Reminder_Form::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        TGlobal_Layout_Form::WriteFormSize(this, false);
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), SnoozeValue,
                        EditREMMIN->currentData().toInt());
    }
    TDialogForm::done(r);
}

/*
 * Lets the user choose one date in a modal dialog, typed, picked from a calendar or set to today
 * by a button. LoadDate presets the edit, and confirming runs TakeOver, which finishes pending
 * input and copies the date to the global SelectedDate. The start value of that global is kept so
 * that a reset can bring it back.
 */
#include "toolkit/edit/Global_Date.h"
#include "toolkit/ToolkitGlobals.h"
#include "platform/forms/Guard.h"
#include "platform/forms/DateTyping.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QDate SelectedDate;
TGlobal_Date_Form* Global_Date_Form = nullptr;

TGlobal_Date_Form::TGlobal_Date_Form(QWidget* parent) : TValueDialog(QStringLiteral("Global_Date_Form"), parent)
{
    setWindowTitle(QStringLiteral("Datum"));
    LabelDate = new QLabel(QStringLiteral("Datum"), this);
    LabelDate->setObjectName(QStringLiteral("LabelDate"));
    EditDate = new QDateEdit(this);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditDate->setCalendarPopup(true);
    EditDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    EditDate->setDate(QDate::currentDate());
    // A date is typed as a whole; one typed wrongly becomes today's date.
    m_typing = new TDateTyping(EditDate, TDateTyping::TFault::Today, this);
    EditDateToday = new QToolButton(this);
    EditDateToday->setObjectName(QStringLiteral("EditDateToday"));
    EditDateToday->setText(QStringLiteral("Heute"));
    // The click leaves the focus in the edit, so typing is not ended by a focus change; the
    // handler has to finish it itself before setting today's date.
    EditDateToday->setFocusPolicy(Qt::NoFocus);
    connect(EditDateToday, &QToolButton::clicked, EditDate,
            Guarded([this] {
                m_typing->Finish();
                EditDate->setDate(QDate::currentDate());
            }));
    LabelDate->setBuddy(EditDate);
    auto* row = new QHBoxLayout;
    row->addWidget(LabelDate);
    row->addWidget(EditDate, 1);
    row->addWidget(EditDateToday);
    Body()->addLayout(row);
    FinishCreation();
    FixSize(240);
    CentreOnScreen();
}

TGlobal_Date_Form::~TGlobal_Date_Form()
{
    if (Global_Date_Form == this)
        Global_Date_Form = nullptr;
}

void TGlobal_Date_Form::LoadDate(const QDate& iDate) { LoadDate(QString(), iDate); }

void TGlobal_Date_Form::LoadDate(const QString& iFormCaption, const QDate& iDate)
{
    SetCaptionIfGiven(iFormCaption);
    // An invalid date, such as one from an empty field, presets today.
    EditDate->setDate(iDate.isValid() ? iDate : QDate::currentDate());
}

void TGlobal_Date_Form::TakeOver()
{
    // Both calls must come before the date is read, or text still being typed would be missed.
    CommitEdits();
    // Also where the focus move reaches no edit (a window not active).
    m_typing->Finish();
    SelectedDate = EditDate->date();
}

// --- start values ------------------------------------------------------------

namespace {
// Must stay below SelectedDate: variables in one source file are initialised in the order of their
// definition.
const kc::platform::TStartValues DateStartValues(SelectedDate);
}

void kc::toolkit::ResetDateGlobals() { DateStartValues.Restore(); }

namespace {
// The variable exists only for its initialiser, which registers the reset during program start.
const bool DateResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetDateGlobals);
}

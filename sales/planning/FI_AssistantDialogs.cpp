/*
 * Collects the parameters of one planning assistant in a dialog, checks them, asks for
 * confirmation where needed and starts the run. The base class supplies the shared widgets and the
 * course in RunClick; a derived class adds its choices, calls FinishAssistant at the end of its
 * layout and overrides Input to pack the choices into a TAssistantInput. RunClick sees nothing but
 * that structure and the assistant's kind. The mixing and the invoice dialog also keep their last
 * choices in the registry, under a section named after the dialog's object name, which must
 * therefore be set before the section is used.
 */
#include "sales/planning/FI_AssistantDialogs.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/registry/Registry.h"
#include "sales/planning/FI_PlanPickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

using Planning::TAssistant;
using Planning::TAssistantInput;
using Planning::TPlanCode;

namespace {

// For the mixing assistant this gives "Forms\FI_AssistantMix_Form". Renaming a dialog's object
// would lose its stored settings.
QString AssistantSection(const QWidget* iWindow) { return QStringLiteral("Forms\\") + iWindow->objectName(); }

// The month buttons of the mixing assistant with the two boxes of the split
// painted below them.
class TFI_MixMonthPanel : public QWidget {
public:
    TFI_MixMonthPanel(TFI_AssistantMix_Form* iForm, QWidget* iParent) : QWidget(iParent), m_form(iForm)
    {
        // Leaves room for a row of buttons and the boxes below it, which are painted and so do not
        // count in the layout.
        setMinimumHeight(64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // SplitBoxA and SplitBoxB read the geometry of the first, the last and the chosen button,
        // so nothing can be painted until the twelve exist.
        if (m_form->MonthButtons.size() != 12)
            return;
        QPainter painter(this);
        const auto box = [this, &painter](const QRect& r, const QColor& fill, const QString& text) {
            painter.fillRect(r, fill);
            painter.setPen(palette().color(QPalette::WindowText));
            // drawRect with a thin pen reaches one pixel beyond the rectangle to the right and
            // below; the adjustment keeps the frame inside the filled area.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            painter.drawText(r, Qt::AlignCenter, text);
        };
        box(m_form->SplitBoxA(), QColor(0xCC, 0xE5, 0xFF), m_form->SplitTextA());
        // Painted second on purpose of order: box B overlaps the right end of box A and must lie
        // on top.
        box(m_form->SplitBoxB(), QColor(0xFF, 0xE5, 0xCC), m_form->SplitTextB());
    }

private:
    // The form is the panel's parent and outlives it, so the pointer is not owned here.
    TFI_AssistantMix_Form* m_form;
};

} // namespace

// --- the common course

TFI_AssistantBase_Form::TFI_AssistantBase_Form(TAssistant iKind, const char* iRunCaption, bool iPlans, bool iTicked,
                                               QWidget* parent)
    : TDialogForm(parent), m_kind(iKind)
{
    // Creates the run and close buttons but does not place them: the derived constructor adds its
    // parameters first, and FinishAssistant puts the buttons below. With iPlans the three plan
    // boxes are made, ticked or not according to iTicked.
    setWindowTitle(Planning::AssistantCaption(iKind));
    Body = new QVBoxLayout(this);
    Parameters = new QGridLayout;
    Body->addLayout(Parameters);
    if (iPlans) {
        auto* plans = new QHBoxLayout;
        const auto check = [this, plans, iTicked](const char* name, const char* caption) {
            auto* box = new QCheckBox(QString::fromUtf8(caption), this);
            box->setObjectName(QLatin1String(name));
            box->setChecked(iTicked);
            plans->addWidget(box);
            return box;
        };
        CheckTurnover = check("CheckTurnover", "Umsatz");
        CheckUser = check("CheckUser", "Personal");
        CheckCost = check("CheckCost", "Kosten");
        plans->addStretch();
        Body->addLayout(plans);
    }
    ButtonRun = new QPushButton(QString::fromUtf8(iRunCaption), this);
    ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Without this, Enter in a field of the dialog would press a button and could start the run.
    for (QPushButton* b : {ButtonRun, BitBtnCancel})
        b->setAutoDefault(false);
    connect(ButtonRun, &QPushButton::clicked, this, Guarded([this] { RunClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFI_AssistantBase_Form::~TFI_AssistantBase_Form() = default;

// Uses two grid columns, the label in iColumn and the editor in the next one.
void TFI_AssistantBase_Form::AddParameter(const char* iLabel, QWidget* iEditor, int iRow, int iColumn)
{
    Parameters->addWidget(new QLabel(QString::fromUtf8(iLabel), this), iRow, iColumn);
    Parameters->addWidget(iEditor, iRow, iColumn + 1);
}

// Has to come after the last parameter: the stretch, the styling, the translation and the size all
// work on the widgets present at this moment.
void TFI_AssistantBase_Form::FinishAssistant()
{
    // The choices share the width; the labels keep theirs.
    for (int c = 1; c < Parameters->columnCount(); ++c)
        Parameters->setColumnStretch(c, 1);
    Body->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonRun);
    buttons->addWidget(BitBtnCancel);
    Body->addLayout(buttons);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    // At least 440 pixels wide: a hint of 380 by 200 becomes 440 by 200, while 500 by 200 stays.
    resize(sizeHint().expandedTo(QSize(440, 0)));
}

// Assistants built without plan boxes have none to ask, so the pointer is tested first and the
// plan counts as not chosen. Derived versions add their own fields.
TAssistantInput TFI_AssistantBase_Form::Input() const
{
    TAssistantInput input;
    input.Turnover = CheckTurnover && CheckTurnover->isChecked();
    input.User = CheckUser && CheckUser->isChecked();
    input.Cost = CheckCost && CheckCost->isChecked();
    return input;
}

// Goes through input check, write permission, question and run in that order, so the user is not
// asked to confirm something that would be refused anyway. True means the run finished; the dialog
// stays open in either case and can be run again.
bool TFI_AssistantBase_Form::RunClick()
{
    const TAssistantInput input = Input();
    const QString failed = Planning::CheckAssistant(m_kind, input);
    if (!failed.isEmpty()) {
        ShowMessage(TranslateText(failed));
        return false;
    }
    // The cost tree and the invoices stop without the right to write.
    if (m_kind == TAssistant::CopyTree && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00040"), true))
        return false;
    // These two kinds are refused as a whole here, whereas the permission for the individual plan
    // tables is asked through the callback during the run.
    if (m_kind == TAssistant::Invoice && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_FI00010"), true))
        return false;
    // An empty question means that this assistant starts without confirmation.
    const QString question = Planning::AssistantQuestion(m_kind);
    if (!question.isEmpty() && !AskYesNo(TranslateText(question), TranslateText(QString::fromUtf8("Bestätigung"))))
        return false;
    Planning::TAssistantRun run;
    try {
        // Lives only inside the try block, so it is gone before the message of success or failure
        // appears.
        TWaitCursor wait;
        // The callback tells for one plan whether its table is read-only for the user.
        run = Planning::RunAssistant(MainConnector.Transaction, CurrentMANDAT, m_kind, input, [](Planning::TPlan plan) {
            return Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(Planning::PlanTable(plan).Table), true);
        });
    } catch (const Planning::EAssistantFailed& e) {
        // The exception's text is shown as it is, without TranslateText. Other exceptions are not
        // caught here and go on to the caller.
        ShowMessage(e.Text());
        return false;
    }
    // The calculation reports its result from the run; the other kinds only say that they are
    // done.
    ShowMessage(m_kind == TAssistant::Calc ? Planning::CalcReport(run) : TranslateText(QStringLiteral("Fertig")));
    return true;
}

// Escape and F8 go through the close button, so they take the same way out as a click on it.
void TFI_AssistantBase_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        event->accept();
        BitBtnCancel->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// --- "Planung rechnen"

TFI_AssistantCalc_Form::TFI_AssistantCalc_Form(QWidget* parent)
    : TFI_AssistantBase_Form(TAssistant::Calc, "Rechnen", true, false, parent)
{
    // The plan boxes start unticked here; LoadCalc sets them for the caller.
    setObjectName(QStringLiteral("FI_AssistantCalc_Form"));
    EditZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUSTAN"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    AddParameter("Zustand", EditZUSTAN, 0);
    AddParameter("Geschäftsjahr", EditGSJAHR, 1);
    FinishAssistant();
}

// -1 and an empty year leave the boxes as they are, but the three ticks are set in every case:
// "User/Cost" ticks "Personal" and "Kosten" and clears "Umsatz". The words are found by a
// case-sensitive search, so their order and separator do not matter.
void TFI_AssistantCalc_Form::LoadCalc(int iZUSTAN, const QString& iGSJAHR, const QString& iType)
{
    if (iZUSTAN != -1)
        Planning::ChooseCode(EditZUSTAN, iZUSTAN);
    if (!iGSJAHR.isEmpty())
        Planning::ChooseCode(EditGSJAHR, iGSJAHR);
    CheckTurnover->setChecked(iType.contains(QLatin1String("Turnover")));
    CheckUser->setChecked(iType.contains(QLatin1String("User")));
    CheckCost->setChecked(iType.contains(QLatin1String("Cost")));
}

TAssistantInput TFI_AssistantCalc_Form::Input() const
{
    TAssistantInput input = TFI_AssistantBase_Form::Input();
    input.ZUSTAN = Planning::ChosenCode(EditZUSTAN);
    input.GSJAHR = Planning::ChosenYear(EditGSJAHR);
    return input;
}

// --- "Planung löschen", "Planung zurücksetzen"

TFI_AssistantStateYear_Form::TFI_AssistantStateYear_Form(TAssistant iKind, const char* iRunCaption, QWidget* parent)
    : TFI_AssistantBase_Form(iKind, iRunCaption, true, true, parent)
{
    // Does not call FinishAssistant: the deleting and the resetting dialog share this part, and
    // each finishes itself after setting its object name.
    EditZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUSTAN"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    AddParameter("Zustand", EditZUSTAN, 0);
    AddParameter("Geschäftsjahr", EditGSJAHR, 1);
}

TAssistantInput TFI_AssistantStateYear_Form::Input() const
{
    TAssistantInput input = TFI_AssistantBase_Form::Input();
    input.ZUSTAN = Planning::ChosenCode(EditZUSTAN);
    input.GSJAHR = Planning::ChosenYear(EditGSJAHR);
    return input;
}

TFI_AssistantDelete_Form::TFI_AssistantDelete_Form(QWidget* parent)
    : TFI_AssistantStateYear_Form(TAssistant::Delete, "Löschen", parent)
{
    setObjectName(QStringLiteral("FI_AssistantDelete_Form"));
    FinishAssistant();
}

TFI_AssistantClear_Form::TFI_AssistantClear_Form(QWidget* parent)
    : TFI_AssistantStateYear_Form(TAssistant::Clear, "Zurücksetzen", parent)
{
    setObjectName(QStringLiteral("FI_AssistantClear_Form"));
    FinishAssistant();
}

// --- "Werte kopieren"

TFI_AssistantCopy_Form::TFI_AssistantCopy_Form(QWidget* parent)
    : TFI_AssistantBase_Form(TAssistant::Copy, "Kopieren", true, true, parent)
{
    // Fills the grid by hand instead of with AddParameter, because one label serves two boxes:
    // column 0 holds the labels, column 1 the base and column 2 the target. FinishAssistant
    // stretches columns 1 and 2 equally.
    setObjectName(QStringLiteral("FI_AssistantCopy_Form"));
    EditBAS_ZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditBAS_ZUSTAN"), TPlanCode::State);
    EditBAS_GSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditBAS_GSJAHR"), TPlanCode::Year);
    EditZIE_ZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZIE_ZUSTAN"), TPlanCode::State);
    EditZIE_GSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditZIE_GSJAHR"), TPlanCode::Year);
    auto* base = new QLabel(QStringLiteral("Basis"), this);
    auto* target = new QLabel(QStringLiteral("Ziel"), this);
    for (QLabel* l : {base, target})
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
    Parameters->addWidget(base, 0, 1);
    Parameters->addWidget(target, 0, 2);
    Parameters->addWidget(new QLabel(QStringLiteral("Zustand"), this), 1, 0);
    Parameters->addWidget(EditBAS_ZUSTAN, 1, 1);
    Parameters->addWidget(EditZIE_ZUSTAN, 1, 2);
    Parameters->addWidget(new QLabel(QString::fromUtf8("Geschäftsjahr"), this), 2, 0);
    Parameters->addWidget(EditBAS_GSJAHR, 2, 1);
    Parameters->addWidget(EditZIE_GSJAHR, 2, 2);
    FinishAssistant();
}

// BAS_ fields come from the base column and ZIE_ fields from the target column; swapping them
// would reverse the direction of the copy.
TAssistantInput TFI_AssistantCopy_Form::Input() const
{
    TAssistantInput input = TFI_AssistantBase_Form::Input();
    input.BAS_ZUSTAN = Planning::ChosenCode(EditBAS_ZUSTAN);
    input.BAS_GSJAHR = Planning::ChosenYear(EditBAS_GSJAHR);
    input.ZIE_ZUSTAN = Planning::ChosenCode(EditZIE_ZUSTAN);
    input.ZIE_GSJAHR = Planning::ChosenYear(EditZIE_GSJAHR);
    return input;
}

// --- "Werte anlegen/mischen"

TFI_AssistantMix_Form::TFI_AssistantMix_Form(QWidget* parent)
    : TFI_AssistantBase_Form(TAssistant::Mix, "Anlegen", true, false, parent)
{
    setObjectName(QStringLiteral("FI_AssistantMix_Form"));
    EditZUST_A = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUST_A"), TPlanCode::State);
    EditZUST_B = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUST_B"), TPlanCode::State);
    EditZUST_C = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUST_C"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    AddParameter("Zustand 1", EditZUST_A, 0);
    AddParameter("Zustand 2", EditZUST_B, 1);
    AddParameter("Zustand Ziel", EditZUST_C, 2);
    AddParameter("Geschäftsjahr", EditGSJAHR, 3);

    Body->addWidget(new QLabel(QStringLiteral("Monat"), this));
    PanelMonth = new TFI_MixMonthPanel(this, this);
    PanelMonth->setObjectName(QStringLiteral("PanelMonth"));
    auto* row = new QHBoxLayout(PanelMonth);
    // The bottom margin of 30 pixels keeps the area free into which the split boxes are painted;
    // they reach 24 pixels below the buttons.
    row->setContentsMargins(0, 0, 0, 30);
    row->setSpacing(2);
    for (int m = 1; m <= 12; ++m) {
        // The numbers "01" to "12" are only a first caption, replaced by SetMonthCaptions; the
        // object names keep them.
        auto* button = new QPushButton(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), PanelMonth);
        button->setObjectName(QStringLiteral("Button%1").arg(m, 2, 10, QLatin1Char('0')));
        button->setAutoDefault(false);
        button->setMinimumWidth(48);
        // Ignoring the width hint lets the twelve buttons share the row evenly, whatever the
        // length of their captions.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, m] { SetMonth(m); });
        MonthButtons << button;
        row->addWidget(button);
    }
    Body->addWidget(PanelMonth);

    const auto reg = OpenRegistry();
    // Starts with 6 when nothing is stored and forces a stored value into 1 to 12, so 0 becomes 1
    // and 15 becomes 12. The split boxes index the buttons with month - 1 and depend on this
    // range.
    m_month = qBound(1, ReadRegInteger(*reg, AssistantSection(this), QStringLiteral("Month"), 6), 12);
    connect(EditGSJAHR, &QComboBox::currentIndexChanged, this, [this] { SetMonthCaptions(); });
    // Only the two source states are painted in the split boxes, so the target state needs no
    // repaint.
    for (QComboBox* box : {EditZUST_A, EditZUST_B})
        connect(box, &QComboBox::currentIndexChanged, PanelMonth, qOverload<>(&QWidget::update));
    FinishAssistant();
    // Called once by hand, as the signal comes only with a later change of the year, and after
    // FinishAssistant, so that translating the form does not touch the month captions.
    SetMonthCaptions();
    resize(660, sizeHint().height());
}

TFI_AssistantMix_Form::~TFI_AssistantMix_Form() = default;

TAssistantInput TFI_AssistantMix_Form::Input() const
{
    TAssistantInput input = TFI_AssistantBase_Form::Input();
    input.ZUST_A = Planning::ChosenCode(EditZUST_A);
    input.ZUST_B = Planning::ChosenCode(EditZUST_B);
    input.ZUST_C = Planning::ChosenCode(EditZUST_C);
    input.GSJAHR = Planning::ChosenYear(EditGSJAHR);
    // The position of the chosen button from 1 to 12, counted from the left, not the calendar
    // month its caption may show.
    input.ZUSMON = m_month;
    return input;
}

void TFI_AssistantMix_Form::SetMonth(int iMonth)
{
    m_month = qBound(1, iMonth, 12);
    PanelMonth->update();
}

// The captions follow the start month of the chosen fiscal year; without a year they start with
// month 1. The chosen position is kept, so after a change of year it may stand for another month.
void TFI_AssistantMix_Form::SetMonthCaptions()
{
    const QString year = Planning::ChosenYear(EditGSJAHR);
    const int start = year.isEmpty() ? 1 : FiscalYearStartMonth(year);
    for (int m = 1; m <= 12; ++m)
        MonthButtons.at(m - 1)->setText(FiscalMonthCaption(start, m, QStringLiteral("Short")));
    PanelMonth->update();
}

// Spans from the first button to the chosen one, 20 pixels high. With buttons 50 wide and 2 apart,
// starting at 0, month 6 ends at 5 * 52 + 49 = 309; a button bottom of 24 gives rows 29 to 48,
// both included.
QRect TFI_AssistantMix_Form::SplitBoxA() const
{
    const QRect first = MonthButtons.first()->geometry();
    const QRect last = MonthButtons.at(m_month - 1)->geometry();
    return QRect(QPoint(first.left(), first.bottom() + 5), QPoint(last.right(), first.bottom() + 24));
}

// Begins 3 pixels before the right edge of box A, so the two overlap by 4 columns: with A ending
// at 309, B runs from 306 to the end of the last button. For month 12 only a strip of 4 pixels
// remains.
QRect TFI_AssistantMix_Form::SplitBoxB() const
{
    const QRect a = SplitBoxA();
    const QRect last = MonthButtons.last()->geometry();
    return QRect(QPoint(a.right() - 3, a.top()), QPoint(last.right(), a.bottom()));
}

QString TFI_AssistantMix_Form::SplitTextA() const
{
    // Tests whether a code was chosen at all, not its value, so a code of 0 would still show its
    // text.
    return Planning::ChosenCode(EditZUST_A) ? EditZUST_A->currentText() : QStringLiteral("--");
}

QString TFI_AssistantMix_Form::SplitTextB() const
{
    return Planning::ChosenCode(EditZUST_B) ? EditZUST_B->currentText() : QStringLiteral("--");
}

// Stores the month however the dialog is closed, so cancelling keeps the choice for next time too.
void TFI_AssistantMix_Form::done(int r)
{
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, AssistantSection(this), QStringLiteral("Month"), m_month);
    TFI_AssistantBase_Form::done(r);
}

// --- "Kostenbaum kopieren"

TFI_AssistantCopyTree_Form::TFI_AssistantCopyTree_Form(QWidget* parent)
    : TFI_AssistantBase_Form(TAssistant::CopyTree, "Kopieren", false, false, parent)
{
    setObjectName(QStringLiteral("FI_AssistantCopyTree_Form"));
    EditBAS_GSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditBAS_GSJAHR"), TPlanCode::Year);
    EditZIE_GSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditZIE_GSJAHR"), TPlanCode::Year);
    AddParameter("Basis", EditBAS_GSJAHR, 0);
    AddParameter("Ziel", EditZIE_GSJAHR, 1);
    FinishAssistant();
}

// Starts from an empty input rather than the base version, as this dialog has no plan boxes.
TAssistantInput TFI_AssistantCopyTree_Form::Input() const
{
    TAssistantInput input;
    input.BAS_GSJAHR = Planning::ChosenYear(EditBAS_GSJAHR);
    input.ZIE_GSJAHR = Planning::ChosenYear(EditZIE_GSJAHR);
    return input;
}

// --- "Rechnungen in Planung kopieren"

TFI_AssistantInvoice_Form::TFI_AssistantInvoice_Form(QWidget* parent)
    : TFI_AssistantBase_Form(TAssistant::Invoice, "Kopieren", false, false, parent)
{
    setObjectName(QStringLiteral("FI_AssistantInvoice_Form"));
    EditZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUSTAN"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    EditSTRDAT = new QDateEdit(this);
    EditSTRDAT->setObjectName(QStringLiteral("EditSTRDAT"));
    EditSTRDAT->setCalendarPopup(true);
    EditSTRDAT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    AddParameter("Zustand", EditZUSTAN, 0);
    AddParameter("Geschäftsjahr", EditGSJAHR, 1);
    AddParameter("Geschäftsjahresstart", EditSTRDAT, 2);

    const auto reg = OpenRegistry();
    const QString section = AssistantSection(this);
    // State 1 is the default when nothing is stored. The registry is read after the object name is
    // set, since the section is named after it.
    Planning::ChooseCode(EditZUSTAN, ReadRegInteger(*reg, section, QStringLiteral("ZUSTAN"), 1));
    Planning::ChooseCode(EditGSJAHR, ReadRegString(*reg, section, QStringLiteral("GSJAHR")));
    const QDate stored = QDate::fromString(ReadRegString(*reg, section, QStringLiteral("STRDAT")), Qt::ISODate);
    // A missing or unreadable entry gives an invalid date; the first of January of the current
    // year takes its place.
    EditSTRDAT->setDate(stored.isValid() ? stored : QDate(QDate::currentDate().year(), 1, 1));
    // A start is always the first of its month.
    connect(EditSTRDAT, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // Setting the date raises dateChanged again. The test for day 1 ends this: the 17th is
        // replaced by the first, and the second call finds nothing to do.
        if (date.isValid() && date.day() != 1)
            EditSTRDAT->setDate(Planning::InvoiceStartDate(date));
    });
    FinishAssistant();
}

TAssistantInput TFI_AssistantInvoice_Form::Input() const
{
    TAssistantInput input;
    input.ZUSTAN = Planning::ChosenCode(EditZUSTAN);
    input.GSJAHR = Planning::ChosenYear(EditGSJAHR);
    input.STRDAT = EditSTRDAT->date();
    return input;
}

// Stores the three choices on closing, also when nothing was run. No chosen state is written as
// -1, so an older stored code does not come back, and the date goes out in the ISO form the
// constructor reads.
void TFI_AssistantInvoice_Form::done(int r)
{
    const auto reg = OpenRegistry();
    const QString section = AssistantSection(this);
    const std::optional<int> state = Planning::ChosenCode(EditZUSTAN);
    WriteRegInteger(*reg, section, QStringLiteral("ZUSTAN"), state.value_or(-1));
    WriteRegString(*reg, section, QStringLiteral("GSJAHR"), Planning::ChosenYear(EditGSJAHR));
    WriteRegString(*reg, section, QStringLiteral("STRDAT"), EditSTRDAT->date().toString(Qt::ISODate));
    TFI_AssistantBase_Form::done(r);
}

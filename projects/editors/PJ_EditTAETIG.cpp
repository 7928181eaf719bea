/*
 * Edits one activity of a project: its done flag, due date, user, notes and planned effort.
 * LoadTAETIG opens the record through the base form and then restricts the controls by the
 * predecessor rule and the user's rights. The due date and the plan values are posted as soon as
 * they are changed, while the done flag waits in its check box until HandOverOwn puts it into the
 * record. Windows for appointments, to-dos and bookings open only after SaveBeforeWindow succeeds,
 * and the item is reloaded after them. m_loading marks the time when code and not the user fills
 * the fields.
 */
#include "projects/editors/PJ_EditTAETIG.h"

#include "platform/forms/DateTyping.h"
#include "projects/booking/PJ_EditZEISTD.h"

#include "addresses/history/KT_ContactReference.h"
#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/project/PJ_ProjectBar.h"
#include "toolkit/edit/EditorTyping.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds the two pages and the button row and connects the handlers; no record is open yet.
// PageControl, the user field and the notes page come from the base form.
TPJ_EditTAETIG_Form::TPJ_EditTAETIG_Form(QWidget* parent)
    : TPJ_ItemEdit_Form(QStringLiteral("PJ_EditTAETIG_Form"), "Tätigkeit", parent)
{
    m_pageActivity = new QWidget(PageControl);
    m_pageActivity->setObjectName(QStringLiteral("TabActivity"));
    auto* activity = new QVBoxLayout(m_pageActivity);
    auto* form = new QFormLayout();
    EditREFTXT = new QLineEdit(m_pageActivity);
    EditREFTXT->setObjectName(QStringLiteral("EditREFTXT"));
    EditREFTXT->setReadOnly(true);
    EditREFTXT->setFocusPolicy(Qt::NoFocus);
    form->addRow(QString::fromUtf8("Tätigkeit"), EditREFTXT);
    auto* done = new QWidget(m_pageActivity);
    auto* doneRow = new QHBoxLayout(done);
    doneRow->setContentsMargins(0, 0, 0, 0);
    CheckISERLE = new QCheckBox(done);
    CheckISERLE->setObjectName(QStringLiteral("CheckISERLE"));
    LabelPredecessor = new QLabel(QString::fromUtf8("(Vorgänger 'Vorgang' nicht erledigt)"), done);
    LabelPredecessor->setObjectName(QStringLiteral("LabelPredecessor"));
    // Hidden until LoadTAETIG finds that the predecessor rule forbids ticking the box beside it.
    LabelPredecessor->hide();
    doneRow->addWidget(CheckISERLE);
    doneRow->addWidget(LabelPredecessor);
    doneRow->addStretch();
    form->addRow(QStringLiteral("Erledigt"), done);
    EditERLDAT = MakeProjectDateEdit(m_pageActivity, "EditERLDAT");
    form->addRow(QStringLiteral("Erledigt bis"), EditERLDAT);
    form->addRow(QStringLiteral("Mitarbeiter"), MakeUserField(m_pageActivity));
    activity->addLayout(form);
    auto* inner = new QTabWidget(m_pageActivity);
    inner->setObjectName(QStringLiteral("PageControlInfo"));
    inner->addTab(MakeNotesPage(inner), QStringLiteral("Info"));
    activity->addWidget(inner, 1);
    PageControl->addTab(m_pageActivity, QString::fromUtf8("Tätigkeit"));

    m_pageEffort = new QWidget(PageControl);
    m_pageEffort->setObjectName(QStringLiteral("TabEffort"));
    auto* effort = new QVBoxLayout(m_pageEffort);
    auto* group = new QGroupBox(QString::fromUtf8("Aufwand Tätigkeit"), m_pageEffort);
    // The keys are the column names without their PLN_ or IST_ prefix. StorePlan compares against
    // "ZEISTD" and treats the other row as costs, so a third measure here would need its own case
    // there.
    Measures = AddMeasureGrid(group, {{"ZEISTD", "Stunden"}, {"LFDKOS", "Lfd. Kosten"}}, QString(), true);
    effort->addWidget(group);
    effort->addStretch();
    PageControl->addTab(m_pageEffort, QStringLiteral("Aufwand"));

    ButtonTermine = new QPushButton(QStringLiteral("Termine"), this);
    ButtonTermine->setObjectName(QStringLiteral("ButtonTermine"));
    ButtonAufgaben = new QPushButton(QStringLiteral("Aufgaben"), this);
    ButtonAufgaben->setObjectName(QStringLiteral("ButtonAufgaben"));
    ButtonZeiterfassung = new QPushButton(QStringLiteral("Zeiterfassung"), this);
    ButtonZeiterfassung->setObjectName(QStringLiteral("ButtonZeiterfassung"));
    auto* buttons = new QHBoxLayout();
    for (QPushButton* b : {ButtonTermine, ButtonAufgaben, ButtonZeiterfassung}) {
        // A push button in a dialog is an auto-default button otherwise, and Enter in a text field
        // could then open one of these windows.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // Relies on the base form having a QVBoxLayout as its top layout, as the cast isn't checked.
    // The row has to be added before FinishLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    FinishLayout();

    connect(ButtonTermine, &QPushButton::clicked, this, Guarded([this] { ShowDatesOrToDos(false); }));
    connect(ButtonAufgaben, &QPushButton::clicked, this, Guarded([this] { ShowDatesOrToDos(true); }));
    connect(ButtonZeiterfassung, &QPushButton::clicked, this, Guarded([this] { BookTime(); }));
    connect(EditERLDAT, &QDateEdit::dateChanged, this, Guarded([this] {
        // Setting the date from code also emits dateChanged. Without the two tests, showing a
        // record would write its date straight back to it.
        if (!m_loading && isVisible())
            PostValue("ERLDAT", DateEditValue(EditERLDAT));
    }));
    for (const TMeasureRow& row : Measures)
        connect(row.PlanEdit, &QLineEdit::editingFinished, this, Guarded([this, row] {
            if (!m_loading && row.PlanEdit->isModified())
                StorePlan(row);
        }));
    // The stored page number is forced into the valid range: with two pages a stored 5 opens page
    // 1 and a -1 opens page 0.
    PageControl->setCurrentIndex(qBound(0, ReadActiveTab(), PageControl->count() - 1));
    resize(QSize(600, 460).expandedTo(minimumSizeHint()));
}

TPJ_EditTAETIG_Form::~TPJ_EditTAETIG_Form() = default;

// The two buttons are set first and the read-only step comes last. In the other order, iNoTERAUF
// being false would enable them again for a user who may only read.
bool TPJ_EditTAETIG_Form::LoadTAETIG(int iPITNUM, bool iNoTERAUF, const QString& iCaption)
{
    ButtonTermine->setEnabled(!iNoTERAUF);
    ButtonAufgaben->setEnabled(!iNoTERAUF);
    if (!OpenItem(iPITNUM, iCaption))
        return false;
    // An open activity whose operation waits for an open predecessor cannot
    // be ticked; a done one can always be reopened.
    if (RecordValue("ISERLE").toString() == QLatin1String("F")
        && !ActivityMayBeDone(MainConnector.Transaction, CurrentMANDAT, iPITNUM)) {
        // Disabling does more than block the click: HandOverOwn skips a disabled box, so the flag
        // in the record stays untouched.
        CheckISERLE->setEnabled(false);
        LabelPredecessor->show();
    }
    if (IsReadOnly()) {
        DisableEditors({m_pageActivity, m_pageEffort});
        for (QPushButton* b : {ButtonTermine, ButtonAufgaben, ButtonZeiterfassung})
            b->setEnabled(false);
    }
    return true;
}

// Fills the controls from the record. The check box has no handler of its own, so setting it here
// posts nothing, whereas the date field depends on the guards in its handler. An empty SYSUSR is
// shown as TextNone, a display text that is not written back here.
void TPJ_EditTAETIG_Form::ShowValues()
{
    EditREFTXT->setText(RecordValue("REFTXT").toString());
    CheckISERLE->setChecked(RecordValue("ISERLE").toString() == QLatin1String("T"));
    ShowDateValue(EditERLDAT, RecordValue("ERLDAT"));
    const QString user = RecordValue("SYSUSR").toString();
    EditSYSUSR->setText(user.isEmpty() ? TextNone : user);
    EditMemo->SetRtf(RecordValue("REFINF").toString());
    ButtonTermine->setText(ItemCountCaption("Termine", RecordValue("ANZTER").toInt()));
    ButtonAufgaben->setText(ItemCountCaption("Aufgaben", RecordValue("ANZAUF").toInt()));
    ShowMeasures();
}

// Takes the done flag over only if it differs from the record. A field holding "F" with the box
// unticked leaves the record out of edit state, so that nothing has to be posted for an activity
// that was merely looked at.
void TPJ_EditTAETIG_Form::HandOverOwn()
{
    if (!CheckISERLE->isEnabled())
        return;
    const QString done = CheckISERLE->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    TField* field = RecordTable->FieldByName(QStringLiteral("ISERLE"));
    if (field->AsString() != done) {
        EditRecord();
        field->SetValue(done);
    }
}

// Runs when the user leaves a changed plan field. A text that is no number and a negative number
// both end without a post: -5 gives the message and stays in the field, while 0 is accepted.
void TPJ_EditTAETIG_Form::StorePlan(const TMeasureRow& iRow)
{
    const bool hours = iRow.Measure == QLatin1String("ZEISTD");
    const char* label = hours ? "Stunden" : "Lfd. Kosten";
    // Hours show one decimal, costs none.
    const std::optional<Money> value = TypedNumber(iRow.PlanEdit, label, hours ? 1 : 0);
    if (value && (*value < Money()))
        TellRefusedText(iRow.PlanEdit, TranslateFormat(QStringLiteral("Der Plan für '%s' darf nicht negativ sein."),
                                                       {TranslateText(QString::fromUtf8(label))}));
    if (!value || (*value < Money()))
        return; // what was typed stays for correcting
    // Reset before posting, so that leaving the field again doesn't post the same value twice. The
    // refused cases return above this line, so their field still counts as changed and is checked
    // again next time.
    iRow.PlanEdit->setModified(false);
    PostValue(hours ? "PLN_ZEISTD" : "PLN_LFDKOS", value->ToDouble());
}

// The editors have to be handed over first, because only then does Editing tell whether a change
// is pending. With nothing pending it returns true without touching the database; false means that
// the caller must not open its window.
bool TPJ_EditTAETIG_Form::SaveBeforeWindow()
{
    HandOverEditors();
    return !RecordTable->Editing() || Global_DBFunctions_Form->DBCheckTableState(RecordTable);
}

void TPJ_EditTAETIG_Form::ShowDatesOrToDos(bool iToDos)
{
    if (!SaveBeforeWindow())
        return;
    ShowContactReferences(this, QStringLiteral("PRJ"), ActiveNumber(), -1,
                          iToDos ? QStringLiteral("AUFNUM") : QStringLiteral("TERNUM"));
    // The user may have added or removed entries in that window, and the captions of both buttons
    // carry the counts of the record.
    ReloadItem();
}

// Bookings go into T_PJ00030, so the right to that table counts here and not the one to the
// activity. It is tested before saving, so a refused user causes no post. The reload afterwards
// fetches the actual values, which new bookings change.
void TPJ_EditTAETIG_Form::BookTime()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00030"), true))
        return;
    if (!SaveBeforeWindow())
        return;
    ShowActivityBooking(this, ActiveNumber(), RecordValue("PRJNUM").toInt());
    ReloadItem();
}

/*
 * Builds the window that deletes old records by a cut-off date and runs the deletion behind its
 * button. The editors are read into one TReorganizeChoice, and that same choice goes to the
 * counting and to the deleting, so the figures the user confirms rest on the condition that is
 * then deleted by. Both steps run on one transaction made for the click, committed only after the
 * deletion has returned without an error. While they run, m_working refuses a second click and
 * keeps the window from closing. CheckBoxes and LabelsUnavailable run parallel to
 * ReorganizeKinds(), so an index into one list is valid for the others.
 */
#include "data/reorganize/SY_Reorganize.h"
#include "data/reorganize/SY_ReorganizeWork.h"

#include "core/app/Global_Bar.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/forms/DateTyping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString NoConnectionText() { return TranslateText(QStringLiteral("Es besteht keine Verbindung zur Datenbank.")); }

// Runs database work of steps steps under the progress window, with
// "Abbrechen"; its statements run beside the window, which stays painted.
// An error is shown and gives false; so does a stop, with cancelledText.
bool RunWithProgress(int steps, const QString& caption, const QString& cancelledText,
                     const std::function<void(const std::function<void()>&)>& work)
{
    // The bar and the long work live inside the try block, so both are destroyed before the catch
    // shows its message. Other exception types pass through to the caller.
    try {
        // With no kind ticked steps is 0; the bar still gets one step.
        TProgressBarScope bar(qMax(1, steps), false, caption);
        IBLongWork longWork(MainConnector.Database);
        if (Global_Bar_Form)
            Global_Bar_Form->ShowCancel([&longWork] { longWork.Cancel(); });
        // The work calls this once per finished kind: three ticked kinds give a bar of three
        // steps, moved three times.
        work([&bar] { bar.NextStep(); });
    } catch (const EIBError& e) {
        ShowMessage(IBIsCancelled(e) ? cancelledText : e.UserMessage());
        return false;
    }
    return true;
}

} // namespace

TSY_Reorganize_Form::TSY_Reorganize_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SY_Reorganize_Form"));
    SetCaption(QStringLiteral("Reorganisieren"));
    resize(600, 620);

    auto* main = new QVBoxLayout(this);
    LabelHeader = MakeHeaderLabel(this);
    main->addWidget(LabelHeader);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    main->addWidget(ScrollBox, 1);
    // Created without a parent: setWidget hands it to the scroll area, which owns it from then on.
    // The page gets its owner the same way through addTab.
    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    ScrollBox->setWidget(PageControl);
    TabSheetDelete = new QWidget;
    TabSheetDelete->setObjectName(QStringLiteral("TabSheetDelete"));
    PageControl->addTab(TabSheetDelete, QStringLiteral("Löschen"));
    auto* page = new QVBoxLayout(TabSheetDelete);

    // The cut-off date. A plain frame keeps its title in the translation
    // walk: it is translated here.
    GroupBoxDate = new QGroupBox(TranslateText(QStringLiteral("Abgrenzungsdatum")), TabSheetDelete);
    GroupBoxDate->setObjectName(QStringLiteral("GroupBoxDate"));
    auto* dateForm = new QFormLayout(GroupBoxDate);
    EditOperator = new QComboBox(GroupBoxDate);
    EditOperator->setObjectName(QStringLiteral("EditOperator"));
    // The SQL operator travels as item data, so Choice() does not depend on the caption, which the
    // translation may change.
    EditOperator->addItem(QStringLiteral("kleiner"), ReorganizeOperatorSQL(TReorganizeOperator::Less));
    EditOperator->addItem(QStringLiteral("grösser/gleich"), ReorganizeOperatorSQL(TReorganizeOperator::GreaterEqual));
    auto* labelOperator = new QLabel(QStringLiteral("Typ"), GroupBoxDate);
    labelOperator->setObjectName(QStringLiteral("LabelOperator"));
    dateForm->addRow(labelOperator, EditOperator);
    LabelDelete = new QLabel(QStringLiteral("Datum"), GroupBoxDate);
    LabelDelete->setObjectName(QStringLiteral("LabelDelete"));
    EditDelete = new QDateEdit(GroupBoxDate);
    EditDelete->setObjectName(QStringLiteral("EditDelete"));
    EditDelete->setCalendarPopup(true);
    // The minimum lies in the year that ReorganizeDateEmpty counts as no date. An editor standing
    // at its minimum is therefore refused by ReorganizeRefusal; the first date that passes is 1
    // January 1901.
    EditDelete->setMinimumDate(QDate(1900, 1, 1));
    // Four-digit years; a date is typed as a whole, an empty text is no date.
    EditDelete->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    new TDateTyping(EditDelete, TDateTyping::TFault::Warn, EditDelete);
    dateForm->addRow(LabelDelete, EditDelete);
    page->addWidget(GroupBoxDate);

    // One check box per kind; the appointments' two options below theirs.
    GroupBoxObjects = new QGroupBox(QStringLiteral("Objekte löschen"), TabSheetDelete);
    GroupBoxObjects->setObjectName(QStringLiteral("GroupBoxObjects"));
    auto* objects = new QGridLayout(GroupBoxObjects);
    int row = 0;
    // Each pass adds one box and one label, which keeps both lists in step with the kinds. The
    // grid row is counted apart, because the two options take rows of their own: contacts stand in
    // row 0, appointments in row 1, their options in rows 2 and 3, to-dos in row 4.
    for (const TReorganizeKind& kind : ReorganizeKinds()) {
        auto* box = new QCheckBox(kind.Caption, GroupBoxObjects);
        box->setObjectName(QStringLiteral("CheckBox") + kind.Table);
        auto* reason = new QLabel(GroupBoxObjects);
        reason->setObjectName(QStringLiteral("LabelUnavailable") + kind.Table);
        reason->setEnabled(false);
        // The box spans columns 0 and 1 while the options start in column 1, so the 20 pixels of
        // column 0 become their indent.
        objects->addWidget(box, row, 0, 1, 2);
        objects->addWidget(reason, row, 2);
        ++row;
        CheckBoxes << box;
        LabelsUnavailable << reason;
        if (kind.Table == ReorganizeAppointmentTable()) {
            CheckBoxSPZTER = new QCheckBox(QStringLiteral("Geburts-/Feiertage nicht löschen"), GroupBoxObjects);
            CheckBoxSPZTER->setObjectName(QStringLiteral("CheckBoxSPZTER"));
            CheckBoxTERTYP = new QCheckBox(QStringLiteral("Serien nicht löschen"), GroupBoxObjects);
            CheckBoxTERTYP->setObjectName(QStringLiteral("CheckBoxTERTYP"));
            for (QCheckBox* option : {CheckBoxSPZTER, CheckBoxTERTYP}) {
                // Ticked but disabled matches the unticked box above; CheckBoxAppointmentsClick
                // enables the options once appointments are to be deleted.
                option->setChecked(true);
                option->setEnabled(false);
                objects->addWidget(option, row++, 1);
            }
            connect(box, &QCheckBox::toggled, this, Guarded(this, &TSY_Reorganize_Form::CheckBoxAppointmentsClick));
        }
    }
    objects->setColumnMinimumWidth(0, 20);
    objects->setColumnStretch(2, 1);
    page->addWidget(GroupBoxObjects);
    page->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ButtonDelete = new QPushButton(QStringLiteral("Jetzt löschen"), this);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ButtonClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addWidget(ButtonDelete);
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    main->addLayout(buttons);

    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TSY_Reorganize_Form::ButtonDeleteClick));
    connect(ButtonClose, &QPushButton::clicked, this, [this] { Release(); });
    connect(EditOperator, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TSY_Reorganize_Form::EditOperatorChange));

    // Creation as the working windows do it: style, the page, the date, the
    // translation, then the texts made from translated ones.
    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentWidget(TabSheetDelete);
    EditDelete->setDate(ReorganizeDefaultCutOff(QDate::currentDate()));
    // Has to run before the header and the date label are filled, since both copy texts that are
    // translated here.
    TranslateForm(this);
    LabelHeader->setText(Caption());
    EditOperator->setCurrentIndex(0);
    // Called directly because the combo box already stands at index 0 after its first item was
    // added, so setCurrentIndex(0) emits no signal and the label would keep its bare "Datum".
    EditOperatorChange();
    // The reasons arrive already translated and are therefore set after the translation walk.
    LoadAvailability();
}

TSY_Reorganize_Form::~TSY_Reorganize_Form() = default;

QCheckBox* TSY_Reorganize_Form::CheckBoxOf(const QString& table) const
{
    // The position of the kind is also the position of its box. value(i) gives null instead of
    // failing if the list of boxes is shorter.
    const QList<TReorganizeKind>& kinds = ReorganizeKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].Table.compare(table, Qt::CaseInsensitive) == 0)
            return CheckBoxes.value(i);
    return nullptr;
}

TReorganizeChoice TSY_Reorganize_Form::Choice() const
{
    TReorganizeChoice choice;
    const QList<TReorganizeKind>& kinds = ReorganizeKinds();
    // A box that is ticked but disabled does not count, so a kind this database cannot reorganise
    // never reaches the statements. With nothing ticked, Tables stays empty.
    for (int i = 0; i < kinds.size(); ++i)
        if (CheckBoxes[i]->isEnabled() && CheckBoxes[i]->isChecked())
            choice.Tables << kinds[i].Table;
    // Data other than ">=" falls back to Less, the default of the choice as well.
    choice.Operator = EditOperator->currentData().toString() == ReorganizeOperatorSQL(TReorganizeOperator::GreaterEqual)
        ? TReorganizeOperator::GreaterEqual
        : TReorganizeOperator::Less;
    choice.CutOff = EditDelete->date();
    // Both options are read as they stand, even while disabled. That does no harm, because
    // ReorganizeCondition looks at them for the appointments' table alone.
    choice.KeepSpecialDays = CheckBoxSPZTER->isChecked();
    choice.KeepSeries = CheckBoxTERTYP->isChecked();
    return choice;
}

void TSY_Reorganize_Form::LoadAvailability()
{
    // Without a transaction the same reason is repeated once per kind, so the loop below disables
    // every box.
    const QStringList reasons = MainConnector.Transaction
        ? ReorganizeUnavailable(MainConnector.Transaction)
        : QStringList(ReorganizeKinds().size(), NoConnectionText());
    for (int i = 0; i < CheckBoxes.size(); ++i) {
        // An empty reason means the kind is available. Enabling leaves the tick as it was, which
        // is why Choice() tests both states.
        const QString reason = reasons.value(i);
        CheckBoxes[i]->setEnabled(reason.isEmpty());
        CheckBoxes[i]->setToolTip(reason);
        LabelsUnavailable[i]->setText(reason);
        LabelsUnavailable[i]->setVisible(!reason.isEmpty());
    }
}

void TSY_Reorganize_Form::EditOperatorChange()
{
    LabelDelete->setText(TranslateFormatValue(QStringLiteral("Datum %s"), EditOperator->currentText()));
}

void TSY_Reorganize_Form::CheckBoxAppointmentsClick()
{
    // The lookup relies on the appointments' table being among the kinds, since the result is used
    // without a null test.
    const bool on = CheckBoxOf(ReorganizeAppointmentTable())->isChecked();
    CheckBoxSPZTER->setEnabled(on);
    CheckBoxTERTYP->setEnabled(on);
}

void TSY_Reorganize_Form::ButtonDeleteClick()
{
    // The progress window keeps handling events while statements run, so a further click can
    // arrive here before the first has finished.
    if (m_working)
        return;
    // Taken once for the whole click: later changes in the editors affect neither the question nor
    // the deletion.
    const TReorganizeChoice choice = Choice();
    const QString refusal = ReorganizeRefusal(MainConnector.User, choice.CutOff);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    // Thrown before m_working is set, so there is no flag to take back.
    if (!MainConnector.Database || !MainConnector.Database->Connected())
        throw EIBError(NoConnectionText());
    m_working = true;
    // Clears the flag on each way out, by return or by exception. It is declared before the
    // transaction and so destroyed after it: the window counts as busy until the transaction is
    // gone.
    const struct Done {
        bool& working;
        ~Done() { working = false; }
    } done{m_working};

    // A transaction of its own: nothing else the program commits on the
    // main transaction while the statements run can commit half of the work.
    IBTransaction tr;
    tr.SetDefaultDatabase(MainConnector.Database);
    QList<TReorganizeCount> counts;
    // With no kind ticked this succeeds with an empty list, and the question then names no
    // figures.
    if (!RunWithProgress(int(choice.Tables.size()), TranslateText(QStringLiteral("Datensätze zählen")),
                         TranslateText(QStringLiteral("Das Zählen wurde abgebrochen.")),
                         [&](const std::function<void()>& step) { counts = ReorganizeCounts(&tr, choice, step); }))
        return;
    // Up to here the transaction has only read, so a "no" leaves nothing to undo.
    if (!AskYesNo(ReorganizeQuestion(counts), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    if (!RunWithProgress(int(choice.Tables.size()), TranslateText(QStringLiteral("Reorganisieren")),
                         TranslateText(QStringLiteral("Das Löschen wurde abgebrochen. Es wurde nichts gelöscht.")),
                         [&](const std::function<void()>& step) { ReorganizeDelete(&tr, choice, step); }))
        return;
    // Reached only when every chosen kind was deleted; a stop or an error has returned above.
    tr.Commit();
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TSY_Reorganize_Form::FormCloseQuery(bool& canClose)
{
    // Not while the statements run: the progress window's "Abbrechen" stops
    // them.
    canClose = !m_working;
    // A refused close must leave the window visible and the main header untouched, so the steps
    // below wait for this test.
    if (!canClose)
        return;
    hide();
    if (Start_Form)
        Start_Form->SetStandardHeader();
}

void TSY_Reorganize_Form::FormKeyDown(QKeyEvent* event)
{
    // Escape and F8 do the same as "Schliessen". The event is accepted here and does not reach the
    // base class, which handles the other keys.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F8:
        Release();
        event->accept();
        break;
    default:
        TForm::FormKeyDown(event);
    }
}

/*
 * Edits one season profile row in place, writing each change to the database as soon as a field is
 * left. LoadSAINUM opens or creates the row, ShowValues copies it into the fields and the chart,
 * and the handlers connected in the constructor send changes back. Running percentages take their
 * own path through PostPercentage, which writes, commits, reads the row again and shows it. Two
 * flags keep these paths apart: m_loading silences the handlers while the program fills the
 * fields, and each line edit's modified flag marks text typed but not yet stored.
 */
#include "sales/planning/FI_SeasonEdit.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Money.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridChartView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"
#include "toolkit/edit/EditorTyping.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Pads the month to two digits, so ("KUM", 3) gives KUM_03. The same string serves as column name
// and, after "Edit", as object name of the field.
QString SeasonColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

// A stored percentage: four decimals.
Money SeasonPercent(const QVariant& iValue) { return Planning::PlanValueOf(iValue); }

// "12,50 %" as the list shows a percentage.
QString SeasonPercentText(const QVariant& iValue)
{
    return SeasonPercent(iValue).Text(2, QLocale()) + QStringLiteral(" %");
}

} // namespace

// Builds the widgets and connections only; no row is open until LoadSAINUM runs. The table and key
// names given to the base class must match those PostPercentage writes to.
TFI_SeasonEdit_Form::TFI_SeasonEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_FI00001"), QStringLiteral("SAINUM"),
                       {QStringLiteral("Saisonverteilung"), QStringLiteral("Saisonverteilung ändern"), QString()},
                       parent)
{
    setObjectName(QStringLiteral("FI_SeasonEdit_Form"));
    setWindowTitle(QStringLiteral("Saisonverteilung"));
    DiscardNewUnlessOK = true;

    const auto lineEdit = [this](const QString& name, bool typed) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (!typed) {
            // Shown only: never reached by the tab key or a click.
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    EditSAINUM = lineEdit(QStringLiteral("EditSAINUM"), false);
    EditSAINUM->setEnabled(false);
    EditSAITXT = lineEdit(QStringLiteral("EditSAITXT"), true);
    EditSAITXT->setMaxLength(50);
    InstallCheckSQLKey(EditSAITXT);
    CheckISACTI = new QCheckBox(QStringLiteral("Aktiv"), this);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Nummer"), this), 0, 0);
    head->addWidget(EditSAINUM, 0, 1);
    head->addWidget(CheckISACTI, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("Text"), this), 1, 0);
    head->addWidget(EditSAITXT, 1, 1, 1, 2);

    auto* months = new QGridLayout;
    months->addWidget(new QLabel(QStringLiteral("kumuliert"), this), 0, 1);
    months->addWidget(new QLabel(QStringLiteral("pro Monat"), this), 0, 2);
    for (int m = 1; m <= 12; ++m) {
        auto* label = new QLabel(QStringLiteral("Mon. %1").arg(m, 2, 10, QLatin1Char('0')), this);
        label->setObjectName(QStringLiteral("LabelMonth%1").arg(m, 2, 10, QLatin1Char('0')));
        // Months 1 to 11 can be typed in, month 12 and all single months are display only. The
        // same limit of 11 stands in the connect loop below, in ShowValues and in CanCloseRecord,
        // so they have to change together.
        QLineEdit* kum = lineEdit(QStringLiteral("Edit") + SeasonColumn("KUM", m), m < 12);
        QLineEdit* mon = lineEdit(QStringLiteral("Edit") + SeasonColumn("MON", m), false);
        for (QLineEdit* e : {kum, mon})
            e->setAlignment(Qt::AlignRight);
        InstallCheckSQLKey(kum);
        // Lets eventFilter switch the field between plain number and percentage text when the
        // focus comes or goes.
        kum->installEventFilter(this);
        // Both lists grow in month order, so index m - 1 is month m; the rest of the class relies
        // on this.
        EditKUM << kum;
        EditMON << mon;
        months->addWidget(label, m, 0);
        months->addWidget(kum, m, 1);
        months->addWidget(mon, m, 2);
    }

    Chart = MakeMonthChart(this, QStringLiteral("Prozente pro Monat"));
    Chart.Chart1->setMinimumWidth(440);
    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    QAction* adjust = PopupChart->addAction(QStringLiteral("Grafik anpassen"));
    adjust->setObjectName(QStringLiteral("PopupEditChart"));
    connect(adjust, &QAction::triggered, this, Guarded([this] { EditMonthChart(Chart, this); }));

    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Otherwise Enter in a field could press this button, as dialogs do with auto-default buttons.
    BitBtnExtras->setAutoDefault(false);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupChart->popup(QCursor::pos()); });

    auto* monthColumn = new QVBoxLayout;
    monthColumn->addLayout(months);
    monthColumn->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(monthColumn);
    body->addWidget(Chart.Chart1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // What the user changes is stored at once.
    connect(EditSAITXT, &QLineEdit::editingFinished, this, Guarded([this] {
        // Leaving an untouched field writes nothing. The flag is cleared afterwards because
        // editingFinished can come twice for one entry, on Enter and again when the focus leaves,
        // and the second must not store again.
        if (!m_loading && EditSAITXT->isModified())
            PostRecordValue("SAITXT", EditSAITXT->text());
        EditSAITXT->setModified(false);
    }));
    // clicked comes from the user only, not from setChecked, so filling the box in ShowValues does
    // not write. The flag is stored as the letters T and F.
    connect(CheckISACTI, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("ISACTI", on ? QStringLiteral("T") : QStringLiteral("F"));
    }));
    // Each handler keeps its own copy of m. PostPercentage clears the modified flag itself, so
    // none is cleared here.
    for (int m = 1; m <= 11; ++m)
        connect(EditKUM.at(m - 1), &QLineEdit::editingFinished, this, Guarded([this, m] {
            if (!m_loading && EditKUM.at(m - 1)->isModified())
                PostPercentage(m);
        }));

    TGlobal_Layout_Form::SetFormStyle(this);
    // The chart is left out of the translation of the form's texts.
    TranslateFormExcept(this, {Chart.Chart1});
    resize(QSize(820, 540).expandedTo(minimumSizeHint()));
}

TFI_SeasonEdit_Form::~TFI_SeasonEdit_Form() = default;

// Opens the row, or makes one with the next number of the tenant and a translated default name,
// then shows it. A read-only row is shown with its fields disabled.
bool TFI_SeasonEdit_Form::LoadSAINUM(int iSAINUM)
{
    // Holds for the whole method and is undone on each return and on exceptions. ShowValues sets
    // the flag again inside; its rollback restores true, not false, so the handlers stay silent
    // until this method ends.
    const QScopedValueRollback<bool> loading(m_loading, true);
    const bool opened = OpenRecord(
        iSAINUM,
        [] {
            return Planning::NextPlanNumber(MainConnector.Transaction, QStringLiteral("P_FI00001N"),
                                            QStringLiteral("SAINUM"), CurrentMANDAT);
        },
        [](IBTable* table) {
            table->FieldByName(QStringLiteral("SAITXT"))
                ->SetValue(TranslateText(QStringLiteral("Neue Saisonverteilung")));
        });
    if (!opened)
        return false;
    ShowValues();
    if (RecordTable->ReadOnly)
        TGlobal_Layout_Form::DisableAllFields(this);
    EditRecord();
    return true;
}

// Redraws the row when a running percentage gains or loses the focus, since ShowValues picks the
// text form by hasFocus. The filter runs before the line edit handles the event, so on leaving a
// field its editingFinished has not been sent yet. That is why modified text is left alone here: a
// redraw would wipe it before PostPercentage could read it.
bool TFI_SeasonEdit_Form::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    const auto type = iEvent->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && !m_loading) {
        auto* edit = qobject_cast<QLineEdit*>(iWatched);
        if (edit && EditKUM.contains(edit) && !edit->isModified() && RecordTable && RecordTable->Active())
            RunGuarded([this] { ShowValues(); });
    }
    // The event is passed on, so the line edit still does its own focus handling and sends
    // editingFinished.
    return TRecordEdit_Form::eventFilter(iWatched, iEvent);
}

// Copies the current row into the fields and redraws the chart. The focused running percentage
// appears without a percent sign and with the decimal point of the locale, the others with two
// decimals and the sign; a stored 12.5 is thus edited with a comma under a German locale and reads
// "12,50 %" once left.
void TFI_SeasonEdit_Form::ShowValues()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    EditSAINUM->setText(RecordValue("SAINUM").toString());
    EditSAITXT->setText(RecordValue("SAITXT").toString());
    EditSAITXT->setModified(false);
    // Only F counts as inactive; an empty value or any other text shows the profile as active.
    CheckISACTI->setChecked(RecordValue("ISACTI").toString() != QLatin1String("F"));
    for (int m = 1; m <= 12; ++m) {
        const QByteArray kum = SeasonColumn("KUM", m).toLatin1();
        const QByteArray mon = SeasonColumn("MON", m).toLatin1();
        // Typed as a plain number, shown as a percentage.
        EditKUM.at(m - 1)->setText(m < 12 && EditKUM.at(m - 1)->hasFocus() ? SeasonPercent(RecordValue(kum.constData())).PlainText().replace(QLatin1Char('.'), QLocale().decimalPoint())
                                          : SeasonPercentText(RecordValue(kum.constData())));
        // Marks the text as not typed by the user, so leaving the field does not store what was
        // merely displayed.
        EditKUM.at(m - 1)->setModified(false);
        EditMON.at(m - 1)->setText(SeasonPercentText(RecordValue(mon.constData())));
    }
    FillMonthChart(Chart, RecordTable);
}

// Stores the typed percentage of one month, rounded to two decimals: 33.333 in month 4 goes into
// KUM_04 as 33.33. False means nothing was written, because the text is no number, the row is
// read-only or an earlier change could not be posted.
bool TFI_SeasonEdit_Form::PostPercentage(int iMonth)
{
    QLineEdit* edit = EditKUM.at(iMonth - 1);
    const std::optional<Money> value = Money::FromTypedField(edit->text());
    if (!value) {
        TellRefusedText(edit, TranslateFormatValue(QString::fromUtf8("\"%s\" ist keine gültige Zahl."), edit->text()));
        return false;
    }
    // Cleared before anything is posted, so a second editingFinished does not store the entry
    // again. The number is already held in value, so a redraw of the field during posting cannot
    // change what is written.
    edit->setModified(false);
    // Changes still pending in the open row must go in first; if that fails, the percentage is not
    // written either.
    if (RecordTable->ReadOnly || !PostPendingChange())
        return false;
    // Writes the column directly in the transaction, not through RecordTable, which therefore
    // still holds the old row until the Refresh below.
    Planning::WritePlanValue(MainConnector.Transaction, QStringLiteral("T_FI00001"), QStringLiteral("SAINUM"),
                             CurrentMANDAT, ActiveNumber(), SeasonColumn("KUM", iMonth), value->Rounded(2));
    // Commits but keeps the transaction's context, so the open table stays usable.
    MainConnector.Transaction->CommitRetaining();
    // Needed before ShowValues: the monthly percentages are derived in the database and changed
    // with this value.
    RecordTable->Refresh();
    ShowValues();
    // Takes the row up for editing again, as LoadSAINUM does after opening it.
    EditRecord();
    return true;
}

// Closing by a key need not move the focus, so editingFinished may not have come for the last
// field. Fields are tried in month order, and the first one refused keeps the editor open; a
// read-only row never blocks closing.
bool TFI_SeasonEdit_Form::CanCloseRecord()
{
    // A value still being typed is stored (or refused) first.
    for (int m = 1; m <= 11; ++m)
        if (EditKUM.at(m - 1)->isModified() && !RecordTable->ReadOnly && !PostPercentage(m))
            return false;
    return true;
}

/*
 * Builds the dialog that asks for a year, an optional comparison year, amount column, filters and
 * number format, and opens the period chart for one address. A caller sets the address through
 * LoadADRNUM before OK is pressed; until then the address number is -1. BitBtnOKClick calls
 * CalcTurnoverYear once per year wanted and hands the finished series to a modal chart window. The
 * filter choices live in shared filter items, not in the dialog: the edits show only their text,
 * and the SQL fragments are read again at each calculation. Years, comparison switch and amount
 * column are read from the registry in the constructor and written back in done.
 */
#include "sales/charts/FK_Turnover.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "sales/charts/FK_Periods.h"
#include "sales/charts/Global_Graph16.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The constructor reads and done writes under this one section, so both must keep using it or the
// last choices are not found again.
const QString TurnoverSection = QStringLiteral("Forms\\FK_Turnover_Form");

// The order type, kind, status must match the list of edits in LoadADRNUM, which pairs them by
// index. The global pointers are read at each call and may be null, so callers test every entry.
QList<TTableFilter*> TurnoverFilterItems() { return {FilterFAKTYP_1, FilterFAKART_1, FilterFAKSTA_1}; }

} // namespace

TFK_Turnover_Form::TFK_Turnover_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FK_Turnover_Form"));
    setWindowTitle(QStringLiteral("Angebote und Rechnungen"));

    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    EditYEAR_1 = combo("EditYEAR_1");
    EditYEAR_2 = combo("EditYEAR_2");
    EditYEAR_1->setMaxVisibleItems(20);
    EditYEAR_2->setMaxVisibleItems(20);
    CheckDOBOTH = new QCheckBox(QStringLiteral("Vergleich laden"), this);
    CheckDOBOTH->setObjectName(QStringLiteral("CheckDOBOTH"));
    CheckDOBOTH->setChecked(true);
    EditFIELDS = combo("EditFIELDS");
    // The item data is the column name that BitBtnOKClick passes on to the query; the caption is
    // display only. ReadTurnoverYear expects one of these two names.
    EditFIELDS->addItem(QStringLiteral("Netto Betrag"), QStringLiteral("FAKNET"));
    EditFIELDS->addItem(QStringLiteral("Brutto Betrag"), QStringLiteral("FAKBRT"));
    // The position in this list is the format kind 0 to 4 handed to the chart, so the entries must
    // not be reordered. With kind 4 the divisor is 1000: 12345.67 becomes 12.34567 and is shown
    // with one decimal.
    EditFORMAT = combo("EditFORMAT");
    for (const char* kind : {"Normal, ohne Kommastellen", "Normal, eine Kommastelle", "Normal, zwei Kommastellen",
                             "In tausend, ohne Kommastellen", "In tausend, eine Kommastelle"})
        EditFORMAT->addItem(QString::fromUtf8(kind));

    // The years of the day table.
    if (MainConnector.Transaction) {
        // Without a transaction this block is skipped, both year lists stay empty, and
        // BitBtnOKClick then answers with its message instead of querying.
        IBSQL q(MainConnector.Transaction);
        q.SetSQL(QStringLiteral("select distinct\n  A.SYSYEA\nfrom T_SY00001 A"));
        q.ExecQuery();
        // Both lists get the same years, each with the number as item data, which is what findData
        // below and CalcTurnoverYear work with.
        while (q.Next())
            for (QComboBox* years : {EditYEAR_1, EditYEAR_2})
                years->addItem(q.Value(0).toString(), q.Value(0).toInt());
        q.Close();
    }

    auto* choice = new QGroupBox(QStringLiteral("Auswahl"), this);
    (new QFormLayout(choice))->addRow(QStringLiteral("Jahr"), EditYEAR_1);
    auto* compare = new QGroupBox(QStringLiteral("Vergleich"), this);
    auto* compareLayout = new QFormLayout(compare);
    compareLayout->addRow(CheckDOBOTH);
    compareLayout->addRow(QStringLiteral("Jahr"), EditYEAR_2);
    auto* filter = new QGroupBox(QStringLiteral("Filter"), this);
    auto* filterLayout = new QFormLayout(filter);
    // Builds one filter row and returns its edit. The edit is read-only because its text only
    // mirrors the filter item. The button keeps the item pointer as it is now, while the dialog is
    // being built; a null item leaves the button without effect.
    const auto filterEdit = [this, filterLayout](const char* name, const char* label, TTableFilter* item) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        filterLayout->addRow(QString::fromUtf8(label), row);
        connect(button, &QToolButton::clicked, this, Guarded([this, item, edit] { ChooseFilterValues(item, edit); }));
        return edit;
    };
    EditFAKTYP_1 = filterEdit("EditFAKTYP_1", "Typ", FilterFAKTYP_1);
    EditFAKART_1 = filterEdit("EditFAKART_1", "Art", FilterFAKART_1);
    EditFAKSTA_1 = filterEdit("EditFAKSTA_1", "Status", FilterFAKSTA_1);
    auto* options = new QGroupBox(QStringLiteral("Optionen"), this);
    auto* optionLayout = new QFormLayout(options);
    optionLayout->addRow(QStringLiteral("Betrag"), EditFIELDS);
    optionLayout->addRow(QStringLiteral("Zahlenformat"), EditFORMAT);

    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* b : {BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* box : {choice, compare, filter, options})
        layout->addWidget(box);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFK_Turnover_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    connect(CheckDOBOTH, &QCheckBox::toggled, EditYEAR_2, &QWidget::setEnabled);

    // The choices of the last use.
    {
        // A stored year that is no longer in the list gives -1 from findData and so leaves nothing
        // selected. The amount differs: qMax turns -1 into 0, which selects the net amount.
        const auto reg = OpenRegistry();
        const int current = QDate::currentDate().year();
        EditYEAR_1->setCurrentIndex(
            EditYEAR_1->findData(ReadRegInteger(*reg, TurnoverSection, QStringLiteral("YEAR_1"), current)));
        EditYEAR_2->setCurrentIndex(
            EditYEAR_2->findData(ReadRegInteger(*reg, TurnoverSection, QStringLiteral("YEAR_2"), current)));
        CheckDOBOTH->setChecked(ReadRegBool(*reg, TurnoverSection, QStringLiteral("DOBOTH"), true));
        EditFIELDS->setCurrentIndex(qMax(0, EditFIELDS->findData(ReadRegString(
                                                *reg, TurnoverSection, QStringLiteral("FIELDS"), QStringLiteral("FAKNET")))));
    }
    // The toggled signal comes only on a change, so restoring the same state as before would not
    // reach the year box; it is set here once for either case.
    EditYEAR_2->setEnabled(CheckDOBOTH->isChecked());
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    resize(QSize(296, 384).expandedTo(sizeHint()));
}

TFK_Turnover_Form::~TFK_Turnover_Form() = default;

void TFK_Turnover_Form::LoadADRNUM(const QString& iCAPTIO, int iADRNUM)
{
    // The extended title is also what BitBtnOKClick passes as the chart's title, so the name
    // appears there too.
    if (!iCAPTIO.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(": ") + iCAPTIO);
    iActiveCAPTIO = iCAPTIO;
    iActiveADRNUM = iADRNUM;
    const QList<QLineEdit*> edits = {EditFAKTYP_1, EditFAKART_1, EditFAKSTA_1};
    const QList<TTableFilter*> items = TurnoverFilterItems();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)) {
            // Loading must come before LongOutput is read below, or the edit would show the item's
            // state from before the load.
            if (Global_FilterRegistry_Form)
                Global_FilterRegistry_Form->LoadTableFilterFromRegistry(items.at(i));
            edits.at(i)->setText(items.at(i)->LongOutput);
        }
}

// Lets the user change the shared filter item itself. Nothing is recalculated here; the new values
// take effect at the next OK.
void TFK_Turnover_Form::ChooseFilterValues(TTableFilter* iItem, QLineEdit* iEdit)
{
    if (!iItem)
        return;
    RunDialog(Global_FilterTable_Form, this, [&](TGlobal_FilterTable_Form& form) {
        form.LoadGrid(iItem);
    });
    // After a cancelled choice the edit keeps its text.
    if (LastDialogResult == DialogResult::OK)
        iEdit->setText(iItem->LongOutput);
}

// Joins the SQL fragments of the filter items that exist, sums the records per period and turns
// the sums into a series. Nothing is put between the fragments, so each QueryA has to bring its
// own connecting words and spaces.
TPeriodSeries TFK_Turnover_Form::CalcTurnoverYear(int iYear, const QString& iColumn) const
{
    QString fragments;
    for (const TTableFilter* item : TurnoverFilterItems())
        if (item)
            fragments += item->QueryA;
    return TurnoverSeries(
        ReadTurnoverYear(MainConnector.Transaction, CurrentMANDAT, iActiveADRNUM, iYear, iColumn, fragments));
}

void TFK_Turnover_Form::BitBtnOKClick()
{
    // An index of -1 has no item data: the year would turn into 0 and the column into an empty
    // name in the query.
    if (EditFIELDS->currentIndex() < 0 || EditYEAR_1->currentIndex() < 0 || EditYEAR_2->currentIndex() < 0) {
        ShowMessage(TranslateText(QString::fromUtf8("Auswahl unvollständig.")));
        return;
    }
    const QString column = EditFIELDS->currentData().toString();
    const TPeriodSeries a = CalcTurnoverYear(EditYEAR_1->currentData().toInt(), column);
    // The chart lives on the stack and exec blocks until it is closed, so its parent dialog
    // outlives it and is ready for another choice afterwards.
    TGlobal_Graph16_Form chart(this);
    if (CheckDOBOTH->isChecked()) {
        const TPeriodSeries b = CalcTurnoverYear(EditYEAR_2->currentData().toInt(), column);
        // "T" switches the comparison on; the overload in the other branch takes no second series.
        // The false hides the option to turn the sign.
        chart.LoadData(windowTitle(), false, EditFORMAT->currentIndex(), QString(), QStringLiteral("T"),
                       EditYEAR_1->currentText(), EditYEAR_2->currentText(), a, b);
    } else
        chart.LoadData(windowTitle(), false, EditFORMAT->currentIndex(), QString(), EditYEAR_1->currentText(), a);
    chart.exec();
}

void TFK_Turnover_Form::keyPressEvent(QKeyEvent* event)
{
    // Going through click keeps the key equal to the button, including its guard and its enabled
    // state.
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// Stores the choices however the dialog ends. m_closed lets this happen once, even if done is
// called again.
void TFK_Turnover_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        const auto reg = OpenRegistry();
        // With no year selected the value stored earlier stays as it is, rather than being
        // overwritten by 0.
        if (EditYEAR_1->currentIndex() >= 0)
            WriteRegInteger(*reg, TurnoverSection, QStringLiteral("YEAR_1"), EditYEAR_1->currentData().toInt());
        if (EditYEAR_2->currentIndex() >= 0)
            WriteRegInteger(*reg, TurnoverSection, QStringLiteral("YEAR_2"), EditYEAR_2->currentData().toInt());
        WriteRegBool(*reg, TurnoverSection, QStringLiteral("DOBOTH"), CheckDOBOTH->isChecked());
        WriteRegString(*reg, TurnoverSection, QStringLiteral("FIELDS"), EditFIELDS->currentData().toString());
    }
    TDialogForm::done(result);
}

/*
 * Edits one row of a financial plan, with fields and tabs built from a layout and the plan's kind.
 * An accepted change is written and committed at once: amounts through PostAmount, which writes to
 * the database directly and reads the row again, method, season and fixing through the record, and
 * the prior period through its own table T_FI00002. ShowValues copies the record into the fields,
 * with m_loading set so that the fields' signals don't write the values back. A calculation stores
 * the typed amounts first, because the database computes from stored values, and then shows the
 * row again.
 */
#include "sales/planning/FI_PlanRowEdit.h"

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
#include "sales/planning/FI_PlanPickers.h"
#include "toolkit/edit/EditorTyping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

using Planning::TPlan;

namespace {

// Column names carry a two-digit month: prefix "ABC" and month 3 give "ABC_03".
QString PlanRowColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

// A stored amount as it is typed ("1234,5").
QString PlanRowAmountText(const QVariant& iValue)
{
    const Money amount = Planning::PlanValueOf(iValue);
    // PlainText has a point as decimal sign; it becomes the locale's sign, so the text looks the
    // way the user would type it.
    return amount.PlainText().replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A stored amount as it is shown ("1.234,50").
QString PlanRowAmountShown(const QVariant& iValue) { return Planning::PlanValueOf(iValue).Text(2, QLocale()); }

} // namespace

namespace Planning {

// The order matters: MethodTabName takes method n from position n - 1. Method 2 is therefore
// TabSeason for turnover and costs but TabPeriod for personnel costs.
QStringList MethodTabNames(TPlan iPlan)
{
    switch (iPlan) {
    case TPlan::Turnover:
        return {QStringLiteral("TabFix"), QStringLiteral("TabSeason"), QStringLiteral("TabPeriod")};
    case TPlan::Pay:
        return {QStringLiteral("TabFix"), QStringLiteral("TabPeriod")};
    case TPlan::Cost:
        break;
    }
    return {QStringLiteral("TabFix"), QStringLiteral("TabSeason"), QStringLiteral("TabPeriod"),
            QStringLiteral("TabTurnover"), QStringLiteral("TabPay")};
}

// Three outcomes: an empty name for method 0, which has no parameters; a tab name for 1 up to the
// number of tabs; nullopt for a code the plan doesn't know. In the cost plan, method 4 gives
// "TabTurnover"; in the turnover plan it gives nullopt.
std::optional<QString> MethodTabName(TPlan iPlan, int iMethod)
{
    if (iMethod == MethodInput)
        return QString();
    const QStringList tabs = MethodTabNames(iPlan);
    if (iMethod < 1 || iMethod > tabs.size())
        return std::nullopt;
    return tabs.at(iMethod - 1);
}

// The row's own season stays in the list even when it is no longer active; otherwise the box would
// show an empty choice for a row that has one. For season 7 the added condition is ((ISACTI = 'T')
// or (SAINUM = 7)).
QString SeasonChoiceFilter(int iSAINUM)
{
    return MANDATFilter + QStringLiteral(" and ((ISACTI = 'T') or (SAINUM = ") + QString::number(iSAINUM)
           + QStringLiteral("))");
}

} // namespace Planning

// Builds the widgets but reads no plan row; ShowLoadedRow does that. The signals are connected
// near the end, after the method and prior-period boxes have been filled, so that filling them
// here posts nothing.
TFI_PlanRowEdit_Form::TFI_PlanRowEdit_Form(const TLayout& iLayout, QWidget* parent)
    : TRecordEdit_Form(QLatin1String(Planning::PlanTable(iLayout.Plan).Table),
                       QLatin1String(Planning::PlanTable(iLayout.Plan).NumberColumn),
                       {QString::fromUtf8(iLayout.Caption), QString::fromUtf8(iLayout.Caption), QString()}, parent),
      m_layout(iLayout)
{
    setWindowTitle(QString::fromUtf8(iLayout.Caption));
    T_FI00001 = new IBTable(this);
    T_FI00001->setObjectName(QStringLiteral("T_FI00001"));
    T_FI00001->TableName = QStringLiteral("T_FI00001");
    T_FI00001->IndexFieldNames = QStringLiteral("MANDAT;SAINUM");
    T_FI00002 = new IBTable(this);
    T_FI00002->setObjectName(QStringLiteral("T_FI00002"));

    CheckMETFIX = new QCheckBox(QStringLiteral("Fixiert"), this);
    CheckMETFIX->setObjectName(QStringLiteral("CheckMETFIX"));
    EditMETHOD = new QComboBox(this);
    EditMETHOD->setObjectName(QStringLiteral("EditMETHOD"));
    for (const auto& [code, text] : Planning::PlanMethods(iLayout.Plan))
        EditMETHOD->addItem(TranslateText(text), code);

    // The head: shown-only fields two per line, then the method and METFIX.
    auto* head = new QGridLayout;
    int row = 0;
    int column = 0;
    // The grid has four columns, a label and a field twice. A label starting with '*' asks for a
    // line of its own, its field spanning three columns. Two narrow fields followed by a wide one:
    // column goes 0, 2, 4 and wraps to the next row, where the wide field fills the line. A wide
    // field after a single narrow one starts a new row first.
    for (const auto& [name, label] : iLayout.Head) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        const bool wide = label[0] == '*';
        if (wide && column != 0) {
            ++row;
            column = 0;
        }
        head->addWidget(new QLabel(QString::fromUtf8(wide ? label + 1 : label), this), row, column);
        head->addWidget(edit, row, column + 1, 1, wide ? 3 : 1);
        column = wide ? 4 : column + 2;
        if (column >= 4) {
            ++row;
            column = 0;
        }
    }
    // A half-filled last line is closed, so the method and METFIX don't land on top of its field.
    if (column != 0)
        ++row;
    head->addWidget(new QLabel(QStringLiteral("Rechenmethode"), this), row, 0);
    head->addWidget(EditMETHOD, row, 1);
    head->addWidget(CheckMETFIX, row, 2, 1, 2);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabData = new QWidget(PageControl);
    TabData->setObjectName(QStringLiteral("TabData"));
    if (iLayout.DataFirst)
        PageControl->addTab(TabData, QStringLiteral("Werte"));

    auto* months = new QGridLayout(TabData);
    for (int c = 0; c < iLayout.Months.size(); ++c)
        months->addWidget(new QLabel(QString::fromUtf8(iLayout.Months.at(c).Heading), TabData), 0, c + 1);
    // Grid row 0 holds the headings and rows 1 to 12 the months; row 13 takes the spare height so
    // that the months stay together at the top.
    for (int m = 1; m <= 12; ++m) {
        auto* label = new QLabel(QStringLiteral("Monat %1").arg(m, 2, 10, QLatin1Char('0')), TabData);
        label->setObjectName(QStringLiteral("LabelMON_%1").arg(m, 2, 10, QLatin1Char('0')));
        LabelMonth << label;
        months->addWidget(label, m, 0);
        for (int c = 0; c < iLayout.Months.size(); ++c) {
            const TMonthColumn& col = iLayout.Months.at(c);
            months->addWidget(AddEdit(PlanRowColumn(col.Prefix, m), col.Typed, TabData), m, c + 1);
        }
    }
    months->setRowStretch(13, 1);

    // The method tabs with their parameters.
    const bool pay = iLayout.Plan == TPlan::Pay;
    const auto edit = [this](const char* column, QWidget* page) { return AddEdit(QLatin1String(column), true, page); };
    for (const QString& name : Planning::MethodTabNames(iLayout.Plan)) {
        QWidget* page = nullptr;
        if (name == QLatin1String("TabFix")) {
            page = BuildMethodTab("TabFix", "Fixer Monatswert");
            // The cast relies on BuildMethodTab giving its page a QFormLayout; another layout
            // there would break it and the casts below.
            auto* form = static_cast<QFormLayout*>(page->layout());
            if (pay) {
                form->addRow(new QLabel(QStringLiteral("Personalkosten"), page), edit("FIXPER", page));
                for (int n = 1; n <= 4; ++n)
                    form->addRow(new QLabel(QStringLiteral("Nebenkosten %1").arg(n), page),
                                 AddEdit(QStringLiteral("FIXNE%1").arg(n), true, page));
            } else {
                form->addRow(new QLabel(QStringLiteral("Fixer Monatswert"), page), edit("FIXMON", page));
            }
        } else if (name == QLatin1String("TabSeason")) {
            page = BuildMethodTab("TabSeason", "Saisonverlauf");
            EditSAINUM = new QComboBox(page);
            EditSAINUM->setObjectName(QStringLiteral("EditSAINUM"));
            auto* form = static_cast<QFormLayout*>(page->layout());
            form->addRow(new QLabel(QStringLiteral("Saison"), page), EditSAINUM);
            form->addRow(new QLabel(QString::fromUtf8(iLayout.SeasonTotal), page), edit("SAIKUM", page));
        } else if (name == QLatin1String("TabPeriod")) {
            page = BuildMethodTab("TabPeriod", "Vorperiode");
            EditVOR_ZUSTAN =
                Planning::MakePlanCodeBox(page, QStringLiteral("EditVOR_ZUSTAN"), Planning::TPlanCode::State);
            EditVOR_GSJAHR = Planning::MakePlanCodeBox(page, QStringLiteral("EditVOR_GSJAHR"), Planning::TPlanCode::Year);
            auto* form = static_cast<QFormLayout*>(page->layout());
            form->addRow(new QLabel(QStringLiteral("Vorper. Zustand"), page), EditVOR_ZUSTAN);
            form->addRow(new QLabel(QString::fromUtf8("Vorper. Geschäftsjahr"), page), EditVOR_GSJAHR);
            form->addRow(new QLabel(QStringLiteral("Zuschlag/Abschlag"), page), edit(pay ? "VORPER" : "VORPZT", page));
        } else if (name == QLatin1String("TabTurnover")) {
            page = BuildMethodTab("TabTurnover", "Umsatz");
            static_cast<QFormLayout*>(page->layout())
                ->addRow(new QLabel(QStringLiteral("Anteil am Umsatz"), page), edit("UMSPZT", page));
        } else {
            page = BuildMethodTab("TabPay", "Personalkosten");
            static_cast<QFormLayout*>(page->layout())
                ->addRow(new QLabel(QStringLiteral("Anteil an Personalkst."), page), edit("PERPZT", page));
        }
        // SetMethodTabs finds the page by this name, so the key has to be the one MethodTabNames
        // returns.
        m_methodTabs.insert(name, page);
    }
    if (!iLayout.DataFirst)
        PageControl->addTab(TabData, QStringLiteral("Werte"));
    TabChart = new QWidget(PageControl);
    TabChart->setObjectName(QStringLiteral("TabChart"));
    PageControl->addTab(TabChart, QStringLiteral("Grafik"));

    Chart = MakeMonthChart(TabChart, QString::fromUtf8(iLayout.ChartTitle));
    (new QVBoxLayout(TabChart))->addWidget(Chart.Chart1);
    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    QAction* adjust = PopupChart->addAction(QStringLiteral("Grafik anpassen"));
    adjust->setObjectName(QStringLiteral("PopupEditChart"));
    connect(adjust, &QAction::triggered, this, Guarded([this] { EditMonthChart(Chart, this); }));

    ButtonCalc = new QPushButton(QStringLiteral("Methode rechnen [F12]"), this);
    ButtonCalc->setObjectName(QStringLiteral("ButtonCalc"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // In a dialog an auto-default button can be triggered by the Enter key, which would start a
    // calculation when the user only meant to finish an amount.
    for (QPushButton* b : {ButtonCalc, BitBtnExtras})
        b->setAutoDefault(false);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupChart->popup(QCursor::pos()); });
    connect(ButtonCalc, &QPushButton::clicked, this, Guarded([this] { CalcClick(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnExtras);
    buttons->addWidget(ButtonCalc);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // What the user changes is stored at once.
    for (const QString& column : m_typed) {
        QLineEdit* e = m_edits.value(column);
        connect(e, &QLineEdit::editingFinished, this, Guarded([this, e, column] {
                    // editingFinished also comes when the field is left unchanged; isModified is
                    // true only after typing, so merely passing through a field writes nothing.
                    if (!m_loading && e->isModified())
                        PostAmount(e, column);
                }));
    }
    connect(CheckMETFIX, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("METFIX", on ? QStringLiteral("T") : QStringLiteral("F"));
    }));
    // currentIndexChanged also fires when the program sets the index, hence the m_loading check.
    // The new method only switches the tabs; the months keep their values until they are
    // calculated.
    connect(EditMETHOD, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (m_loading)
            return;
        PostRecordValue("METHOD", EditMETHOD->currentData());
        SetMethodTabs(true);
    }));
    // The personnel-cost plan has no season tab, and so no EditSAINUM. The prior-period boxes
    // below need no such check, since MethodTabNames lists TabPeriod for each plan.
    if (EditSAINUM)
        connect(EditSAINUM, &QComboBox::currentIndexChanged, this, Guarded([this] {
            if (!m_loading)
                PostRecordValue("SAINUM",
                                EditSAINUM->currentData().isValid() ? EditSAINUM->currentData() : QVariant(-1));
        }));
    connect(EditVOR_ZUSTAN, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_loading) {
            const std::optional<int> state = Planning::ChosenCode(EditVOR_ZUSTAN);
            PostPriorPeriod("VOR_ZUSTAN", state ? QVariant(*state) : QVariant());
        }
    }));
    connect(EditVOR_GSJAHR, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_loading) {
            const QString year = Planning::ChosenYear(EditVOR_GSJAHR);
            PostPriorPeriod("VOR_GSJAHR", year.isEmpty() ? QVariant() : QVariant(year));
        }
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    // The method texts were translated when they were added, so the box is left out here.
    TranslateFormExcept(this, {Chart.Chart1, EditMETHOD});
}

TFI_PlanRowEdit_Form::~TFI_PlanRowEdit_Form() = default;

// Creates an amount field and registers it under its column. m_edits is what ShowValues fills,
// while m_typed also decides which fields are saved and shown in typing format. iColumn must
// therefore be a real column of the plan's table.
QLineEdit* TFI_PlanRowEdit_Form::AddEdit(const QString& iColumn, bool iTyped, QWidget* iParent)
{
    auto* e = new QLineEdit(iParent);
    e->setObjectName(QStringLiteral("Edit") + iColumn);
    e->setAlignment(Qt::AlignRight);
    if (iTyped) {
        InstallCheckSQLKey(e);
        m_typed << iColumn;
    } else {
        // Shown only: never reached by the tab key or a click.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_edits.insert(iColumn, e);
    return e;
}

QWidget* TFI_PlanRowEdit_Form::BuildMethodTab(const char* iName, const char* iCaption)
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QLatin1String(iName));
    PageControl->addTab(page, QString::fromUtf8(iCaption));
    new QFormLayout(page);
    return page;
}

QWidget* TFI_PlanRowEdit_Form::MethodTab(const QString& iName) const { return m_methodTabs.value(iName); }

// Head fields are direct children of the window, whereas month and parameter fields sit on tab
// pages; the restricted search can't return one of those by mistake. Null when the layout has no
// such field.
QLineEdit* TFI_PlanRowEdit_Form::HeadEdit(const char* iName) const
{
    return findChild<QLineEdit*>(QLatin1String(iName), Qt::FindDirectChildrenOnly);
}

// The order counts: the prior-period setting and the season list must be loaded before ShowValues
// selects their entries, and editing starts last, once the fields show the row. m_loading stays
// set throughout, since refilling the boxes fires their change signals.
void TFI_PlanRowEdit_Form::ShowLoadedRow()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    Planning::OpenPriorPeriodSetting(T_FI00002, RecordValue("ZUSTAN").toInt(), RecordValue("ZUSTXT").toString(),
                                     RecordValue("GSJAHR").toString());
    if (EditSAINUM) {
        const QVariant season = RecordValue("SAINUM");
        T_FI00001->Close();
        T_FI00001->Database = MainConnector.Database;
        T_FI00001->Transaction = MainConnector.Transaction;
        T_FI00001->Filter = Planning::SeasonChoiceFilter(season.isNull() ? -1 : season.toInt());
        T_FI00001->Filtered = true;
        T_FI00001->ReadOnly = true;
        T_FI00001->Open();
        EditSAINUM->clear();
        // The empty entry carries -1, which ShowValues also uses for a Null season, so findData
        // lands on it.
        EditSAINUM->addItem(QString(), -1);
        for (T_FI00001->First(); !T_FI00001->Eof(); T_FI00001->Next())
            EditSAINUM->addItem(T_FI00001->FieldByName(QStringLiteral("SAITXT"))->AsString(),
                                T_FI00001->FieldByName(QStringLiteral("SAINUM"))->AsInteger());
    }
    const int start = FiscalYearStartMonth(RecordValue("GSJAHR").toString());
    for (int m = 1; m <= 12; ++m)
        LabelMonth.at(m - 1)->setText(FiscalMonthCaption(start, m, QStringLiteral("Long")));
    ShowValues();
    if (RecordTable->ReadOnly)
        TGlobal_Layout_Form::DisableAllFields(this);
    // The tabs are adjusted without jumping to the method's tab, because a newly loaded row opens
    // on its values.
    SetMethodTabs(false);
    PageControl->setCurrentWidget(TabData);
    EditRecord();
}

void TFI_PlanRowEdit_Form::ShowValues()
{
    // Called from ShowLoadedRow, this rollback restores true rather than false, so the outer
    // loading state lasts until that method ends.
    const QScopedValueRollback<bool> loading(m_loading, true);
    ShowHead();
    CheckMETFIX->setChecked(RecordValue("METFIX").toString() == QLatin1String("T"));
    // A method code missing from the list falls back to the first entry; because of m_loading this
    // is display only and isn't stored.
    EditMETHOD->setCurrentIndex(qMax(0, EditMETHOD->findData(RecordValue("METHOD").toInt())));
    // Every registered field is overwritten, typed or not. Clearing the modified mark makes the
    // shown text count as stored, so leaving the field later doesn't post it.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QVariant value = RecordValue(it.key().toLatin1().constData());
        it.value()->setText(m_typed.contains(it.key()) ? PlanRowAmountText(value) : PlanRowAmountShown(value));
        it.value()->setModified(false);
    }
    if (EditSAINUM) {
        const QVariant season = RecordValue("SAINUM");
        EditSAINUM->setCurrentIndex(qMax(0, EditSAINUM->findData(season.isNull() ? -1 : season.toInt())));
    }
    const Planning::TPriorPeriod prior = Planning::PriorPeriodOf(T_FI00002);
    Planning::ChooseCode(EditVOR_ZUSTAN, prior.VOR_ZUSTAN);
    Planning::ChooseCode(EditVOR_GSJAHR, prior.VOR_GSJAHR);
    FillMonthChart(Chart, RecordTable);
}

// Shows just the tab of the chosen method. An unknown method leaves the tabs as they are. For
// method 0 the name is empty and matches no key, so each method tab is hidden and, with iActivate,
// the values tab comes to the front.
void TFI_PlanRowEdit_Form::SetMethodTabs(bool iActivate)
{
    const std::optional<QString> shown = Planning::MethodTabName(m_layout.Plan, EditMETHOD->currentData().toInt());
    if (!shown)
        return;
    for (auto it = m_methodTabs.cbegin(); it != m_methodTabs.cend(); ++it)
        PageControl->setTabVisible(PageControl->indexOf(it.value()), it.key() == *shown);
    if (iActivate)
        PageControl->setCurrentWidget(shown->isEmpty() ? TabData : m_methodTabs.value(*shown));
}

// Stores one typed amount and shows the row as the database then holds it. True only when the
// amount was written; an unreadable number is reported, and its field stays modified, so
// PostTypedAmounts tries it again and holds back closing or calculating.
bool TFI_PlanRowEdit_Form::PostAmount(QLineEdit* iEdit, const QString& iColumn)
{
    const std::optional<Money> value = Money::FromTypedField(iEdit->text());
    if (!value) {
        TellRefusedText(iEdit, TranslateFormatValue(QString::fromUtf8("\"%s\" ist keine gültige Zahl."), iEdit->text()));
        return false;
    }
    // Cleared before writing, so an editingFinished that arrives meanwhile doesn't post the same
    // amount a second time.
    iEdit->setModified(false);
    // The amount bypasses the dataset, so a change pending there has to be posted first; the
    // Refresh below reads the row anew.
    if (RecordTable->ReadOnly || !PostPendingChange())
        return false;
    const Planning::TPlanTable& plan = Planning::PlanTable(m_layout.Plan);
    Planning::WritePlanValue(MainConnector.Transaction, QLatin1String(plan.Table), QLatin1String(plan.NumberColumn),
                             CurrentMANDAT, ActiveNumber(), iColumn, *value);
    MainConnector.Transaction->CommitRetaining();
    // The database may renew other columns along with this one, so the whole row is read and shown
    // again, and then editing is reopened.
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
    return true;
}

// An amount may still be unsaved when F12 is pressed, because the key doesn't move the focus and
// editingFinished hasn't come. Stops at the first amount that can't be stored; a read-only table
// has nothing to store and gives true.
bool TFI_PlanRowEdit_Form::PostTypedAmounts()
{
    for (const QString& column : m_typed) {
        QLineEdit* e = m_edits.value(column);
        if (e->isModified() && !RecordTable->ReadOnly && !PostAmount(e, column))
            return false;
    }
    return true;
}

// The setting belongs to the plan state and fiscal year, not to this row, so a change here also
// applies to the other rows of both. A Null value clears the choice, and TPriorPeriod::Complete()
// is then false.
void TFI_PlanRowEdit_Form::PostPriorPeriod(const char* iColumn, const QVariant& iValue)
{
    if (!T_FI00002->Active() || T_FI00002->IsEmpty() || T_FI00002->ReadOnly)
        return;
    T_FI00002->Edit();
    T_FI00002->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    T_FI00002->Post();
    MainConnector.Transaction->CommitRetaining();
    T_FI00002->Refresh();
}

// The row procedure works on stored values, so a refused amount ends the click before anything is
// calculated. When CalculatePlanRow returns false, the window stays on its current tab; otherwise
// the new months are brought to the front.
void TFI_PlanRowEdit_Form::CalcClick()
{
    if (!PostTypedAmounts())
        return;
    if (!Planning::CalculatePlanRow(m_layout.Plan, RecordTable, Planning::PriorPeriodOf(T_FI00002)))
        return;
    ShowValues();
    PageControl->setCurrentWidget(TabData);
    EditRecord();
}

// Keeps the window open while a typed amount can't be stored, so the user can correct it instead
// of losing it.
bool TFI_PlanRowEdit_Form::CanCloseRecord() { return PostTypedAmounts(); }

void TFI_PlanRowEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12) {
        event->accept();
        // Going through the button gives F12 the same guarded path as a mouse click, and a
        // disabled button ignores the key as well.
        ButtonCalc->click();
        return;
    }
    TRecordEdit_Form::keyPressEvent(event);
}

/*
 * Shows one product line of a project and stores each typed number as soon as its field is left.
 * ShowProjectProductLine creates the form, LoadARTNUM opens the table narrowed to the one row, and
 * ShowValues fills the widgets from it. Leaving a changed field runs StoreValue, which parses the
 * text, settles the edited row, reads it again and calls ShowValues. Derived prices and amounts
 * are thus taken from the row; only deviation and percentage are worked out here.
 */
#include "projects/products/PJ_ProjectProductEdit.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBQuery.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a right-aligned field owned by iParent and named after its column, so VERNET becomes
// EditVERNET. Without iTyped it is for display only: read-only and out of the focus order, so Tab
// moves between the typed fields.
QLineEdit* ProductLineField(QWidget* iParent, const char* iName, bool iTyped)
{
    auto* e = new QLineEdit(iParent);
    e->setObjectName(QStringLiteral("Edit") + QLatin1String(iName));
    e->setAlignment(Qt::AlignRight);
    if (!iTyped) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

} // namespace

TPJ_ProjectProductEdit_Form::TPJ_ProjectProductEdit_Form(QWidget* parent) : TTypedFieldsDialog(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectProductEdit_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Artikel")));
    resize(600, 520);

    T_PJ00040 = new IBTable(this);
    T_PJ00040->setObjectName(QStringLiteral("T_PJ00040"));
    T_PJ00040->TableName = QStringLiteral("T_PJ00040");

    auto* root = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabProduct"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* head = new QFormLayout;
    EditARTNUM = ProductLineField(page, "ARTNUM", false);
    EditZUONUM = ProductLineField(page, "ZUONUM", false);
    EditARTTXT = ProductLineField(page, "ARTTXT", false);
    // Text reads from the left; the helper aligns for numbers.
    EditARTTXT->setAlignment(Qt::AlignLeft);
    EditZUONUM->setAlignment(Qt::AlignLeft);
    head->addRow(QStringLiteral("Lfd. Artikel Nummer"), EditARTNUM);
    head->addRow(QStringLiteral("Nummer"), EditZUONUM);
    head->addRow(QStringLiteral("Artikel"), EditARTTXT);
    pageLayout->addLayout(head);

    auto* price = new QGroupBox(QStringLiteral("Preis"), page);
    auto* priceForm = new QFormLayout(price);
    EditEINNET = ProductLineField(price, "EINNET", true);
    EditVERNET = ProductLineField(price, "VERNET", true);
    EditDECKBE = ProductLineField(price, "DECKBE", false);
    EditMWSSAT = ProductLineField(price, "MWSSAT", false);
    EditVERBRT = ProductLineField(price, "VERBRT", false);
    priceForm->addRow(QStringLiteral("Einkaufspreis Netto"), EditEINNET);
    priceForm->addRow(QStringLiteral("Verkaufspreis Netto"), EditVERNET);
    priceForm->addRow(QStringLiteral("Deckungsbeitrag"), EditDECKBE);
    priceForm->addRow(QStringLiteral("Mehrwertsteuer Satz"), EditMWSSAT);
    priceForm->addRow(QStringLiteral("Verkaufspreis Brutto"), EditVERBRT);
    pageLayout->addWidget(price);

    auto* quantity = new QGroupBox(QStringLiteral("Menge"), page);
    auto* quantityLayout = new QVBoxLayout(quantity);
    auto* typed = new QFormLayout;
    EditPLN_MENGEN = ProductLineField(quantity, "PLN_MENGEN", true);
    EditIST_MENGEN = ProductLineField(quantity, "IST_MENGEN", true);
    typed->addRow(QStringLiteral("Plan Menge"), EditPLN_MENGEN);
    typed->addRow(QStringLiteral("Ist Menge"), EditIST_MENGEN);
    quantityLayout->addLayout(typed);
    auto* measures = new QWidget(quantity);
    measures->setObjectName(QStringLiteral("PanelMeasures"));
    // The first name of each pair is the stem of two columns: ShowValues reads PLN_MENGEN and
    // IST_MENGEN for MENGEN. A measure added here needs both columns in the table.
    Measures = AddMeasureGrid(measures,
                              {{"MENGEN", "Menge"},
                               {"EINNET", "Einkaufspreis Netto"},
                               {"VERNET", "Verkaufspreis Netto"},
                               {"DECKBE", "Deckungsbeitrag"},
                               {"VERBRT", "Verkaufspreis Brutto"}},
                              QString());
    quantityLayout->addWidget(measures);
    pageLayout->addWidget(quantity);
    pageLayout->addStretch(1);
    tabs->addTab(page, QStringLiteral("Artikel"));
    root->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    // Otherwise Enter in a number field could press OK, as push buttons in a dialog are
    // auto-default.
    BitBtnOK->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    root->addLayout(buttons);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));

    // The typed fields with their column and the label TypedProjectNumber gets. TypedFields has to
    // name the same four edits.
    const std::pair<QLineEdit*, std::pair<const char*, const char*>> typedFields[] = {
        {EditEINNET, {"EINNET", "Einkaufspreis Netto"}},
        {EditVERNET, {"VERNET", "Verkaufspreis Netto"}},
        {EditPLN_MENGEN, {"PLN_MENGEN", "Plan Menge"}},
        {EditIST_MENGEN, {"IST_MENGEN", "Ist Menge"}}};
    for (const auto& [edit, column] : typedFields) {
        // Plain copies for the slot below, because a lambda cannot capture structured bindings
        // before C++20. The pointers stay valid, as they point to string literals.
        QLineEdit* e = edit;
        const char* name = column.first;
        const char* label = column.second;
        connect(e, &QLineEdit::editingFinished, this, Guarded([this, e, name, label] { StoreValue(e, name, label); }));
    }

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TPJ_ProjectProductEdit_Form::~TPJ_ProjectProductEdit_Form() = default;

// LoadARTNUM disables exactly these on a read-only table, so a typed field left out here would
// stay enabled.
QList<QLineEdit*> TPJ_ProjectProductEdit_Form::TypedFields() const
{
    return {EditEINNET, EditVERNET, EditPLN_MENGEN, EditIST_MENGEN};
}

// Returns false without a transaction or without a matching row, before any value is shown; the
// caller must not execute the form then.
bool TPJ_ProjectProductEdit_Form::LoadARTNUM(int iPRJNUM, int iARTNUM)
{
    if (!MainConnector.Transaction)
        return false;
    T_PJ00040->Close();
    T_PJ00040->Database = MainConnector.Database;
    T_PJ00040->Transaction = MainConnector.Transaction;
    // Project 12 and product 7 append " and PRJNUM = 12 and ARTNUM = 7". The arg calls work on the
    // literal alone, before it is joined to MANDATFilter, so the tenant's condition is never
    // searched for place markers.
    T_PJ00040->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = %1 and ARTNUM = %2").arg(iPRJNUM).arg(iARTNUM);
    T_PJ00040->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00040);
    if (T_PJ00040->IsEmpty())
        return false;
    // Asked after the open, as nothing in this class sets it beforehand. The values are still
    // shown, only typing is blocked.
    if (T_PJ00040->ReadOnly)
        for (QLineEdit* e : TypedFields())
            e->setEnabled(false);
    ShowValues();
    return true;
}

// Fills all fields from the current row, after loading and again after each stored value. It
// overwrites the typed fields too, so it may run only once their input is stored.
void TPJ_ProjectProductEdit_Form::ShowValues()
{
    const QLocale locale;
    const auto value = [this](const QString& iColumn) { return ProjectMoneyOf(T_PJ00040->FieldByName(iColumn)->Value()); };
    EditARTNUM->setText(T_PJ00040->FieldByName(QStringLiteral("ARTNUM"))->AsString());
    EditZUONUM->setText(T_PJ00040->FieldByName(QStringLiteral("ZUONUM"))->AsString());
    EditARTTXT->setText(T_PJ00040->FieldByName(QStringLiteral("ARTTXT"))->AsString());
    const std::pair<QLineEdit*, const char*> shown[] = {{EditEINNET, "EINNET"},         {EditVERNET, "VERNET"},
                                                        {EditDECKBE, "DECKBE"},         {EditVERBRT, "VERBRT"},
                                                        {EditPLN_MENGEN, "PLN_MENGEN"}, {EditIST_MENGEN, "IST_MENGEN"}};
    for (const auto& [edit, column] : shown) {
        edit->setText(value(QLatin1String(column)).Text(2, locale));
        // A clear flag marks the text as coming from the table, so StoreValue passes over a field
        // that was merely tabbed through.
        edit->setModified(false);
    }
    EditMWSSAT->setText(value(QStringLiteral("MWSSAT")).Text(2, locale) + QLatin1Char('%'));
    // Deviation is actual minus plan: a plan of 10 and an actual of 8 show -2 in the third label.
    // The bar gets the percentage worked out from the same three amounts, so it and the labels
    // agree.
    for (const TMeasureRow& m : Measures) {
        const Money plan = value(QStringLiteral("PLN_") + m.Measure);
        const Money actual = value(QStringLiteral("IST_") + m.Measure);
        m.Labels[0]->setText(plan.Text(2, locale));
        m.Labels[1]->setText(actual.Text(2, locale));
        m.Labels[2]->setText((actual - plan).Text(2, locale));
        m.Bar->SetPercent(Money::Percentage(actual - plan, actual, plan));
    }
}

void TPJ_ProjectProductEdit_Form::StoreValue(QLineEdit* iEdit, const char* iColumn, const char* iLabel)
{
    // editingFinished also comes when focus leaves an untouched field. The modified flag tells
    // real input apart and spares a needless write.
    if (!iEdit->isModified() || !T_PJ00040->Active() || T_PJ00040->IsEmpty() || T_PJ00040->ReadOnly)
        return;
    // To the cent, as the field shows it.
    const std::optional<Money> typed = TypedProjectNumber(iEdit, iLabel, 2);
    if (!typed)
        return; // the text stays for correcting
    T_PJ00040->Edit();
    T_PJ00040->FieldByName(QLatin1String(iColumn))->SetValue(typed->ToDouble());
    // On failure the method ends before ShowValues, so the typed text is not replaced by the
    // stored value.
    if (!Global_DBFunctions_Form->DBCheckTableState(T_PJ00040))
        return;
    // The row has to be read again before it is shown, or the derived amounts would still be those
    // from before the change.
    Global_DBFunctions_Form->DBRefreshDataSet(T_PJ00040);
    ShowValues();
}

void ShowProjectProductLine(QWidget* iParent, int iPRJNUM, int iARTNUM)
{
    // The form lives on the stack and exec blocks until it is closed. If the project has no such
    // line, nothing appears.
    TPJ_ProjectProductEdit_Form form(iParent);
    if (form.LoadARTNUM(iPRJNUM, iARTNUM))
        form.exec();
}

/*
 * Shows one member of a project in a dialog: the two hour rates, which can be edited, the totals
 * of plan against actual, and a table of months for one year. Two data paths run side by side.
 * UpdateSYSUSR opens the member's row in T_PJ00020, ShowValues displays it and StoreRate writes a
 * changed rate back; UpdateZEISTD fills the memory table from ReadMemberMonths and is repeated
 * when the year is stepped. LoadUser has to run before the dialog is shown, since it sets the
 * project and user that both paths read. The year and the grid layout are kept from one opening to
 * the next.
 */
#include "projects/members/PJ_ProjectUserEdit.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"
#include "platform/registry/Registry.h"
#include "projects/members/PJ_Members.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace kc::projects;

namespace {

// The constructor reads the last year from this registry section and done writes it there, so both
// have to use the same name.
const QString MemberEditSection = QStringLiteral("Forms\\PJ_ProjectUserEdit_Form");

QString MemberField(const char* iName) { return QString::fromLatin1(iName); }

} // namespace

// Builds all widgets and the month table's fields but loads nothing about a member; that waits for
// LoadUser. The object name is set first because the grid layout is stored and restored under it.
TPJ_ProjectUserEdit_Form::TPJ_ProjectUserEdit_Form(QWidget* parent) : TTypedFieldsDialog(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectUserEdit_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Mitarbeiter")));
    resize(690, 600);

    // Only the table name is set here. Database, transaction and filter follow in UpdateSYSUSR,
    // when the member is known.
    T_PJ00020 = new IBTable(this);
    T_PJ00020->setObjectName(QStringLiteral("T_PJ00020"));
    T_PJ00020->TableName = QStringLiteral("T_PJ00020");

    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    dxMemData->AddField(MemberField("SYSDAT"), TFieldType::ftDateTime)->DisplayLabel = QStringLiteral("Monat");
    dxMemData->AddField(MemberField("SYSMON"), TFieldType::ftInteger);
    dxMemData->AddField(MemberField("PLN_ZEISTD"), TFieldType::ftFloat)->DisplayLabel = QStringLiteral("Plan Std.");
    dxMemData->AddField(MemberField("PLN_ZEIERL"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Plan Std. erledigt");
    dxMemData->AddField(MemberField("IST_ZEISTD"), TFieldType::ftFloat)->DisplayLabel = QStringLiteral("Ist Std.");
    dxMemData->AddCalculatedField(MemberField("ABW_ZEISTD"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Abweichung");
    dxMemData->AddCalculatedField(MemberField("PZT_ZEISTD_BarGraphNeg"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Abw. in %");
    // Derives the deviation of a month from its two hour fields: 40 planned and 50 booked hours
    // give 10, 40 planned and 30 booked give -10. The work is done in Money, as in ShowValues, and
    // turned into double because the fields are floats.
    dxMemData->OnCalcFields = [](TDataSet* ds) {
        const Money plan = ProjectMoneyOf(ds->FieldByName(MemberField("PLN_ZEISTD"))->Value());
        const Money actual = ProjectMoneyOf(ds->FieldByName(MemberField("IST_ZEISTD"))->Value());
        ds->FieldByName(MemberField("ABW_ZEISTD"))->SetValue((actual - plan).ToDouble());
        ds->FieldByName(MemberField("PZT_ZEISTD_BarGraphNeg"))
            ->SetValue(Money::Percentage(actual - plan, actual, plan).ToDouble());
    };
    dxMemData->Open();

    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabMember"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    EditSYSUSR = new QLineEdit(page);
    EditSYSUSR->setObjectName(QStringLiteral("EditSYSUSR"));
    // The name identifies the row being edited and is no input, so the field is read-only and is
    // also left out of the tab order.
    EditSYSUSR->setReadOnly(true);
    EditSYSUSR->setFocusPolicy(Qt::NoFocus);
    form->addRow(new QLabel(QStringLiteral("Mitarbeiter"), page), EditSYSUSR);
    EditSTSINT = new QLineEdit(page);
    EditSTSINT->setObjectName(QStringLiteral("EditSTSINT"));
    EditSTSEXT = new QLineEdit(page);
    EditSTSEXT->setObjectName(QStringLiteral("EditSTSEXT"));
    auto* labelInt = new QLabel(QStringLiteral("Stundensatz intern"), page);
    auto* labelExt = new QLabel(QStringLiteral("Stundensatz extern"), page);
    form->addRow(labelInt, EditSTSINT);
    form->addRow(labelExt, EditSTSEXT);
    pageLayout->addLayout(form);
    // Labels and edits are kept together so they can be hidden as one. They are created even
    // without the hour-rate module, which lets ShowValues and UpdateSYSUSR use the edits without
    // asking whether they exist.
    m_rateWidgets = {labelInt, labelExt, EditSTSINT, EditSTSEXT};

    auto* measures = new QWidget(page);
    measures->setObjectName(QStringLiteral("PanelMeasures"));
    // The first text of a pair is the common end of two column names: ShowValues puts "PLN_" and
    // "IST_" in front, so "ZEISTD" leads to PLN_ZEISTD and IST_ZEISTD. A new measure needs both
    // columns in the table.
    QList<std::pair<const char*, const char*>> rows = {{"ZEISTD", "Stunden"}};
    // Without the hour-rate module no rate is shown.
    if (UserMODSTS)
        rows += {{"STSINT", "Stundensatz intern"}, {"STSEXT", "Stundensatz extern"}};
    Measures = AddMeasureGrid(measures, rows, QString());
    pageLayout->addWidget(measures);
    if (!UserMODSTS)
        for (QWidget* w : m_rateWidgets)
            w->hide();

    Grid1 = new TGrid(page);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The table holds one row per month, so year x 100 + month, such as 202403, is enough to
    // identify a row.
    Grid1View->KeyFieldNames = QStringLiteral("SYSMON");
    Grid1View->SetEditing(false);
    // The options are changed on a copy and have to be set back to take effect. The rows are the
    // months of a single year, so there is nothing to group.
    TGridViewOptions options = Grid1View->Options();
    options.Grouping = false;
    options.GroupByBox = false;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(new TDataSource(dxMemData, this));
    Grid1View->BeginUpdate();
    for (const auto& [field, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"SYSDAT", "Monat"}, {"PLN_ZEISTD", "Plan Std."}, {"IST_ZEISTD", "Ist Std."},
             {"ABW_ZEISTD", "Abweichung"}, {"PZT_ZEISTD_BarGraphNeg", "Abw. in %"}, {"PLN_ZEIERL", "Plan Std. erledigt"}}) {
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Width = qstrcmp(field, "PLN_ZEIERL") == 0 ? 130 : 95; // its caption is the longest
        if (c->FieldName.contains(QLatin1String("BarGraph")))
            c->Painting = int(TCellPainting::BarGraph);
    }
    Grid1View->FooterSummaryItems.clear();
    // The deviation in percent has no sum, since the percentages of single months do not add up to
    // that of the year.
    for (const char* hours : {"PLN_ZEISTD", "IST_ZEISTD", "ABW_ZEISTD", "PLN_ZEIERL"})
        Grid1View->FooterSummaryItems.append(
            {QLatin1String(hours), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00 Std")});
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    pageLayout->addWidget(Grid1, 1);

    auto* yearRow = new QHBoxLayout;
    ButtonPriorYear = new QPushButton(QStringLiteral("Vorjahr"), page);
    ButtonPriorYear->setObjectName(QStringLiteral("ButtonPriorYear"));
    LabelYear = new QLabel(page);
    LabelYear->setObjectName(QStringLiteral("LabelYear"));
    LabelYear->setAlignment(Qt::AlignCenter);
    ButtonNextYear = new QPushButton(QStringLiteral("Folgejahr"), page);
    ButtonNextYear->setObjectName(QStringLiteral("ButtonNextYear"));
    yearRow->addWidget(ButtonPriorYear);
    yearRow->addWidget(LabelYear, 1);
    yearRow->addWidget(ButtonNextYear);
    pageLayout->addLayout(yearRow);
    PageControl->addTab(page, QStringLiteral("Mitarbeiter"));
    root->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    root->addLayout(buttons);
    // In a dialog Qt makes push buttons react to the Enter key by default. Switched off, Enter in
    // a rate field finishes the input and does not also press a button such as "Vorjahr".
    for (QPushButton* b : {ButtonPriorYear, ButtonNextYear, BitBtnOK})
        b->setAutoDefault(false);

    connect(ButtonPriorYear, &QPushButton::clicked, this, Guarded([this] { StepYear(-1); }));
    connect(ButtonNextYear, &QPushButton::clicked, this, Guarded([this] { StepYear(1); }));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    // The signal comes on Enter as well as on leaving the field, also when nothing was typed;
    // StoreRate sorts those cases out by the modified flag.
    connect(EditSTSINT, &QLineEdit::editingFinished, this,
            Guarded([this] { StoreRate(EditSTSINT, "STSINT", "Stundensatz intern"); }));
    connect(EditSTSEXT, &QLineEdit::editingFinished, this,
            Guarded([this] { StoreRate(EditSTSEXT, "STSEXT", "Stundensatz extern"); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    // The stored layout can be applied only now that the columns exist; done saves it under the
    // same object name.
    RestoreGridViewLayout(Grid1View, objectName());
    {
        const auto reg = OpenRegistry();
        iSYSYEA = ReadRegInteger(*reg, MemberEditSection, QStringLiteral("SYSYEA"), QDate::currentDate().year());
    }
    // A stored year outside 1900 to 9999 is replaced by the current one: 0 or 1899 would open the
    // dialog on this year, 1900 is still taken.
    if (iSYSYEA < 1900 || iSYSYEA > 9999)
        iSYSYEA = QDate::currentDate().year();
    // Runs at the end so that the texts of all widgets created above are there to be translated.
    TranslateForm(this);
}

TPJ_ProjectUserEdit_Form::~TPJ_ProjectUserEdit_Form() = default;

// Sets the member and loads both parts. The two fields have to be set before the update calls,
// which take no arguments and read them. The name is appended to the window title, so a form is
// meant for one call; a second would append another name.
void TPJ_ProjectUserEdit_Form::LoadUser(int iPRJNUM, const QString& iSYSUSR)
{
    iActivePRJNUM = iPRJNUM;
    iActiveSYSUSR = iSYSUSR;
    setWindowTitle(windowTitle() + QStringLiteral(": ") + (iSYSUSR.isEmpty() ? TextNone : iSYSUSR));
    UpdateSYSUSR();
    UpdateZEISTD();
}

// Opens the member's row and sets whether the rates can be edited. The project number is filled
// into the filter before the user name, so a percent sign in the name is not taken for a
// placeholder by a later arg call.
void TPJ_ProjectUserEdit_Form::UpdateSYSUSR()
{
    if (!MainConnector.Transaction)
        return;
    // The table may still be open for another member, so it is closed before connection and filter
    // change.
    T_PJ00020->Close();
    T_PJ00020->Database = MainConnector.Database;
    T_PJ00020->Transaction = MainConnector.Transaction;
    // The member's name goes into the condition as a quoted value.
    T_PJ00020->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = %1 and SYSUSR = %2")
                                           .arg(iActivePRJNUM)
                                           .arg(IBQuotedStr(iActiveSYSUSR));
    T_PJ00020->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00020);
    // Without a row there is nothing a rate could be written to, so an empty result locks the
    // fields just as a read-only table does.
    const bool readOnly = T_PJ00020->ReadOnly || T_PJ00020->IsEmpty();
    EditSTSINT->setReadOnly(readOnly);
    EditSTSEXT->setReadOnly(readOnly);
    EditSTSINT->setEnabled(!readOnly);
    EditSTSEXT->setEnabled(!readOnly);
    ShowValues();
}

// Writes the current row into the widgets, after opening as well as after storing a rate. If the
// table is closed or has no row, each number is taken from a default Money, so the fields do not
// keep the values shown before.
void TPJ_ProjectUserEdit_Form::ShowValues()
{
    const QLocale locale;
    const bool row = T_PJ00020->Active() && !T_PJ00020->IsEmpty();
    const auto value = [this, row](const QString& iColumn) {
        return row ? ProjectMoneyOf(T_PJ00020->FieldByName(iColumn)->Value()) : Money();
    };
    EditSYSUSR->setText(iActiveSYSUSR.isEmpty() ? TextNone : iActiveSYSUSR);
    EditSTSINT->setText(value(QStringLiteral("STSINT")).Text(2, locale));
    EditSTSEXT->setText(value(QStringLiteral("STSEXT")).Text(2, locale));
    // StoreRate takes a modified field as typed input. The flags are cleared because the fields
    // now show what the table holds.
    EditSTSINT->setModified(false);
    EditSTSEXT->setModified(false);
    // The labels stand in the order plan, actual, deviation. For 40 planned and 50 booked hours
    // they show 40, 50 and 10 with two decimals and the unit "Std"; the rate measures show no
    // unit.
    for (const TMeasureRow& m : Measures) {
        const bool hours = m.Measure == QLatin1String("ZEISTD");
        const QString unit = hours ? QStringLiteral(" Std") : QString();
        const Money plan = value(QStringLiteral("PLN_") + m.Measure);
        const Money actual = value(QStringLiteral("IST_") + m.Measure);
        m.Labels[0]->setText(plan.Text(2, locale) + unit);
        m.Labels[1]->setText(actual.Text(2, locale) + unit);
        m.Labels[2]->setText((actual - plan).Text(2, locale) + unit);
        m.Bar->SetPercent(Money::Percentage(actual - plan, actual, plan));
    }
}

// Writes one typed rate into the member's row. Nothing happens while the dialog is not visible,
// when the text was not changed, or when there is no row to write to; the tests on the table come
// in this order because IsEmpty is asked only of an open one.
void TPJ_ProjectUserEdit_Form::StoreRate(QLineEdit* iEdit, const char* iColumn, const char* iLabel)
{
    if (!isVisible() || !iEdit->isModified() || iEdit->isReadOnly() || !T_PJ00020->Active() || T_PJ00020->IsEmpty())
        return;
    const std::optional<Money> rate = TypedProjectNumber(iEdit, iLabel, 2);
    if (!rate)
        return; // the text stays for correcting
    // The row has to be in edit state before a value is set. DBCheckTableState then decides
    // whether to go on; on false the refresh is skipped, as it would belong to a value not yet
    // stored.
    T_PJ00020->Edit();
    T_PJ00020->FieldByName(QLatin1String(iColumn))->SetValue(rate->ToDouble());
    if (!Global_DBFunctions_Form->DBCheckTableState(T_PJ00020))
        return; // the table keeps the value for another try
    // The values at the rates as the database derives them.
    Global_DBFunctions_Form->DBRefreshDataSet(T_PJ00020);
    // Shows the refreshed amounts and clears the modified flags, so leaving the field after Enter
    // does not store the same rate again.
    ShowValues();
}

// Fills the month table for the shown year. The year label is set before the transaction is
// checked, so it follows the buttons even when no hours can be read.
void TPJ_ProjectUserEdit_Form::UpdateZEISTD()
{
    LabelYear->setText(QString::number(iSYSYEA));
    if (!MainConnector.Transaction)
        return;
    const QList<TMemberMonth> months =
        ReadMemberMonths(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, iActiveSYSUSR, iSYSYEA);
    // The months are read before the table is emptied, so an exception while reading leaves the
    // old rows. The controls stay off until the end of the method, which covers the filling and
    // the formats.
    const TControlsOff off(dxMemData);
    dxMemData->EmptyTable();
    for (const TMemberMonth& m : months) {
        dxMemData->Append();
        // The field is a date with time, so the first of the month is stored at midnight; the
        // format below shows 1 March 2024 as "03.2024".
        dxMemData->FieldByName(MemberField("SYSDAT"))->SetValue(QDateTime(m.SYSDAT, QTime(0, 0)));
        dxMemData->FieldByName(MemberField("SYSMON"))->SetValue(m.SYSMON);
        dxMemData->FieldByName(MemberField("PLN_ZEISTD"))->SetValue(m.PLN_ZEISTD);
        dxMemData->FieldByName(MemberField("PLN_ZEIERL"))->SetValue(m.PLN_ZEIERL);
        dxMemData->FieldByName(MemberField("IST_ZEISTD"))->SetValue(m.IST_ZEISTD);
        dxMemData->Post();
    }
    dxMemData->FieldByName(MemberField("SYSDAT"))->DisplayFormat = QStringLiteral("MM.yyyy");
    for (const char* hours : {"PLN_ZEISTD", "PLN_ZEIERL", "IST_ZEISTD", "ABW_ZEISTD"})
        dxMemData->FieldByName(QLatin1String(hours))->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
    dxMemData->FieldByName(MemberField("PZT_ZEISTD_BarGraphNeg"))->DisplayFormat = QStringLiteral("#,###,##0.0 %");
    dxMemData->First();
}

// Reloads the months only. The rates and totals come from the member's row, whose filter has no
// year, so they stay as they are.
void TPJ_ProjectUserEdit_Form::StepYear(int iYears)
{
    iSYSYEA += iYears;
    UpdateZEISTD();
}

QList<QLineEdit*> TPJ_ProjectUserEdit_Form::TypedFields() const { return {EditSTSINT, EditSTSEXT}; }

// Both OK and cancelling a Qt dialog end in done, so the year and the grid layout are kept either
// way. The flag makes sure they are written once, even if done is called again. The base call
// comes last and closes the dialog with the result.
void TPJ_ProjectUserEdit_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        StoreGridViewLayout(Grid1View, objectName());
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, MemberEditSection, QStringLiteral("SYSYEA"), iSYSYEA);
    }
    TTypedFieldsDialog::done(result);
}

// Loads the member before exec, so the dialog appears already filled. exec returns when the dialog
// is closed, and the form on the stack is destroyed right after, before its parent.
void ShowProjectMember(QWidget* iParent, int iPRJNUM, const QString& iSYSUSR)
{
    TPJ_ProjectUserEdit_Form form(iParent);
    form.LoadUser(iPRJNUM, iSYSUSR);
    form.exec();
}

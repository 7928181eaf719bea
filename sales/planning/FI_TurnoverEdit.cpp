#include "sales/planning/FI_TurnoverEdit.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Money.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridChartView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/planning/FI_PlanModel.h"
#include "sales/planning/FI_PlanPickers.h"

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

QString TurnoverColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

// A stored amount as it is typed ("1234,5").
QString TurnoverAmountText(const QVariant& iValue)
{
    const Money amount = Planning::PlanValueOf(iValue);
    return amount.PlainText().replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A stored amount as it is shown ("1.234,50").
QString TurnoverAmountShown(const QVariant& iValue)
{
    return Planning::PlanValueOf(iValue).Text(2, QLocale());
}

} // namespace

QString TurnoverSeasonFilter(int iSAINUM)
{
    return MANDATFilter + QStringLiteral(" and ((ISACTI = 'T') or (SAINUM = ") + QString::number(iSAINUM)
           + QStringLiteral("))");
}

TFI_TurnoverEdit_Form::TFI_TurnoverEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_FI00010"), QStringLiteral("TURNUM"),
                       {QStringLiteral("Umsatzplanung"), QStringLiteral("Umsatzplanung"), QString()}, parent)
{
    setObjectName(QStringLiteral("FI_TurnoverEdit_Form"));
    setWindowTitle(QStringLiteral("Umsatzplanung"));
    T_FI00001 = new IBTable(this);
    T_FI00001->setObjectName(QStringLiteral("T_FI00001"));
    T_FI00001->TableName = QStringLiteral("T_FI00001");
    T_FI00001->IndexFieldNames = QStringLiteral("MANDAT;SAINUM");
    T_FI00002 = new IBTable(this);
    T_FI00002->setObjectName(QStringLiteral("T_FI00002"));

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
    EditTURNUM = lineEdit(QStringLiteral("EditTURNUM"), false);
    EditZUSTXT = lineEdit(QStringLiteral("EditZUSTXT"), false);
    EditGSJAHR = lineEdit(QStringLiteral("EditGSJAHR"), false);
    EditGESTXT = lineEdit(QStringLiteral("EditGESTXT"), false);
    EditCALC_NameLayout = lineEdit(QStringLiteral("EditCALC_NameLayout"), false);
    CheckMETFIX = new QCheckBox(QStringLiteral("Fixiert"), this);
    CheckMETFIX->setObjectName(QStringLiteral("CheckMETFIX"));
    EditMETHOD = new QComboBox(this);
    EditMETHOD->setObjectName(QStringLiteral("EditMETHOD"));
    for (const auto& [code, text] : Planning::PlanMethods(TPlan::Turnover))
        EditMETHOD->addItem(TranslateText(text), code);

    auto* head = new QGridLayout;
    const auto headRow = [this, head](int row, int column, const char* label, QWidget* editor, int span = 1) {
        head->addWidget(new QLabel(QString::fromUtf8(label), this), row, column);
        head->addWidget(editor, row, column + 1, 1, span);
    };
    headRow(0, 0, "Nummer", EditTURNUM);
    head->addWidget(CheckMETFIX, 0, 2, 1, 2);
    headRow(1, 0, "Zustand", EditZUSTXT);
    headRow(1, 2, "Geschäftsjahr", EditGSJAHR);
    headRow(2, 0, "Geschäftsbereich", EditGESTXT, 3);
    headRow(3, 0, "Adresse", EditCALC_NameLayout, 3);
    headRow(4, 0, "Rechenmethode", EditMETHOD, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const auto tab = [this](const char* name, const char* caption) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(QLatin1String(name));
        PageControl->addTab(page, QString::fromUtf8(caption));
        return page;
    };
    TabData = tab("TabData", "Werte");
    TabFix = tab("TabFix", "Fixer Monatswert");
    TabSeason = tab("TabSeason", "Saisonverlauf");
    TabPeriod = tab("TabPeriod", "Vorperiode");
    TabChart = tab("TabChart", "Grafik");

    auto* months = new QGridLayout(TabData);
    months->addWidget(new QLabel(QStringLiteral("Umsatz kum."), TabData), 0, 1);
    months->addWidget(new QLabel(QStringLiteral("Umsatz pro Monat"), TabData), 0, 2);
    for (int m = 1; m <= 12; ++m) {
        auto* label = new QLabel(QStringLiteral("Monat %1").arg(m, 2, 10, QLatin1Char('0')), TabData);
        label->setObjectName(QStringLiteral("LabelMonth%1").arg(m, 2, 10, QLatin1Char('0')));
        QLineEdit* kum = lineEdit(QStringLiteral("Edit") + TurnoverColumn("KUM", m), false);
        QLineEdit* mon = lineEdit(QStringLiteral("Edit") + TurnoverColumn("MON", m), true);
        for (QLineEdit* e : {kum, mon})
            e->setAlignment(Qt::AlignRight);
        InstallCheckSQLKey(mon);
        LabelMonth << label;
        EditKUM << kum;
        EditMON << mon;
        months->addWidget(label, m, 0);
        months->addWidget(kum, m, 1);
        months->addWidget(mon, m, 2);
    }
    months->setRowStretch(13, 1);

    EditFIXMON = lineEdit(QStringLiteral("EditFIXMON"), true);
    EditSAIKUM = lineEdit(QStringLiteral("EditSAIKUM"), true);
    EditVORPZT = lineEdit(QStringLiteral("EditVORPZT"), true);
    for (QLineEdit* e : {EditFIXMON, EditSAIKUM, EditVORPZT}) {
        e->setAlignment(Qt::AlignRight);
        InstallCheckSQLKey(e);
    }
    EditSAINUM = new QComboBox(TabSeason);
    EditSAINUM->setObjectName(QStringLiteral("EditSAINUM"));
    EditVOR_ZUSTAN = Planning::MakePlanCodeBox(TabPeriod, QStringLiteral("EditVOR_ZUSTAN"), Planning::TPlanCode::State);
    EditVOR_GSJAHR = Planning::MakePlanCodeBox(TabPeriod, QStringLiteral("EditVOR_GSJAHR"), Planning::TPlanCode::Year);
    const auto form = [this](QWidget* page, const QList<std::pair<const char*, QWidget*>>& rows) {
        auto* layout = new QFormLayout(page);
        for (const auto& [label, editor] : rows)
            layout->addRow(new QLabel(QString::fromUtf8(label), page), editor);
    };
    form(TabFix, {{"Fixer Monatswert", EditFIXMON}});
    form(TabSeason, {{"Saison", EditSAINUM}, {"Umsatz kumuliert", EditSAIKUM}});
    form(TabPeriod, {{"Vorper. Zustand", EditVOR_ZUSTAN},
                     {"Vorper. Geschäftsjahr", EditVOR_GSJAHR},
                     {"Zuschlag/Abschlag", EditVORPZT}});

    Chart = MakeMonthChart(TabChart, QStringLiteral("Umsatz pro Monat"));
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
    for (const auto& [edit, column] : AmountEdits())
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit = edit, column = column] {
            if (!m_loading && edit->isModified())
                PostAmount(edit, column);
        }));
    connect(CheckMETFIX, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("METFIX", on ? QStringLiteral("T") : QStringLiteral("F"));
    }));
    connect(EditMETHOD, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (m_loading)
            return;
        PostRecordValue("METHOD", EditMETHOD->currentData());
        SetMethodTabs(true);
    }));
    connect(EditSAINUM, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_loading)
            PostRecordValue("SAINUM", EditSAINUM->currentData().isValid() ? EditSAINUM->currentData() : QVariant(-1));
    }));
    connect(EditVOR_ZUSTAN, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_loading)
            PostPriorPeriod("VOR_ZUSTAN", Planning::ChosenCode(EditVOR_ZUSTAN) ? QVariant(*Planning::ChosenCode(EditVOR_ZUSTAN))
                                                                                 : QVariant());
    }));
    connect(EditVOR_GSJAHR, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!m_loading) {
            const QString year = Planning::ChosenYear(EditVOR_GSJAHR);
            PostPriorPeriod("VOR_GSJAHR", year.isEmpty() ? QVariant() : QVariant(year));
        }
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, {Chart.Chart1, EditMETHOD});
    resize(QSize(720, 620).expandedTo(minimumSizeHint()));
}

TFI_TurnoverEdit_Form::~TFI_TurnoverEdit_Form() = default;

QList<std::pair<QLineEdit*, QString>> TFI_TurnoverEdit_Form::AmountEdits() const
{
    QList<std::pair<QLineEdit*, QString>> edits;
    for (int m = 1; m <= 12; ++m)
        edits.append({EditMON.at(m - 1), TurnoverColumn("MON", m)});
    edits.append({EditFIXMON, QStringLiteral("FIXMON")});
    edits.append({EditSAIKUM, QStringLiteral("SAIKUM")});
    edits.append({EditVORPZT, QStringLiteral("VORPZT")});
    return edits;
}

bool TFI_TurnoverEdit_Form::LoadTURNUM(int iTURNUM)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    const bool exists = IBSQL::SelectValue(MainConnector.Transaction,
                                           QStringLiteral("select count(*) from T_FI00010 where MANDAT = :M and TURNUM = :N"),
                                           {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iTURNUM}})
                            .toInt()
                        > 0;
    if (!exists || !OpenRecord(iTURNUM, [] { return -1; }, {}))
        return false;
    Planning::OpenPriorPeriodSetting(T_FI00002, RecordValue("ZUSTAN").toInt(), RecordValue("ZUSTXT").toString(),
                                     RecordValue("GSJAHR").toString());
    const QVariant season = RecordValue("SAINUM");
    T_FI00001->Close();
    T_FI00001->Database = MainConnector.Database;
    T_FI00001->Transaction = MainConnector.Transaction;
    T_FI00001->Filter = TurnoverSeasonFilter(season.isNull() ? -1 : season.toInt());
    T_FI00001->Filtered = true;
    T_FI00001->ReadOnly = true;
    T_FI00001->Open();
    EditSAINUM->clear();
    EditSAINUM->addItem(QString(), -1);
    for (T_FI00001->First(); !T_FI00001->Eof(); T_FI00001->Next())
        EditSAINUM->addItem(T_FI00001->FieldByName(QStringLiteral("SAITXT"))->AsString(),
                            T_FI00001->FieldByName(QStringLiteral("SAINUM"))->AsInteger());
    const int start = FiscalYearStartMonth(RecordValue("GSJAHR").toString());
    for (int m = 1; m <= 12; ++m)
        LabelMonth.at(m - 1)->setText(FiscalMonthCaption(start, m, QStringLiteral("Long")));
    ShowValues();
    if (RecordTable->ReadOnly)
        TGlobal_Layout_Form::DisableAllFields(this);
    SetMethodTabs(false);
    PageControl->setCurrentWidget(TabData);
    EditRecord();
    return true;
}

void TFI_TurnoverEdit_Form::ShowValues()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    EditTURNUM->setText(RecordValue("TURNUM").toString());
    CheckMETFIX->setChecked(RecordValue("METFIX").toString() == QLatin1String("T"));
    EditZUSTXT->setText(RecordValue("ZUSTXT").toString());
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    EditGESTXT->setText(RecordValue("GESTXT").toString());
    EditCALC_NameLayout->setText(CalcAddressName(RecordValue("ANRTXT").toString(), RecordValue("FIRNAM").toString(),
                                                 RecordValue("VORNAM").toString(), RecordValue("NACNAM").toString(),
                                                 RecordValue("NAMTIT").toString())
                                     .left(250));
    EditMETHOD->setCurrentIndex(qMax(0, EditMETHOD->findData(RecordValue("METHOD").toInt())));
    for (int m = 1; m <= 12; ++m) {
        EditKUM.at(m - 1)->setText(TurnoverAmountShown(RecordValue(TurnoverColumn("KUM", m).toLatin1().constData())));
        EditMON.at(m - 1)->setText(TurnoverAmountText(RecordValue(TurnoverColumn("MON", m).toLatin1().constData())));
    }
    EditFIXMON->setText(TurnoverAmountText(RecordValue("FIXMON")));
    EditSAIKUM->setText(TurnoverAmountText(RecordValue("SAIKUM")));
    EditVORPZT->setText(TurnoverAmountText(RecordValue("VORPZT")));
    for (const auto& [edit, column] : AmountEdits())
        edit->setModified(false);
    const QVariant season = RecordValue("SAINUM");
    EditSAINUM->setCurrentIndex(qMax(0, EditSAINUM->findData(season.isNull() ? -1 : season.toInt())));
    const Planning::TPriorPeriod prior = Planning::PriorPeriodOf(T_FI00002);
    Planning::ChooseCode(EditVOR_ZUSTAN, prior.VOR_ZUSTAN);
    Planning::ChooseCode(EditVOR_GSJAHR, prior.VOR_GSJAHR);
    FillMonthChart(Chart, RecordTable);
}

void TFI_TurnoverEdit_Form::SetMethodTabs(bool iActivate)
{
    const int method = EditMETHOD->currentData().toInt();
    const QList<QWidget*> methodTabs = {TabFix, TabSeason, TabPeriod};
    for (int i = 0; i < methodTabs.size(); ++i)
        PageControl->setTabVisible(PageControl->indexOf(methodTabs.at(i)), method == i + 1);
    if (iActivate)
        PageControl->setCurrentWidget(method >= 1 && method <= 3 ? methodTabs.at(method - 1) : TabData);
}

bool TFI_TurnoverEdit_Form::PostAmount(QLineEdit* iEdit, const QString& iColumn)
{
    const QString text = iEdit->text().trimmed();
    const std::optional<Money> value = text.isEmpty() ? std::optional<Money>(Money()) : Money::FromText(text);
    if (!value) {
        ShowMessage(TranslateFormatValue(QString::fromUtf8("\"%s\" ist keine gültige Zahl."), iEdit->text()));
        iEdit->setFocus();
        return false;
    }
    iEdit->setModified(false);
    if (RecordTable->ReadOnly || !PostPendingChange())
        return false;
    Planning::WritePlanValue(MainConnector.Transaction, QStringLiteral("T_FI00010"), QStringLiteral("TURNUM"),
                             CurrentMANDAT, ActiveNumber(), iColumn, *value);
    MainConnector.Transaction->CommitRetaining();
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
    return true;
}

bool TFI_TurnoverEdit_Form::PostTypedAmounts()
{
    for (const auto& [edit, column] : AmountEdits())
        if (edit->isModified() && !RecordTable->ReadOnly && !PostAmount(edit, column))
            return false;
    return true;
}

void TFI_TurnoverEdit_Form::PostPriorPeriod(const char* iColumn, const QVariant& iValue)
{
    if (!T_FI00002->Active() || T_FI00002->IsEmpty() || T_FI00002->ReadOnly)
        return;
    T_FI00002->Edit();
    T_FI00002->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    T_FI00002->Post();
    MainConnector.Transaction->CommitRetaining();
    T_FI00002->Refresh();
}

void TFI_TurnoverEdit_Form::CalcClick()
{
    if (!PostTypedAmounts())
        return;
    if (!Planning::CalculatePlanRow(TPlan::Turnover, RecordTable, Planning::PriorPeriodOf(T_FI00002)))
        return;
    ShowValues();
    PageControl->setCurrentWidget(TabData);
    EditRecord();
}

bool TFI_TurnoverEdit_Form::CanCloseRecord() { return PostTypedAmounts(); }

void TFI_TurnoverEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12) {
        event->accept();
        ButtonCalc->click();
        return;
    }
    TRecordEdit_Form::keyPressEvent(event);
}

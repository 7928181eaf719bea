/*
 * Builds and runs the editor window for one campaign record, with pages for master data, costs and
 * further details. Loading opens the record, fills the editors, then the calculated figures, bars
 * and charts; m_loading marks that phase so that filling an editor does not count as user input.
 * Most changes are posted at once, while amounts are written separately and the record is then
 * read again, because other figures depend on them. The Figures map links column names to editors
 * and is the shared key between building, showing and posting. Windows opened from here first need
 * pending changes to be posted.
 */
#include "marketing/campaigns/MA_CampaignEdit.h"

#include "addresses/contacts/KT_ERGEBN.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/ButtonField.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "marketing/campaigns/MA_CampaignState.h"
#include "marketing/campaigns/MA_CampaignWEIKST.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "sales/products/AR_Product.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/UN_Clipboard.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The cost kinds in the order of the editor's rows.
const struct {
    // The middle part of a column name: "HSK" becomes PLN_HSKADR, PLN_HSKABS and PLN_HSKGES, and
    // the same with IST_.
    const char* Kind;
    const char* Caption;
} EditCostRows[] = {{"HSK", "Herstellkosten"},  {"CAL", "Callcenter"},        {"POR", "Porto"},
                    {"KRE", "Kreativkosten"},   {"TEC", "Technische Kosten"}, {"SHA", "Adress-/Schaltkosten"},
                    {"WEI", "Weitere Kosten"}};

// The rows of "Zahlen": caption, measure, whether it has a deviation, and
// whether a value above plan is the worse one.
const struct {
    const char* Caption;
    // Joined to PLN_, IST_ and ABW_ to form the column names, and to "PaintBox" for the bar's
    // name.
    const char* Measure;
    // Without a deviation the row gets neither an ABW_ editor nor a bar.
    bool Deviation;
    bool Negative;
} EditDataRows[] = {{"Gesamtkosten", "MEDGES", true, true},
                    {"Kosten pro Adresse", "MEDADR", true, true},
                    {"Positive Antworten", "POSCNT", true, false},
                    {"Positive Antworten in %", "POSPZT", false, false},
                    {"CPI (Kosten pro pos. Antwort)", "MEDCPI", true, true}};

// Flags are kept as the texts "T" and "F". ShowValues compares with "T", so an empty field reads
// as off.
QString CampaignFlag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// How a figure is shown: counts without decimals, percentages with one,
// amounts with two; a typeable one with two decimals and no percent sign.
// Each with the locale's group separators ("1.000,00", as the totals beside
// it), which the typed text is read with again.
QString FigureText(const QString& iColumn, const Money& iValue, bool iTypeable)
{
    // The ending of the column name picks the format. In a German locale a PLN_POSPZT of 12.5 is
    // "12,5 %" when it can only be read and "12,50" when it can be typed, since the percent sign
    // would be in the way of typing.
    const QLocale locale;
    if (iColumn.endsWith(QLatin1String("CNT")))
        return iValue.Text(iTypeable ? 2 : 0, locale);
    if (iColumn.endsWith(QLatin1String("PZT")))
        return iValue.Text(iTypeable ? 2 : 1, locale) + (iTypeable ? QString() : QStringLiteral(" %"));
    return iValue.Text(2, locale);
}

// A number editor that can be looked at but not entered.
void MakeReadOnly(QLineEdit* iEdit, bool iReadOnly)
{
    iEdit->setReadOnly(iReadOnly);
    // A read-only number is also skipped by the Tab key and cannot be clicked into.
    iEdit->setFocusPolicy(iReadOnly ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = iEdit->palette();
    // The editor's own palette has lost its original base colour once it was greyed, so the way
    // back takes that colour from the style's standard palette.
    palette.setColor(QPalette::Base, iReadOnly ? iEdit->palette().color(QPalette::Button)
                                               : iEdit->style()->standardPalette().color(QPalette::Base));
    iEdit->setPalette(palette);
}

} // namespace

QString CampaignEditCaption(const QString& iCREUSR, const QString& iUser)
{
    // The creator is named only when it is known and is somebody other than the current user.
    QString caption = TranslateText(QString::fromUtf8("Kampagne ändern"));
    if (!iCREUSR.isEmpty() && iCREUSR != iUser)
        caption += QStringLiteral(" - ") + TranslateFormat(QStringLiteral("Angelegt von %s"), {iCREUSR});
    return caption;
}

TMA_CampaignEdit_Form::TMA_CampaignEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_MA00001"), QStringLiteral("KAMNUM"),
                       {QStringLiteral("Neue Kampagne"), QString::fromUtf8("Kampagne ändern"),
                        QStringLiteral("Kampagne speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("MA_CampaignEdit_Form"));
    setWindowTitle(QStringLiteral("Kampagne"));
    BuildWindow();
}

TMA_CampaignEdit_Form::~TMA_CampaignEdit_Form() = default;

// Builds the first page: master data, the info figures, and the inner pages "Zahlen" and "Grafik".
// The editors, bars and charts made here are entered in Figures, Bars and Charts, through which
// ShowFigures and ShowCharts fill them later.
QWidget* TMA_CampaignEdit_Form::BuildCampaignTab()
{
    auto* tab = new QWidget(PageControl);
    tab->setObjectName(QStringLiteral("TabName"));
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    EditKAMTXT = new QLineEdit(tab);
    EditKAMTXT->setObjectName(QStringLiteral("EditKAMTXT"));
    EditKAMTXT->setMaxLength(50);
    form->addRow(QStringLiteral("Text"), EditKAMTXT);
    CheckISACTI = new QCheckBox(tab);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
    form->addRow(QStringLiteral("Aktiv"), CheckISACTI);
    // The tuples hold the addresses of the member pointers, so one loop body creates both date
    // editors and assigns them.
    for (auto [edit, name, caption] : {std::tuple{&EditKAMSTR, "EditKAMSTR", "Startdatum"},
                                       std::tuple{&EditKAMEND, "EditKAMEND", "Enddatum"}}) {
        *edit = new QDateEdit(tab);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setCalendarPopup(true);
        AllowEmptyDate(*edit);
        form->addRow(QString::fromUtf8(caption), *edit);
    }
    const TButtonField groupField = MakeButtonField(tab, QStringLiteral("EditKAGTXT"));
    EditKAGTXT = groupField.Edit;
    QToolButton* groupButton = groupField.Button;
    form->addRow(QStringLiteral("Gruppe"), groupField.Box);
    EditVERTRA = new QCheckBox(tab);
    EditVERTRA->setObjectName(QStringLiteral("EditVERTRA"));
    form->addRow(QStringLiteral("Vertraulich"), EditVERTRA);
    layout->addLayout(form);
    connect(groupButton, &QToolButton::clicked, this, Guarded([this] {
        // The record stores the group's number KAMGRP, while the editor shows its text KAGTXT.
        ChooseCode(QStringLiteral("T_ST00050"), QStringLiteral("KAMGRP"), QStringLiteral("KAGTXT"), "KAMGRP", false);
    }));

    auto* info = new QGroupBox(QStringLiteral("Info"), tab);
    auto* infoForm = new QFormLayout(info);
    for (auto [edit, name, caption] : {std::tuple{&InfoIST_ADRCNT, "InfoIST_ADRCNT", "Anzahl Adressen"},
                                       std::tuple{&InfoIST_ERGCNT, "InfoIST_ERGCNT", "Anzahl Ist Antworten"},
                                       std::tuple{&InfoIST_ERGPZT, "InfoIST_ERGPZT", "Ist Antworten in %"}}) {
        *edit = new QLineEdit(info);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setAlignment(Qt::AlignRight);
        // These three are not entered in Figures; ShowFigures fills them by name in lines of its
        // own.
        MakeReadOnly(*edit, true);
        infoForm->addRow(QString::fromUtf8(caption), *edit);
    }
    layout->addWidget(info);

    PageControlInfo = new QTabWidget(tab);
    PageControlInfo->setObjectName(QStringLiteral("PageControlInfo"));
    auto* data = new QWidget(PageControlInfo);
    data->setObjectName(QStringLiteral("TabInfoData"));
    auto* grid = new QGridLayout(data);
    // Grid column 0 holds the row captions, so the headings start at 1.
    int column = 1;
    for (const char* head : {"Plan", "Ist", "Abweichung", "Abw. in %"}) {
        auto* label = new QLabel(QString::fromUtf8(head), data);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column++);
    }
    int line = 1;
    for (const auto& row : EditDataRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.Caption), data), line, 0);
        const QString measure = QLatin1String(row.Measure);
        // The order sets the grid column: plan in 1, actual in 2, deviation in 3. The bar follows
        // in 4, under "Abw. in %".
        QStringList columns = {QStringLiteral("PLN_") + measure, QStringLiteral("IST_") + measure};
        if (row.Deviation)
            columns << QStringLiteral("ABW_") + measure;
        for (int i = 0; i < columns.size(); ++i) {
            auto* edit = new QLineEdit(data);
            // The prefix "Data" keeps these entries apart from those of the cost page, which shows
            // some of the same columns. Without it PLN_MEDGES would exist twice as a key and one
            // editor would drop out of the map. ShowFigures cuts the prefix off again.
            edit->setObjectName(QStringLiteral("Data") + columns[i]);
            edit->setAlignment(Qt::AlignRight);
            MakeReadOnly(edit, true);
            grid->addWidget(edit, line, 1 + i);
            Figures.insert(QStringLiteral("Data") + columns[i], edit);
        }
        if (row.Deviation) {
            // The bar's object name becomes "PaintBox" plus the measure, and ShowFigures gets the
            // measure back from it.
            auto* bar = new TCampaignBar(measure, row.Negative, data);
            grid->addWidget(bar, line, 4);
            Bars << bar;
        }
        ++line;
    }
    grid->setRowStretch(line, 1);
    PageControlInfo->addTab(data, QStringLiteral("Zahlen"));

    auto* charts = new QWidget(PageControlInfo);
    charts->setObjectName(QStringLiteral("TabInfoChart"));
    auto* chartGrid = new QGridLayout(charts);
    const struct {
        const char* Name;
        const char* Title;
    } chartList[] = {{"ChartMEDGES", "Gesamtkosten"},
                     {"ChartMEDADR", "Kosten pro Adresse"},
                     {"ChartMEDCPI", "CPI"},
                     {"ChartPOSCNT", "Positive Antworten"}};
    int index = 0;
    for (const auto& c : chartList) {
        // The name has two uses: ShowCharts cuts off "Chart" to get the measure, and the chart's
        // layout is stored under it. Renaming a chart therefore affects both.
        auto* chart = new TCampaignChart(QLatin1String(c.Name), charts);
        chart->SetTitle(TranslateText(QString::fromUtf8(c.Title)));
        chart->setMinimumSize(180, 150);
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart](const QPoint& pos) {
            QMenu menu(this);
            QAction* adjust = menu.addAction(TranslateText(QStringLiteral("Anpassen")));
            // The menu returns the chosen action, or null when it is closed without a choice, in
            // which case nothing happens. This handler is not wrapped in Guarded, so the dialog
            // call is guarded by itself.
            if (menu.exec(chart->mapToGlobal(pos)) == adjust)
                RunGuarded([this, chart] {
                    ShowEditChartDialog(chart, this);
                });
        });
        // Two charts to a row: index 3, the fourth chart, lands in row 1, column 1.
        chartGrid->addWidget(chart, index / 2, index % 2);
        Charts << chart;
        ++index;
    }
    PageControlInfo->addTab(charts, QStringLiteral("Grafik"));
    layout->addWidget(PageControlInfo, 1);
    return tab;
}

// Builds the plan and the actual block from the same code. Each editor is entered in Figures under
// its column name, such as IST_PORABS, so that ShowFigures can fill it and PostFigure can write it
// back.
QWidget* TMA_CampaignEdit_Form::BuildCostTab()
{
    auto* tab = new QWidget(PageControl);
    tab->setObjectName(QStringLiteral("TabCost"));
    auto* layout = new QHBoxLayout(tab);
    // The group makes the three plan radio buttons exclude each other. Only the plan block adds
    // buttons to it.
    auto* radios = new QButtonGroup(this);
    for (const char* block : {"PLN", "IST"}) {
        const bool plan = QLatin1String(block) == QLatin1String("PLN");
        auto* group = new QGroupBox(plan ? QStringLiteral("Plan") : QStringLiteral("Ist"), tab);
        group->setObjectName(QStringLiteral("Group") + QLatin1String(block));
        auto* grid = new QGridLayout(group);
        int column = 1;
        for (const char* head : {"pro Adresse", "absolut", "gesamt"})
            grid->addWidget(new QLabel(QString::fromUtf8(head), group), 0, column++);
        // Creates one number editor and registers it. The helper captures by reference and is used
        // only inside this loop pass; the handler connected below outlives it and so keeps its own
        // copy of the column name.
        const auto figure = [&](const QString& iColumn, int iRow, int iCol, bool iTypeable) {
            auto* edit = new QLineEdit(group);
            edit->setObjectName(QStringLiteral("Edit") + iColumn);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(iCol == 3 ? 90 : 70);
            MakeReadOnly(edit, !iTypeable);
            grid->addWidget(edit, iRow, iCol);
            Figures.insert(iColumn, edit);
            if (iTypeable)
                connect(edit, &QLineEdit::editingFinished, this, Guarded([this, iColumn] { PostFigure(iColumn); }));
            return edit;
        };
        int line = 1;
        for (const auto& row : EditCostRows) {
            grid->addWidget(new QLabel(QString::fromUtf8(row.Caption), group), line, 0);
            const QString prefix = QLatin1String(block) + QLatin1Char('_') + QLatin1String(row.Kind);
            // The row "WEI" is the exception: its two part amounts cannot be typed, and each gets
            // a button that opens the list of its lines.
            const bool further = QLatin1String(row.Kind) == QLatin1String("WEI");
            int col = 1;
            for (const char* part : {"ADR", "ABS"}) {
                const QString name = prefix + QLatin1String(part);
                QLineEdit* edit = figure(name, line, col, !further);
                if (further) {
                    // The further costs come from their lines only.
                    grid->removeWidget(edit);
                    // Editor and button share one grid cell, so both move into a box that takes
                    // the editor's place.
                    auto* box = new QWidget(group);
                    auto* boxRow = new QHBoxLayout(box);
                    boxRow->setContentsMargins(0, 0, 0, 0);
                    boxRow->addWidget(edit);
                    auto* button = new QToolButton(box);
                    button->setObjectName(QStringLiteral("Edit") + name + QStringLiteral("Button"));
                    button->setText(QStringLiteral("..."));
                    boxRow->addWidget(button);
                    grid->addWidget(box, line, col);
                    FurtherCostButtons.insert(name, button);
                    // The column name, such as PLN_WEIADR, tells the window which block and which
                    // kind of amount the lines belong to.
                    connect(button, &QToolButton::clicked, this, Guarded([this, name] { OpenFurtherCosts(name); }));
                }
                ++col;
            }
            // The row's total is shown but cannot be typed in either block.
            figure(prefix + QStringLiteral("GES"), line, 3, false);
            ++line;
        }
        const struct {
            const char* Caption;
            const char* Column;
        } totals[] = {{"Gesamtkosten", "MEDGES"},
                      {"Anzahl Adressen", "ADRCNT"},
                      {"Positive Antworten", "POSCNT"},
                      {"Positive Antworten in %", "POSPZT"},
                      {"CPI (Kosten pro pos. Antwort)", "MEDCPI"}};
        for (const auto& t : totals) {
            const QString measure = QLatin1String(t.Column);
            grid->addWidget(new QLabel(QString::fromUtf8(t.Caption), group), line, 0);
            // Both blocks show the campaign's address count.
            const QString name = (measure == QLatin1String("ADRCNT") ? QStringLiteral("IST_")
                                                                      : QLatin1String(block) + QLatin1Char('_'))
                                 + measure;
            // These three plan values are alternatives: the user picks one with its radio button
            // and types it. The actual block has no such choice.
            const bool answer = plan && (measure == QLatin1String("POSCNT") || measure == QLatin1String("POSPZT")
                                         || measure == QLatin1String("MEDCPI"));
            auto* edit = new QLineEdit(group);
            edit->setObjectName(QStringLiteral("Edit") + QLatin1String(block) + QLatin1Char('_') + measure);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(90);
            // All totals start locked. SyncPlanCalcType later opens the chosen plan value, once a
            // record is loaded and may be written.
            MakeReadOnly(edit, true);
            grid->addWidget(edit, line, 3);
            // The plan block's address count needs a key of its own, as the actual block registers
            // its editor under IST_ADRCNT. ShowFigures turns PLN_ADRCNT back into IST_ADRCNT to
            // find the number.
            Figures.insert(plan && measure == QLatin1String("ADRCNT") ? QStringLiteral("PLN_ADRCNT") : name, edit);
            if (answer) {
                auto* radio = new QRadioButton(group);
                radio->setObjectName(QStringLiteral("RadioPLN_") + measure);
                radios->addButton(radio);
                grid->addWidget(radio, line, 2, Qt::AlignRight);
                (measure == QLatin1String("POSCNT")   ? RadioPLN_POSCNT
                 : measure == QLatin1String("POSPZT") ? RadioPLN_POSPZT
                                                      : RadioPLN_MEDCPI) = radio;
                // The signal clicked comes from the user and not from setChecked, so
                // SyncPlanCalcType can set the buttons without starting a new choice.
                connect(radio, &QRadioButton::clicked, this,
                        Guarded([this, measure] { ChoosePlanCalcType(measure); }));
                // Connected for all three editors, whichever is chosen; PostFigure turns away
                // those that are read-only at the time.
                connect(edit, &QLineEdit::editingFinished, this,
                        Guarded([this, name] { PostFigure(name); }));
            }
            ++line;
        }
        grid->setRowStretch(line, 1);
        layout->addWidget(group);
    }
    return tab;
}

// Builds the page with the structure codes, folder, rating, responsible user and notes. Codes and
// user are chosen in dialogs and posted at once. Folder and notes have no storing signal of their
// own and reach the record through HandOverEditors.
QWidget* TMA_CampaignEdit_Form::BuildMoreTab()
{
    auto* tab = new QWidget(PageControl);
    tab->setObjectName(QStringLiteral("TabInfo"));
    auto* layout = new QVBoxLayout(tab);
    // Creates an editor with a button, stores the editor in the given member and returns the
    // surrounding box and the button for the caller to place and connect.
    const auto lineWithButton = [](QWidget* parent, const char* name, QLineEdit** edit) {
        const TButtonField field = MakeButtonField(parent, QLatin1String(name));
        *edit = field.Edit;
        return std::pair{field.Box, field.Button};
    };
    auto* structure = new QGroupBox(QStringLiteral("Struktur"), tab);
    auto* structureForm = new QFormLayout(structure);
    const struct {
        QLineEdit** Edit;
        const char* Name;
        const char* Caption;
        const char* Table;
        // Serves both as the code table's key field and as the campaign column that takes the
        // chosen number.
        const char* Number;
        // Empty for the business year, which has no text and is shown by its number.
        const char* Text;
    } keys[] = {{&EditGSJAHR, "EditGSJAHR", "Geschäftsjahr", "T_ST00010", "GSJAHR", ""},
                {&EditGESBER, "EditGESBER", "Geschäftsbereich", "T_ST00011", "GESBER", "GESTXT"},
                {&EditWERART, "EditWERART", "Werbeart", "T_ST00012", "WERART", "WEATXT"},
                {&EditPERIOD, "EditPERIOD", "Periode", "T_ST00013", "PERIOD", "PERTXT"},
                {&EditWERWEG, "EditWERWEG", "Werbeweg", "T_ST00014", "WERWEG", "WEWTXT"}};
    for (const auto& k : keys) {
        auto [box, button] = lineWithButton(structure, k.Name, k.Edit);
        structureForm->addRow(QString::fromUtf8(k.Caption), box);
        const QString table = QLatin1String(k.Table), number = QLatin1String(k.Number), text = QLatin1String(k.Text);
        // The pointer refers to a string literal, so the handler may still use it after the local
        // table of keys is gone.
        const char* column = k.Number;
        connect(button, &QToolButton::clicked, this, Guarded([this, table, number, text, column] {
            ChooseCode(table, number, text, column, text.isEmpty());
        }));
    }
    layout->addWidget(structure);

    auto* extra = new QGroupBox(QStringLiteral("Zusatz"), tab);
    auto* extraForm = new QFormLayout(extra);
    // The folder is typed or chosen; "Öffnen" beside it opens it, also for
    // a user who may only read.
    auto* folderRow = new QWidget(extra);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    auto [folderBox, folderButton] = lineWithButton(folderRow, "EditFILFOL", &EditFILFOL);
    folderLayout->addWidget(folderBox, 1);
    // Unlike the code fields, the folder may be typed as well as chosen.
    EditFILFOL->setReadOnly(false);
    EditFILFOL->setMaxLength(500);
    BitBtnFolder = new QPushButton(QString::fromUtf8("Öffnen"), folderRow);
    BitBtnFolder->setObjectName(QStringLiteral("BitBtnFolder"));
    // An auto-default button in a dialog could be pressed by the Enter key while the user is
    // typing.
    BitBtnFolder->setAutoDefault(false);
    folderLayout->addWidget(BitBtnFolder);
    extraForm->addRow(QStringLiteral("Datei Verzeichnis"), folderRow);
    EditBEWERT = new QComboBox(extra);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    extraForm->addRow(QStringLiteral("Bewertung"), EditBEWERT);
    auto [userBox, userButton] = lineWithButton(extra, "EditSYSUSR", &EditSYSUSR);
    extraForm->addRow(QStringLiteral("Verantwortlich"), userBox);
    layout->addWidget(extra);
    PopupFolder = new QMenu(this);
    connect(PopupFolder->addAction(QString::fromUtf8("Verzeichnis auswählen")), &QAction::triggered, this,
            Guarded([this] { ChooseFolder(); }));
    connect(folderButton, &QToolButton::clicked, this, [this] { PopupFolder->popup(QCursor::pos()); });
    // Opens the folder that stands in the editor at this moment, even if it has not yet been
    // handed over to the record.
    connect(BitBtnFolder, &QPushButton::clicked, this,
            Guarded([this] { OpenFolder(ProjectFolderToOpen(EditFILFOL->text(), SettingServerFolder)); }));
    connect(userButton, &QToolButton::clicked, this, Guarded([this] { ChooseUser(); }));

    auto* memo = new QTabWidget(tab);
    auto* tabMemo = new QWidget(memo);
    tabMemo->setObjectName(QStringLiteral("TabMemo"));
    auto* memoLayout = new QVBoxLayout(tabMemo);
    // Nothing is posted while notes are typed; HandOverEditors compares the text with the record
    // and takes it over.
    EditNOTICE = new TDBRichEdit(tabMemo);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    QToolBar* bar = CreateRichEditToolBar(EditNOTICE, tabMemo);
    bar->setWindowTitle(QStringLiteral("Notizen"));
    memoLayout->addWidget(bar);
    memoLayout->addWidget(EditNOTICE);
    memo->addTab(tabMemo, QStringLiteral("Notiz"));
    layout->addWidget(memo, 1);
    return tab;
}

// Puts the window together in a fixed order. The pages come first, as the later steps use their
// editors; translation follows when the widgets exist; the stored chart layouts come after the
// default titles, so that a title the user has set wins.
void TMA_CampaignEdit_Form::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl);
    PageControl->addTab(BuildCampaignTab(), QStringLiteral("Kampagne"));
    PageControl->addTab(BuildCostTab(), QStringLiteral("Kosten"));
    PageControl->addTab(BuildMoreTab(), QStringLiteral("Weiteres"));

    auto* buttons = new QHBoxLayout();
    ButtonAddress = new QPushButton(QStringLiteral("Adressen"), this);
    ButtonAddress->setObjectName(QStringLiteral("ButtonAddress"));
    ButtonERGEBN = new QPushButton(QStringLiteral("Ergebnisse vorgeben"), this);
    ButtonERGEBN->setObjectName(QStringLiteral("ButtonERGEBN"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    for (QPushButton* b : {ButtonAddress, ButtonERGEBN, BitBtnExtras}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // OK and Cancel are not created here but must already exist when the window is built.
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Adds an entry to the extras menu under an object name and returns it, so that it can be kept
    // in a member and connected.
    const auto item = [this](const char* name, const char* text) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupState = item("PopupState", "Status");
    PopupInfo = item("PopupInfo", "Notizen/Bilder");
    PopupHistory = item("PopupHistory", "Historie");
    PopupNewDocument = item("PopupNewDocument", "Neues Dokument");
    PopupAddToFolder = item("PopupAddToFolder", "In Sammelmappe einfügen");
    // History, new document and folder depend on the user's archive right, which is looked at
    // once, when the window is built.
    for (QAction* a : {PopupHistory, PopupNewDocument, PopupAddToFolder})
        a->setEnabled(UserMODARC);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // Number and text are read at the click, not when the window is built, so they belong to the
    // record that is open then. The final true has the campaign read again after the window
    // closes, as for the results below.
    connect(ButtonAddress, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow(
            [this] {
                TMA_CampaignAddress_Form window(this);
                window.LoadKAMNUM(ActiveNumber(), RecordValue("KAMTXT").toString());
                window.exec();
            },
            true);
    }));
    connect(ButtonERGEBN, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow(
            [this] {
                TKT_ERGEBN_Form window(this);
                window.LoadREFNUM(QStringLiteral("KAM"), ActiveNumber(), RecordValue("KAMTXT").toString());
                window.exec();
            },
            true);
    }));
    // The state window and the notes/pictures window pass false: the campaign is not read again
    // after them, it only returns to editing.
    connect(PopupState, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                TMA_CampaignState_Form window(this);
                window.LoadKAMNUM(ActiveNumber(), RecordValue("KAMTXT").toString());
                window.exec();
            },
            false);
    }));
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                ShowInfoWindow(this, QStringLiteral("T_MA00031"), QStringLiteral("T_MA00030"), QStringLiteral("KAMNUM"),
                               ActiveNumber());
            },
            false);
    }));
    // The history is shown without RunSubWindow, so pending changes are not posted first. The
    // shared dialog result is therefore reset here.
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        Services::Archive().ShowHistory(this, RecordValue("KAMTXT").toString(), QStringLiteral("KAM"), ActiveNumber(),
                                        -1);
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        // If the document table is read-only for this user, the handler ends before any pending
        // change is posted.
        if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        RunSubWindow([this] { Services::Archive().NewDocument(this, QStringLiteral("KAM"), ActiveNumber(), QString(), -1); },
                     false);
    }));
    connect(PopupAddToFolder, &QAction::triggered, this,
            Guarded([this] { AddRecordToFolder(this, QStringLiteral("KAM"), ActiveNumber()); }));

    // What the user changes is stored at once.
    connect(EditKAMTXT, &QLineEdit::editingFinished, this, Guarded([this] {
        // The signal also comes when the focus leaves an unchanged editor. Only typing sets the
        // modified mark, so tabbing through posts nothing.
        if (!m_loading && EditKAMTXT->isModified())
            PostRecordValue("KAMTXT", EditKAMTXT->text());
        EditKAMTXT->setModified(false);
    }));
    connect(EditKAMSTR, &QDateEdit::dateChanged, this, Guarded([this] {
        // Unlike the check boxes' clicked, this signal also fires when code sets the date. Loading
        // is excluded by the flag, and changes made before the window is shown by the visibility
        // test.
        if (!m_loading && isVisible())
            PostRecordValue("KAMSTR", DateEditValue(EditKAMSTR));
    }));
    connect(EditKAMEND, &QDateEdit::dateChanged, this, Guarded([this] {
        if (!m_loading && isVisible())
            PostRecordValue("KAMEND", DateEditValue(EditKAMEND));
    }));
    connect(CheckISACTI, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("ISACTI", CampaignFlag(on));
    }));
    connect(EditVERTRA, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("VERTRA", CampaignFlag(on));
    }));
    // The signal activated comes from a choice by the user, not from setCurrentIndex. An entry
    // without data of its own is stored by its position in the list.
    connect(EditBEWERT, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!m_loading)
            PostRecordValue("BEWERT", EditBEWERT->itemData(index).isValid() ? EditBEWERT->itemData(index) : index);
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    for (QMenu* menu : {PopupExtras, PopupFolder})
        for (QAction* a : menu->actions())
            a->setText(TranslateText(a->text()));
    if (Global_Layout_Form && !Global_Layout_Form->ImageListStars.isEmpty())
        TGlobal_Layout_Form::LoadGridImageComboBox(EditBEWERT, Global_Layout_Form->ImageListStars, QString());
    // Without star pictures the ratings 0 to 5 are written as that many star characters, 3 as
    // three stars and 0 as an empty text. The number is kept as the entry's data, by which
    // ShowValues finds it.
    if (EditBEWERT->count() == 0)
        for (int i = 0; i <= 5; ++i)
            EditBEWERT->addItem(QString(i, QChar(0x2605)), i);
    // Read under the window's name, the same one FinishRecord stores them under.
    for (TCampaignChart* chart : Charts)
        RestoreChartLayout(chart, objectName());
    PageControl->setCurrentIndex(0);
    PageControlInfo->setCurrentIndex(0);
    // The size grows beyond 860 by 660 if the contents need more.
    resize(QSize(860, 660).expandedTo(minimumSizeHint()));
}

// An empty year and -1 for the numbers mean that no structure code is preset.
bool TMA_CampaignEdit_Form::LoadKAMNUM(int iKAMNUM) { return LoadKAMNUM(QString(), -1, -1, -1, -1, iKAMNUM); }

// Opens the campaign and fills the window; false means that the record could not be opened and the
// editors were left unfilled. The structure codes serve as presets where OpenRecord has the fields
// initialised.
bool TMA_CampaignEdit_Form::LoadKAMNUM(const QString& iGSJAHR, int iGESBER, int iWERART, int iPERIOD, int iWERWEG,
                                       int iKAMNUM)
{
    m_loading = true;
    // Resets the flag on every way out, the early return and an exception included. Otherwise the
    // editors would go on ignoring the user.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    const bool opened = OpenRecord(
        iKAMNUM, [] { return NextCampaignNumber(MainConnector.Transaction, CurrentMANDAT); },
        [&](IBTable* table) {
            const auto set = [table](const char* column, const QVariant& value) {
                table->FieldByName(QLatin1String(column))->SetValue(value);
            };
            set("KAMTXT", TranslateText(QStringLiteral("Neue Kampagne")));
            set("KAMSTR", QDate::currentDate());
            set("KAMEND", QDate::currentDate().addDays(7));
            set("ISACTI", CampaignFlag(true));
            set("BEWERT", 0);
            set("PLN_CALTYP", QStringLiteral("POSPZT"));
            set("IST_ADRCNT", 0);
            if (!iGSJAHR.isEmpty())
                set("GSJAHR", iGSJAHR);
            // A code of -1 is left out, so the field stays unset instead of holding -1.
            for (auto [column, value] : {std::pair{"GESBER", iGESBER}, std::pair{"WERART", iWERART},
                                         std::pair{"PERIOD", iPERIOD}, std::pair{"WERWEG", iWERWEG}})
                if (value != -1)
                    set(column, value);
        });
    if (!opened)
        return false;
    if (!IsNewRecord())
        setWindowTitle(CampaignEditCaption(RecordValue("CREUSR").toString(), MainConnector.User));
    ShowValues();
    // Read-only: the fields of every tab and group, however deep they lie,
    // and the tool bar of the notes.
    if (RecordTable->ReadOnly) {
        TGlobal_Layout_Form::DisableAllFields(this, {BitBtnOK, BitBtnCancel});
        TGlobal_Layout_Form::DisableBarManager(this);
    } else {
        EditRecord();
    }
    // Must come after the record is open and its write state is known. It also shows the figures a
    // second time, since the plan value that has just become typeable needs the other number
    // format.
    SyncPlanCalcType();
    return true;
}

// Copies the record into the editors, then shows the figures. It runs on loading and again
// whenever the record was read anew, so anything typed but not yet handed over is overwritten.
void TMA_CampaignEdit_Form::ShowValues()
{
    // The earlier state is put back at the end instead of false, because LoadKAMNUM calls this
    // while it is still loading itself.
    const bool loading = m_loading;
    m_loading = true;
    EditKAMTXT->setText(RecordValue("KAMTXT").toString());
    EditKAMTXT->setModified(false);
    CheckISACTI->setChecked(RecordValue("ISACTI").toString() == QLatin1String("T"));
    ShowDateValue(EditKAMSTR, RecordValue("KAMSTR"));
    ShowDateValue(EditKAMEND, RecordValue("KAMEND"));
    EditKAGTXT->setText(RecordValue("KAGTXT").toString());
    EditVERTRA->setChecked(RecordValue("VERTRA").toString() == QLatin1String("T"));
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    // For the structure codes the text columns are shown; the numbers behind them, such as GESBER,
    // are what ChooseCode posts. Only the business year shows the stored value itself.
    EditGESBER->setText(RecordValue("GESTXT").toString());
    EditWERART->setText(RecordValue("WEATXT").toString());
    EditPERIOD->setText(RecordValue("PERTXT").toString());
    EditWERWEG->setText(RecordValue("WEWTXT").toString());
    EditFILFOL->setText(RecordValue("FILFOL").toString());
    const QString user = RecordValue("SYSUSR").toString();
    EditSYSUSR->setText(user.isEmpty() ? TextNone : user);
    // An empty rating counts as 0. A value that is not in the list shows the first entry, without
    // changing the record.
    const int rating = EditBEWERT->findData(RecordValue("BEWERT").toInt());
    EditBEWERT->setCurrentIndex(rating < 0 ? 0 : rating);
    EditNOTICE->SetRtf(RecordValue("NOTICE").toString());
    ShowFigures();
    m_loading = loading;
}

// Reads the campaign's figures in one go and spreads them over the registered editors, the info
// fields and the bars, then has the charts drawn.
void TMA_CampaignEdit_Form::ShowFigures()
{
    const QMap<QString, Money> figures = ReadCampaignFigures(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    const QString type = RecordValue("PLN_CALTYP").toString();
    for (auto it = Figures.cbegin(); it != Figures.cend(); ++it) {
        // The key is a column name, with "Data" in front for the page "Zahlen": DataABW_MEDGES
        // becomes ABW_MEDGES.
        QString column = it.key();
        if (column.startsWith(QLatin1String("Data")))
            column = column.mid(4);
        if (column == QLatin1String("PLN_ADRCNT"))
            column = QStringLiteral("IST_ADRCNT");
        Money value;
        // Deviations are not looked up but calculated from the two figures: ABW_MEDGES from
        // PLN_MEDGES and IST_MEDGES. A figure missing from the map counts as a default Money.
        if (column.startsWith(QLatin1String("ABW_"))) {
            const QString measure = column.mid(4);
            value = CampaignDeviation(figures.value(QStringLiteral("PLN_") + measure),
                                      figures.value(QStringLiteral("IST_") + measure));
        } else {
            value = figures.value(column);
        }
        // Whether the editor can be typed in decides the format, so its read-only state must be
        // set before. Setting the text also clears the modified mark, which keeps PostFigure from
        // writing back a value that was merely shown.
        it.value()->setText(FigureText(column, value, !it.value()->isReadOnly()));
    }
    InfoIST_ADRCNT->setText(FigureText(QStringLiteral("IST_ADRCNT"), figures.value(QStringLiteral("IST_ADRCNT")), false));
    InfoIST_ERGCNT->setText(FigureText(QStringLiteral("IST_ERGCNT"), figures.value(QStringLiteral("IST_ERGCNT")), false));
    InfoIST_ERGPZT->setText(FigureText(QStringLiteral("IST_ERGPZT"), figures.value(QStringLiteral("IST_ERGPZT")), false));
    for (TCampaignBar* bar : Bars) {
        // Cuts off the eight characters of "PaintBox": PaintBoxMEDCPI gives MEDCPI.
        const QString measure = bar->objectName().mid(8);
        bar->SetPercent(CampaignDeviationPercent(figures.value(QStringLiteral("PLN_") + measure),
                                                 figures.value(QStringLiteral("IST_") + measure)));
    }
    Q_UNUSED(type);
    ShowCharts();
}

// Draws each chart anew with one plan and one actual bar. It reads the figures itself and so does
// not depend on what ShowFigures had read.
void TMA_CampaignEdit_Form::ShowCharts()
{
    const QMap<QString, Money> figures = ReadCampaignFigures(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    for (TCampaignChart* chart : Charts) {
        // Cuts off the five characters of "Chart": ChartPOSCNT gives POSCNT.
        const QString measure = chart->objectName().mid(5);
        QChart* c = chart->Chart();
        // The chart deletes its old series here; without this each refresh would add another pair
        // of bars.
        c->removeAllSeries();
        auto* series = new QBarSeries(c);
        series->setBarWidth(1.0);
        // Each bar's value written as the page "Zahlen" writes it (counts
        // whole, amounts with two decimals, in the users' locale).
        QList<QStringList> texts;
        // Both limits start at 0, so the bars' base line stays in range. Plan 1000 and actual 1200
        // give 0 and 1200, which SetBarValueAxis widens to about 1380 before rounding.
        double low = 0, high = 0;
        for (const char* block : {"Plan", "Ist"}) {
            auto* set = new QBarSet(TranslateText(QLatin1String(block)), series);
            const QString column = (QLatin1String(block) == QLatin1String("Plan") ? QStringLiteral("PLN_")
                                                                                   : QStringLiteral("IST_"))
                                   + measure;
            const double value = figures.value(column).ToDouble();
            *set << value;
            low = qMin(low, value);
            high = qMax(high, value);
            // One list of texts per bar set, in the order in which the sets are appended, so that
            // texts and bars correspond.
            texts << QStringList{FigureText(column, figures.value(column), false)};
            series->append(set);
        }
        // The series must be in the chart before SetBarValueAxis attaches the axis to it.
        c->addSeries(series);
        // (The small charts keep their room for the bars: the axis only
        // makes room above them for the values.)
        SetBarValueAxis(c, series, low, high, Qt::AlignLeft, false);
        TChartValueLabels::Attach(series, texts);
        c->legend()->setAlignment(Qt::AlignBottom);
    }
}

// Brings radio buttons and editors in line with the stored calculation type. With MEDCPI,
// PLN_MEDCPI can be typed while PLN_POSCNT and PLN_POSPZT are locked; in a read-only record all
// three are.
void TMA_CampaignEdit_Form::SyncPlanCalcType()
{
    const QString type = RecordValue("PLN_CALTYP").toString();
    // A record without a type is treated as POSPZT, the preset of a new campaign. This is only for
    // display and is not written.
    const QString chosen = type.isEmpty() ? QStringLiteral("POSPZT") : type;
    const bool writable = !RecordTable->ReadOnly;
    for (auto [radio, measure] : {std::pair{RadioPLN_POSCNT, "POSCNT"}, std::pair{RadioPLN_POSPZT, "POSPZT"},
                                  std::pair{RadioPLN_MEDCPI, "MEDCPI"}}) {
        const bool on = chosen == QLatin1String(measure);
        radio->setChecked(on);
        QLineEdit* edit = Figures.value(QStringLiteral("PLN_") + QLatin1String(measure));
        MakeReadOnly(edit, !(on && writable));
    }
    // The format depends on which editor can be typed in, so the figures are written again after
    // the switch.
    ShowFigures();
}

// The type is posted before the editors are switched, because SyncPlanCalcType reads it back from
// the record.
void TMA_CampaignEdit_Form::ChoosePlanCalcType(const QString& iType)
{
    if (m_loading)
        return;
    PostRecordValue("PLN_CALTYP", iType);
    SyncPlanCalcType();
}

// Writes one typed amount. The figure does not go through the record's fields but through
// WriteCampaignFigure, so the record has to be posted before and read again after.
void TMA_CampaignEdit_Form::PostFigure(const QString& iColumn)
{
    QLineEdit* edit = Figures.value(iColumn);
    // Leaving a field without typing ends here, as do locked editors and names that are not
    // registered.
    if (m_loading || !edit || edit->isReadOnly() || !edit->isModified())
        return;
    const std::optional<Money> value = ParseProductPrice(edit->text());
    if (!value) {
        // What was typed stays for the user to correct.
        TellRefusedText(edit, TranslateFormatValue(QString::fromUtf8("\"%s\" ist kein gültiger Betrag."), edit->text()));
        return;
    }
    // Cleared before writing, so that a second signal for the same text, as from Enter followed by
    // leaving the field, does not write it again.
    edit->setModified(false);
    // Pending changes of the record go first; if they cannot be posted, the amount is not written
    // either.
    if (RecordTable->ReadOnly || !PostPendingChange())
        return;
    // As the field shows it: to the cent.
    WriteCampaignFigure(MainConnector.Transaction, CurrentMANDAT, ActiveNumber(), iColumn, value->Rounded(2));
    // The order matters: commit the amount while the transaction stays open, fetch the changed
    // record, show it with its dependent figures, and return to editing. A typed 12,344 is written
    // as 12.34.
    MainConnector.Transaction->CommitRetaining();
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
}

// Takes over what no signal has posted yet: the folder, the notes, and a campaign text whose
// editor still has the focus. It sets the record's fields but does not post them.
void TMA_CampaignEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || RecordTable->ReadOnly)
        return;
    const QList<std::pair<const char*, QVariant>> values = {{"FILFOL", EditFILFOL->text()},
                                                            {"NOTICE", EditNOTICE->Rtf()},
                                                            {"KAMTXT", EditKAMTXT->text()}};
    for (const auto& [column, value] : values) {
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        // An empty editor over an empty (null) field is no change. Without this test merely
        // opening a campaign without notes would put the record into editing and alter it.
        if (field->Value() != value && !(field->Value().isNull() && value.toString().isEmpty())) {
            EditRecord();
            field->SetValue(value);
        }
    }
}

// Stores the layout of each chart under the window's name, for BuildWindow to restore next time.
void TMA_CampaignEdit_Form::FinishRecord()
{
    for (TCampaignChart* chart : Charts)
        StoreChartLayout(chart, objectName());
}

// Lets the user pick a code and posts its number to the given column. Choosing "none" clears the
// column, and cancelling leaves it as it is.
void TMA_CampaignEdit_Form::ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField,
                                       const char* iColumn, bool iNumberShown)
{
    QString chosen;
    // "Einfügen" adds a code to the list through the code table's dialog.
    const int result = SelectCodeTableValue(this, iTable, iNumberField, iTextField, RecordValue(iColumn).toString(),
                                            iNumberShown, chosen, CodeTableDialogClass(iTable));
    // OK without a chosen value changes nothing; clearing needs the explicit "no selection"
    // result, which posts a null value.
    if (result == DialogResult::OK && !chosen.isEmpty())
        PostRecordValue(iColumn, chosen);
    else if (result == DialogResult::NoSelection)
        PostRecordValue(iColumn, QVariant());
    // The result is shared between dialogs, so the inner dialog's OK must not be left standing
    // after it closes.
    LastDialogResult = DialogResult::Cancelled;
}

void TMA_CampaignEdit_Form::ChooseUser()
{
    const bool chosen = SelectUser(RecordValue("SYSUSR").toString(), true, false);
    // The user comes back in SelectedValues. As with the codes, "no selection" clears the field,
    // while a cancelled dialog leaves it unchanged.
    if (chosen) {
        if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty())
            PostRecordValue("SYSUSR", SelectedValues.first());
        else if (LastDialogResult == DialogResult::NoSelection)
            PostRecordValue("SYSUSR", QVariant());
    }
    LastDialogResult = DialogResult::Cancelled;
}

void TMA_CampaignEdit_Form::ChooseFolder()
{
    if (!RecordTable->ReadOnly)
        EditRecord();
    // The selection starts from the folder in the editor, converted to a form that can be opened;
    // the result is converted back for storing. Cancelling leaves editor and record alone.
    QString folder = ProjectFolderToOpen(EditFILFOL->text(), SettingServerFolder);
    if (!SelectFolder(TranslateText(QStringLiteral("Datei Verzeichnis")), folder))
        return;
    EditFILFOL->setText(ProjectFolderToStore(folder, SettingServerFolder));
    // Setting the text by code triggers no storing, so the new folder is handed to the record
    // explicitly.
    HandOverEditors();
}

// Opens the lines behind one further-cost amount. The campaign is read again afterwards, as the
// amount comes from those lines.
void TMA_CampaignEdit_Form::OpenFurtherCosts(const QString& iColumn)
{
    RunSubWindow(
        [this, iColumn] {
            TMA_CampaignWEIKST_Form window(this);
            window.LoadGrid(ActiveNumber(), RecordValue("KAMTXT").toString(), iColumn);
            window.exec();
        },
        true);
}

// The common frame for windows that work on this campaign. The callback is expected to return when
// its window is closed, since the steps after it rely on that.
void TMA_CampaignEdit_Form::RunSubWindow(const std::function<void()>& iOpen, bool iReload)
{
    // The other window may read the campaign from the database, so it does not open while the
    // changes made here cannot be posted.
    if (!PostPendingChange())
        return;
    iOpen();
    LastDialogResult = DialogResult::Cancelled;
    if (iReload)
        ReloadCampaign();
    EditRecord();
}

// Closes and reopens the table to fetch what another window has changed, then fills the editors
// and returns to editing if the record may be written.
void TMA_CampaignEdit_Form::ReloadCampaign()
{
    if (!RecordTable->Active())
        return;
    // Closing would drop a change still being edited, so the table state is settled first. If that
    // is refused, the record stays open as it is and nothing is read again.
    if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    RecordTable->Close();
    Global_DBFunctions_Form->IBOpenTable(RecordTable);
    ShowValues();
    if (!RecordTable->ReadOnly)
        EditRecord();
}

/*
 * Shows one account's rights as a modal dialog: three groups of check boxes for the flags and two
 * grids for the rights on other users and on tenants. The controls hold no data of their own; they
 * are bound to the data sets of one TAccountRights object, which loads them and sets them in bulk.
 * The constructor builds the bound controls first, then FormCreate restores the layouts,
 * translates, loads the rows and last decides what may be edited. Closing ends in done, which runs
 * FormClose once to store a pending flag change, rerun open queries and save the window state.
 */
#include "data/users/SY_UserRights.h"
#include "platform/forms/Guard.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/navigation/Global_NavBar.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Globals.h"
#include "core/util/LayoutColors.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "data/users/AccountRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

// Non-owning: ShowUserRights points it at a dialog on its own stack, and the destructor sets it
// back to null. It is valid only while that dialog runs.
TSY_UserRights_Form* SY_UserRights_Form = nullptr;

namespace {

// Column does three jobs: it is the field the box is bound to, the end of its object name and its
// key in m_checkBoxes. Caption is UTF-8 text.
struct TFlagBox {
    const char* Column;
    const char* Caption;
};

// The order here is the order on screen. The tables must remain real arrays, because their length
// is taken with std::size.
const TFlagBox InfoBoxes[] = {{"ISACTI", "Aktiv"},
                              {"INFREC", "Info E-Mail für Termine/Aufgaben erhalten"},
                              {"INFSEN", "Info E-Mail für Termine/Aufgaben senden"},
                              {"ACCEPT", "Termine/Aufgaben akzeptieren"}};
// The asterisk on the last caption refers to the text of LabelHint below the groups.
const TFlagBox RightBoxes[] = {
    {"RIGEXP", "Drucken/Export"}, {"RIGVER", "Vertrauliche Daten"}, {"RIGEMA", "E-Mail Konten verwalten *"}};
// Shown in two columns that fill downwards, so the twelve entries split after the sixth: MODTIM to
// MODART on the left, MODFIN to MODSTS on the right. Inserting an entry shifts the ones after it.
const TFlagBox ModuleBoxes[] = {{"MODTIM", "Zeiterfassung"}, {"MODATR", "Attribute"},
                                {"MODKAM", "Marketing"},     {"MODINT", "Internet"},
                                {"MODPRJ", "Projekte"},      {"MODART", "Artikel"},
                                {"MODFIN", "Unternehmensplanung"}, {"MODFAK", "Angebote und Rechnungen"},
                                {"MODARC", "Archiv"},        {"MODANA", "Analysen"},
                                {"MODUSR", "Mitarbeiter"},   {"MODSTS", "Mitarbeiter Beträge"}};
// The flags SYSDBA always holds: shown ticked and not to be changed.
const QStringList SysdbaFlags = {"ISACTI", "RIGEXP", "RIGVER", "RIGEMA"};

// A column whose cells are chosen from a list of values (shown translated).
void SetChoice(TGridColumn* column, const QList<std::pair<QString, QString>>& items)
{
    // Each pair is the value first, the German description second. Only the description is
    // translated; the value must stay exactly as the data set stores it.
    column->Kind = TGridColumnKind::ImageComboBox;
    column->Items.clear();
    for (const auto& [value, description] : items)
        column->Items << TGridImageItem{value, TranslateText(description), -1};
}

// Creates the columns from the fields of the source, so its data set must already have its fields,
// though no rows yet. Callers look columns up by field name straight afterwards and use the result
// unchecked.
TGridTableView* MakeView(QWidget* parent, const QString& name, TDataSource* source, const QString& key)
{
    auto* view = new TGridTableView(parent);
    view->setObjectName(name);
    view->KeyFieldNames = key;
    view->SetDataSource(source);
    view->BeginUpdate();
    view->CreateAllColumns();
    view->EndUpdate();
    return view;
}

} // namespace

// m_rights is created in the initializer list because BuildCheckBoxes and BuildGrid bind to its
// data sets. Rows are not loaded until FormCreate.
TSY_UserRights_Form::TSY_UserRights_Form(const QString& iUserName, const QString& iFirstName,
                                         const QString& iLastName, const QString& iMiddleName, QWidget* parent)
    : TDialogForm(parent), m_rights(new TAccountRights(iUserName, this)), m_firstName(iFirstName),
      m_lastName(iLastName), m_middleName(iMiddleName)
{
    setObjectName(QStringLiteral("SY_UserRights_Form"));
    setWindowTitle(QStringLiteral("Zugriffsrechte"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    resize(760, 620);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(main, 1);
    // Must come before the layouts below, since it creates the three groups and LabelHint that
    // they take in.
    BuildCheckBoxes();
    auto* boxes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(GroupInfo);
    left->addWidget(GroupRights);
    left->addStretch();
    boxes->addLayout(left);
    boxes->addWidget(GroupModules, 1);
    main->addLayout(boxes);
    main->addWidget(LabelHint);
    BuildGrid();
    main->addWidget(Grid, 1);
    BuildFunctionPanel();
    outer->addWidget(AdvFunctionPanel);

    // Last, because it works on the finished grid, panel and check boxes.
    FormCreate();
}

TSY_UserRights_Form::~TSY_UserRights_Form()
{
    // The test keeps a dialog that is not the registered one from clearing the pointer to another.
    if (SY_UserRights_Form == this)
        SY_UserRights_Form = nullptr;
}

void TSY_UserRights_Form::BuildCheckBoxes()
{
    // The table arrives as a reference to an array, which keeps its length for std::size; one
    // lambda can thus serve tables of different sizes.
    const auto group = [this](const char* name, const char* title, const auto& flags, int columns) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        box->setObjectName(QString::fromLatin1(name));
        auto* layout = new QGridLayout(box);
        // Rounds up so that no flag is left without a cell: 4 flags in 1 column give 4 rows, 12 in
        // 2 give (12 + 1) / 2 = 6.
        const int rows = int((std::size(flags) + columns - 1) / columns);
        int i = 0;
        for (const TFlagBox& flag : flags) {
            const QString column = QString::fromLatin1(flag.Column);
            auto* check = new QCheckBox(QString::fromUtf8(flag.Caption), box);
            check->setObjectName(QStringLiteral("CheckBox") + column);
            // A change posts 11029; the main window's hook stores it.
            TDBBinding::Bind(check, m_rights->T_UR00001_Data, column);
            // FormCreate goes through this map and compares the keys with SysdbaFlags to decide
            // which boxes are enabled.
            m_checkBoxes.insert(column, check);
            // Fills a column downwards before starting the next. With 6 rows, entry 7 (MODFAK)
            // lands in row 1, column 1.
            layout->addWidget(check, i % rows, i / rows);
            ++i;
        }
        return box;
    };
    GroupInfo = group("GroupInfo", "Info", InfoBoxes, 1);
    GroupRights = group("GroupRights", "Rechte", RightBoxes, 1);
    GroupModules = group("GroupModules", "Module", ModuleBoxes, 2);
    LabelHint = new QLabel(
        QStringLiteral("* Für \"Benutzer\" und \"E-Mail\" (die E-Mail Konten) im Modul \"Rechte\" der "
                       "Datenbankrechte müssen Schreibrechte vorhanden sein."),
        this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
}

void TSY_UserRights_Form::BuildGrid()
{
    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));

    GridDateView = MakeView(this, QStringLiteral("GridDateView"), m_rights->dxMemDateSource, QStringLiteral("DESUSR"));
    GridDateView->BeginUpdate();
    TGridColumn* user = GridDateView->ColumnByFieldName(QStringLiteral("DESUSR"));
    // DESUSR is the key of the row and names the other user, so it is shown but not typed into.
    user->Editing = false;
    GridDateView->SetSortOrder(user, TGridSortOrder::Ascending);
    SetChoice(GridDateView->ColumnByFieldName(QStringLiteral("RIGHTO")),
              {{"None", "Ohne"}, {"Read", "Lesen"}, {"ReadWrite", "Lesen und schreiben"}});
    // Unlike RIGHTO, this column offers no "None": reading is the least that can be chosen.
    SetChoice(GridDateView->ColumnByFieldName(QStringLiteral("RIGHFR")),
              {{"Read", "Lesen"}, {"ReadWrite", "Lesen und schreiben"}});
    GridDateView->EndUpdate();

    GridMandatView =
        MakeView(this, QStringLiteral("GridMandatView"), m_rights->dxMemMandatSource, QStringLiteral("MANDAT"));
    GridMandatView->BeginUpdate();
    TGridColumn* number = GridMandatView->ColumnByFieldName(QStringLiteral("MANDAT"));
    number->Editing = false;
    // Hidden, but still needed as the view's key field; the user sees and sorts by MDTEXT instead.
    number->Visible = false;
    TGridColumn* name = GridMandatView->ColumnByFieldName(QStringLiteral("MDTEXT"));
    name->Editing = false;
    GridMandatView->SetSortOrder(name, TGridSortOrder::Ascending);
    // Tenant access is all or nothing, hence no "Read" here.
    SetChoice(GridMandatView->ColumnByFieldName(QStringLiteral("RIGHTO")),
              {{"None", "Ohne"}, {"ReadWrite", "Lesen und schreiben"}});
    GridMandatView->EndUpdate();

    // The order of the two calls matters: level 0 is the date page and level 1 the tenant page,
    // both for the stored ActiveTab value and for the choice of data set in
    // AdvFunctionPanelAnchorClick.
    Grid->AddLevel(GridDateView, QStringLiteral("Termine und Aufgaben (für aktiven Mandanten)"));
    Grid->AddLevel(GridMandatView, QStringLiteral("Mandanten"));
}

void TSY_UserRights_Form::BuildFunctionPanel()
{
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    AdvFunctionPanel->AddListViewLinks(UserRIGEXP);
    AdvFunctionPanel->AddGroup(QStringLiteral("Rechte"));
    // The second argument of these links is the anchor text that AdvFunctionPanelAnchorClick
    // compares, so a renamed link must be renamed there too.
    AdvFunctionPanel->AddLink(5, QStringLiteral("AllRights"), QStringLiteral("Alles aktivieren"));
    AdvFunctionPanel->AddLink(6, QStringLiteral("NoRights"), QStringLiteral("Alles deaktivieren"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    AdvFunctionPanel->AddLink(7, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
}

// Yields "Forms\SY_UserRights_Form", so the object name must be set before the first call.
// Changing that name leaves the stored page setting behind.
QString TSY_UserRights_Form::WindowSection() const { return QStringLiteral("Forms\\") + objectName(); }

void TSY_UserRights_Form::FormCreate()
{
    // 1. Style, the function panel and the window's size.
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetHeaderColor(ColorDark);
    AdvFunctionPanel->SetLineColor(ColorDark);
    AdvFunctionPanel->SetColor(ColorLight);
    // ReadFormSize also returns whether the function panel was open; FormClose hands the same
    // state back to WriteFormSize.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, true));

    // 2. The page shown first and the grid layouts.
    {
        const auto reg = OpenRegistry();
        // Any stored value other than 1 selects page 0, so a stray 5 in the registry cannot ask
        // for a level that does not exist.
        Grid->SetActiveLevel(ReadRegInteger(*reg, WindowSection(), QStringLiteral("ActiveTab"), 0) == 1 ? 1 : 0);
    }
    // The view layouts are filed under the object name; FormClose has to store them under the same
    // one.
    RestoreGridViewLayout(GridDateView, objectName());
    RestoreGridViewLayout(GridMandatView, objectName());

    // 3. Translation and the caption with the account.
    TranslateForm(this);
    SetColumnCaptions(GridDateView);
    SetColumnCaptions(GridMandatView);
    // The account is appended after TranslateForm, so the translation sees the bare title. The
    // person's name follows in brackets only when first and last name are both non-blank;
    // otherwise the caption ends with the account, as in "Zugriffsrechte: SYSDBA".
    QString caption = windowTitle() + QStringLiteral(": ") + m_rights->Account();
    if (!m_firstName.trimmed().isEmpty() && !m_lastName.trimmed().isEmpty())
        caption += QStringLiteral(" (") + m_firstName.trimmed() + QLatin1Char(' ') + m_lastName.trimmed()
            + QLatin1Char(')');
    setWindowTitle(caption);

    // 4. The flags, the rights on the other users and the tenant access.
    m_rights->LoadFlags();
    m_rights->LoadDateRights(ServerAccountNames());
    m_rights->LoadTenantRights();

    // What may be changed: nothing for a user other than SYSDBA; SYSDBA's
    // own general rights and tenants never.
    const bool flagsWritable = m_rights->T_UR00001->CanModify();
    // For SYSDBA, RIGEXP stays disabled even when the flags are writable, while INFREC and the
    // module boxes can be changed, as they are not in SysdbaFlags. For other accounts
    // flagsWritable alone decides.
    for (auto it = m_checkBoxes.begin(); it != m_checkBoxes.end(); ++it)
        it.value()->setEnabled(flagsWritable && !(m_rights->AccountIsSysdba() && SysdbaFlags.contains(it.key())));
    GridDateView->SetEditing(m_rights->dxMemDate->CanModify());
    GridMandatView->SetEditing(m_rights->dxMemMandat->CanModify());
}

// Serves the panel links and, through FormKeyDown, the keys F9 and F10. An unknown anchor does
// nothing.
void TSY_UserRights_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const bool datePage = Grid->ActiveLevel() == 0;
    if (iAnchor == QLatin1String("Print")) {
        Services::ViewTools().PrintGridStandardPage(Grid, m_rights->Account());
    } else if (iAnchor == QLatin1String("Export")) {
        Services::ViewTools().ExportGrid(Grid, Start_Form ? Start_Form->windowTitle() : windowTitle());
    } else if (iAnchor == QLatin1String("EditFields")) {
        Services::ViewTools().EditGridViewFields(Grid->ActiveView());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        Services::ViewTools().ShowGridViewRecord(Grid->ActiveView());
    } else if (iAnchor == QLatin1String("Find")) {
        // Searches the column the user sees on the current page, which for tenants is the text and
        // not the hidden number.
        const QString field = datePage ? QStringLiteral("DESUSR") : QStringLiteral("MDTEXT");
        Services::ViewTools().FindInDataSet(datePage ? static_cast<TDataSet*>(m_rights->dxMemDate)
                                                     : static_cast<TDataSet*>(m_rights->dxMemMandat),
                                            {field}, field);
    } else if (iAnchor == QLatin1String("AllRights") || iAnchor == QLatin1String("NoRights")) {
        // Both links share this branch; the comparison passes true for "AllRights" and false for
        // "NoRights".
        m_rights->SetAllRights(iAnchor == QLatin1String("AllRights"));
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    }
}

void TSY_UserRights_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8: close(); break;
    case Qt::Key_F9: AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); break;
    case Qt::Key_F10: AdvFunctionPanelAnchorClick(QStringLiteral("Find")); break;
    // Returning here skips the accept below, which is how keyPressEvent learns that the key was
    // not used.
    default: event->ignore(); return;
    }
    event->accept();
}

void TSY_UserRights_Form::keyPressEvent(QKeyEvent* event)
{
    // Accepted beforehand, so that only the explicit ignore in FormKeyDown sends the key on to the
    // base class. Escape takes that way.
    event->accept();
    RunGuarded([this, event] { FormKeyDown(event); });
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

// Hides the dialog before anything else, so storing and requerying happen out of sight and the
// question in step 4 appears once the window is gone. That question is put only for SYSDBA's
// account and only if the logged-in user may change rights.
void TSY_UserRights_Form::FormClose()
{
    // 1. A change still pending in the flags is stored.
    hide();
    if (Global_DBFunctions_Form && m_rights->T_UR00001->Active())
        Global_DBFunctions_Form->DBCheckTableState(m_rights->T_UR00001);

    // 2. The logged-in user's rights on the other users' calendars anew.
    if (DB_Interbase_Form)
        for (IBQuery* q : {DB_Interbase_Form->P_UR00002A, DB_Interbase_Form->P_UR00002Ar})
            if (q->Active()) {
                // Closing and opening runs the query again and fetches current rows. A query that
                // is not open is left closed.
                q->Close();
                q->Open();
            }

    // 3. Size, panel, page and layouts.
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        // Writes 0 or 1, the value FormCreate reads back to choose the first page.
        WriteRegInteger(*reg, WindowSection(), QStringLiteral("ActiveTab"), Grid->ActiveLevel());
    }
    StoreGridViewLayout(GridDateView, objectName());
    StoreGridViewLayout(GridMandatView, objectName());

    // 4. After SYSDBA's rights the navigation bar may show items it no
    // longer should (or miss new ones) until its stored layout goes.
    if (m_rights->AccountIsSysdba() && TAccountRights::MayChangeRights()
        && AskYesNo(TranslateText(QStringLiteral(
                        "Nach Änderungen für den SYSDBA muss ggf. die Auswahlleiste zurückgesetzt werden."))
                        + QStringLiteral("\r\n") + TranslateText(QStringLiteral("Soll diese zurückgesetzt werden?")),
                    TranslateText(QStringLiteral("Bestätigung"))))
        ResetNavBarLayouts();
}

void TSY_UserRights_Form::done(int result)
{
    // The flag is set before FormClose runs, so a second call of done, even from within it, cannot
    // store or ask twice. The base class is still called each time, outside this block.
    if (!m_closed) {
        m_closed = true;
        RunGuarded([this] { FormClose(); });
    }
    TDialogForm::done(result);
}

void ShowUserRights(const QString& iUserName, const QString& iFirstName, const QString& iLastName,
                    const QString& iMiddleName)
{
    // Lives on the stack although it has a parent: it is destroyed on return, before the main
    // window could delete it.
    TSY_UserRights_Form form(iUserName, iFirstName, iLastName, iMiddleName, Start_Form);
    SY_UserRights_Form = &form;
    RightsForm = &form;
    // Blocks until the dialog is closed. The result is not used, because there is no OK or Cancel
    // here: flag changes are stored during editing or on closing.
    form.exec();
}

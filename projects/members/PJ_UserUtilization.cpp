/*
 * Shows planned and booked hours of one user per period and project and lets the kind of period be
 * switched, as well as the user where the login permits it. iSYSTIM and iSYSUSR hold the current
 * choice; buttons, combo box and the "User" link change them and reload. StaffQuery turns the two
 * into the query, and DataLoaded then adapts header and key column to them. The period code is
 * kept in the registry between uses.
 */
#include "projects/members/PJ_UserUtilization.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "projects/members/PJ_StaffHours.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kc::projects;

TPJ_UserUtilization_Form::TPJ_UserUtilization_Form(QWidget* parent)
    : TPJ_StaffHours_Form("PJ_UserUtilization_Form", "Mitarbeiter Auslastung", "SYSTIM", parent)
{
    iSYSUSR = MainConnector.User.toUpper();
    iSYSTIM = QStringLiteral("MON");
    const bool chooses = StaffSeesEverything(MainConnector.User, UserMODSTS);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBarGrafik"));
    ToolBar->setWindowTitle(QStringLiteral("Grafik"));
    for (const auto& [code, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"WEK", "Woche"}, {"MON", "Monat"}, {"QUA", "Quartal"}, {"YEA", "Jahr"}}) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QStringLiteral("Button") + QLatin1String(code));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The lambda gets its own copy of the code, as it runs long after the loop has ended.
        const QString c = QLatin1String(code);
        connect(b, &QToolButton::clicked, this, Guarded([this, c] { SetPeriod(c); }));
        ToolBar->addWidget(b);
    }
    ToolBar->addSeparator();
    auto* label = new QLabel(QStringLiteral("Mitarbeiter"), ToolBar);
    label->setObjectName(QStringLiteral("LabelUser"));
    ComboUser = new QComboBox(ToolBar);
    ComboUser->setObjectName(QStringLiteral("ComboUser"));
    ComboUser->setMaxVisibleItems(20);
    ComboUser->setMinimumWidth(160);
    // A widget in a tool bar is shown or hidden through the action that addWidget returns, not
    // through the widget itself, so both actions are kept.
    QAction* labelAction = ToolBar->addWidget(label);
    QAction* comboAction = ToolBar->addWidget(ComboUser);
    labelAction->setVisible(chooses);
    comboAction->setVisible(chooses);
    m_column->insertWidget(1, ToolBar);

    BuildTableView(true);
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Werte"));
    FinishStaffWindow({{"User", "Benutzer wechseln", chooses}});

    // The user names are read only if the combo box is visible; otherwise it stays empty and the
    // index set below is -1.
    if (chooses && MainConnector.Transaction) {
        QStringList users;
        for (const QVariantList& r : IBSQL::SelectRows(MainConnector.Transaction,
                                                       QStringLiteral("select SYSUSR from T_UR00001 order by SYSUSR")))
            users << r.value(0).toString();
        ComboUser->addItems(users);
    }
    ComboUser->setCurrentIndex(ComboUser->findText(iSYSUSR));
    // Connected after the first selection, so filling the box does not start a load.
    connect(ComboUser, &QComboBox::currentIndexChanged, this, Guarded([this] {
                // While the window is hidden a change is ignored, iSYSUSR included. With nothing
                // selected the logged-in user is taken.
                if (!isVisible())
                    return;
                iSYSUSR = ComboUser->currentIndex() < 0 ? MainConnector.User.toUpper() : ComboUser->currentText();
                ReloadOrCloseList();
            }));
    // Loads last, when the table view and the user are in place.
    if (AutoUpdate())
        LoadData();
}

TPJ_UserUtilization_Form::~TPJ_UserUtilization_Form() = default;

bool TPJ_UserUtilization_Form::AutoUpdate() const { return SettingAutoUpdatePJ_UserUtilization; }

QStringList TPJ_UserUtilization_Form::FindFields() const
{
    return {QStringLiteral("PRJTXT"), QStringLiteral("CALC_NameLayout")};
}

void TPJ_UserUtilization_Form::ReadListSettings()
{
    TPJ_StaffHours_Form::ReadListSettings();
    const auto reg = OpenRegistry();
    const QString code = ReadRegString(*reg, ListSection(), QStringLiteral("TimeField"), QStringLiteral("MON"));
    // An unknown stored code is replaced by "MON"; GatherStaffHours would return no rows for it.
    iSYSTIM = IsStaffPeriodCode(code) ? code : QStringLiteral("MON");
}

void TPJ_UserUtilization_Form::WriteListSettings()
{
    TPJ_StaffHours_Form::WriteListSettings();
    const auto reg = OpenRegistry();
    WriteRegString(*reg, ListSection(), QStringLiteral("TimeField"), iSYSTIM);
}

void TPJ_UserUtilization_Form::SetPeriod(const QString& iCode)
{
    iSYSTIM = iCode;
    ReloadOrCloseList();
}

// Takes the user from the choice dialog; cancelling it or choosing nobody leaves the view
// unchanged.
void TPJ_UserUtilization_Form::SwitchUser()
{
    if (!SelectUser(iSYSUSR, false, false) || LastDialogResult != DialogResult::OK || SelectedValues.isEmpty())
        return;
    iSYSUSR = SelectedValues.first();
    const int index = ComboUser->findText(iSYSUSR);
    // Moving the combo box triggers its handler, which reloads. If the user is already selected
    // there or not in the box, no such signal comes and the reload is made directly, so one switch
    // does not load twice.
    if (index >= 0 && index != ComboUser->currentIndex())
        ComboUser->setCurrentIndex(index);
    else
        ReloadOrCloseList();
}

// True reports the link as handled; false hands the others back to the caller.
bool TPJ_UserUtilization_Form::OwnAnchor(const QString& iAnchor)
{
    if (iAnchor != QLatin1String("User"))
        return false;
    SwitchUser();
    return true;
}

TStaffQuery TPJ_UserUtilization_Form::StaffQuery() const
{
    TStaffQuery query;
    // iSYSTIM holds one of the four period codes, so the gathering runs per period and keeps to
    // the one user set below.
    query.PeriodCode = iSYSTIM;
    // Only SYSDBA and the hour-rate module look at another user.
    query.User = StaffSeesEverything(MainConnector.User, UserMODSTS) ? iSYSUSR : MainConnector.User.toUpper();
    FillFilterConditions(query);
    return query;
}

void TPJ_UserUtilization_Form::DataLoaded()
{
    // The user is named only if he differs from the logged-in one.
    const QString header = iSYSUSR != MainConnector.User.toUpper()
                               ? TranslateFormatValue(QStringLiteral("Mitarbeiter Auslastung von %s"), iSYSUSR)
                               : TranslateText(QStringLiteral("Mitarbeiter Auslastung"));
    // The header belongs to the start window, so a hidden view must not overwrite it.
    if (Start_Form && Start_Form->LabelHeader && isVisible())
        Start_Form->LabelHeader->setText(header);
    // One key column serves the four kinds of period, so its caption follows the code: "QUA" gives
    // "Quartal".
    if (TGridColumn* key = Grid1TableView->ColumnByFieldName(QStringLiteral("SYSTIM"))) {
        key->Caption = StaffPeriodCaption(iSYSTIM);
        key->Changed();
    }
    Grid1TableView->FullCollapse();
}

/*
 * Runs the window that lists the users and starts the work on them. A memory table holds the list
 * and a read-only grid shows it; side panel, pop-up menu, double click and function keys all pass
 * an anchor name to AdvFunctionPanelAnchorClick, which calls the matching method. The edit and
 * rights dialogs are reached through services, and the list is loaded again after an accepted edit
 * or a deletion. The constructor follows a numbered order that ends with loading the list;
 * FormClose stores the layout, reconciles the users table and asks for the mail settings to be
 * reloaded.
 */
#include "data/users/Global_User.h"
#include "platform/forms/Guard.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/Icons.h"
#include "core/layout/trControls.h"
#include "core/services/RightsEditorService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "data/users/UserList.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The links' pictures in the order of their image numbers.
QList<QPixmap> PanelImages()
{
    // The position in this list is the number given to AddLink, counted from 0: 5 is
    // "system-users" for "Neu", 10 is "application-exit" for "Schliessen". Add new names at the
    // end, or the existing links change their pictures.
    QList<QPixmap> images;
    for (const char* name : {"document-multiple", "document-export", "configure", "document-properties",
                             "view-list-details", "system-users", "settings-configure", "document-close",
                             "object-locked", "view-refresh", "application-exit"})
        images << ProgramIcon(QString::fromLatin1(name)).pixmap(16, 16);
    return images;
}

// The menu owns the action; the pointer is returned so that the caller can connect it.
QAction* AddMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
    action->setObjectName(QString::fromLatin1(iName));
    return action;
}

} // namespace

TGlobal_User_Form::TGlobal_User_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Global_User_Form"));
    SetMaximized(true);

    dxMemUser = new TMemTable(this);
    dxMemUser->setObjectName(QStringLiteral("dxMemUser"));
    // The fields have to exist before the table is opened further down and before the grid columns
    // refer to them.
    CreateUserListFields(dxMemUser);
    DataSourceUser = new TDataSource(dxMemUser, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    GridUser = new TGrid(this);
    GridUser->setObjectName(QStringLiteral("GridUser"));
    GridUserView = new TGridTableView(GridUser);
    GridUserView->setObjectName(QStringLiteral("GridUserView"));
    GridUserView->KeyFieldNames = UserListField::UserName;
    // The grid only displays. Changes go through the edit dialog, which LoadUserList then brings
    // back into the list.
    GridUserView->SetEditing(false);
    GridUserView->SetDataSource(DataSourceUser);
    GridUserView->BeginUpdate();
    for (const QString& field : {UserListField::UserName, UserListField::FirstName, UserListField::MiddleName,
                                 UserListField::LastName, UserListField::MailAddress, UserListField::MailDirectory}) {
        TGridColumn* column = GridUserView->CreateColumn(GridUserView->objectName() + field, field);
        column->Width = field == UserListField::MailAddress ? 220 : 130;
        // The mail directory gets a column too, but a hidden one, so the view knows the field
        // without showing it at first.
        column->Visible = field != UserListField::MailDirectory;
        if (field == UserListField::UserName)
            GridUserView->SetSortOrder(column, TGridSortOrder::Ascending);
    }
    GridUserView->EndUpdate();
    GridUser->AddLevel(GridUserView);
    outer->addWidget(GridUser, 1);
    connect(GridUserView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        // A double click on a group header also arrives here, but it stands for no single user and
        // is ignored.
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction* edit = AddMenuItem(PopupMenu, "PopupEdit", "Ändern");
    PopupMenu->addSeparator();
    QAction* database = AddMenuItem(PopupMenu, "PopupRightsDatabase", "Datenbank");
    QAction* rights = AddMenuItem(PopupMenu, "PopupRights1", "Zugriffsrechte");
    connect(edit, &QAction::triggered, this, Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("Edit")); }));
    connect(database, &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("RightsDatabase")); }));
    connect(rights, &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("Rights1")); }));
    GridUserView->setContextMenuPolicy(Qt::CustomContextMenu);
    // popup() returns at once; the chosen entry comes back through the connections made above.
    connect(GridUserView, &QWidget::customContextMenuRequested, this,
            Guarded([this] { PopupMenu->popup(QCursor::pos()); }));

    // 1. Style, caption and the side panel.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    // Added after the grid, which has the only stretch factor: the panel keeps its own width and
    // the grid takes the rest.
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    // The main window's header names the working window.
    SetCaption(QStringLiteral("Benutzer"));
    AdvFunctionPanel->SetHeaderColor(ColorDark);
    AdvFunctionPanel->SetLineColor(ColorDark);
    AdvFunctionPanel->SetColor(ColorLight);
    AdvFunctionPanel->SetImages(PanelImages());
    AdvFunctionPanel->AddListViewLinks();
    AdvFunctionPanel->AddGroup(QStringLiteral("Bearbeiten"));
    AdvFunctionPanel->AddLink(5, QStringLiteral("New"), QStringLiteral("Neu"));
    AdvFunctionPanel->AddLink(6, QStringLiteral("Edit"), QStringLiteral("Ändern"));
    AdvFunctionPanel->AddLink(7, QStringLiteral("Delete"), QStringLiteral("Löschen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Rechte"));
    AdvFunctionPanel->AddLink(8, QStringLiteral("RightsDatabase"), QStringLiteral("Datenbankrechte"));
    // RightsCaption is both switch and text: if it is empty, the panel gets no link for these
    // rights.
    if (!RightsCaption.isEmpty())
        AdvFunctionPanel->AddLink(8, QStringLiteral("Rights1"), RightsCaption);
    // Read only while the panel is built, so a later change of UserTable does not add or remove
    // the link in an open window.
    if (UserTable)
        AdvFunctionPanel->AddLink(9, QStringLiteral("RightsCheck"), QStringLiteral("Prüfen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    AdvFunctionPanel->AddLink(10, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // 2. Size with the panel's state, the grid's layout.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    // Needs the finished columns. The window's object name is the key, and FormClose stores under
    // the same one.
    RestoreGridViewLayout(GridUserView, objectName());

    // 3. Embedded mode lasts until the window is made again; 4. every row of
    // the users table, writable.
    MainConnector.Embedded = false;
    PrepareUserTable();

    // 5. Translation; 6. the print layout.
    TranslateForm(this);
    // Follows the translation so that the print layout gets the caption as the user sees it.
    Services::ViewTools().SetStandardPrintLayout(Caption());

    // 7. The list. A failed reconciliation is reported; the list is shown.
    dxMemUser->Open();
    // Guarded so that an error does not leave the constructor and prevent the window from
    // appearing.
    RunGuarded([this] { LoadUserList(); });
    GridUserView->setFocus();
}

// Nothing to delete by hand: the table, grid, menu and panel are Qt children of this window.
TGlobal_User_Form::~TGlobal_User_Form() = default;

// The leading :: picks the free function of the same name; without it the compiler would find this
// method.
void TGlobal_User_Form::LoadUserList() { ::LoadUserList(dxMemUser); }

// RightsCheck passes true for a check the user asked for, FormClose passes false for the one made
// on closing.
void TGlobal_User_Form::SyncUserTable(bool iNotice) { ::SyncUserTable(dxMemUser, iNotice); }

// Asks for Active first, so a table that is not open yet counts as having no row.
bool TGlobal_User_Form::HasRow() const { return dxMemUser->Active() && !dxMemUser->IsEmpty(); }

QString TGlobal_User_Form::SelectedUser() const
{
    // Without a row the result is an empty name. EditUser takes an empty name as a new user, which
    // is why ChangeUser checks HasRow before it calls.
    return HasRow() ? dxMemUser->FieldByName(UserListField::UserName)->AsString() : QString();
}

void TGlobal_User_Form::EditUser(const QString& iName)
{
    // A dialog sets its result when it is made; an editor that opens none
    // must not leave an earlier OK behind.
    LastDialogResult = DialogResult::Cancelled;
    Services::UserEditor().ShowUserEdit(iName);
    if (LastDialogResult != DialogResult::OK)
        return;
    // Reloading loses the position, so the row is looked up again. The name comes from
    // MainConnector.EditUser because iName is empty for a new user.
    LoadUserList();
    dxMemUser->Locate(UserListField::UserName, MainConnector.EditUser);
}

void TGlobal_User_Form::NewUser()
{
    if (RefusedInEmbeddedMode())
        return;
    // The empty name asks the editor for a new user.
    EditUser(QString());
}

void TGlobal_User_Form::ChangeUser()
{
    if (!HasRow()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Benutzer ausgewählt.")));
        return;
    }
    EditUser(SelectedUser());
}

void TGlobal_User_Form::DeleteUser()
{
    // Passes on an empty name when no row is selected. The list is loaded again only if the
    // function reports true.
    if (DeleteUserAccount(SelectedUser()))
        LoadUserList();
}

void TGlobal_User_Form::RightsDatabase()
{
    // Tested before the selection, so in embedded mode the user is not first told to pick a row.
    if (RefusedInEmbeddedMode())
        return;
    if (!HasRow()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Benutzer ausgewählt.")));
        return;
    }
    Services::RightsEditor().ShowUserDatabaseRights(SelectedUser());
}

void TGlobal_User_Form::Rights1()
{
    if (!HasRow()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Benutzer ausgewählt.")));
        return;
    }
    auto text = [this](const QString& field) { return dxMemUser->FieldByName(field)->AsString(); };
    // ShowUserRights takes no arguments: the global RightsUser carries the user to it, so all four
    // names must be filled before the call.
    RightsUser.UserName = text(UserListField::UserName);
    RightsUser.FirstName = text(UserListField::FirstName);
    RightsUser.LastName = text(UserListField::LastName);
    RightsUser.MiddleName = text(UserListField::MiddleName);
    Services::RightsEditor().ShowUserRights();
}

void TGlobal_User_Form::RightsCheck()
{
    if (RefusedInEmbeddedMode())
        return;
    SyncUserTable(true);
}

// The single entry point for every command of the window. The names must match those given to
// AddLink, the menu and FormKeyDown exactly; an unknown one does nothing, so a new link also needs
// a branch here.
void TGlobal_User_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        Services::ViewTools().PrintGrid(GridUser);
    } else if (iAnchor == QLatin1String("Export")) {
        Services::ViewTools().ExportGrid(GridUser, Caption());
    } else if (iAnchor == QLatin1String("EditFields")) {
        Services::ViewTools().EditGridViewFields(GridUser->ActiveView());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        Services::ViewTools().ShowGridViewRecord(GridUser->ActiveView());
    } else if (iAnchor == QLatin1String("Find")) {
        const QString all = QStringLiteral("<<all>>");
        // The same marker serves as the only entry of the field list and as the chosen one.
        Services::ViewTools().FindInDataSet(dxMemUser, {all}, all);
    } else if (iAnchor == QLatin1String("New")) {
        NewUser();
    } else if (iAnchor == QLatin1String("Edit")) {
        ChangeUser();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteUser();
    } else if (iAnchor == QLatin1String("RightsDatabase")) {
        RightsDatabase();
    } else if (iAnchor == QLatin1String("Rights1")) {
        Rights1();
    } else if (iAnchor == QLatin1String("RightsCheck")) {
        RightsCheck();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

void TGlobal_User_Form::FormKeyDown(QKeyEvent* event)
{
    QString anchor;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7: anchor = QStringLiteral("Delete"); break;
    case Qt::Key_F5: anchor = QStringLiteral("New"); break;
    case Qt::Key_F6: anchor = QStringLiteral("Edit"); break;
    case Qt::Key_F8: anchor = QStringLiteral("Exit"); break;
    case Qt::Key_F9: anchor = QStringLiteral("ShowRecord"); break;
    case Qt::Key_F10: anchor = QStringLiteral("Find"); break;
    default:
        // Keys without a command here go to the base class, and the method ends before the event
        // is accepted below.
        TForm::FormKeyDown(event);
        return;
    }
    // Accepted before the command runs, so keyPressEvent does not pass the key on a second time.
    event->accept();
    // The main window passes the keys on outside any guard of its own.
    RunGuarded([this, &anchor] { AdvFunctionPanelAnchorClick(anchor); });
}

void TGlobal_User_Form::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    // The accepted flag tells whether the key was used: F5 comes back accepted and stops here,
    // while an ignored key goes on to the base class.
    if (!event->isAccepted())
        TForm::keyPressEvent(event);
}

void TGlobal_User_Form::FormClose()
{
    if (m_closed)
        return;
    // Set before the work starts, because a message shown below can let a second close request in;
    // that call then returns at once.
    m_closed = true;
    hide();
    // Size and grid layout are stored first, while panel and grid still exist and before the
    // reconciliation can fail.
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    StoreGridViewLayout(GridUserView, objectName());
    // A failure is reported; the window closes all the same.
    RunGuarded([this] { SyncUserTable(false); });
    // The logged-in user's mail settings may have changed: the main window's
    // message hook reloads them.
    PostMessage(Start_Form ? static_cast<QObject*>(Start_Form) : qApp, Msg::ReloadMail, qintptr(0));
    // Set before the base class's FormClose at the end, so that it finds the flag when it closes
    // the window.
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

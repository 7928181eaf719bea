/*
 * Lets the user pick active users and adds them to the personnel-cost plan of one state and year.
 * LoadPay must run before the dialog is shown, because the constructor leaves the user table
 * closed; it presets the two boxes and reads the list through FilterUsers. The search row of the
 * base class comes back to FilterUsers by way of FilterRows. InsertClick collects the chosen user
 * names and hands them to Planning::AddPayUsers, which does the database work. The dialog stays
 * open afterwards, so several groups can be added in a row.
 */
#include "sales/planning/FI_PayAdd.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_PayPlan.h"
#include "sales/planning/FI_PlanPickers.h"
#include "core/services/UserEditorService.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/list/ListWindowTools.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Planning::TPlanCode;

// Also fills the pointers the base class works with: EditNameFilter through AddSearchRow,
// ButtonInsert and BitBtnCancel directly. The base clicks BitBtnCancel on Esc and F8, so it must
// exist before the first key arrives.
TFI_PayAdd_Form::TFI_PayAdd_Form(QWidget* parent) : TFI_PlanAdd_Form(parent)
{
    setObjectName(QStringLiteral("FI_PayAdd_Form"));
    setWindowTitle(QString::fromUtf8("Personalkosten einfügen"));
    setMinimumSize(500, 250);
    T_UR00001 = new IBTable(this);
    T_UR00001->setObjectName(QStringLiteral("T_UR00001"));
    T_UR00001->TableName = QStringLiteral("T_UR00001");
    T_UR00001->ReadOnly = true;

    auto* main = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    EditZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUSTAN"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    choices->addWidget(new QLabel(QStringLiteral("Zustand"), this), 0, 0);
    choices->addWidget(EditZUSTAN, 1, 0);
    choices->addWidget(new QLabel(QString::fromUtf8("Geschäftsjahr"), this), 0, 1);
    choices->addWidget(EditGSJAHR, 1, 1);
    main->addLayout(choices);

    AddSearchRow(main, QStringLiteral("Mitarbeiter suchen"), 31);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("SYSUSR");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_UR00001, this));
    Grid1View->BeginUpdate();
    for (const auto& [field, caption] : {std::pair<const char*, const char*>{"SYSUSR", "Mitarbeiter"},
                                         {"FIRNAM", "Vorname"},
                                         {"MIDNAM", "Mittlerer Name"},
                                         {"LASNAM", "Nachname"},
                                         {"ISACTI", "Aktiv"}}) {
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Editing = false;
        if (QLatin1String(field) == QLatin1String("SYSUSR")) {
            c->SortOrder = TGridSortOrder::Ascending;
            c->SortIndex = 0;
        } else if (QLatin1String(field) == QLatin1String("ISACTI")) {
            c->Kind = TGridColumnKind::CheckBox;
            // Hidden because FilterUsers reads users with ISACTI = 'T' alone, so the column would
            // show the same value in each row.
            c->Visible = false;
        }
    }
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    main->addWidget(Grid1, 1);

    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnExtras->setAutoDefault(false);
    ButtonInsert = new QPushButton(QString::fromUtf8("Einfügen"), this);
    BitBtnCancel = new QPushButton(QStringLiteral("Fertig"), this);
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonInsert, BitBtnCancel}) {
        // In a Qt dialog Enter presses an auto-default button. Switched off, so that Enter in the
        // search box searches and does not insert or close.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    ExtrasPopup = new QMenu(this);
    ExtrasPopup->setObjectName(QStringLiteral("ExtrasPopup"));
    ExtrasPopup->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] {
        ShowFieldsDialog(Grid1View, this);
    }));
    ExtrasPopup->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] { ShowRecord(); }))
        ->setShortcut(Qt::Key_F9);
    ExtrasPopup->addSeparator();
    QAction* newUser = ExtrasPopup->addAction(QStringLiteral("Neuer Mitarbeiter"), this, Guarded([this] { NewUserClick(); }));
    newUser->setObjectName(QStringLiteral("ExtrasNewUser"));
    // Compared without regard to case; for other users the entry stays visible but disabled.
    newUser->setEnabled(MainConnector.User.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { ExtrasPopup->popup(QCursor::pos()); });
    connect(ButtonInsert, &QPushButton::clicked, this, Guarded([this] { InsertClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the button, so it takes the same guarded path as "Einfügen".
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this] { ButtonInsert->click(); }));

    resize(560, 420);
    TGlobal_Layout_Form::SetFormStyle(this);
    // Comes after resize, so that 560 x 420 is just the default and a size kept by done() can
    // replace it.
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // The key is the object name set at the top, "FI_PayAdd_Form", and done() stores under the
    // same one. Columns must exist by now, since the layout is applied to them.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
}

TFI_PayAdd_Form::~TFI_PayAdd_Form() = default;

void TFI_PayAdd_Form::LoadPay(int iZUSTAN, const QString& iGSJAHR)
{
    Planning::ChooseCode(EditZUSTAN, iZUSTAN);
    Planning::ChooseCode(EditGSJAHR, iGSJAHR);
    FilterUsers();
}

// The table is closed first, then bound to the current connection and given its new filter, and
// opened last. The search text is taken from EditNameFilter at each call, so callers need not pass
// it.
void TFI_PayAdd_Form::FilterUsers()
{
    T_UR00001->Close();
    T_UR00001->Database = MainConnector.Database;
    T_UR00001->Transaction = MainConnector.Transaction;
    // The base condition must not be empty, because the name condition is appended to it with "
    // and ".
    Planning::SetPayNameFilter(T_UR00001, QStringLiteral("ISACTI = 'T' "), EditNameFilter->text());
    T_UR00001->Open();
    T_UR00001->First();
}

void TFI_PayAdd_Form::InsertClick()
{
    if (!T_UR00001->Active() || T_UR00001->IsEmpty())
        return;
    // An optional, so the test below asks whether a state was chosen at all; a state with the code
    // 0 counts as chosen.
    const std::optional<int> state = Planning::ChosenCode(EditZUSTAN);
    const QString year = Planning::ChosenYear(EditGSJAHR);
    if (!state || year.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Es wurden nicht alle Parameter gesetzt.")));
        return;
    }
    // Selected rows win. Without a selection the focused row is used, and when no row has the
    // focus (a negative index) the table's current row. The list was found not empty above, so at
    // least one user is passed on.
    QList<int> rows = Grid1View->SelectedDataSetRows();
    if (rows.isEmpty())
        rows << (Grid1View->FocusedDataSetRow() >= 0 ? Grid1View->FocusedDataSetRow() : T_UR00001->CurrentRow());
    const int column = T_UR00001->FieldByName(QStringLiteral("SYSUSR"))->Index();
    QStringList users;
    for (const int row : rows)
        users << T_UR00001->RowValue(row, column).toString();
    // The message is empty when none of the users had a row yet, so a plain success shows no box.
    const QString message = Planning::AddedUsersMessage(
        Planning::AddPayUsers(MainConnector.Transaction, CurrentMANDAT, *state, year, users));
    if (!message.isEmpty())
        ShowMessage(message);
    // Back to the list, ready for the next choice.
    Grid1View->setFocus();
}

void TFI_PayAdd_Form::ShowRecord()
{
    if (!T_UR00001->Active() || T_UR00001->IsEmpty())
        return;
    ShowRecordDialog(Grid1View, this);
}

void TFI_PayAdd_Form::NewUserClick()
{
    // The empty name asks the editor for a new account.
    Services::UserEditor().ShowUserEdit(QString());
    // LastDialogResult is shared by the dialogs, so it has to be read right after the editor
    // returns, before another dialog can change it.
    if (LastDialogResult != DialogResult::OK)
        return;
    // Read again before Locate, as the open list does not hold the new user yet. The search text
    // still applies: with "mei" in the box a new user "SCHULZ" is not in the list and is not
    // focused.
    FilterUsers();
    if (!MainConnector.EditUser.isEmpty())
        T_UR00001->Locate(QStringLiteral("SYSUSR"), MainConnector.EditUser);
}

/*
 * Adds addresses to a turnover plan from a searchable list. LoadTurnover presets the plan choices
 * and reads the list, FilterAddresses reads it again for a new search text, and InsertClick turns
 * the marked rows into address numbers and hands them to the planning code. The three choices are
 * read only at the moment of inserting and do not narrow the list. The base class supplies the
 * search row and calls back through FilterRows, ShowRecord and RowsView.
 */
#include "sales/planning/FI_TurnoverAdd.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_PlanPickers.h"
#include "sales/planning/FI_TurnoverPlan.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/list/ListWindowTools.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using Planning::TPlanCode;

TFI_TurnoverAdd_Form::TFI_TurnoverAdd_Form(QWidget* parent) : TFI_PlanAdd_Form(parent)
{
    setObjectName(QStringLiteral("FI_TurnoverAdd_Form"));
    setWindowTitle(QStringLiteral("Adresse einfügen"));
    T_AD00001 = CreateChooserAddressTable(this);
    // The addresses are only picked from here; new ones are made in the address editor.
    T_AD00001->ReadOnly = true;
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* main = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    EditZUSTAN = Planning::MakePlanCodeBox(this, QStringLiteral("EditZUSTAN"), TPlanCode::State);
    EditGSJAHR = Planning::MakePlanCodeBox(this, QStringLiteral("EditGSJAHR"), TPlanCode::Year);
    EditGESBER = Planning::MakePlanCodeBox(this, QStringLiteral("EditGESBER"), TPlanCode::Area);
    int column = 0;
    for (const auto& [label, box] : {std::pair<const char*, QComboBox*>{"Zustand", EditZUSTAN},
                                     {"Geschäftsjahr", EditGSJAHR},
                                     {"Geschäftsbereich", EditGESBER}}) {
        choices->addWidget(new QLabel(QString::fromUtf8(label), this), 0, column);
        // The label and its box share a column, so the counter moves on only after the box is
        // placed.
        choices->addWidget(box, 1, column++);
    }
    main->addLayout(choices);

    AddSearchRow(main, QStringLiteral("Name/Firma suchen"), 100);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = CreateChooserAddressView(DataSourceAddress);
    CreateChooserAddressColumns(Grid1View,
                                {"ADRNUM", "CALC_NameLayout", "FIRNAM", "STELLE", "ANREDE", "ANRTXT", "VORNAM", "NACNAM",
                                 "NAMTIT", "CALC_Address1", "EMA_01", "EMA_02", "EMA_03", "EMA_04", "HASPAR"},
                                {"CALC_NameLayout", "FIRNAM", "STELLE"});
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // This class has no event filter of its own, so the grid's events reach the one it inherits.
    Grid1View->installEventFilter(this);
    main->addWidget(Grid1, 1);

    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonInsert = new QPushButton(QString::fromUtf8("Einfügen"), this);
    BitBtnCancel = new QPushButton(QStringLiteral("Fertig"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto* buttons = new QHBoxLayout;
    // Without this, Enter in the search field could press one of the buttons.
    for (QPushButton* b : {BitBtnExtras, ButtonInsert, BitBtnCancel})
        b->setAutoDefault(false);
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(ButtonInsert);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] { EditFieldsClick(); }));
    PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] { EditRecordClick(); }))
        ->setShortcut(Qt::Key_F9);
    PopupExtras->addSeparator();
    PopupExtras->addAction(QStringLiteral("Neue Adresse"), this, Guarded([this] { NewAddressClick(); }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonInsert, &QPushButton::clicked, this, Guarded([this] { InsertClick(); }));
    // "Fertig" closes with reject even after rows were added; those rows stay, since inserting
    // does not wait for the dialog to close.
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button, so a double click does nothing while the button is disabled.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this] { ButtonInsert->click(); }));

    resize(720, 520);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Has to follow the creation of the columns, because the saved layout is applied to them. It
    // is looked up by the form's object name, so renaming the form would lose the user's layout.
    RestoreGridViewLayout(Grid1View, objectName());
    SetAddressGridPainting(Grid1View);
    TranslateForm(this);
}

TFI_TurnoverAdd_Form::~TFI_TurnoverAdd_Form() = default;

void TFI_TurnoverAdd_Form::LoadTurnover(int iZUSTAN, const QString& iGSJAHR, int iGESBER)
{
    Planning::ChooseCode(EditZUSTAN, iZUSTAN);
    Planning::ChooseCode(EditGSJAHR, iGSJAHR);
    Planning::ChooseCode(EditGESBER, iGESBER);
    FilterAddresses();
}

// Condition and parameters come from the same text and must stay a pair, as the parameters supply
// the values for the condition. They are set before the table is opened. The tenant filter always
// stands in front.
void TFI_TurnoverAdd_Form::FilterAddresses()
{
    const QString text = EditNameFilter->text();
    T_AD00001->FilterParams = Planning::TurnoverNameParams(text);
    OpenChooserAddressTable(T_AD00001, Grid1View, ChooserAddressColumns(Grid1View, {QStringLiteral("HASPAR"), QStringLiteral("KATCOL")}),
                            MANDATFilter + Planning::TurnoverNameCondition(text), {});
}

// Adds the picked addresses to the chosen plan, and does nothing if the list is closed or empty.
// All three choices must be made first, or a message appears and nothing is written.
void TFI_TurnoverAdd_Form::InsertClick()
{
    if (!T_AD00001->Active() || T_AD00001->IsEmpty())
        return;
    const std::optional<int> state = Planning::ChosenCode(EditZUSTAN);
    const QString year = Planning::ChosenYear(EditGSJAHR);
    const std::optional<int> area = Planning::ChosenCode(EditGESBER);
    // State and area are tested for being chosen, not for their value, so a code of 0 is accepted.
    if (!state || year.isEmpty() || !area) {
        ShowMessage(TranslateText(QStringLiteral("Es wurden nicht alle Parameter gesetzt.")));
        return;
    }
    // Takes the selected rows; without a selection the focused row, and if the grid reports none
    // (below 0), the table's current row. Since the table is not empty at this point, at least one
    // row is passed on.
    QList<int> rows = Grid1View->SelectedDataSetRows();
    if (rows.isEmpty())
        rows << (Grid1View->FocusedDataSetRow() >= 0 ? Grid1View->FocusedDataSetRow() : T_AD00001->CurrentRow());
    // The column position is looked up once, and the numbers are then read by row, without moving
    // the table's current record.
    const int number = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->Index();
    QList<int> addresses;
    for (const int row : rows)
        addresses << T_AD00001->RowValue(row, number).toInt();
    const Planning::TAddedAddresses added =
        Planning::AddTurnoverAddresses(MainConnector.Transaction, CurrentMANDAT, *state, year, *area, addresses);
    const QString message = Planning::AddedAddressesMessage(added);
    // An empty message means there is nothing to tell the user.
    if (!message.isEmpty())
        ShowMessage(message);
    // Puts the focus back on the list, so the next address can be picked at once.
    Grid1View->setFocus();
}

// Opens the address editor for a new address unless the address table is read-only. The inner
// block destroys the editor before LastDialogResult is set, so the value assigned here stands
// whatever the editor did while closing.
void TFI_TurnoverAdd_Form::NewAddressClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AD00001"), true))
        return;
    {
        TAD_AddressEdit_Form editor(this);
        if (editor.LoadADRNUM(-1, -1, false))
            editor.exec();
    }
    LastDialogResult = DialogResult::Cancelled;
}

void TFI_TurnoverAdd_Form::EditFieldsClick()
{
    ShowFieldsDialog(Grid1View, this);
}

void TFI_TurnoverAdd_Form::EditRecordClick()
{
    ShowRecordDialog(Grid1View, this);
}

/*
 * Lists the to-dos of a date range in a dialog, read as a filtered table and not through SQL of
 * its own. LoadToDo has to run first: it fixes the range that LoadList puts into the filter and
 * whose start NewClick and EditClick hand to the to-do dialog. New, change and delete first pass
 * the read-only check and refresh the grid only when the called function reports success. Closing
 * ends in done, which stores size and column layout.
 */
#include "organizer/todo/CL_DateToDo.h"

#include "addresses/history/AD_HistoryTools.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/CreatorRights.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/todo/TD_ToDoGrid.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Print.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Used as table name, as object name and for the read-only check, so all three stay in step.
const QString TableName = QStringLiteral("T_TD00001");

} // namespace

// Builds the dialog without reading data; the table stays closed until LoadToDo supplies a range.
TCL_DateToDo_Form::TCL_DateToDo_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_DateToDo_Form"));
    setWindowTitle(QStringLiteral("Aufgaben"));

    T_TD00001 = new IBTable(this);
    T_TD00001->setObjectName(TableName);
    T_TD00001->TableName = TableName;
    AddToDoCalcFields(T_TD00001);
    // The lambda captures nothing, so UserACCEPT is read at each calculation and not fixed when
    // the dialog is built.
    T_TD00001->OnCalcFields = [](TDataSet* iDataSet) { CalcToDoFields(iDataSet, UserACCEPT); };
    T_TD00001_Data = new TDataSource(T_TD00001, this);

    auto* main = new QVBoxLayout(this);
    LabelDate = new QLabel(this);
    LabelDate->setObjectName(QStringLiteral("LabelDate"));
    main->addWidget(LabelDate);
    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    GridView = MakeToDoDayView(T_TD00001_Data);
    SetToDoRowStyle(GridView, T_TD00001);
    Grid->AddLevel(GridView, QStringLiteral("Aufgaben"));
    main->addWidget(Grid, 1);
    // Group rows stand for no single to-do, so a double click on one does not open the editor.
    connect(GridView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (!index.data(GridRole::GroupRow).toBool())
                    EditClick();
            }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // The action is kept because PrintClick uses its text as the title, which then follows the
    // translation of the menu.
    PopupPrint = PopupExtras->addAction(QStringLiteral("Drucken"), this, Guarded([this] { PrintClick(); }));
    PopupPrint->setObjectName(QStringLiteral("PopupPrint"));
    PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] {
        ShowFieldsDialog(GridView, this);
    }));
    PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] {
        ShowRecordDialog(GridView, this);
    }));
    PopupExtras->addSeparator();
    const auto add = [this](const char* iName, const char* iCaption, const QKeySequence& iKeys, auto iSlot) {
        QAction* action = PopupExtras->addAction(QString::fromUtf8(iCaption), this, Guarded(iSlot));
        action->setObjectName(QLatin1String(iName));
        action->setShortcuts({iKeys});
        action->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the dialog as well as to the menu, because a shortcut of an
        // action that sits only in a closed popup menu would not fire.
        addAction(action);
    };
    add("PopupNew", "Neu", QKeySequence(Qt::Key_F5), [this] { NewClick(); });
    add("PopupEdit", "Ändern", QKeySequence(Qt::Key_F6), [this] { EditClick(); });
    add("PopupDelete", "Löschen", QKeySequence(Qt::Key_F7), [this] { DeleteClick(); });
    // Unlike F7, which works in the whole window, the Delete key acts only while the grid view
    // itself has the focus.
    new QShortcut(QKeySequence(Qt::Key_Delete), GridView, Guarded([this] { DeleteClick(); }), Qt::WidgetShortcut);

    auto* buttonRow = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // Push buttons in a dialog are auto-default in Qt, so Enter in the list could press one of
    // them, for example OK, and close the dialog.
    for (QPushButton* b : {ButtonExtras, ButtonOK})
        b->setAutoDefault(false);
    buttonRow->addWidget(ButtonExtras);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonOK);
    main->addLayout(buttonRow);
    // The starting size; it comes before ReadFormSize so that a stored size can replace it.
    resize(664, 216);

    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, &QWidget::close);

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    RestoreGridViewLayout(GridView, objectName());
    // F8 closes, as OK and Escape do.
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, &QWidget::close);
    // The label carries dates: never translated.
    TranslateFormExcept(this, {LabelDate});
}

TCL_DateToDo_Form::~TCL_DateToDo_Form() = default;

// Range, label and filter all come from the same normalised range. Given the 12th as start and the
// 10th as end, iActiveStart is the 10th at 00:00:00 and iActiveEnd the 12th at 23:59:59.
void TCL_DateToDo_Form::LoadToDo(const QDate& iStart, const QDate& iEnd)
{
    const TToDoDayRange range = ToDoDayRange(iStart, iEnd);
    iActiveStart = range.Start;
    iActiveEnd = range.End;
    LabelDate->setText(ToDoDayLabel(range));
    LoadList();
}

// Can be repeated for the same range. The table is closed before connection and filter are set,
// and the filter joins the tenant, private and user conditions with the two stored times.
void TCL_DateToDo_Form::LoadList()
{
    TWaitCursor wait;
    T_TD00001->Close();
    T_TD00001->Database = MainConnector.Database;
    T_TD00001->Transaction = MainConnector.Transaction;
    T_TD00001->Filter = ToDoDayFilter(MANDATFilter, PrivateFilter, MainConnector.User, {iActiveStart, iActiveEnd});
    T_TD00001->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_TD00001);
}

// Passes -1 where EditClick passes a to-do number, as there is none yet. For a range of several
// days the new to-do gets the first day, not the last.
void TCL_DateToDo_Form::NewClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(TableName, true))
        return;
    if (OpenToDo(this, MainConnector.User, -1, iActiveStart))
        Global_DBFunctions_Form->IBRefreshGrid(GridView);
}

void TCL_DateToDo_Form::EditClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(TableName, true))
        return;
    // F6 reaches this method with an empty list too, where there is no current record to read a
    // number from.
    if (!T_TD00001->Active() || T_TD00001->IsEmpty())
        return;
    // Read before the dialog opens, so the number does not depend on the table's position
    // afterwards.
    const int number = T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
    if (OpenToDo(this, MainConnector.User, number, iActiveStart)) {
        // A failed refresh leaves the list as it was.
        try {
            Global_DBFunctions_Form->IBRefreshGrid(GridView);
        } catch (const std::exception&) {
        }
    }
}

// Works on all selected rows, not just the current one. The refresh is skipped when
// AskAndDeleteToDos returns false.
void TCL_DateToDo_Form::DeleteClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(TableName, true))
        return;
    if (AskAndDeleteToDos(SelectedKeys(GridView, T_TD00001, QStringLiteral("AUFNUM"))))
        Global_DBFunctions_Form->IBRefreshGrid(GridView);
}

void TCL_DateToDo_Form::PrintClick()
{
    if (Global_Print_Form)
        Global_Print_Form->PrintDialogGrid(Grid, PopupPrint->text(), true);
}

// OK, F8 and Escape all arrive here, because closing a QDialog rejects it and that calls done. The
// window is hidden first, so storing happens out of sight, and the base class gets the result code
// last. The column layout belongs to the view, so it can be stored after the table is closed.
void TCL_DateToDo_Form::done(int r)
{
    hide();
    T_TD00001->Close();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(GridView, objectName());
    TDialogForm::done(r);
}

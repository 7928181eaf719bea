/*
 * Shows one table, T_CL00001, in a grid and lets the logged-in user accept its rows. LoadScheduler
 * keeps the calendar's view and fills the list, so it has to run before ShowDayClick, which passes
 * that view on. LoadDates closes the table, binds it to the current connection and filter and
 * opens it again, while AcceptClick writes into the same open table one row at a time. done ends
 * the dialog by refreshing the calendar and storing the window's size and grid layout.
 */
#include "organizer/calendar/CL_DateAccept.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/calendar/CL_DateLists.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QShortcut>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TCL_DateAccept_Form::TCL_DateAccept_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_DateAccept_Form"));
    setWindowTitle(QStringLiteral("Nicht akzeptierte Termine"));

    T_CL00001 = MakeDateListTable(this, QStringLiteral("T_CL00001"), true);
    T_CL00001_Data = new TDataSource(T_CL00001, this);

    auto* main = new QVBoxLayout(this);
    Grid = MakeDateListGrid(this, T_CL00001_Data, true, GridView);
    GridView->SetMultiSelect(true);
    // Not accepted rows in the red style.
    GridView->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        // The value is read by row number because the row being painted need not be the table's
        // current one. Only "F" is coloured; a missing field, a negative row or a missing layout
        // form leaves the grid's own style, as clNone does for a single colour.
        const TField* accept = T_CL00001->FindField(QStringLiteral("CALC_ACCEPT"));
        if (!accept || iRow < 0 || !Global_Layout_Form)
            return;
        if (T_CL00001->RowValue(iRow, accept->Index()).toString() == QLatin1String("F")) {
            const TCellStyle& red = Global_Layout_Form->StyleRed;
            if (red.Color != clNone)
                oStyle.Color = ColorToQColor(red.Color);
            if (red.TextColor != clNone)
                oStyle.TextColor = ColorToQColor(red.TextColor);
            oStyle.Bold = red.Bold;
        }
    };
    main->addWidget(Grid, 1);

    PopupGrid = new QMenu(this);
    PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
    PopupGrid->addAction(QStringLiteral("Akzeptieren"), this, Guarded([this] { AcceptClick(); }));
    GridView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupGrid->popup(GridView->viewport()->mapToGlobal(pos)); });

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupShowDay = PopupExtras->addAction(QStringLiteral("Tag zeigen"), this, Guarded([this] { ShowDayClick(); }));
    PopupShowDay->setObjectName(QStringLiteral("PopupShowDay"));
    PopupRefresh = PopupExtras->addAction(QStringLiteral("Aktualisieren"), this, Guarded([this] { LoadDates(); }));
    PopupRefresh->setObjectName(QStringLiteral("PopupRefresh"));

    auto* buttonRow = new QHBoxLayout;
    ButtonAccept = new QPushButton(QStringLiteral("Akzeptieren"), this);
    ButtonAccept->setObjectName(QStringLiteral("ButtonAccept"));
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    for (QPushButton* b : {ButtonAccept, ButtonExtras, ButtonOK})
        b->setAutoDefault(false);
    buttonRow->addWidget(ButtonAccept);
    buttonRow->addWidget(ButtonExtras);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonOK);
    main->addLayout(buttonRow);
    resize(720, 420);

    connect(ButtonAccept, &QPushButton::clicked, this, Guarded([this] { AcceptClick(); }));
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, &QWidget::close);

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // The layout is stored in done under the same object name, so the name has to be set before
    // this call and stay the same.
    RestoreGridViewLayout(GridView, objectName());
    // F8 closes, as Escape does.
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, &QWidget::close);
    TranslateForm(this);
}

TCL_DateAccept_Form::~TCL_DateAccept_Form() = default;

void TCL_DateAccept_Form::LoadScheduler(TSchedulerView* iScheduler)
{
    iActiveScheduler = iScheduler;
    LoadDates();
}

void TCL_DateAccept_Form::LoadDates()
{
    TWaitCursor wait;
    T_CL00001->Close();
    T_CL00001->Database = MainConnector.Database;
    T_CL00001->Transaction = MainConnector.Transaction;
    T_CL00001->Filter = DateAcceptFilter(MANDATFilter, MainConnector.User);
    Global_DBFunctions_Form->IBOpenTable(T_CL00001);
}

void TCL_DateAccept_Form::AcceptClick()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_CL00001, true))
        return;
    if (!T_CL00001->Active() || T_CL00001->IsEmpty())
        return;
    const QString user = MainConnector.User;
    // Locate below moves the table's current row, so the number of the row the user stood on is
    // kept here and found again at the end.
    const QVariant position = T_CL00001->FieldByName(QStringLiteral("TERNUM"))->Value();
    TWaitCursor wait;
    QList<QVariant> numbers;
    const int numberField = T_CL00001->FieldByName(QStringLiteral("TERNUM"))->Index();
    for (int row : GridView->SelectedDataSetRows())
        numbers << T_CL00001->RowValue(row, numberField);
    // With nothing selected the current row is accepted. The numbers are collected before the
    // first write, since posting and locating change the current row.
    if (numbers.isEmpty())
        numbers << position;
    for (const QVariant& number : numbers) {
        if (!T_CL00001->Locate(QStringLiteral("TERNUM"), number))
            continue;
        // Each acceptance is committed by itself: if 12, 15 and 19 are selected and 19 fails, 12
        // and 15 stay accepted. A retaining commit leaves the transaction usable for the next row.
        if (AcceptDateRow(T_CL00001, user))
            MainConnector.Transaction->CommitRetaining();
    }
    T_CL00001->Locate(QStringLiteral("TERNUM"), position);
}

void TCL_DateAccept_Form::ShowDayClick()
{
    if (ShowDateDay(iActiveScheduler, T_CL00001))
        close();
}

// The calendar is refreshed whether or not something was accepted. The base class comes last
// because it ends the dialog, and the size and layout are read from the widgets before that.
void TCL_DateAccept_Form::done(int r)
{
    hide();
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(GridView, objectName());
    TDialogForm::done(r);
}

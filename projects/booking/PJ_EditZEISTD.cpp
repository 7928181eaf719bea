/*
 * Shows one activity's days as an editable grid with a line of totals below it. The constructor
 * wires the dataset, the grid and the filter strip; LoadPITNUM then sets the activity, and
 * LoadGrid opens the rows of the chosen period. A posted row passes the row check, is committed
 * and refreshes the totals. TimeUser decides whose entries are shown, whether the grid may be
 * edited and what the caption says, so a change of user has to renew rights, caption and rows
 * together.
 */
#include "projects/booking/PJ_EditZEISTD.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/time/TI_Time.h"
#include "organizer/time/TI_TimeEdit.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBModifyQuery.h"
#include "projects/booking/PJ_Booking.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

using namespace kc::projects;

namespace {

QString F(const char* iName) { return QString::fromLatin1(iName); }

// The name is the view's name plus the field, "Grid1ViewSYSDAT" for SYSDAT, so it is unique as
// long as a field gets only one column. The caption is read as UTF-8, the field name as Latin-1.
TGridColumn* BookingColumn(TGridTableView* iView, const char* iField, const char* iCaption, int iWidth)
{
    TGridColumn* c = iView->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(iField), QLatin1String(iField));
    c->Caption = QString::fromUtf8(iCaption);
    c->Width = iWidth;
    return c;
}

} // namespace

TPJ_EditZEISTD_Form::TPJ_EditZEISTD_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(F("PJ_EditZEISTD_Form"));
    // Booking for another user (switched here or in the time recording)
    // says so from the start.
    setWindowTitle(BookingCaption(TimeUser, MainConnector.User.toUpper()));
    resize(820, 560);

    T_PJ00030 = new IBModifyQuery(this);
    T_PJ00030->setObjectName(F("T_PJ00030"));
    T_PJ00030->ModifySQL = kc::organizer::BookingModifySQL();
    T_PJ00030->RefreshSQL = BookingDayRefreshSQL();
    // The day alone identifies a row, because the statement is already bound to one tenant,
    // activity and user.
    T_PJ00030->KeyFields = {F("SYSDAT")};
    T_PJ00030->AddCalculatedField(F("CALC_WOCTAG"), TFieldType::ftString, 10)->DisplayLabel = F("Wochentag");
    // The weekday is worked out from SYSDAT and takes its language from the application's default
    // locale.
    T_PJ00030->OnCalcFields = [](TDataSet* ds) {
        const QDate day = ds->FieldByName(F("SYSDAT"))->AsDate();
        ds->FieldByName(F("CALC_WOCTAG"))->SetValue(QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat));
    };
    // The row is looked up by its index and not through the current record, since the question can
    // concern another row. iFixDate is read at the time of the call, so it can be filled at the
    // end of the constructor, before LoadPITNUM opens the rows.
    T_PJ00030->OnCanEditRow = [this](int iRow) {
        const TField* day = T_PJ00030->FindField(F("SYSDAT"));
        return day && kc::organizer::MayEditDay(T_PJ00030->RowValue(iRow, day->Index()).toDate(), iFixDate);
    };
    // The hours and costs within their bounds, before the database is asked.
    T_PJ00030->BeforePost = [](TDataSet* ds) { kc::organizer::CheckBookingRow(MainConnector.Transaction, ds); };
    // Each posted row is committed on its own. CommitRetaining keeps the transaction context, so
    // the open day rows stay usable, and the totals are read after it with the new row included.
    T_PJ00030->AfterPost = [this](TDataSet*) {
        if (MainConnector.Transaction)
            MainConnector.Transaction->CommitRetaining();
        ShowSummary();
    };

    QVBoxLayout* column = BuildListLayout();
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(F("Grid1View"));
    Grid1View->KeyFieldNames = F("SYSDAT");
    TGridViewOptions options = Grid1View->Options();
    options.Grouping = false;
    // With sorting and grouping off the rows stay in the order the statement delivers them.
    options.Sorting = false;
    options.GroupByBox = false;
    options.GoToNextCellOnEnter = true;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(new TDataSource(T_PJ00030, this));
    Grid1View->BeginUpdate();
    BookingColumn(Grid1View, "SYSDAT", "Datum", 90)->Editing = false;
    BookingColumn(Grid1View, "CALC_WOCTAG", "Wochentag", 100)->Editing = false;
    BookingColumn(Grid1View, "ZEISTD", "Dauer", 90);
    TGridColumn* costs = BookingColumn(Grid1View, "LFDKOS", "Lfd. Kosten", 90);
    costs->Kind = TGridColumnKind::SpinEdit;
    costs->SpinMin = 0;
    costs->SpinMax = 999999999;
    // Negative costs typed are refused by the row's check, as the hours are.
    costs->SpinRangeForArrowsOnly = true;
    BookingColumn(Grid1View, "ZEIINF", "Kurzinfo", 300)->Kind = TGridColumnKind::Memo;
    Grid1View->EndUpdate();
    // Qt counts Monday as 1, so 6 and 7 are Saturday and Sunday. A missing date gives 0 and stays
    // unmarked, as does a weekend when the layout's colour is clNone.
    Grid1View->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        const TField* day = T_PJ00030->FindField(F("SYSDAT"));
        if (!Global_Layout_Form || iRow < 0 || !day)
            return;
        if (T_PJ00030->RowValue(iRow, day->Index()).toDate().dayOfWeek() >= 6
            && Global_Layout_Form->StyleGridViewDetail.Color != clNone)
            oStyle.Color = ColorToQColor(Global_Layout_Form->StyleGridViewDetail.Color);
    };
    Grid1->AddLevel(Grid1View, F("Tabelle"));

    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(F("LabelTotal"));
    QFont bold = LabelTotal->font();
    bold.setBold(true);
    LabelTotal->setFont(bold);
    column->addWidget(LabelTotal);

    CreateFunctionPanel();
    // The third entry of a link is the anchor that AdvFunctionPanelAnchorClick receives: "User" is
    // handled there, the others go on to RunListAnchor.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Optionen", 9, "User", "Benutzer wechseln"},
                                {"Fenster", 12, "Exit", "Schliessen"}});
    // Either filter item may be missing. It is then left out of the strip, and LoadGrid uses its
    // own default in its place.
    QList<TFilterItem*> items = {FilterTIMSTR_1, FilterTIMDAY_1};
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow(1);

    // Without the insert privilege nothing can be stored.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(F("T_PJ00030")))
        T_PJ00030->ModifySQL.clear();
    // Must follow the clearing of ModifySQL above, because an empty ModifySQL is what makes the
    // grid read-only here.
    SetEditRights();
    iFixDate = kc::organizer::ReadTimeFixDate(MainConnector.Transaction, CurrentMANDAT);
}

TPJ_EditZEISTD_Form::~TPJ_EditZEISTD_Form() = default;

TCustomGridView* TPJ_EditZEISTD_Form::ListView() const { return Grid1View; }

TDataSet* TPJ_EditZEISTD_Form::ListDataSet() const { return T_PJ00030; }

// Editing needs both the write right on TimeUser's times and a statement to store with. It has to
// run again whenever TimeUser changes, as SwitchUser does.
void TPJ_EditZEISTD_Form::SetEditRights()
{
    Grid1View->SetEditing(HasUserWriteRight(TimeUser, false) && !T_PJ00030->ModifySQL.isEmpty());
}

void TPJ_EditZEISTD_Form::LoadPITNUM(int iPITNUM, int iPRJNUM)
{
    iActivePITNUM = iPITNUM;
    iActivePRJNUM = iPRJNUM;
    LoadGrid();
}

void TPJ_EditZEISTD_Form::LoadGrid()
{
    // iActivePITNUM starts at -1, so a reload that arrives before LoadPITNUM does nothing.
    if (!MainConnector.Transaction || iActivePITNUM < 0)
        return;
    QDate first = FilterTIMSTR_1 ? FilterTIMSTR_1->ValueDate : QDate();
    if (!first.isValid())
        first = QDate::currentDate();
    // A missing or zero number of days counts as 14: from 1 March the period then ends on 14
    // March.
    const int days = FilterTIMDAY_1 && FilterTIMDAY_1->ValueNumber > 0 ? FilterTIMDAY_1->ValueNumber : 14;
    const QDate last = BookingPeriodEnd(first, days);
    {
        // Holds the controls off while the dataset is closed, bound again and opened. The block
        // ends before ShowSummary, so they are back on by then.
        const TControlsOff off(T_PJ00030);
        T_PJ00030->Close();
        T_PJ00030->Database = MainConnector.Database;
        T_PJ00030->Transaction = MainConnector.Transaction;
        // The days of the period join the day calendar where it lacks them.
        try {
            // A database error here is not fatal: the grid then shows those days of the period
            // that the calendar already holds.
            kc::organizer::ExtendDayCalendar(MainConnector.Transaction, first, last);
        } catch (const EIBError&) {
        }
        T_PJ00030->SetSQL(BookingDaysSQL());
        // The parameters belong to the statement just set, so they are bound after SetSQL and
        // before Open.
        T_PJ00030->ParamByName(F("MANDAT"))->SetAsInteger(CurrentMANDAT);
        T_PJ00030->ParamByName(F("PITNUM"))->SetAsInteger(iActivePITNUM);
        T_PJ00030->ParamByName(F("PRJNUM"))->SetAsInteger(iActivePRJNUM);
        T_PJ00030->ParamByName(F("SYSUSR"))->SetAsString(TimeUser);
        T_PJ00030->ParamByName(F("FIRST"))->SetAsDate(first);
        T_PJ00030->ParamByName(F("LAST"))->SetAsDate(last);
        T_PJ00030->Open();
        T_PJ00030->FieldByName(F("ZEISTD"))->DisplayFormat = F("#,###,##0.00 Std");
        T_PJ00030->FieldByName(F("LFDKOS"))->DisplayFormat = F("#,###,##0.00");
        T_PJ00030->FieldByName(F("ZEIINF"))->Size = 300;
        // The key values of a row come from the query and must not be typed over; hours, costs and
        // note stay open for input.
        for (const char* name : {"MANDAT", "PITNUM", "PRJNUM", "SYSUSR", "SYSDAT"})
            T_PJ00030->FieldByName(QLatin1String(name))->ReadOnly = true;
        T_PJ00030->First();
    }
    ShowSummary();
}

// Reads the totals from the database and not from the grid, so they cover the user's entries
// outside the chosen period too.
void TPJ_EditZEISTD_Form::ShowSummary()
{
    if (!MainConnector.Transaction)
        return;
    LabelTotal->setText(
        BookingSummaryText(ReadBookingSummary(MainConnector.Transaction, CurrentMANDAT, iActivePITNUM, TimeUser)));
}

void TPJ_EditZEISTD_Form::SwitchUser()
{
    // When the choice is given up, rights, caption and rows stay as they are.
    if (!ChooseTimeUser())
        return;
    SetEditRights();
    setWindowTitle(BookingCaption(TimeUser, MainConnector.User.toUpper()));
    LoadGrid();
}

void TPJ_EditZEISTD_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("User"))
        SwitchUser();
    else
        RunListAnchor(iAnchor);
}

// The list window's own keys come first; the dialog gets only those RunListKey leaves unhandled.
void TPJ_EditZEISTD_Form::keyPressEvent(QKeyEvent* event)
{
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

// QDialog leads both accept and reject through done, so the check of the open row holds for either
// way of closing. The list window is closed only once that check has passed.
void TPJ_EditZEISTD_Form::done(int result)
{
    // A row the database refuses keeps the window open with what was typed.
    if (Global_DBFunctions_Form && T_PJ00030->Active() && !Global_DBFunctions_Form->DBCheckTableState(T_PJ00030))
        return;
    CloseListWindow();
    TDialogForm::done(result);
}

// The rows are loaded before exec, so the window opens filled. The form lives on the stack and is
// gone when the call returns.
void ShowActivityBooking(QWidget* iParent, int iPITNUM, int iPRJNUM)
{
    TPJ_EditZEISTD_Form form(iParent);
    form.LoadPITNUM(iPITNUM, iPRJNUM);
    form.exec();
}

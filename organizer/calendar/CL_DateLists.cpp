/*
 * Builds the SQL conditions, the calculated columns and the grid that a list of appointments
 * needs, and carries out two actions on the list's current row. The condition functions return
 * text: the search nests its text part and its user part in one filter, and both list filters end
 * with the same exclusion of deleted occurrences. The table maker registers the calculated fields
 * and hooks in the function that fills them, and the grid's columns are bound to those same field
 * names, so a renamed field has to change in the three places together. Filter, database and
 * transaction are left to the caller, who sets them before opening the table.
 */
#include "organizer/calendar/CL_DateLists.h"

#include "addresses/address/AD_AddressGrid.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/SqlText.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerView.h"

#include <QApplication>
#include <QStyle>

namespace {

// A field the dataset lacks reads as an empty text, so the rules also run on a dataset with fewer
// columns.
QString Text(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// A missing field is skipped silently. CalcDateListFields relies on this: it writes CALC_ACCEPT
// for both kinds of list, although just the acceptance list has that field.
void SetCalc(TDataSet* iDataSet, const char* iField, const QVariant& iValue)
{
    if (TField* f = iDataSet->FindField(QLatin1String(iField)))
        f->SetValue(iValue);
}

// The letters must match the item values "T" and "F" in CreateDateListColumns, which pick the
// picture of a flag column.
QString Flag(bool iOn) { return iOn ? QStringLiteral("T") : QStringLiteral("F"); }

} // namespace

// A user without a rights row is dropped, the logged-in user included. For ANNA, BERT, ANNA with
// "ReadWrite" on ANNA and no row for BERT the result is ANNA alone. Names are compared with their
// case.
QStringList DateViewUsers(const QStringList& iUsers, const QList<TDateUserRight>& iRights)
{
    QStringList users;
    for (const QString& user : iUsers) {
        const bool readable = std::any_of(iRights.begin(), iRights.end(), [&](const TDateUserRight& row) {
            return row.DESUSR == user
                && (row.RIGHTO == QLatin1String("Read") || row.RIGHTO == QLatin1String("ReadWrite"));
        });
        if (readable && !users.contains(user))
            users << user;
    }
    return users;
}

// Gives one bracketed condition per user, joined by "or" without brackets around the whole, so the
// caller must add them, as DateFindFilter does. With ANNA logged in and ANNA and BERT visible, a
// private appointment of both is still found, through ANNA's part, which has no PRIVAT test.
QString DateFindUserCondition(const QStringList& iVisibleUsers, const QString& iUser)
{
    const QStringList users = iVisibleUsers.isEmpty() ? QStringList{iUser} : iVisibleUsers;
    QStringList conditions;
    for (const QString& user : users) {
        QString condition = QStringLiteral("(SYSUSR containing ") + IBQuotedStr(ParticipantToken(user));
        if (user != iUser)
            condition += QStringLiteral(" and PRIVAT = 'F'");
        conditions << condition + QLatin1Char(')');
    }
    return conditions.join(QStringLiteral(" or "));
}

// The operator "containing" ignores case, so "meet" finds "Meeting". With iNotes the result is an
// "or" of two conditions and needs brackets before anything is joined to it by "and".
QString DateFindTextCondition(const QString& iText, bool iNotes)
{
    const QString literal = IBQuotedStr(iText);
    QString condition = QStringLiteral("(CAPTIO containing ") + literal + QLatin1Char(')');
    if (iNotes)
        condition += QStringLiteral(" or (NOTICE containing ") + literal + QLatin1Char(')');
    return condition;
}

namespace {
// The rows that stand for a deleted occurrence of a series are no
// appointments of their own.
QString ListedRowsCondition()
{
    // Starts with " and ", so it can be appended to a condition but cannot stand alone. The type
    // number comes from the enum, which keeps the SQL in step with the scheduler's event types.
    return QStringLiteral(" and (TERTYP <> %1)").arg(int(TEventType::etDeletedOccurrence));
}
} // namespace

// The brackets matter because "and" binds tighter than "or": without them the second text or user
// alternative would escape the tenant's condition. Neither iMANDATFilter nor iQueryUser may be
// empty, or the SQL is malformed.
QString DateFindFilter(const QString& iMANDATFilter, const QString& iText, bool iNotes, const QString& iQueryUser)
{
    return iMANDATFilter + QStringLiteral(" and (") + DateFindTextCondition(iText, iNotes) + QStringLiteral(") and (")
        + iQueryUser + QLatin1Char(')') + ListedRowsCondition();
}

QString DateAcceptFilter(const QString& iMANDATFilter, const QString& iUser)
{
    const QString token = IBQuotedStr(ParticipantToken(iUser));
    // SPZTER needs the explicit null test: in SQL a null compared by <> gives unknown, and
    // ordinary appointments without a special kind would drop out of the list.
    return iMANDATFilter + QStringLiteral(" and (SYSUSR containing ") + token + QStringLiteral(")")
        + QStringLiteral(" and (ACCUSR not containing ") + token + QStringLiteral(")")
        + QStringLiteral(" and ((SPZTER is null) or (SPZTER <> 'FEI'))") + ListedRowsCondition();
}

void AddDateListCalcFields(TDataSet* iDataSet, bool iAccept)
{
    // The length leaves room for a long list of names; the field holds SYSUSR after its angle
    // brackets are removed.
    iDataSet->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 2000)->DisplayLabel =
        QStringLiteral("Interne Teilnehmer");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_ALLDAY"), TFieldType::ftString, 1);
    iDataSet->AddCalculatedField(QStringLiteral("CALC_HASREC"), TFieldType::ftString, 1)->DisplayLabel =
        QStringLiteral("Serie");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_TERSTR"), TFieldType::ftDateTime)->DisplayLabel =
        QStringLiteral("Start");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_TEREND"), TFieldType::ftDateTime)->DisplayLabel =
        QStringLiteral("Ende");
    // Only the acceptance list pays for this field; the search leaves it out and SetCalc then
    // ignores the value computed for it.
    if (iAccept)
        iDataSet->AddCalculatedField(QStringLiteral("CALC_ACCEPT"), TFieldType::ftString, 1)->DisplayLabel =
            QStringLiteral("Akzeptiert");
}

// Works on the dataset's current row and reads stored fields alone, never another calculated one,
// so the order of the steps does not affect the result.
void CalcDateListFields(TDataSet* iDataSet, const QString& iUser)
{
    SetCalc(iDataSet, "CALC_SYSUSR", ParticipantNames(Text(iDataSet, "SYSUSR")));
    const TField* options = iDataSet->FindField(QStringLiteral("OPTINS"));
    // OPTINS is a set of bits. Testing the one bit keeps the answer right whatever other options
    // are set, and a missing field counts as not all-day.
    const bool allDay = options && (options->AsInteger() & DateOption::AllDay);
    SetCalc(iDataSet, "CALC_ALLDAY", Flag(allDay));
    const TField* start = iDataSet->FindField(QStringLiteral("TERSTR"));
    const TField* finish = iDataSet->FindField(QStringLiteral("TEREND"));
    // With either time missing from the dataset both calculated times stay unset, because the
    // range needs the pair.
    if (start && finish) {
        const TDateRange shown = DateListRange(start->AsDateTime(), finish->AsDateTime(), allDay);
        SetCalc(iDataSet, "CALC_TERSTR", shown.Start);
        SetCalc(iDataSet, "CALC_TEREND", shown.Finish);
    }
    const TField* type = iDataSet->FindField(QStringLiteral("TERTYP"));
    // Compares with the pattern type alone, so a row of any other type shows no series picture.
    SetCalc(iDataSet, "CALC_HASREC", Flag(type && type->AsInteger() == DatePatternType));
    SetCalc(iDataSet, "CALC_ACCEPT", Flag(HasParticipant(Text(iDataSet, "ACCUSR"), iUser)));
}

// Removes every angle bracket and leaves the semicolons as separators; an empty text stays empty.
QString ParticipantNames(const QString& iSYSUSR)
{
    QString names = iSYSUSR;
    names.remove(QLatin1Char('<'));
    names.remove(QLatin1Char('>'));
    return names;
}

// An all-day appointment stored from 3 May 00:00 to 5 May 00:00 shows 3 May and 4 May. Ending at 5
// May 10:00 instead, it shows 5 May, since a day is taken off only for an end at midnight.
TDateRange DateListRange(const QDateTime& iTERSTR, const QDateTime& iTEREND, bool iAllDay)
{
    if (!iAllDay)
        return {iTERSTR, iTEREND};
    // The stored end is 00:00 after the last day.
    QDate last = iTEREND.date();
    // The date test keeps the end from falling before the start: stored from 3 May 00:00 to 3 May
    // 00:00, it still shows 3 May twice.
    if (iTEREND.time() == QTime(0, 0) && last > iTERSTR.date())
        last = last.addDays(-1);
    return {QDateTime(iTERSTR.date(), QTime(0, 0)), QDateTime(last, QTime(0, 0))};
}

// Takes just the hour of the work start: with 08:30 a whole-day cell gives 08:00 to 08:30, and the
// selected end is ignored. A selection from 14:00 to 15:30 comes back unchanged. Only the hour is
// tested, so a start at 00:30 is treated as a whole-day cell too.
TDateRange DateTakeOverRange(const QDateTime& iSelStart, const QDateTime& iSelFinish, const QTime& iWorkStart)
{
    if (iSelStart.time().hour() != 0)
        return {iSelStart, iSelFinish};
    const QDateTime start(iSelStart.date(), QTime(iWorkStart.hour(), 0));
    return {start, start.addSecs(30 * 60)};
}

// Both tests come before Edit, so a row that needs no change leaves the dataset's state untouched.
// The row is posted but no transaction is committed here; that stays with the caller.
bool AcceptDateRow(TDataSet* iDataSet, const QString& iUser)
{
    const QString accepted = Text(iDataSet, "ACCUSR");
    if (!HasParticipant(Text(iDataSet, "SYSUSR"), iUser) || HasParticipant(accepted, iUser))
        return false;
    iDataSet->Edit();
    iDataSet->FieldByName(QStringLiteral("ACCUSR"))->SetValue(AddAcceptance(accepted, iUser));
    iDataSet->Post();
    return true;
}

// --- the grids ------------------------------------------------------------------

IBTable* MakeDateListTable(QObject* iParent, const QString& iName, bool iAccept)
{
    auto* table = new IBTable(iParent);
    table->setObjectName(iName);
    table->TableName = QStringLiteral("T_CL00001");
    table->IndexName = QStringLiteral("I_CL00001A");
    // Switches filtering on in advance, so the Filter text the caller sets later takes effect when
    // the table opens.
    table->Filtered = true;
    AddDateListCalcFields(table, iAccept);
    // The user is read at each calculation and not captured when the table is made, so the flags
    // follow the user logged in at that time.
    table->OnCalcFields = [](TDataSet* ds) { CalcDateListFields(ds, MainConnector.User); };
    return table;
}

namespace {

// The picture of a series in the list (a circular arrow).
const QList<QPixmap>& SeriesPictures()
{
    // Built on the first call, which needs a running QApplication for its pixmaps. The columns
    // keep a pointer to this list, and being static it stays valid for them. Index 0 is the blank
    // picture and 1 the arrow, as the column's items expect.
    static const QList<QPixmap> pictures = [] {
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        return QList<QPixmap>{none, QApplication::style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16)};
    }();
    return pictures;
}

} // namespace

// The view must already have its object name, because it becomes the prefix of the column names:
// "GridView" and "TERNUM" give "GridViewTERNUM".
void CreateDateListColumns(TGridTableView* iView, bool iAccept)
{
    struct TColumnText {
        const char* Field;
        const char* Caption;
    };
    QList<TColumnText> columns;
    if (iAccept)
        columns << TColumnText{"CALC_ACCEPT", "Akzeptiert"} << TColumnText{"TERNUM", "Nummer"}
                << TColumnText{"CREUSR", "Angelegt von"};
    else
        columns << TColumnText{"TERNUM", "Nummer"};
    columns << TColumnText{"CAPTIO", "Betreff"} << TColumnText{"LOCATI", "Ort"} << TColumnText{"PRIVAT", "Privat"}
            << TColumnText{"CALC_TERSTR", "Start"} << TColumnText{"CALC_TEREND", "Ende"}
            << TColumnText{"CALC_SYSUSR", "Interne Teilnehmer"} << TColumnText{"CALC_HASREC", "Serie"}
            << TColumnText{"BEWERT", "Bewertung"};
    const QString view = iView->objectName();
    iView->BeginUpdate();
    for (const TColumnText& c : columns) {
        const QString field = QLatin1String(c.Field);
        TGridColumn* column = iView->CreateColumn(view + field, field);
        column->Caption = QLatin1String(c.Caption);
        column->Editing = false;
        // The stored letter is shown as a word here, while the two flag columns below have empty
        // item texts and show a picture.
        if (field == QLatin1String("PRIVAT")) {
            column->Kind = TGridColumnKind::ImageComboBox;
            column->Items = {{QStringLiteral("T"), QStringLiteral("ja"), -1},
                             {QStringLiteral("F"), QStringLiteral("nein"), -1}};
        } else if (field == QLatin1String("CALC_HASREC")) {
            column->Kind = TGridColumnKind::ImageComboBox;
            column->Items = {{QStringLiteral("T"), QString(), 1}, {QStringLiteral("F"), QString(), 0}};
            column->Images = &SeriesPictures();
        } else if (field == QLatin1String("CALC_ACCEPT")) {
            column->Kind = TGridColumnKind::ImageComboBox;
            column->Items = {{QStringLiteral("T"), QString(), 1}, {QStringLiteral("F"), QString(), 0}};
            // Points into the layout form's own image list and copies nothing; without that form
            // the column gets no pictures.
            column->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListChecked : nullptr;
        } else if (field == QLatin1String("BEWERT")) {
            SetAddressColumnPainting(iView, column);
        }
    }
    // Must follow the loop, since the sort column is looked up among the columns just created.
    iView->SetSortOrder(iView->ColumnByFieldName(QStringLiteral("CALC_TERSTR")), TGridSortOrder::Ascending);
    iView->EndUpdate();
}

// Hands the new view back through oView as well as adding it to the grid, so the caller can reach
// the focused row and the columns later.
TGrid* MakeDateListGrid(QWidget* iParent, TDataSource* iSource, bool iAccept, TGridTableView*& oView)
{
    auto* grid = new TGrid(iParent);
    grid->setObjectName(QStringLiteral("Grid"));
    oView = new TGridTableView;
    // Set before CreateDateListColumns runs, which builds the column names from it.
    oView->setObjectName(QStringLiteral("GridView"));
    oView->KeyFieldNames = QStringLiteral("MANDAT;TERNUM");
    oView->SetEditing(false);
    oView->SetGroupByBox(false);
    oView->SetDataSource(iSource);
    CreateDateListColumns(oView, iAccept);
    grid->AddLevel(oView, QStringLiteral("Termine"));
    return grid;
}

bool ShowDateDay(TSchedulerView* iScheduler, IBTable* iTable)
{
    // Active is tested first, so a closed table answers false without being asked for its rows.
    if (!iTable->Active() || iTable->IsEmpty())
        return false;
    // A null calendar is allowed: the result tells whether there was a row to show, not whether a
    // calendar moved. The stored start serves as well as CALC_TERSTR, because DateListRange never
    // changes the start's day.
    if (iScheduler)
        iScheduler->GoToDate(iTable->FieldByName(QStringLiteral("TERSTR"))->AsDateTime().date(),
                             TSchedulerViewMode::vmDay);
    return true;
}

/*
 * Supplies the grid parts for to-do rows: calculated columns, their values, the look of columns
 * and rows, a ready-made day view and the call into the to-do editor. A dataset first gets its
 * calculated fields, then CalcToDoFields fills them for the current record, and the view reads
 * them back by field name when it paints. The column looks apply only to columns that already
 * exist, so columns have to be created before SetToDoColumnLooks runs. Rights and layout come from
 * shared globals, and a missing layout form only drops the red style and the priority images.
 */
#include "organizer/todo/TD_ToDoGrid.h"

#include "addresses/address/AD_AddressGrid.h"
#include "core/language/Translation.h"
#include "core/services/ToDoEditorService.h"
#include "core/layout/Global_Layout.h"
#include "core/util/LayoutColors.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/todo/TD_ToDoLists.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"

namespace {

// Reads by row number through a const dataset, so painting a row does not move the current record.
// A missing field gives an invalid QVariant, whose text is empty and so matches neither 'T' nor
// 'F'.
QVariant Value(const TDataSet* iDataSet, int iRow, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? iDataSet->RowValue(iRow, f->Index()) : QVariant();
}

} // namespace

void AddToDoCalcFields(TDataSet* iDataSet)
{
    iDataSet->AddCalculatedField(QStringLiteral("CALC_ACCEPT"), TFieldType::ftString, 1)->DisplayLabel =
        QStringLiteral("Akzeptiert");
    TField* remaining = iDataSet->AddCalculatedField(QStringLiteral("CALC_VERTAG"), TFieldType::ftInteger);
    remaining->DisplayLabel = QStringLiteral("Verbleibende Tage");
    remaining->DisplayFormat = QStringLiteral("#,###,##0");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_VERTAG_CircleGraph"), TFieldType::ftString, 1)->DisplayLabel =
        QStringLiteral("Verbleibende Tage (Ampel)");
}

void CalcToDoFields(TDataSet* iDataSet, bool iAcceptRight)
{
    // ISERLE and ACCEPT may be absent and then read as empty. ERLDAT, VORWAR and the calculated
    // fields are used without a check, so the dataset has to contain them.
    const auto text = [iDataSet](const char* iField) {
        const TField* f = iDataSet->FindField(QLatin1String(iField));
        return f ? f->AsString() : QString();
    };
    const QString done = text("ISERLE");
    iDataSet->FieldByName(QStringLiteral("CALC_ACCEPT"))->SetValue(ToDoListAccept(iAcceptRight, done, text("ACCEPT")));
    // Only an exact 'F' counts as open. With 'T' or an empty flag the days stay null, and that
    // null also goes into the traffic light below.
    const QVariant remaining = done == QLatin1String("F")
        ? RemainingDays(iDataSet->FieldByName(QStringLiteral("ERLDAT"))->Value(), QDate::currentDate())
        : QVariant();
    iDataSet->FieldByName(QStringLiteral("CALC_VERTAG"))->SetValue(remaining);
    // A done to-do or one without due date counts as green.
    const QString light = TrafficLight(remaining, iDataSet->FieldByName(QStringLiteral("VORWAR"))->Value());
    iDataSet->FieldByName(QStringLiteral("CALC_VERTAG_CircleGraph"))
        ->SetValue(light.isEmpty() ? QStringLiteral("+") : light);
}

void SetToDoRowStyle(TGridTableView* iView, TDataSet* iDataSet)
{
    // The handler keeps the bare dataset pointer, so the dataset must live as long as the view can
    // still ask for styles.
    iView->OnGetContentStyle = [iDataSet](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        if (iRow < 0 || !iDataSet->Active())
            return;
        if (Value(iDataSet, iRow, "ISERLE").toString() == QLatin1String("T")) {
            oStyle.StrikeOut = true;
        } else if (UserACCEPT && Value(iDataSet, iRow, "CALC_ACCEPT").toString() == QLatin1String("F")
                   && Global_Layout_Form) {
            const TCellStyle& red = Global_Layout_Form->StyleRed;
            // clNone means the style leaves that colour open, so background and text are taken
            // over separately.
            if (red.Color != clNone)
                oStyle.Color = ColorToQColor(red.Color);
            if (red.TextColor != clNone)
                oStyle.TextColor = ColorToQColor(red.TextColor);
        }
        // Runs after the red style on purpose: a valid colour of the to-do itself replaces the red
        // text colour, while the red background stays.
        const QColor colour = AddressTextColor(Value(iDataSet, iRow, "COLORS"));
        if (colour.isValid())
            oStyle.TextColor = colour;
    };
}

void SetToDoColumnLooks(TGridTableView* iView)
{
    // Each column is looked up and skipped when absent, so views with different column sets can
    // share this function.
    for (const char* field : {"CALC_ACCEPT", "ISERLE"})
        if (TGridColumn* c = iView->ColumnByFieldName(QLatin1String(field)))
            c->Painting = int(TCellPainting::CheckBox);
    if (TGridColumn* priority = iView->ColumnByFieldName(QStringLiteral("PRIORI"))) {
        priority->Kind = TGridColumnKind::ImageComboBox;
        // Each entry pairs a stored PRIORI value with its text and image index. The images run
        // against the values: 2 shows image 0, 0 shows image 2 and -2 shows image 4.
        priority->Items = {{2, QStringLiteral("Sehr wichtig"), 0},
                           {1, QStringLiteral("Wichtig"), 1},
                           {0, QStringLiteral("Normal"), 2},
                           {-1, QStringLiteral("Nicht so wichtig"), 3},
                           {-2, QStringLiteral("Unwichtig"), 4}};
        priority->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListPriority : nullptr;
    }
    SetTrafficLightColumn(iView->ColumnByFieldName(QStringLiteral("CALC_VERTAG_CircleGraph")));
    if (TGridColumn* rating = iView->ColumnByFieldName(QStringLiteral("BEWERT")))
        SetAddressColumnPainting(iView, rating);
}

TGridTableView* MakeToDoDayView(TDataSource* iSource)
{
    auto* view = new TGridTableView;
    // The name must be set before the columns are created, because it becomes the prefix of each
    // column name, for example "GridViewAUFNUM".
    view->setObjectName(QStringLiteral("GridView"));
    view->KeyFieldNames = QStringLiteral("AUFNUM");
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetDataSource(iSource);
    const struct {
        const char* Field;
        const char* Caption;
    } columns[] = {{"CREUSR", "Angelegt von"},
                   {"CALC_ACCEPT", "Akzeptiert"},
                   {"AUFNUM", "Nummer"},
                   {"AUFTXT", "Aufgabe"},
                   {"ERLDAT", "Fällig am"},
                   {"PRIORI", "Priorität"},
                   {"VORWAR", "Vorwarnung"},
                   {"CALC_VERTAG", "Verbleibende Tage"},
                   {"CALC_VERTAG_CircleGraph", "Verbleibende Tage (Ampel)"},
                   {"BEWERT", "Bewertung"}};
    view->BeginUpdate();
    for (const auto& column : columns) {
        TGridColumn* c = view->CreateColumn(view->objectName() + QLatin1String(column.Field), QLatin1String(column.Field));
        // Captions such as "Fällig am" hold non-ASCII characters and need UTF-8 decoding; the
        // field names are plain ASCII, so Latin-1 is enough for them.
        c->Caption = QString::fromUtf8(column.Caption);
        c->Editing = false;
    }
    SetToDoColumnLooks(view);
    // Has to follow the loop, since the ERLDAT column does not exist before it.
    view->SetSortOrder(view->ColumnByFieldName(QStringLiteral("ERLDAT")), TGridSortOrder::Ascending);
    view->EndUpdate();
    // The view is created without a parent, so the caller has to pass it on to an owner.
    return view;
}

bool OpenToDo(QWidget* iParent, const QString& iSYSUSR, int iAUFNUM, const QDateTime& iERLDAT)
{
    TToDoEditRequest request;
    request.SYSUSR = iSYSUSR;
    request.AUFNUM = iAUFNUM;
    request.ERLDAT = iERLDAT;
    return Services::ToDoEditor().EditToDo(iParent, request) == DialogResult::OK;
}

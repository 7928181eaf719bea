/*
 * Turns field values into the text that cells, headers, printouts and screen readers show, puts
 * cell values in order, adds up summaries, and keeps a view's column list with its sorting and
 * grouping. Cell text is made by column kind first, then by the bound field, and last by the
 * column's own handler. The calls that change the list or its order end in NotifyColumnsChanged,
 * which tells the view and then the listener, or waits for the outermost EndUpdate. Columns have
 * plain public fields, so code that assigns them directly has to call Changed afterwards. Sorting
 * and the Min and Max summaries share CompareCellValues, so both agree on what is smaller.
 */
#include "platform/grid/GridColumn.h"

#include "platform/state/Translate.h"
#include "platform/richtext/RichText.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridSupport.h"
#include "platform/ib/DataSet.h"

#include <QApplication>
#include <QCollator>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

TGridColumn::TGridColumn(TGridColumnsHost* host, QObject* owner, const QString& name, const QString& fieldName)
    : QObject(owner), FieldName(fieldName), m_host(host)
{
    setObjectName(name);
}

// Searched in the host's list on each call, so it stays right after MoveColumn without a stored
// position. Gives -1 without a host or when the column is not in its list.
int TGridColumn::Index() const { return m_host ? int(m_host->Columns().indexOf(const_cast<TGridColumn*>(this))) : -1; }

TField* TGridColumn::Field() const
{
    const TDataSet* ds = m_host ? m_host->ColumnDataSet() : nullptr;
    // Looked up by name each time and not kept, so no field pointer goes stale here when the
    // dataset builds its fields anew. An unbound column has no field.
    return ds && !FieldName.isEmpty() ? ds->FindField(FieldName) : nullptr;
}

QString TGridColumn::ShownCaption() const
{
    if (!Caption.isEmpty())
        return Caption;
    if (const TField* f = Field())
        return f->DisplayName();
    return FieldName.isEmpty() ? Name() : FieldName;
}

bool TGridColumn::IsChecked(const QVariant& value) const
{
    // Has to come before the comparison: a null converts to false and to an empty text, and would
    // count as ticked where ValueChecked is false or empty.
    if (!value.isValid() || value.isNull())
        return false;
    // The type of ValueChecked picks the comparison, not that of the value. With the default "T" a
    // cell holding "t" is ticked; with a boolean true a cell holding the number 1 is.
    if (ValueChecked.metaType().id() == QMetaType::Bool)
        return value.toBool() == ValueChecked.toBool();
    return value.toString().compare(ValueChecked.toString(), Qt::CaseInsensitive) == 0;
}

QString TGridColumn::ItemDescription(const QVariant& value) const
{
    // Compared as text, so the number 1 finds an item whose Value is "1", but letter case counts
    // here. Where two items have the same value, the first one wins.
    for (const TGridImageItem& item : Items)
        if (item.Value.toString() == value.toString())
            return item.Description;
    return {};
}

QString TGridColumn::DisplayTextOf(const QVariant& value) const
{
    const QString text = KindDisplayTextOf(value);
    // The handler gets the finished text, and its answer replaces that text even when it is empty.
    return OnGetDisplayText ? OnGetDisplayText(value, text) : text;
}

QString TGridColumn::KindDisplayTextOf(const QVariant& value) const
{
    // The kinds that return here never ask the field, so its display format has no effect on them.
    // The others take the field's text, or the plain value when the column has no field.
    switch (Kind) {
    case TGridColumnKind::CheckBox:
        return IsChecked(value) ? DisplayChecked : DisplayUnchecked;
    case TGridColumnKind::ImageComboBox:
        return ItemDescription(value);
    case TGridColumnKind::RichText:
        return RtfPlainText(value.toString());
    default:
        break;
    }
    if (const TField* f = Field())
        return f->DisplayTextOf(value);
    return value.toString();
}

bool TGridColumn::IsYesNo() const
{
    // A column merely painted as a check box counts too. HasOwnDisplayText does not include it,
    // which is why ColumnReadableText asks for both.
    return Kind == TGridColumnKind::CheckBox || Painting == int(TCellPainting::CheckBox);
}

QString TGridColumn::ReadableText(const QVariant& value) const
{
    // Stands before the test for null, so a null in a yes/no column reads like an unticked box:
    // DisplayUnchecked, or the translated "nein" when that is empty.
    if (IsYesNo()) {
        const bool checked = IsChecked(value);
        const QString own = checked ? DisplayChecked : DisplayUnchecked;
        return !own.isEmpty() ? own : PlatformTr(checked ? QStringLiteral("ja") : QStringLiteral("nein"));
    }
    // A null goes on only when there is a handler, since OnGetDisplayText may have a text for "no
    // value".
    if ((!value.isValid() || value.isNull()) && !OnGetDisplayText)
        return {};
    // A column of a one-character text field that shows the values as they
    // are holds a yes/no value where the value is 'T' or 'F' (the database's
    // yes/no columns): "ja" or "nein" too.
    if (!HasOwnDisplayText())
        if (const TField* f = Field(); f && f->Size == 1 && f->DisplayFormat.isEmpty()
                                       && (f->DataType == TFieldType::ftString || f->DataType == TFieldType::ftFixedChar)) {
            const QString text = value.toString();
            if (text == QLatin1String("T"))
                return PlatformTr(QStringLiteral("ja"));
            if (text == QLatin1String("F"))
                return PlatformTr(QStringLiteral("nein"));
        }
    return DisplayTextOf(value);
}

QString ColumnReadableText(const TGridColumn* column, const QModelIndex& index, const QString& shown)
{
    if (!column || !(column->HasOwnDisplayText() || column->IsYesNo()))
        return shown;
    // The raw value is preferred, because ReadableText needs what the field holds and not a text
    // already made for display; the edit role stands in where the model gives none.
    QVariant value = index.data(GridRole::Value);
    if (!value.isValid())
        value = index.data(Qt::EditRole);
    return column->ReadableText(value);
}

bool TGridColumn::HasOwnDisplayText() const
{
    return OnGetDisplayText || Kind == TGridColumnKind::CheckBox || Kind == TGridColumnKind::ImageComboBox
           || Kind == TGridColumnKind::RichText;
}

void TGridColumn::Changed()
{
    // Inside BeginUpdate/EndUpdate the host only notes this, so many columns can report their
    // change at the cost of one.
    if (m_host)
        m_host->NotifyColumnsChanged();
}

namespace {

// Booleans and texts are not numbers here: CompareCellValues orders them by other rules, and a Sum
// adds them as doubles.
bool IsNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<IBScaled>();
    }
}

// An exact number (fixed point or whole) as IBScaled; nothing for floating point.
std::optional<IBScaled> ExactNumber(const QVariant& v)
{
    // Call it only for values that passed IsNumber: the last line turns whatever is left into a
    // whole number of scale 0, and a text that is no number would become 0.
    if (v.metaType() == QMetaType::fromType<IBScaled>())
        return v.value<IBScaled>();
    // Unsigned 64-bit values are left out along with floating point, since their upper half does
    // not fit the signed 64-bit conversion below.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float
        || v.metaType().id() == QMetaType::ULongLong)
        return std::nullopt;
    return IBScaled{v.toLongLong(), 0};
}

const QCollator& TextCollator()
{
    // Built once, at first use, because a sort asks for it again for each pair of texts.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

int CompareCellValues(const QVariant& a, const QVariant& b)
{
    // Two empty values are equal and one empty value is smaller than anything else, so the
    // conversions below only see real values.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        // Amounts by their exact values: two that differ in the last of
        // their decimals are never equal.
        const std::optional<IBScaled> ea = ExactNumber(a), eb = ExactNumber(b);
        // Exact only when both sides are. An amount against a double is compared as two doubles.
        if (ea && eb)
            return IBScaledCompare(*ea, *eb);
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One text is enough to compare both as texts: the number 10 against the text "9" gives -1,
    // because "1" sorts before "9".
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return TextCollator().compare(a.toString(), b.toString());
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Reached when QVariant finds no order between the two, for example for types that do not
    // compare; their texts then decide.
    return TextCollator().compare(a.toString(), b.toString());
}

// ------------------------------------------------------------ TGridColumnsHost

TGridColumnsHost::~TGridColumnsHost()
{
    // The list is emptied first, so that code running while the columns are destroyed finds no
    // columns instead of dangling pointers. The columns are also QObject children of
    // ColumnOwner(), so this must run before the owner's QObject destructor deletes its children;
    // deleting them here takes them out of the parent.
    const QList<TGridColumn*> columns = m_columns;
    m_columns.clear();
    qDeleteAll(columns);
}

TGridColumn* TGridColumnsHost::ColumnByName(const QString& name) const
{
    for (TGridColumn* c : m_columns)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TGridColumn* TGridColumnsHost::ColumnByFieldName(const QString& fieldName) const
{
    // Unbound columns are skipped, so a search for an empty field name finds nothing instead of
    // the first unbound column.
    for (TGridColumn* c : m_columns)
        if (!c->FieldName.isEmpty() && c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TGridColumn* TGridColumnsHost::CreateColumn(const QString& name, const QString& fieldName)
{
    auto* c = new TGridColumn(this, ColumnOwner(), name, fieldName);
    m_columns.append(c);
    NotifyColumnsChanged();
    return c;
}

void TGridColumnsHost::DeleteColumn(TGridColumn* column)
{
    // Taking the column out of the list is also the check that it belongs to this host; one of
    // another host is left alone. The view is told after the delete and must not use the old
    // pointer any more.
    if (!column || !m_columns.removeOne(column))
        return;
    delete column;
    NotifyColumnsChanged();
}

void TGridColumnsHost::MoveColumn(TGridColumn* column, int newIndex)
{
    const int from = int(m_columns.indexOf(column));
    if (from < 0)
        return;
    // The index is the position after the move, and one past the end means the last place: 9 among
    // five columns becomes 4. The list cannot be empty here, since the column was found in it.
    newIndex = std::clamp(newIndex, 0, int(m_columns.size()) - 1);
    if (from == newIndex)
        return;
    m_columns.move(from, newIndex);
    NotifyColumnsChanged();
}

void TGridColumnsHost::CreateAllColumns()
{
    const TDataSet* ds = ColumnDataSet();
    if (!ds)
        return;
    BeginUpdate();
    // The owner needs its object name before this call, or the columns are named after the field
    // alone.
    const QString prefix = ColumnOwner()->objectName();
    // Fields that already have a column are passed over, so a second call only adds what is
    // missing.
    for (const TField* f : ds->Fields())
        if (f->Visible && !ColumnByFieldName(f->FieldName))
            CreateColumn(prefix + f->FieldName, f->FieldName);
    EndUpdate();
}

void TGridColumnsHost::BeginUpdate() { ++m_updateCount; }

void TGridColumnsHost::EndUpdate()
{
    // Calls may be nested, and only the outermost one notifies. An EndUpdate too many does
    // nothing, because the count never falls below zero.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        // Cleared before the calls: a ColumnsChanged that uses BeginUpdate/EndUpdate itself would
        // otherwise find the flag still set and notify again without end.
        m_pending = false;
        ColumnsChanged();
        if (OnColumnsChanged)
            OnColumnsChanged();
    }
}

void TGridColumnsHost::NotifyColumnsChanged()
{
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    ColumnsChanged();
    if (OnColumnsChanged)
        OnColumnsChanged();
}

QList<TGridColumn*> TGridColumnsHost::GroupedColumns() const
{
    QList<TGridColumn*> out;
    for (TGridColumn* c : m_columns)
        if (c->GroupIndex >= 0)
            out << c;
    // Stable, so columns with the same GroupIndex keep their column order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TGridColumn* a, const TGridColumn* b) { return a->GroupIndex < b->GroupIndex; });
    return out;
}

QList<TGridColumn*> TGridColumnsHost::SortedColumns() const
{
    QList<TGridColumn*> out;
    for (TGridColumn* c : m_columns)
        if (c->SortOrder != TGridSortOrder::None && c->GroupIndex < 0)
            out << c;
    // Columns A, B and C with SortIndex -1, 1 and 0 come out as C, B, A.
    std::stable_sort(out.begin(), out.end(), [](const TGridColumn* a, const TGridColumn* b) {
        // Columns sorted without a position come last, in column order.
        const int ia = a->SortIndex < 0 ? INT_MAX : a->SortIndex;
        const int ib = b->SortIndex < 0 ? INT_MAX : b->SortIndex;
        return ia < ib;
    });
    return out;
}

void TGridColumnsHost::SetGroupIndex(TGridColumn* column, int groupIndex)
{
    QList<TGridColumn*> grouped = GroupedColumns();
    // Taken out first, so the new position counts among the other grouped columns: with A, B, C
    // grouped, moving A to 1 gives B, A, C.
    grouped.removeOne(column);
    // A position past the end appends. When ungrouping, the column is no longer in the list and
    // the renumbering below would miss it, so its -1 is set directly.
    if (groupIndex >= 0)
        grouped.insert(std::min(groupIndex, int(grouped.size())), column);
    else
        column->GroupIndex = -1;
    for (int i = 0; i < grouped.size(); ++i)
        grouped[i]->GroupIndex = i;
    NotifyColumnsChanged();
}

void TGridColumnsHost::SetSortOrder(TGridColumn* column, TGridSortOrder order, bool add)
{
    // Taken before the column's SortOrder changes, so it shows the sorting as it was. Grouped
    // columns are not in it, and so keep their own order when the others are cleared.
    QList<TGridColumn*> sorted = SortedColumns();
    if (!add) {
        for (TGridColumn* c : sorted)
            if (c != column) {
                c->SortOrder = TGridSortOrder::None;
                c->SortIndex = -1;
            }
        sorted.clear();
        if (column->GroupIndex < 0 && order != TGridSortOrder::None)
            sorted << column;
    } else if (order == TGridSortOrder::None) {
        // With add, None takes just this column out; with A, B, C sorted, removing B leaves A at 0
        // and C at 1.
        sorted.removeOne(column);
    } else if (!sorted.contains(column) && column->GroupIndex < 0) {
        // A newly added column sorts last. One that is already sorted keeps its place and only
        // changes direction.
        sorted << column;
    }
    // Set for a grouped column too, which gets a direction without taking a place among the sorted
    // columns.
    column->SortOrder = order;
    if (order == TGridSortOrder::None)
        column->SortIndex = -1;
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i]->SortIndex = i;
    NotifyColumnsChanged();
}

void SetColumnCaptions(TGridColumnsHost* host)
{
    const TDataSet* ds = host ? host->ColumnDataSet() : nullptr;
    if (!ds)
        return;
    const QString yes = PlatformTr(QStringLiteral("ja"));
    const QString no = PlatformTr(QStringLiteral("nein"));
    // Gives an empty text for values other than booleans, "T" and "F", such as 1 and 0; the loop
    // below then leaves the column's own check box texts alone.
    const auto text = [&](const QVariant& value) -> QString {
        if (value.metaType().id() == QMetaType::Bool)
            return value.toBool() ? yes : no;
        if (value.toString() == QLatin1String("T"))
            return yes;
        if (value.toString() == QLatin1String("F"))
            return no;
        return {};
    };
    // Each column reports its change by itself below; the bracket makes that one layout of the
    // view at most.
    host->BeginUpdate();
    for (TGridColumn* c : host->Columns()) {
        // Fields that come with the first open are captioned then.
        const TField* field = c->FieldName.isEmpty() ? nullptr : ds->FindField(c->FieldName);
        if (!field)
            continue;
        // A field without a label of its own (a calculated one, as a rule)
        // keeps the caption its window gave the column; so does one named
        // after a column (of this view or another one).
        const QString caption = c->Caption, checkedBefore = c->DisplayChecked, uncheckedBefore = c->DisplayUnchecked;
        if ((!field->DisplayLabel.isEmpty() && !IsLabelOfAColumn(field)) || c->Caption.isEmpty())
            c->Caption = field->DisplayName();
        if (c->Kind == TGridColumnKind::CheckBox) {
            // The text follows the stored value, not the tick: a column whose ValueChecked is "F"
            // shows "nein" when ticked.
            const QString checked = text(c->ValueChecked);
            const QString unchecked = text(c->ValueUnchecked);
            if (!checked.isEmpty())
                c->DisplayChecked = checked;
            if (!unchecked.isEmpty())
                c->DisplayUnchecked = unchecked;
        }
        // A list opened again with the same fields leaves its columns as
        // they are (their views would lay out every column anew).
        if (c->Caption != caption || c->DisplayChecked != checkedBefore || c->DisplayUnchecked != uncheckedBefore)
            c->Changed();
    }
    host->EndUpdate();
}

Qt::ItemFlags ColumnCellFlags(Qt::ItemFlags f, const TGridColumn* c, bool viewEditing)
{
    // Only takes the flag away, so a cell the source model locks stays locked whatever the column
    // says.
    if (!viewEditing || !c->Editing)
        f &= ~Qt::ItemIsEditable;
    if (c->Kind == TGridColumnKind::CheckBox) {
        // The order matters: whether the box can be toggled is read from the editable flag, which
        // is then removed so that no text editor opens over the box.
        if (f & Qt::ItemIsEditable)
            f |= Qt::ItemIsUserCheckable;
        f &= ~Qt::ItemIsEditable;
    }
    return f;
}

bool ColumnTakesInput(const TGridColumn* c)
{
    if (!c || !c->Editing || c->Kind == TGridColumnKind::Buttons || c->Kind == TGridColumnKind::RichText)
        return false;
    const TField* f = c->Field();
    // Unbound columns and fields of a kind other than fkData, calculated ones for instance, take
    // no input even when Editing is on.
    return f && !f->ReadOnly && f->FieldKind == TFieldKind::fkData;
}

bool ColumnEditsInPopup(const TGridColumn* c)
{
    if (!c)
        return false;
    switch (c->Kind) {
    case TGridColumnKind::Memo:
    case TGridColumnKind::ComboBox:
    case TGridColumnKind::ImageComboBox:
        return true;
    case TGridColumnKind::Text:
        // A plain text column depends on its field: date and date-time fields open a pop-up, other
        // types and unbound columns do not.
        if (const TField* f = c->Field())
            return f->DataType == TFieldType::ftDate || f->DataType == TFieldType::ftDateTime;
        return false;
    default:
        return false;
    }
}

QVariant ColumnHeaderData(const TGridColumn* c, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || !c)
        return {};
    // The caption is measured in the application's font, with 12 pixels added, against Width: 90
    // pixels of text in a column of 100 make 102, so the picture is shown. The first item's
    // ImageIndex has to lie inside Images, or the caption stays.
    const QString caption = c->ShownCaption();
    // A picture column narrower than its caption shows its first picture
    // instead of a cut word; the caption stays readable as the tooltip.
    const bool pictureOnly = c->Kind == TGridColumnKind::ImageComboBox && c->Images && !c->Items.isEmpty()
        && c->Items.first().ImageIndex >= 0 && c->Items.first().ImageIndex < c->Images->size()
        && QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 12 > c->Width;
    switch (role) {
    case Qt::DisplayRole:
        return pictureOnly ? QVariant() : QVariant(caption);
    case Qt::DecorationRole:
        return pictureOnly ? QVariant(c->Images->at(c->Items.first().ImageIndex)) : QVariant();
    case Qt::ToolTipRole:
        return caption;
    case Qt::AccessibleTextRole: {
        // A caption given for users: the column's own or its field's label
        // (not the field's name, not the "(invisible)" of a window's own).
        const bool forUsers = c->Caption.isEmpty()
                                  ? c->Field() && !c->Field()->DisplayLabel.isEmpty()
                                  : !c->Caption.contains(QLatin1String("(invisible)"));
        // A visible column is read by its shown caption, even if that is the field's name. Only a
        // hidden one without a caption for users gets the neutral text.
        if (c->Visible || forUsers)
            return caption;
        return PlatformTr(QStringLiteral("Ausgeblendete Spalte"));
    }
    default:
        return {};
    }
}

QString ColumnAccessibleText(const TGridColumn* c, const QVariant& value)
{
    // An empty answer from the handler is no answer, and the item description below still gets its
    // turn.
    if (c && c->OnGetAccessibleText)
        if (QString text = c->OnGetAccessibleText(value); !text.isEmpty())
            return text;
    if (c && c->Kind == TGridColumnKind::ImageComboBox && !c->ShowDescriptions)
        return c->ItemDescription(value);
    return {};
}

QString SummaryText(const TGridSummaryItem& item, double value, bool moreThan)
{
    const QString before = moreThan ? QStringLiteral("> ") : QString();
    // The mark for a lower bound is handed to FormatFloat apart from the number, so that it can
    // stand behind the words of the format, as in "Anzahl: > 10.000".
    return item.Format.isEmpty() ? before + FieldValueText(TFieldType::ftFloat, value, QString())
                                 : FormatFloat(value, item.Format, before);
}

// Without a format, one is built from the scale: a Scale of 2 gives "0.##".
QString SummaryText(const TGridSummaryItem& item, const IBWideScaled& value)
{
    // Without a format: every decimal the values have, German separators.
    return FormatScaled(value.Units, value.Scale,
                        item.Format.isEmpty()
                            ? QStringLiteral("0.") + QString(value.Scale, QLatin1Char('#'))
                            : item.Format);
}

void TGridSummary::Add(const QVariant& value)
{
    // Counted before the test for null, since a Count is one of records and not of values.
    ++m_count;
    if (m_kind == TGridSummaryKind::Count || !value.isValid() || value.isNull())
        return;
    if (m_kind == TGridSummaryKind::Min || m_kind == TGridSummaryKind::Max) {
        // The first value is taken without comparing. An unset m_extreme is null and sorts before
        // everything, so a Min would never move away from it. Of equal values the first stays.
        const int c = m_any ? CompareCellValues(value, m_extreme) : 0;
        if (!m_any || (m_kind == TGridSummaryKind::Min ? c < 0 : c > 0))
            m_extreme = value;
        m_any = true;
        return;
    }
    m_any = true;
    const std::optional<IBScaled> exact = IsNumber(value) ? ExactNumber(value) : std::nullopt;
    // A value that is not exact turns the sum into one of doubles for good, and later exact values
    // are added as doubles too. The exact part is carried over once: Units 1250 at Scale 2 become
    // 12.5.
    if (!exact || m_floating) {
        if (!m_floating) {
            m_floating = true;
            m_floatSum = double(m_sum.Units) / std::pow(10.0, m_sum.Scale);
        }
        m_floatSum += value.toDouble();
        return;
    }
    // At the finer of the two scales; 128 bits hold the sum of more values
    // of 64 bits than any list has.
    if (exact->Scale > m_sum.Scale) {
        // The sum is brought to the finer scale of the new value: 1.5 is 15 at scale 1, and adding
        // 2.25 makes it 150 at scale 2, then 375. The scale never goes down again.
        for (int i = m_sum.Scale; i < exact->Scale; ++i)
            m_sum.Units *= 10;
        m_sum.Scale = exact->Scale;
    }
    // Widened to 128 bits before the multiplication, which could overflow in 64. A whole 3 added
    // to a sum of scale 2 becomes 300.
    __int128 units = exact->Units;
    for (int i = exact->Scale; i < m_sum.Scale; ++i)
        units *= 10;
    m_sum.Units += units;
}

QString TGridSummary::Text(const TGridSummaryItem& item, bool moreThan) const
{
    switch (m_kind) {
    case TGridSummaryKind::Count:
        return SummaryText(item, double(m_count), moreThan);
    case TGridSummaryKind::Sum:
        if (!m_any)
            return SummaryText(item, IBWideScaled{});
        return m_floating ? SummaryText(item, m_floatSum) : SummaryText(item, m_sum);
    case TGridSummaryKind::Min:
    case TGridSummaryKind::Max:
        break;
    }
    if (!m_any)
        return {};
    // No field is at hand here, so the type of the stored value picks the formatting; item.Format
    // applies to numbers only.
    if (IsNumber(m_extreme))
        return item.Format.isEmpty() ? FormatNumberValue(m_extreme, QStringLiteral("0.####################"))
                                     : FormatNumberValue(m_extreme, item.Format);
    if (m_extreme.metaType().id() == QMetaType::QDate)
        return FieldValueText(TFieldType::ftDate, m_extreme, QString());
    if (m_extreme.metaType().id() == QMetaType::QDateTime)
        return FieldValueText(TFieldType::ftDateTime, m_extreme, QString());
    return m_extreme.toString();
}

QVariant ContentStyleData(const TGridColumnsHost* iHost, int iDataSetRow, const TGridColumn* iColumn, int iRole)
{
    if (!iHost->OnGetContentStyle || iDataSetRow < 0)
        return {};
    TGridContentStyle style;
    // The handler runs again for each role asked for, so one painted cell can call it several
    // times; it should be quick and give the same answer each time.
    iHost->OnGetContentStyle(iDataSetRow, iColumn, style);
    if (iRole == Qt::BackgroundRole)
        return style.Color.isValid() ? QVariant(style.Color) : QVariant();
    if (iRole == Qt::ForegroundRole)
        return style.TextColor.isValid() ? QVariant(style.TextColor) : QVariant();
    // A font is returned only when the handler asks for bold or strike-out, so other cells keep
    // the view's own. The returned font starts from the application's font, not the view's.
    if (iRole != Qt::FontRole || (!style.Bold && !style.StrikeOut))
        return {};
    QFont f = QApplication::font();
    f.setBold(style.Bold);
    f.setStrikeOut(style.StrikeOut);
    return f;
}

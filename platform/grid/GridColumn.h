#pragma once
// The columns of the grid views and tree lists. A column is a component of
// its view (its object name is the design name, "Grid1ViewADRNUM"), bound to
// a dataset field by name or unbound, and carries what the user can arrange:
// position, width, visibility, sorting and grouping. The views own their
// columns through TGridColumnsHost and apply changes when told.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/ib/IBExact.h"

class QModelIndex;
class QPixmap;
class TDataSet;
class TField;
class TGridColumnsHost;

enum class TGridSortOrder { None = 0, Ascending = 1, Descending = 2 };

// What the cells of a column hold and how they are edited in place.
enum class TGridColumnKind {
    Text,          // the field's own editor
    CheckBox,      // ValueChecked / ValueUnchecked, toggled by click or space
    ImageComboBox, // a value from Items, shown by its description
    SpinEdit,      // a number between SpinMin and SpinMax (with its decimals in a decimal column)
    Memo,          // several lines of text
    RichText,      // a rich-text memo (RTF), shown as its plain text, not edited in the cell
    ComboBox,      // a text typed or chosen from the descriptions of Items
    ButtonEdit,    // a text with Buttons at its right edge while it is edited
    Buttons        // push buttons in every data cell, side by side (an unbound column)
};

// A button of a ButtonEdit column: its hint and picture (a QStyle standard
// pixmap number; -1 none). A click stores the edited text first, ends the
// edit and then calls the column's OnButtonClick with the button's index.
// A button of a Buttons column shows its caption, the default one drawn as
// such; a click (press and release on it) makes its row the current one and
// then calls OnButtonClick with the button's index.
struct TGridEditButton {
    QString Hint;
    int StandardPixmap = -1;
    QString Caption;
    bool Default = false;
};

// One item of a picture combo column.
struct TGridImageItem {
    QVariant Value;
    QString Description;
    int ImageIndex = -1;
};

// A caption over a run of columns of a banded table view or a tree list.
struct TGridBand {
    QString Caption;
    bool Visible = true;
    // Left out of the column chooser's list of bands.
    bool Hidden = false;
    // The band's width in pixels; 0: the sum of its visible columns.
    int Width = 0;
    // The band stays at the left edge while the other columns scroll
    // (fixed bands come first).
    bool Fixed = false;
};

class TGridColumn : public QObject {
    Q_OBJECT
public:
    TGridColumn(TGridColumnsHost* host, QObject* owner, const QString& name, const QString& fieldName);

    // The component name ("Grid1ViewADRNUM").
    QString Name() const { return objectName(); }
    TGridColumnsHost* Host() const { return m_host; }
    // The position among the view's columns (the display order).
    int Index() const;
    // The bound field of the host's dataset, or null.
    TField* Field() const;

    QString FieldName;
    QString Caption; // empty: the field's display label
    // Pixels, as designed or set by the user; a column left at the default
    // is shown at least as wide as its caption.
    static constexpr int DefaultWidth = 100;
    int Width = DefaultWidth;
    bool Visible = true;
    int GroupIndex = -1; // position among the grouped columns; -1 not grouped
    TGridSortOrder SortOrder = TGridSortOrder::None;
    int SortIndex = -1;   // position among the sorted columns
    bool Editing = true;  // the column's own editing option
    bool Grouping = true; // the user may group by the column
    int BandIndex = 0;    // banded table views and tree lists: the band the column sits in
    int BandRowIndex = 0; // banded table views: the row inside the band
    int LineCount = 1;    // banded table views: the lines the column spans
    TGridColumnKind Kind = TGridColumnKind::Text;
    QVariant ValueChecked = QStringLiteral("T");
    QVariant ValueUnchecked = QStringLiteral("F");
    QString DisplayChecked; // texts of a check box column ("ja" / "nein")
    QString DisplayUnchecked;
    QList<TGridImageItem> Items;
    // Picture combo columns: the cells show the item's description beside
    // its picture; without, the picture alone (printouts, exports, the
    // record viewer and screen readers still name the item).
    bool ShowDescriptions = true;
    QList<TGridEditButton> Buttons;
    std::function<void(int button)> OnButtonClick;
    // ButtonEdit: the text is not typed, only set through the buttons.
    bool ButtonTextReadOnly = false;
    // The pictures the items' ImageIndex points into (picture combo columns); null: none.
    const QList<QPixmap>* Images = nullptr;
    int SpinMin = 0;
    int SpinMax = 0; // SpinMin = SpinMax: no limits
    // The range holds for the arrows only: a number typed outside it (a
    // sign included) reaches the field as typed, for the record's checks to
    // refuse, instead of being cut to the range without a word.
    bool SpinRangeForArrowsOnly = false;
    int SpinIncrement = 1;
    int SpinLargeIncrement = 10;
    int Painting = -1;           // cell painting (TCellPainting) or -1
    Qt::Alignment Alignment;     // the cells' alignment; none: the field's
    bool ChartDataGroup = false; // chart views: categories instead of a series

    // The caption shown: Caption, else the field's display label, else the name.
    QString ShownCaption() const;
    // Whether a value counts as ticked (compared as text, any letter case).
    bool IsChecked(const QVariant& value) const;
    // The description of the picture combo item with the value; empty when none.
    QString ItemDescription(const QVariant& value) const;
    // The text a cell shows for a value: the check box texts, the picture
    // combo description, the plain text of a rich text, else the field's display text (or the value as text);
    // then OnGetDisplayText when set.
    QString DisplayTextOf(const QVariant& value) const;
    // Changes the text a cell shows (also for no value: the text is then
    // empty); the value still sorts and groups.
    std::function<QString(const QVariant& value, const QString& text)> OnGetDisplayText;
    // What a screen reader reads for a cell whose value stands for more than
    // it shows (a sign painted as a traffic light: its meaning); an empty
    // text leaves the cell to be read as shown.
    std::function<QString(const QVariant& value)> OnGetAccessibleText;
    // Whether the cells show DisplayTextOf rather than the field's own text.
    bool HasOwnDisplayText() const;
    // Whether the cells show a yes/no value: a check box column or one
    // painted as a check box.
    bool IsYesNo() const;
    // The text that stands for a cell where no picture is drawn (printouts,
    // exports, the record viewer): a yes/no value as the check box texts
    // ("ja" / "nein" where the column has none), else DisplayTextOf; empty
    // for no value.
    QString ReadableText(const QVariant& value) const;

    // Tells the view that the column changed.
    void Changed();

private:
    QString KindDisplayTextOf(const QVariant& value) const;
    TGridColumnsHost* m_host;
};

// The flags of a bound cell of a column: the source's, made editable only
// where the view and the column allow editing; a check box is toggled, not
// edited. Shared by the grid's and the tree list's models.
Qt::ItemFlags ColumnCellFlags(Qt::ItemFlags sourceFlags, const TGridColumn* column, bool viewEditing);
// Whether the user changes the column's cells in place where its view
// edits: the column is open for editing and shows a data field the record
// lets change, in the cell (a check box counts; buttons and rich text,
// edited elsewhere, do not). The row's own lock (a day before the lock
// date) is the record's.
bool ColumnTakesInput(const TGridColumn* column);
// Whether the cell's editor is a pop-up (a note, a date, a list): moving
// onto such a cell by Enter or Tab focuses it without opening the editor;
// typing or a click opens it.
bool ColumnEditsInPopup(const TGridColumn* column);
// The text of a view's cell in printouts, exports and the record viewer:
// the column's ReadableText of the cell's value where the column shows its
// own text or a yes/no value, else `shown` (the text the view displays).
QString ColumnReadableText(const TGridColumn* column, const QModelIndex& index, const QString& shown);
// The horizontal header caption of a column, for the display role only;
// screen readers read the caption a user knows the column by (the
// accessible text), and a hidden column that has none for users (the
// window's own key, "NAME (invisible)") as "Ausgeblendete Spalte", never
// by the name of its field.
QVariant ColumnHeaderData(const TGridColumn* column, Qt::Orientation orientation, int role);
// The text that stands for a cell's value where the cell shows none or
// shows less than it means: the column's OnGetAccessibleText, else a
// picture combo's item description where the combo shows none; empty where
// the cell's text says it already.
QString ColumnAccessibleText(const TGridColumn* column, const QVariant& value);

// What a summary of a table view computes.
enum class TGridSummaryKind {
    Count, // the number of records
    Sum,   // the sum of the column's values
    Min,   // the smallest of the column's values
    Max    // the largest of the column's values
};

// Where a group summary stands: behind the caption of the group row, or
// under its column in the group's footer (shown while the group is
// expanded, after its last record).
enum class TGridSummaryPosition { GroupRow, GroupFooter };

// A summary of a table view: in the footer under the column of FieldName,
// or in a group (then over the group's records) at its Position.
struct TGridSummaryItem {
    QString FieldName;
    TGridSummaryKind Kind = TGridSummaryKind::Count;
    QString Format; // a number format, e.g. "Anzahl: #,###,##0"
    TGridSummaryPosition Position = TGridSummaryPosition::GroupRow;
};

// The text of a summary value in the item's format; with moreThan the value
// is a lower bound: "Anzahl: > 10.000".
QString SummaryText(const TGridSummaryItem& item, double value, bool moreThan = false);

// An exact number (a sum past 64 bits too): its text in the item's format, rounded once, half to even.
QString SummaryText(const TGridSummaryItem& item, const IBWideScaled& value);

// Computes one summary over values given one by one (the records of a
// footer or a group): counts the records, and sums or compares the values
// of a field. Amounts (IBScaled) and whole numbers are added exactly, in
// 128 bits, so that a sum of amounts never overflows and never passes
// through floating point; a floating-point value makes the sum one of
// doubles.
class TGridSummary {
public:
    explicit TGridSummary(TGridSummaryKind kind) : m_kind(kind) {}
    // One record and its value (null values count as records, not values).
    void Add(const QVariant& value);
    // The result in the item's format; empty for a sum, minimum or maximum
    // without any value.
    QString Text(const TGridSummaryItem& item, bool moreThan = false) const;
    qint64 Count() const { return m_count; }

private:
    TGridSummaryKind m_kind;
    qint64 m_count = 0;
    bool m_any = false;
    bool m_floating = false;
    IBWideScaled m_sum;
    double m_floatSum = 0;
    QVariant m_extreme;
};

// The look of a data row's cell that a window sets: background, text colour,
// bold; an invalid colour keeps the view's own.
struct TGridContentStyle {
    QColor Color;
    QColor TextColor;
    bool Bold = false;
    bool StrikeOut = false;
};
using TGridContentStyleEvent =
    std::function<void(int iDataSetRow, const TGridColumn* iColumn, TGridContentStyle& oStyle)>;

// The background, text colour or font (role) of a data cell as the host's
// OnGetContentStyle gives it; none without a handler or a style for the role.
QVariant ContentStyleData(const TGridColumnsHost* iHost, int iDataSetRow, const TGridColumn* iColumn, int iRole);

class TGridColumnsHost {
public:
    TGridColumnsHost() = default;
    TGridColumnsHost(const TGridColumnsHost&) = delete;
    TGridColumnsHost& operator=(const TGridColumnsHost&) = delete;
    virtual ~TGridColumnsHost();

    const QList<TGridColumn*>& Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    TGridColumn* Column(int index) const { return m_columns.value(index, nullptr); }
    TGridColumn* ColumnByName(const QString& name) const;
    TGridColumn* ColumnByFieldName(const QString& fieldName) const;
    TGridColumn* CreateColumn(const QString& name, const QString& fieldName = QString());
    void DeleteColumn(TGridColumn* column);
    void MoveColumn(TGridColumn* column, int newIndex);
    // One column per visible field of the dataset, named view name + field name.
    void CreateAllColumns();

    // Changes between the two reach the view once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // Grouped columns by GroupIndex; sorted columns by SortIndex (grouped
    // ones left out).
    QList<TGridColumn*> GroupedColumns() const;
    QList<TGridColumn*> SortedColumns() const;
    // Groups by the column at the given group position (-1 ungroups) and
    // renumbers the grouped columns.
    void SetGroupIndex(TGridColumn* column, int groupIndex);
    // Sorts by the column; with add the other sorted columns stay.
    void SetSortOrder(TGridColumn* column, TGridSortOrder order, bool add = false);

    // Asked for the look of every data cell (the row's values are read from
    // the dataset by RowValue); none when not set.
    TGridContentStyleEvent OnGetContentStyle;
    // Told after the view took over a change of its columns (fields, order,
    // visibility, sorting, grouping); none when not set.
    std::function<void()> OnColumnsChanged;

    // The dataset whose fields the columns show (may be null).
    virtual TDataSet* ColumnDataSet() const = 0;
    // The object the columns belong to (the view or tree list).
    virtual QObject* ColumnOwner() = 0;

    // Applies the columns again (after fields of columns were changed
    // directly); inside BeginUpdate/EndUpdate it waits for the end.
    void NotifyColumnsChanged();

protected:
    // The view takes over the columns' current settings.
    virtual void ColumnsChanged() = 0;

private:
    QList<TGridColumn*> m_columns;
    int m_updateCount = 0;
    bool m_pending = false;
};

// The order of two cell values for sorting and grouping: empty values
// first, numbers by value, texts in the locale's order without regard to
// letter case, dates and times in time order.
int CompareCellValues(const QVariant& a, const QVariant& b);

// The column captions from the display labels of the dataset's fields; the
// texts of check box columns with 'T'/'F' or boolean values become the
// translated "ja" and "nein". Unbound columns, and columns whose field the
// dataset gets only when it opens, keep theirs.
void SetColumnCaptions(TGridColumnsHost* host);

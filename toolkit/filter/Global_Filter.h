#pragma once
// Filter items and the filter panel of the list windows.
//
// A filter item is a long-lived object of one of nine kinds (values from a
// code list, conditions on attribute fields, marker bits, one date with a
// comparison, a date range, a number with a comparison, a text pattern, a
// yes/no choice, one address). It holds its configuration, the values the
// user chose and what follows from them: four SQL condition fragments and a
// display text. The items are made once at start-up (Global_FilterItems)
// and shared by every window that offers them; their values live in the
// settings store (Global_FilterRegistry, which also rebuilds the fragments).
//
// A fragment is empty or begins with a blank and "and", so that a window can
// append any number of them to a condition that begins with MANDATFilter.
// Query names the filtered column bare, QueryA/QueryB/QueryC put the table
// alias "A.", "B." or "C." before it. Texts and dates enter a fragment only
// as literals of the one quoting helper (IBQuotedStr, IBDateLiteral), numbers
// only as the program writes them after reading them as numbers; column
// names and operators come from the item's configuration or from fixed
// lists, never from stored text. Dates in display texts and in the settings
// are in the user's short date format with four-digit years.
//
// The filter panel (TFilter) of a list window is a small grid over a memory
// table: one row per item with its caption and a value cell whose button
// opens the value dialog of the item's kind. TGlobal_Filter_Form builds,
// updates, resets and frees these panels.
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class QWidget;
class TDataSet;
class TDataSetModel;
class TDataSource;
class TMemTable;

// --- the items ---------------------------------------------------------------

enum class TFilterKind { Table, Attribute, Marker, Date, DateArray, Number, Text, YesNo, Address };

// What every item has. The kinds are told apart by Kind() (FilterAs below).
class TFilterItem {
public:
    virtual ~TFilterItem() = default;
    TFilterKind Kind() const { return m_kind; }
    // The class name of the kind ("TTableFilter"), as the panel shows it.
    QString ClassName() const;
    // LongOutput of table, attribute and marker items, Output of the others.
    QString DisplayText() const;

    QString Name;    // key of the item: settings key, report row, panel row
    QString Caption; // translated caption
    QString Query, QueryA, QueryB, QueryC;

protected:
    explicit TFilterItem(TFilterKind kind) : m_kind(kind) {}

private:
    TFilterKind m_kind;
};

// The item as its kind, or null when it is of another kind.
template <class T> T* FilterAs(TFilterItem* item)
{
    return item && item->Kind() == T::StaticKind ? static_cast<T*>(item) : nullptr;
}
template <class T> const T* FilterAs(const TFilterItem* item)
{
    return item && item->Kind() == T::StaticKind ? static_cast<const T*>(item) : nullptr;
}

// Values from a code list. The text "<null>" among the values stands for the
// records whose column is empty.
class TTableFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Table;
    TTableFilter() : TFilterItem(StaticKind) {}

    QString AllCaption;  // shown in parentheses for a multi-choice item with nothing chosen
    QString NumberField; // code column of the list; the filtered column unless QueryField is set
    QString TextField;   // text column of the list
    QString GroupField;  // group column of the list (the value dialog shows it)
    QString QueryField;  // the filtered column when it differs from NumberField
    QPointer<TDataSet> DataSet;     // the value list of the value dialog
    QPointer<TDataSet> TextDataSet; // where the texts of chosen codes are looked up
    bool IsMulti = false;
    bool NumIsVisible = true; // the value dialog shows the code column
    bool NumIsInteger = true; // codes are whole numbers (no apostrophes in SQL)
    bool HasNull = false;     // the dialog offers "<Ohne Eintrag>"
    bool DoUpdate = false;    // the list is reopened before the dialog reads it
    bool DoCheck = false;     // stored values are checked against the list when loaded
    bool DoFormat = false;    // display texts show text and code
    int ValuesCount = 0;
    QStringList Values;       // chosen codes in the order chosen
    QStringList ValuesFormat; // display text of each chosen value
    QString LongOutput;
};

// One condition on an attribute field: Field is a six-character column of
// the value table ("DC_001"), Operator one of "=", "<>", ">=", "<=",
// "=[AND]=", "=[OR]=".
struct TAttributeFilterValues {
    QString Field;
    QString Operator;
    QString Value;
};

// Conditions on the user-defined attribute fields of addresses or contacts.
class TAttributeFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Attribute;
    TAttributeFilter() : TFilterItem(StaticKind) {}

    QString ValueTable; // one row of attribute values per record ("T_AT00001")
    QString FieldTable; // field definitions ("T_AT00002")
    QString KeyField;   // links value rows to the list's records ("ADRNUM")
    QString RefType;    // record kind of the definitions ("ADR")
    int ValuesCount = 0;
    QList<TAttributeFilterValues> Values;
    QString LongOutput;
};

// One marker condition: the list's marker column and the chosen flags as a
// decimal integer (bit k is flag k+1).
struct TMarkerFilterValues {
    QString Field;
    QString Value;
};

// Bit-flag markers with user-defined captions.
class TMarkerFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Marker;
    TMarkerFilter() : TFilterItem(StaticKind) {}

    QString MarkerTable; // marker definitions
    QString MarkerType;  // the definitions' type code
    int ValuesCount = 0;
    QList<TMarkerFilterValues> Values;
    QString LongOutput;
};

// One date with a comparison. An invalid date or one of the year 1900 or
// earlier is the empty date.
class TDateFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Date;
    TDateFilter() : TFilterItem(StaticKind) {}

    QString DateField;
    QString Operator;          // "=", ">", "<", ">=", "<=", "<>" or empty
    bool AllowNull = false;    // the empty date sets no condition (else it becomes today)
    bool ShowOperator = false; // the dialog offers the operator; the stored value carries it
    bool ShowClear = false;    // the dialog offers the clear button
    QDate ValueDate;
    QString Output;
};

// A date range.
class TDateArrayFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::DateArray;
    TDateArrayFilter() : TFilterItem(StaticKind) {}

    QString DateField;
    bool AllowNull = false; // a missing bound leaves that side open (else bounds are filled in)
    QDate ValueStart;
    QDate ValueEnd;
    QString Output;
};

// A whole number with a comparison; 0 sets no condition.
class TNumberFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Number;
    TNumberFilter() : TFilterItem(StaticKind) {}

    QString NumberField;
    QString Operator; // SQL comparison or empty
    int DefaultValue = 0;
    int MinValue = 0; // 0: no lower bound
    int MaxValue = 0; // 0: no upper bound
    int SmallInc = 0; // 0: the dialog's standard increment
    int LargeInc = 0;
    int ValueNumber = 0;
    QString Output;
};

// A text pattern ("%" makes it a like comparison), compared in upper case.
class TTextFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Text;
    TTextFilter() : TFilterItem(StaticKind) {}

    QString TextField;
    QString ValueText;
    QString Output;
};

// A yes/no choice.
class TYesNoFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::YesNo;
    TYesNoFilter() : TFilterItem(StaticKind) {}

    QString KeyField;
    QString YesValue;
    QString NoValue;
    QString DefaultValue; // when nothing is stored, and on reset
    QString Value;
    QString Output;
};

// One address by customer number or by part of its name.
class TAddressFilter : public TFilterItem {
public:
    static constexpr TFilterKind StaticKind = TFilterKind::Address;
    TAddressFilter() : TFilterItem(StaticKind) {}

    QString ValueNumber;
    QString ValueName;
    QString ActiveField; // "Number": the number is the criterion; else the name
    QString Output;
};

// --- dates of the filters ------------------------------------------------------

// The date written where a date is empty: 1 January 1900.
QDate EmptyFilterDate();
// True for an invalid date and for one of the year 1900 or earlier.
bool IsEmptyFilterDate(const QDate& date);
// The date in the user's short date format with a four-digit year
// (01.03.2009 on a German system); the empty date as 1 January 1900.
QString FilterDateText(const QDate& date);
// A date in the user's short date format; a text that is no date gives the
// empty date (an invalid date).
QDate FilterTextToDate(const QString& text);
// The condition of a date range item's values on iColumn (with its alias):
// " and (<column> between <start> and <end>)", ">=" or "<=" with one bound,
// empty without either. The item's own fragments are this on its column.
QString DateArrayCondition(const TDateArrayFilter* iItem, const QString& iColumn);

// --- the panel -----------------------------------------------------------------

// The filter panel of one list window. The Qt view is grid and table view in
// one ("GridFilter"); its model ("GridFilterView") shows the memory table.
struct TFilter {
    QTableView* cxGrid = nullptr;
    TDataSetModel* cxView = nullptr;
    // Fields "FilterData" (the table itself), "FilterObject" (the row's item),
    // "FilterName", "FilterClass", "FilterCaption", "FilterValue". The list
    // window sets its FilterAfterPost as the table's AfterPost.
    TMemTable* dxMemData = nullptr;
    TDataSource* dxDataSource = nullptr;
    QWidget* WinControl = nullptr; // the host, as a rule the window's PanelFilter
    QList<TFilterItem*> FilterItems;
};

// The stored values of a panel's items at one moment (those a list was
// loaded with): per item's section, the values by name.
struct TFilterValues {
    QHash<QString, QVariantMap> Sections;
};

// The value dialog of a kind: shows the dialog for the item modally; on OK it
// stores the values (which rebuilds the item) and sets LastDialogResult to 0.
using TFilterValueDialog = std::function<void(TFilterItem* iFilterItem)>;
// Registers the value dialog of a kind (the toolkit's registration does it
// for every kind); a kind without one is a fault of the program
// (Services::NotInstalled).
void RegisterFilterValueDialog(TFilterKind kind, TFilterValueDialog dialog);

class TGlobal_Filter_Form : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupFilter READ PopupFilterObject)
public:
    explicit TGlobal_Filter_Form(QObject* parent = nullptr);
    ~TGlobal_Filter_Form() override;

    // "Filter ausblenden", "Filter zurücksetzen".
    QMenu* PopupFilter = nullptr;
    QAction* PopupCheckFilter = nullptr;
    QAction* PopupResetFilter = nullptr;
    QObject* PopupFilterObject() const;

    // Builds a panel for the items in iWinControl, with the popup menu.
    void CreateFilter(TFilter*& iFilter, QWidget* iWinControl, const QList<TFilterItem*>& iFilterItems);
    // The same; iPopup attaches the popup menu. Every item's stored values
    // are loaded; the change hook is not set yet, so nothing is reloaded.
    void CreateFilter(TFilter*& iFilter, QWidget* iWinControl, bool iPopup, const QList<TFilterItem*>& iFilterItems);
    // Frees the panel (the items stay) and sets iFilter to null.
    void DestroyFilter(TFilter*& iFilter);
    // Rewrites every row's value from its item with the change hook
    // suspended; with iDoUpdate the hook is then called once.
    void UpdateFilter(TFilter* iFilter, bool iDoUpdate = true);
    // Resets and stores every item of the panel, then UpdateFilter.
    void ResetFilter(TFilter* iFilter);
    // A line break, caption, " = " and value for each row.
    QString GetFilterTitle(TFilter* iFilter);
    // The stored values of the panel's items now.
    TFilterValues FilterValues(const TFilter* iFilter) const;
    // Puts back the values an item stored at that moment where it stores
    // others now (a change given up): the item is loaded from them again and
    // its row shows them; the change hook is not called. True when an item
    // was put back.
    bool RestoreFilterValues(TFilter* iFilter, const TFilterValues& iValues);

    // The value button of the focused row of the panel's grid.
    void GridButtonClick(QTableView* iGrid);
    void PopupCheckFilterClick();
    void PopupResetFilterClick();

    // The panel shown by a grid, or null.
    TFilter* FilterOfGrid(const QTableView* iGrid) const;
    // The grid on which the popup menu was opened last.
    QTableView* PopupGrid() const;
    void SetPopupGrid(QTableView* iGrid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<const QTableView*, TFilter*> m_panels;
    QPointer<QObject> m_popupGrid;
};

extern TGlobal_Filter_Form* Global_Filter_Form;

// The item's values as after a reset: nothing chosen, no condition, the
// empty date, the default value; an address item keeps its values.
void ResetFilterItem(TFilterItem* iFilterItem);

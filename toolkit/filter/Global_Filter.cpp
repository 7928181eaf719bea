/*
 * Shows a list of filter items as a grid with one row per item, lets a dialog registered for the
 * item's kind change its value, and reports changes through the table's AfterPost hook.
 * CreateFilter builds table, model, grid and rows and enters the grid in m_panels, through which
 * clicks, keys and the popup menu find their TFilter again. The items hold the values and the
 * table only their text, so a changed item needs its row rewritten afterwards. Values are loaded
 * from the registry on creation and saved there on reset.
 */
#include "toolkit/filter/Global_Filter.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "core/services/Services.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/SqlText.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

TGlobal_Filter_Form* Global_Filter_Form = nullptr;

// --- items ------------------------------------------------------------------------

QString TFilterItem::ClassName() const
{
    // Indexed by the number of the kind, so the order has to follow TFilterKind. A new kind needs
    // its entry at the same position, or the access below runs past the end.
    static const char* const names[] = {"TTableFilter",      "TAttributeFilter", "TMarkerFilter",
                                        "TDateFilter",       "TDateArrayFilter", "TNumberFilter",
                                        "TTextFilter",       "TYesNoFilter",     "TAddressFilter"};
    return QLatin1String(names[int(m_kind)]);
}

QString TFilterItem::DisplayText() const
{
    // The three kinds that hold a list of values show LongOutput, the others Output. A new kind
    // needs a case here, or its row shows an empty text.
    switch (m_kind) {
    case TFilterKind::Table: return FilterAs<TTableFilter>(this)->LongOutput;
    case TFilterKind::Attribute: return FilterAs<TAttributeFilter>(this)->LongOutput;
    case TFilterKind::Marker: return FilterAs<TMarkerFilter>(this)->LongOutput;
    case TFilterKind::Date: return FilterAs<TDateFilter>(this)->Output;
    case TFilterKind::DateArray: return FilterAs<TDateArrayFilter>(this)->Output;
    case TFilterKind::Number: return FilterAs<TNumberFilter>(this)->Output;
    case TFilterKind::Text: return FilterAs<TTextFilter>(this)->Output;
    case TFilterKind::YesNo: return FilterAs<TYesNoFilter>(this)->Output;
    case TFilterKind::Address: return FilterAs<TAddressFilter>(this)->Output;
    }
    return QString();
}

// FilterAs yields null for an item of another kind, so just the branch of the item's own kind
// runs. Address items have no branch and keep their content. Only the item in memory changes;
// ResetFilter also saves it and refreshes the row.
void ResetFilterItem(TFilterItem* iFilterItem)
{
    if (auto* f = FilterAs<TTableFilter>(iFilterItem)) {
        f->Values.clear();
        // The count is stored apart from the list, so both have to be cleared together.
        f->ValuesCount = 0;
    } else if (auto* f = FilterAs<TAttributeFilter>(iFilterItem)) {
        f->Values.clear();
        f->ValuesCount = 0;
    } else if (auto* f = FilterAs<TMarkerFilter>(iFilterItem)) {
        f->Values.clear();
        f->ValuesCount = 0;
    } else if (auto* f = FilterAs<TDateFilter>(iFilterItem)) {
        // A null date is what IsEmptyFilterDate takes as "not set".
        f->ValueDate = QDate();
    } else if (auto* f = FilterAs<TDateArrayFilter>(iFilterItem)) {
        f->ValueStart = QDate();
        f->ValueEnd = QDate();
    } else if (auto* f = FilterAs<TNumberFilter>(iFilterItem)) {
        // Numbers and yes/no items go back to their own default, which need not be zero or "no".
        f->ValueNumber = f->DefaultValue;
    } else if (auto* f = FilterAs<TYesNoFilter>(iFilterItem)) {
        f->Value = f->DefaultValue;
    } else if (auto* f = FilterAs<TTextFilter>(iFilterItem)) {
        f->ValueText.clear();
    }
}

// --- dates --------------------------------------------------------------------------

QDate EmptyFilterDate() { return QDate(1900, 1, 1); }

// The whole year 1900 counts as empty, not just its first day: 31 December 1900 is empty, 1
// January 1901 is the first usable date.
bool IsEmptyFilterDate(const QDate& date) { return !date.isValid() || date.year() <= 1900; }

QString FilterDateText(const QDate& date)
{
    // The locale's short form with every run of year letters made four long,
    // so that a stored date never depends on a century window.
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QString format;
    // The loop has no step of its own: the year branch consumes a whole run of letters, the other
    // branch one character. "dd.MM.yy" becomes "dd.MM.yyyy", and a format with four letters stays
    // as it is.
    for (qsizetype i = 0; i < shortFormat.size();) {
        if (shortFormat.at(i) == QLatin1Char('y')) {
            while (i < shortFormat.size() && shortFormat.at(i) == QLatin1Char('y'))
                ++i;
            format += QStringLiteral("yyyy");
        } else {
            format += shortFormat.at(i++);
        }
    }
    // An empty date is written as 1 January 1900; FilterTextToDate turns that text back into a
    // null date.
    return QLocale().toString(IsEmptyFilterDate(date) ? EmptyFilterDate() : date, format);
}

QDate FilterTextToDate(const QString& text)
{
    const QDate date = TextToDate(text);
    // Unusable dates and those up to 1900 both come back as a null QDate, so callers need to test
    // one case only.
    return IsEmptyFilterDate(date) ? QDate() : date;
}

// Gives a fragment starting with " and ", to be appended to an existing condition. With neither
// date set it is empty and the query stays unrestricted; with one date it is open at the other
// side. The column is inserted as it stands.
QString DateArrayCondition(const TDateArrayFilter* iItem, const QString& iColumn)
{
    const bool startMissing = IsEmptyFilterDate(iItem->ValueStart);
    const bool endMissing = IsEmptyFilterDate(iItem->ValueEnd);
    if (startMissing && endMissing)
        return QString();
    if (endMissing)
        return QStringLiteral(" and (%1 >= %2)").arg(iColumn, IBDateLiteral(iItem->ValueStart));
    if (startMissing)
        return QStringLiteral(" and (%1 <= %2)").arg(iColumn, IBDateLiteral(iItem->ValueEnd));
    // Both bounds belong to the range. A start later than the end matches no row.
    return QStringLiteral(" and (%1 between %2 and %3)")
        .arg(iColumn, IBDateLiteral(iItem->ValueStart), IBDateLiteral(iItem->ValueEnd));
}

// --- value dialogs ----------------------------------------------------------------

namespace {

QHash<int, TFilterValueDialog>& ValueDialogs()
{
    // Created at the first call, so a registration can come from the start-up code of another
    // source file, whatever the order of initialisation.
    static QHash<int, TFilterValueDialog> dialogs;
    return dialogs;
}

// The position of "FilterValue" in the SetColumns list of CreateFilter, counted from 0. Changing
// that list means changing this number.
constexpr int ValueColumn = 5; // "FilterValue"
constexpr int ButtonWidth = 18;

// The value cell: read-only text with a button always shown at its right.
class TFilterValueDelegate : public QStyledItemDelegate {
public:
    TFilterValueDelegate(QTableView* grid, std::function<void()> onClick)
        : QStyledItemDelegate(grid), m_grid(grid), m_onClick(std::move(onClick))
    {
    }

    static QRect ButtonRect(const QRect& cell)
    {
        // QRect::right() is the last pixel inside the cell, hence the + 1. A cell from 100 to 299
        // gets a button from 282 to 299, which is 18 wide.
        return QRect(cell.right() - ButtonWidth + 1, cell.top(), ButtonWidth, cell.height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem text(option);
        // In the same example the text ends at 281, so long values are cut before the button and
        // not drawn under it.
        text.rect.setRight(text.rect.right() - ButtonWidth);
        QStyledItemDelegate::paint(painter, text, index);
        // The button is only painted, so the rows need no widgets of their own; its clicks are
        // recognised in editorEvent with the same ButtonRect.
        QStyleOptionButton button;
        button.rect = ButtonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle* style = m_grid->style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // The view hands mouse events to the delegate even with edit triggers switched off, which
        // is what makes the painted button work.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && ButtonRect(option.rect).contains(mouse->position().toPoint())) {
                // The clicked row has to become current first, because GridButtonClick takes the
                // row from the grid's current index.
                m_grid->setCurrentIndex(index);
                m_onClick();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    QTableView* m_grid;
    std::function<void()> m_onClick;
};

// A row's item: the reference held in "FilterObject", taken only when it is
// one of the panel's items.
TFilterItem* ItemOfRow(const TFilter* filter)
{
    // The number is compared with the addresses of the panel's items and not turned back into a
    // pointer, so a stale reference gives nullptr and no access to freed memory.
    const qlonglong ref = filter->dxMemData->FieldByName(QStringLiteral("FilterObject"))->AsLargeInt();
    for (TFilterItem* item : filter->FilterItems)
        if (qlonglong(reinterpret_cast<quintptr>(item)) == ref)
            return item;
    return nullptr;
}

void SetRowValue(TMemTable* table, const QString& text)
{
    // 500 is the size of the "FilterValue" field in CreateFilter. The callers put the row into
    // edit state before and post it afterwards.
    table->FieldByName(QStringLiteral("FilterValue"))->SetValue(CutString(text, 500));
}

// Restores the change hook, the current row and the controls of a panel
// table when a loop over its rows ends.
class PanelLoop {
public:
    // The record number is taken before the caller's loop moves the cursor. Loops that post rows
    // pass suspendHook, so that the hook does not run once per row.
    PanelLoop(TMemTable* table, bool suspendHook) : m_table(table), m_recNo(table->RecNo())
    {
        if (suspendHook) {
            m_hook = std::move(table->AfterPost);
            // A moved-from object may still hold something, so the hook is cleared expressly.
            table->AfterPost = nullptr;
            m_restoreHook = true;
        }
        table->DisableControls();
    }
    // Runs on an exception too, so the panel is not left with disabled controls or without its
    // hook. The hook returns last, after the row has been restored.
    ~PanelLoop()
    {
        // Without a row at the start, or with the table closed meanwhile, there is no position to
        // go back to.
        if (m_recNo > 0 && m_table->Active())
            m_table->SetRecNo(m_recNo);
        m_table->EnableControls();
        if (m_restoreHook)
            m_table->AfterPost = std::move(m_hook);
    }
    // A copy would enable the controls and restore the hook a second time.
    PanelLoop(const PanelLoop&) = delete;
    PanelLoop& operator=(const PanelLoop&) = delete;

private:
    TMemTable* m_table;
    int m_recNo;
    TDataSet::Event m_hook;
    bool m_restoreHook = false;
};

// The values an item stores, by name.
QVariantMap StoredValues(QSettings& reg, const TFilterItem* item)
{
    QVariantMap values;
    // Inside the group allKeys() gives names relative to it. The group has to be ended again,
    // since the callers use the same settings object for the next item.
    reg.beginGroup(RegistryGroup(TGlobal_FilterRegistry_Form::FilterSection(item)));
    for (const QString& name : reg.allKeys())
        values.insert(name, reg.value(name));
    reg.endGroup();
    return values;
}

TGlobal_FilterRegistry_Form* FilterRegistry()
{
    // Created when first needed and owned by the application object, which therefore has to exist
    // already.
    if (!Global_FilterRegistry_Form)
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(qApp);
    return Global_FilterRegistry_Form;
}

// A plain container: what "Filter ausblenden" may hide.
bool IsPanel(const QWidget* w)
{
    // Comparing meta-objects asks for exactly QWidget or QFrame, where a cast would accept every
    // derived widget as well. Windows are ruled out so that the menu command cannot hide a whole
    // form.
    return w && !w->isWindow()
        && (w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject);
}

} // namespace

void RegisterFilterValueDialog(TFilterKind kind, TFilterValueDialog dialog)
{
    // Registering a kind again replaces its earlier dialog.
    ValueDialogs().insert(int(kind), std::move(dialog));
}

// --- the module ---------------------------------------------------------------------

TGlobal_Filter_Form::TGlobal_Filter_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Filter_Form"));
    // The module is no widget and cannot be the menu's parent, so the destructor deletes the menu.
    PopupFilter = new QMenu();
    PopupFilter->setObjectName(QStringLiteral("PopupFilter"));
    PopupCheckFilter = PopupFilter->addAction(TranslateText(QStringLiteral("Filter ausblenden")));
    PopupCheckFilter->setObjectName(QStringLiteral("PopupCheckFilter"));
    PopupResetFilter = PopupFilter->addAction(TranslateText(QStringLiteral("Filter zurücksetzen")));
    PopupResetFilter->setObjectName(QStringLiteral("PopupResetFilter"));
    connect(PopupCheckFilter, &QAction::triggered, this, Guarded(this, &TGlobal_Filter_Form::PopupCheckFilterClick));
    connect(PopupResetFilter, &QAction::triggered, this, Guarded(this, &TGlobal_Filter_Form::PopupResetFilterClick));
}

TGlobal_Filter_Form::~TGlobal_Filter_Form()
{
    delete PopupFilter;
    // The global pointer is cleared only if it points to this instance; another instance stays
    // reachable.
    if (Global_Filter_Form == this)
        Global_Filter_Form = nullptr;
}

QObject* TGlobal_Filter_Form::PopupFilterObject() const { return PopupFilter; }

// Gives nullptr for an unknown grid and for a null one, which the menu and button handlers rely
// on.
TFilter* TGlobal_Filter_Form::FilterOfGrid(const QTableView* iGrid) const { return m_panels.value(iGrid, nullptr); }

QTableView* TGlobal_Filter_Form::PopupGrid() const { return qobject_cast<QTableView*>(m_popupGrid.data()); }

void TGlobal_Filter_Form::SetPopupGrid(QTableView* iGrid) { m_popupGrid = iGrid; }

void TGlobal_Filter_Form::CreateFilter(TFilter*& iFilter, QWidget* iWinControl, const QList<TFilterItem*>& iFilterItems)
{
    CreateFilter(iFilter, iWinControl, true, iFilterItems);
}

// The TFilter belongs to no Qt parent and lives until DestroyFilter. The items are kept as plain
// pointers and read on each refresh, click and reset, so they have to live as long as the panel.
void TGlobal_Filter_Form::CreateFilter(TFilter*& iFilter, QWidget* iWinControl, bool iPopup,
                                       const QList<TFilterItem*>& iFilterItems)
{
    auto* f = new TFilter;
    iFilter = f;
    f->WinControl = iWinControl;

    // The memory table, its rows in item order.
    f->dxMemData = new TMemTable(iWinControl);
    f->dxMemData->setObjectName(QStringLiteral("dxMemData"));
    TMemTable* t = f->dxMemData;
    t->AddField(QStringLiteral("FilterData"), TFieldType::ftLargeint)->Visible = false;
    t->AddField(QStringLiteral("FilterObject"), TFieldType::ftLargeint)->Visible = false;
    t->AddField(QStringLiteral("FilterName"), TFieldType::ftString, 20)->Visible = false;
    t->AddField(QStringLiteral("FilterClass"), TFieldType::ftString, 20)->Visible = false;
    t->AddField(QStringLiteral("FilterCaption"), TFieldType::ftString, 100)->DisplayLabel =
        TranslateText(QStringLiteral("Bezeichnung"));
    t->AddField(QStringLiteral("FilterValue"), TFieldType::ftString, 500)->DisplayLabel =
        TranslateText(QStringLiteral("Filter"));
    t->KeyFields = {QStringLiteral("FilterName")};
    f->dxDataSource = new TDataSource(t, iWinControl);
    f->dxDataSource->setObjectName(QStringLiteral("dxDataSource"));

    // The grid: two visible columns, the value cell with its button.
    auto* grid = new QTableView(iWinControl);
    f->cxGrid = grid;
    grid->setObjectName(QStringLiteral("GridFilter"));
    f->cxView = new TDataSetModel(grid);
    f->cxView->setObjectName(QStringLiteral("GridFilterView"));
    f->cxView->SetColumns({QStringLiteral("FilterData"), QStringLiteral("FilterObject"), QStringLiteral("FilterName"),
                           QStringLiteral("FilterClass"), QStringLiteral("FilterCaption"),
                           QStringLiteral("FilterValue")});
    f->cxView->SetDataSource(f->dxDataSource);
    grid->setModel(f->cxView);
    // ValueColumn - 1 is 4, so columns 0 to 3 are hidden while the caption and the value stay
    // visible.
    for (int c = 0; c < ValueColumn - 1; ++c)
        grid->setColumnHidden(c, true);
    // A view does not own its delegates; this one is freed with the grid, its parent.
    grid->setItemDelegateForColumn(ValueColumn,
                                   new TFilterValueDelegate(grid, [this, grid] { GridButtonClick(grid); }));
    // The text cannot be typed over: a value changes through its dialog only.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSortingEnabled(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setDefaultSectionSize(64);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setVisible(true);
    QPalette palette = grid->palette();
    // The inactive highlight takes the colours of a plain cell, so no cell looks selected while
    // the grid is inactive.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    grid->setPalette(palette);
    grid->installEventFilter(this);
    // The table follows the focused row; the caption cell takes no focus,
    // the value cell of the row does.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
            Guarded([grid, t = QPointer<TMemTable>(t)](const QModelIndex& current) {
        // The current index is invalid when no cell is current, for example after the model has
        // been reset.
        if (!current.isValid())
            return;
        // The comparison avoids moving the table to the row it already has. The QPointer covers a
        // table that is deleted before the grid.
        if (t && t->Active() && t->CurrentRow() != current.row())
            t->SetCurrentRow(current.row());
        // This calls the handler once more, now with the value column, and ends there.
        if (current.column() != ValueColumn)
            grid->setCurrentIndex(current.sibling(current.row(), ValueColumn));
    }));
    if (!iWinControl->layout()) {
        auto* layout = new QVBoxLayout(iWinControl);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    iWinControl->layout()->addWidget(grid);
    TGlobal_Layout_Form::SetFormStyle(grid);
    if (iPopup) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, Guarded([this, grid](const QPoint& pos) {
            // One menu serves all panels and popup() returns at once, so the grid is noted first
            // for the menu handlers that run later.
            m_popupGrid = grid;
            // In a scroll area such as a table view the position refers to the viewport, not to
            // the widget with its headers.
            PopupFilter->popup(grid->viewport()->mapToGlobal(pos));
        }));
    }
    m_panels.insert(grid, f);
    // Covers a grid that dies with its window without DestroyFilter. The pointer serves only as a
    // key here and is not followed.
    connect(grid, &QObject::destroyed, this, [this, grid] { m_panels.remove(grid); });

    f->FilterItems = iFilterItems;

    // One row per item with its stored values; the change hook is not set yet.
    t->DisableControls();
    t->Open();
    for (TFilterItem* item : iFilterItems) {
        t->Append();
        t->FieldByName(QStringLiteral("FilterData"))->SetValue(qlonglong(reinterpret_cast<quintptr>(t)));
        t->FieldByName(QStringLiteral("FilterObject"))->SetValue(qlonglong(reinterpret_cast<quintptr>(item)));
        t->FieldByName(QStringLiteral("FilterName"))->SetValue(item->Name);
        t->FieldByName(QStringLiteral("FilterClass"))->SetValue(item->ClassName());
        t->FieldByName(QStringLiteral("FilterCaption"))->SetValue(item->Caption);
        t->Post();
        t->Edit();
        // Loading also fills the item itself; RestoreFilterValues calls the same function for that
        // effect alone and ignores the text.
        SetRowValue(t, FilterRegistry()->LoadFilterFromRegistry(item));
        t->Post();
    }
    t->First();
    t->EnableControls();
}

void TGlobal_Filter_Form::DestroyFilter(TFilter*& iFilter)
{
    TFilter* f = iFilter;
    // The caller's pointer is cleared first, so a second call finds null and does nothing.
    iFilter = nullptr;
    if (!f)
        return;
    if (f->cxGrid) {
        m_panels.remove(f->cxGrid);
        if (m_popupGrid == f->cxGrid)
            m_popupGrid = nullptr;
        // Deletion goes from the user to the used: the grid with its model, then the data source
        // they read from, then the table.
        delete f->cxGrid; // with its model
    }
    delete f->dxDataSource;
    delete f->dxMemData; // with its fields
    delete f;
}

// Rewrites the texts of all rows from their items and then reports at most one change, if
// iDoUpdate is set.
void TGlobal_Filter_Form::UpdateFilter(TFilter* iFilter, bool iDoUpdate)
{
    TMemTable* t = iFilter->dxMemData;
    {
        // The inner block matters: its end runs the destructor that puts AfterPost back. Without
        // it the test after the block would find no hook and nobody would be told.
        PanelLoop loop(t, true);
        for (t->First(); !t->Eof(); t->Next()) {
            TFilterItem* item = ItemOfRow(iFilter);
            t->Edit();
            // Address rows, and rows whose item is not found, keep the text they have.
            if (item && item->Kind() != TFilterKind::Address)
                SetRowValue(t, item->DisplayText());
            t->Post();
        }
    }
    if (iDoUpdate && t->AfterPost)
        t->AfterPost(t);
}

void TGlobal_Filter_Form::ResetFilter(TFilter* iFilter)
{
    for (TFilterItem* item : std::as_const(iFilter->FilterItems)) {
        ResetFilterItem(item);
        // Saved as well, or the next CreateFilter would load the old value again. The hook runs
        // once after the loop, not once per item.
        FilterRegistry()->SaveFilterToRegistry(item);
    }
    UpdateFilter(iFilter, true);
}

QString TGlobal_Filter_Form::GetFilterTitle(TFilter* iFilter)
{
    TMemTable* t = iFilter->dxMemData;
    QString title;
    // Nothing is posted here, so the hook can stay in place.
    PanelLoop loop(t, false);
    // Each row begins with a line break, so the result can follow a heading directly: caption
    // "Ort" with value "Bonn" gives "\r\nOrt = Bonn". Rows without a value are listed too, and a
    // panel without rows gives an empty string.
    for (t->First(); !t->Eof(); t->Next())
        title += QStringLiteral("\r\n") + t->FieldByName(QStringLiteral("FilterCaption"))->AsString()
            + QStringLiteral(" = ") + t->FieldByName(QStringLiteral("FilterValue"))->AsString();
    return title;
}

TFilterValues TGlobal_Filter_Form::FilterValues(const TFilter* iFilter) const
{
    TFilterValues values;
    // The snapshot is read from the registry, not from the items, so a value that is changed but
    // not yet saved is not in it.
    const auto reg = OpenRegistry();
    for (const TFilterItem* item : iFilter->FilterItems)
        values.Sections.insert(TGlobal_FilterRegistry_Form::FilterSection(item), StoredValues(*reg, item));
    return values;
}

// Puts back the stored values of those items that differ from the snapshot and returns whether
// there were any.
bool TGlobal_Filter_Form::RestoreFilterValues(TFilter* iFilter, const TFilterValues& iValues)
{
    QList<TFilterItem*> restored;
    {
        const auto reg = OpenRegistry();
        for (TFilterItem* item : std::as_const(iFilter->FilterItems)) {
            const QString section = TGlobal_FilterRegistry_Form::FilterSection(item);
            const auto earlier = iValues.Sections.constFind(section);
            // Items unknown to the snapshot and items with unchanged values are left alone, so
            // equal values cause no writing and no refresh.
            if (earlier == iValues.Sections.cend() || StoredValues(*reg, item) == *earlier)
                continue;
            // Erasing first removes names added since the snapshot: with A stored then and A and B
            // now, writing alone would leave B behind.
            EraseRegSection(*reg, section);
            const QString group = RegistryGroup(section);
            for (auto v = earlier->cbegin(); v != earlier->cend(); ++v)
                reg->setValue(group + QLatin1Char('/') + v.key(), v.value());
            restored << item;
        }
        // The writing is finished and the registry closed before the items below are loaded from
        // the same sections.
        CloseRegistry(*reg);
    }
    for (TFilterItem* item : std::as_const(restored))
        FilterRegistry()->LoadFilterFromRegistry(item);
    // The hook is not called for a restore; the caller learns of the change from the return value.
    if (!restored.isEmpty())
        UpdateFilter(iFilter, false);
    return !restored.isEmpty();
}

// Common path of the value button and the Enter key: find the row's item, run the dialog of its
// kind, write the new text.
void TGlobal_Filter_Form::GridButtonClick(QTableView* iGrid)
{
    TFilter* f = FilterOfGrid(iGrid);
    if (!f || f->dxMemData->IsEmpty())
        return;
    TMemTable* t = f->dxMemData;
    const QModelIndex focused = iGrid->currentIndex();
    // The table's current row decides which item ItemOfRow finds, so it is brought to the focused
    // row first.
    if (focused.isValid() && focused.row() != t->CurrentRow())
        t->SetCurrentRow(focused.row());
    TFilterItem* item = ItemOfRow(f);
    if (!item || item->Kind() == TFilterKind::Address)
        return;
    // This is a copy, so the function stays valid even if the kind is registered anew while the
    // dialog is open.
    const TFilterValueDialog dialog = ValueDialogs().value(int(item->Kind()));
    if (!dialog)
        Services::NotInstalled("FilterValueDialogs");
    dialog(item);
    // The dialog call returns nothing; its outcome is in LastDialogResult. On anything but OK the
    // row keeps its text.
    if (LastDialogResult != DialogResult::OK)
        return;
    t->Edit();
    SetRowValue(t, item->DisplayText());
    // No PanelLoop is active here, so this post runs the AfterPost hook and reports the new value.
    t->Post();
    if (t->CurrentRow() >= 0)
        iGrid->setCurrentIndex(f->cxView->index(t->CurrentRow(), ValueColumn));
}

void TGlobal_Filter_Form::PopupCheckFilterClick()
{
    QTableView* grid = PopupGrid();
    if (!grid)
        return;
    QWidget* owner = grid->parentWidget();
    // The grid's parent is the container given to CreateFilter. A parent of any other class stays
    // visible and the command has no effect.
    if (IsPanel(owner))
        owner->hide();
}

void TGlobal_Filter_Form::PopupResetFilterClick()
{
    if (TFilter* f = FilterOfGrid(PopupGrid()))
        ResetFilter(f);
}

bool TGlobal_Filter_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a row opens its value dialog, like the value button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* grid = qobject_cast<QTableView*>(watched);
        // Other watched objects and grids that are not panels keep their normal key handling.
        if (grid && (key == Qt::Key_Return || key == Qt::Key_Enter) && m_panels.contains(grid)) {
            GridButtonClick(grid);
            // Returning true keeps the key from the grid, which would otherwise handle it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Copies the entries of a table item's value list into a memory table, shows them in a sorted grid
 * and writes the choice back into the item's Values. LoadGrid must run before the dialog is
 * accepted, because it sets the item that TakeOver fills. Ticks pass through the sorting proxy and
 * are posted into the memory table at once, so TakeOver reads the table and not the grid. For a
 * single choice the table's current row is the result, and it follows the focused grid row. Table
 * rows and grid rows are numbered differently, so moves between them are mapped through
 * Grid1Sorted.
 */
#include "toolkit/filter/Global_FilterTable.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/edit/Global_Find.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

TGlobal_FilterTable_Form* Global_FilterTable_Form = nullptr;

namespace {

// Stands in Values for the entry without a value. That entry is recognised by its "Null" field, so
// its translated display text never gets into Values.
const QString NullValue = QStringLiteral("<null>");
// The numbers match the order given to SetColumns in the constructor; change both together.
// PopupFindClick also relies on ColSelection coming last.
enum Column { ColNumber, ColText, ColGroup, ColSelection };

// The grid's order (text, then number) and the choice column as check boxes;
// a tick is written and posted at once.
class TSelectionProxy : public QSortFilterProxyModel {
public:
    // The callback runs after a tick has been stored, which lets the form note the change without
    // the proxy knowing the form.
    TSelectionProxy(QObject* parent, std::function<void()> changed)
        : QSortFilterProxyModel(parent), m_changed(std::move(changed))
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() != ColSelection)
            return QSortFilterProxyModel::data(index, role);
        // Anything but "T", an empty value included, counts as not ticked.
        const bool ticked = QSortFilterProxyModel::data(index, Qt::EditRole).toString() == QLatin1String("T");
        if (role == Qt::CheckStateRole)
            return ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        // The display role gets nothing either, otherwise the letter "T" or "F" would be drawn
        // beside the check box.
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells are never opened for typing; the tick is the one change the grid allows.
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable;
        if (index.column() == ColSelection)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (index.column() != ColSelection || role != Qt::CheckStateRole)
            return false;
        const bool ticked = value.toInt() == Qt::Checked;
        auto* model = static_cast<TDataSetModel*>(sourceModel());
        if (!model->setData(mapToSource(index), QString::fromLatin1(ticked ? "T" : "F"), Qt::EditRole))
            return false;
        // Posting at once keeps the row from staying in edit state, so a tick counts even if the
        // user never leaves the row.
        if (model->DataSet()->Editing())
            model->DataSet()->Post();
        m_changed();
        return true;
    }

protected:
    // The column of the two indexes is ignored, so the order is the same whichever column is
    // sorted. Numbers are compared as text: with equal texts, "10" comes before "9".
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QAbstractItemModel* m = sourceModel();
        const auto value = [m](const QModelIndex& i, int column) {
            return m->index(i.row(), column).data(Qt::EditRole).toString();
        };
        const int byText = QString::localeAwareCompare(value(left, ColText), value(right, ColText));
        if (byText != 0)
            return byText < 0;
        return QString::localeAwareCompare(value(left, ColNumber), value(right, ColNumber)) < 0;
    }

private:
    std::function<void()> m_changed;
};

// For the null entry, number and text hold only display text, so the flag is needed to tell it
// from a real code.
struct Entry {
    bool null;
    QString number, text, group;
};

} // namespace

TGlobal_FilterTable_Form::TGlobal_FilterTable_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterTable_Form"), true, parent)
{
    setWindowTitle(QStringLiteral("Auswahl Filter"));
    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    dxMemData->AddField(QStringLiteral("Null"), TFieldType::ftString, 1);
    dxMemData->AddField(QStringLiteral("Number"), TFieldType::ftString, 20)->DisplayLabel = QStringLiteral("Nummer");
    dxMemData->AddField(QStringLiteral("Text"), TFieldType::ftString, 80)->DisplayLabel = QStringLiteral("Bezeichnung");
    dxMemData->AddField(QStringLiteral("Group"), TFieldType::ftString, 80)->DisplayLabel = QStringLiteral("Gruppe");
    dxMemData->AddField(QStringLiteral("Selection"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Auswahl");
    dxMemData->KeyFields = {QStringLiteral("Number")};
    dxDataSource = new TDataSource(dxMemData, this);

    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TDataSetModel(Grid1);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->SetColumns({QStringLiteral("Number"), QStringLiteral("Text"), QStringLiteral("Group"),
                           QStringLiteral("Selection")});
    Grid1View->SetDataSource(dxDataSource);
    Grid1Sorted = new TSelectionProxy(Grid1, [this] { iRecordChanged = true; });
    Grid1Sorted->setSourceModel(Grid1View);
    // The order comes from the sort call in LoadGrid; ticking a row changes neither text nor
    // number and need not move it.
    Grid1Sorted->setDynamicSortFilter(false);
    Grid1->setModel(Grid1Sorted);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setStretchLastSection(false);
    Grid1->horizontalHeader()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    // The memory table follows the focused row.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this, Guarded([this](const QModelIndex& current) {
        // An invalid index maps to row -1 and is skipped. The comparison with the current row
        // stops GoToRow, which sets the table first, from setting it a second time through this
        // handler.
        const int row = Grid1Sorted->mapToSource(current).row();
        if (row >= 0 && dxMemData->Active() && dxMemData->CurrentRow() != row)
            dxMemData->SetCurrentRow(row);
    }));
    connect(Grid1, &QAbstractItemView::doubleClicked, this, Guarded([this] { BitBtnOK->click(); }));
    Body()->addWidget(Grid1, 1);

    CreateGridButtons();
    // Kept in a member because LoadGrid takes it out of the menu together with the two actions
    // below.
    m_separator = PopupMenu->addSeparator();
    PopupSelectAll = PopupMenu->addAction(QStringLiteral("Alles auswählen"));
    PopupSelectAll->setObjectName(QStringLiteral("PopupSelectAll"));
    PopupExchange = PopupMenu->addAction(QStringLiteral("Auswahl umkehren"));
    PopupExchange->setObjectName(QStringLiteral("PopupExchange"));
    connect(ButtonNoSelection, &QPushButton::clicked, this, Guarded(this, &TGlobal_FilterTable_Form::ButtonNoSelectionClick));
    connect(PopupPrint, &QAction::triggered, this, Guarded(this, &TGlobal_FilterTable_Form::PopupPrintClick));
    connect(PopupFind, &QAction::triggered, this, Guarded(this, &TGlobal_FilterTable_Form::PopupFindClick));
    connect(PopupSelectAll, &QAction::triggered, this, Guarded(this, &TGlobal_FilterTable_Form::PopupSelectAllClick));
    connect(PopupExchange, &QAction::triggered, this, Guarded(this, &TGlobal_FilterTable_Form::PopupExchangeClick));

    // The grid's columns are translated after loading.
    FinishCreation({Grid1, Grid1View});
}

TGlobal_FilterTable_Form::~TGlobal_FilterTable_Form()
{
    // Cleared only when it points to this very dialog, so another instance that has been
    // registered since stays reachable.
    if (Global_FilterTable_Form == this)
        Global_FilterTable_Form = nullptr;
}

void TGlobal_FilterTable_Form::LoadGrid(TTableFilter* iTableFilter)
{
    TTableFilter* f = iTableFilter;
    iActiveTableFilter = f;
    // Ticking makes no sense for a single choice. The removed menu entries and the hidden button
    // are not brought back here, so a form loaded once with a single-choice item should not be
    // reused for a multi-choice one.
    if (!f->IsMulti) {
        ButtonNoSelection->hide();
        PopupMenu->removeAction(m_separator);
        PopupMenu->removeAction(PopupSelectAll);
        PopupMenu->removeAction(PopupExchange);
    }

    dxMemData->Close();
    TDataSet* list = f->DataSet;
    // Gives null without a list or a field name; the code below turns a null field into an empty
    // text and keeps the default label.
    const auto listField = [list](const QString& name) -> TField* {
        return list && !name.isEmpty() ? list->FindField(name) : nullptr;
    };
    const auto takeLabel = [](TField* from, TField* into) {
        if (from && !from->DisplayLabel.isEmpty())
            into->DisplayLabel = from->DisplayLabel;
    };
    takeLabel(listField(f->NumberField), dxMemData->FieldByName(QStringLiteral("Number")));
    takeLabel(listField(f->TextField), dxMemData->FieldByName(QStringLiteral("Text")));
    takeLabel(listField(f->GroupField), dxMemData->FieldByName(QStringLiteral("Group")));

    // The entries in the order of their codes.
    std::vector<Entry> entries;
    if (list) {
        if (f->DoUpdate) {
            list->Close();
            list->Open();
            list->First();
        }
        // Without DoUpdate a list that is closed stays closed and contributes no entries.
        if (list->Active()) {
            TField* number = listField(f->NumberField);
            TField* text = listField(f->TextField);
            TField* group = listField(f->GroupField);
            list->DisableControls();
            // The list belongs to the item and may be in use elsewhere, so its position is
            // remembered and its controls are disabled while the loop runs through it.
            const int recNo = list->RecNo();
            for (list->First(); !list->Eof(); list->Next())
                entries.push_back({false, number ? number->AsString() : QString(), text ? text->AsString() : QString(),
                                   group ? group->AsString() : QString()});
            if (recNo > 0)
                list->SetRecNo(recNo);
            list->EnableControls();
        }
    }
    // Codes are compared as plain text, so "10" comes before "9"; equal codes keep the order of
    // the list. This order also decides the order in which TakeOver collects several values.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
    // Inserted after the sorting so that it is row 0 of the memory table whatever its translated
    // text is. Only fields the item really uses get the text.
    if (f->HasNull) {
        const QString none = QLatin1Char('<') + TranslateText(QStringLiteral("Ohne Eintrag")) + QLatin1Char('>');
        entries.insert(entries.begin(), {true, f->NumberField.isEmpty() ? QString() : none,
                                         f->TextField.isEmpty() ? QString() : none, QString()});
    }

    const QSet<QString> chosen(f->Values.cbegin(), f->Values.cend());
    // A row of the memory table, equal to the entry's index because the entries are appended in
    // order. With the null entry, "3" and "5" loaded and "5" as the stored value, it becomes 2. If
    // the stored value is not found it stays 0, the first entry.
    int current = 0;
    dxMemData->DisableControls();
    dxMemData->Open();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QString key = e.null ? NullValue : e.number;
        dxMemData->Append();
        dxMemData->FieldByName(QStringLiteral("Null"))->SetValue(QString::fromLatin1(e.null ? "T" : "F"));
        dxMemData->FieldByName(QStringLiteral("Number"))->SetValue(e.number);
        dxMemData->FieldByName(QStringLiteral("Text"))->SetValue(e.text);
        dxMemData->FieldByName(QStringLiteral("Group"))->SetValue(e.group);
        dxMemData->FieldByName(QStringLiteral("Selection"))
            ->SetValue(QString::fromLatin1(f->IsMulti && chosen.contains(key) ? "T" : "F"));
        dxMemData->Post();
        if (!f->IsMulti && !f->Values.isEmpty() && key == f->Values.first())
            current = int(i);
    }
    dxMemData->EnableControls();
    // The column passed here merely starts the sorting, since lessThan always compares text and
    // then number.
    Grid1Sorted->sort(ColText);
    Grid1->setColumnHidden(ColSelection, !f->IsMulti);
    Grid1->setColumnHidden(ColNumber, f->NumberField.isEmpty() || !f->NumIsVisible);
    Grid1->setColumnHidden(ColText, f->TextField.isEmpty());
    Grid1->setColumnHidden(ColGroup, f->GroupField.isEmpty());
    Grid1->horizontalHeader()->setSortIndicatorShown(false);
    // Comes after the sorting, because GoToRow looks up where the table row now stands in the
    // grid.
    GoToRow(f->IsMulti ? 0 : current);

    TGlobal_Layout_Form::SetColumnCaption(Grid1View);
    TranslateComponent(Grid1View);
    Grid1->resizeColumnToContents(ColNumber);
    Grid1->resizeColumnToContents(ColSelection);
}

// Takes a row of the memory table, not of the grid. The table is moved before the grid, and an
// empty table is left alone because it has no row to go to.
void TGlobal_FilterTable_Form::GoToRow(int row)
{
    if (dxMemData->IsEmpty())
        return;
    dxMemData->SetCurrentRow(row);
    Grid1->setCurrentIndex(Grid1Sorted->mapFromSource(Grid1View->index(row, ColText)));
}

// Walks the whole table, so the current row is saved first and restored afterwards; for a single
// choice that row would be the result. Only rows whose value differs are edited and posted, yet
// the dialog counts as changed in any case. A plain function pointer is taken, so the lambdas
// passed in cannot capture anything.
void TGlobal_FilterTable_Form::SetSelections(QString (*iNew)(const QString&))
{
    const int current = dxMemData->CurrentRow();
    TField* selection = dxMemData->FieldByName(QStringLiteral("Selection"));
    dxMemData->DisableControls();
    for (dxMemData->First(); !dxMemData->Eof(); dxMemData->Next()) {
        const QString value = iNew(selection->AsString());
        if (value != selection->AsString()) {
            dxMemData->Edit();
            selection->SetValue(value);
            dxMemData->Post();
        }
    }
    if (current >= 0)
        dxMemData->SetCurrentRow(current);
    dxMemData->EnableControls();
    iRecordChanged = true;
}

void TGlobal_FilterTable_Form::ButtonNoSelectionClick()
{
    SetSelections([](const QString&) { return QStringLiteral("F"); });
}

void TGlobal_FilterTable_Form::PopupSelectAllClick()
{
    SetSelections([](const QString&) { return QStringLiteral("T"); });
}

void TGlobal_FilterTable_Form::PopupExchangeClick()
{
    if (dxMemData->IsEmpty())
        return;
    // Ticks "T", "F", "F" become "F", "T", "T"; any value other than "F" turns into "F".
    SetSelections([](const QString& v) { return QString::fromLatin1(v == QLatin1String("F") ? "T" : "F"); });
}

void TGlobal_FilterTable_Form::PopupFindClick()
{
    QStringList fields;
    // Hidden columns are left out, so a search cannot stop at a text the user does not see. The
    // choice column is excluded by the upper bound.
    for (int c = ColNumber; c < ColSelection; ++c)
        if (!Grid1->isColumnHidden(c))
            fields << Grid1View->FieldAt(c)->FieldName;
    ShowFindDialog(dxMemData, fields, fields.isEmpty() ? QString() : fields.last(), this);
    // Brings the grid to the table's current row, as the search works on the memory table and not
    // on the sorted view.
    GoToRow(dxMemData->CurrentRow());
}

void TGlobal_FilterTable_Form::PopupPrintClick() { PrintGrid(Grid1); }

// Returns true for the two keys handled here and false for others. F10 goes through the menu
// action and so takes the same path as the menu.
bool TGlobal_FilterTable_Form::DialogKey(int key)
{
    if (key == Qt::Key_F10) {
        PopupFind->trigger();
        return true;
    }
    if (key == Qt::Key_F9) {
        ShowGridRecord(Grid1);
        return true;
    }
    return false;
}

// Values is emptied first, so a multi choice without ticks ends with an empty list. Ticked codes
// are added in table order: with the null entry, "10" and "9" ticked, Values becomes "<null>",
// "10", "9". A single choice takes the current row and stays empty if there is none.
void TGlobal_FilterTable_Form::TakeOver()
{
    TTableFilter* f = iActiveTableFilter;
    f->Values.clear();
    // Read before the loop, which would otherwise leave the table at its end.
    const int current = dxMemData->CurrentRow();
    // The entry for records without a value stands for them.
    const auto value = [this] {
        return dxMemData->FieldByName(QStringLiteral("Null"))->AsString() == QLatin1String("T")
            ? NullValue
            : dxMemData->FieldByName(QStringLiteral("Number"))->AsString();
    };
    if (f->IsMulti) {
        dxMemData->DisableControls();
        for (dxMemData->First(); !dxMemData->Eof(); dxMemData->Next())
            if (dxMemData->FieldByName(QStringLiteral("Selection"))->AsString() == QLatin1String("T"))
                f->Values << value();
        if (current >= 0)
            dxMemData->SetCurrentRow(current);
        dxMemData->EnableControls();
    } else if (current >= 0) {
        f->Values << value();
    }
    // Has to come last, because the store and the rebuild that follows it work from the finished
    // Values.
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(f);
}

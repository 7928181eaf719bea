/*
 * Lets the user set conditions on attribute fields in a grid with one row per field, and turns the
 * rows back into the conditions of the filter item. The base dialog owns a memory table, its grid
 * and the tick groups; a derived dialog adds the table's fields, calls BuildGrid once, and later
 * appends its rows between BeginRows and EndRows. The delegate asks the dialog for the kind,
 * operators and tick group of a cell, then paints or edits it accordingly. Edits go straight into
 * the memory table, which is what TakeOver reads when it rebuilds the item's values and hands the
 * item to the registry form for saving.
 */
#include "toolkit/filter/Global_FilterAttribute.h"
#include "platform/forms/Guard.h"

#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/edit/Global_Find.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

TGlobal_FilterAttribute_Form* Global_FilterAttribute_Form = nullptr;

namespace {

// The check group editor of a value cell.
class TCheckGroupEditor : public QFrame {
public:
    // Box k belongs to caption k of the group. GroupTicks and GroupValue speak of the same
    // positions, so boxes must be neither sorted nor skipped here.
    TCheckGroupEditor(QWidget* parent, const TFilterCheckGroupEntries& group) : QFrame(parent), m_group(group)
    {
        setObjectName(QStringLiteral("CheckGroup"));
        // The editor lies over a painted cell; without a filled background the cell's text would
        // show between the boxes.
        setAutoFillBackground(true);
        setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        for (int k = 0; k < group.Captions.size(); ++k) {
            auto* box = new QCheckBox(group.Captions.at(k), this);
            // A caption without an entry in Enabled gets an enabled box.
            box->setEnabled(group.Enabled.value(k, true));
            layout->addWidget(box);
            m_boxes << box;
        }
    }
    QList<QCheckBox*> Boxes() const { return m_boxes; }
    // Sets every box, so that those missing from the value are cleared. A box that changes emits
    // toggled, which the delegate has tied to a commit; the caller has to block the boxes' signals
    // first.
    void SetValue(const QString& value)
    {
        const QList<int> ticks = TGlobal_FilterFieldGrid_Form::GroupTicks(m_group, value);
        for (int k = 0; k < m_boxes.size(); ++k)
            m_boxes.at(k)->setChecked(ticks.contains(k));
    }
    // Collects the ticks in ascending order, so the same choice gives the same text whatever the
    // order of clicking.
    QString Value() const
    {
        QList<int> ticks;
        for (int k = 0; k < m_boxes.size(); ++k)
            if (m_boxes.at(k)->isChecked())
                ticks << k;
        return TGlobal_FilterFieldGrid_Form::GroupValue(m_group, ticks);
    }

private:
    // A copy, because the dialog's list of groups can grow or be cleared while this editor still
    // exists.
    TFilterCheckGroupEntries m_group;
    QList<QCheckBox*> m_boxes;
};

// A number as the user writes it, without group separators.
QLocale NumberLocale()
{
    // The default locale, used both to write and to read the number cells. On a German system
    // 1234.5 is "1234,5" and not "1.234,5".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Opens the editor of a cell by its kind; every change is written into the
// memory table and posted at once.
class TFieldGridDelegate : public QStyledItemDelegate {
public:
    // The form is also the delegate's parent, so m_form stays valid for the delegate's whole life.
    explicit TFieldGridDelegate(TGlobal_FilterFieldGrid_Form* form) : QStyledItemDelegate(form), m_form(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // commitData is a non-const signal and createEditor is const, hence the cast. The view
        // answers the signal by calling setModelData and leaves the editor open.
        const auto commit = [this](QWidget* editor) {
            const_cast<TFieldGridDelegate*>(this)->commitData(editor);
        };
        switch (m_form->CellKind(index)) {
        case TGlobal_FilterFieldGrid_Form::TCellKind::Operator: {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("EditOperator"));
            combo->setEditable(false);
            // Each entry carries the stored operator as its data beside the translated text.
            // Reading and writing the cell use only the data, so a change of language does not
            // touch stored conditions.
            for (const auto& [shown, value] : m_form->Operators(index.row()))
                combo->addItem(shown, value);
            connect(combo, &QComboBox::activated, combo, Guarded([combo, commit] { commit(combo); }));
            return combo;
        }
        case TGlobal_FilterFieldGrid_Form::TCellKind::Number: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setObjectName(QStringLiteral("EditNumber"));
            spin->setLocale(NumberLocale());
            // Has to be set before a value arrives: a new spin box ends at 99.99 and would clamp
            // larger stored numbers. With two decimals a stored 12.346 is shown as 12.35.
            spin->setRange(-1e12, 1e12);
            spin->setDecimals(2);
            spin->setSingleStep(100);
            spin->setAlignment(Qt::AlignRight);
            // valueChanged also fires while digits are being typed, so the table holds the number
            // before the editor is left.
            connect(spin, &QDoubleSpinBox::valueChanged, spin, [spin, commit] { commit(spin); });
            return spin;
        }
        case TGlobal_FilterFieldGrid_Form::TCellKind::Date: {
            auto* date = new QDateEdit(parent);
            date->setObjectName(QStringLiteral("EditDate"));
            date->setButtonSymbols(QAbstractSpinBox::NoButtons);
            connect(date, &QDateEdit::dateChanged, date, [date, commit] { commit(date); });
            return date;
        }
        // A row without a tick group gets no editor, which leaves its value cell read-only.
        case TGlobal_FilterFieldGrid_Form::TCellKind::Group:
            if (const TFilterCheckGroupEntries* group = m_form->GroupOf(index.row())) {
                auto* editor = new TCheckGroupEditor(parent, *group);
                for (QCheckBox* box : editor->Boxes())
                    connect(box, &QCheckBox::toggled, editor, Guarded([editor, commit] { commit(editor); }));
                return editor;
            }
            return nullptr;
        case TGlobal_FilterFieldGrid_Form::TCellKind::None:
            break;
        }
        return nullptr; // captions are not edited
    }

    // Fills the editor from the stored form of the value, the counterpart of setModelData.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        // Filling the editor would otherwise look like a change by the user and be committed back
        // into the cell while it is still being loaded.
        const QSignalBlocker block(editor);
        // findData gives -1 for an operator that is not offered; the first entry is selected then.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(std::max(0, combo->findData(value)));
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
            spin->setValue(NumberLocale().toDouble(value));
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            date->setDate(IsDate(value) ? FilterTextToDate(value) : QDate::currentDate());
        else if (auto* group = dynamic_cast<TCheckGroupEditor*>(editor)) {
            // The blocker above silences only the frame, not its child boxes, and it is the boxes
            // whose toggled signal commits. Without this, the first box set would write back a
            // half-filled choice.
            for (QCheckBox* box : group->Boxes())
                box->blockSignals(true);
            group->SetValue(value);
            for (QCheckBox* box : group->Boxes())
                box->blockSignals(false);
        } else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            value = combo->currentData();
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
            value = NumberLocale().toString(spin->value(), 'g', 15);
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            value = FilterDateText(date->date());
        else if (auto* group = dynamic_cast<TCheckGroupEditor*>(editor))
            value = group->Value();
        // A null text still makes a valid QVariant, so unticking the last box does clear the cell.
        // Only an operator box without a current entry falls through to the default handling.
        if (value.isValid())
            model->setData(index, value, Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
        // Setting the data can leave the record in edit state; posting here means that neither a
        // change of row nor TakeOver has a pending edit to deal with.
        if (m_form->dxMemData->Editing())
            m_form->dxMemData->Post();
    }

    // A tick group is usually taller than its row. The editor keeps the cell's width and grows
    // downwards over the rows below: with a row of 24 pixels and a group needing 90 it becomes 90
    // high.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect rect = option.rect;
        rect.setHeight(std::max(rect.height(), editor->sizeHint().height()));
        editor->setGeometry(rect);
    }

protected:
    // Changes only what is painted; the table keeps the stored form. An operator that matches no
    // entry is shown as stored, as are dates.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString value = index.data(Qt::EditRole).toString();
        switch (m_form->CellKind(index)) {
        case TGlobal_FilterFieldGrid_Form::TCellKind::Operator:
            for (const auto& [shown, stored] : m_form->Operators(index.row()))
                if (stored == value)
                    option->text = shown;
            break;
        case TGlobal_FilterFieldGrid_Form::TCellKind::Group:
            if (const TFilterCheckGroupEntries* group = m_form->GroupOf(index.row()))
                option->text = TGlobal_FilterFieldGrid_Form::GroupText(*group, value);
            break;
        case TGlobal_FilterFieldGrid_Form::TCellKind::Number:
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        default:
            break;
        }
    }

private:
    TGlobal_FilterFieldGrid_Form* m_form;
};

QString Text(TMemTable* table, const char* field) { return table->FieldByName(QLatin1String(field))->AsString(); }

} // namespace

// --- the shared grid dialog ------------------------------------------------------------

TGlobal_FilterFieldGrid_Form::TGlobal_FilterFieldGrid_Form(const QString& name, QWidget* parent)
    : TGlobal_FilterValue_Form(name, true, parent)
{
    // The table has no fields yet. The derived constructor adds them and then calls BuildGrid,
    // which names them as columns.
    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    dxDataSource = new TDataSource(dxMemData, this);
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TDataSetModel(Grid1);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
}

// Columns are the shown fields followed by the hidden ones, so everything from shownFields.size()
// on is hidden. In the attribute dialog these are columns 3 to 6. They stay in the model because
// the cell kind and tick group of a row are read from them. The first hidden field serves as the
// table's key.
void TGlobal_FilterFieldGrid_Form::BuildGrid(const QStringList& shownFields, const QStringList& hiddenFields,
                                             const QString& captionField, const QString& valueField,
                                             const QString& groupField)
{
    m_captionField = captionField;
    m_valueField = valueField;
    m_groupField = groupField;
    dxMemData->KeyFields = {hiddenFields.value(0)};
    Grid1View->SetColumns(shownFields + hiddenFields);
    Grid1View->SetDataSource(dxDataSource);
    // Must come before hiding columns and before the connection below: a view has no columns
    // without a model, and setModel installs a new selection model.
    Grid1->setModel(Grid1View);
    Grid1->setItemDelegate(new TFieldGridDelegate(this));
    for (int c = int(shownFields.size()); c < Grid1View->columnCount(); ++c)
        Grid1->setColumnHidden(c, true);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell opens its editor as soon as it becomes current; cells that must not be edited are
    // held back by createEditor returning null.
    Grid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setSectionResizeMode(Grid1View->ColumnOf(captionField), QHeaderView::Stretch);
    // Makes the table follow the grid. A move within the same row is skipped, and so are a cleared
    // current cell (row -1) and a closed table.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this, Guarded([this](const QModelIndex& current) {
        if (current.row() >= 0 && dxMemData->Active() && dxMemData->CurrentRow() != current.row())
            dxMemData->SetCurrentRow(current.row());
    }));
    Body()->addWidget(Grid1, 1);

    CreateGridButtons();
    connect(ButtonNoSelection, &QPushButton::clicked, this, Guarded(this, &TGlobal_FilterFieldGrid_Form::ButtonNoSelectionClick));
    connect(PopupPrint, &QAction::triggered, this, Guarded(this, &TGlobal_FilterFieldGrid_Form::PopupPrintClick));
    connect(PopupFind, &QAction::triggered, this, Guarded(this, &TGlobal_FilterFieldGrid_Form::PopupFindClick));
    PopupEditFields = new QAction(QStringLiteral("Ansicht anpassen"), PopupMenu);
    PopupEditFields->setObjectName(QStringLiteral("PopupEditFields"));
    PopupMenu->insertAction(PopupFind, PopupEditFields);
    connect(PopupEditFields, &QAction::triggered, this, Guarded([this] { EditGridFields(Grid1); }));
    // The grid's columns are translated after loading.
    FinishCreation({Grid1, Grid1View});
}

// Starts a refill. The groups go together with the rows, since a row refers to its group by
// position in m_groups. The controls stay disabled until EndRows, so each call needs its EndRows.
void TGlobal_FilterFieldGrid_Form::BeginRows()
{
    dxMemData->Close();
    m_groups.clear();
    dxMemData->DisableControls();
    dxMemData->Open();
}

void TGlobal_FilterFieldGrid_Form::EndRows()
{
    dxMemData->EnableControls();
    if (!dxMemData->IsEmpty()) {
        // Appending has left the table on the last row; the dialog starts on the first. The
        // caption column is chosen because the attribute dialog gives it no editor, so none opens
        // on its own.
        dxMemData->SetCurrentRow(0);
        Grid1->setCurrentIndex(Grid1View->index(0, Grid1View->ColumnOf(m_captionField)));
    }
    FinishGrid();
}

// The number returned counts from 1 and is what the row stores; 0 is left to mean "no group". The
// first group added is number 1 and lies at m_groups.at(0).
int TGlobal_FilterFieldGrid_Form::AddGroup(const TFilterCheckGroupEntries& group)
{
    m_groups << group;
    return int(m_groups.size());
}

void TGlobal_FilterFieldGrid_Form::FinishGrid()
{
    TGlobal_Layout_Form::SetColumnCaption(Grid1View);
    TranslateComponent(Grid1View);
    // Widths are measured from the texts, so this has to follow the captions and their
    // translation.
    Grid1->resizeColumnsToContents();
    // The value column shows its choices in an editor as wide as itself:
    // room enough to read them.
    for (int c = Grid1View->columnCount() - 1; c >= 0; --c) {
        // Searches from the right for the last visible column and widens only that one. In the
        // attribute dialog columns 6 to 3 are skipped as hidden, and column 2, the value, gets at
        // least 200 pixels.
        if (Grid1->isColumnHidden(c))
            continue;
        Grid1->setColumnWidth(c, qMax(Grid1->columnWidth(c), 200));
        break;
    }
    Grid1->resizeRowsToContents();
}

// Reads the number through the model by row, not from the table's current record, because painting
// asks for rows other than the current one. Zero or a number beyond the list gives null. The
// pointer goes stale with the next AddGroup or BeginRows, so it must not be kept.
const TFilterCheckGroupEntries* TGlobal_FilterFieldGrid_Form::GroupOf(int row) const
{
    const int group = Grid1View->index(row, Grid1View->ColumnOf(m_groupField)).data(Qt::EditRole).toInt();
    return group > 0 && group <= m_groups.size() ? &m_groups.at(group - 1) : nullptr;
}

// No choice of operators here; a dialog with an operator column supplies its own list by row.
QList<QPair<QString, QString>> TGlobal_FilterFieldGrid_Form::Operators(int) const { return {}; }

// Reads a stored value as positions in Captions. With Bits set it is a decimal integer whose bit k
// ticks box k: "5" gives 0 and 2. Otherwise it is a list of positions: ";0,2" also gives 0 and 2.
QList<int> TGlobal_FilterFieldGrid_Form::GroupTicks(const TFilterCheckGroupEntries& group, const QString& value)
{
    QList<int> ticks;
    if (group.Bits) {
        bool ok = false;
        const qint64 bits = value.toLongLong(&ok);
        // A text that is no number leaves ok false and so ticks nothing.
        for (int k = 0; ok && k < group.Captions.size() && k < 31; ++k)
            if (bits & (qint64(1) << k))
                ticks << k;
        return ticks;
    }
    QString list = value;
    // Both separators are accepted. The leading semicolon written by GroupValue turns into an
    // empty part, which the split skips.
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        // Positions without a caption are dropped, so callers can index Captions with the result.
        if (ok && k >= 0 && k < group.Captions.size())
            ticks << k;
    }
    return ticks;
}

// The reverse of GroupTicks: ticks 0 and 2 give "5" with Bits set (1 + 4) and ";0,2" without. The
// two forms differ when nothing is ticked: the first gives "0", the second an empty text, which
// TakeOver reads as no condition.
QString TGlobal_FilterFieldGrid_Form::GroupValue(const TFilterCheckGroupEntries& group, const QList<int>& ticks)
{
    if (group.Bits) {
        qint64 bits = 0;
        for (int k : ticks)
            bits |= qint64(1) << k;
        return QString::number(bits);
    }
    if (ticks.isEmpty())
        return QString();
    QStringList parts;
    for (int k : ticks)
        parts << QString::number(k);
    return QLatin1Char(';') + parts.join(QLatin1Char(','));
}

QString TGlobal_FilterFieldGrid_Form::GroupText(const TFilterCheckGroupEntries& group, const QString& value)
{
    QStringList captions;
    for (int k : GroupTicks(group, value))
        captions << group.Captions.at(k);
    return captions.join(QStringLiteral("; "));
}

// Empties the value of every row and leaves the operators as they are; TakeOver ignores a row
// without a value, so a leftover operator sets no condition.
void TGlobal_FilterFieldGrid_Form::ButtonNoSelectionClick()
{
    const int current = dxMemData->CurrentRow();
    TField* value = dxMemData->FieldByName(m_valueField);
    dxMemData->DisableControls();
    for (dxMemData->First(); !dxMemData->Eof(); dxMemData->Next())
        if (!value->AsString().isEmpty()) {
            dxMemData->Edit();
            value->SetValue(QString());
            dxMemData->Post();
        }
    // The loop ends behind the last record, so the row that was current before is restored while
    // the controls are still disabled.
    if (current >= 0)
        dxMemData->SetCurrentRow(current);
    dxMemData->EnableControls();
    // Set even when no row had a value to clear.
    iRecordChanged = true;
}

void TGlobal_FilterFieldGrid_Form::PopupFindClick()
{
    ShowFindDialog(dxMemData, {m_captionField}, m_captionField, this);
    // The search runs on the table, and the connection made in BuildGrid carries moves only from
    // the grid to the table. The way back has to be made here, or the grid would stay on its old
    // row.
    if (dxMemData->CurrentRow() >= 0)
        Grid1->setCurrentIndex(Grid1View->index(dxMemData->CurrentRow(), Grid1View->ColumnOf(m_captionField)));
}

void TGlobal_FilterFieldGrid_Form::PopupPrintClick() { PrintGrid(Grid1); }

// F10 goes through the popup action, so key and menu entry do the same; other keys are reported as
// not handled.
bool TGlobal_FilterFieldGrid_Form::DialogKey(int key)
{
    if (key == Qt::Key_F10) {
        PopupFind->trigger();
        return true;
    }
    return false;
}

// --- the attribute dialog ----------------------------------------------------------

TGlobal_FilterAttribute_Form::TGlobal_FilterAttribute_Form(QWidget* parent)
    : TGlobal_FilterFieldGrid_Form(QStringLiteral("Global_FilterAttribute_Form"), parent)
{
    // One row per attribute field: FLDNAM is its column in the value table, FLDTYP decides editor
    // and operators, and FLDPRO holds the number from AddGroup, or 0 for numbers and dates.
    dxMemData->AddField(QStringLiteral("FLDNAM"), TFieldType::ftString, 10);
    dxMemData->AddField(QStringLiteral("FLDTYP"), TFieldType::ftString, 10);
    dxMemData->AddField(QStringLiteral("FLDTXT"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Feld");
    dxMemData->AddField(QStringLiteral("FLDGRP"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Gruppe");
    dxMemData->AddField(QStringLiteral("FLDOPR"), TFieldType::ftString, 10)->DisplayLabel = QStringLiteral("Funktion");
    dxMemData->AddField(QStringLiteral("FLDPRO"), TFieldType::ftInteger);
    dxMemData->AddField(QStringLiteral("FLDVAL"), TFieldType::ftString, 100)->DisplayLabel = QStringLiteral("Wert");
    BuildGrid({QStringLiteral("FLDTXT"), QStringLiteral("FLDOPR"), QStringLiteral("FLDVAL")},
              {QStringLiteral("FLDNAM"), QStringLiteral("FLDTYP"), QStringLiteral("FLDGRP"), QStringLiteral("FLDPRO")},
              QStringLiteral("FLDTXT"), QStringLiteral("FLDVAL"), QStringLiteral("FLDPRO"));
}

// Clears the global pointer only when it names this dialog, so destroying another instance leaves
// it alone.
TGlobal_FilterAttribute_Form::~TGlobal_FilterAttribute_Form()
{
    if (Global_FilterAttribute_Form == this)
        Global_FilterAttribute_Form = nullptr;
}

// Goes through the hidden model column, since it is asked for rows that are not the table's
// current record.
QString TGlobal_FilterAttribute_Form::TypeOf(int row) const
{
    return Grid1View->index(row, Grid1View->ColumnOf(QStringLiteral("FLDTYP"))).data(Qt::EditRole).toString();
}

TGlobal_FilterFieldGrid_Form::TCellKind TGlobal_FilterAttribute_Form::CellKind(const QModelIndex& index) const
{
    const QString column = Grid1View->FieldAt(index.column())->FieldName;
    if (column == QLatin1String("FLDOPR"))
        return TCellKind::Operator;
    if (column != QLatin1String("FLDVAL"))
        return TCellKind::None;
    const QString type = TypeOf(index.row());
    if (type == QLatin1String("Decimal"))
        return TCellKind::Number;
    if (type == QLatin1String("Date"))
        return TCellKind::Date;
    // Only the two selection types remain, because LoadGrid admits no others besides numbers and
    // dates, and it gives each of them a group.
    return TCellKind::Group;
}

// Pairs of shown text and stored operator. The first entry equals the operator LoadGrid gives a
// row without a condition, so the editor's fallback to the first entry agrees with it. A single
// selection has one fixed operator: it is stored as "=" but shown as "or", since several ticked
// items are alternatives.
QList<QPair<QString, QString>> TGlobal_FilterAttribute_Form::Operators(int row) const
{
    const QString type = TypeOf(row);
    const QString orText = QStringLiteral("=[") + TranslateText(QStringLiteral("oder")) + QLatin1Char(']');
    if (type == QLatin1String("SelSingle"))
        return {{orText, QStringLiteral("=")}};
    if (type == QLatin1String("SelMulti"))
        return {{QStringLiteral("=[") + TranslateText(QStringLiteral("und")) + QLatin1Char(']'),
                 QStringLiteral("=[AND]=")},
                {orText, QStringLiteral("=[OR]=")}};
    QList<QPair<QString, QString>> list;
    for (const char* op : {"=", "<>", ">=", "<="})
        list.append({QLatin1String(op), QLatin1String(op)});
    return list;
}

// Builds one row for each defined field, whether or not the item has a condition on it, and puts
// the item's conditions into the matching rows. A condition whose field is no longer defined gets
// no row and is therefore gone after TakeOver.
void TGlobal_FilterAttribute_Form::LoadGrid(TAttributeFilter* iAttributeFilter)
{
    TAttributeFilter* f = iAttributeFilter;
    // TakeOver writes into this same object, so it must outlive the dialog's use of it.
    iActiveAttributeFilter = f;
    setWindowTitle(TranslateText(QStringLiteral("Auswahl")) + QLatin1Char(' ') + f->Caption);

    struct Row {
        int identi;
        QString name, type, text, group;
    };
    QList<Row> rows;
    IBSQL q(MainConnector.Transaction);
    // PARENT = -1 selects the fields themselves; the choices of a selection field are records
    // whose PARENT is the field's IDENTI. A table name cannot be a query parameter, so it is put
    // into the text through IBIdentifier.
    q.SetSQL(QStringLiteral("select distinct A.IDENTI, A.FLDNAM, A.FLDTYP, A.FLDTXT, A.FLDGRP from %1 A "
                            "where A.MANDAT = :MANDAT and A.REFTYP = :REFTYP and A.PARENT = -1 "
                            "and A.FLDTYP in ('Decimal','Date','SelSingle','SelMulti')")
                 .arg(IBIdentifier(f->FieldTable)));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("REFTYP"), f->RefType);
    q.ExecQuery();
    while (q.Next())
        rows.append({q.Value(0).toInt(), q.Value(1).toString(), q.Value(2).toString(), q.Value(3).toString(),
                     q.Value(4).toString()});
    q.Close();
    // Sorted here by the rules of the user's locale; fields with equal texts keep the order in
    // which the query gave them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return QString::localeAwareCompare(a.text, b.text) < 0; });

    BeginRows();
    for (const Row& r : std::as_const(rows)) {
        const bool multi = r.type == QLatin1String("SelMulti");
        int group = 0;
        if (multi || r.type == QLatin1String("SelSingle")) {
            TFilterCheckGroupEntries entries;
            IBSQL items(MainConnector.Transaction);
            // The order by IDENTI is part of the stored format: a condition keeps positions in
            // this list, not the items' numbers. ";0,2" means the first and third item by IDENTI,
            // and another sort order would make it mean different ones.
            items.SetSQL(QStringLiteral("select distinct A.IDENTI, A.FLDTXT from %1 A where A.MANDAT = :MANDAT "
                                        "and A.REFTYP = :REFTYP and A.PARENT = :PARENT and A.FLDTYP = 'Item' "
                                        "order by A.IDENTI")
                             .arg(IBIdentifier(f->FieldTable)));
            items.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
            items.SetParam(QStringLiteral("REFTYP"), f->RefType);
            items.SetParam(QStringLiteral("PARENT"), r.identi);
            items.ExecQuery();
            // Only a multiple selection is cut off at 100 choices; a single selection takes all
            // its items.
            while (items.Next() && !(multi && entries.Captions.size() >= 100)) {
                entries.Captions << items.Value(1).toString();
                entries.Enabled << true;
            }
            group = AddGroup(entries);
        }
        QString op = QString::fromLatin1(multi ? "=[AND]=" : "=");
        QString value;
        // The search does not stop at a match, so with several conditions on one field the last
        // one fills the row.
        for (const TAttributeFilterValues& c : std::as_const(f->Values))
            if (c.Field == r.name) {
                op = c.Operator;
                value = c.Value;
            }
        dxMemData->Append();
        dxMemData->FieldByName(QStringLiteral("FLDNAM"))->SetValue(r.name);
        dxMemData->FieldByName(QStringLiteral("FLDTYP"))->SetValue(r.type);
        dxMemData->FieldByName(QStringLiteral("FLDTXT"))->SetValue(r.text);
        dxMemData->FieldByName(QStringLiteral("FLDGRP"))->SetValue(r.group);
        dxMemData->FieldByName(QStringLiteral("FLDOPR"))->SetValue(op);
        dxMemData->FieldByName(QStringLiteral("FLDPRO"))->SetValue(group);
        dxMemData->FieldByName(QStringLiteral("FLDVAL"))->SetValue(value);
        dxMemData->Post();
    }
    EndRows();
}

// Replaces the item's conditions by the rows that have a value. An open editor needs no separate
// commit, as its changes are already posted.
void TGlobal_FilterAttribute_Form::TakeOver()
{
    TAttributeFilter* f = iActiveAttributeFilter;
    f->Values.clear();
    const int current = dxMemData->CurrentRow();
    dxMemData->DisableControls();
    for (dxMemData->First(); !dxMemData->Eof(); dxMemData->Next()) {
        const QString type = Text(dxMemData, "FLDTYP");
        QString op = Text(dxMemData, "FLDOPR");
        QString value = Text(dxMemData, "FLDVAL");
        if (value.isEmpty())
            continue;
        if (type == QLatin1String("Decimal")) {
            // A number of 0 counts as no condition, like an empty cell; "0" is also what the
            // number editor writes when it is left at zero.
            if (value == QLatin1String("0"))
                continue;
            if (!IsFloat(value))
                value = QStringLiteral("0");
        } else if (type == QLatin1String("Date")) {
            // The date editor shows today for such a text, so the stored condition agrees with
            // what the editor displayed.
            if (!IsDate(value))
                value = FilterDateText(QDate::currentDate());
        }
        // The same defaults as in LoadGrid, so a row without an operator still gives a complete
        // condition.
        if (op.isEmpty())
            op = QString::fromLatin1(type == QLatin1String("SelMulti") ? "=[AND]=" : "=");
        f->Values.append({Text(dxMemData, "FLDNAM"), op, value});
    }
    if (current >= 0)
        dxMemData->SetCurrentRow(current);
    dxMemData->EnableControls();
    // Comes last, when Values is complete, because the item is saved from it.
    Global_FilterRegistry_Form->SaveAttributeFilterToRegistry(f);
}

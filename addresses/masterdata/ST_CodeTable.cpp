/*
 * Runs the editing of a single code-table row in a dialog built at run time from a TDialog
 * description. NewCode and EditCode check the write right, put the shared table into insert or
 * edit state and pass to RunDialog, which shows the form and cancels whatever is still unposted.
 * The form first builds its widgets, then fills and binds them to the row; CheckInput and PostRow
 * judge and store it. Form and callers work on the same IBTable, and the outcome travels back
 * through LastDialogResult, so the table state must be set before the form is constructed.
 */
#include "addresses/masterdata/ST_CodeTable.h"
#include "platform/forms/Guard.h"

#include "addresses/masterdata/ST_CodeTables.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/ColorField.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Global_Input.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"
#include "toolkit/edit/Global_Color.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace CodeTables;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Turns a missing description into an exception, so callers can use the reference without a null
// test. The reference points into the static list of Dialogs() and stays valid after the call.
const TDialog& DialogOf(const QString& unit)
{
    const TDialog* dialog = FindDialog(unit);
    if (!dialog)
        throw std::invalid_argument("unknown code-table dialog: " + unit.toStdString());
    return *dialog;
}

// The picture list of the layout service, empty without it.
QList<QPixmap> Pictures(QList<QPixmap> TGlobal_Layout_Form::*list)
{
    // The pointer to member lets one helper serve both ImageListType and ImageListWay. Callers
    // have to cope with an empty list.
    return Global_Layout_Form ? Global_Layout_Form->*list : QList<QPixmap>();
}

// Whatever way the dialog went, the table is back in browse state.
void RunDialog(const TDialog& dialog, QWidget* parent)
{
    IBTable* table = TableOf(dialog);
    try {
        TST_CodeTable_Form form(dialog, parent ? parent : QApplication::activeWindow());
        form.exec();
    } catch (...) {
        // The form lives inside the try block, so it is already destroyed when the row is
        // cancelled here; the exception then goes on to the caller.
        if (table->Editing())
            table->Cancel();
        throw;
    }
    // A posted row has left the edit state, so this reaches just the rows that were not stored.
    if (table->Editing())
        table->Cancel();
}

} // namespace

// Keeps a reference to the description, which must therefore outlive the form; entries of
// Dialogs() do. BuildEditors has to run before FormCreate, because FormCreate finds the editors by
// object name and would get null.
TST_CodeTable_Form::TST_CodeTable_Form(const TDialog& dialog, QWidget* parent)
    : TRecordDialog(parent), m_dialog(dialog), m_table(TableOf(dialog))
{
    SetRecord(DB_Interbase_Form->DataSourceOf(QString::fromLatin1(dialog.Table)));
    setObjectName(dialog.FormName());
    setWindowTitle(Utf8(dialog.Caption));
    BuildEditors();
    FormCreate();
    FixSize(320);
}

TST_CodeTable_Form::~TST_CodeTable_Form() = default;

QWidget* TST_CodeTable_Form::Editor(const QString& field) const
{
    // The search by name also finds editors placed in a nested row layout, since their parent is a
    // widget and not the layout. The names are given in AddRow.
    return findChild<QWidget*>(QStringLiteral("Edit") + field);
}

QLabel* TST_CodeTable_Form::Label(const QString& field) const
{
    return findChild<QLabel*>(QStringLiteral("Label") + field);
}

QWidget* TST_CodeTable_Form::AddRow(const QString& field, const char* label, QWidget* editor, QWidget* beside)
{
    // The cast relies on BuildEditors having installed the grid as the dialog's layout before the
    // first row is added.
    auto* grid = static_cast<QGridLayout*>(layout());
    editor->setObjectName(QStringLiteral("Edit") + field);
    auto* caption = new QLabel(Utf8(label), this);
    caption->setObjectName(QStringLiteral("Label") + field);
    caption->setBuddy(editor);
    grid->addWidget(caption, m_row, 0);
    if (beside) {
        auto* row = new QHBoxLayout;
        row->addWidget(editor, 1);
        row->addWidget(beside);
        grid->addLayout(row, m_row, 1);
    } else {
        grid->addWidget(editor, m_row, 1);
    }
    ++m_row;
    return editor;
}

// Lays out key, text, the described columns and the buttons from top to bottom, with m_row as the
// next free grid row. For ST_VORGAN the key takes row 0, the text row 1, the line row 2, the
// heading row 3, the seven columns rows 4 to 10 and the buttons row 11. The list "order" collects
// the tab sequence on the way.
void TST_CodeTable_Form::BuildEditors()
{
    const TDialog& d = m_dialog;
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    QList<QWidget*> order;

    QWidget* key = AddRow(Utf8(d.KeyField), d.KeyLabel, new QLineEdit(this));
    if (d.TextField)
        order << AddRow(Utf8(d.TextField), d.TextLabel, new QLineEdit(this));

    bool presets = false;
    for (const TColumn& c : d.Columns) {
        const QString field = Utf8(c.Field);
        // The flag puts the heading above the first preset column and not again. Columns are laid
        // out as listed, so presets must stand together at the end of Columns to be grouped
        // correctly; in ST_TAETIG "Gruppe" comes first, then the heading.
        if (c.Preset && !presets) {
            presets = true;
            if (d.PresetLine) {
                auto* line = new TtrLine(this);
                line->setObjectName(QStringLiteral("LinePresets"));
                grid->addWidget(line, m_row++, 0, 1, 2);
            }
            auto* heading = new QLabel(QStringLiteral("Vorgaben"), this);
            heading->setObjectName(QStringLiteral("LabelPresets"));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            grid->addWidget(heading, m_row++, 0, 1, 2);
        }
        QWidget* editor = nullptr;
        QWidget* beside = nullptr;
        switch (c.Editor) {
        case TEditor::Text: editor = new QLineEdit(this); break;
        case TEditor::Check: editor = new QCheckBox(this); break;
        case TEditor::ColorField: {
            auto* colour = new TColorField(this);
            connect(colour, &TColorField::Clicked, this, Guarded(this, &TST_CodeTable_Form::EditColorClick));
            editor = colour;
            break;
        }
        case TEditor::ColorCombo: {
            editor = new QComboBox(this);
            // The colour picker for a colour of one's own.
            auto* more = new QToolButton(this);
            more->setObjectName(QStringLiteral("Button") + field);
            more->setText(QStringLiteral("..."));
            more->setToolTip(TranslateText(QStringLiteral("Weitere Farben")));
            // The field name is captured by value, because the variable ends with this pass of the
            // loop while the button may be clicked much later.
            connect(more, &QToolButton::clicked, this, Guarded([this, field] { ChooseCustomColor(field); }));
            beside = more;
            break;
        }
        // Lists of results, symbols, months and lookups start as empty combo boxes; FillLists or
        // the lookup binding in FormCreate gives them their entries.
        default: editor = new QComboBox(this); break;
        }
        // A suffix takes the place beside the editor that the colour button would use, so a column
        // can have one or the other.
        if (c.Suffix) {
            auto* suffix = new QLabel(Utf8(c.Suffix), this);
            suffix->setObjectName(QStringLiteral("Suffix") + field);
            beside = suffix;
        }
        order << AddRow(field, c.Label, editor, beside);
        if (c.Editor == TEditor::ColorCombo)
            order << beside;
    }
    grid->addLayout(ButtonRow(), m_row++, 0, 1, 2);

    order << BitBtnOK << BitBtnCancel;
    // The key comes after the buttons, unless the user types it.
    if (d.Key == TKey::Typed)
        order.prepend(key);
    else
        order << key;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // The list holds at least the two buttons, so first() is valid. Focus starts in the key for a
    // typed one such as the business year, otherwise in the text or the first column.
    order.first()->setFocus();
}

// Prepares the row and connects it to the editors. Tenant, proposal and defaults are written in
// insert state alone, so opening an existing row changes none of its values.
void TST_CodeTable_Form::FormCreate()
{
    const TDialog& d = m_dialog;
    IBTable* table = m_table;
    const QString keyField = Utf8(d.KeyField);
    const bool inserting = table->State() == TDataSetState::dsInsert;
    if (inserting) {
        table->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
        // The proposal is remembered so that CheckInput can tell an untouched number from one the
        // user typed. A typed key starts without one.
        if (d.Key == TKey::Proposed) {
            m_proposal = NextCode(d);
            table->FieldByName(keyField)->SetValue(m_proposal);
        }
        for (const auto& [field, value] : d.Defaults)
            table->FieldByName(Utf8(field))->SetValue(value);
    }

    // Lists come before the binding, so the entries exist when a stored value has to be shown.
    FillLists();
    // Every editor shows its field; values reach the row when an editor is
    // left, the row is posted by OK.
    QStringList fields{keyField};
    if (d.TextField)
        fields << Utf8(d.TextField);
    // The colour field is left out because it is not bound: its colour is loaded further down and
    // written by EditColorClick.
    for (const TColumn& c : d.Columns)
        if (c.Editor != TEditor::ColorField)
            fields << Utf8(c.Field);
    for (const QString& field : fields) {
        QWidget* editor = Editor(field);
        BindEditor(editor, field);
        const TField* f = table->FieldByName(field);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && IsNumericFieldType(f->DataType))
            line->setAlignment(Qt::AlignRight);
    }
    // The cast picks out the country dialog, where LNDGRP is a combo box. In the dialog of the
    // country groups themselves LNDGRP is the key in a line edit, so the cast gives null and no
    // lookup is set.
    if (auto* lookup = qobject_cast<QComboBox*>(Editor(QStringLiteral("LNDGRP"))))
        TDBBinding::Of(lookup)->SetLookup(DB_Interbase_Form->DataSourceOf(QStringLiteral("T_ST00110")),
                                          QStringLiteral("LNDGRP"), QStringLiteral("LNGTXT"));
    if (auto* colour = qobject_cast<TColorField*>(Editor(QStringLiteral("COLORS")))) {
        const TField* f = table->FieldByName(QStringLiteral("COLORS"));
        if (!f->IsNull())
            colour->SetColor(TColor(f->AsInteger()));
    }

    // An existing code keeps its number; the account is never changed.
    QWidget* key = Editor(keyField);
    // Both cases disable the editor, but just a Shown key, such as the account in ST_STSINT, also
    // gets a read-only binding.
    if (d.Key == TKey::Shown || !inserting) {
        key->setEnabled(false);
        TDBBinding::Of(key)->ReadOnly = d.Key == TKey::Shown;
    }
    // The filter goes on all line edits of the dialog, not on the key alone: with the Domain
    // filter the domain text is restricted in the same way as its number.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (d.Filter == TKeyFilter::SQL)
            InstallCheckSQLKey(edit);
        else if (d.Filter == TKeyFilter::Domain)
            InstallKeyCheck(edit, CheckDomainKey);
    }

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

// Gives the combo boxes their entries, with the value to store as item data where it is added
// here. Columns with other editors fail the cast and are skipped; a Lookup falls through to
// default, as its entries come from another table.
void TST_CodeTable_Form::FillLists()
{
    for (const TColumn& c : m_dialog.Columns) {
        auto* combo = qobject_cast<QComboBox*>(Editor(Utf8(c.Field)));
        if (!combo)
            continue;
        combo->setMaxVisibleItems(20);
        switch (c.Editor) {
        case TEditor::ResultType: {
            const QList<QPixmap> pictures = Pictures(&TGlobal_Layout_Form::ImageListType);
            const QStringList texts{TextNeutral, TextPositive, TextNegative};
            // The position is the stored value: 0 neutral, 1 positive, 2 negative. Reordering the
            // texts would change the meaning of stored rows. With too few pictures an entry
            // appears without an icon.
            for (int i = 0; i < texts.size(); ++i)
                combo->addItem(i < pictures.size() ? QIcon(pictures.at(i)) : QIcon(), texts.at(i), i);
            break;
        }
        case TEditor::WaySymbol:
            TGlobal_Layout_Form::LoadGridImageComboBox(combo, Pictures(&TGlobal_Layout_Form::ImageListWay), QString());
            break;
        case TEditor::StartMonth:
            for (int month = 1; month <= 12; ++month)
                combo->addItem(StartMonthText(month), month);
            break;
        case TEditor::ColorCombo:
            // "Standard" stands for no colour of its own.
            SetColorBoxComboBox(combo, QVariant());
            // Connected after the list is filled, so filling does not trigger it. Index -1 means
            // that no entry matches the value; the index set in reply is 0 or higher in the
            // "Standard" case, and the nested call returns at once.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, c](int index) {
                if (index >= 0)
                    return;
                // A colour that is not in the list joins it; none is "Standard".
                const TField* f = m_table->FindField(Utf8(c.Field));
                if (f && !f->IsNull())
                    ShowColorBox(combo, TColor(f->AsInteger()));
                else
                    combo->setCurrentIndex(0);
            });
            break;
        default: break;
        }
    }
}

// Opens the picker on the current entry's colour, or on white when the entry has no valid data. Qt
// emits activated by itself only for a choice made by the user, so it is emitted here with the
// index that ShowColorBox returns.
void TST_CodeTable_Form::ChooseCustomColor(const QString& field)
{
    auto* combo = qobject_cast<QComboBox*>(Editor(field));
    const QVariant current = combo->currentData();
    QColor color = ColorToQColor(current.isValid() ? TColor(current.toUInt()) : clWhite);
    if (!ChooseColor(color, this))
        return;
    // The colour goes into the row as if chosen from the list.
    emit combo->activated(ShowColorBox(combo, ColorFromQColor(color)));
}

void TST_CodeTable_Form::EditColorClick()
{
    auto* field = qobject_cast<TColorField*>(Editor(QStringLiteral("COLORS")));
    QColor color = LabelColor(field);
    if (!ChooseColor(color, this))
        return;
    IBTable* table = m_table;
    // A field can be written only in insert or edit state, so a row still being browsed is put
    // into edit first, and not before the user has confirmed a colour.
    if (table->State() == TDataSetState::dsBrowse)
        table->Edit();
    // The number is stored as an int and read back the same way in FormCreate. The widget is
    // unbound, so it must be given the colour separately.
    const TColor chosen = ColorFromQColor(color);
    table->FieldByName(QStringLiteral("COLORS"))->SetValue(int(chosen));
    field->SetColor(chosen);
}

// Returns false at the first failing check, key before text, and a dialog without a text field is
// done after the key. A description with Checked off, as for the hourly rates, passes at once.
bool TST_CodeTable_Form::CheckInput()
{
    const TDialog& d = m_dialog;
    if (!d.Checked)
        return true;
    IBTable* table = m_table;
    const QString key = Utf8(d.KeyField);
    TField* keyField = table->FieldByName(key);
    // A proposal left as it is: the number is taken now.
    if (m_proposal.isValid() && table->State() == TDataSetState::dsInsert
        && keyField->Value().toString() == m_proposal.toString()) {
        // Proposal and field change together, so after a refused post the next OK again sees an
        // untouched number and takes a fresh one. The comparison uses strings because the editor
        // may have left a different variant type than the int proposed.
        m_proposal = NextCode(d);
        keyField->SetValue(m_proposal);
    }
    if (!Global_DBFunctions_Form->IBCheckInput(table, key, key, true))
        return false;
    return !d.TextField || Global_DBFunctions_Form->IBCheckInput(table, Utf8(d.TextField), key, true);
}

// Supplies its own message for a unique violation, naming the key by its display name; for other
// database errors the handler returns an empty string.
bool TST_CodeTable_Form::PostRow()
{
    const QString label = m_table->FieldByName(Utf8(m_dialog.KeyField))->DisplayName();
    return Global_DBFunctions_Form->DBCheckTableState(m_table, [&label](const EIBError& e) {
        return e.IsUniqueViolation() ? TranslateFormatValue(QStringLiteral("%s bereits vorhanden."), label) : QString();
    });
}

void ShowCodeTableDialog(const QString& unit, QWidget* parent) { RunDialog(DialogOf(unit), parent); }

bool NewCode(const QString& unit, QWidget* parent)
{
    const TDialog& dialog = DialogOf(unit);
    IBTable* table = TableOf(dialog);
    // Tested before Insert, so a refusal leaves the table in the state it had.
    if (!Global_DBFunctions_Form->IBCheckWrite(table, true))
        return false;
    table->Insert();
    RunDialog(dialog, parent);
    return LastDialogResult == DialogResult::OK;
}

bool EditCode(const QString& unit, QWidget* parent)
{
    const TDialog& dialog = DialogOf(unit);
    IBTable* table = TableOf(dialog);
    if (!Global_DBFunctions_Form->IBCheckWrite(table, true))
        return false;
    if (!table->Active() || table->IsEmpty())
        return false;
    table->Edit();
    RunDialog(dialog, parent);
    return LastDialogResult == DialogResult::OK;
}

// The uses are counted inside the callback, because the selected codes become known only when the
// grid deletion passes them in.
bool DeleteCodes(const QString& unit, QAbstractItemView* view)
{
    const TDialog& dialog = DialogOf(unit);
    return Global_DBFunctions_Form->IBDeleteFromGrid(
        view, [&dialog](const QVariantList& codes) { return DeleteQuestion(CountUses(dialog, codes)); });
}

// Ignores case in the table name, so "t_st00011" also finds ST_GESBER. The row must already be in
// insert or edit state, because the constructor reads that state to decide on defaults and
// proposal.
std::unique_ptr<QDialog> CreateCodeTableDialog(const QString& iTable, QWidget* iParent)
{
    for (const TDialog& dialog : Dialogs())
        if (iTable.compare(QLatin1String(dialog.Table), Qt::CaseInsensitive) == 0)
            return std::make_unique<TST_CodeTable_Form>(dialog, iParent);
    return nullptr;
}

std::function<std::unique_ptr<QDialog>(QWidget*)> CodeTableDialogClass(const QString& iTable)
{
    return [iTable](QWidget* iParent) {
        std::unique_ptr<QDialog> dialog = CreateCodeTableDialog(iTable, iParent);
        // Without this the caller would read the result that some earlier dialog left behind.
        if (!dialog)
            LastDialogResult = DialogResult::Cancelled;
        return dialog;
    };
}

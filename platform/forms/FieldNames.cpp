#include "platform/forms/FieldNames.h"

#include "platform/forms/Forms.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

#include <vector>

namespace {

// The name this unit gave a field (its accessible name while it is that);
// a label marked as tied to its field here.
const char* const NamedHere = "kcNamedByLabel";
const char* const TiedHere = "kcTiedToField";

// Whether the widget takes input of its own: the line edit of a combo or
// spin box is part of it, a check box or radio button with a text names
// itself.
bool TakesInput(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* above = edit->parentWidget();
        return !qobject_cast<const QAbstractSpinBox*>(above) && !qobject_cast<const QComboBox*>(above);
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty();
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    // A list or table, not a header of one nor a view the keyboard never
    // reaches (a grid's fixed columns painted over it).
    if (qobject_cast<const QAbstractItemView*>(w))
        return !qobject_cast<const QHeaderView*>(w) && w->focusPolicy() != Qt::NoFocus;
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QAbstractSlider*>(w);
}

// A check box or radio button: it chooses, beside the fields of its row.
bool IsChooser(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w); }

// A tool of a tool bar (a font list beside a text) is no field of a page.
bool InToolBar(const QWidget* w)
{
    for (const QWidget* above = w->parentWidget(); above; above = above->parentWidget())
        if (qobject_cast<const QToolBar*>(above))
            return true;
    return false;
}

// "&" marks the key of a caption; "&&" stands for the character.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

// A caption as a name: plain text on one line, without the colon at its end.
QString AsName(QString text)
{
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

// The name a label gives: its text as shown; empty for a picture, an empty
// or a hidden label.
QString LabelName(const QLabel* label)
{
    if (!label || label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return {};
    QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    else if (label->buddy())
        text = WithoutMnemonic(text);
    return AsName(text);
}

// What a layout item holds: a label, a field (a widget that takes input, or
// a box of such widgets without labels of its own: a line with its button),
// or something else.
struct TLayoutUnit {
    QLabel* Label = nullptr;
    QWidget* Field = nullptr;
    bool Other = false;
    bool Empty() const { return !Label && !Field && !Other; }
};

QWidget* FirstFieldIn(QLayout* layout);

// The first field of a box, or null when the box is no field: it holds a
// label that names something, or is a section of the window (a group, tab
// or scroll area).
QWidget* FieldOfBox(QWidget* box)
{
    if (qobject_cast<QGroupBox*>(box) || qobject_cast<QTabWidget*>(box) || qobject_cast<QAbstractScrollArea*>(box)
        || !box->layout())
        return nullptr;
    for (const QLabel* label : box->findChildren<QLabel*>())
        if (!LabelName(label).isEmpty())
            return nullptr;
    return FirstFieldIn(box->layout());
}

QWidget* FirstFieldIn(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (TakesInput(w))
                return w;
            if (QWidget* inner = FieldOfBox(w))
                return inner;
        } else if (QLayout* inner = item->layout()) {
            if (QWidget* field = FirstFieldIn(inner))
                return field;
        }
    }
    return nullptr;
}

bool LayoutHoldsLabel(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* label = qobject_cast<QLabel*>(item->widget()); label && !LabelName(label).isEmpty())
            return true;
        if (item->layout() && LayoutHoldsLabel(item->layout()))
            return true;
    }
    return false;
}

TLayoutUnit UnitOf(QLayoutItem* item)
{
    TLayoutUnit unit;
    if (!item)
        return unit;
    if (QWidget* w = item->widget()) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!LabelName(label).isEmpty())
                unit.Label = label;
            else
                unit.Other = true;
        } else if (TakesInput(w)) {
            unit.Field = w;
        } else if (QWidget* field = FieldOfBox(w)) {
            unit.Field = field;
        } else {
            unit.Other = true;
        }
    } else if (QLayout* inner = item->layout()) {
        if (!LayoutHoldsLabel(inner))
            unit.Field = FirstFieldIn(inner);
        unit.Other = !unit.Field;
    }
    return unit;
}

// A field's name as the layouts give it, the label that gives it alone,
// and the label its grid row starts with ("Ende" before "Uhr").
struct TFieldName {
    QString Name;
    QLabel* Label = nullptr;
    QLabel* RowStart = nullptr;
};

class TFieldNamer {
public:
    explicit TFieldNamer(QWidget* root) : m_root(root) {}
    void Run();

private:
    void Layout(QLayout* layout);
    void Grid(QGridLayout* grid);
    void Form(QFormLayout* form);
    void Box(QBoxLayout* box);
    void TabPages();
    void Placeholders();
    void PictureButtons();
    void TellApart();
    void Apply();
    void Add(QWidget* field, const QString& name, QLabel* label, QLabel* rowStart = nullptr)
    {
        if (field && !name.isEmpty() && field->window() == m_root->window() && !m_names.contains(field)) {
            m_names.insert(field, {name, label, rowStart == label ? nullptr : rowStart});
            m_order.append(field);
        }
    }
    // Whether the program or Qt names the field itself: its own accessible
    // name, or a label of its own tied to it.
    bool NamedElsewhere(const QWidget* field) const
    {
        if (!field->accessibleName().isEmpty() && field->property(NamedHere).toString() != field->accessibleName())
            return true;
        return m_programBuddies.contains(field);
    }

    QWidget* m_root;
    QHash<QWidget*, TFieldName> m_names;
    QList<QWidget*> m_order;
    QSet<const QWidget*> m_programBuddies;
};

void TFieldNamer::Run()
{
    const QList<QLabel*> labels = m_root->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        if (label->buddy() && !label->property(TiedHere).toBool())
            m_programBuddies.insert(label->buddy());
    if (m_root->layout())
        Layout(m_root->layout());
    for (QWidget* w : m_root->findChildren<QWidget*>())
        if (w->layout() && w->window() == m_root->window())
            Layout(w->layout());
    TabPages();
    Placeholders();
    TellApart();
    Apply();
    PictureButtons();
}

void TFieldNamer::Layout(QLayout* layout)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        Grid(grid);
    else if (auto* form = qobject_cast<QFormLayout*>(layout))
        Form(form);
    else if (auto* box = qobject_cast<QBoxLayout*>(layout))
        Box(box);
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            Layout(inner);
}

// A label and the field to its right; in a row of several fields after its
// label (captions above their columns), each by the label and its
// column's caption; without a label on the left, the label right above.
void TFieldNamer::Grid(QGridLayout* grid)
{
    struct TCell {
        TLayoutUnit Unit;
        int Row, Column, RowSpan, ColumnSpan;
    };
    std::vector<TCell> cells;
    for (int i = 0; i < grid->count(); ++i) {
        TCell cell;
        grid->getItemPosition(i, &cell.Row, &cell.Column, &cell.RowSpan, &cell.ColumnSpan);
        cell.Unit = UnitOf(grid->itemAt(i));
        if (!cell.Unit.Empty())
            cells.push_back(cell);
    }
    const auto at = [&cells](int row, int column) -> const TCell* {
        for (const TCell& c : cells)
            if (row >= c.Row && row < c.Row + c.RowSpan && column >= c.Column && column < c.Column + c.ColumnSpan)
                return &c;
        return nullptr;
    };
    // A row of captions holds labels only.
    const auto captionsOnly = [&](int row) {
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const TCell* c = at(row, column); c && c->Unit.Field)
                return false;
        return true;
    };
    for (const TCell& f : cells) {
        if (!f.Unit.Field)
            continue;
        const TCell* rowLabel = nullptr;
        for (int column = f.Column - 1; column >= 0 && !rowLabel; --column)
            if (const TCell* c = at(f.Row, column); c && c != &f && c->Unit.Label)
                rowLabel = c;
        if (!rowLabel) {
            for (int row = f.Row - 1; row >= 0; --row) {
                const TCell* c = at(row, f.Column);
                if (!c)
                    continue;
                if (c->Unit.Label)
                    Add(f.Unit.Field, LabelName(c->Unit.Label), c->Unit.Label);
                break;
            }
            continue;
        }
        // The fields the label's row holds after it, up to the next label.
        int fields = 0;
        for (int column = rowLabel->Column + rowLabel->ColumnSpan; column < grid->columnCount(); ++column) {
            const TCell* c = at(f.Row, column);
            if (!c || c->Column != column)
                continue;
            if (c->Unit.Label)
                break;
            if (c->Unit.Field && !IsChooser(c->Unit.Field))
                ++fields;
        }
        QString name = LabelName(rowLabel->Unit.Label);
        QLabel* alone = rowLabel->Unit.Label;
        QLabel* rowStart = nullptr;
        for (int column = 0; column < rowLabel->Column && !rowStart; ++column)
            if (const TCell* c = at(f.Row, column); c && c->Unit.Label)
                rowStart = c->Unit.Label;
        if (fields > 1 && !IsChooser(f.Unit.Field)) {
            for (int row = f.Row - 1; row >= 0; --row) {
                const TCell* c = at(row, f.Column);
                if (!c || (c->Unit.Field && !c->Unit.Label))
                    continue;
                if (c->Unit.Label && captionsOnly(row)) {
                    name += QLatin1Char(' ') + LabelName(c->Unit.Label);
                    alone = nullptr;
                }
                break;
            }
        }
        Add(f.Unit.Field, name, alone, rowStart);
    }
}

void TFieldNamer::Form(QFormLayout* form)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        const TLayoutUnit label = UnitOf(form->itemAt(row, QFormLayout::LabelRole));
        const TLayoutUnit field = UnitOf(form->itemAt(row, QFormLayout::FieldRole));
        if (label.Label && field.Field)
            Add(field.Field, LabelName(label.Label), label.Label);
    }
}

// A field after a label: to its right in a row, below it in a column.
void TFieldNamer::Box(QBoxLayout* box)
{
    TLayoutUnit before;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem* item = box->itemAt(i);
        if (item->spacerItem())
            continue;
        const TLayoutUnit unit = UnitOf(item);
        if (unit.Field && before.Label)
            Add(unit.Field, LabelName(before.Label), before.Label);
        before = unit;
    }
}

// A field alone on a tab page (a note, a list) has the page's caption for
// its label.
void TFieldNamer::TabPages()
{
    for (QTabWidget* tabs : m_root->findChildren<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            QWidget* only = nullptr;
            int count = 0;
            for (QWidget* w : tabs->widget(page)->findChildren<QWidget*>())
                if (TakesInput(w) && !IsChooser(w) && w->window() == m_root->window() && !InToolBar(w)) {
                    only = w;
                    ++count;
                }
            if (count == 1 && !m_names.contains(only) && !NamedElsewhere(only))
                Add(only, AsName(WithoutMnemonic(tabs->tabText(page))), nullptr);
        }
    }
}

// A line without a label that shows what it takes inside it while empty
// ("Postleitzahl") has that for its label.
void TFieldNamer::Placeholders()
{
    for (QLineEdit* edit : m_root->findChildren<QLineEdit*>())
        if (TakesInput(edit) && !m_names.contains(edit) && !NamedElsewhere(edit))
            Add(edit, AsName(edit->placeholderText()), nullptr);
}

// A button that shows a picture only (a cross that clears a date) is named
// by its hint, which says what it does ("Löschen").
void TFieldNamer::PictureButtons()
{
    for (QAbstractButton* button : m_root->findChildren<QAbstractButton*>()) {
        if (TakesInput(button) || !button->text().isEmpty() || button->window() != m_root->window()
            || NamedElsewhere(button))
            continue;
        const QString hint = AsName(button->toolTip());
        if (!hint.isEmpty() && button->accessibleName() != hint) {
            button->setProperty(NamedHere, hint);
            button->setAccessibleName(hint);
        }
    }
}

// Fields of the same name in rows that start with different labels take
// the label of theirs before it ("Start Uhr", "Ende Uhr"); in group boxes
// of different titles ("Plan", "Ist") the title of theirs behind it.
void TFieldNamer::TellApart()
{
    QHash<QString, QList<QWidget*>> byName;
    for (QWidget* field : std::as_const(m_order))
        byName[m_names.value(field).Name].append(field);
    for (const QList<QWidget*>& same : std::as_const(byName)) {
        if (same.size() < 2)
            continue;
        QSet<QString> starts;
        for (QWidget* field : same)
            starts.insert(LabelName(m_names.value(field).RowStart));
        if (starts.size() < 2)
            continue;
        for (QWidget* field : same) {
            TFieldName& named = m_names[field];
            if (const QString start = LabelName(named.RowStart); !start.isEmpty()) {
                named.Name = start + QLatin1Char(' ') + named.Name;
                named.Label = nullptr;
            }
        }
    }
    byName.clear();
    for (QWidget* field : std::as_const(m_order))
        byName[m_names.value(field).Name].append(field);
    const auto boxOf = [this](const QWidget* field) -> const QGroupBox* {
        for (const QWidget* w = field->parentWidget(); w && w != m_root; w = w->parentWidget())
            if (auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty())
                return box;
        return nullptr;
    };
    for (const QList<QWidget*>& same : std::as_const(byName)) {
        if (same.size() < 2)
            continue;
        for (QWidget* field : same) {
            const QGroupBox* box = boxOf(field);
            if (!box)
                continue;
            bool apart = false;
            for (const QWidget* other : same)
                apart = apart || boxOf(other) != box;
            if (!apart)
                continue;
            TFieldName& named = m_names[field];
            named.Name += QLatin1Char(' ') + AsName(WithoutMnemonic(box->title()));
            named.Label = nullptr;
        }
    }
}

void TFieldNamer::Apply()
{
    QSet<const QLabel*> tied;
    for (QWidget* field : std::as_const(m_order)) {
        if (NamedElsewhere(field))
            continue;
        const TFieldName named = m_names.value(field);
        QLabel* label = named.Label;
        // The label tells the reader as it is shown (translated); a label
        // whose "&" would become a key's mark keeps its looks.
        if (label && label->parentWidget() == field->parentWidget() && !label->text().contains(QLatin1Char('&'))
            && (!label->buddy() || label->property(TiedHere).toBool()) && !tied.contains(label)) {
            tied.insert(label);
            label->setBuddy(field);
            label->setProperty(TiedHere, true);
            if (field->property(NamedHere).isValid()) {
                field->setAccessibleName(QString());
                field->setProperty(NamedHere, QVariant());
            }
            continue;
        }
        if (field->accessibleName() != named.Name) {
            field->setProperty(NamedHere, named.Name);
            field->setAccessibleName(named.Name);
        }
    }
}

class TFieldNaming : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() || qobject_cast<TForm*>(w))
                NameFieldsByTheirLabels(w);
        }
        return false;
    }
};

} // namespace

void NameFieldsByTheirLabels(QWidget* iRoot)
{
    if (iRoot)
        TFieldNamer(iRoot).Run();
}

void InstallFieldNaming()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new TFieldNaming(qApp));
}

#include "platform/grid/GridSupport.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/DecimalSpinBox.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/forms/TextCut.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/IBError.h"
#include "platform/state/Translate.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <QStyle>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>
#include <QSpinBox>
#include <QStaticText>
#include <QtMath>
#include <deque>
#include <QStyleOptionButton>
#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

namespace {

// The fields whose display label is the caption of a column that shows them,
// with that caption, as long as they live.
QHash<const TField*, QString>& LabelsOfColumns()
{
    static QHash<const TField*, QString> fields;
    return fields;
}

} // namespace

bool IsLabelOfAColumn(const TField* field)
{
    const auto it = LabelsOfColumns().constFind(field);
    return it != LabelsOfColumns().constEnd() && field->DisplayLabel == *it;
}

void LabelFieldsByColumns(const TGridColumnsHost* host)
{
    const TDataSet* ds = host ? host->ColumnDataSet() : nullptr;
    if (!ds)
        return;
    QList<const TField*> named;
    for (const TGridColumn* c : host->Columns()) {
        if (c->Caption.isEmpty() || c->FieldName.isEmpty() || c->Caption.contains(QLatin1String("(invisible)")))
            continue;
        TField* field = ds->FindField(c->FieldName);
        if (!field || named.contains(field) || (!field->DisplayLabel.isEmpty() && !IsLabelOfAColumn(field)))
            continue;
        named << field;
        if (!LabelsOfColumns().contains(field))
            QObject::connect(field, &QObject::destroyed, [field] { LabelsOfColumns().remove(field); });
        field->DisplayLabel = c->Caption;
        LabelsOfColumns().insert(field, c->Caption);
    }
}

namespace {
constexpr int SignSize = 9;
constexpr int LevelIndent = 16;

// Whether the column's field holds decimals (a fixed-point or floating
// number): its values are edited with their decimals, typed the German way.
const TField* DecimalField(const TGridColumn* column)
{
    const TField* f = column ? column->Field() : nullptr;
    return f && (f->DataType == TFieldType::ftBCD || f->DataType == TFieldType::ftFloat) ? f : nullptr;
}

// The characters the column's field holds when it is a text column of the
// database with a length (VARCHAR, CHAR); 0 for any other field (a note
// kept as a BLOB holds any length).
int TextFieldLength(const TGridColumn* column)
{
    const TField* f = column ? column->Field() : nullptr;
    return f && f->FieldKind == TFieldKind::fkData
                   && (f->DataType == TFieldType::ftString || f->DataType == TFieldType::ftFixedChar)
               ? std::max(f->Size, 0)
               : 0;
}
} // namespace

// The texts of cells laid out for drawing, by font and text: a list
// repainted (scrolled, hovered, searched again) draws the texts it showed
// without laying them out anew. A few fonts, a bounded number of texts each.
class TGridCellDelegate::TLaidOutTexts {
public:
    QStaticText Text(const QFont& font, const QString& text)
    {
        return Find(Of(font).Whole, text, font, [&text] { return text; });
    }
    QStaticText Elided(const QFont& font, const QString& text, Qt::TextElideMode mode, int width)
    {
        const QString key = QString::number(width) + QLatin1Char(' ') + QString::number(int(mode)) + QLatin1Char(' ') + text;
        return Find(Of(font).Elided, key, font, [&] { return QFontMetrics(font).elidedText(text, mode, width); });
    }

private:
    using TTexts = QHash<QString, QStaticText>;
    struct TFontTexts {
        QFont Font;
        TTexts Whole, Elided;
    };
    static constexpr int MaxFonts = 4;
    static constexpr int MaxTexts = 4096;
    TFontTexts& Of(const QFont& font)
    {
        for (TFontTexts& f : m_fonts)
            if (f.Font == font)
                return f;
        if (m_fonts.size() >= MaxFonts)
            m_fonts.pop_front();
        m_fonts.push_back({font, {}, {}});
        return m_fonts.back();
    }
    // The text kept under the key; on a miss the text made (laid out once).
    template <class Make> static QStaticText Find(TTexts& texts, const QString& key, const QFont& font, Make make)
    {
        const auto it = texts.constFind(key);
        if (it != texts.cend())
            return *it;
        if (texts.size() >= MaxTexts)
            texts.clear();
        QStaticText laid(make());
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        texts.insert(key, laid);
        return laid;
    }
    std::deque<TFontTexts> m_fonts;
};

TGridCellDelegate::TGridCellDelegate(TGridColumnsHost* host, QObject* parent)
    : QStyledItemDelegate(parent), m_host(host), m_texts(std::make_unique<TLaidOutTexts>())
{
}

TGridCellDelegate::~TGridCellDelegate() = default;

QRect TGridCellDelegate::ExpandSignRect(const QRect& rowRect, int level)
{
    const int x = rowRect.left() + 4 + level * LevelIndent;
    const int y = rowRect.top() + (rowRect.height() - SignSize) / 2;
    return {x, y, SignSize, SignSize};
}

namespace {
constexpr int ButtonGap = 2;
constexpr int ButtonPadding = 16;
constexpr int ButtonMinWidth = 64;
int ButtonWidth(const TGridEditButton& button, const QFontMetrics& metrics)
{
    return std::max(ButtonMinWidth, metrics.horizontalAdvance(button.Caption) + ButtonPadding);
}
} // namespace

QList<QRect> TGridCellDelegate::ButtonRects(const QRect& cell, const TGridColumn& column, const QFontMetrics& metrics)
{
    QList<QRect> rects;
    int x = cell.left() + ButtonGap;
    for (const TGridEditButton& button : column.Buttons) {
        const int width = ButtonWidth(button, metrics);
        rects << QRect(x, cell.top() + 1, width, std::max(0, cell.height() - 2));
        x += width + ButtonGap;
    }
    return rects;
}

int TGridCellDelegate::ButtonsWidth(const TGridColumn& column, const QFontMetrics& metrics)
{
    int width = ButtonGap;
    for (const TGridEditButton& button : column.Buttons)
        width += ButtonWidth(button, metrics) + ButtonGap;
    return width;
}

void TGridCellDelegate::PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const int level = index.data(GridRole::GroupLevel).toInt();
    const bool expanded = index.data(GridRole::GroupExpanded).toBool();
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->fillRect(opt.rect,
                      selected ? opt.palette.color(QPalette::Highlight) : opt.palette.color(QPalette::Window));
    const QRect sign = ExpandSignRect(opt.rect, level);
    painter->setPen(opt.palette.color(QPalette::Dark));
    painter->setBrush(opt.palette.color(QPalette::Base));
    painter->drawRect(sign.adjusted(0, 0, -1, -1));
    painter->setPen(opt.palette.color(QPalette::Text));
    const int cy = sign.center().y();
    painter->drawLine(sign.left() + 2, cy, sign.right() - 2, cy);
    if (!expanded)
        painter->drawLine(sign.center().x(), sign.top() + 2, sign.center().x(), sign.bottom() - 2);
    QRect text = opt.rect;
    text.setLeft(sign.right() + 6);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, opt.text);
    painter->restore();
}

bool TGridCellDelegate::PaintTextLine(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // The style lays a cell's text out three times (for the place of the
    // text, for its elision and for drawing it): the repaint of a list after
    // a search cost more than the search's statements. Here the style paints
    // the cell without its text (background, selection, focus) and the text
    // is laid out once (and kept for the next paint), placed as the style
    // places it.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    constexpr auto other = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                           | QStyleOptionViewItem::HasDecoration;
    // (The focused cell has its frame drawn over its text: the style
    // paints it whole.)
    if ((opt.features & other) || opt.direction != Qt::LeftToRight
        || (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        || opt.text.contains(QChar::LineSeparator) || opt.text.contains(QLatin1Char('\n')))
        return false;
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return true;
    // The text's place, less the margin the style keeps beside the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect place =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    QStaticText laid = m_texts->Text(opt.font, text);
    if (laid.size().width() > place.width())
        laid = m_texts->Elided(opt.font, text, opt.textElideMode, place.width());
    // Placed as the style places its line: across by the alignment within
    // the place, down by the alignment of the line's height.
    qreal x = place.x();
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    if (across & Qt::AlignRight)
        x += place.width() - laid.size().width();
    else if (across & Qt::AlignHCenter)
        x += (place.width() - laid.size().width()) / 2;
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect lineRect = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment & Qt::AlignVertical_Mask,
                                               QSize(place.width(), qCeil(laid.size().height())), place);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawStaticText(QPointF(x, lineRect.y()), laid);
    painter->restore();
    return true;
}

void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(GridRole::GroupFooter).toBool()) {
        // A group's footer: its summaries as text, no cell painting.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (index.data(GridRole::GroupRow).toBool()) {
        PaintGroupRow(painter, option, index);
        return;
    }
    const TGridColumn* c = m_host->Column(index.column());
    if (c && c->Kind == TGridColumnKind::Buttons) {
        // The cell as any other (selection, focus), its buttons on it.
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        cell.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        const QList<QRect> rects = ButtonRects(option.rect, *c, option.fontMetrics);
        for (qsizetype b = 0; b < rects.size(); ++b) {
            QStyleOptionButton button;
            button.initFrom(widget);
            button.rect = rects[b];
            button.text = c->Buttons[b].Caption;
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            if (c->Buttons[b].Default)
                button.features |= QStyleOptionButton::DefaultButton;
            style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
        }
        return;
    }
    const TCellPainterMaker maker = CellPainterMaker();
    if (c && c->Painting >= 0 && maker) {
        // The painter chooses a variant by the field's name; a bar column
        // named "...BarGraphNeg" over a field without it passes its own name
        // beside the field's.
        const QString negative = QStringLiteral("BarGraphNeg");
        const QString names = c->Name().contains(negative, Qt::CaseInsensitive)
                                      && !c->FieldName.contains(negative, Qt::CaseInsensitive)
                                  ? c->FieldName + QLatin1Char('|') + c->Name()
                                  : c->FieldName;
        auto& painterFor = m_painters[{c->Painting, names}];
        if (!painterFor)
            painterFor.reset(maker(TCellPainting(c->Painting), names));
        if (painterFor) {
            painterFor->paint(painter, option, index);
            return;
        }
    }
    if (!PaintTextLine(painter, option, index))
        QStyledItemDelegate::paint(painter, option, index);
}

QWidget* TGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QWidget* editor = NewEditor(parent, option, index);
    if (editor) {
        m_editors.insert(editor, {QPersistentModelIndex(index), {}, {}});
        connect(editor, &QObject::destroyed, this, [this, editor] { m_editors.remove(editor); });
    }
    return editor;
}

bool TGridCellDelegate::IsOpenEditorOf(const QAbstractItemView* view, const QWidget* editor) const
{
    const auto it = m_editors.constFind(editor);
    return it != m_editors.constEnd() && it->Cell.isValid() && view->indexWidget(it->Cell) == editor;
}

namespace {
// The text an editor holds as the user sees it (a list's choice by its
// place).
QString EditorText(const QWidget* editor)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(editor))
        return spin->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
        return memo->toPlainText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    const QMetaProperty user = editor->metaObject()->userProperty();
    return user.isValid() ? user.read(editor).toString() : QString();
}

// Selects the whole text of an editor (a line, a number, a note), so that
// what is typed replaces it.
void SelectWhole(QWidget* editor)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}
} // namespace

std::optional<QString> TGridCellDelegate::TypedText(const QWidget* editor) const
{
    const auto it = m_editors.constFind(editor);
    if (it == m_editors.constEnd() || !it->Shown)
        return std::nullopt;
    QString text = EditorText(editor);
    if (text == *it->Shown)
        return std::nullopt;
    return text;
}

void TGridCellDelegate::SetTypedText(QWidget* editor, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(text.toInt());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::End);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* inner = qobject_cast<QAbstractSpinBox*>(editor) ? editor->findChild<QLineEdit*>() : nullptr) {
        inner->setText(text);
    }
}

bool TGridCellDelegate::TakeDroppedWhileStoring(const QWidget* editor)
{
    if (!editor || editor != m_droppedWhileStoring)
        return false;
    m_droppedWhileStoring = nullptr;
    return true;
}

bool TGridCellDelegate::HoldsRefusedValue(const QWidget* editor) const
{
    const auto it = m_editors.constFind(editor);
    return it != m_editors.constEnd() && it->Refused && *it->Refused == EditorText(editor);
}

void TGridCellDelegate::LetGo(QAbstractItemView* view, QWidget* editor)
{
    if (editor == m_storing)
        m_droppedWhileStoring = editor;
    if (m_enterTyped == editor)
        m_enterTyped = nullptr;
    // Its focus leaving tells nothing: the value is not stored a second time.
    editor->removeEventFilter(this);
    const QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == editor || editor->isAncestorOf(focused)))
        view->setFocus(Qt::OtherFocusReason);
}

QWidget* TGridCellDelegate::NewEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const TGridColumn* c = m_host->Column(index.column());
    if (!c)
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (c->Kind) {
    case TGridColumnKind::CheckBox:
        return nullptr; // toggled in place
    case TGridColumnKind::RichText:
        return nullptr; // edited in the record's own window
    case TGridColumnKind::Buttons:
        return nullptr; // clicked, never edited
    case TGridColumnKind::ImageComboBox: {
        auto* combo = new QComboBox(parent);
        for (const TGridImageItem& item : c->Items)
            combo->addItem(item.Description, item.Value);
        return combo;
    }
    case TGridColumnKind::SpinEdit: {
        // A decimal column keeps its decimals ("7,5" is not 75, and a cell
        // holding 7,50 is not made 8); a range for the arrows only lets any
        // number, with its sign, reach the field as typed. Both take the
        // text typed to the field, which reads it.
        const TField* decimal = DecimalField(c);
        if (decimal || (c->SpinRangeForArrowsOnly && c->SpinMax > c->SpinMin)) {
            auto* number = new TDecimalSpinBox(parent);
            number->SetDecimals(!decimal ? 0 : decimal->DataType == TFieldType::ftBCD ? decimal->Scale() : 4);
            number->SetRange(c->SpinMin, c->SpinMax);
            number->SetSingleStep(c->SpinIncrement);
            return number;
        }
        auto* spin = new QSpinBox(parent);
        if (c->SpinMax > c->SpinMin)
            spin->setRange(c->SpinMin, c->SpinMax);
        else
            spin->setRange(INT_MIN, INT_MAX);
        spin->setSingleStep(c->SpinIncrement);
        return spin;
    }
    case TGridColumnKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        LimitCharacters(memo, TextFieldLength(c));
        return memo;
    }
    case TGridColumnKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const TGridImageItem& item : c->Items)
            combo->addItem(item.Description);
        LimitCharacters(combo->lineEdit(), TextFieldLength(c));
        return combo;
    }
    case TGridColumnKind::ButtonEdit: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(c->ButtonTextReadOnly);
        LimitCharacters(edit, TextFieldLength(c));
        for (int b = 0; b < c->Buttons.size(); ++b) {
            const TGridEditButton& button = c->Buttons[b];
            const QIcon icon = button.StandardPixmap >= 0
                                   ? edit->style()->standardIcon(QStyle::StandardPixmap(button.StandardPixmap))
                                   : QIcon();
            QAction* action = edit->addAction(icon, QLineEdit::TrailingPosition);
            action->setObjectName(QStringLiteral("EditButton%1").arg(b));
            action->setToolTip(button.Hint);
            auto* self = const_cast<TGridCellDelegate*>(this);
            connect(action, &QAction::triggered, self, Guarded([self, edit, column = QPointer<const TGridColumn>(c), b] {
                emit self->commitData(edit);
                emit self->closeEditor(edit, QAbstractItemDelegate::NoHint);
                if (column && column->OnButtonClick)
                    column->OnButtonClick(b);
            }));
        }
        return edit;
    }
    case TGridColumnKind::Text:
        break;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        LimitCharacters(line, TextFieldLength(c));
    // A date or time takes its text typed as a whole, as every date field
    // does; made here, before the view hands the editor's keys to this
    // delegate, so that Tab and Enter, and the keys typed quickly after
    // Enter, reach the grid first (the date fields' Tab went to the
    // window's next field, beside the grid).
    if (auto* date = qobject_cast<QDateTimeEdit*>(editor); date && !TDateTyping::Watches(date))
        new TDateTyping(date, TDateTyping::TFault::Warn, date);
    return editor;
}

void TGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cell's value given again to its open editor (its record was
    // stored and read again, a moment after Tab or Enter opened the editor):
    // what the user typed meanwhile stays; else the value shows selected
    // whole, as when the editor opened, so that what is typed replaces it.
    const auto state = m_editors.find(editor);
    const bool again = state != m_editors.end() && state->Shown;
    if (again && TypedText(editor))
        return;
    SetValueOf(editor, index);
    if (state != m_editors.end())
        state->Shown = EditorText(editor);
    if (again)
        SelectWhole(editor);
}

void TGridCellDelegate::SetValueOf(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->isEditable()) {
        combo->setEditText(value.toString());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        int i = -1;
        for (int k = 0; k < combo->count(); ++k)
            if (combo->itemData(k).toString() == value.toString())
                i = k;
        combo->setCurrentIndex(i);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(value.toInt());
    } else if (auto* number = qobject_cast<TDecimalSpinBox*>(editor)) {
        // Selected whole, as a number cell is: what is typed replaces it.
        number->SetValue(value);
        number->selectAll();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.toString());
        // Selected whole, as every other text cell: what is typed into the
        // cell reached by Tab or Enter replaces the note (it was added to
        // its end).
        memo->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor); line && DecimalField(m_host->Column(index.column()))) {
        // A decimal number as it is typed, exactly and the German way
        // ("0,125"; never "0.125", which reads as 125).
        line->setText(FieldValueText(TFieldType::ftBCD, value, QString()));
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void TGridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The commit Enter waited for came.
    if (m_enterTyped == editor)
        m_enterTyped = nullptr;
    // A date or time typed and not yet read.
    if (auto* date = qobject_cast<QDateTimeEdit*>(editor))
        TDateTyping::FinishTyping(date);
    // A value the field refuses (no number in a number field, a count below
    // zero, a number out of the column's range) is told once and goes no
    // further (thrown out of the view's commit, it would leave the view
    // taking no later value of the window): the editor keeps it, open,
    // until it is changed or given up; the record is left as it was.
    if (HoldsRefusedValue(editor))
        return;
    // A cell only entered and left keeps its value: an editor that shows no
    // empty value (a time shows 00:00) stored one, and a day passed through
    // was stored with every hour empty.
    if (!TypedText(editor))
        return;
    const QString text = EditorText(editor);
    // The window may store the record and read its rows again as the value
    // goes in (ValueCommitted): the view drops the editor then.
    const QPointer<QWidget> outer = std::exchange(m_storing, editor);
    const auto restore = qScopeGuard([&] { m_storing = outer; });
    bool done = false;
    try {
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->isEditable())
            done = model->setData(index, combo->currentText(), Qt::EditRole);
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            done = model->setData(index, combo->currentData(), Qt::EditRole);
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            done = model->setData(index, spin->value(), Qt::EditRole);
        else if (auto* number = qobject_cast<TDecimalSpinBox*>(editor)) {
            // The number goes to the field as typed, which reads it (and
            // refuses what is no number).
            const TGridColumn* c = m_host->Column(index.column());
            if (c && !c->SpinRangeForArrowsOnly) {
                const std::optional<IBScaled> typed = number->Number();
                if (typed && !number->InRange(*typed))
                    throw EIBError(PlatformTr(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2': der "
                                                             "Wert muss zwischen %3 und %4 liegen."))
                                       .arg(number->text(), c->ShownCaption(), QLocale().toString(number->Minimum()),
                                            QLocale().toString(number->Maximum())));
            }
            done = model->setData(index, number->text(), Qt::EditRole);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
            done = model->setData(index, memo->toPlainText(), Qt::EditRole);
        else {
            QStyledItemDelegate::setModelData(editor, model, index);
            done = true;
        }
    } catch (...) {
        // Kept before it is told: the editor's focus going to the message
        // stores it again, and that tells nothing.
        if (const auto state = m_editors.find(editor); state != m_editors.end())
            state->Refused = text;
        RunGuarded([refusal = std::current_exception()] { std::rethrow_exception(refusal); });
        return;
    }
    if (done) {
        RememberTyped(index, text);
        emit const_cast<TGridCellDelegate*>(this)->ValueCommitted(index);
    } else if (index.isValid()) {
        setEditorData(editor, index);
    }
}

void TGridCellDelegate::RememberTyped(const QModelIndex& index, const QString& text) const
{
    disconnect(m_lastTypedWatch);
    m_lastTyped.reset();
    TDataSet* ds = m_host->ColumnDataSet();
    if (!ds || !ds->Editing())
        return;
    m_lastTyped = TTypedValue{QPersistentModelIndex(index), text};
    m_lastTypedWatch = connect(ds, &TDataSet::stateChanged, this, [this](TDataSetState state) {
        if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) {
            m_lastTyped.reset();
            disconnect(m_lastTypedWatch);
        }
    });
}

std::optional<TGridCellDelegate::TTypedValue> TGridCellDelegate::TakeLastTyped()
{
    disconnect(m_lastTypedWatch);
    return std::exchange(m_lastTyped, std::nullopt);
}

void TGridCellDelegate::HoldRefused(const QWidget* editor, const QString& text)
{
    if (const auto state = m_editors.find(editor); state != m_editors.end())
        state->Refused = text;
}

bool TGridCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // A check box the field refuses to toggle is told here, as a typed value.
    const QVariant before = index.data(Qt::CheckStateRole);
    bool handled = true;
    RunGuarded([&] { handled = QStyledItemDelegate::editorEvent(event, model, option, index); });
    if (handled && before.isValid() && index.data(Qt::CheckStateRole) != before)
        emit ValueCommitted(index);
    return handled;
}

// Tab and Shift+Tab leave a note cell as they leave every other cell (a
// note in a cell holds no tab character); so does Enter: it stores the
// note and goes on as in every other cell; Ctrl+Enter (or Shift+Enter)
// starts a new line in it. Enter in any other editor is the editor's first
// and then goes on as every key does (in a dialog it may press a button);
// the cell is stored and left as the event loop comes round. A key typed
// before that (keys typed quickly) stores and leaves the cell at once and
// goes where the cursor went, never into the cell left (nor into the cell
// whose value was refused: the message came in between).
bool TGridCellDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && editor->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(editor);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (m_enterTyped == widget) {
            m_enterTyped = nullptr;
            if (const auto* view = qobject_cast<const QAbstractItemView*>(parent());
                view && IsOpenEditorOf(view, widget)) {
                emit commitData(widget);
                emit closeEditor(widget, SubmitModelCache);
                QWidget* now = QApplication::focusWidget();
                if (now && now != widget)
                    QCoreApplication::sendEvent(now, event);
                return true;
            }
        }
        if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool back = key->key() == Qt::Key_Backtab
                              || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
            if ((key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) || back) {
                emit commitData(widget);
                emit closeEditor(widget, back ? EditPreviousItem : EditNextItem);
                return true;
            }
            if (enter && mods == Qt::NoModifier) {
                emit commitData(widget);
                emit closeEditor(widget, SubmitModelCache);
                return true;
            }
            if (enter && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) {
                memo->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        } else if (enter) {
            // (A text its check refuses keeps the editor open.)
            const auto* line = qobject_cast<const QLineEdit*>(editor);
            if (!line || !line->validator() || line->hasAcceptableInput())
                m_enterTyped = widget;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

bool ViewTakesInput(const TGridColumnsHost* host, bool viewEditing)
{
    if (!viewEditing || !host)
        return false;
    return std::any_of(host->Columns().cbegin(), host->Columns().cend(),
                       [](const TGridColumn* c) { return c->Visible && ColumnTakesInput(c); });
}

QModelIndex NextInputCell(const QModelIndex& from, bool forward, const QHeaderView* header,
                          const TGridColumnsHost* host,
                          const std::function<QModelIndex(const QModelIndex& row, bool forward)>& nextRow)
{
    if (!from.isValid())
        return {};
    // The columns that take input, in the order they are met.
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && ColumnTakesInput(host->Column(logical)))
            columns << logical;
    }
    if (!forward)
        std::reverse(columns.begin(), columns.end());
    const int fromVisual = header->visualIndex(from.column());
    bool sameRow = true;
    for (QModelIndex row = from; row.isValid(); row = nextRow(row, forward), sameRow = false) {
        if (row.data(GridRole::GroupRow).toBool() || row.data(GridRole::GroupFooter).toBool())
            continue;
        for (int logical : columns) {
            const int visual = header->visualIndex(logical);
            if (!sameRow || (forward ? visual > fromVisual : visual < fromVisual))
                return row.sibling(row.row(), logical);
        }
    }
    return {};
}

void FocusCell(QAbstractItemView* view, const QModelIndex& index)
{
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (view->selectionMode() != QAbstractItemView::NoSelection) {
        flags = QItemSelectionModel::ClearAndSelect;
        if (view->selectionBehavior() == QAbstractItemView::SelectRows)
            flags |= QItemSelectionModel::Rows;
        else if (view->selectionBehavior() == QAbstractItemView::SelectColumns)
            flags |= QItemSelectionModel::Columns;
    }
    view->selectionModel()->setCurrentIndex(index, flags);
}

namespace {
// Whether the key types a character into a cell (a printable one besides
// the blank, which ticks a check box, without Ctrl, Alt or Meta).
bool KeyTypesIntoCell(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && text.at(0) != QLatin1Char(' ')
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
} // namespace

bool TakeInputKey(QAbstractItemView* view, QKeyEvent* event, const std::function<QModelIndex(bool forward)>& next,
                  const std::function<bool(int trigger)>& edit)
{
    const bool back = event->key() == Qt::Key_Backtab
                      || (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ShiftModifier);
    if ((event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) || back) {
        const QModelIndex cell = next(!back);
        if (cell.isValid()) {
            FocusCell(view, cell);
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    }
    const QModelIndex current = view->currentIndex();
    if (!KeyTypesIntoCell(event) || !current.isValid())
        return false;
    if (!edit(QAbstractItemView::AnyKeyPressed) && (current.flags() & Qt::ItemIsEditable)
        && edit(QAbstractItemView::DoubleClicked))
        if (QWidget* editor = view->indexWidget(current))
            QApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
    event->accept();
    return true;
}

void MoveOnToCell(QAbstractItemView* view, const QPersistentModelIndex& cell, const TGridColumn* column)
{
    if (!cell.isValid())
        return;
    FocusCell(view, cell);
    if (view->currentIndex() == cell && !ColumnEditsInPopup(column) && (cell.flags() & Qt::ItemIsEditable))
        view->edit(cell);
}

void CloseCellEditor(QAbstractItemView* view, TGridCellDelegate* delegate, QWidget* editor,
                     QAbstractItemDelegate::EndEditHint hint, bool enterMovesOn,
                     const std::function<void(QWidget*, QAbstractItemDelegate::EndEditHint)>& close,
                     const std::function<QModelIndex(bool forward)>& next)
{
    const bool dropped = editor && !delegate->IsOpenEditorOf(view, editor);
    if (dropped && !delegate->TakeDroppedWhileStoring(editor))
        return;
    const QModelIndex current = view->currentIndex();
    // (A dropped editor was the focused cell's, which the view focuses again.)
    const bool ownCell = current.isValid() && (dropped || (editor && view->indexWidget(current) == editor));
    if (!dropped && ownCell && hint != QAbstractItemDelegate::RevertModelCache && delegate->HoldsRefusedValue(editor)) {
        // (A click into another control of the window takes the focus
        // there; the editor keeps the value.)
        const QWidget* now = QApplication::focusWidget();
        if (!now || now == editor || editor->isAncestorOf(now) || now == view || now->window() != view->window())
            editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (enterMovesOn && hint == QAbstractItemDelegate::SubmitModelCache && ownCell)
        hint = QAbstractItemDelegate::EditNextItem;
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        if (!dropped)
            close(editor, hint);
        return;
    }
    const QPersistentModelIndex to = ownCell ? next(hint == QAbstractItemDelegate::EditNextItem) : QModelIndex();
    if (!dropped)
        close(editor, QAbstractItemDelegate::NoHint);
    MoveOnToCell(view, to, to.isValid() ? delegate->Host()->Column(to.column()) : nullptr);
}

bool RefusesTheValues(const EIBError& error)
{
    return !error.IsHeldElsewhere() && !error.HasCode(IBCodes::LockTimeout) && !error.IsConnectionLost()
           && !error.HasCode(IBCodes::Unavailable) && !error.HasCode(IBCodes::NetworkError);
}

bool GiveUpRefusedRecord(QAbstractItemView* view, const EIBError& error, bool reopen)
{
    auto* delegate = view ? qobject_cast<TGridCellDelegate*>(view->itemDelegate()) : nullptr;
    TDataSet* ds = delegate ? delegate->Host()->ColumnDataSet() : nullptr;
    // (A new record refused keeps its row with what was typed: given up,
    // the row would go with it.)
    if (!ds || ds->State() != TDataSetState::dsEdit || !RefusesTheValues(error))
        return false;
    const std::optional<TGridCellDelegate::TTypedValue> typed = delegate->TakeLastTyped();
    ds->Cancel();
    if (!reopen || !typed || !typed->Cell.isValid())
        return true;
    // (An editor open on another cell closes as the cursor leaves it.)
    const QModelIndex cell = typed->Cell;
    FocusCell(view, cell);
    if (view->currentIndex() != cell || !(cell.flags() & Qt::ItemIsEditable))
        return true;
    if (!view->indexWidget(cell))
        view->edit(cell);
    QWidget* editor = view->indexWidget(cell);
    if (!editor || !delegate->IsOpenEditorOf(view, editor))
        return true;
    TGridCellDelegate::SetTypedText(editor, typed->Text);
    delegate->HoldRefused(editor, typed->Text);
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void CommitOpenEditor(QAbstractItemView* view)
{
    auto* delegate = qobject_cast<TGridCellDelegate*>(view->itemDelegate());
    const QModelIndex current = view->currentIndex();
    QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
    if (!delegate || !editor || !delegate->IsOpenEditorOf(view, editor))
        return;
    emit delegate->commitData(editor);
    // (A value refused stays in an editor closed otherwise: here it is
    // given up.)
    if (delegate->IsOpenEditorOf(view, editor))
        emit delegate->closeEditor(editor, delegate->HoldsRefusedValue(editor) ? QAbstractItemDelegate::RevertModelCache
                                                                             : QAbstractItemDelegate::NoHint);
}

// ------------------------------------------------------------ TViewCursorLink

TViewCursorLink::TViewCursorLink(QAbstractItemView* view, DataSetOf dataSetOf, RowOfIndex rowOf, IndexOfRow indexOf)
    : QObject(view), m_view(view), m_dataSetOf(std::move(dataSetOf)), m_rowOf(std::move(rowOf)),
      m_indexOf(std::move(indexOf))
{
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) { ViewMoved(current); }));
    connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, this, &TViewCursorLink::KeepCell);
    connect(view->model(), &QAbstractItemModel::modelReset, this, Guarded([this] { ModelReset(); }));
    view->installEventFilter(this);
    Follow();
}

QVariantList TViewCursorLink::CurrentKey() const
{
    QVariantList key;
    const TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active() || ds->CurrentRow() < 0)
        return key;
    for (const QString& name : ds->KeyFields) {
        const TField* f = ds->FindField(name);
        if (!f)
            return {};
        key << ds->RowValue(ds->CurrentRow(), f->Index());
    }
    return key;
}

void TViewCursorLink::KeepCell()
{
    const QModelIndex current = m_view->currentIndex();
    m_kept = {};
    m_kept.Column = current.isValid() ? current.column() : -1;
    auto* delegate = qobject_cast<TGridCellDelegate*>(m_view->itemDelegate());
    QWidget* editor = current.isValid() ? m_view->indexWidget(current) : nullptr;
    if (!delegate || !editor || !delegate->IsOpenEditorOf(m_view, editor))
        return;
    // (An editor whose value is being stored is not opened again: the move
    // that closes it goes on from the cell.)
    if (!delegate->Storing(editor)) {
        m_kept.Reopen = true;
        m_kept.Key = m_focusedKey;
        m_kept.Typed = delegate->TypedText(editor);
    }
    delegate->LetGo(m_view, editor);
}

void TViewCursorLink::ModelReset()
{
    Follow();
    const TKeptCell kept = std::exchange(m_kept, {});
    const QModelIndex current = m_view->currentIndex();
    if (!kept.Reopen || !current.isValid() || current.column() != kept.Column
        || !(current.flags() & Qt::ItemIsEditable) || m_view->indexWidget(current))
        return;
    // What was typed belongs to its record only.
    const bool same = !kept.Key.isEmpty() && CurrentKey() == kept.Key;
    if (kept.Typed && !same)
        return;
    m_view->edit(current);
    if (QWidget* editor = m_view->indexWidget(current); editor && kept.Typed)
        TGridCellDelegate::SetTypedText(editor, *kept.Typed);
}

void TViewCursorLink::Follow()
{
    TDataSet* dataSet = m_dataSetOf();
    if (dataSet != m_dataSet || !m_connection) {
        disconnect(m_connection);
        m_connection = {};
        m_dataSet = dataSet;
        if (dataSet)
            m_connection = connect(dataSet, &TDataSet::currentChanged, this, Guarded([this] {
                if (!m_busy)
                    ShowCurrent();
            }));
    }
    ShowCurrent(false);
}

void TViewCursorLink::ShowCurrent(bool reveal)
{
    TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active() || ds->CurrentRow() < 0 || m_busy)
        return;
    const QModelIndex target = m_indexOf(ds->CurrentRow(), reveal);
    if (!target.isValid())
        return;
    m_focusedKey = CurrentKey();
    // (After a reset the view has no current cell: the column it had.)
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column()
                       : m_kept.Column >= 0                ? m_kept.Column
                                                           : target.column();
    const QModelIndex index =
        target.sibling(target.row(), column).isValid() ? target.sibling(target.row(), column) : target;
    if (m_view->currentIndex() == index)
        return;
    m_busy = true;
    const auto selection = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                               ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                               : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(index, selection);
    // A hidden view (another level of the grid) is laid out only to be
    // scrolled: it scrolls to its current record as it is shown.
    if (m_view->isVisible())
        m_view->scrollTo(index);
    else
        m_scrollOnShow = true;
    m_busy = false;
}

bool TViewCursorLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_scrollOnShow) {
        m_scrollOnShow = false;
        if (m_view->currentIndex().isValid())
            m_view->scrollTo(m_view->currentIndex());
    }
    // Back in the window after the message that told a refused value, the
    // focus goes to the cell's editor that keeps it (the editor gave it to
    // the view as the message came), so that what is typed next changes it.
    if (watched == m_view && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        const QModelIndex current = m_view->currentIndex();
        QWidget* editor = current.isValid() ? m_view->indexWidget(current) : nullptr;
        const auto* delegate = qobject_cast<const TGridCellDelegate*>(m_view->itemDelegate());
        if (editor && delegate && delegate->IsOpenEditorOf(m_view, editor) && delegate->HoldsRefusedValue(editor))
            editor->setFocus(Qt::ActiveWindowFocusReason);
    }
    return false;
}

void TViewCursorLink::ViewMoved(const QModelIndex& current)
{
    TDataSet* ds = m_dataSet;
    if (m_busy || !ds || !ds->Active() || !current.isValid())
        return;
    const int row = m_rowOf(current);
    if (row < 0 || row == ds->CurrentRow())
        return;
    // The record being edited is stored as the view leaves it: a message to
    // save it that still waits would store it again, or tell its refusal a
    // second time.
    if (ds->Editing())
        DropPendingMessages(m_view);
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    try {
        ds->SetCurrentRow(row);
    } catch (const EIBError& e) {
        // Values the record refused are told once and given up: the
        // cursor goes on to the record chosen (the record kept them, and
        // every later move and the window's closing told them again).
        if (!GiveUpRefusedRecord(m_view, e, false))
            throw;
        ds->SetCurrentRow(row);
        m_focusedKey = CurrentKey();
        m_busy = false;
        ShowCurrent(false);
        throw;
    }
    m_busy = false;
    m_focusedKey = CurrentKey();
    // What the move set off may have read the model anew (a table's
    // controls switched off and on): the view lost its current row then,
    // and without one it takes the first row when it next gets the focus.
    ShowCurrent(false);
}

// ------------------------------------------------------------ column widths

void ApplyColumnsToHeader(QHeaderView* header, const TGridColumnsHost* host, bool autoWidth, int available)
{
    QList<const TGridColumn*> shown;
    int total = 0;
    for (const TGridColumn* c : host->Columns()) {
        header->setSectionHidden(c->Index(), !c->Visible);
        if (c->Visible) {
            shown << c;
            total += std::max(1, c->Width);
        }
    }
    if (!autoWidth || total == 0) {
        for (const TGridColumn* c : shown) {
            const int width = c->Width == TGridColumn::DefaultWidth
                                  ? std::max(c->Width, header->sectionSizeHint(c->Index()))
                                  : c->Width;
            header->resizeSection(c->Index(), std::max(1, width));
        }
        return;
    }
    int left = available;
    for (int i = 0; i < shown.size(); ++i) {
        const int size = i + 1 == shown.size() ? left : std::max(1, shown[i]->Width) * available / total;
        header->resizeSection(shown[i]->Index(), std::max(16, size));
        left -= size;
    }
}

void FitColumnsToContent(const QAbstractItemView* view, const QHeaderView* header, TGridColumnsHost* host)
{
    for (TGridColumn* c : host->Columns())
        if (c->Visible)
            c->Width = std::max(view->sizeHintForColumn(c->Index()), header->sectionSizeHint(c->Index()));
}

#pragma once
// What the grid views and tree lists share: the cell delegate (editors by
// column kind, check boxes, cell painting, group rows) and the link that
// keeps a view's focused row and its dataset's current record together.
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QAbstractItemView;
class QFontMetrics;
class QHeaderView;
class QKeyEvent;
class QModelIndex;
class EIBError;
class TDataSet;
class TField;
class TGridColumn;
class TGridColumnsHost;

// A field of the host's dataset without a display label of the window's
// takes the caption of the host's column that shows it (the first such
// column; columns of "(invisible)" aside), so that the find dialog, the
// refused values and the other messages that name a field name it as the
// user reads it; a label the window gives the field later wins. The views
// call it whenever they lay out their rows or their columns change.
void LabelFieldsByColumns(const TGridColumnsHost* host);
// Whether the field's display label is the caption LabelFieldsByColumns
// gave it (not one of the window's).
bool IsLabelOfAColumn(const TField* field);

// Paints and edits the cells of a view whose model columns are the host's
// columns (the buttons of a Buttons column too; the view takes their clicks). Every value the user changes in place is reported by
// ValueCommitted after it went into the dataset. The editor of a text
// cell (a line, a note, the text of a combo box) takes no more characters
// than the column's field holds in the database (LimitCharacters).
class TGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridCellDelegate(TGridColumnsHost* host, QObject* parent);
    ~TGridCellDelegate() override;
    TGridColumnsHost* Host() const { return m_host; }

    // The area of a group row's expand sign.
    static QRect ExpandSignRect(const QRect& rowRect, int level);
    // The places of the buttons of a Buttons column in a cell: side by side
    // from the left, each as wide as its caption needs.
    static QList<QRect> ButtonRects(const QRect& cell, const TGridColumn& column, const QFontMetrics& metrics);
    // The width a Buttons column needs for its buttons.
    static int ButtonsWidth(const TGridColumn& column, const QFontMetrics& metrics);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Whether the editor is one the view has open on a cell: an editor is
    // gone from its view when the view's rows were read anew (the window
    // read its rows again as the value was stored), whatever it still
    // reports afterwards.
    bool IsOpenEditorOf(const QAbstractItemView* view, const QWidget* editor) const;

    // What the user typed into the editor: its text when it differs from
    // the value the cell gave it (nothing when only entered). A cell's value
    // given again while its editor is open (the record was stored and read
    // again) leaves what was typed; an editor not typed into shows the new
    // value selected whole, so that what is typed replaces it.
    std::optional<QString> TypedText(const QWidget* editor) const;
    // Puts a text into the editor as typed (an editor opened again for what
    // was typed into one the view dropped).
    static void SetTypedText(QWidget* editor, const QString& text);
    // Whether the editor holds a value the field refused, unchanged since:
    // the editor stays open with it until it is changed or given up
    // (Escape), and storing it again tells nothing again.
    bool HoldsRefusedValue(const QWidget* editor) const;
    // The view is about to drop its open editor (its rows are read anew):
    // the focus goes to the view without storing the editor's value.
    void LetGo(QAbstractItemView* view, QWidget* editor);
    // Whether the editor's value is being stored.
    bool Storing(const QWidget* editor) const { return editor && editor == m_storing; }
    // Whether the view dropped the editor while its value was being stored
    // (the window read its rows again as the value went in): the move by
    // Tab or Enter that closes it goes on from the view's current cell.
    // Answers true once.
    bool TakeDroppedWhileStoring(const QWidget* editor);
    // The cell whose typed value went into its record last, with what was
    // typed, while that record is being edited (none once it is stored or
    // given up); taken, it is forgotten.
    struct TTypedValue {
        QPersistentModelIndex Cell;
        QString Text;
    };
    std::optional<TTypedValue> TakeLastTyped();
    // The editor holds the text as a value refused (HoldsRefusedValue).
    void HoldRefused(const QWidget* editor, const QString& text);

signals:
    void ValueCommitted(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QWidget* NewEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Shows the cell's value in the editor.
    void SetValueOf(QWidget* editor, const QModelIndex& index) const;
    // The value typed into the cell went into its record (m_lastTyped).
    void RememberTyped(const QModelIndex& index, const QString& text) const;
    void PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // A cell of one line of text, painted as the style paints it with its
    // text laid out once; false (nothing painted) for any other cell.
    bool PaintTextLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    TGridColumnsHost* m_host;
    // The editors made and not yet destroyed: their cells, the text the
    // cell's value gave each (none before it was given) and the text the
    // field refused last.
    struct TEditorState {
        QPersistentModelIndex Cell;
        std::optional<QString> Shown;
        std::optional<QString> Refused;
    };
    mutable QHash<const QWidget*, TEditorState> m_editors;
    // The editor whose value is being stored, and the one the view dropped
    // meanwhile.
    mutable QPointer<QWidget> m_storing;
    mutable QPointer<QWidget> m_droppedWhileStoring;
    // The editor whose Enter waits for the event loop to store its cell.
    mutable QPointer<QWidget> m_enterTyped;
    // The value typed last into a record being edited, and the watch of its
    // dataset that forgets it when the record is stored or given up.
    mutable std::optional<TTypedValue> m_lastTyped;
    mutable QMetaObject::Connection m_lastTypedWatch;
    // The painters of custom-drawn cells by painting kind and field.
    mutable std::map<std::pair<int, QString>, std::unique_ptr<QStyledItemDelegate>> m_painters;
    class TLaidOutTexts;
    std::unique_ptr<TLaidOutTexts> m_texts;
};

// Keeps a view's focused row on the dataset's current record and the other
// way round. The functions give the view's dataset and translate between
// view indexes and dataset rows (-1: no record, e.g. a group row); with
// reveal the view may open what hides the row (collapsed groups). The
// dataset is looked up again whenever the view's model is reset; a reset
// reveals nothing. A reset (the window read its rows again) keeps the
// focused cell: the view focuses the current record's cell of the column
// it had, keeps the focus its editor had, and opens that editor again with
// what was typed into it, when the record is the same.
class TViewCursorLink : public QObject {
    Q_OBJECT
public:
    using DataSetOf = std::function<TDataSet*()>;
    using RowOfIndex = std::function<int(const QModelIndex&)>;
    using IndexOfRow = std::function<QModelIndex(int row, bool reveal)>;

    TViewCursorLink(QAbstractItemView* view, DataSetOf dataSetOf, RowOfIndex rowOf, IndexOfRow indexOf);
    // Takes the view's dataset again and focuses its current record.
    void Follow();
    // Focuses the view on the dataset's current record.
    void ShowCurrent(bool reveal = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ViewMoved(const QModelIndex& current);
    void KeepCell();
    void ModelReset();
    // The key values of the dataset's current record (none without a key).
    QVariantList CurrentKey() const;
    QAbstractItemView* m_view;
    DataSetOf m_dataSetOf;
    RowOfIndex m_rowOf;
    IndexOfRow m_indexOf;
    QPointer<TDataSet> m_dataSet;
    QMetaObject::Connection m_connection;
    bool m_busy = false;
    bool m_scrollOnShow = false; // scrolled to the current record once shown
    // The key of the record focused last, and what a reset keeps: the
    // column focused, and whether its editor was open (with the record's
    // key and what was typed).
    QVariantList m_focusedKey;
    struct TKeptCell {
        int Column = -1;
        bool Reopen = false;
        QVariantList Key;
        std::optional<QString> Typed;
    };
    TKeptCell m_kept;
};

// Input in place. A view whose cells take input (it edits and a shown
// column takes input, ColumnTakesInput) moves by Enter and Tab from cell to
// cell that takes input: the next one in the order the header shows the
// columns, then on the next row (the rows as nextRow gives them, forward
// or back); rows that are no record (group rows and footers) are passed.
// Invalid when no such cell follows: the cursor stays (Enter) or the
// focus leaves the view (Tab). A key typed on a cell goes into it or
// nowhere: such a view never searches by typing.
bool ViewTakesInput(const TGridColumnsHost* host, bool viewEditing);
QModelIndex NextInputCell(const QModelIndex& from, bool forward, const QHeaderView* header,
                          const TGridColumnsHost* host,
                          const std::function<QModelIndex(const QModelIndex& row, bool forward)>& nextRow);
// A key pressed outside an editor in a view whose cells take input: Tab
// and Shift+Tab focus the next (previous) cell that takes input, as next
// gives it, or leave the view after the last one (the key is ignored); a
// key that types opens the focused cell's editor by edit (with the
// trigger) and goes into it, also while the editor of a click waits for a
// second click (it opens a moment after the click, a double click may
// follow). Returns whether the key was taken.
bool TakeInputKey(QAbstractItemView* view, QKeyEvent* event, const std::function<QModelIndex(bool forward)>& next,
                  const std::function<bool(int trigger)>& edit);
// Focuses the cell as Enter and Tab do: the cell's row (or the cell) alone
// is selected, whatever keys are held.
void FocusCell(QAbstractItemView* view, const QModelIndex& index);
// After an editor closed by Enter or Tab: focuses the cell moved on to and
// opens its editor, unless the move was refused (the record left could
// not be stored) or the cell's editor pops up (column: the cell's).
void MoveOnToCell(QAbstractItemView* view, const QPersistentModelIndex& cell, const TGridColumn* column);
// Closes an editor as the delegate asks the view (the view's closeEditor;
// close: the view's own closing). Tab (and Enter where it moves on:
// enterMovesOn) go on to the next cell that takes input (next gives it)
// when the editor was the focused cell's, also when the view dropped it
// while its value was stored. An editor the view no longer has closes
// nothing; an editor closed because another cell was focused moves
// nothing; an editor whose value the field refused stays open with it on
// its cell, focused, unless it is given up (Escape).
void CloseCellEditor(QAbstractItemView* view, TGridCellDelegate* delegate, QWidget* editor,
                     QAbstractItemDelegate::EndEditHint hint, bool enterMovesOn,
                     const std::function<void(QWidget*, QAbstractItemDelegate::EndEditHint)>& close,
                     const std::function<QModelIndex(bool forward)>& next);

// Whether the database's or the window's refusal of a record concerns its
// values (a check of the record, a rule of the database, a value too long
// or too large), not another workplace holding it or a connection gone,
// where what was typed is kept to be stored again.
bool RefusesTheValues(const EIBError& error);
// The view's record could not be stored with what was typed into its cells
// (the error): where its values were refused, the record (not a new one)
// gives up its changes, so that the view shows what is stored and nothing of it is
// stored later (another record chosen, the window closed). With reopen,
// the cell typed into last opens again, focused, with what was typed, held
// as a value refused: told once, it stays until it is changed (then stored
// or refused again) or given up (Escape, another cell chosen). Returns
// whether the record was given up.
bool GiveUpRefusedRecord(QAbstractItemView* view, const EIBError& error, bool reopen);
// Stores what was typed into the view's open editor (as Tab would, without
// moving on) and closes it, the focus going to the view; a value refused
// that the editor kept is given up.
void CommitOpenEditor(QAbstractItemView* view);

// The sections of a header take the columns' visibility and widths; with
// autoWidth the visible columns are scaled to fill the available width.
void ApplyColumnsToHeader(QHeaderView* header, const TGridColumnsHost* host, bool autoWidth, int available);
// Every visible column gets the width of its content (the rows in view) or
// of its caption, whichever is wider.
void FitColumnsToContent(const QAbstractItemView* view, const QHeaderView* header, TGridColumnsHost* host);

#pragma once
// The card view of a grid: one card per record with the caption and value
// of every visible column.
#include "platform/grid/GridView.h"

#include <QListView>

class TViewCursorLink;

class TGridCardView : public QListView, public TCustomGridView {
    Q_OBJECT
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames)
    Q_PROPERTY(bool GridMode READ GridMode WRITE SetGridMode)
    Q_PROPERTY(int GridModeBufferCount READ GridModeBufferCount WRITE SetGridModeBufferCount)
public:
    explicit TGridCardView(QWidget* parent = nullptr);
    ~TGridCardView() override;

    TGridViewKind ViewKind() const override { return TGridViewKind::Card; }
    QWidget* Site() override { return this; }
    QObject* ColumnOwner() override { return this; }

    QString KeyFieldNames;
    int CardWidth() const { return m_cardWidth; }
    void SetCardWidth(int width);
    // The width of a card's border in pixels.
    int CardBorderWidth() const { return m_borderWidth; }
    void SetCardBorderWidth(int width);
    // Rows as high as their text (wrapped to the card's width).
    bool RowAutoHeight() const { return m_rowAutoHeight; }
    void SetRowAutoHeight(bool on);
    // A card shows only the rows whose field has a value.
    bool HideEmptyRows() const { return m_hideEmptyRows; }
    void SetHideEmptyRows(bool on);
    // The columns the card of a view row shows, in order.
    QList<const TGridColumn*> CardRows(int row) const;

    int FocusedDataSetRow() const override;
    // A hidden view (another level of the grid) has no place for its cards:
    // asking for one does not measure them all.
    QRect visualRect(const QModelIndex& index) const override;
    // "CardWidth".
    QList<QPair<QString, int>> ViewLayoutValues() const override;
    void SetViewLayoutValue(const QString& name, int value) override;

protected:
    void ColumnsChanged() override;
    void OptionsChanged() override;

private:
    void CardOptionsChanged();
    void LayOutCards();
    int m_cardWidth = 220;
    int m_borderWidth = 1;
    bool m_rowAutoHeight = false;
    bool m_hideEmptyRows = false;
    TViewCursorLink* m_link = nullptr;
};

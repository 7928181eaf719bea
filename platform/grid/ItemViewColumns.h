#pragma once
// The columns of a plain item view (a table or tree view over the dataset
// model, behind any sort proxies, or over a model of its own) as a column
// host, so that the column chooser and the record viewer work on it as on a
// grid view. The columns are read from the view's header when the host is
// made; a change of a column goes back to the header (hidden, width, order).
#include "platform/grid/GridColumn.h"

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;
class TDataSetModel;

class TItemViewColumns : public QObject, public TGridColumnsHost {
    Q_OBJECT
public:
    TItemViewColumns(QAbstractItemView* view, QObject* parent);

    QAbstractItemView* View() const { return m_view; }
    TDataSet* ColumnDataSet() const override;
    QObject* ColumnOwner() override { return this; }
    // The dataset row of the view's current row; -1 without one (or when
    // the view does not show a dataset).
    int FocusedDataSetRow() const;
    // The text the view shows in the column's cell of its current row (for
    // a view over a model of its own); empty without a current row.
    QString FocusedText(const TGridColumn* column) const;
    // Whether the user may edit cells of the view.
    bool Editing() const;
    // Sections that start hidden and that the user may show: the column
    // chooser and the layout storage list them with the others.
    static void SetUserHiddenSections(QAbstractItemView* view, const QList<int>& sections);
    // Widths to the contents.
    void ApplyBestFit();

protected:
    void ColumnsChanged() override;

private:
    QHeaderView* Header() const;

    QPointer<QAbstractItemView> m_view;
    QPointer<TDataSetModel> m_data;
};

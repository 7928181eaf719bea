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
    // Whether the user may edit cells of the view.
    bool Editing() const;
    // Widths to the contents.
    void ApplyBestFit();

protected:
    void ColumnsChanged() override;

private:
    QHeaderView* Header() const;

    QPointer<QAbstractItemView> m_view;
    QPointer<TDataSetModel> m_data;
};

#pragma once
#include <QWidget>

class TGridTableView;

// The footer of a table view: a strip below the rows with the footer
// summaries under their columns, following the columns' widths, order and
// horizontal scrolling.
class TGridFooterView : public QWidget {
public:
    TGridFooterView(TGridTableView* view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TGridTableView* m_view;
};

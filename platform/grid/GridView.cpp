/*
 * Passes data source and grid mode calls straight to the view's controller and keeps the options
 * in the view itself. Each option setter stores first and then calls the virtual OptionsChanged,
 * so an override reads the new values; it runs even when nothing differs.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/GridDataController.h"

void TCustomGridView::SetDataSource(TDataSource* source) { m_controller->SetDataSource(source); }

TDataSource* TCustomGridView::DataSource() const { return m_controller->DataSource(); }

// Unlike the other forwards, this one answers null while the view has no controller yet.
TDataSet* TCustomGridView::ColumnDataSet() const { return m_controller ? m_controller->DataSet() : nullptr; }

void TCustomGridView::SetOptions(const TGridViewOptions& options)
{
    // Replaces all options at once, so several changes cost one OptionsChanged call.
    m_options = options;
    OptionsChanged();
}

void TCustomGridView::SetColumnAutoWidth(bool on)
{
    m_options.ColumnAutoWidth = on;
    OptionsChanged();
}

void TCustomGridView::SetCellAutoHeight(bool on)
{
    m_options.CellAutoHeight = on;
    OptionsChanged();
}

void TCustomGridView::SetGroupByBox(bool on)
{
    m_options.GroupByBox = on;
    OptionsChanged();
}

void TCustomGridView::SetEditing(bool on)
{
    m_options.Editing = on;
    OptionsChanged();
}

void TCustomGridView::SetMultiSelect(bool on)
{
    m_options.MultiSelect = on;
    OptionsChanged();
}

bool TCustomGridView::GridMode() const { return m_controller->GridMode(); }

void TCustomGridView::SetGridMode(bool on, int bufferCount) { m_controller->SetGridMode(on, bufferCount); }

void TCustomGridView::SetGridMode(bool on) { m_controller->SetGridMode(on, m_controller->GridModeBufferCount()); }

int TCustomGridView::GridModeBufferCount() const { return m_controller->GridModeBufferCount(); }

// The count is handed on either way: 500 gives (true, 500), 0 gives (false, 0).
void TCustomGridView::SetGridModeBufferCount(int count) { m_controller->SetGridMode(count > 0, count); }

#include "platform/grid/GridDataController.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

TGridDataController::TGridDataController(TGridColumnsHost* columns, QObject* parent)
    : QObject(parent), m_columns(columns), m_data(new TDataSetModel(this)), m_view(new TGridGroupModel(columns, this))
{
    m_view->setSourceModel(m_data);
}

TGridDataController::~TGridDataController()
{
    // The arranging model goes first: it must not hear the data model go.
    delete m_view;
    m_view = nullptr;
}

void TGridDataController::SetDataSource(TDataSource* source) { m_data->SetDataSource(source); }

TDataSource* TGridDataController::DataSource() const { return m_data->DataSource(); }

TDataSet* TGridDataController::DataSet() const { return m_data->DataSet(); }

void TGridDataController::SetGridMode(bool on, int bufferCount)
{
    const bool changed = on != m_gridMode || (on ? bufferCount : 0) != m_bufferCount;
    m_gridMode = on;
    m_bufferCount = on ? bufferCount : 0;
    m_view->SetArranging(!on);
    if (changed)
        emit GridModeChanged();
}

void TGridDataController::SetGridModeByRecordLimit(int maxRecords)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // A database dataset counts its rows in the database.
    const bool large = maxRecords > 0 && ds->SourceRecordCount(maxRecords + 1) > maxRecords;
    SetGridMode(large, large ? maxRecords : 0);
    ds->SetWindowSize(large ? maxRecords : 0);
}

void TGridDataController::ColumnsChanged()
{
    QStringList fields;
    for (const TGridColumn* c : m_columns->Columns())
        if (!c->FieldName.isEmpty() && !fields.contains(c->FieldName, Qt::CaseInsensitive))
            fields << c->FieldName;
    if (fields != m_fields) {
        m_fields = fields;
        m_data->SetColumns(fields);
    }
    m_view->ColumnsChanged();
}

#include "platform/grid/GridDataController.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBBackgroundCount.h"

#include <algorithm>

TGridDataController::TGridDataController(TGridColumnsHost* columns, QObject* parent)
    : QObject(parent), m_columns(columns), m_data(new TDataSetModel(this)), m_view(new TGridGroupModel(columns, this))
{
    m_view->setSourceModel(m_data);
}

TGridDataController::~TGridDataController()
{
    StopWaiting();
    // The arranging model goes first: it must not hear the data model go.
    delete m_view;
    m_view = nullptr;
}

void TGridDataController::SetDataSource(TDataSource* source) { m_data->SetDataSource(source); }

TDataSource* TGridDataController::DataSource() const { return m_data->DataSource(); }

TDataSet* TGridDataController::DataSet() const { return m_data->DataSet(); }

void TGridDataController::SetGridMode(bool on, int bufferCount)
{
    DropDecision();
    ApplyGridMode(on, bufferCount);
}

void TGridDataController::DropDecision()
{
    StopWaiting();
    if (m_counter)
        m_counter->Cancel();
    m_decidedLimit = -1;
}

void TGridDataController::ApplyGridMode(bool on, int bufferCount)
{
    const bool changed = on != m_gridMode || (on ? bufferCount : 0) != m_bufferCount;
    if (changed)
        emit GridModeAboutToChange();
    m_gridMode = on;
    m_bufferCount = on ? bufferCount : 0;
    m_view->SetArranging(!on);
    if (changed)
        emit GridModeChanged();
}

TDataSet* TGridDataController::BeginDecision(int maxRecords)
{
    DropDecision();
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    m_pendingDataSet = ds;
    m_pendingLimit = std::max(0, maxRecords);
    return ds;
}

void TGridDataController::SetGridModeByRecordLimit(int maxRecords)
{
    // A database dataset counts its rows in the database.
    if (TDataSet* ds = BeginDecision(maxRecords))
        Decide(maxRecords > 0 ? ds->SourceRecordCount(maxRecords + 1) : 0, false);
}

IBBackgroundCount* TGridDataController::Counter()
{
    if (!m_counter) {
        m_counter = new IBBackgroundCount(this);
        connect(m_counter, &IBBackgroundCount::Counted, this, &TGridDataController::CountCame);
    }
    return m_counter;
}

void TGridDataController::RequestGridModeByRecordLimit(int maxRecords)
{
    Counter();
    TDataSet* ds = BeginDecision(maxRecords);
    if (!ds)
        return;
    // Known without a count: no limit, or every row fetched.
    if (maxRecords <= 0 || (ds->AllFetched() && ds->WindowStart() == 0)) {
        Decide(maxRecords <= 0 ? 0 : ds->RecordCount(), false);
        return;
    }
    // A dataset that cannot be counted beside is counted here.
    m_counter->SetLimit(maxRecords + 1);
    if (!m_counter->Request(ds)) {
        Decide(ds->SourceRecordCount(maxRecords + 1), false);
        return;
    }
    if (!GridModePending())
        return; // the count failed at once and was taken here
    // Until the count comes the view shows the rows in the dataset's order,
    // fetched as it scrolls, as it would for a large dataset.
    ApplyGridMode(true, maxRecords);
    ds->SetWindowSize(maxRecords);
    // What the dataset does meanwhile: opened anew, it is counted anew (a
    // closed one waits for its next opening); a record being edited holds
    // the decision back until it is posted or cancelled. (After the
    // dataset's own work: the signals come from within it.)
    const auto later = [this] { QMetaObject::invokeMethod(this, &TGridDataController::CountCame, Qt::QueuedConnection); };
    m_pendingWatch[0] = connect(ds, &TDataSet::dataReset, this, later);
    m_pendingWatch[1] = connect(ds, &TDataSet::stateChanged, this, later);
}

void TGridDataController::CountCame()
{
    TDataSet* ds = m_pendingDataSet;
    if (!GridModePending())
        return;
    if (!ds || ds != DataSet()) {
        DropDecision(); // the view shows another dataset now
        return;
    }
    if (!ds->Active()) {
        m_counter->Cancel();
        return;
    }
    // Opened anew since: the count starts over.
    m_counter->Request(ds);
    if (m_counter->Running() || ds->Editing())
        return;
    const int count = m_counter->Count(ds);
    if (count < 0)
        SettleGridMode(); // no count beside: counted here
    else
        Decide(count, m_counter->AtLimit());
}

void TGridDataController::SettleGridMode()
{
    TDataSet* ds = m_pendingDataSet;
    // A record being edited keeps its editor: the decision waits for it.
    if (!GridModePending() || !ds || ds != DataSet() || !ds->Active() || ds->Editing())
        return;
    int count = m_counter->Count(ds);
    bool atLimit = count >= 0 && m_counter->AtLimit();
    if (count < 0) {
        m_counter->Cancel();
        count = ds->SourceRecordCount(m_pendingLimit + 1);
        atLimit = false;
    }
    Decide(count, atLimit);
}

void TGridDataController::Decide(int count, bool atLimit)
{
    TDataSet* ds = m_pendingDataSet;
    const int limit = m_pendingLimit;
    StopWaiting();
    if (!ds)
        return;
    const bool large = limit > 0 && (atLimit || count > limit);
    m_decidedLimit = large ? -1 : limit;
    const bool changed = large != m_gridMode || (large ? limit : 0) != m_bufferCount;
    // A small dataset is held whole, its rows read from the head (a window
    // read meanwhile, by a search of the rows, gives way to the head, and
    // the record found stays the current one).
    ds->SetWindowSize(large ? limit : 0);
    if (!large && ds->WindowStart() > 0) {
        const int recNo = ds->RecNo();
        ds->First();
        if (recNo > 1)
            ds->SetRecNo(recNo);
    }
    ApplyGridMode(large, large ? limit : 0);
    if (!changed)
        emit GridModeChanged();
}

int TGridDataController::DecidedRecordCount() const
{
    const TDataSet* ds = DataSet();
    if (m_decidedLimit < 0 || !m_counter || !ds || m_counter->AtLimit())
        return -1;
    return m_counter->Count(ds);
}

void TGridDataController::StopWaiting()
{
    for (QMetaObject::Connection& c : m_pendingWatch)
        QObject::disconnect(c);
    m_pendingLimit = -1;
    m_pendingDataSet = nullptr;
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

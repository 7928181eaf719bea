/*
 * Serves rows from memory through the hooks of TDataSet. Opening sets the fetch position to zero,
 * fetching moves rows out of the store, and closing gathers them for the next opening. Store
 * entries before the fetch position are already moved from and must not be read.
 */
#include "platform/ib/MemTable.h"
#include "platform/ib/IBError.h"
#include "platform/state/Translate.h"

// The rows live in the dataset while it is open; the store holds them only
// while it is closed (and hands them over at the next Open), so that every
// row exists once.

TMemTable::TMemTable(QObject* parent) : TDataSet(parent) {}

TField* TMemTable::AddField(const QString& name, TFieldType type, int size)
{
    TField* f = AddDataField(name, type, size);
    m_defs.append({name, type, size});
    return f;
}

void TMemTable::EmptyTable()
{
    m_store.clear();
    m_fetchPos = 0;
    DropRows();
}

void TMemTable::LoadRows(std::vector<QVariantList> rows)
{
    m_store = std::move(rows);
    m_fetchPos = 0;
    DropRows();
}

void TMemTable::InternalOpen()
{
    if (m_defs.isEmpty())
        throw EIBError(PlatformTr(QStringLiteral("Die Speichertabelle hat keine Felder.")));
    m_fetchPos = 0;
}

void TMemTable::InternalClose()
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(RecordCount()) + m_store.size() - m_fetchPos);
    for (int r = 0; r < RecordCount(); ++r) {
        QVariantList values;
        values.reserve(DataFieldCount());
        for (int f = 0; f < DataFieldCount(); ++f)
            values << RowValue(r, f);
        rows.push_back(std::move(values));
    }
    // These were not fetched yet; they follow the fetched rows, so that closing early loses none.
    for (size_t i = m_fetchPos; i < m_store.size(); ++i)
        rows.push_back(std::move(m_store[i]));
    m_store = std::move(rows);
    m_fetchPos = 0;
}

bool TMemTable::InternalFetch(int count, std::vector<QVariantList>& rows)
{
    const size_t left = m_store.size() - m_fetchPos;
    // A count of 0 or less takes all that is left. Five rows fetched by twos give 2, 2 and 1, and
    // only the last call returns false.
    const size_t n = count > 0 ? std::min(size_t(count), left) : left;
    for (size_t i = 0; i < n; ++i)
        rows.push_back(std::move(m_store[m_fetchPos++]));
    if (m_fetchPos < m_store.size())
        return true;
    m_store.clear();
    m_fetchPos = 0;
    return false;
}

// Nothing outside the dataset has to be written, so the new values stand as posted.
QVariantList TMemTable::InternalPost(const QVariantList&, const QVariantList& newValues) { return newValues; }

void TMemTable::InternalDelete(const QVariantList&) {}

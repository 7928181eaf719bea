#pragma once
// The rules that views over datasets follow: when a view keeps only a buffer
// of rows, and how a check column shows its checked and unchecked values.
class QString;
class QVariant;

namespace Layout {

// The record buffer of grid mode for a dataset of recordCount rows: 0 (off)
// unless it has more than maxRecords rows and maxRecords is not 0.
int GridModeBufferCount(int recordCount, int maxRecords);
// The word a check column shows for its value: yes for true and "T", no for
// false and "F", empty for anything else.
QString CheckValueCaption(const QVariant& value, const QString& yes, const QString& no);

} // namespace Layout

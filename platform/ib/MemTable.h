#pragma once
// A dataset whose rows live in memory, with the same interface as the
// database datasets: for dialogs that edit rows before they are stored, and
// for the program's own lists (mail index, navigation tree).
#include "platform/ib/DataSet.h"

class TMemTable : public TDataSet {
    Q_OBJECT
public:
    explicit TMemTable(QObject* parent = nullptr);
    // Declares a field; before the first Open.
    TField* AddField(const QString& name, TFieldType type, int size = 0);
    // Removes every row (the dataset stays open).
    void EmptyTable();
    // Replaces every row by the rows given (values of the data fields in
    // their order), in one reset of the views; the dataset stays open and
    // its cursor goes to the first row.
    void LoadRows(std::vector<QVariantList> rows);
    // Key used by Refresh to keep the current row; optional.
    using TDataSet::KeyFields;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(int count, std::vector<QVariantList>& rows) override;
    QVariantList InternalPost(const QVariantList& oldValues, const QVariantList& newValues) override;
    void InternalDelete(const QVariantList& values) override;

private:
    std::vector<QVariantList> m_store;
    struct FieldDef {
        QString name;
        TFieldType type;
        int size;
    };
    QList<FieldDef> m_defs;
    size_t m_fetchPos = 0;
};

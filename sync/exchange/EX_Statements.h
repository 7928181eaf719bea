#pragma once
// Statements prepared once and run again with other parameters: one per
// transaction and text while the set lives. An exchange run writes thousands
// of records through a handful of statements, and preparing each of them
// anew cost more than running it (over the network above all).
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <utility>

class IBSQL;
class IBTransaction;

namespace Exchange {

class TStatements {
public:
    TStatements();
    ~TStatements();
    TStatements(const TStatements&) = delete;
    TStatements& operator=(const TStatements&) = delete;

    // The statement of the text on the transaction, prepared at its first run.
    IBSQL& Get(IBTransaction* iTr, const QString& iSQL);
    // Runs it with the parameters, without a result.
    void Exec(IBTransaction* iTr, const QString& iSQL, const QVariantMap& iParams = {});
    // Runs it and gives the first column of its first row (invalid: none).
    QVariant SelectValue(IBTransaction* iTr, const QString& iSQL, const QVariantMap& iParams = {});
    // Frees every statement (before the transactions they belong to go).
    void Clear();

private:
    std::map<std::pair<IBTransaction*, QString>, std::unique_ptr<IBSQL>> m_Statements;
};

} // namespace Exchange

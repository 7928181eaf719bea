#pragma once
// A unit of work on a transaction, for the operations that must be
// all-or-nothing (saving a report, reorganising, importing): what is done on
// the transaction while the unit lives stays only when it is committed.
//
// The unit begins on construction: it starts the transaction when it is not
// running and sets a savepoint, so that work done on the transaction before
// it is kept apart. Commit keeps the work and commits the transaction
// retaining (datasets open on it stay open). A unit that goes without Commit
// (an early return, an exception) rolls the transaction back to its
// savepoint. Units nest: an inner unit's Commit keeps its work inside the
// outer one, and only the outermost commits the transaction.
#include <QString>

class IBTransaction;

class IBUnitOfWork {
public:
    explicit IBUnitOfWork(IBTransaction* transaction);
    ~IBUnitOfWork();
    IBUnitOfWork(const IBUnitOfWork&) = delete;
    IBUnitOfWork& operator=(const IBUnitOfWork&) = delete;

    IBTransaction* Transaction() const { return m_tr; }
    void Commit();

private:
    void Leave();
    IBTransaction* m_tr;
    QString m_savepoint;
    bool m_open = true;
};

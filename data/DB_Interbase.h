#pragma once
// The main data module: the connection to the main database and its one
// transaction (read committed, record versions, no wait; started with the
// connection and committed retaining after every change).
#include <QObject>

class IBDatabase;
class IBTransaction;

class TDB_Interbase_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_Interbase_Form(QObject* parent = nullptr);
    ~TDB_Interbase_Form() override;

    IBDatabase* IBDatabase_ = nullptr;       // component "IBDatabase"
    IBTransaction* IBTransaction_ = nullptr; // component "IBTransaction"
};

extern TDB_Interbase_Form* DB_Interbase_Form;

/*
 * Creates the main connection and its transaction and makes each the other's default. Both get the
 * module as parent, so the destructor has no delete.
 */
#include "data/DB_Interbase.h"

#include "platform/ib/IBDatabase.h"

TDB_Interbase_Form* DB_Interbase_Form = nullptr;

TDB_Interbase_Form::TDB_Interbase_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_Interbase_Form"));
    IBDatabase_ = new IBDatabase(this);
    IBDatabase_->setObjectName(QStringLiteral("IBDatabase"));
    IBTransaction_ = new IBTransaction(this);
    IBTransaction_->setObjectName(QStringLiteral("IBTransaction"));
    IBTransaction_->SetDefaultDatabase(IBDatabase_);
    IBDatabase_->DefaultTransaction = IBTransaction_;
}

TDB_Interbase_Form::~TDB_Interbase_Form()
{
    // Leaves the global alone when it points to another module by now.
    if (DB_Interbase_Form == this)
        DB_Interbase_Form = nullptr;
}

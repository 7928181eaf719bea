#include "sync/server/DB_InterbaseServer.h"

#include "platform/ib/IBDatabase.h"

TDB_InterbaseServer_Form* DB_InterbaseServer_Form = nullptr;

TDB_InterbaseServer_Form::TDB_InterbaseServer_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_InterbaseServer_Form"));
    IBDatabaseServer = new IBDatabase(this);
    IBDatabaseServer->setObjectName(QStringLiteral("IBDatabaseServer"));
    IBTransactionServer = new IBTransaction(this);
    IBTransactionServer->setObjectName(QStringLiteral("IBTransactionServer"));
    IBTransactionServer->SetDefaultDatabase(IBDatabaseServer);
    IBDatabaseServer->DefaultTransaction = IBTransactionServer;
}

TDB_InterbaseServer_Form::~TDB_InterbaseServer_Form()
{
    if (DB_InterbaseServer_Form == this)
        DB_InterbaseServer_Form = nullptr;
}

#include "addresses/attributes/DB_InterbaseAttribute.h"

#include "core/app/Global_Bar.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QDate>

TDB_InterbaseAttribute_Form* DB_InterbaseAttribute_Form = nullptr;

TDB_InterbaseAttribute_Form::TDB_InterbaseAttribute_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_InterbaseAttribute_Form"));
    T_AT00002ADR = new IBTable(this);
    T_AT00002ADR->setObjectName(QStringLiteral("T_AT00002ADR"));
    T_AT00002ADR->TableName = QStringLiteral("T_AT00002");
    T_AT00002ADR->IndexFieldNames = QStringLiteral("MANDAT;REFTYP;IDENTI");
    T_AT00002ADR->AfterOpen = [](TDataSet* ds) {
        if (TField* f = ds->FindField(QStringLiteral("FLDNAM")))
            f->DisplayLabel = QStringLiteral("Nummer");
        if (TField* f = ds->FindField(QStringLiteral("FLDTXT")))
            f->DisplayLabel = QStringLiteral("Attribute");
    };
    T_AT00002ADR_Data = new TDataSource(T_AT00002ADR, this);
    T_AT00002ADR_Data->setObjectName(QStringLiteral("T_AT00002ADR_Data"));
    T_AT00001 = new IBTable(this);
    T_AT00001->setObjectName(QStringLiteral("T_AT00001"));
    T_AT00001->TableName = QStringLiteral("T_AT00001");
    T_AT00001->IndexFieldNames = QStringLiteral("MANDAT;ADRNUM");
    T_AT00001_Data = new TDataSource(T_AT00001, this);
    T_AT00001_Data->setObjectName(QStringLiteral("T_AT00001_Data"));
}

TDB_InterbaseAttribute_Form::~TDB_InterbaseAttribute_Form()
{
    if (DB_InterbaseAttribute_Form == this)
        DB_InterbaseAttribute_Form = nullptr;
}

void TDB_InterbaseAttribute_Form::OpenAttribute()
{
    T_AT00002ADR->Close();
    T_AT00002ADR->Database = MainConnector.Database;
    T_AT00002ADR->Transaction = MainConnector.Transaction;
    T_AT00002ADR->Filtered = false;
    T_AT00002ADR->Filter = MANDATFilter + QStringLiteral(" and REFTYP = 'ADR' and PARENT = -1");
    T_AT00002ADR->Filtered = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_AT00002ADR);
    if (Global_Bar_Form)
        Global_Bar_Form->NextStep();
}

void TDB_InterbaseAttribute_Form::SetAddressDateToday()
{
    if (!T_AT00001->Active() || T_AT00001->IsEmpty())
        return;
    T_AT00001->Edit();
    T_AT00001->FieldByName(QStringLiteral("DA_001"))->SetValue(QDate::currentDate());
    T_AT00001->Post();
    if (IBTransaction* tr = T_AT00001->ActiveTransaction())
        tr->CommitRetaining();
}

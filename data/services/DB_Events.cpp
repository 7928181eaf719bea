/*
 * Keeps the code tables in memory in step with changes announced by database events. LoadEvents
 * registers one name per code table for CurrentMANDAT, and EventAlert rebuilds the same names to
 * find the table to refresh. The tenant must therefore be set before LoadEvents runs, and
 * LoadEvents must run again after it changes.
 */
#include "data/services/DB_Events.h"

#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBQuery.h"

TDB_Events_Form* DB_Events_Form = nullptr;

QString CodeTableEventName(const QString& iTable, int iMandat)
{
    return iTable + QLatin1Char(':') + QString::number(iMandat);
}

TDB_Events_Form::TDB_Events_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_Events_Form"));
    IBEvents_ = new IBEvents(this);
    IBEvents_->setObjectName(QStringLiteral("IBEvents"));
    connect(IBEvents_, &IBEvents::EventAlert, this, &TDB_Events_Form::EventAlert);
}

TDB_Events_Form::~TDB_Events_Form()
{
    // A form other than the one the global points to can be destroyed without clearing it.
    if (DB_Events_Form == this)
        DB_Events_Form = nullptr;
}

void TDB_Events_Form::LoadEvents()
{
    // The old registration ends before its list of names is rebuilt.
    IBEvents_->UnRegisterEvents();
    IBEvents_->Events.clear();
    for (const QString& table : TDB_Interbase_Form::CodeTableNames())
        IBEvents_->Events << CodeTableEventName(table, CurrentMANDAT);
    IBEvents_->Database = DB_Interbase_Form->Database();
    IBEvents_->RegisterEvents();
    NextBarStep();
}

void TDB_Events_Form::EventAlert(const QString& EventName, int)
{
    if (!DB_Interbase_Form)
        return;
    for (const QString& table : TDB_Interbase_Form::CodeTableNames()) {
        // The whole name is compared, so an event for tenant 30 does not match tenant 3.
        if (CodeTableEventName(table, CurrentMANDAT) == EventName) {
            // A row being edited here is left to its editor; the next event
            // or opening of the tenant brings the other changes.
            IBTable* t = DB_Interbase_Form->CodeTable(table);
            if (!t->Editing())
                t->Refresh();
            return;
        }
    }
}

/*
 * Loads and stores the rights of one account: its flags in T_UR00001, its rights per other user in
 * T_UR00002 and per tenant in T_UR00005. The last two are shown through memory tables that hold a
 * row for each user or tenant, with defaults where nothing is stored. Posting such a row fires its
 * AfterPost handler, which replaces the stored right; if that fails, the memory row gets the
 * stored value back and the error goes on to whoever posted. Code that fills these tables from the
 * database therefore has to take the handler off first. Changes are reserved to SYSDBA.
 */
#include "data/users/AccountRights.h"

#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace {

// These texts are stored in RIGHTO and RIGHFR as they stand. The tenant dialog compares RIGHTO
// with 'None' in its filter, so the spelling must stay the same in both places.
const QString None = QStringLiteral("None");
const QString Read = QStringLiteral("Read");
const QString ReadWrite = QStringLiteral("ReadWrite");

// The general rights that SYSDBA always holds, and the module flags.
const QStringList GeneralRights = {"RIGEXP", "RIGVER", "RIGEMA"};
// SetAllRights switches these for any account, SYSDBA included, while it leaves the general rights
// of SYSDBA alone.
const QStringList ModuleFlags = {"MODTIM", "MODATR", "MODKAM", "MODINT", "MODPRJ", "MODART",
                                 "MODFIN", "MODFAK", "MODARC", "MODANA", "MODUSR", "MODSTS"};
// Every flag column of the users table.
QStringList FlagColumns()
{
    // T_UR00001 selects these columns and SYSUSR. The flags written by LoadFlags and SetAllRights
    // are among them, and a new flag has to be added here before it can be read or written.
    return QStringList{"ISACTI", "INFREC", "INFSEN", "ACCEPT"} + GeneralRights + ModuleFlags;
}


IBTransaction* MainTransaction() { return MainConnector.Transaction; }

// Creates the table without opening it; the filter is set and the table opened when the rights are
// loaded. The parent owns it.
IBTable* MakeTable(QObject* parent, const QString& name, const QString& index)
{
    auto* table = new IBTable(parent);
    table->setObjectName(name);
    table->TableName = name;
    table->IndexName = index;
    table->Database = MainConnector.Database;
    table->Transaction = MainConnector.Transaction;
    return table;
}

TField* AddField(TMemTable* table, const QString& name, TFieldType type, int size, const QString& label)
{
    TField* field = table->AddField(name, type, size);
    field->DisplayLabel = label;
    return field;
}

QString Text(const TDataSet* dataSet, const QString& field) { return dataSet->FieldByName(field)->AsString(); }

// Sets fields of the current row of a memory table and posts it without its
// store handler.
void WriteRow(TMemTable* table, const QList<std::pair<QString, QVariant>>& values)
{
    // This runs while a failed store is being undone. With the handler still in place, the Post
    // below would start another store from within the first.
    const auto handler = std::exchange(table->AfterPost, {});
    // The table may be locked for the user, but the stored value must still be written back into
    // it.
    const bool readOnly = std::exchange(table->ReadOnly, false);
    try {
        table->Edit();
        for (const auto& [field, value] : values)
            table->FieldByName(field)->SetValue(value);
        table->Post();
    } catch (...) {
        // Drops the half-written row before handler and lock return, so that the table is not left
        // in edit state.
        table->Cancel();
        table->AfterPost = handler;
        table->ReadOnly = readOnly;
        throw;
    }
    table->AfterPost = handler;
    table->ReadOnly = readOnly;
}

// Sets fields of every row of a memory table and posts each (each post
// stores it); the table returns to its row and its views see it once.
void WriteEveryRow(TMemTable* table, const QList<std::pair<QString, QVariant>>& values)
{
    if (!table->Active() || table->IsEmpty())
        return;
    // The loop moves the current row, so its number is kept and set again on success and on error.
    const int recNo = table->RecNo();
    table->DisableControls();
    try {
        // Each Post runs the store handler, and thus a unit of work of its own. If row 3 of 5
        // fails, rows 1 and 2 keep the new right and rows 4 and 5 the old one.
        for (table->First(); !table->Eof(); table->Next()) {
            table->Edit();
            for (const auto& [field, value] : values)
                table->FieldByName(field)->SetValue(value);
            table->Post();
        }
    } catch (...) {
        table->Cancel();
        table->SetRecNo(recNo);
        table->EnableControls();
        throw;
    }
    table->SetRecNo(recNo);
    table->EnableControls();
}

// The German message of a failed store, with what went wrong.
EIBError StoreError(const std::exception& e)
{
    // Returned rather than thrown, so that StoreRight can build the message first and throw it
    // after the memory row has been put right.
    return EIBError(TranslateFormatValue(QStringLiteral("Die Zugriffsrechte konnten nicht gespeichert werden:\n%s"),
                                         TApplication::ExceptionText(e)));
}

} // namespace

TAccountRights::TAccountRights(const QString& iAccount, QObject* parent) : QObject(parent), m_account(iAccount)
{
    T_UR00001 = MakeTable(this, QStringLiteral("T_UR00001"), QStringLiteral("I_UR00001A"));
    // Limits the query to the account name and the flags.
    T_UR00001->SelectColumns = QStringList{"SYSUSR"} + FlagColumns();
    T_UR00001_Data = new TDataSource(T_UR00001, this);
    T_UR00002 = MakeTable(this, QStringLiteral("T_UR00002"), QStringLiteral("I_UR00002A"));
    T_UR00005 = MakeTable(this, QStringLiteral("T_UR00005"), QStringLiteral("I_UR00005A"));

    dxMemDate = new TMemTable(this);
    dxMemDate->setObjectName(QStringLiteral("dxMemDate"));
    AddField(dxMemDate, QStringLiteral("DESUSR"), TFieldType::ftString, 31, QStringLiteral("Benutzer"));
    AddField(dxMemDate, QStringLiteral("RIGHTO"), TFieldType::ftString, 20, QStringLiteral("Zugriff"));
    AddField(dxMemDate, QStringLiteral("RIGHFR"), TFieldType::ftString, 20,
             QStringLiteral("Hereingestellte Termine/Aufgaben"));
    // Opened once its fields are defined. The table stays open from here on; Refill empties and
    // fills it without closing it.
    dxMemDate->Open();
    // From here on a posted row is a change to be stored, so code that posts merely to display
    // something must detach the handler.
    dxMemDate->AfterPost = [this](TDataSet*) { StoreDateRight(); };
    dxMemDateSource = new TDataSource(dxMemDate, this);

    dxMemMandat = new TMemTable(this);
    dxMemMandat->setObjectName(QStringLiteral("dxMemMandat"));
    AddField(dxMemMandat, QStringLiteral("MANDAT"), TFieldType::ftInteger, 0, QStringLiteral("Nummer"));
    AddField(dxMemMandat, QStringLiteral("MDTEXT"), TFieldType::ftString, 80, QStringLiteral("Mandant"));
    AddField(dxMemMandat, QStringLiteral("RIGHTO"), TFieldType::ftString, 20, QStringLiteral("Zugriff"));
    dxMemMandat->Open();
    dxMemMandat->AfterPost = [this](TDataSet*) { StoreTenantRight(); };
    dxMemMandatSource = new TDataSource(dxMemMandat, this);
    // Sets the locks right away, so the tables are not editable in the time before the first load.
    SetMemoryReadOnly();
}

TAccountRights::~TAccountRights() = default;

// Asks about the account whose rights are shown, whereas MayChangeRights asks about the user who
// is logged in. When SYSDBA edits an ordinary account, this is false and the other true.
bool TAccountRights::AccountIsSysdba() const { return IsSYSDBA(m_account); }

bool TAccountRights::MayChangeRights() { return IsSYSDBA(MainConnector.User); }

void TAccountRights::CheckMayChangeRights()
{
    // The read-only tables hold back edits in the grid; this check also covers calls that come
    // from code, such as SetAllRights.
    if (!MayChangeRights())
        throw EIBError(TranslateText(QStringLiteral("Zugriffsrechte kann nur SYSDBA ändern.")));
}

// The name is quoted because it becomes part of a filter text and is not passed as a parameter.
QString TAccountRights::AccountCondition() const { return QStringLiteral("SYSUSR = ") + IBQuotedStr(m_account); }

void TAccountRights::SetMemoryReadOnly()
{
    dxMemDate->ReadOnly = !MayChangeRights();
    // Locked even for SYSDBA when the account shown is SYSDBA itself, whose access to the tenants
    // is fixed and not stored.
    dxMemMandat->ReadOnly = !MayChangeRights() || AccountIsSysdba();
}

void TAccountRights::Refill(TMemTable* iTable, const std::function<void()>& iFill)
{
    // Without this, each row filled in would be written straight back to the database as if the
    // user had changed it.
    const auto handler = std::exchange(iTable->AfterPost, {});
    iTable->ReadOnly = false;
    iTable->DisableControls();
    // Used on both ways out. The locks are worked out anew by SetMemoryReadOnly instead of being
    // remembered.
    const auto restore = [&] {
        iTable->EnableControls();
        iTable->AfterPost = handler;
        SetMemoryReadOnly();
    };
    try {
        iTable->EmptyTable();
        iFill();
        // Filling leaves the table on its last row; the view should begin at the top.
        iTable->First();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Besides reading, this may write: for SYSDBA it creates a missing row and resets the fixed rights
// of the SYSDBA account.
void TAccountRights::LoadFlags()
{
    TWaitCursor wait;
    T_UR00001->Close();
    T_UR00001->Filter = AccountCondition();
    T_UR00001->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_UR00001);
    // Other users see the flags but cannot change them, and nothing is created for them.
    if (!MayChangeRights()) {
        T_UR00001->ReadOnly = true;
        return;
    }
    // If the table cannot be written even though the user is SYSDBA, the steps below, which insert
    // and edit, are skipped.
    if (T_UR00001->ReadOnly)
        return;
    if (T_UR00001->IsEmpty()) {
        // The check boxes need the row to write into.
        IBSQL::Exec(MainTransaction(), QStringLiteral("insert into T_UR00001 (SYSUSR) values (:SYSUSR)"),
                    {{QStringLiteral("SYSUSR"), m_account}});
        MainTransaction()->CommitRetaining();
        // The insert went past the open table, so it has to be opened again to show the new row.
        Global_DBFunctions_Form->IBOpenTable(T_UR00001);
    }
    // SYSDBA is active and holds the general rights whatever the row says, so they are set to "T"
    // on each load.
    if (AccountIsSysdba() && !T_UR00001->IsEmpty()) {
        T_UR00001->Edit();
        for (const QString& column : QStringList{"ISACTI"} + GeneralRights)
            T_UR00001->FieldByName(column)->SetAsString(QStringLiteral("T"));
        T_UR00001->Post();
        MainTransaction()->CommitRetaining();
    }
}

void TAccountRights::LoadDateRights(const QStringList& iAccounts)
{
    TWaitCursor wait;
    T_UR00002->Close();
    // Needs a current tenant: the filter reads like "MANDAT = 7 and SYSUSR = ...", and its first
    // half comes from SetCurrentTenant.
    T_UR00002->Filter = MANDATFilter + QStringLiteral(" and ") + AccountCondition();
    T_UR00002->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_UR00002);
    Refill(dxMemDate, [&] {
        for (const QString& user : iAccounts) {
            // An account has no right towards itself to set, so its own name is left out.
            if (user == m_account)
                continue;
            // Lookup gives null when no row exists for that user. With accounts A, B and C, B
            // being shown and a row stored for A alone, the table gets A with its stored values
            // and C with None and Read.
            const QVariant rightTo = T_UR00002->Lookup(QStringLiteral("DESUSR"), user, QStringLiteral("RIGHTO"));
            const QVariant rightFr = T_UR00002->Lookup(QStringLiteral("DESUSR"), user, QStringLiteral("RIGHFR"));
            dxMemDate->Append();
            dxMemDate->FieldByName(QStringLiteral("DESUSR"))->SetAsString(user);
            dxMemDate->FieldByName(QStringLiteral("RIGHTO"))->SetValue(rightTo.isNull() ? None : rightTo);
            dxMemDate->FieldByName(QStringLiteral("RIGHFR"))->SetValue(rightFr.isNull() ? Read : rightFr);
            dxMemDate->Post();
        }
    });
}

// Shows the account's access to the tenants. The rights are filtered by account alone, because
// this list spans the tenants instead of belonging to the current one.
void TAccountRights::LoadTenantRights()
{
    TWaitCursor wait;
    IBTable* tenants = DB_Interbase_Form->T_ST00001;
    Global_DBFunctions_Form->IBOpenTable(tenants);
    T_UR00005->Close();
    T_UR00005->Filter = AccountCondition();
    T_UR00005->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_UR00005);
    Refill(dxMemMandat, [&] {
        for (tenants->First(); !tenants->Eof(); tenants->Next()) {
            const QVariant mandat = tenants->FieldByName(QStringLiteral("MANDAT"))->Value();
            // Stays ReadWrite for SYSDBA without a look at T_UR00005; for other accounts a missing
            // row counts as None.
            QVariant right = ReadWrite;
            if (!AccountIsSysdba()) {
                right = T_UR00005->Lookup(QStringLiteral("MANDAT"), mandat, QStringLiteral("RIGHTO"));
                if (right.isNull())
                    right = None;
            }
            dxMemMandat->Append();
            dxMemMandat->FieldByName(QStringLiteral("MANDAT"))->SetValue(mandat);
            dxMemMandat->FieldByName(QStringLiteral("MDTEXT"))
                ->SetValue(tenants->FieldByName(QStringLiteral("MDTEXT"))->Value());
            dxMemMandat->FieldByName(QStringLiteral("RIGHTO"))->SetValue(right);
            dxMemMandat->Post();
        }
    });
    // The loop has left the shared tenant table at its end, so it is put back on a real row.
    tenants->First();
}

// Deleting first and then inserting works whether or not a right was stored before, so the callers
// need not tell a new right from a changed one. The key map holds just the parameters of the
// delete, the row map those of the insert.
void TAccountRights::ReplaceRows(const QString& iDelete, const QVariantMap& iKey, const QString& iInsert,
                                 const QVariantMap& iRow)
{
    // Both or neither: a refused insert keeps the right stored before.
    IBUnitOfWork unit(MainTransaction());
    IBSQL::Exec(MainTransaction(), iDelete, iKey);
    IBSQL::Exec(MainTransaction(), iInsert, iRow);
    unit.Commit();
}

// Common path of both store handlers, which differ in their table, their SQL and the method that
// shows the stored value again.
void TAccountRights::StoreRight(IBTable* iTable, const QString& iDelete, const QVariantMap& iKey,
                                const QString& iInsert, const QVariantMap& iRow,
                                void (TAccountRights::*iShowStored)())
{
    try {
        if (!Global_DBFunctions_Form->IBCheckWrite(iTable, false))
            throw EIBError(TranslateText(QStringLiteral("Sie haben keine Berechtigung.")));
        ReplaceRows(iDelete, iKey, iInsert, iRow);
    } catch (const std::exception& e) {
        // Built before the stored value is read back, since that may fail as well and must not
        // replace the first error.
        const EIBError error = StoreError(e);
        try {
            (this->*iShowStored)();
        } catch (const std::exception&) {
            // The message says what went wrong first.
        }
        // Leaves through the AfterPost handler, so the code that posted the row learns that it was
        // not stored.
        throw error;
    }
    // The SQL went past the open table. Reopening it lets later lookups find the new right.
    iTable->Close();
    iTable->Open();
}

void TAccountRights::StoreDateRight()
{
    CheckMayChangeRights();
    // Tenant, account and other user identify one right. The tenant is the current one, the same
    // for which LoadDateRights filtered the table.
    QVariantMap key{{QStringLiteral("MANDAT"), CurrentMANDAT},
                    {QStringLiteral("SYSUSR"), m_account},
                    {QStringLiteral("DESUSR"), Text(dxMemDate, QStringLiteral("DESUSR"))}};
    // The row to insert is the key plus the rights, read from the memory table's current row,
    // which is the one just posted.
    QVariantMap row = key;
    row.insert(QStringLiteral("RIGHTO"), Text(dxMemDate, QStringLiteral("RIGHTO")));
    row.insert(QStringLiteral("RIGHFR"), Text(dxMemDate, QStringLiteral("RIGHFR")));
    StoreRight(T_UR00002,
               QStringLiteral("delete from T_UR00002 where MANDAT = :MANDAT and SYSUSR = :SYSUSR and DESUSR = :DESUSR"),
               key,
               QStringLiteral("insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) "
                              "values (:MANDAT, :SYSUSR, :DESUSR, :RIGHTO, :RIGHFR)"),
               row, &TAccountRights::ShowStoredDateRight);
}

void TAccountRights::StoreTenantRight()
{
    CheckMayChangeRights();
    // Access of SYSDBA is never stored; a row for it would have no effect, as LoadTenantRights
    // does not look it up.
    if (AccountIsSysdba())
        throw EIBError(TranslateText(QStringLiteral("SYSDBA hat immer Zugriff auf alle Mandanten.")));
    QVariantMap key{{QStringLiteral("MANDAT"), dxMemMandat->FieldByName(QStringLiteral("MANDAT"))->Value()},
                    {QStringLiteral("SYSUSR"), m_account}};
    QVariantMap row = key;
    // "None" is stored as a row too. The tenant dialog's filter treats it the same as no row.
    row.insert(QStringLiteral("RIGHTO"), Text(dxMemMandat, QStringLiteral("RIGHTO")));
    StoreRight(T_UR00005, QStringLiteral("delete from T_UR00005 where MANDAT = :MANDAT and SYSUSR = :SYSUSR"), key,
               QStringLiteral("insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (:MANDAT, :SYSUSR, :RIGHTO)"),
               row, &TAccountRights::ShowStoredTenantRight);
}

void TAccountRights::ShowStoredDateRight()
{
    // Reopened to read what the database really holds after the failed store.
    T_UR00002->Close();
    T_UR00002->Open();
    const QString user = Text(dxMemDate, QStringLiteral("DESUSR"));
    const QVariant rightTo = T_UR00002->Lookup(QStringLiteral("DESUSR"), user, QStringLiteral("RIGHTO"));
    const QVariant rightFr = T_UR00002->Lookup(QStringLiteral("DESUSR"), user, QStringLiteral("RIGHFR"));
    // The same defaults as in LoadDateRights, so a right that was never stored goes back to None
    // and Read.
    WriteRow(dxMemDate, {{QStringLiteral("RIGHTO"), rightTo.isNull() ? None : rightTo},
                         {QStringLiteral("RIGHFR"), rightFr.isNull() ? Read : rightFr}});
}

void TAccountRights::ShowStoredTenantRight()
{
    T_UR00005->Close();
    T_UR00005->Open();
    const QVariant right = T_UR00005->Lookup(QStringLiteral("MANDAT"),
                                             dxMemMandat->FieldByName(QStringLiteral("MANDAT"))->Value(),
                                             QStringLiteral("RIGHTO"));
    // Writes without the store handler, so showing the old right does not store it again.
    WriteRow(dxMemMandat, {{QStringLiteral("RIGHTO"), right.isNull() ? None : right}});
}

// Turns the rights of the account on or off as a whole. The flags are committed first, so an error
// in a later part does not take them back.
void TAccountRights::SetAllRights(bool iOn)
{
    CheckMayChangeRights();
    const QString value = iOn ? QStringLiteral("T") : QStringLiteral("F");
    if (T_UR00001->Active() && !T_UR00001->IsEmpty()) {
        // ISACTI, INFREC and INFSEN are not among the columns and keep their values. For SYSDBA
        // the general rights are left out as well, because LoadFlags would set them to "T" again.
        QStringList columns = QStringList{"ACCEPT"} + ModuleFlags;
        if (!AccountIsSysdba())
            columns += GeneralRights;
        T_UR00001->Edit();
        for (const QString& column : columns)
            T_UR00001->FieldByName(column)->SetAsString(value);
        T_UR00001->Post();
        MainTransaction()->CommitRetaining();
    }
    // Skipped for SYSDBA, whose tenant table is read-only and whose store would throw.
    if (!AccountIsSysdba())
        WriteEveryRow(dxMemMandat, {{QStringLiteral("RIGHTO"), iOn ? ReadWrite : None}});
    // Switching off gives RIGHTO None but RIGHFR Read, the same pair that LoadDateRights shows for
    // a user without a stored row.
    WriteEveryRow(dxMemDate, {{QStringLiteral("RIGHTO"), iOn ? ReadWrite : None},
                              {QStringLiteral("RIGHFR"), iOn ? ReadWrite : Read}});
}

QStringList ServerAccountNames()
{
    // An embedded database has no server whose accounts could be listed, so the caller gets an
    // empty list.
    if (MainConnector.Embedded)
        return {};
    // The cast gives null both when there is no security object and when it is of another type.
    auto* service = qobject_cast<IBSecurityService*>(MainConnector.Security);
    if (!service)
        return {};
    QStringList names;
    try {
        // An error from here on, even halfway through the names, empties the list, so the caller
        // gets the full list or none.
        service->Activate();
        for (const TIBUserInfo& user : service->DisplayUsers())
            names << user.UserName;
    } catch (const std::exception&) {
        // As in the user list: without the service the page stays empty.
        names.clear();
    }
    // Runs after success and failure alike, because the catch block swallows the error.
    service->Deactivate();
    return names;
}

#pragma once
// The rights of one account as the rights editor shows and changes them,
// without the window: its rights and module flags (its row of the users
// table T_UR00001), its rights on the appointments and to-dos of every other
// user within the current tenant (T_UR00002, shown in the memory table
// dxMemDate) and its access to each tenant (T_UR00005, shown in dxMemMandat).
//
// Every change is stored at once: a posted row of a memory table writes its
// right (the old row of the pair replaced by the new one as one unit, then
// committed). Only SYSDBA changes rights: for any other logged-in user the
// tables are read-only and the functions that write refuse with a message.
// SYSDBA's own account always holds "Aktiv", the print/export, confidential
// and mail-account rights and every tenant; they cannot be switched off.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class IBTable;
class TDataSource;
class TMemTable;

class TAccountRights : public QObject {
    Q_OBJECT
public:
    explicit TAccountRights(const QString& iAccount, QObject* parent = nullptr);
    ~TAccountRights() override;

    QString Account() const { return m_account; }
    // The edited account is SYSDBA.
    bool AccountIsSysdba() const;
    // The logged-in user may change rights (he is SYSDBA).
    static bool MayChangeRights();

    // The account's row of T_UR00001 (one row, filtered by the account).
    IBTable* T_UR00001 = nullptr;
    TDataSource* T_UR00001_Data = nullptr;
    // The account's rights on other users in the current tenant.
    IBTable* T_UR00002 = nullptr;
    // The account's tenant access.
    IBTable* T_UR00005 = nullptr;
    // DESUSR "Benutzer", RIGHTO "Zugriff" ("None", "Read", "ReadWrite"),
    // RIGHFR "Hereingestellte Termine/Aufgaben" ("Read", "ReadWrite").
    TMemTable* dxMemDate = nullptr;
    TDataSource* dxMemDateSource = nullptr;
    // MANDAT "Nummer", MDTEXT "Mandant", RIGHTO "Zugriff" ("None", "ReadWrite").
    TMemTable* dxMemMandat = nullptr;
    TDataSource* dxMemMandatSource = nullptr;

    // The account's row, opened by the insert privilege (read-only for a
    // user other than SYSDBA). With the right to change it, a missing row is
    // made, and SYSDBA's row gets "Aktiv" and the three general rights on,
    // committed.
    void LoadFlags();
    // One row per account of the list other than the edited one (in the
    // list's order), with its stored rights in the current tenant or "None"
    // and "Read".
    void LoadDateRights(const QStringList& iAccounts);
    // One row per tenant of the main data module's T_ST00001: "ReadWrite"
    // for SYSDBA, else the stored access or "None".
    void LoadTenantRights();

    // Stores the current row of dxMemDate for the current tenant, or that of
    // dxMemMandat. On an error the row shows the stored right again and a
    // German message is raised (EIBError).
    void StoreDateRight();
    void StoreTenantRight();

    // "Alles aktivieren" (true) and "Alles deaktivieren" (false): ACCEPT,
    // the three general rights (not for SYSDBA) and every module flag;
    // every tenant (not for SYSDBA) "ReadWrite" or "None"; every other user
    // "ReadWrite"/"ReadWrite" or "None"/"Read". "Aktiv" and the two
    // information mail flags stay. Each memory table returns to its row.
    void SetAllRights(bool iOn);

private:
    // Raises the refusal when the logged-in user may not change rights.
    static void CheckMayChangeRights();
    // Writes the new pair (old rows of the key deleted, the row inserted)
    // as one unit and commits; on an error the unit is undone and a German
    // message raised.
    static void ReplaceRows(const QString& iDelete, const QVariantMap& iKey, const QString& iInsert,
                            const QVariantMap& iRow);
    // A right written as ReplaceRows does it when the user may write the
    // table; on an error the memory row shows the stored right again
    // (iShowStored) and the error goes on; the table is read again after.
    void StoreRight(IBTable* iTable, const QString& iDelete, const QVariantMap& iKey, const QString& iInsert,
                    const QVariantMap& iRow, void (TAccountRights::*iShowStored)());
    // Reads the table again and puts the stored right of the current memory
    // row back into it.
    void ShowStoredDateRight();
    void ShowStoredTenantRight();
    // Fills a memory table with its store handler detached.
    void Refill(TMemTable* iTable, const std::function<void()>& iFill);
    // The memory tables take edits only where rights may be changed.
    void SetMemoryReadOnly();
    QString AccountCondition() const;

    QString m_account;
};

// The accounts of the server that the security service of the main
// connection lists, in its order; none in embedded mode or when the service
// cannot be used.
QStringList ServerAccountNames();

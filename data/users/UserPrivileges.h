#pragma once
// The SQL privileges of one server account on the tables, views and stored
// procedures of the database, as the window of database privileges
// (Global_UserDatabase) shows and changes them: the account's privileges and
// the objects, read from the system tables; the marks of the catalogue of
// database objects (MainConnector.Infos); the REVOKE and GRANT statements
// that carry out one row; and the presets "Nur lesen", "Lesen und schreiben"
// and "Administrator".
//
// Only SYSDBA changes privileges: for any other logged-in user every change
// is refused. The account SYSDBA itself is never changed.
//
// What the presets give: every object of another application (one the
// catalogue does not list) keeps its privileges. "Nur lesen" and "Lesen und
// schreiben" grant the select privilege on every table the program reads,
// all privileges on the tables every account writes (working tables, report
// definitions) and the execute privilege on the procedures every account
// calls; "Lesen und schreiben" adds all privileges on the other tables and
// the execute privilege on the other procedures, except the code, system
// and user tables and their procedures. The user tables (T_UR) stay
// select-only under both, whatever the catalogue marks. "Administrator"
// grants everything on every object. What the triggers and procedures of
// the delivered database need on further tables and generators is granted to
// them in the database itself, so that an account needs no more than this.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class IBTransaction;
class TDataSet;
class TMemTable;

namespace kc::data {

// Per object name the privilege codes the account holds, in the order read
// ("S" select, "D" delete, "I" insert, "U" update, "R" references, "X"
// execute).
using TObjectPrivileges = QHash<QString, QString>;

// The account's privileges (names and codes trimmed).
TObjectPrivileges ReadAccountPrivileges(IBTransaction* tr, const QString& account);
// The relations (tables and views) or the stored procedures on which SYSDBA
// holds a privilege, by name; the database's own (system flag, or a name
// containing "RDB$" or "TMP$") left out.
QStringList ReadPrivilegeObjects(IBTransaction* tr, bool procedures);

// The catalogue's marks for an object: the first entry of
// MainConnector.Infos with the name. An object without an entry belongs to
// another application: OtherApp "T", NeedRead "T", NeedWrite and NeedExecute
// "F", no module and description.
struct TCatalogueMarks {
    QString OtherApp;
    QString Module;
    QString Info;
    QString NeedRead;
    QString NeedWrite;
    QString NeedExecute;
};
TCatalogueMarks CatalogueMarks(const QString& name);

// Whether the logged-in user may change privileges: SYSDBA only.
bool MayChangePrivileges();

// The five privileges of a table row.
struct TTablePrivileges {
    bool Select = false;
    bool Delete = false;
    bool Insert = false;
    bool Update = false;
    bool References = false;
    bool All() const { return Select && Delete && Insert && Update && References; }
};

// A table row carried out: its five privileges revoked, then with all all
// granted, else each one held granted in turn; committed. Account and table
// enter the statements as delimited identifiers. Nothing for SYSDBA; refused
// (EIBError) unless the logged-in user may change privileges.
void ApplyTablePrivileges(IBTransaction* tr, const QString& account, const QString& table, bool all,
                          const TTablePrivileges& privileges);
// A procedure row carried out: the execute privilege granted or revoked;
// committed. Nothing for SYSDBA; refused as above.
void ApplyProcedurePrivilege(IBTransaction* tr, const QString& account, const QString& procedure, bool execute);

enum class TPrivilegePreset { Read, Write, Admin };

// The two memory tables of the window with the account's privileges: one
// row per table or view (dxMemTABLES: OtherApp, TableName, Module, Info,
// NeedRead, NeedWrite, All, Select, Delete, Insert, Update, References) and
// one per procedure (dxMemPROCED: OtherApp, ProcedureName, Module, Info,
// NeedExecute, Execute); every flag 'T' or 'F'.
//
// A row is carried out when it is posted after a change of the column named
// in Item (the field name, "All" .. "References" or "Execute"): "All" sets
// or clears the five privileges, any other column sets "All" by them; then
// the row is applied through the transaction. Posting with no Item changes
// nothing. An error of the server leaves the row being edited.
class TUserPrivileges : public QObject {
    Q_OBJECT
public:
    explicit TUserPrivileges(QObject* parent = nullptr);
    ~TUserPrivileges() override;

    TMemTable* dxMemTABLES = nullptr;
    TMemTable* dxMemPROCED = nullptr;
    // The transaction the objects are read and the statements run in.
    IBTransaction* Transaction = nullptr;
    // The column whose value was changed last; empty for none.
    QString Item;

    // Fills both tables for the account, each on its first row.
    void Load(const QString& account);
    QString ActiveUserName() const { return iActiveUserName; }
    // Whether the rows can be changed: an account other than SYSDBA, shown
    // to a user who may change privileges.
    bool Editable() const;

    // Edits and posts every row the preset changes, as if the user had
    // changed it; both tables return to their current row. Nothing for
    // SYSDBA; refused (EIBError) unless the logged-in user may change
    // privileges.
    void ApplyPreset(TPrivilegePreset preset);

private:
    void TablesBeforePost(TDataSet* dataSet);
    void ProceduresBeforePost(TDataSet* dataSet);
    QString iActiveUserName;
};

} // namespace kc::data

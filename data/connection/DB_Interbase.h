#pragma once
// The main data module: the connection to the main database and its one
// transaction (read committed, record versions, no wait; started with the
// connection and committed retaining after every change), the tenant table,
// the 34 code tables of the current tenant behind every look-up list, the
// users and mail-account tables, the two queries over the calendar rights
// between users, and the general query and statement of the service routines.
//
// Every table and each of the two rights queries has a data source named
// after it with "_Data" (T_ST00105_Data), through which grids and editors of
// all subsystems bind to it. The components carry their names as object
// names, so that the start-up and the windows find them by name.
#include <functional>
#include <QObject>
#include <QStringList>
#include <memory>

class IBDatabase;
class IBTransaction;
class IBSecurityService;
class IBTable;
class IBQuery;
class IBSQL;
class TDataSet;
class TDataSource;
class QVariant;

class TDB_Interbase_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_Interbase_Form(QObject* parent = nullptr);
    ~TDB_Interbase_Form() override;

    IBDatabase* IBDatabase_ = nullptr;       // component "IBDatabase"
    IBTransaction* IBTransaction_ = nullptr; // component "IBTransaction"
    // The server's user administration over the module's connection
    // (component "IBSecurityService").
    IBSecurityService* IBSecurityService_ = nullptr;

    // Tenants (not restricted to a tenant; opened by the tenant dialog).
    IBTable* T_ST00001 = nullptr;
    TDataSource* T_ST00001_Data = nullptr;

    // The code tables, restricted to the current tenant by OpenTables.
    IBTable* T_ST00010 = nullptr;
    IBTable* T_ST00011 = nullptr;
    IBTable* T_ST00012 = nullptr;
    IBTable* T_ST00013 = nullptr;
    IBTable* T_ST00014 = nullptr;
    IBTable* T_ST00050 = nullptr;
    IBTable* T_ST00100 = nullptr;
    IBTable* T_ST00101 = nullptr;
    IBTable* T_ST00102 = nullptr;
    IBTable* T_ST00103 = nullptr;
    IBTable* T_ST00104 = nullptr;
    IBTable* T_ST00105 = nullptr;
    IBTable* T_ST00106 = nullptr;
    IBTable* T_ST00107 = nullptr;
    IBTable* T_ST00108 = nullptr;
    IBTable* T_ST00109 = nullptr;
    IBTable* T_ST00110 = nullptr;
    IBTable* T_ST00111 = nullptr;
    IBTable* T_ST00200 = nullptr;
    IBTable* T_ST00201 = nullptr;
    IBTable* T_ST00202 = nullptr;
    IBTable* T_ST00300 = nullptr;
    IBTable* T_ST00301 = nullptr;
    IBTable* T_ST00302 = nullptr;
    IBTable* T_ST00400 = nullptr;
    IBTable* T_ST00500 = nullptr;
    IBTable* T_ST00501 = nullptr;
    IBTable* T_ST00502 = nullptr;
    IBTable* T_ST00550 = nullptr;
    IBTable* T_ST00600 = nullptr;
    IBTable* T_ST00700 = nullptr;
    IBTable* T_ST00800 = nullptr;
    IBTable* T_ST00801 = nullptr;
    IBTable* T_ST00802 = nullptr;

    // Users (no tenant) and their mail accounts.
    IBTable* T_UR00001 = nullptr;
    IBTable* T_UR00004 = nullptr;
    // The users of the tenant whose appointments the logged-in user may see
    // or change (P_UR00002A), and those he may see (P_UR00002Ar).
    IBQuery* P_UR00002A = nullptr;
    IBQuery* P_UR00002Ar = nullptr;
    // General query of the service routines (component "IBQuery").
    IBQuery* IBQuery_ = nullptr;

    // The data source of a table or query by its name ("T_ST00105"), or null.
    TDataSource* DataSourceOf(const QString& name) const;
    // A code table by its name, or null for a name that is none.
    IBTable* CodeTable(const QString& name) const;
    // The code table of the name, open on the current tenant's codes (as
    // OpenTables opens it, when it is not open yet); null for a name that
    // is none.
    IBTable* OpenCodeTable(const QString& name);
    // The 34 code tables' names in the order they are opened and registered
    // for events.
    static const QStringList& CodeTableNames();
    // Gives the open dataset's fields the captions and formats of the code
    // table's columns (a query over the table shows them as the table does).
    static void ApplyCodeTableLooks(TDataSet* ioDataSet, const QString& iTable);

    // The connection every component works on: the module's own database and
    // transaction unless another connection was set (tests, tools).
    void SetConnection(IBDatabase* database, IBTransaction* transaction);
    IBDatabase* Database() const { return m_database; }
    IBTransaction* Transaction() const { return m_transaction; }
    // The general statement (component "IBSQL") on the module's transaction,
    // made fresh for each use.
    IBSQL* IBSQL_();

    // (Re)opens the tenant's tables: the code tables restricted to
    // MANDATFilter, the users table, and the two rights queries for
    // CurrentMANDAT; one step of the progress window each (37 steps).
    void OpenTables();

    // Calculated fields and the after-open handler of P_UR00002A (which
    // builds the visibility conditions).
    void T_ST00010CalcFields(TDataSet* dataSet);
    void T_ST00200CalcFields(TDataSet* dataSet);
    void T_UR00001CalcFields(TDataSet* dataSet);
    void T_UR00004CalcFields(TDataSet* dataSet);
    void P_UR00002ACalcFields(TDataSet* dataSet);
    void P_UR00002ArCalcFields(TDataSet* dataSet);
    void P_UR00002AAfterOpen(TDataSet* dataSet);
    // What P_UR00002AAfterOpen builds the visibility conditions with: the
    // rights unit's, set by the data subsystem's registration.
    std::function<void(TDataSet*)> BuildVisibilityFilters;

private:
    IBTable* MakeTable(const QString& name, const QString& indexName);
    IBQuery* MakeRightsQuery(const QString& name, const QString& condition);
    IBDatabase* m_database = nullptr;
    IBTransaction* m_transaction = nullptr;
    std::unique_ptr<IBSQL> m_sql;
};

extern TDB_Interbase_Form* DB_Interbase_Form;

// One step of the progress window, when one is open.
void NextBarStep();

// The texts of the calculated fields, for every caller that shows the same.
// "03 - März": the month number with two digits and the month's long name in
// the user's locale; empty for no month or one outside 1..12.
QString StartMonthText(const QVariant& month);
// The result text with its assessment: " (" + TextNeutral + ")" for 0 or
// none, TextPositive for 1, TextNegative for 2, nothing otherwise.
QString ResultText(const QVariant& text, const QVariant& kind);
// The user's shown name: first and last name, else the account name.
QString UserDisplayName(const QVariant& account, const QVariant& firstName, const QVariant& lastName);

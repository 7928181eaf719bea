#pragma once
// The data services every window with data goes through: open a table with
// the access the logged-in user has, refuse a change without it, give the
// next free number of a key, check an input for emptiness and uniqueness
// within the tenant, delete the selected rows of a grid or tree, post a
// pending change and refresh a grid or tree keeping its focused record.
//
// Access is the database's own: a table is writable exactly when the user
// holds the insert privilege on it (RDB$USER_PRIVILEGES, the user's own rows;
// roles and PUBLIC do not count).
//
// Every statement runs on the module's two components, pointed at
// MainConnector's database and its one transaction before each use. Values
// go in as parameters; table and column names must be plain identifiers.
// Extra conditions (iIBQuery, iIBFilter) are SQL written by the program.
//
// Grids and trees are Qt item views over a TDataSetModel (also behind proxy
// models). The key column of a view is the last name of its dynamic property
// "KeyFieldNames" ("A;B"), else the last key field of its dataset. An index
// that maps to no dataset row (a group row) is skipped.
//
// Where a handler would stop with a silent abort (a refused write, an empty
// dataset, "No" to the question) the routines return false and change
// nothing; the caller ends its handler there. A lock or update conflict with
// another workplace shows the clear message of EIBError::UserMessage() and
// keeps what the user typed; other database errors reach the caller.
//
// User-interface thread only; the services share their components, so none
// may be called while another one runs.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class IBQuery;
class IBSQL;
class IBTable;
class QAbstractItemView;
class QComboBox;
class TDataSet;
class EIBError;

class TGlobal_DBFunctions_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_DBFunctions_Form(QObject* parent = nullptr);
    ~TGlobal_DBFunctions_Form() override;

    IBQuery* IBQuery_ = nullptr;  // component "IBQuery": the general query
    std::unique_ptr<IBSQL> IBSQL_; // component "IBSQL": the general statement

    // --- privileges and access
    // True when the logged-in user lacks the insert privilege on the table.
    bool IBCheckReadOnly(const QString& iIBTable);
    bool IBCheckReadOnly(const IBTable* iIBTable);
    // The same; when read-only and iMessage is set, "Sie haben keine Berechtigung.".
    bool IBCheckReadOnly(const QString& iIBTable, bool iMessage);
    // True as soon as one of the tables is read-only (the rest is not asked);
    // false for an empty list. With iMessage the message comes once.
    bool IBCheckReadOnly(const QStringList& iIBTables, bool iMessage = false);
    // Closes the table, sets its read-only switch by the privilege, opens it
    // and goes to its first row.
    void IBOpenTable(IBTable* iIBTable);
    // False when the dataset's read-only switch is on (with the message when
    // iMessage is set). Asks the database nothing.
    bool IBCheckWrite(const TDataSet* iIBTable, bool iMessage);
    bool IBCheckWrite(const QList<TDataSet*>& iIBTables, bool iMessage);

    // --- numbers and inputs
    // The highest value of the column in the current tenant (for the column
    // "MANDAT": in the whole table) plus one; 1 for an empty table or when
    // that gives 0. iIBQuery: an extra condition, appended with "and".
    int IBNextNumber(const QString& iIBTable, const QString& iIBField, const QString& iIBQuery = QString());
    int IBNextNumber(const IBTable* iIBTable, const QString& iIBField, const QString& iIBQuery = QString());
    // The highest text of the column plus one, as decimal digits padded on
    // the left with "0" to the old length ("0041" -> "0042", "999" -> "1000");
    // empty when there is none or it holds anything but digits.
    QString IBNextStrNumber(const QString& iIBTable, const QString& iIBField, const QString& iIBQuery = QString());
    QString IBNextStrNumber(const IBTable* iIBTable, const QString& iIBField, const QString& iIBQuery = QString());
    // Checks the input column of the table's current (edited) row: not empty
    // after trimming (when iCheckEmpty) and not present in another row of the
    // tenant (for the key column "MANDAT": of the whole table). In edit state
    // the row itself, found by the key column, does not count. Messages
    // "%s darf nicht leer sein." and "%s bereits vorhanden." with the
    // column's display label when iMessage is set.
    bool IBCheckInput(IBTable* iIBTable, const QString& iIBInputField, const QString& iIBKeyField, bool iMessage);
    bool IBCheckInput(IBTable* iIBTable, const QString& iIBInputField, const QString& iIBKeyField, bool iCheckEmpty,
                      bool iMessage);

    // --- combo boxes
    // The item list := the column's values of every row, in table order; the
    // dataset's current row stays.
    void IBLoadComboBox(QComboBox* iComboBox, TDataSet* iIBTable, const QString& iIBField);
    // When the typed text is not in the column yet and the table is writable,
    // adds it as a row of the current tenant, posted and committed (a failure
    // is ignored); the dataset's current row stays.
    void IBSaveComboBox(QComboBox* iComboBox, TDataSet* iIBTable, const QString& iIBField);

    // --- deleting
    // After the question, deletes the rows of the table that meet the
    // condition (every row for a blank one) and commits. False when refused
    // or not confirmed.
    bool IBDeleteByFilter(const QString& iIBTable, const QString& iIBFilter);
    // Deletes the selected rows of the view's dataset (the current row when
    // none is selected), each committed on its own, except the row whose key
    // is iNoDelete ("-1" for the short form); then goes to the first row.
    bool IBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk);
    bool IBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk, const QString& iNoDelete);
    // The question of a deletion for the keys of the rows about to go; Yes
    // deletes them. A null text stops the deletion without a question (the
    // function has told the user why).
    using DeleteQuestion = std::function<QString(const QVariantList& keys)>;
    // The same with the question given in place of "Wirklich löschen?".
    bool IBDeleteFromGrid(QAbstractItemView* iGrid, const DeleteQuestion& iQuestion);
    // The same for the selected nodes of a tree.
    bool IBDeleteFromTree(QAbstractItemView* iTreeList, bool iAsk);
    bool IBDeleteFromTree(QAbstractItemView* iTreeList, const DeleteQuestion& iQuestion);
    // Deletes through the view without the database (memory tables): its
    // selected rows, else its focused row; then goes to the first row.
    bool DBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk);

    // --- posting and refreshing
    // Posts a pending edit or insert and commits retaining. False (with the
    // message, the dataset still in its state with the values typed) when
    // the database refuses the record (another workplace holds the row, a
    // text is too long for its column, any other database error). A caller
    // that knows a clearer text for some refusals (a number already taken)
    // passes iMessage: where it gives a text, that text is shown instead.
    // When the connection to the server is gone the message says so, the
    // edit is given up and the result is true, so that the window closes.
    bool DBCheckTableState(TDataSet* iDataSet, const std::function<QString(const EIBError&)>& iMessage = {});
    // Re-reads the dataset in place (a query: close, open) and goes back to
    // the remembered record; fails when that record is gone.
    void DBRefreshTable(TDataSet* iDataSet);
    // Close, open (errors ignored) and back to the remembered record.
    void DBRefreshView(TDataSet* iDataSet);
    // Close, open and back to the remembered record, without a guard.
    void DBRefreshDataSet(TDataSet* iDataSet);
    // Refreshes the view's dataset keeping its focused record; errors are
    // ignored.
    void IBRefreshGrid(QAbstractItemView* iGridView);
    // Refreshes the tree's dataset; with iDoLayout the expanded nodes, the
    // top node and the focused node come back.
    void IBRefreshTree(QAbstractItemView* iTreeList);
    void IBRefreshTree(QAbstractItemView* iTreeList, bool iDoLayout);

private:
    // Points the query at the main connection and opens it with the values.
    IBQuery* OpenQuery(const QString& sql, const QVariantMap& params);
    // The statement on the main connection's transaction.
    IBSQL* Statement();
    // "select <expression> as MAXNUM from ..." of the two number services.
    QVariant MaxNumber(const QString& expression, const QString& table, const QString& field,
                       const QString& condition);
    // The deletion behind IBDeleteFromGrid and IBDeleteFromTree.
    bool DeleteFromView(QAbstractItemView* view, const DeleteQuestion& question, const QString& noDelete,
                        bool resetToFirst);
    // The question of the insert privilege, kept prepared: every list asks
    // it each time it opens.
    std::unique_ptr<IBSQL> m_insertPrivilege;
};

extern TGlobal_DBFunctions_Form* Global_DBFunctions_Form;

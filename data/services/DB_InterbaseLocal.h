#pragma once
// The code lists fixed by the program rather than kept in the database:
// yes/no, the kinds of a general reference, project states, customer and
// supplier kinds, offer and invoice types, kinds and states, the planning
// methods of the financial plans, ratings, activity types, and the internet
// domains of the tenant with a leading "none" row. Each is a memory table
// with a data source named after it with "_Data", so that look-up lists,
// grid columns and filters bind to it as to a database table; the texts are
// translated when the lists are filled.
#include <QObject>
#include <QStringList>
#include <functional>

class TDataSource;
class TMemTable;

class TDB_InterbaseLocal_Form : public QObject {
    Q_OBJECT
public:
    explicit TDB_InterbaseLocal_Form(QObject* parent = nullptr);
    ~TDB_InterbaseLocal_Form() override;

    TMemTable* T_YESNO = nullptr;
    TMemTable* T_REFTYP = nullptr;
    TMemTable* T_PRJSTA = nullptr;
    TMemTable* T_KUNLIF = nullptr;
    TMemTable* T_FAKTYP = nullptr;
    TMemTable* T_FAKART = nullptr;
    TMemTable* T_FAKSTA = nullptr;
    TMemTable* T_TURMET = nullptr;
    TMemTable* T_PAYMET = nullptr;
    TMemTable* T_COSMET = nullptr;
    TMemTable* T_BEWERT = nullptr;
    TMemTable* T_ACTTYP = nullptr;
    TMemTable* T_INTDOM = nullptr;

    // The data source of a list by its name ("T_YESNO"), or null.
    TDataSource* DataSourceOf(const QString& name) const;

    // Fills every list except T_INTDOM from scratch, in the language of the
    // translation table; one step of the progress window per list (12).
    void OpenLocal();
    // Fills T_INTDOM: the row -1 TextNone ("<Ohne>"), then one row per internet domain
    // of the main data module's T_ST00802, whose current row stays.
    void LoadINTDOM();
    // The condition of the customer/supplier filter item for the address
    // lists and pickers that offer it (QueryKUNLIF over the item's values).
    QString LoadQueryKUNLIF();

    // The chosen values of the filter item "KUNLIF_1", in the item's order;
    // by default what FilterKUNLIFSource gives.
    std::function<QStringList()> FilterKUNLIFValues;
};

extern TDB_InterbaseLocal_Form* DB_InterbaseLocal_Form;

// Where the chosen values of "KUNLIF_1" come from: the list toolkit, which
// keeps the item, installs it at its registration; until then no value is
// chosen.
std::function<QStringList()>& FilterKUNLIFSource();

// The customer/supplier condition for the chosen values ("KUN", "LIF",
// "OTH"): " and  " + one condition, " and (" + two or three joined by " or "
// + ")"; an SQL comment with the item's name when no value is chosen, which
// leaves the query unrestricted; empty for more than three conditions.
QString QueryKUNLIF(const QString& iItemName, const QStringList& iValues);

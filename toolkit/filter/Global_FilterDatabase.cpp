/*
 * Copies an item's stored value between the settings and the report rows, not between the item's
 * own members and the rows. An insert reads Values and ValuesCount from the item's section; a load
 * writes these two back and then has Global_FilterRegistry_Form rebuild the item from them. So a
 * changed item has to be in the settings before its row is written. The statements share
 * MainConnector's transaction, which SaveFilterToDatabase commits and InsertFilterRow leaves open.
 */
#include "toolkit/filter/Global_FilterDatabase.h"

#include "platform/registry/Registry.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QSettings>

TGlobal_FilterDatabase_Form* Global_FilterDatabase_Form = nullptr;

namespace {

// The filter rows of the reports as the accounts read and write them (a
// private report's only for its creator; the table T_RP00006 is SYSDBA's).
const QString FilterTable = QStringLiteral("V_RP00006");

// Hands out the connector's shared transaction, so a row inserted here belongs to the same unit of
// work as the caller's other statements on it.
IBTransaction* MainTransaction()
{
    IBTransaction* tr = MainConnector.Transaction;
    tr->EnsureStarted();
    return tr;
}

} // namespace

TGlobal_FilterDatabase_Form::TGlobal_FilterDatabase_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_FilterDatabase_Form"));
}

TGlobal_FilterDatabase_Form::~TGlobal_FilterDatabase_Form()
{
    // The global is cleared just when it points to this object, so destroying another instance
    // leaves it usable.
    if (Global_FilterDatabase_Form == this)
        Global_FilterDatabase_Form = nullptr;
}

// A null item counts as Text and gives an empty result, so the methods below return before they
// touch it. They test the result for emptiness; the section they read or write comes from
// FilterSection.
QString TGlobal_FilterDatabase_Form::RegSection(const TFilterItem* iFilterItem)
{
    switch (iFilterItem ? iFilterItem->Kind() : TFilterKind::Text) {
    case TFilterKind::Table: return QStringLiteral("Table\\");
    case TFilterKind::Attribute: return QStringLiteral("Attribute\\");
    case TFilterKind::Marker: return QStringLiteral("Marker\\");
    case TFilterKind::Date: return QStringLiteral("Date\\");
    case TFilterKind::DateArray: return QStringLiteral("DateArray\\");
    case TFilterKind::Number: return QStringLiteral("Number\\");
    case TFilterKind::YesNo: return QStringLiteral("YesNo\\");
    case TFilterKind::Text:
    case TFilterKind::Address: break;
    }
    return QString();
}

void TGlobal_FilterDatabase_Form::SaveFilterToDatabase(const QString& iFORNAM, const QString& iREPORT,
                                                       TFilterItem* iFilterItem)
{
    if (RegSection(iFilterItem).isEmpty() || Global_DBFunctions_Form->IBCheckReadOnly(FilterTable))
        return;
    InsertFilterRow(iFORNAM, iREPORT, iFilterItem);
    // This commits everything pending in the shared transaction, the caller's earlier statements
    // included. A caller that needs all rows or none uses InsertFilterRow and commits itself.
    MainConnector.Transaction->CommitRetaining();
}

// It does nothing but insert: a row that the report already has for this item is neither looked
// for nor replaced here.
void TGlobal_FilterDatabase_Form::InsertFilterRow(const QString& iFORNAM, const QString& iREPORT,
                                                  TFilterItem* iFilterItem)
{
    if (RegSection(iFilterItem).isEmpty())
        return;
    const QString section = TGlobal_FilterRegistry_Form::FilterSection(iFilterItem);
    int count = 0;
    QString values;
    {
        auto reg = OpenRegistry();
        // Missing settings do not stop the insert: the count becomes 0 and the value an empty
        // text, or "1" for a number item. A stored number 25 goes into FILVAL as "25".
        count = ReadRegInteger(*reg, section, QStringLiteral("ValuesCount"), 0);
        // A number item's value is a registry number; the row keeps its decimal text.
        values = iFilterItem->Kind() == TFilterKind::Number
            ? QString::number(ReadRegInteger(*reg, section, QStringLiteral("Values"), 1))
            : ReadRegString(*reg, section, QStringLiteral("Values"), QString());
    }
    IBSQL::Exec(MainTransaction(),
                QStringLiteral("insert into ") + FilterTable
                    + QStringLiteral(" (MANDAT, FORNAM, REPORT, FILNAM, FILVAL, FILCNT) "
                                     "values (:MANDAT, :FORNAM, :REPORT, :FILNAM, :FILVAL, :FILCNT)"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT},
                 {QStringLiteral("FORNAM"), iFORNAM},
                 {QStringLiteral("REPORT"), iREPORT},
                 {QStringLiteral("FILNAM"), iFilterItem->Name},
                 {QStringLiteral("FILVAL"), values},
                 {QStringLiteral("FILCNT"), count}});
}

void TGlobal_FilterDatabase_Form::LoadFilterFromDatabase(const QString& iFORNAM, const QString& iREPORT,
                                                         TFilterItem* iFilterItem)
{
    if (RegSection(iFilterItem).isEmpty())
        return;
    IBSQL q(MainTransaction());
    q.SetSQL(QStringLiteral("select FILVAL, FILCNT from ") + FilterTable
             + QStringLiteral(" where MANDAT = :MANDAT and FORNAM = :FORNAM and REPORT = :REPORT "
                              "and FILNAM = :FILNAM"));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("FORNAM"), iFORNAM);
    q.SetParam(QStringLiteral("REPORT"), iREPORT);
    q.SetParam(QStringLiteral("FILNAM"), iFilterItem->Name);
    q.ExecQuery();
    // The first row found is used. Without a row the settings stay untouched.
    if (q.Next()) {
        const QString section = TGlobal_FilterRegistry_Form::FilterSection(iFilterItem);
        auto reg = OpenRegistry();
        WriteRegString(*reg, section, QStringLiteral("Values"), q.Value(0).toString());
        WriteRegInteger(*reg, section, QStringLiteral("ValuesCount"), q.Value(1).toInt());
        CloseRegistry(*reg);
    }
    q.Close();
    // This runs with or without a row. Without one, the item is read again from the settings as
    // they were.
    Global_FilterRegistry_Form->LoadFilterFromRegistry(iFilterItem);
}

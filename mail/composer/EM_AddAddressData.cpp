/*
 * Splits and joins recipient texts, builds the select statements over addresses and users, and
 * turns a row of the opened datasets into a recipient text. A query passes through three stages: a
 * Create function adds its calculated fields, an Open function gives it a statement and opens it,
 * and a text function then reads it by row number. The search text decides twice, once whether the
 * statement holds the name condition and once whether OpenWithSearch binds a value, so both steps
 * must get the same text.
 */
#include "mail/composer/EM_AddAddressData.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressSearch.h"
#include "core/layout/Global_Address.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBQuery.h"

namespace {
// Must stay equal to the :NAMESEARCH written out in AddressNameCondition and UserSelectSQL;
// otherwise OpenWithSearch would bind a name those statements do not hold.
const QString NameParam = QStringLiteral("NAMESEARCH");

// The columns the address datasets read.
QStringList RecipientAddressColumns()
{
    // AddressRecipientText reads ELY_01, the four EMA columns, VORNAM and NACNAM from the opened
    // rows. A column dropped here would raise no error there: RowText would give an empty value
    // and the recipient would lose its e-mail or name.
    QStringList columns = {QStringLiteral("MANDAT"), QStringLiteral("ADRNUM"), QStringLiteral("HASPAR"),
                           QStringLiteral("KATCOL"), QStringLiteral("ELY_01"), QStringLiteral("EMA_01"),
                           QStringLiteral("EMA_02"), QStringLiteral("EMA_03"), QStringLiteral("EMA_04"),
                           QStringLiteral("FIRNAM"), QStringLiteral("VORNAM"), QStringLiteral("NACNAM")};
    // The calculated name needs source columns of its own. Those already listed are skipped
    // whatever their case, so no column is selected twice.
    for (const QString& c : AddressCalcFieldColumns(QStringLiteral("CALC_NameLayout")))
        if (!columns.contains(c, Qt::CaseInsensitive))
            columns << c;
    return columns;
}

// A column the dataset does not have gives an invalid QVariant, which the callers turn into an
// empty string.
QVariant RowText(const IBQuery* iQuery, int iRow, const QString& iField)
{
    const TField* field = iQuery->FindField(iField);
    return field ? iQuery->RowValue(iRow, field->Index()) : QVariant();
}

// Serves every new search on the same query object, so the query is closed before its connection
// and statement are replaced.
void OpenWithSearch(IBQuery* iQuery, const QString& iSQL, const QString& iText)
{
    iQuery->Close();
    iQuery->Database = MainConnector.Database;
    iQuery->Transaction = MainConnector.Transaction;
    iQuery->SetSQL(iSQL);
    // With an empty text the statements contain no :NAMESEARCH, so there is no parameter to set.
    if (!iText.isEmpty())
        iQuery->ParamByName(NameParam)->SetValue(SearchParam(iText));
    iQuery->Open();
}
} // namespace

// "Anna, Ben, ,Cara" gives Anna, Ben and Cara. Only one blank after a comma is swallowed: "Anna,
// Ben" with two blanks gives "Anna" and " Ben", and AddRecipient takes " Ben" and "Ben" for
// different entries.
QStringList FillRecipientList(const QString& iText)
{
    QStringList entries;
    if (iText.isEmpty())
        return entries;
    QString text = iText;
    text.replace(QStringLiteral(", "), QStringLiteral(","));
    for (const QString& entry : text.split(QLatin1Char(',')))
        if (!entry.trimmed().isEmpty())
            entries << entry;
    return entries;
}

// The comma is the separator, so one inside an entry would split it at the next FillRecipientList.
// "Meier, Anna" is therefore written as "Meier Anna". The loop works on copies; the caller's
// entries keep their commas.
QString JoinRecipientList(const QStringList& iEntries)
{
    QStringList entries;
    for (QString entry : iEntries)
        entries << entry.remove(QLatin1Char(','));
    return entries.join(QStringLiteral(", "));
}

// The comparison is exact and respects case, so "Anna" and "anna" can both be in one list.
bool AddRecipient(QStringList& ioList, const QString& iText)
{
    if (iText.isEmpty() || ioList.contains(iText))
        return false;
    ioList << iText;
    return true;
}

// The first text of each pair is used as a column name by MailColumnOf, apart from "ELY_01", which
// it resolves for each address. A new item therefore also needs its column in
// RecipientAddressColumns.
QList<QPair<QString, QString>> InsertTypeItems()
{
    return {{QStringLiteral("ELY_01"), QStringLiteral("Standard Adresse (Auswahl in Karte)")},
            {QStringLiteral("EMA_01"), QStringLiteral("Geschäftlich 1")},
            {QStringLiteral("EMA_02"), QStringLiteral("Geschäftlich 2")},
            {QStringLiteral("EMA_03"), QStringLiteral("Privat 1")},
            {QStringLiteral("EMA_04"), QStringLiteral("Privat 2")}};
}

// With "ELY_01" chosen, a stored " 3 " leads to EMA_03, while null, "x", 0 and 5 all lead to
// EMA_01. Any other chosen value is returned as it is, and the address's own choice is ignored.
QString MailColumnOf(const QString& iInsertType, const QVariant& iELY_01)
{
    if (iInsertType != QLatin1String("ELY_01"))
        return iInsertType;
    bool ok = false;
    const int choice = iELY_01.toString().trimmed().toInt(&ok);
    return QStringLiteral("EMA_0%1").arg(ok && choice >= 1 && choice <= 4 ? choice : 1);
}

QString CleanSearchText(const QString& iText) { return TGlobal_Input_Form::CheckSQLString(iText); }

// The wildcards are part of the bound value, so "mei" is sent as "%mei%" and matches anywhere in a
// column, while the statement needs only a plain like.
QVariant SearchParam(const QString& iText) { return QLatin1Char('%') + iText + QLatin1Char('%'); }

// The text begins with "and", so it can only follow another condition. The outer brackets hold the
// three "or" parts together; without them the conditions before it would apply to the first part
// alone.
QString AddressNameCondition(const QString& iText)
{
    if (iText.isEmpty())
        return QStringLiteral(" /* NameFilter */");
    return QStringLiteral(" and (  (upper(VORNAM) like upper(:NAMESEARCH)) "
                          "     or (upper(NACNAM) like upper(:NAMESEARCH)) "
                          "     or (upper(FIRNAM) like upper(:NAMESEARCH)))");
}

// The name parts need no outer brackets here because they are the whole where clause. A condition
// added later with "and" would need them.
QString UserSelectSQL(const QString& iText)
{
    QString sql = QStringLiteral("select SYSUSR, FIRNAM, LASNAM, EMAADR from T_UR00001");
    if (!iText.isEmpty())
        sql += QStringLiteral(" where (upper(FIRNAM) like upper(:NAMESEARCH))"
                              " or (upper(LASNAM) like upper(:NAMESEARCH))"
                              " or (upper(EMAADR) like upper(:NAMESEARCH))");
    return sql + QStringLiteral(" order by SYSUSR");
}

// The last name alone decides: a user with a first name but a blank last name is shown by the user
// name.
QString UserDisplayName(const QString& iSYSUSR, const QString& iFIRNAM, const QString& iLASNAM)
{
    if (iLASNAM.trimmed().isEmpty())
        return iSYSUSR.trimmed();
    return iFIRNAM.trimmed() + QLatin1Char(' ') + iLASNAM.trimmed();
}

// The columns are qualified with T_AD00001 because the join can bring in another table with
// columns of the same name. "order by" is written in every case, so iJoin.Order must name at least
// one column.
QString AddressSelectSQL(const QStringList& iColumns, const TAddressSearchJoin& iJoin, const QString& iFilter)
{
    QStringList columns;
    for (const QString& c : iColumns)
        columns << QStringLiteral("T_AD00001.") + c;
    QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from T_AD00001");
    if (!iJoin.Join.trimmed().isEmpty())
        sql += QLatin1Char(' ') + iJoin.Join;
    // The order the join names ("MANDAT;ADRNUM" or the search's own column).
    QStringList order;
    // "MANDAT;ADRNUM" becomes "T_AD00001.MANDAT, T_AD00001.ADRNUM"; a name that already holds a
    // dot belongs to a table of its own and is kept.
    for (const QString& c : iJoin.Order.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        order << (c.contains(QLatin1Char('.')) ? c : QStringLiteral("T_AD00001.") + c);
    // A trailing comment of the filter must not swallow the bracket.
    sql += QStringLiteral(" where (") + iFilter + QStringLiteral("\n) order by ") + order.join(QStringLiteral(", "));
    return sql;
}

IBQuery* CreateRecipientAddressQuery(QObject* iOwner)
{
    auto* query = new IBQuery(iOwner);
    query->setObjectName(QStringLiteral("T_AD00001"));
    AddAddressCalcFields(query, acNameLayout);
    return query;
}

IBQuery* CreateRecipientUserQuery(QObject* iOwner)
{
    auto* query = new IBQuery(iOwner);
    query->setObjectName(QStringLiteral("T_UR00001"));
    query->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 200)->DisplayLabel =
        QStringLiteral("Name");
    // Computes the name from three columns of the row, so UserSelectSQL must keep selecting
    // SYSUSR, FIRNAM and LASNAM.
    query->OnCalcFields = [](TDataSet* ds) {
        const auto text = [ds](const char* f) { return ds->FieldByName(QLatin1String(f))->AsString(); };
        ds->FieldByName(QStringLiteral("CALC_Name"))
            ->SetValue(UserDisplayName(text("SYSUSR"), text("FIRNAM"), text("LASNAM")));
    };
    return query;
}

// A search text works in two places: the join narrows the candidates, and the name condition in
// the filter still tests each remaining row. An empty text uses the default join and leaves the
// names unrestricted.
void OpenRecipientAddresses(IBQuery* iQuery, const QString& iItemsFilter, const QString& iText)
{
    const QString filter = AddressListFilter({}, iItemsFilter, AddressNameCondition(iText));
    const TAddressSearchJoin join = iText.isEmpty() ? TAddressSearchJoin()
                                                    : AddressSearchJoin(MainConnector.Transaction, CurrentMANDAT,
                                                                        AddressSearchWhole(iText), TAddressSearchOptions());
    OpenWithSearch(iQuery, AddressSelectSQL(RecipientAddressColumns(), join, filter), iText);
    SetAddressDisplayLabels(iQuery);
}

void OpenRecipientUsers(IBQuery* iQuery, const QString& iText)
{
    OpenWithSearch(iQuery, UserSelectSQL(iText), iText);
    // Fetching everything lets a caller count the users with RecordCount. OpenRecipientAddresses
    // does not do this, so a caller that counts addresses has to fetch them itself.
    iQuery->FetchAll();
}

// With "ELY_01" chosen and a 2 stored in the row, the e-mail comes from EMA_02. When that column
// is empty, no other e-mail column is tried.
QString AddressRecipientText(const IBQuery* iQuery, int iRow, const QString& iInsertType)
{
    const QString column = MailColumnOf(iInsertType, RowText(iQuery, iRow, QStringLiteral("ELY_01")));
    return CalcMailAddressWithName(RowText(iQuery, iRow, column).toString(),
                                   RowText(iQuery, iRow, QStringLiteral("VORNAM")).toString(),
                                   RowText(iQuery, iRow, QStringLiteral("NACNAM")).toString());
}

QString UserRecipientText(const IBQuery* iQuery, int iRow)
{
    return CalcMailAddressWithName(RowText(iQuery, iRow, QStringLiteral("EMAADR")).toString(),
                                   RowText(iQuery, iRow, QStringLiteral("FIRNAM")).toString(),
                                   RowText(iQuery, iRow, QStringLiteral("LASNAM")).toString());
}

/*
 * Maintains the attribute fields and their choice items in T_AT00002 and keeps the stored values
 * in step with them. Each field is tied to one column of a value table, chosen by type family from
 * those still unused, and items repeat the column name of their field. Adding finds a column and a
 * number, then inserts the row. Deleting first clears or rewrites the values and only then removes
 * the row, because the rewrite needs the item list as it was. Each writing function commits its
 * own work.
 */
#include "addresses/attributes/AttributeFields.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QRegularExpression>
#include <QSet>

namespace Attributes {

namespace {

void Commit(IBTransaction* tr) { tr->CommitRetaining(); }

// Column and table names go into the statements as text: only the value
// tables and their slot columns are accepted.
QString CheckedColumn(const QString& name)
{
    // The check runs while the statement text is being built, so a wrong name raises the error
    // before the update is sent.
    if (!IsValueColumnName(name))
        throw EIBError(QStringLiteral("Unbekanntes Attributfeld '%1'.").arg(name));
    return name;
}

QString CheckedValueTable(const QString& name)
{
    if (name != QLatin1String("T_AT00001") && name != QLatin1String("T_AT00020"))
        throw EIBError(QStringLiteral("Unbekannte Attributtabelle '%1'.").arg(name));
    return name;
}

} // namespace

// Gives the prefix of the value columns that can hold the type. Both choice types share SE but
// fill it differently: SelSingle stores the IDENTI of one item as text, SelMulti one character per
// item. "Item" and unknown types give an empty prefix, for which FreeValueColumn finds no column.
QString FamilyOfType(const QString& iFLDTYP)
{
    if (iFLDTYP == QLatin1String("Decimal"))
        return QStringLiteral("DC");
    if (iFLDTYP == QLatin1String("SelSingle") || iFLDTYP == QLatin1String("SelMulti"))
        return QStringLiteral("SE");
    if (iFLDTYP == QLatin1String("Text"))
        return QStringLiteral("TX");
    if (iFLDTYP == QLatin1String("Date"))
        return QStringLiteral("DA");
    return QString();
}

bool IsValueColumnName(const QString& iName)
{
    // Accepts a family prefix, an underscore and three digits: "TX_001" passes, while "TX_01" and
    // "tx_001" do not. CheckedColumn relies on this before a name goes into a statement, so a new
    // family has to be added here as well as in FamilyOfType.
    static const QRegularExpression re(QStringLiteral("^(DC|SE|TX|DA)_[0-9]{3}$"));
    return re.match(iName).hasMatch();
}

// Only "KON" leads to the contact table; any other kind falls to the address table. KeyFieldOf
// makes the same split, and the two have to agree.
QString ValueTableOf(const QString& iREFTYP)
{
    return iREFTYP == QLatin1String("KON") ? QStringLiteral("T_AT00020") : QStringLiteral("T_AT00001");
}

QString KeyFieldOf(const QString& iREFTYP)
{
    return iREFTYP == QLatin1String("KON") ? QStringLiteral("KONNUM") : QStringLiteral("ADRNUM");
}

// Reads the columns from the database's system catalogue in table order. The names are padded
// there, hence the trim. The catalogue keeps unquoted names in capitals, so the table name must be
// given that way.
QStringList CatalogueColumns(IBTransaction* iTransaction, const QString& iTable)
{
    QStringList columns;
    for (const QVariantList& row : IBSQL::SelectRows(iTransaction,
                                                     QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                                    "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"),
                                                     {{QStringLiteral("T"), iTable}}))
        columns.append(row.at(0).toString());
    return columns;
}

// Returns the first column of the family, in table order, that no field of this tenant and kind
// uses. With TX_001 and TX_003 taken and TX_002 in the table, "TX" gives TX_002. The result is
// empty if the prefix is empty or the family is used up. A column given up by a deleted field can
// be handed out again, which is why DeleteAttributeEntry clears its values.
QString FreeValueColumn(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iPrefix)
{
    if (iPrefix.isEmpty())
        return QString();
    QSet<QString> occupied;
    // Items repeat the column name of their field, so distinct keeps the list short. The names are
    // trimmed to compare equal with those from the catalogue.
    for (const QVariantList& row :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select distinct FLDNAM from T_AT00002 where MANDAT = :M and REFTYP = :R"),
                           {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}}))
        occupied.insert(row.at(0).toString().trimmed());
    for (const QString& column : CatalogueColumns(iTransaction, ValueTableOf(iREFTYP)))
        if (column.startsWith(iPrefix + QLatin1Char('_')) && IsValueColumnName(column) && !occupied.contains(column))
            return column;
    return QString();
}

// Fields and items draw their numbers from the same procedure, and PARENT refers to these numbers.
int NextFieldIdenti(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select IDENTI from P_AT00002N(:M, :R)"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}})
        .toInt();
}

QString AddAttributeField(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iFLDTYP,
                          const QString& iFLDTXT, const QString& iFLDGRP, int* oIDENTI)
{
    const QString column = FreeValueColumn(iTransaction, iMANDAT, iREFTYP, FamilyOfType(iFLDTYP));
    // An empty result tells the caller that no column is left for the type, or that the type is
    // unknown. Nothing has been inserted then, and oIDENTI is untouched.
    if (column.isEmpty())
        return column;
    const int identi = NextFieldIdenti(iTransaction, iMANDAT, iREFTYP);
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT, FLDGRP) "
                               "values (:M, :R, :I, -1, :N, :T, :X, :G)"),
                {{QStringLiteral("M"), iMANDAT},
                 {QStringLiteral("R"), iREFTYP},
                 {QStringLiteral("I"), identi},
                 {QStringLiteral("N"), column},
                 {QStringLiteral("T"), iFLDTYP},
                 {QStringLiteral("X"), iFLDTXT},
                 {QStringLiteral("G"), iFLDGRP}});
    Commit(iTransaction);
    // The number is optional; callers that do not need it may pass null. It is set only after the
    // commit.
    if (oIDENTI)
        *oIDENTI = identi;
    return column;
}

int ItemCount(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iParent)
{
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_AT00002 where MANDAT = :M and REFTYP = :R "
                                             "and PARENT = :P and FLDTYP = 'Item'"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("P"), iParent}})
        .toInt();
}

// Only SelMulti fields are limited, since their value grows by one character per item. The
// comparison is strict, so the last permitted item can still be added while one place is free. A
// parent that is not found has an empty type and counts as fitting. AddAttributeItem does not ask
// this itself; the caller has to do so first.
bool ItemFits(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iParent)
{
    const QString type = IBSQL::SelectValue(iTransaction,
                                            QStringLiteral("select FLDTYP from T_AT00002 where MANDAT = :M and "
                                                           "REFTYP = :R and IDENTI = :P"),
                                            {{QStringLiteral("M"), iMANDAT},
                                             {QStringLiteral("R"), iREFTYP},
                                             {QStringLiteral("P"), iParent}})
                             .toString()
                             .trimmed();
    return type != QLatin1String("SelMulti") || ItemCount(iTransaction, iMANDAT, iREFTYP, iParent) < MaxMultipleChoiceItems;
}

// The item takes over the column name of its field, because DeleteAttributeEntry later reads the
// column from the item's own row. RemoveMultipleChoiceItem derives positions from the IDENTI
// order, so existing SelMulti values keep their meaning only if a new item is numbered above its
// siblings.
int AddAttributeItem(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, const QString& iFLDNAM,
                     int iParent, const QString& iFLDTXT)
{
    const int identi = NextFieldIdenti(iTransaction, iMANDAT, iREFTYP);
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                               "values (:M, :R, :I, :P, :N, 'Item', :X)"),
                {{QStringLiteral("M"), iMANDAT},
                 {QStringLiteral("R"), iREFTYP},
                 {QStringLiteral("I"), identi},
                 {QStringLiteral("P"), iParent},
                 {QStringLiteral("N"), iFLDNAM},
                 {QStringLiteral("X"), iFLDTXT}});
    Commit(iTransaction);
    return identi;
}

// Compares only entries under the same parent, without regard to case, so two choice fields may
// each have an item "Ja". The entry's own row is left out: changing "Kunde" to "KUNDE" on the same
// row is not a clash.
bool DescriptionTaken(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iIDENTI, int iParent,
                      const QString& iFLDTXT)
{
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_AT00002 where MANDAT = :M and REFTYP = :R "
                                             "and PARENT = :P and IDENTI <> :I and upper(FLDTXT) = upper(:X)"),
                              {{QStringLiteral("M"), iMANDAT},
                               {QStringLiteral("R"), iREFTYP},
                               {QStringLiteral("P"), iParent},
                               {QStringLiteral("I"), iIDENTI},
                               {QStringLiteral("X"), iFLDTXT.trimmed()}})
               .toInt() > 0;
}

// Empties the column in every row of the tenant, so it is meant for a field that is going away.
void ClearAttributeSlot(IBTransaction* iTransaction, int iMANDAT, const QString& iValueTable, const QString& iFLDNAM)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("update %1 set %2 = null where MANDAT = :M")
                    .arg(CheckedValueTable(iValueTable), CheckedColumn(iFLDNAM)),
                {{QStringLiteral("M"), iMANDAT}});
    Commit(iTransaction);
}

void ClearSingleChoiceItem(IBTransaction* iTransaction, int iMANDAT, const QString& iValueTable,
                           const QString& iFLDNAM, int iIDENTI)
{
    // The column name appears twice in the statement, and arg fills both places. The value is
    // compared as text with the whole number: deleting item 12 empties "12" but leaves "112"
    // alone.
    const QString column = CheckedColumn(iFLDNAM);
    IBSQL::Exec(iTransaction,
                QStringLiteral("update %1 set %2 = null where MANDAT = :M and %2 = :V")
                    .arg(CheckedValueTable(iValueTable), column),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("V"), QString::number(iIDENTI)}});
    Commit(iTransaction);
}

// A SelMulti value holds one character per item in IDENTI order, so removing an item means cutting
// out the character at its position. This has to run while the item's row still exists, as the
// position comes from the list of rows.
void RemoveMultipleChoiceItem(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                              const QString& iValueTable, const QString& iFLDNAM, int iParent, int iIDENTI)
{
    const QList<QVariantList> items =
        IBSQL::SelectRows(iTransaction,
                          QStringLiteral("select IDENTI from T_AT00002 where MANDAT = :M and PARENT = :P and "
                                         "REFTYP = :R order by IDENTI"),
                          {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iParent}, {QStringLiteral("R"), iREFTYP}});
    // Positions count from 1, like substring in SQL, and 0 means not found. With items 3, 5 and 9,
    // item 5 gives f = 2.
    int f = 0;
    for (int pos = 1; pos <= items.size() && f == 0; ++pos)
        if (items.at(pos - 1).at(0).toInt() == iIDENTI)
            f = pos;
    // Without a position no single character can be picked, so the whole column is emptied for the
    // tenant.
    if (f == 0) {
        ClearAttributeSlot(iTransaction, iMANDAT, iValueTable, iFLDNAM);
        return;
    }
    const QString table = CheckedValueTable(iValueTable);
    const QString column = CheckedColumn(iFLDNAM);
    // F is only compared with the length; the cut positions are written into the text as numbers.
    // For f = 2, "ab" becomes "a", "abc" becomes "ac", and "a" matches neither update because it
    // has no character for the item. For f = 1, the value "a" becomes an empty string, not null.
    const QVariantMap params{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("F"), f}};
    // A states string that ends with the item loses its last character.
    IBSQL::Exec(iTransaction,
                QStringLiteral("update %1 set %2 = substring(%2 from 1 for %3) "
                               "where MANDAT = :M and char_length(%2) = :F")
                    .arg(table, column)
                    .arg(f - 1),
                params);
    // The exact length must be handled before the longer values. In the opposite order, with f =
    // 2, "abc" would first be cut to "ac", which then has length 2 and would lose the "c" as well.
    Commit(iTransaction);
    // A longer one loses the item's character.
    IBSQL::Exec(iTransaction,
                QStringLiteral("update %1 set %2 = substring(%2 from 1 for %3) || substring(%2 from %4) "
                               "where MANDAT = :M and char_length(%2) > :F")
                    .arg(table, column)
                    .arg(f - 1)
                    .arg(f + 1),
                params);
    Commit(iTransaction);
}

// Deletes a field or an item together with its traces in the value table. The kind of row decides
// how: a field empties its whole column, an item only the values that refer to it. The helpers
// commit as they go, so the value changes are already permanent when the row itself is deleted.
void DeleteAttributeEntry(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iIDENTI)
{
    const QVariantMap key{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("I"), iIDENTI}};
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select PARENT, FLDNAM, FLDTYP from T_AT00002 where MANDAT = :M and REFTYP = :R and IDENTI = :I"),
        key);
    // An entry that no longer exists is not an error; the values stay as they are.
    if (rows.isEmpty())
        return;
    const int parent = rows[0].at(0).toInt();
    const QString column = rows[0].at(1).toString().trimmed();
    const QString type = rows[0].at(2).toString().trimmed();
    const QString table = ValueTableOf(iREFTYP);
    if (type != QLatin1String("Item")) {
        ClearAttributeSlot(iTransaction, iMANDAT, table, column);
    } else {
        // The item's own type is just "Item", so the type of its field has to be read to know how
        // the values are stored. If the field is neither SelSingle nor SelMulti, the values are
        // left alone and only the row is deleted.
        const QString fieldType =
            IBSQL::SelectValue(iTransaction,
                               QStringLiteral("select FLDTYP from T_AT00002 where MANDAT = :M and REFTYP = :R and "
                                              "IDENTI = :I"),
                               {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("I"), parent}})
                .toString()
                .trimmed();
        if (fieldType == QLatin1String("SelSingle"))
            ClearSingleChoiceItem(iTransaction, iMANDAT, table, column, iIDENTI);
        else if (fieldType == QLatin1String("SelMulti"))
            RemoveMultipleChoiceItem(iTransaction, iMANDAT, iREFTYP, table, column, parent, iIDENTI);
    }
    // The field's items go with it (the database's delete trigger).
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_AT00002 where MANDAT = :M and REFTYP = :R and IDENTI = :I"),
                key);
    Commit(iTransaction);
}

} // namespace Attributes

namespace Attributes {

QList<TCard> ReadActiveCards(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP)
{
    QList<TCard> cards;
    for (const QVariantList& r :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select distinct A.REFTYP, A.FORNUM, A.FORTXT, A.FORHIG, A.FORWID, A.FORCOL "
                                          "from T_AT00003 A where A.MANDAT = :M and A.REFTYP = :R and A.ISACTI = 'T' "
                                          "order by A.FORTXT"),
                           {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}}))
        cards.append({r.at(1).toInt(), r.at(2).toString(), r.at(3).toInt(), r.at(4).toInt(), r.at(5).toInt()});
    return cards;
}

} // namespace Attributes

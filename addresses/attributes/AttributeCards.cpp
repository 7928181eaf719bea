/*
 * Holds the database work for attribute cards, library pictures and the fields a card object can
 * be bound to. Functions that change data work on a table passed in by the caller, post the row
 * and commit it at once, so the caller has nothing left to save. The lists are read by separate
 * queries through a transaction and leave no table cursor moved. FieldCondition decides which
 * field types suit an object, and FieldsForObject builds its query on that answer.
 */
#include "addresses/attributes/AttributeCards.h"

#include "addresses/attributes/Global_Attribute.h"
#include "core/language/Global_Language.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

namespace Attributes {

namespace {

IBTransaction* TransactionOf(const IBCustomDataSet* iDataSet) { return iDataSet->ActiveTransaction(); }

// The counterpart of the comparisons in ReadCardState, where exactly "T" means on and any other
// text means off.
QString Flag(bool iOn) { return iOn ? QStringLiteral("T") : QStringLiteral("F"); }

} // namespace

int AddAttributeCard(IBTable* iForms, int iMANDAT, const QString& iREFTYP, const QString& iFORTXT)
{
    // The card number is fetched through the table's own transaction before the row is begun,
    // since FORNUM has to be filled before Post.
    IBTransaction* tr = TransactionOf(iForms);
    const int fornum = IBSQL::SelectValue(tr, QStringLiteral("select FORNUM from P_AT00003N(:MANDAT, :REFTYP)"),
                                          {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("REFTYP"), iREFTYP}})
                           .toInt();
    iForms->Append();
    iForms->FieldByName(QStringLiteral("MANDAT"))->SetAsInteger(iMANDAT);
    iForms->FieldByName(QStringLiteral("REFTYP"))->SetAsString(iREFTYP);
    iForms->FieldByName(QStringLiteral("FORNUM"))->SetAsInteger(fornum);
    iForms->FieldByName(QStringLiteral("FORTXT"))->SetAsString(iFORTXT);
    // Height and width equal the member defaults of TCardState; change them together.
    iForms->FieldByName(QStringLiteral("FORHIG"))->SetAsInteger(300);
    iForms->FieldByName(QStringLiteral("FORWID"))->SetAsInteger(500);
    iForms->FieldByName(QStringLiteral("FORCOL"))->SetAsInteger(clBtnFace);
    iForms->FieldByName(QStringLiteral("GRACTI"))->SetAsString(QStringLiteral("T"));
    iForms->FieldByName(QStringLiteral("ISACTI"))->SetAsString(QStringLiteral("T"));
    iForms->Post();
    // Makes the row permanent but keeps the transaction context, so the caller can go on working
    // with the open table.
    tr->CommitRetaining();
    return fornum;
}

// Reads the row the table stands on and does not move it. Columns read here and columns written by
// WriteCardState have to match, or a change to one of them would be lost.
TCardState ReadCardState(const TDataSet* iForms)
{
    TCardState state;
    state.FORTXT = iForms->FieldByName(QStringLiteral("FORTXT"))->AsString();
    state.FORHIG = iForms->FieldByName(QStringLiteral("FORHIG"))->AsInteger();
    state.FORWID = iForms->FieldByName(QStringLiteral("FORWID"))->AsInteger();
    state.FORCOL = iForms->FieldByName(QStringLiteral("FORCOL"))->AsInteger();
    state.ISACTI = iForms->FieldByName(QStringLiteral("ISACTI"))->AsString() == QLatin1String("T");
    state.GRACTI = iForms->FieldByName(QStringLiteral("GRACTI"))->AsString() == QLatin1String("T");
    return state;
}

// Overwrites whatever row is current. The state carries no card number, so the caller must make
// sure the table still stands on the card the state belongs to.
void WriteCardState(IBTable* iForms, const TCardState& iState)
{
    iForms->Edit();
    iForms->FieldByName(QStringLiteral("FORTXT"))->SetAsString(iState.FORTXT);
    iForms->FieldByName(QStringLiteral("FORHIG"))->SetAsInteger(iState.FORHIG);
    iForms->FieldByName(QStringLiteral("FORWID"))->SetAsInteger(iState.FORWID);
    iForms->FieldByName(QStringLiteral("FORCOL"))->SetAsInteger(iState.FORCOL);
    iForms->FieldByName(QStringLiteral("ISACTI"))->SetAsString(Flag(iState.ISACTI));
    iForms->FieldByName(QStringLiteral("GRACTI"))->SetAsString(Flag(iState.GRACTI));
    iForms->Post();
    TransactionOf(iForms)->CommitRetaining();
}

int AddLibraryPicture(IBTable* iPict, int iMANDAT)
{
    // The number is needed before Append because it goes into the key and into the description:
    // picture 7 becomes "Bild 7" before translation.
    const int picnum = Global_DBFunctions_Form->IBNextNumber(iPict, QStringLiteral("PICNUM"));
    iPict->Append();
    iPict->FieldByName(QStringLiteral("MANDAT"))->SetAsInteger(iMANDAT);
    iPict->FieldByName(QStringLiteral("PICNUM"))->SetAsInteger(picnum);
    iPict->FieldByName(QStringLiteral("PICTXT"))
        ->SetAsString(TranslateFormat(QStringLiteral("Bild %s"), {QString::number(picnum)}));
    iPict->Post();
    TransactionOf(iPict)->CommitRetaining();
    iPict->Refresh();
    // The table is positioned again after the re-read. The search uses both columns, because
    // PICNUM is looked up together with its tenant.
    iPict->Locate(QStringLiteral("MANDAT;PICNUM"), QVariantList{iMANDAT, picnum});
    return picnum;
}

// Pictures with the same description are ordered by number, so their order does not change between
// calls. A tenant without pictures gets an empty list.
QList<TPictureChoice> LibraryPictures(IBTransaction* iTransaction, int iMANDAT)
{
    QList<TPictureChoice> pictures;
    for (const QVariantList& row :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select PICNUM, PICTXT from T_AT00010 where MANDAT = :MANDAT "
                                          "order by PICTXT, PICNUM"),
                           {{QStringLiteral("MANDAT"), iMANDAT}}))
        pictures << TPictureChoice{row.at(0).toInt(), row.at(1).toString()};
    return pictures;
}

// The text begins with "and" because it is appended to an existing where clause. An empty result
// means that the object cannot be bound at all, not that every field suits it. The switch has no
// default, so compilers can warn when a new ObjectType is not handled.
QString FieldCondition(ObjectType iType)
{
    switch (iType) {
    case ObjectType::otText: return QStringLiteral("and A.FLDTYP in ('Text','Decimal')");
    case ObjectType::otDate: return QStringLiteral("and A.FLDTYP = 'Date'");
    case ObjectType::otRadio:
    case ObjectType::otCombo: return QStringLiteral("and A.FLDTYP = 'SelSingle'");
    case ObjectType::otCheck: return QStringLiteral("and A.FLDTYP = 'SelMulti'");
    case ObjectType::otLabel:
    case ObjectType::otLine:
    case ObjectType::otPict: break;
    }
    return {};
}

QList<TFieldChoice> FieldsForObject(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                    ObjectType iType)
{
    const QString condition = FieldCondition(iType);
    // Without this return an empty condition would drop the type filter, and the list would show
    // every row of T_AT00002, the "Item" rows included.
    if (condition.isEmpty())
        return {};
    // The line breaks put in by join separate the clauses. The condition is one of the fixed texts
    // above; tenant and kind are passed as parameters.
    const QString sql =
        QStringList{QStringLiteral("select distinct  "), QStringLiteral("  A.FLDNAM ,     "),
                    QStringLiteral("  A.FLDTXT ,     "), QStringLiteral("  A.FLDGRP       "),
                    QStringLiteral("from T_AT00002 A"), QStringLiteral("where A.MANDAT = :MANDAT"),
                    QStringLiteral("and   A.REFTYP = :REFTYP"), condition, QStringLiteral("order by A.FLDTXT")}
            .join(QLatin1Char('\n'));
    QList<TFieldChoice> fields;
    for (const QVariantList& row : IBSQL::SelectRows(
             iTransaction, sql, {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("REFTYP"), iREFTYP}}))
        fields << TFieldChoice{row.at(0).toString(), row.at(1).toString(), row.at(2).toString()};
    return fields;
}

QSize DefaultObjectSize(ObjectType iType)
{
    switch (iType) {
    case ObjectType::otLabel: return {50, 20};
    case ObjectType::otLine: return {50, 10};
    case ObjectType::otPict: return {200, 200};
    case ObjectType::otText:
    case ObjectType::otDate:
    case ObjectType::otCombo: return {70, 20};
    case ObjectType::otRadio:
    case ObjectType::otCheck: return {110, 70};
    }
    // Reached only by a value outside the listed kinds; it gives the size of a label.
    return {50, 20};
}

} // namespace Attributes

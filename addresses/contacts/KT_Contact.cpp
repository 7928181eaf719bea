/*
 * Runs the SQL behind the contact windows and hands back plain values, lists or select texts,
 * without touching a widget. The contact's kind decides where data comes from: ReferenceTables
 * maps campaigns and projects to their record tables, and ContactTopics and ContactResults choose
 * between a campaign's template and the tenant's code tables. ReadCodes turns such selects into
 * box entries. The queries run in the caller's transaction; deleting a contact and changing a
 * template also commit it retaining, so whatever else is pending there is committed too.
 */
#include "addresses/contacts/KT_Contact.h"

#include "addresses/address/AD_AddressMail.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <algorithm>

namespace {

// The record table of a kind with its number and text columns.
struct TReferenceTable {
    // Kind and Word are references, not copies: the strings named in ReferenceTables must outlive
    // every list it returns. They also make the struct copyable but not assignable.
    const QString& Kind;
    const char* Table;
    const char* Key;
    const char* Text;
    const QString& Word;
};

QList<TReferenceTable> ReferenceTables()
{
    // Table and column names cannot be SQL parameters, so they are put into the statement text.
    // They come from these literals, never from input.
    return {{ContactKind::Campaign, "T_MA00001", "KAMNUM", "KAMTXT", TextCampaign},
            {ContactKind::Project, "T_PJ00001", "PRJNUM", "PRJTXT", TextProject}};
}

QVariantMap Params(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap map;
    // insert replaces an existing key, so of two values with the same name the later one counts.
    for (const auto& [name, value] : values)
        map.insert(QLatin1String(name), value);
    return map;
}

// The rows of a select as code box entries: value, text and (when the
// select has a third column) the picture.
QList<TContactCode> ReadCodes(IBTransaction* iTransaction, const QString& iSQL, const QVariantMap& iParams)
{
    IBSQL q(iTransaction);
    q.SetSQL(iSQL);
    // Each parameter of the map is set before the query runs; the keys must match the placeholders
    // in the statement without their colon.
    for (auto it = iParams.begin(); it != iParams.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    QList<TContactCode> codes;
    while (q.Next()) {
        TContactCode code{q.Value(0), q.Value(1).toString()};
        // With a third column a null becomes picture 0; without one the default -1 stays, for
        // which the box shows no icon. The value itself is kept as read, null included.
        if (q.FieldCount() > 2)
            code.Picture = q.Value(2).isNull() ? 0 : q.Value(2).toInt();
        codes << code;
    }
    q.Close();
    return codes;
}

QString General() { return TranslateText(QStringLiteral("Allgemeiner Kontakt")); }

} // namespace

QString ContactReferenceKey(const QString& iREFTYP, int iREFNUM)
{
    // The fixed width makes text order equal number order: PRJ-0000000009 sorts before
    // PRJ-0000000010, while PRJ-9 would sort behind PRJ-10.
    return iREFTYP + QLatin1Char('-') + QStringLiteral("%1").arg(iREFNUM, 10, 10, QLatin1Char('0'));
}

QList<TContactReference> NewContactReferences(IBTransaction* iTransaction, int iMANDAT)
{
    // The general contact has number 0 and so the key ALL-0000000000, which the sort below keeps
    // in front of the KAM and PRJ keys.
    QList<TContactReference> list{{ContactKind::General, 0, General()}};
    for (const TReferenceTable& t : ReferenceTables()) {
        IBSQL q(iTransaction);
        q.SetSQL(QStringLiteral("select A.%1, A.%2 from %3 A where A.MANDAT = :M and   A.ISACTI = 'T' order by A.%2")
                     .arg(QLatin1String(t.Key), QLatin1String(t.Text), QLatin1String(t.Table)));
        q.SetParam(QStringLiteral("M"), iMANDAT);
        q.ExecQuery();
        while (q.Next())
            list << TContactReference{t.Kind, q.Value(0).toInt(), t.Word + QStringLiteral(": ") + q.Value(1).toString()};
        q.Close();
    }
    // This overrides the text order of the selects: campaigns 12 "Autumn" and 7 "Winter" are read
    // in that order but end up as 7, 12, because their keys decide.
    std::stable_sort(list.begin(), list.end(),
                     [](const TContactReference& a, const TContactReference& b) { return a.REFKEY() < b.REFKEY(); });
    return list;
}

QList<TContactReference> ExistingContactReferences(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                                   int iREFNUM)
{
    // The general contact has no record to read, so its fixed text is returned with the number as
    // passed.
    if (iREFTYP == ContactKind::General)
        return {{iREFTYP, iREFNUM, General()}};
    for (const TReferenceTable& t : ReferenceTables()) {
        if (iREFTYP != t.Kind)
            continue;
        const QString text = IBSQL::SelectValue(iTransaction,
                                                QStringLiteral("select A.%1 from %2 A where A.MANDAT = :M and   A.%3 = :R")
                                                    .arg(QLatin1String(t.Text), QLatin1String(t.Table),
                                                         QLatin1String(t.Key)),
                                                Params({{"M", iMANDAT}, {"R", iREFNUM}}))
                                 .toString();
        return {{iREFTYP, iREFNUM, t.Word + QStringLiteral(": ") + text}};
    }
    // The contact editor answers an empty list by clearing its topic and result boxes.
    return {};
}

QList<TContactCode> ContactTopics(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM)
{
    // T_KT00010 holds topics and results of a template in one table. ERGPAR = -1 picks the topic
    // nodes here, and ContactResults takes the rows with another parent.
    if (iREFTYP == ContactKind::Campaign)
        return ReadCodes(iTransaction,
                         QStringLiteral("select A.ERGTHE, A.ERTTXT from T_KT00010 A where A.MANDAT = :M "
                                        "and A.REFTYP = :T and A.REFNUM = :R and   A.ERGPAR = -1 order by A.ERTTXT"),
                         Params({{"M", iMANDAT}, {"T", iREFTYP}, {"R", iREFNUM}}));
    if (iREFTYP == ContactKind::General || iREFTYP == ContactKind::Project)
        return ReadCodes(iTransaction,
                         QStringLiteral("select A.ERGTHE, A.ERTTXT from T_ST00202 A where A.MANDAT = :M "
                                        "order by A.ERTTXT"),
                         Params({{"M", iMANDAT}}));
    return {};
}

QList<TContactCode> ContactResults(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                                   const QVariant& iERGTHE)
{
    if (iREFTYP == ContactKind::Campaign) {
        // A template result belongs to a topic, so without one there is nothing to ask the
        // database for.
        if (iERGTHE.isNull())
            return {};
        return ReadCodes(iTransaction,
                         QStringLiteral("select A.ERGEBN, A.ERGTXT, A.ERGTYP from T_KT00010 A where A.MANDAT = :M "
                                        "and A.REFTYP = :T and A.REFNUM = :R and A.ERGTHE = :E "
                                        "and   A.ERGPAR <> -1 order by A.ERGTXT"),
                         Params({{"M", iMANDAT}, {"T", iREFTYP}, {"R", iREFNUM}, {"E", iERGTHE}}));
    }
    // The topic plays no part here: a general or project contact gets the same results under each
    // topic. A kind outside the three also ends up here, unlike in ContactTopics.
    return ReadCodes(iTransaction,
                     QStringLiteral("select A.ERGEBN, A.ERGTXT, A.ERGTYP from T_ST00200 A where A.MANDAT = :M "
                                    "order by A.ERGTXT"),
                     Params({{"M", iMANDAT}}));
}

QList<TContactCode> ContactWays(IBTransaction* iTransaction, int iMANDAT)
{
    return ReadCodes(iTransaction,
                     QStringLiteral("select A.ERGWEG, A.ERWTXT, A.ERWICO from T_ST00201 A where A.MANDAT = :M "
                                    "order by A.ERWTXT"),
                     Params({{"M", iMANDAT}}));
}

int NextContactNumber(IBTransaction* iTransaction, int iMANDAT)
{
    // Only fetches the number; storing a row under it and committing is left to the caller.
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select KONNUM from P_KT00001N(:M)"), Params({{"M", iMANDAT}}))
        .toInt();
}

void DeleteContactRow(IBTransaction* iTransaction, int iMANDAT, int iKONNUM)
{
    // Removes the row of T_KT00001 alone. Whoever calls this for a contact that others may refer
    // to should ask ContactHasDatesOrToDos first, as the editor does.
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_KT00001 where MANDAT = :M and KONNUM = :K"),
                Params({{"M", iMANDAT}, {"K", iKONNUM}}));
    iTransaction->CommitRetaining();
}

bool ContactHasDatesOrToDos(IBTransaction* iTransaction, int iMANDAT, int iKONNUM)
{
    // RDB$DATABASE has exactly one row, so the select gives one sum: 2 appointments and 0 to-dos
    // make 2, which is above 0. Each subselect has its own parameter names, though both get the
    // same values.
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select (select count(*) from T_CL00001 where MANDAT = :M1 and REFTYP = 'KON' "
                                             "and REFNUM = :K1) + (select count(*) from T_TD00001 where MANDAT = :M2 "
                                             "and REFTYP = 'KON' and REFNUM = :K2) from RDB$DATABASE"),
                              Params({{"M1", iMANDAT}, {"K1", iKONNUM}, {"M2", iMANDAT}, {"K2", iKONNUM}}))
               .toInt()
        > 0;
}

QString ContactButtonCaption(const QString& iCaption, int iCount)
{
    // The bare caption is translated before the count is added, so one translation serves every
    // count. Zero and negative counts leave it bare.
    const QString caption = TranslateText(iCaption);
    return iCount > 0 ? caption + QStringLiteral(" (") + QString::number(iCount) + QLatin1Char(')') : caption;
}

QString ContactCountText(const QVariant& iCount)
{
    return !iCount.isNull() && iCount.toInt() >= 1 ? QString::number(iCount.toInt()) + QLatin1Char('x') : QString();
}

QString ContactReferenceWord(const QString& iREFTYP)
{
    if (iREFTYP == ContactKind::General)
        return TextGeneral;
    if (iREFTYP == ContactKind::Campaign)
        return TextMarketing;
    if (iREFTYP == ContactKind::Project)
        return TextProject;
    return {};
}

TContactMailAddress ContactMailAddress(IBTransaction* iTransaction, int iMANDAT, int iADRNUM,
                                       const QString& iPrivateFilter)
{
    // iPrivateFilter is joined directly behind the parameter :A, so it must bring its own leading
    // space and "and", or be empty.
    IBSQL q(iTransaction);
    // The private-record condition is the rights module's own text for alias A.
    q.SetSQL(QStringLiteral("select A.VORNAM, A.NACNAM, A.ELY_01, A.EMA_01, A.EMA_02, A.EMA_03, A.EMA_04 "
                            "from T_AD00001 A where A.MANDAT = :M and A.ADRNUM = :A")
             + iPrivateFilter);
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("A"), iADRNUM);
    q.ExecQuery();
    TContactMailAddress result;
    if (q.Next()) {
        result.Found = true;
        result.VORNAM = q.Value(0).toString();
        result.NACNAM = q.Value(1).toString();
        // Columns 3 to 6 are the four mail addresses in order. ChosenMailAddress gets them
        // together with the number from column 2, where a null arrives as 0.
        const QString mails[4] = {q.Value(3).toString(), q.Value(4).toString(), q.Value(5).toString(),
                                  q.Value(6).toString()};
        result.EMAADR = ChosenMailAddress(q.Value(2).toInt(), mails);
    }
    q.Close();
    return result;
}

namespace {

// These columns are read from alias A and the address columns from alias B. No name stands in both
// lists, so the column names of the result stay unique; a column added to one list must not repeat
// one of the other.
const char* const ContactListContactColumns[] = {"MANDAT", "KONNUM", "CREUSR", "REFTYP", "REFNUM", "REFTXT",
                                                 "ADRNUM", "KONDAT", "ERGEBN", "ERGWEG", "ERGTYP", "ERGTHE",
                                                 "ERGDAT", "ERGINF", "ANZTER", "ANZAUF", "BEWERT"};
const char* const ContactListAddressColumns[] = {
    "PARNUM", "HASPAR", "ANRTXT", "FIRNAM", "VORNAM", "NACNAM", "NAMTIT", "STELLE", "HAUADR", "ADA_01", "ADB_01",
    "PLZ_01", "ORT_01", "REG_01", "LNT_01", "PRI_01", "ADA_02", "ADB_02", "PLZ_02", "ORT_02", "REG_02", "LNT_02",
    "PRI_02", "TEL_01", "TEL_06", "EMA_01", "EMA_03", "KUNNUM", "LIFNUM", "ZUONUM"};

QString ContactListColumns()
{
    QStringList columns;
    for (const char* c : ContactListContactColumns)
        columns << QStringLiteral("A.") + QLatin1String(c);
    for (const char* c : ContactListAddressColumns)
        columns << QStringLiteral("B.") + QLatin1String(c);
    return columns.join(QStringLiteral(", "));
}

} // namespace

QString ContactListSelect(int iMANDAT, const QString& iFilterFragments)
{
    // The fragments stand between two complete conditions, so each has to start with its own
    // "and"; an empty text only leaves a blank line. The inner join drops contacts whose address
    // row does not exist.
    return QStringLiteral("select distinct ") + ContactListColumns()
         + QStringLiteral("\nfrom  T_KT00001 A, T_AD00001 B\nwhere A.MANDAT = ") + QString::number(iMANDAT)
         + QLatin1Char('\n') + iFilterFragments + QStringLiteral("\nand   A.MANDAT = B.MANDAT")
         + QStringLiteral("\nand   A.ADRNUM = B.ADRNUM");
}

QString ResultTemplateFilter(const QString& iMANDATFilter, const QString& iREFTYP, int iREFNUM)
{
    // A table filter takes no parameters here, so the kind is quoted into the text. Kind KAM with
    // number 12 adds: and REFTYP = 'KAM' and REFNUM = 12. iMANDATFilter must already be a complete
    // condition.
    return iMANDATFilter + QStringLiteral(" and REFTYP = ") + IBQuotedStr(iREFTYP) + QStringLiteral(" and REFNUM = ")
         + QString::number(iREFNUM);
}

int InsertResultTemplateNode(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                             int iERGTHE, int iERGEBN, int iERGPAR)
{
    // The procedure does the insert while it is being selected from, so reading its one value is
    // what creates the node.
    const int ergnum = IBSQL::SelectValue(iTransaction,
                                          QStringLiteral("select    \n  A.ERGNUM\nfrom P_KT00010A(:M, :T, :R, :E, :G, :P) A"),
                                          Params({{"M", iMANDAT},
                                                  {"T", iREFTYP},
                                                  {"R", iREFNUM},
                                                  {"E", iERGTHE},
                                                  {"G", iERGEBN},
                                                  {"P", iERGPAR}}))
                           .toInt();
    // With -1 nothing was inserted, so the caller's transaction is left as it is.
    if (ergnum != -1)
        iTransaction->CommitRetaining();
    return ergnum;
}

QString OtherActiveCampaignsSelect()
{
    // Only the text is returned; the caller has to set M and K before running it.
    return QStringLiteral("select A.KAMNUM, A.KAMTXT from T_MA00001 A where A.MANDAT = :M "
                          "and A.ISACTI = 'T' and A.KAMNUM <> :K order by A.KAMTXT");
}

void CopyResultTemplate(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iSRCNUM, int iDESNUM)
{
    // One kind serves for both source and target, so a template is copied between records of the
    // same kind only.
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_KT00010B(:M, :T, :S, :D)"),
                Params({{"M", iMANDAT}, {"T", iREFTYP}, {"S", iSRCNUM}, {"D", iDESNUM}}));
    iTransaction->CommitRetaining();
}

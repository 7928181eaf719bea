/*
 * Does the database work and the rules for address records without any window. Callers pass the
 * transaction, the tenant and the address number, and the functions keep no changing state of
 * their own. A new row is gathered as a map of column values, in which later inserts replace
 * earlier ones, then written with one statement and committed. A number conflict can be caught at
 * two points: by a query before the save, and by translating the database's unique-index error
 * when another workplace was faster. The slot functions turn a stored display choice into a column
 * name.
 */
#include "addresses/address/AD_Address.h"

#include "core/language/Global_Language.h"
#include "core/settings/Global_Settings.h"
#include "data/connection/DB_Unconfirmed.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace {

// True when another address of the tenant carries the value in the column.
bool NumberTaken(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, const QString& iColumn,
                 const QString& iValue)
{
    // An empty number does not count as taken, so this check lets several addresses go without
    // one.
    if (iValue.isEmpty())
        return false;
    // The column name is joined into the SQL text because a parameter can only stand for a value,
    // so pass only names fixed in the code. ADRNUM <> :ADRNUM leaves out the address's own row;
    // without it, saving an unchanged number would report a conflict.
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_AD00001 where MANDAT = :MANDAT and ")
                                  + iColumn + QStringLiteral(" = :VAL and ADRNUM <> :ADRNUM"),
                              {{QStringLiteral("MANDAT"), iMANDAT},
                               {QStringLiteral("VAL"), iValue},
                               {QStringLiteral("ADRNUM"), iADRNUM}})
               .toInt()
           > 0;
}

// "%s bereits vorhanden." with the translated caption of a number column.
QString NumberTakenMessage(const QString& iCaption)
{
    return TranslateFormatValue(QStringLiteral("%s bereits vorhanden."), TranslateText(iCaption));
}

// Pads the slot to two digits: TEL_ with value 3 and maximum 10 gives TEL_03, value 10 gives
// TEL_10, and 0 or 11 falls back to TEL_01.
QString SlotColumn(const QString& iPrefix, int iValue, int iMax)
{
    return iPrefix + QStringLiteral("%1").arg(AddressSlot(iValue, iMax), 2, 10, QLatin1Char('0'));
}

} // namespace

// Used both when a person is created and when the editor assigns a company, so a column added here
// is copied in both cases.
const QStringList& CompanyContactColumns()
{
    static const QStringList columns = {
        QStringLiteral("ADA_01"), QStringLiteral("ADB_01"), QStringLiteral("PLZ_01"), QStringLiteral("ORT_01"),
        QStringLiteral("REG_01"), QStringLiteral("LND_01"), QStringLiteral("LNT_01"), QStringLiteral("PRI_01"),
        QStringLiteral("TEL_01"), QStringLiteral("TEL_03"), QStringLiteral("EMA_01"), QStringLiteral("WEB_01"),
        QStringLiteral("KONZER"), QStringLiteral("GESBER"), QStringLiteral("KATEGO"), QStringLiteral("GEBIET"),
        QStringLiteral("BETREU"), QStringLiteral("BRANCH"), QStringLiteral("STATUS"), QStringLiteral("PRUEFU")};
    return columns;
}

QVariantMap ReadAddressColumns(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, const QStringList& iColumns)
{
    // The column names are the program's own, never typed by a user.
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select ") + iColumns.join(QStringLiteral(", "))
             + QStringLiteral(" from T_AD00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM"));
    q.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    q.SetParam(QStringLiteral("ADRNUM"), iADRNUM);
    q.ExecQuery();
    QVariantMap values;
    // Values are matched to names by their position in the select list. Without a row the map
    // stays empty, which AssignParentCompany takes as the sign that the company is gone.
    if (q.Next())
        for (int i = 0; i < iColumns.size(); ++i)
            values.insert(iColumns.at(i), q.Value(i));
    q.Close();
    return values;
}

int NewADRNUM(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select ADRNUM from P_AD00001N(:MANDAT)"),
                              {{QStringLiteral("MANDAT"), iMANDAT}})
        .toInt();
}

int InsertNewAddressRow(IBTransaction* iTransaction, int iMANDAT, int iPARNUM, const QString& iUser,
                        const TAddressPresets& iPresets, bool iUnconfirmed)
{
    QVariantMap values;
    values.insert(QStringLiteral("MANDAT"), iMANDAT);
    values.insert(QStringLiteral("PARNUM"), iPARNUM);
    // Inserting a whole map replaces the values of keys already present. The company's data goes
    // in before the defaults and presets, so those win over it where both set a column.
    if (iPARNUM != -1)
        values.insert(ReadAddressColumns(iTransaction, iMANDAT, iPARNUM,
                                         QStringList{QStringLiteral("FIRNAM")} + CompanyContactColumns()));
    const int adrnum = NewADRNUM(iTransaction, iMANDAT);
    values.insert(QStringLiteral("ADRNUM"), adrnum);
    values.insert(QStringLiteral("SYSUSR"), iUser);
    values.insert(QStringLiteral("SYSDAT"), QDateTime::currentDateTime());
    values.insert(QStringLiteral("PRIVAT"), QStringLiteral("F"));
    values.insert(QStringLiteral("BEWERT"), 0);
    values.insert(QStringLiteral("HAUADR"), SettingAddressType);
    values.insert(QStringLiteral("ALY_01"), SettingAddressType);
    values.insert(QStringLiteral("TLY_01"), SettingAddressFon1);
    values.insert(QStringLiteral("TLY_02"), SettingAddressFon2);
    values.insert(QStringLiteral("TLY_03"), SettingAddressFon3);
    values.insert(QStringLiteral("TLY_04"), SettingAddressFon4);
    values.insert(QStringLiteral("ELY_01"), SettingAddressMail1);
    values.insert(QStringLiteral("WLY_01"), 1);
    // An empty preset is skipped, since it would overwrite a value just taken over from the
    // company, such as its TEL_01.
    if (!iPresets.NACNAM.isEmpty())
        values.insert(QStringLiteral("NACNAM"), iPresets.NACNAM);
    if (!iPresets.TEL_01.isEmpty())
        values.insert(QStringLiteral("TEL_01"), iPresets.TEL_01);
    if (!iPresets.EMA_01.isEmpty())
        values.insert(QStringLiteral("EMA_01"), iPresets.EMA_01);

    // One list of names builds both halves of the statement, so each column meets the parameter of
    // its own name: MANDAT and PARNUM give "(MANDAT, PARNUM) values (:MANDAT, :PARNUM)".
    const QStringList columns = values.keys();
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_AD00001 (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") values (:") + columns.join(QStringLiteral(", :")) + QStringLiteral(")"),
                values);
    // The mark has to be set before the commit, so that the row and its mark become permanent
    // together.
    if (iUnconfirmed)
        MarkUnconfirmed(iTransaction, QStringLiteral("T_AD00001"), QStringLiteral("ADRNUM"), iMANDAT, adrnum);
    iTransaction->CommitRetaining();
    return adrnum;
}

// Reports one conflict at a time: if both numbers are taken, only the customer number is named.
QString CheckAddressNumbers(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, const QString& iKUNNUM,
                            const QString& iLIFNUM)
{
    if (NumberTaken(iTransaction, iMANDAT, iADRNUM, QStringLiteral("KUNNUM"), iKUNNUM))
        return NumberTakenMessage(QStringLiteral("Kundennummer"));
    if (NumberTaken(iTransaction, iMANDAT, iADRNUM, QStringLiteral("LIFNUM"), iLIFNUM))
        return NumberTakenMessage(QStringLiteral("Lieferantennummer"));
    return QString();
}

// Recognises the number by the index name in the error text. A unique violation of some other
// index gives an empty text, like an error of another kind.
QString AddressNumberTakenMessage(const EIBError& iError)
{
    // The unique indexes of the delivered database on the two numbers.
    if (!iError.IsUniqueViolation())
        return QString();
    if (iError.Message().contains(QLatin1String("I_AD00001D")))
        return NumberTakenMessage(QStringLiteral("Kundennummer"));
    if (iError.Message().contains(QLatin1String("I_AD00001E")))
        return NumberTakenMessage(QStringLiteral("Lieferantennummer"));
    return QString();
}

bool AddressExists(IBTransaction* iTransaction, int iMANDAT, int iADRNUM)
{
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_AD00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM"),
                              {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("ADRNUM"), iADRNUM}})
               .toInt()
           > 0;
}

int AddressSlot(int iValue, int iMax)
{
    return iValue >= 1 && iValue <= iMax ? iValue : 1;
}

QString TelephoneSlotColumn(int iTLY)
{
    return SlotColumn(QStringLiteral("TEL_"), iTLY, 10);
}

QString EmailSlotColumn(int iELY)
{
    return SlotColumn(QStringLiteral("EMA_"), iELY, 4);
}

QString WebSlotColumn(int iWLY)
{
    return SlotColumn(QStringLiteral("WEB_"), iWLY, 2);
}

// Month before day, each with two digits, makes text order equal calendar order: 5 March gives
// 03/05 and sorts before 12 November, 11/12.
QString CalcGEBTAG(const QDate& iGEBTAG)
{
    return iGEBTAG.isValid() ? iGEBTAG.toString(QStringLiteral("MM/dd")) : QString();
}

/*
 * Finds the address records of the current tenant that carry a given e-mail address and puts
 * together name and salutation texts for the first of them. The address text is normalised, one
 * query collects the matches, and a second one fetches the salutation texts. Both queries run in
 * the transaction of MainConnector. The variant with reference parameters only hands out the
 * fields of the struct result.
 */
#include "mail/store/EM_AddressLookup.h"

#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBSQL.h"

QString PrepareLookupAddress(const QString& iEMAADR)
{
    // The address goes to the database as a parameter: an apostrophe, which
    // addresses may hold, stays.
    QString address = iEMAADR.toUpper().trimmed();
    const qsizetype lt = address.lastIndexOf(QLatin1Char('<'));
    const qsizetype gt = address.lastIndexOf(QLatin1Char('>'));
    if (lt >= 0 && gt > lt + 2)
        address = address.mid(lt + 1, gt - lt - 1).trimmed();
    return address;
}

TAddressByMail GetADRNUMfromEMAADR(const QString& iEMAADR)
{
    TAddressByMail r;
    const QString address = PrepareLookupAddress(iEMAADR);
    // Without a transaction the result keeps its defaults: ADRCNT 0, ADRNUM -1 and empty texts,
    // the same as for no match.
    if (!MainConnector.Transaction)
        return r;
    IBSQL q(MainConnector.Transaction);
    // The four fields are tested within one row, so an address holding the text in two of them
    // counts once. The sort order makes the lowest ADRNUM the first match.
    q.SetSQL(QStringLiteral("select A.ADRNUM, A.ANREDE, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT"
                            " from T_AD00001 A"
                            " where A.MANDAT = :MANDAT"
                            " and (trim(upper(A.EMA_01)) = :EMAADR"
                            "   or trim(upper(A.EMA_02)) = :EMAADR"
                            "   or trim(upper(A.EMA_03)) = :EMAADR"
                            "   or trim(upper(A.EMA_04)) = :EMAADR)"
                            " order by A.ADRNUM"));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("EMAADR"), address);
    q.ExecQuery();
    QStringList numbers;
    QVariant salutation;
    while (q.Next()) {
        numbers << QString::number(q.Value(0).toInt());
        // Further matches only add their number: 12 and 40 give ADRCNT 2, ADRARR "12, 40" and the
        // names of 12.
        if (numbers.size() > 1)
            continue;
        r.ADRNUM = q.Value(0).toInt();
        salutation = q.Value(1);
        r.ANRTXT = q.Value(2).toString();
        r.FIRNAM = q.Value(3).toString();
        r.VORNAM = q.Value(4).toString();
        r.NACNAM = q.Value(5).toString();
        r.NAMTIT = q.Value(6).toString();
    }
    q.Close();
    if (numbers.isEmpty())
        return r;
    r.ADRCNT = int(numbers.size());
    r.ADRARR = numbers.join(QStringLiteral(", "));
    // An empty VORNAM would leave two blanks between title and surname.
    r.NAM_01 = RemoveDoubleSpaces(r.NAMTIT + QLatin1Char(' ') + r.VORNAM + QLatin1Char(' ') + r.NACNAM);
    r.NAM_02 = RemoveDoubleSpaces(r.VORNAM + QLatin1Char(' ') + r.NACNAM);
    r.NAM_03 = RemoveDoubleSpaces(r.NAMTIT + QLatin1Char(' ') + r.NACNAM);
    // Kept as a QVariant so that a missing salutation differs from 0; without one the ANF texts
    // stay empty.
    if (!salutation.isNull()) {
        IBSQL s(MainConnector.Transaction);
        s.SetSQL(QStringLiteral("select ANF_01, ANF_02, ANF_03, ANF_04 from T_ST00100"
                                " where MANDAT = :MANDAT and ANREDE = :ANREDE"));
        s.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
        s.SetParam(QStringLiteral("ANREDE"), salutation);
        s.ExecQuery();
        if (s.Next()) {
            r.ANF_01 = s.Value(0).toString();
            r.ANF_02 = s.Value(1).toString();
            r.ANF_03 = s.Value(2).toString();
            r.ANF_04 = s.Value(3).toString();
        }
        s.Close();
    }
    return r;
}

// Overwrites every output, also when nothing matches.
void GetADRNUMfromEMAADR(const QString& iEMAADR, int& iADRCNT, QString& iADRARR, int& iADRNUM, QString& iANRTXT,
                         QString& iANF_01, QString& iANF_02, QString& iANF_03, QString& iANF_04, QString& iFIRNAM,
                         QString& iVORNAM, QString& iNACNAM, QString& iNAMTIT, QString& iNAM_01, QString& iNAM_02,
                         QString& iNAM_03)
{
    const TAddressByMail r = GetADRNUMfromEMAADR(iEMAADR);
    iADRCNT = r.ADRCNT;
    iADRARR = r.ADRARR;
    iADRNUM = r.ADRNUM;
    iANRTXT = r.ANRTXT;
    iANF_01 = r.ANF_01;
    iANF_02 = r.ANF_02;
    iANF_03 = r.ANF_03;
    iANF_04 = r.ANF_04;
    iFIRNAM = r.FIRNAM;
    iVORNAM = r.VORNAM;
    iNACNAM = r.NACNAM;
    iNAMTIT = r.NAMTIT;
    iNAM_01 = r.NAM_01;
    iNAM_02 = r.NAM_02;
    iNAM_03 = r.NAM_03;
}

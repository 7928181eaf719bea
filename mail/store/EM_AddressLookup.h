#pragma once
// Looking up the addresses of the current tenant by an e-mail address.
#include <QString>

struct TAddressByMail {
    int ADRCNT = 0;       // number of matching addresses
    QString ADRARR;       // their ADRNUM joined by ", "
    int ADRNUM = -1;      // the first match
    QString ANRTXT, ANF_01, ANF_02, ANF_03, ANF_04;
    QString FIRNAM, VORNAM, NACNAM, NAMTIT;
    QString NAM_01, NAM_02, NAM_03;
};

// The address text prepared for the look-up: upper case, trimmed; of "Name <address>" the address alone.
QString PrepareLookupAddress(const QString& iEMAADR);

// Finds the addresses of CurrentMANDAT whose e-mail fields EMA_01 .. EMA_04
// equal the address (case and surrounding blanks ignored); the address goes
// to the database as a parameter.
void GetADRNUMfromEMAADR(const QString& iEMAADR, int& iADRCNT, QString& iADRARR, int& iADRNUM,
                         QString& iANRTXT, QString& iANF_01, QString& iANF_02, QString& iANF_03,
                         QString& iANF_04, QString& iFIRNAM, QString& iVORNAM, QString& iNACNAM,
                         QString& iNAMTIT, QString& iNAM_01, QString& iNAM_02, QString& iNAM_03);
TAddressByMail GetADRNUMfromEMAADR(const QString& iEMAADR);

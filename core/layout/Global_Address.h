#pragma once
// Display texts made from the columns of an address: the short name, the
// person name in the user's name layout (NameLayouts), the postal address on
// one line or several, the address block for the clipboard from the user's
// template, and the caption and text of the record a typed reference
// (REFTYP, REFNUM) points to.
#include <QString>
#include <QStringList>

#include <array>

class TDataSet;

// The values of one address that the address block can show.
struct TAddressData {
    QString SalutationText;   // ANRTXT
    QString Company;          // FIRNAM
    QString FirstName;        // VORNAM
    QString LastName;         // NACNAM
    QString Title;            // NAMTIT
    QString Street;           // ADA_01 / ADA_02
    QString Addition;         // ADB_01 / ADB_02
    QString Postcode;         // PLZ_01 / PLZ_02
    QString City;             // ORT_01 / ORT_02
    QString Region;           // REG_01 / REG_02
    QString Country;          // LNT_01 / LNT_02
    QString Position;         // STELLE
    QString Department;       // ABTTXT
    QString BusinessPhone;    // TEL_01
    QString BusinessFax;      // TEL_03
    QString BusinessMobile;   // TEL_04
    QString PrivatePhone;     // TEL_06
    QString PrivateFax;       // TEL_08
    QString PrivateMobile;    // TEL_09
    QString BusinessMail;     // EMA_01
    QString PrivateMail;      // EMA_03
    QString CustomerNumber;   // KUNNUM
    QString SupplierNumber;   // LIFNUM
    QString AssignmentNumber; // ZUONUM
    QString SalutationCode;   // ANREDE
};

// The placeholders of the address block ("<<" + translated name + ">>"), in
// the order they are filled in; "Datum" (today) is the last.
const QStringList& AddressPlaceholders();
// The values of the last address put on the clipboard, one per placeholder
// of AddressPlaceholders except "Datum", in the same order; the document
// maker fills its templates from them.
extern std::array<QString, 31> LastAddressValues;
// The value of LastAddressValues for a placeholder's (German) name; empty for
// any other name.
QString LastAddressValue(const QString& iPlaceholder);

// The short display name: salutation, title, first and last name with the
// company in parentheses behind them; without first and last name the
// salutation and the company.
QString CalcAddressName(const QString& iSalutation, const QString& iCompany, const QString& iFirstName,
                        const QString& iLastName, const QString& iTitle);
// The person name by NameLayouts; "<Firma>" (translated) for a company
// without first and last name, "--" when the company is empty too.
QString CalcPersonName(const QString& iSalutation, const QString& iCompany, const QString& iFirstName,
                       const QString& iLastName, const QString& iTitle);
// The recipient text of an address: first and last name (without quotes,
// angle brackets, dots, commas and semicolons) and the address in angle
// brackets; the bare address without a name; empty without an address.
QString CalcMailAddressWithName(const QString& iEMAADR, const QString& iVORNAM, const QString& iNACNAM);
// Street and addition, postcode and city, country (the region is not
// shown), the non-empty ones joined by ", " (mode 0) or by line breaks
// "\r\n" (mode 1).
QString CalcAddressText(const QString& iStreet, const QString& iAddition, const QString& iPostcode,
                        const QString& iCity, const QString& iRegion, const QString& iCountry, int iMode);

// The stored form of the address template (SettingAddressClipFormat) from
// the text the user edits, and back: in the stored form, which is one line,
// every carriage return is written "#13" and every line feed "#10". A "#"
// of the text in front of "13", "10" or "35" is written "#35", so that a
// "#13" the user types stays text and never becomes a line break; every
// other "#" is written as it is. Reading takes "#13", "#10" and "#35" from
// left to right; a "#" followed by anything else stays.
QString ClipFormatFromText(const QString& iText);
QString ClipFormatToText(const QString& iFormat);

// The address block of the template (SettingAddressClipFormat: one line in
// which "#13#10" stands for a line break, read by ClipFormatToText; a template of nothing but blanks
// and line breaks gives the standard block). The line breaks are made before
// the values are put in, so that a value never breaks a line. The letter
// salutations come from the salutation table (T_ST00100: ANREDE, ANF_01 ..
// ANF_04), which stays on its record. ioValues receives the values put in.
QString BuildAddressBlock(const QString& iTemplate, bool iDeleteEmpty, const TAddressData& iAddress,
                          TDataSet* iSalutationTable, std::array<QString, 31>* ioValues = nullptr);
// BuildAddressBlock put on the clipboard as plain text; sets LastAddressValues.
void CopyAddressToClipboard(const QString& iTemplate, bool iDeleteEmpty, const TAddressData& iAddress,
                            TDataSet* iSalutationTable);

// The caption and text of the record of the current tenant that a typed
// reference points to ("ADR", "PRJ", "KAM", "INT", "ART", "FAK"); "Bezug"
// and "--" when the kind is another, the record or its table does not exist,
// or no database is connected. Other database errors reach the caller.
void GetReferenceText(const QString& iREFTYP, int iNumber, QString& oCaption, QString& oText);

/*
 * Translates between an address row, held as a map from column name to value, and a contact, in
 * both directions. Two tables drive the work: plain text columns, and code columns whose text must
 * first be looked up. TAddressCodes::Load has to run before ContactToAddress, or no text finds its
 * code; AddressReadColumns names the columns that AddressToContact needs. Categories travel either
 * as one code or as a string of 0 and 1 per option, and iAttribute switches the code path off.
 */
#include "sync/exchange/EX_AddressMapping.h"

#include "core/util/Global_Functions.h"
#include "platform/ib/IBSQL.h"

#include <QDateTime>

namespace Exchange {

using Pim::TPimContact;

namespace {

// A text column of the address and its contact field, with the cut of the
// contact side.
struct TTextField {
    const char* Column;
    QString TPimContact::*Field;
    // Length in characters, applied only when a contact is written to the address; the way back
    // copies the whole text.
    int Cut;
};

// One entry here serves the column list and both directions, so a field added to the table is
// read, written and filled without further code.
const QList<TTextField>& TextFields()
{
    static const QList<TTextField> fields = {
        {"VORNAM", &TPimContact::FirstName, 50},
        {"NACNAM", &TPimContact::LastName, 50},
        {"ADA_01", &TPimContact::BusinessAddressStreet, 100},
        {"PLZ_01", &TPimContact::BusinessAddressPostalCode, 20},
        {"ORT_01", &TPimContact::BusinessAddressCity, 50},
        {"REG_01", &TPimContact::BusinessAddressState, 50},
        {"ADA_02", &TPimContact::HomeAddressStreet, 100},
        {"PLZ_02", &TPimContact::HomeAddressPostalCode, 20},
        {"ORT_02", &TPimContact::HomeAddressCity, 50},
        {"REG_02", &TPimContact::HomeAddressState, 50},
        {"TEL_01", &TPimContact::BusinessTelephoneNumber, 30},
        {"TEL_02", &TPimContact::Business2TelephoneNumber, 30},
        {"TEL_03", &TPimContact::BusinessFaxNumber, 30},
        {"TEL_04", &TPimContact::MobileTelephoneNumber, 30},
        {"TEL_06", &TPimContact::HomeTelephoneNumber, 30},
        {"TEL_07", &TPimContact::Home2TelephoneNumber, 30},
        {"TEL_08", &TPimContact::HomeFaxNumber, 30},
        {"TEL_09", &TPimContact::CarTelephoneNumber, 30},
        {"EMA_01", &TPimContact::Email1Address, 100},
        {"EMA_02", &TPimContact::Email2Address, 100},
        {"EMA_03", &TPimContact::Email3Address, 100},
        {"WEB_01", &TPimContact::BusinessHomePage, 200},
        {"WEB_02", &TPimContact::PersonalHomePage, 200},
        {"NAMPAR", &TPimContact::Spouse, 80},
        {"HOB_01", &TPimContact::Hobby, 30},
    };
    return fields;
}

// A code column, its text column beside it in the address, its contact
// field and the cut of the contact side.
struct TCodeField {
    const char* Column;
    // Used for reading only: ContactToAddress writes the code and leaves this column out of its
    // map.
    const char* TextColumn;
    QString TPimContact::*Field;
    int Cut;
    TCodeTexts TAddressCodes::*Table;
};

// Both country columns look up their codes in the same Countries table.
const QList<TCodeField>& CodeFields()
{
    static const QList<TCodeField> fields = {
        {"ANREDE", "ANRTXT", &TPimContact::Title, 20, &TAddressCodes::Salutations},
        {"LND_01", "LNT_01", &TPimContact::BusinessAddressCountry, 50, &TAddressCodes::Countries},
        {"LND_02", "LNT_02", &TPimContact::HomeAddressCountry, 50, &TAddressCodes::Countries},
        {"ABTEIL", "ABTTXT", &TPimContact::Department, 50, &TAddressCodes::Departments},
        {"POSITI", "POSTXT", &TPimContact::JobTitle, 50, &TAddressCodes::Positions},
    };
    return fields;
}

// An empty text becomes a null value, so that an emptied contact field is written as null and not
// as an empty string.
QVariant TextValue(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Fills the lookup from text to code for one tenant. Old entries are cleared first, so loading
// again is possible. Empty texts are skipped, and of equal texts the lowest code wins because the
// rows come in code order: with codes 3 and 7 both named "Partner", the lookup gives 3.
void LoadCodes(IBTransaction* tr, int mandat, const QString& table, const QString& code, const QString& text,
               TCodeTexts& out)
{
    out.Codes.clear();
    IBSQL q(tr);
    // Identifiers of the program's own tables; the tenant as a parameter.
    q.SetSQL(QStringLiteral("select %1, %2 from %3 where MANDAT = :MANDAT order by %1").arg(code, text, table));
    q.SetParam(QStringLiteral("MANDAT"), mandat);
    q.ExecQuery();
    while (q.Next()) {
        const QString t = q.Value(1).toString();
        if (!t.isEmpty() && !out.Codes.contains(t))
            out.Codes.insert(t, q.Value(0).toInt());
    }
    q.Close();
}

} // namespace

// Matches the text exactly, including its case. An unknown text gives an invalid value, which
// callers can tell from code 0.
QVariant TCodeTexts::Code(const QString& iText) const
{
    const auto it = Codes.constFind(iText);
    return it == Codes.cend() ? QVariant() : QVariant(it.value());
}

void TAddressCodes::Load(IBTransaction* iTransaction, int iMANDAT)
{
    LoadCodes(iTransaction, iMANDAT, QStringLiteral("T_ST00100"), QStringLiteral("ANREDE"), QStringLiteral("ANRTXT"),
              Salutations);
    LoadCodes(iTransaction, iMANDAT, QStringLiteral("T_ST00102"), QStringLiteral("LNDNUM"), QStringLiteral("LNDTXT"),
              Countries);
    LoadCodes(iTransaction, iMANDAT, QStringLiteral("T_ST00108"), QStringLiteral("ABTEIL"), QStringLiteral("ABTTXT"),
              Departments);
    LoadCodes(iTransaction, iMANDAT, QStringLiteral("T_ST00109"), QStringLiteral("POSITI"), QStringLiteral("POSTXT"),
              Positions);
    LoadCodes(iTransaction, iMANDAT, QStringLiteral("T_ST00101"), QStringLiteral("KATEGO"), QStringLiteral("KATTXT"),
              Categories);
}

// Built once, at the first call. A column that AddressToContact reads must be listed here, since a
// value missing from its map is read as an empty text.
const QStringList& AddressReadColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("ADRNUM"), QStringLiteral("PARNUM"), QStringLiteral("SYSDAT"),
                      QStringLiteral("PRIVAT"), QStringLiteral("FIRNAM"), QStringLiteral("NOTICE"),
                      QStringLiteral("GEBTAG"), QStringLiteral("KATEGO"), QStringLiteral("KATTXT"),
                      QStringLiteral("NAMTIT")};
        for (const TTextField& f : TextFields())
            c << QString::fromLatin1(f.Column);
        for (const TCodeField& f : CodeFields())
            c << QString::fromLatin1(f.Column) << QString::fromLatin1(f.TextColumn);
        return c;
    }();
    return columns;
}

// Splits a category text at the semicolons. The blank after a semicolon is removed first, so
// "Kunde; Partner" gives "Kunde" and "Partner"; each item is cut to 50 characters.
QStringList CategoryItems(const QString& iCategories)
{
    QString text = iCategories;
    text.replace(QStringLiteral("; "), QStringLiteral(";"));
    QStringList items;
    SplitStringSkipEmpty(text, QLatin1Char(';'), items);
    for (QString& item : items)
        item = item.left(50);
    return items;
}

// The address holds one category code, so the first item with a known code decides. With "VIP;
// Kunde" and only "Kunde" in the table, the code of "Kunde" is returned; without a match the value
// is invalid.
QVariant CategoryCode(const QString& iCategories, const TCodeTexts& iCategoryTable)
{
    for (const QString& item : CategoryItems(iCategories)) {
        const QVariant code = iCategoryTable.Code(item);
        if (code.isValid())
            return code;
    }
    return {};
}

// Writes one digit per option, in the order of the options and ignoring case. With the options
// Kunde, Partner, Presse the text "partner; VIP" gives "010"; VIP has no option and is dropped.
QString CategoriesToAttribute(const QString& iCategories, const QList<TAttributeOption>& iOptions)
{
    QSet<QString> items;
    for (const QString& item : CategoryItems(iCategories))
        items.insert(item.toUpper());
    QString value;
    for (const TAttributeOption& option : iOptions)
        value += items.contains(option.FLDTXT.trimmed().toUpper()) ? QLatin1Char('1') : QLatin1Char('0');
    return value;
}

// Reverse of CategoriesToAttribute, by position, so the options must come in the same order: "101"
// with Kunde, Partner, Presse gives "Kunde; Presse". The shorter of value and options ends the
// loop, and any character but 1 counts as not set.
QString AttributeToCategories(const QString& iValue, const QList<TAttributeOption>& iOptions)
{
    QStringList names;
    for (int i = 0; i < iValue.size() && i < iOptions.size(); ++i)
        if (iValue.at(i) == QLatin1Char('1'))
            names << iOptions.at(i).FLDTXT;
    return names.join(QStringLiteral("; "));
}

// Builds the column values for the address. A null value and a missing key differ: null stands for
// an empty field, while a missing key means that this contact says nothing about the column, as
// with FIRNAM when iWriteCompany is false.
QVariantMap ContactToAddress(const TPimContact& iContact, int iSensitivity, const QDateTime& iModified,
                             bool iWriteCompany, bool iAttribute, const TAddressCodes& iCodes)
{
    QVariantMap v;
    v.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
    v.insert(QStringLiteral("SYSDAT"), iModified.toLocalTime());
    v.insert(QStringLiteral("SYSUTC"), iModified.toUTC());
    if (iWriteCompany)
        v.insert(QStringLiteral("FIRNAM"), TextValue(iContact.CompanyName.left(100)));
    // The text is cut before the lookup, so the cut text is what has to equal an entry. An unknown
    // or empty text puts an invalid value into the code column.
    for (const TCodeField& f : CodeFields())
        v.insert(QString::fromLatin1(f.Column), (iCodes.*f.Table).Code((iContact.*f.Field).left(f.Cut)));
    for (const TTextField& f : TextFields())
        v.insert(QString::fromLatin1(f.Column), TextValue((iContact.*f.Field).left(f.Cut)));
    v.insert(QStringLiteral("PRI_01"), QStringLiteral("F"));
    v.insert(QStringLiteral("PRI_02"), QStringLiteral("F"));
    v.insert(QStringLiteral("NOTICE"), TextValue(iContact.Body));
    // Outlook's "no date" lies after the year 3000.
    v.insert(QStringLiteral("GEBTAG"),
             iContact.Birthday.isValid() && iContact.Birthday.year() <= 3000 ? QVariant(iContact.Birthday) : QVariant());
    // Only the private level gives "T"; any other sensitivity becomes "F" and returns as normal.
    v.insert(QStringLiteral("PRIVAT"), iSensitivity == Pim::SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F"));
    // No categories at all clear the code. Categories without a known code leave KATEGO out of the
    // map, so the result does not replace a code with null merely because the names are unknown.
    if (!iAttribute) {
        if (iContact.Categories.trimmed().isEmpty())
            v.insert(QStringLiteral("KATEGO"), QVariant());
        else if (const QVariant code = CategoryCode(iContact.Categories, iCodes.Categories); code.isValid())
            v.insert(QStringLiteral("KATEGO"), code);
    }
    return v;
}

// Changes an existing contact in place. Most fields are overwritten even by an empty text; the
// title, the birthday and, with iAttribute, the categories can keep what the contact had.
void AddressToContact(const QVariantMap& iAddress, TPimContact& ioContact, int& oSensitivity, bool iAttribute)
{
    const auto text = [&iAddress](const char* column) { return iAddress.value(QString::fromLatin1(column)).toString(); };
    ioContact.CompanyName = text("FIRNAM");
    for (const TTextField& f : TextFields())
        ioContact.*f.Field = text(f.Column);
    for (const TCodeField& f : CodeFields()) {
        // The salutation only when the address has one; the others always.
        if (QLatin1String(f.Column) == QLatin1String("ANREDE") && text(f.TextColumn).isEmpty())
            continue;
        ioContact.*f.Field = text(f.TextColumn);
    }
    // The note may be rich text in the address, while the contact body takes plain text.
    ioContact.Body = RichTextToPlainText(text("NOTICE"));
    const QDate birthday = iAddress.value(QStringLiteral("GEBTAG")).toDate();
    // A null or unreadable date leaves the contact's birthday untouched.
    if (birthday.isValid())
        ioContact.Birthday = birthday;
    oSensitivity = text("PRIVAT") == QLatin1String("T") ? Pim::SensitivityPrivate : Pim::SensitivityNormal;
    // Here the text of the single category code replaces the whole category list of the contact.
    if (!iAttribute)
        ioContact.Categories = text("KATTXT");
}

} // namespace Exchange

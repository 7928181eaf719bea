#pragma once

// Reading a vCard file (versions 2.1, 3.0 and 4.0) into the parts the address
// import and the groupware exchange use, and writing those parts into an
// address row. The card's text is written by EX_VCardWriter.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTransaction;
class TDataSet;

namespace Addresses {

// One postal address of a card; Types holds its attributes in lower case
// ("home", "work", "postal", ...).
struct TVCardAddress {
    QStringList Types;
    QString POBox, Extended, Street, Locality, Region, PostalCode, Country;
};

// One telephone number with its attributes in lower case ("work", "home",
// "fax", "cell", "car", "voice", ...).
struct TVCardPhone {
    QStringList Types;
    QString Number;
};

struct TVCard {
    QString Version;
    QString FirstName, LastName, Prefix;
    QString Organisation, Title, Role;
    QString Comments;
    QDate Birthday; // null when the card has none or one without a year
    QList<TVCardAddress> Addresses;
    QList<TVCardPhone> Phones;
    QStringList Emails;
    QList<QStringList> EmailTypes; // the attributes of Emails, by position ("work", "home", "internet", ...)
    QStringList Urls;
    QList<QStringList> UrlTypes; // the attributes of Urls, by position
    QString Department;          // ORG's second part
    QStringList Categories;
    QString Class;               // CLASS ("PRIVATE", ...)
    QString Spouse, Hobby;       // X-SPOUSE, X-HOBBY
    QString Uid, Revision;       // UID, REV as they stand
};

// The first card of a file's text. Lines may be folded (a following line that
// starts with a space or tab) and, in version 2.1, quoted-printable with soft
// line breaks; parameters come as TYPE lists, bare 2.1 attributes, quoted
// values; a property's CHARSET decides for its quoted-printable bytes (without
// one: UTF-8 when valid, else Windows-1252). Throws std::runtime_error for a
// text that is no card (no BEGIN:VCARD, no END:VCARD, a line without a
// property).
TVCard ParseVCard(const QString& iText);

// The logical lines of a card's text as ParseVCard reads them: folded lines
// and quoted-printable soft line breaks joined.
QStringList VCardLogicalLines(const QString& iText);

// The first card of a file: its bytes read by their byte-order mark (UTF-8,
// UTF-16, UTF-32), without one as UTF-8 when valid, else Windows-1252;
// oCards: how many cards the file holds. Throws std::runtime_error when the
// file cannot be read or is no card.
TVCard ReadVCardFile(const QString& iFileName, int* oCards = nullptr);

// The column a telephone number of these attributes goes to ("TEL_03" for a
// fax, "TEL_01" work, "TEL_04" cellular, "TEL_05" car, "TEL_06" home), empty
// when none fits (a number with only "voice").
QString VCardPhoneColumn(const QStringList& iTypes);

// One value the card gives an address column, in the order of writing (a
// later value of a column overwrites an earlier one). ByCodeText: the value
// is the text of a code (nation, position, salutation), to be found in the
// tenant's code table.
struct TVCardColumn {
    QString Column;
    QVariant Value;
    bool ByCodeText = false;
};
QList<TVCardColumn> VCardColumns(const TVCard& iCard);

// Writes the card into the address row of iAddress (in edit or insert
// state): addresses, birthday, organisation, title, role, comments, e-mail
// addresses, names, prefix, numbers, web addresses; blank values are left
// out, texts cut to their columns. The codes of nation, position and
// salutation are found by their exact text in the tenant's code tables.
void ApplyVCard(const TVCard& iCard, TDataSet* iAddress, IBTransaction* iTransaction, int iMANDAT);

} // namespace Addresses

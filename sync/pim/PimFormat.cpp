/*
 * Translates items to vCard and iCalendar text and back. ItemFromText looks at the start of the
 * text and hands it to the card or the calendar reader; ItemToText first writes a fresh text from
 * the item's values alone and then, when the item still has the Source it was read from, merges
 * the two so that lines the item has no field for survive. The merging relies on reader and writer
 * agreeing on which line belongs to which field: AssignSlots decides that for cards, the property
 * lists and the original times of occurrences for calendars. Appointment times are held as
 * wall-clock times of the zone PimTimeZone names, time stamps in UTC.
 */
#include "sync/pim/PimFormat.h"

#include "addresses/address/EX_VCardReader.h"
#include "addresses/address/EX_VCardWriter.h"
#include "core/language/Global_Language.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <libical/ical.h>

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>

namespace Pim {

namespace {

using namespace Addresses;

// The quotes make Z a literal letter. The text holds whole seconds only, so milliseconds are lost
// on the way through a card. An invalid time gives an empty text.
QString RevisionText(const QDateTime& t)
{
    return t.isValid() ? t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")) : QString();
}

QDateTime ParseRevision(QString v)
{
    // Taking out the dashes and colons brings the long and the short form together:
    // "2024-05-01T10:20:30Z" and "20240501T102030Z" both start with the 15 characters
    // "20240501T102030".
    v = v.trimmed();
    v.remove(QLatin1Char('-'));
    v.remove(QLatin1Char(':'));
    QDateTime t = QDateTime::fromString(v.left(15), QStringLiteral("yyyyMMddTHHmmss"));
    if (!t.isValid()) {
        // A revision that is only a date counts as midnight UTC of that day. Anything else gives
        // an invalid time, which stands for no known change.
        const QDate d = QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            return {};
        t = QDateTime(d, QTime(0, 0));
    }
    // Relabels the parsed fields as UTC without moving them; a conversion here would shift them by
    // the machine's own offset.
    t.setTimeSpec(Qt::UTC);
    return t;
}

// ----- contacts

bool HasAny(std::initializer_list<QString> parts)
{
    for (const QString& p : parts)
        if (!p.isEmpty())
            return true;
    return false;
}

// Builds a card from the contact's values alone. The order of the lines matters: AssignSlots tells
// a first business number from a second one only by which comes first, so what is appended here
// must come back into the same fields.
QByteArray ContactToText(const TPimItem& item, const QString& uid)
{
    const TPimContact& c = item.Contact();
    TVCard card;
    card.Uid = uid;
    card.Revision = RevisionText(item.LastModificationTime);
    card.Prefix = c.Title;
    card.FirstName = c.FirstName;
    card.LastName = c.LastName;
    card.Organisation = c.CompanyName;
    card.Department = c.Department;
    card.Title = c.JobTitle;
    // An address with no part filled in is left out entirely, so it does not come back as an empty
    // line and, in MergeCard, the old card's line for it goes.
    if (HasAny({c.BusinessAddressStreet, c.BusinessAddressCity, c.BusinessAddressState, c.BusinessAddressPostalCode,
                c.BusinessAddressCountry}))
        card.Addresses.append({{QStringLiteral("work")}, {}, {}, c.BusinessAddressStreet, c.BusinessAddressCity,
                               c.BusinessAddressState, c.BusinessAddressPostalCode, c.BusinessAddressCountry});
    if (HasAny({c.HomeAddressStreet, c.HomeAddressCity, c.HomeAddressState, c.HomeAddressPostalCode,
                c.HomeAddressCountry}))
        card.Addresses.append({{QStringLiteral("home")}, {}, {}, c.HomeAddressStreet, c.HomeAddressCity,
                               c.HomeAddressState, c.HomeAddressPostalCode, c.HomeAddressCountry});
    // The table points at the contact's own strings, so that the loop below can tell by address
    // which field it has in hand, even when two fields hold the same number or are both empty.
    const std::pair<const QString*, QStringList> phones[] = {
        {&c.BusinessTelephoneNumber, {QStringLiteral("work"), QStringLiteral("voice")}},
        {&c.Business2TelephoneNumber, {QStringLiteral("work"), QStringLiteral("voice")}},
        {&c.BusinessFaxNumber, {QStringLiteral("work"), QStringLiteral("fax")}},
        {&c.MobileTelephoneNumber, {QStringLiteral("cell")}},
        {&c.HomeTelephoneNumber, {QStringLiteral("home"), QStringLiteral("voice")}},
        {&c.Home2TelephoneNumber, {QStringLiteral("home"), QStringLiteral("voice")}},
        {&c.HomeFaxNumber, {QStringLiteral("home"), QStringLiteral("fax")}},
        {&c.CarTelephoneNumber, {QStringLiteral("car")}}};
    for (const auto& [number, types] : phones) {
        // A second number without a first still goes second.
        if (!number->isEmpty() || (number == &c.BusinessTelephoneNumber && !c.Business2TelephoneNumber.isEmpty())
            || (number == &c.HomeTelephoneNumber && !c.Home2TelephoneNumber.isEmpty()))
            card.Phones.append({types, *number});
    }
    // The business addresses as work, the third as home; a second business
    // address without a first still goes second.
    if (!c.Email1Address.isEmpty() || !c.Email2Address.isEmpty()) {
        card.Emails << c.Email1Address;
        card.EmailTypes << QStringList{QStringLiteral("work")};
    }
    if (!c.Email2Address.isEmpty()) {
        card.Emails << c.Email2Address;
        card.EmailTypes << QStringList{QStringLiteral("work")};
    }
    if (!c.Email3Address.isEmpty()) {
        card.Emails << c.Email3Address;
        card.EmailTypes << QStringList{QStringLiteral("home")};
    }
    if (!c.BusinessHomePage.isEmpty()) {
        card.Urls << c.BusinessHomePage;
        card.UrlTypes << QStringList{QStringLiteral("work")};
    }
    if (!c.PersonalHomePage.isEmpty()) {
        card.Urls << c.PersonalHomePage;
        card.UrlTypes << QStringList{QStringLiteral("home")};
    }
    card.Birthday = c.Birthday;
    card.Comments = c.Body;
    // Categories are one text separated by semicolons, with or without a blank: "A; B;;C" gives A,
    // B and C. ContactFromCard joins them again with "; ".
    for (const QString& cat : QString(c.Categories).replace(QLatin1String("; "), QLatin1String(";")).split(QLatin1Char(';')))
        if (!cat.trimmed().isEmpty())
            card.Categories << cat.trimmed();
    card.Class = item.Sensitivity == SensitivityPrivate ? QStringLiteral("PRIVATE") : QString();
    card.Spouse = c.Spouse;
    card.Hobby = c.Hobby;
    return WriteVCard(card).toUtf8();
}

// Where a card's values go: for each value of the contact the line (by its
// place among the lines of its property) it is read from; -1 for none. A
// line that no value reads is the card's own and stays when the contact is
// written back.
struct TCardSlots {
    // The order is shared with the phones array in ContactFromCard, which is indexed by these
    // values. A new kind needs an entry there and another -1 below, since an element left out of
    // the initializer would be 0 and point at the first line.
    enum TPhone { Business, Business2, BusinessFax, Mobile, Home, Home2, HomeFax, Car, PhoneCount };
    int Phones[PhoneCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int Emails[3] = {-1, -1, -1}; // the two business addresses, the private one
    int BusinessAddress = -1, HomeAddress = -1;
    int BusinessPage = -1, PersonalPage = -1;
};

bool HasType(const QStringList& types, const char* type) { return types.contains(QLatin1String(type)); }

// Shared by reading and merging: ContactFromCard uses the places to fill the fields, MergeCard to
// find the line a field came from. A change to these rules affects both, and ContactToText has to
// write lines that fit them.
TCardSlots AssignSlots(const TVCard& card)
{
    TCardSlots places;
    // Of several addresses of a kind the last one wins, and an address not marked home counts as a
    // business one. The earlier ones stay without a slot.
    for (qsizetype i = 0; i < card.Addresses.size(); ++i)
        (HasType(card.Addresses.at(i).Types, "home") ? places.HomeAddress : places.BusinessAddress) = int(i);
    bool businessSeen = false, homeSeen = false;
    for (qsizetype i = 0; i < card.Phones.size(); ++i) {
        const QStringList& t = card.Phones.at(i).Types;
        const bool fax = HasType(t, "fax");
        int slot;
        // The order of the tests decides for numbers with several types: a line marked both cell
        // and home is the mobile number, and one marked home and fax is the home fax, not a home
        // number.
        if (HasType(t, "cell"))
            slot = TCardSlots::Mobile;
        else if (HasType(t, "car"))
            slot = TCardSlots::Car;
        else if (HasType(t, "home") && fax)
            slot = TCardSlots::HomeFax;
        else if (HasType(t, "home")) {
            slot = homeSeen ? TCardSlots::Home2 : TCardSlots::Home;
            homeSeen = true;
        } else if (fax)
            slot = TCardSlots::BusinessFax;
        else {
            // The first plain number goes to Business, later ones to Business2. Numbers with no
            // known type end up here too, so they count as business numbers.
            slot = businessSeen ? TCardSlots::Business2 : TCardSlots::Business;
            businessSeen = true;
        }
        // A later line takes the slot over: of three business numbers the first is Business and
        // the third Business2. The second is then read by no field and MergeCard carries it along
        // unchanged.
        places.Phones[slot] = int(i);
    }
    // E-mail addresses by their type (work: the business ones, home: the
    // private one); those without either by their place, into what is free.
    QList<qsizetype> untyped;
    for (qsizetype i = 0; i < card.Emails.size(); ++i) {
        // value() gives an empty list where there is no entry for this address, so such an address
        // is treated as untyped.
        const QStringList t = card.EmailTypes.value(i);
        if (HasType(t, "home")) {
            // Here the first address wins, unlike with phones. A second home address or a third
            // work address gets no slot and so stays the card's own.
            if (places.Emails[2] < 0)
                places.Emails[2] = int(i);
        } else if (HasType(t, "work")) {
            if (places.Emails[0] < 0)
                places.Emails[0] = int(i);
            else if (places.Emails[1] < 0)
                places.Emails[1] = int(i);
        } else {
            untyped << i;
        }
    }
    // Runs after all typed addresses have their places, so an untyped one cannot push them aside.
    // With an untyped a followed by a work address b, b becomes the first address and a the
    // second. Once the three slots are full, the rest get none.
    for (const qsizetype i : untyped)
        for (int& slot : places.Emails)
            if (slot < 0) {
                slot = int(i);
                break;
            }
    for (qsizetype i = 0; i < card.Urls.size(); ++i) {
        int& page = HasType(card.UrlTypes.value(i), "home") ? places.PersonalPage : places.BusinessPage;
        // Only the first page of each kind is taken; a page without the type home counts as the
        // business one.
        if (page < 0)
            page = int(i);
    }
    return places;
}

// The reverse of ContactToText. Fields whose slot is -1 are not touched and keep the value they
// have in a new item.
TPimItem ContactFromCard(TPimFolder folder, const TVCard& card)
{
    TPimItem item(folder, TPimItemKind::Contact);
    TPimContact& c = item.Contact();
    item.LastModificationTime = ParseRevision(card.Revision);
    // Both restricted classes become private, as the item knows only two levels here;
    // ContactToText writes PRIVATE for them.
    item.Sensitivity = card.Class == QLatin1String("PRIVATE") || card.Class == QLatin1String("CONFIDENTIAL")
                           ? SensitivityPrivate
                           : SensitivityNormal;
    c.Title = card.Prefix;
    c.FirstName = card.FirstName;
    c.LastName = card.LastName;
    c.CompanyName = card.Organisation;
    c.Department = card.Department;
    c.JobTitle = card.Title;
    const TCardSlots places = AssignSlots(card);
    const auto address = [&card](int index, QString& street, QString& city, QString& region, QString& postal,
                                 QString& country) {
        if (index < 0)
            return;
        const TVCardAddress& a = card.Addresses.at(index);
        // A card with only a post office box would otherwise show no street. MergeCard knows of
        // this and puts the value back into the box when the contact is written.
        street = a.Street.isEmpty() ? a.POBox : a.Street;
        city = a.Locality;
        region = a.Region;
        postal = a.PostalCode;
        country = a.Country;
    };
    address(places.BusinessAddress, c.BusinessAddressStreet, c.BusinessAddressCity, c.BusinessAddressState,
            c.BusinessAddressPostalCode, c.BusinessAddressCountry);
    address(places.HomeAddress, c.HomeAddressStreet, c.HomeAddressCity, c.HomeAddressState, c.HomeAddressPostalCode,
            c.HomeAddressCountry);
    // Must follow the order of TCardSlots::TPhone, because the loop uses one index for both.
    QString* const phones[TCardSlots::PhoneCount] = {
        &c.BusinessTelephoneNumber, &c.Business2TelephoneNumber, &c.BusinessFaxNumber, &c.MobileTelephoneNumber,
        &c.HomeTelephoneNumber,     &c.Home2TelephoneNumber,     &c.HomeFaxNumber,     &c.CarTelephoneNumber};
    for (int s = 0; s < TCardSlots::PhoneCount; ++s)
        if (places.Phones[s] >= 0)
            *phones[s] = card.Phones.at(places.Phones[s]).Number;
    QString* const emails[3] = {&c.Email1Address, &c.Email2Address, &c.Email3Address};
    for (int s = 0; s < 3; ++s)
        if (places.Emails[s] >= 0)
            *emails[s] = card.Emails.at(places.Emails[s]);
    if (places.BusinessPage >= 0)
        c.BusinessHomePage = card.Urls.at(places.BusinessPage);
    if (places.PersonalPage >= 0)
        c.PersonalHomePage = card.Urls.at(places.PersonalPage);
    c.Birthday = card.Birthday;
    c.Body = card.Comments;
    c.Categories = card.Categories.join(QLatin1String("; "));
    c.Spouse = card.Spouse;
    c.Hobby = card.Hobby;
    return item;
}

// ----- writing a card back

// One logical line of a card: its text and its property's name (upper
// case, without group).
struct TCardLine {
    QString Text;
    QString Name;
};

// The lines of the (first) card of a text, BEGIN and END left out.
QList<TCardLine> CardLines(const QString& text)
{
    // Keeps the order of the lines, since MergeCard counts lines of one name to find the matching
    // entry in the parsed card's lists.
    QList<TCardLine> lines;
    bool inCard = false;
    for (const QString& line : VCardLogicalLines(text)) {
        if (line.trimmed().isEmpty())
            continue;
        qsizetype end = 0;
        while (end < line.size() && line.at(end) != QLatin1Char(';') && line.at(end) != QLatin1Char(':'))
            ++end;
        QString name = line.left(end).trimmed();
        // Cuts off a group in front of the name: "item1.TEL" becomes "TEL". Without a dot
        // lastIndexOf gives -1, so mid(0) keeps the whole name.
        name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
        const QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
        if (name == QLatin1String("BEGIN") && value.compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = true;
            continue;
        }
        // Whatever stands before BEGIN:VCARD is passed over, and the END below stops the loop, so
        // a second card in the same text adds nothing.
        if (!inCard)
            continue;
        if (name == QLatin1String("END"))
            break;
        lines.append({line, name});
    }
    return lines;
}

// The value of a line and its components (split at the semicolons no
// backslash escapes), as they stand.
QString LineValue(const QString& line)
{
    // A colon inside a quoted parameter does not end the head: in ADR;LABEL="a:b":;;Street the
    // value starts after the second colon. A line without such a colon has an empty value.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(i) == QLatin1Char(':') && !quoted)
            return line.mid(i + 1);
    }
    return {};
}
// Everything in front of the value, with the colon, so that head and value put together give the
// line again.
QString LineHead(const QString& line) { return line.left(line.size() - LineValue(line).size()); }
// A line whose value stands as it reads (not encoded: quoted-printable or
// base64 values of old cards are taken whole or not at all).
bool PlainLine(const QString& line) { return !LineHead(line).contains(QLatin1String("ENCODING"), Qt::CaseInsensitive); }

QStringList RawComponents(const QString& value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        // A backslash and the character after it are copied as a pair, so an escaped semicolon
        // does not split: "a\;b;c" gives "a\;b" and "c". The escapes stay in, which lets the parts
        // be joined again without escaping them anew.
        if (ch == QLatin1Char('\\') && i + 1 < value.size()) {
            current += ch;
            current += value.at(++i);
        } else if (ch == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last part has no semicolon after it and is added here; an empty value therefore gives
    // one empty part, not an empty list.
    parts << current;
    return parts;
}

// The contact's card written over the card it was read from: the values of
// the contact replace the lines they were read from (a line whose value is
// unchanged stays as it was, with its parameters), the parts of a name, an
// organisation and an address that the contact has no value for stay, and
// every other line of the card stays.
QByteArray MergeCard(const QByteArray& source, const QByteArray& fresh)
{
    const QString oldText = QString::fromUtf8(source);
    const QString newText = QString::fromUtf8(fresh);
    TVCard oldCard, newCard;
    // If either text does not parse, the places of the lines are unknown and nothing can be
    // matched, so the fresh card is used alone.
    try {
        oldCard = ParseVCard(oldText);
        newCard = ParseVCard(newText);
    } catch (const std::runtime_error&) {
        return fresh;
    }
    const TCardSlots oldPlaces = AssignSlots(oldCard), newPlaces = AssignSlots(newCard);
    const QList<TCardLine> oldLines = CardLines(oldText), newLines = CardLines(newText);

    // The slot of the n-th line of a slotted property (-1: none).
    const auto slotOf = [](const TCardSlots& places, const QString& name, int n) {
        // Looks the slot tables up backwards: given the number of a line, it finds the field that
        // was read from it.
        const auto find = [n](const int* begin, const int* end) {
            for (const int* i = begin; i != end; ++i)
                if (*i == n)
                    return int(i - begin);
            return -1;
        };
        if (name == QLatin1String("TEL"))
            return find(places.Phones, places.Phones + TCardSlots::PhoneCount);
        if (name == QLatin1String("EMAIL"))
            return find(places.Emails, places.Emails + 3);
        if (name == QLatin1String("ADR"))
            return n == places.BusinessAddress ? 0 : n == places.HomeAddress ? 1 : -1;
        if (name == QLatin1String("URL"))
            return n == places.BusinessPage ? 0 : n == places.PersonalPage ? 1 : -1;
        return -1;
    };
    // Old lines with these names are dropped because the fresh card speaks for them. A further
    // property written by ContactToText has to be added here, or the old line would stand beside
    // the new one; a name listed here that is not written would be lost.
    static const QStringList owned{QStringLiteral("VERSION"), QStringLiteral("UID"),      QStringLiteral("FN"),
                                   QStringLiteral("N"),       QStringLiteral("ORG"),      QStringLiteral("TITLE"),
                                   QStringLiteral("BDAY"),    QStringLiteral("NOTE"),     QStringLiteral("CATEGORIES"),
                                   QStringLiteral("CLASS"),   QStringLiteral("X-SPOUSE"), QStringLiteral("X-HOBBY"),
                                   QStringLiteral("REV")};
    static const QStringList slotted{QStringLiteral("TEL"), QStringLiteral("EMAIL"), QStringLiteral("ADR"),
                                     QStringLiteral("URL")};
    // The old lines by property and slot; the ones that stay whatever the
    // contact holds.
    QHash<QString, QString> oldBySlot; // "TEL:3" -> line
    QString oldN, oldOrg, oldVersion;
    QStringList kept;
    QHash<QString, int> counts;
    for (const TCardLine& l : oldLines) {
        // The count per name is the line's index in the parsed card's list for that property. For
        // the third TEL line n is 2, which is compared with the numbers in Phones.
        const int n = counts[l.Name]++;
        if (l.Name == QLatin1String("N") && oldN.isEmpty())
            oldN = l.Text;
        if (l.Name == QLatin1String("ORG") && oldOrg.isEmpty())
            oldOrg = l.Text;
        if (l.Name == QLatin1String("VERSION"))
            oldVersion = LineValue(l.Text).trimmed();
        // Comes after N, ORG and VERSION have been remembered, as all three are on the list and
        // would be skipped before that.
        if (owned.contains(l.Name))
            continue;
        if (slotted.contains(l.Name)) {
            const int slot = slotOf(oldPlaces, l.Name, n);
            // A line of these four properties without a slot, such as a third work address for
            // e-mail, falls through to the kept ones.
            if (slot >= 0) {
                oldBySlot.insert(l.Name + QLatin1Char(':') + QString::number(slot), l.Text);
                continue;
            }
        }
        kept << l.Text;
    }

    QString out;
    AppendVCardLine(out, QStringLiteral("BEGIN:VCARD"));
    // A 4.0 card stays one; any other version, or none, is written as 3.0.
    AppendVCardLine(out, QStringLiteral("VERSION:")
                             + (oldVersion == QLatin1String("4.0") ? oldVersion : QStringLiteral("3.0")));
    // The second pass numbers the fresh lines from 0 again, to match them with newCard and
    // newPlaces.
    counts.clear();
    for (const TCardLine& l : newLines) {
        const int n = counts[l.Name]++;
        if (l.Name == QLatin1String("VERSION"))
            continue;
        QString line = l.Text;
        if (l.Name == QLatin1String("N") && !oldN.isEmpty() && PlainLine(oldN)) {
            // Additional names and suffixes stay.
            QStringList parts = RawComponents(LineValue(line));
            const QStringList old = RawComponents(LineValue(oldN));
            // A name has five parts: family, given, additional, prefix, suffix. The contact fills
            // three of them, so 2 and 4 come from the old line: old "Muster;Anna;Maria;Dr.;MSc"
            // and fresh "Muster;Anne;;Dr.;" give "Muster;Anne;Maria;Dr.;MSc". The padding makes
            // both indices exist.
            while (parts.size() < 5)
                parts << QString();
            parts[2] = old.value(2);
            parts[4] = old.value(4);
            line = LineHead(line) + parts.join(QLatin1Char(';'));
        } else if (l.Name == QLatin1String("ORG") && !oldOrg.isEmpty() && PlainLine(oldOrg)) {
            // Units below the department stay.
            QStringList parts = RawComponents(LineValue(line));
            const QStringList old = RawComponents(LineValue(oldOrg));
            // Only the parts beyond those of the fresh line are taken over: old "Firm;Sales;Team
            // A" and fresh "Firm;Export" give "Firm;Export;Team A".
            for (qsizetype i = parts.size(); i < old.size(); ++i)
                parts << old.at(i);
            line = LineHead(line) + parts.join(QLatin1Char(';'));
        } else if (slotted.contains(l.Name)) {
            const int slot = slotOf(newPlaces, l.Name, n);
            const QString old = oldBySlot.value(l.Name + QLatin1Char(':') + QString::number(slot));
            // Without a slot the key ends in -1, which the first pass never stores, so the line
            // stays as written. The index into the slot tables below is therefore reached only
            // with a slot of 0 or more.
            if (!old.isEmpty()) {
                const int oldIndex = l.Name == QLatin1String("TEL")     ? oldPlaces.Phones[slot]
                                     : l.Name == QLatin1String("EMAIL") ? oldPlaces.Emails[slot]
                                     : l.Name == QLatin1String("ADR")
                                         ? (slot == 0 ? oldPlaces.BusinessAddress : oldPlaces.HomeAddress)
                                         : (slot == 0 ? oldPlaces.BusinessPage : oldPlaces.PersonalPage);
                bool same = false;
                // Compares the parsed values and not the lines, as a difference in parameters or
                // spelling alone is no change by the user.
                if (l.Name == QLatin1String("TEL"))
                    same = oldCard.Phones.at(oldIndex).Number == newCard.Phones.at(n).Number;
                else if (l.Name == QLatin1String("EMAIL"))
                    same = oldCard.Emails.at(oldIndex) == newCard.Emails.at(n);
                else if (l.Name == QLatin1String("URL"))
                    same = oldCard.Urls.at(oldIndex) == newCard.Urls.at(n);
                if (same) {
                    // The old line keeps parameters the contact has no field for. When the value
                    // did change, the fresh line stands, with the types ContactToText gave it.
                    line = old;
                } else if (l.Name == QLatin1String("ADR") && PlainLine(old)) {
                    // The address: its extended part stays, and so does the
                    // post office box, unless it was read as the street.
                    const TVCardAddress& o = oldCard.Addresses.at(oldIndex);
                    const TVCardAddress& a = newCard.Addresses.at(n);
                    QStringList parts = RawComponents(LineValue(line));
                    const QStringList oldParts = RawComponents(LineValue(old));
                    // An address has seven parts: box, extended, street, town, region, postal
                    // code, country. Filling up to seven makes sure that the indices used below
                    // exist.
                    while (parts.size() < 7)
                        parts << QString();
                    // Same condition as in ContactFromCard, where the box was shown as the street.
                    // A box "PO 12" edited to "PO 15" arrives in part 2 and moves back to part 0,
                    // leaving the street empty as it was.
                    const bool boxIsStreet = o.Street.isEmpty() && !o.POBox.isEmpty();
                    if (boxIsStreet) {
                        parts[0] = parts[2];
                        parts[2].clear();
                    } else {
                        parts[0] = oldParts.value(0);
                    }
                    parts[1] = oldParts.value(1);
                    // If all the parts the contact shows are equal, the old line is taken whole,
                    // with its parameters. The street is compared with whichever part it was read
                    // from.
                    const bool unchanged = (boxIsStreet ? o.POBox : o.Street) == a.Street && o.Locality == a.Locality
                                           && o.Region == a.Region && o.PostalCode == a.PostalCode
                                           && o.Country == a.Country;
                    line = unchanged ? old : LineHead(line) + parts.join(QLatin1Char(';'));
                }
            }
        }
        AppendVCardLine(out, line);
    }
    // The card's own lines come last, in the order they had among themselves.
    for (const QString& line : kept)
        AppendVCardLine(out, line);
    AppendVCardLine(out, QStringLiteral("END:VCARD"));
    return out.toUtf8();
}

// ----- iCalendar

struct TIcalFree {
    // Frees a whole tree. Only roots belong in a TIcal: components and properties added to a tree
    // belong to it and go with it.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using TIcal = std::unique_ptr<icalcomponent, TIcalFree>;

// A wall-clock time of the exchange's zone as the fields of an iCalendar
// time (written with the zone's TZID unless it is a date).
icaltimetype IcalLocal(const QDateTime& t, bool dateOnly)
{
    // No zone is set here; for a timed value AddTime states it as the TZID parameter. With
    // dateOnly the clock time is dropped.
    icaltimetype r = icaltime_null_time();
    r.year = t.date().year();
    r.month = t.date().month();
    r.day = t.date().day();
    r.is_date = dateOnly ? 1 : 0;
    if (!dateOnly) {
        r.hour = t.time().hour();
        r.minute = t.time().minute();
        r.second = t.time().second();
    }
    return r;
}

icaltimetype IcalUtc(const QDateTime& t)
{
    // The value carries the UTC zone and is written with a Z, so it must not be given a TZID by
    // AddTime.
    return icaltime_from_timet_with_zone(time_t(t.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

QTimeZone ExchangeZone() { return QTimeZone(PimTimeZone()); }

// A moment as the wall-clock time of the exchange's zone.
QDateTime ToWall(const QDateTime& moment)
{
    // The result holds only the date and clock time of the zone and is not tied to it. Turn it
    // back into a moment with WallToUtc; toUTC() would use the machine's zone.
    const QDateTime z = moment.toTimeZone(ExchangeZone());
    return QDateTime(z.date(), z.time());
}

// A wall-clock time of the exchange's zone as a moment (UTC).
QDateTime WallToUtc(const QDateTime& wall)
{
    return QDateTime(wall.date(), wall.time(), ExchangeZone()).toUTC();
}

QDateTime FieldsOf(icaltimetype t) { return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)); }

// The zone of a TZID as Qt knows it: the IANA name, also behind a prefix
// ("/freeassociation.sourceforge.net/Europe/Berlin").
QTimeZone ZoneOfTzid(const QByteArray& tzid)
{
    QTimeZone zone(tzid);
    // Drops one leading part after another until Qt knows the rest: "/x/Europe/Berlin" is tried
    // whole, then "x/Europe/Berlin", then "Europe/Berlin". Longer names come first, so a name with
    // a slash of its own is found whole. If nothing fits, the zone returned is invalid.
    for (qsizetype slash = tzid.indexOf('/'); !zone.isValid() && slash >= 0; slash = tzid.indexOf('/', slash + 1))
        zone = QTimeZone(tzid.mid(slash + 1));
    return zone;
}

// A time of the text as a wall-clock time of the exchange's zone: UTC and
// zoned times converted, floating and date values taken as they stand.
QDateTime FromIcalTime(icaltimetype t)
{
    if (icaltime_is_null_time(t))
        return {};
    // Asked before the zone, because a date names a day, not a moment; converting it could move an
    // all-day event to the day before or after.
    if (t.is_date)
        return QDateTime(QDate(t.year, t.month, t.day), QTime(0, 0));
    if (icaltime_is_utc(t) || t.zone)
        return ToWall(QDateTime::fromSecsSinceEpoch(
            qint64(icaltime_as_timet_with_zone(t, icaltimezone_get_utc_timezone())), Qt::UTC));
    return FieldsOf(t);
}

// A time stamp (LAST-MODIFIED, DTSTAMP) in UTC.
QDateTime StampOf(icaltimetype t)
{
    if (icaltime_is_null_time(t))
        return {};
    if (icaltime_is_utc(t) || t.zone)
        return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, icaltimezone_get_utc_timezone())),
                                             Qt::UTC);
    // A stamp without a zone is taken as UTC by changing the label only, while FromIcalTime takes
    // such a time as local to the exchange's zone.
    QDateTime f = FieldsOf(t);
    f.setTimeSpec(Qt::UTC);
    return f;
}

// DTSTART / DTEND / RECURRENCE-ID / EXDATE with the zone of their TZID:
// through Qt's zone data when it knows the name, else through the
// calendar's VTIMEZONE.
QDateTime ZonedTime(icalcomponent* c, icalproperty* p, icaltimetype t)
{
    // Dates skip the lookup even with a TZID, for they must not be moved. A UTC time usually has
    // no TZID and goes straight to FromIcalTime.
    if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER); tz && !t.is_date) {
        const QByteArray tzid(icalparameter_get_tzid(tz));
        const QTimeZone zone = ZoneOfTzid(tzid);
        if (zone.isValid()) {
            // With Europe/Berlin as the exchange's zone, 09:00 in America/New_York on a summer day
            // becomes 15:00.
            const QDateTime f = FieldsOf(t);
            return ToWall(QDateTime(f.date(), f.time(), zone));
        }
        // Time zone definitions hang on the calendar at the top, not on the event, so the search
        // starts at the root. It asks the calendar's own zones before the ones built into libical.
        icalcomponent* root = c;
        while (icalcomponent_get_parent(root))
            root = icalcomponent_get_parent(root);
        icaltimezone* found = icalcomponent_get_timezone(root, tzid.constData());
        if (!found)
            found = icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
        if (!found)
            found = icaltimezone_get_builtin_timezone(tzid.constData());
        if (found)
            t = icaltime_set_timezone(&t, found);
    }
    return FromIcalTime(t);
}

// The first property of a kind as a wall-clock time; an absent one gives an invalid time, which
// callers use as the sign that it is missing.
QDateTime ComponentTime(icalcomponent* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    return ZonedTime(c, p, icalvalue_get_datetime(icalproperty_get_value(p)));
}

// A time property in the exchange's zone (TZID) or as a date.
void AddTime(icalcomponent* c, icalproperty* p, bool dateOnly)
{
    // A date has no zone, so a TZID is only added to timed values. The component owns the property
    // afterwards.
    if (!dateOnly)
        icalproperty_add_parameter(p, icalparameter_new_tzid(PimTimeZone().constData()));
    icalcomponent_add_property(c, p);
}

// The VTIMEZONE of the exchange's zone: its standard and daylight times as
// yearly rules taken from this year's changes (first applied in 1970).
icalcomponent* ZoneComponent()
{
    // Times are written with a TZID, and iCalendar wants that name defined in the same calendar,
    // so CalendarToText puts this component in front of a timed event.
    const QTimeZone zone = ExchangeZone();
    icalcomponent* vtz = icalcomponent_new_vtimezone();
    icalcomponent_add_property(vtz, icalproperty_new_tzid(PimTimeZone().constData()));
    const int year = QDate::currentDate().year();
    const QTimeZone::OffsetDataList changes =
        zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(year, 12, 31), QTime(23, 59), Qt::UTC));
    const auto offset = [](int secs) {
        icalproperty* p = icalproperty_new_tzoffsetto(secs);
        return p;
    };
    // A zone without changes this year gets one standard part whose offsets before and after are
    // the same.
    if (changes.isEmpty()) {
        icalcomponent* std = icalcomponent_new_xstandard();
        const int secs = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        icalcomponent_add_property(std, icalproperty_new_dtstart(IcalLocal(QDateTime(QDate(1970, 1, 1), QTime(0, 0)), false)));
        icalcomponent_add_property(std, offset(secs));
        icalcomponent_add_property(std, icalproperty_new_tzoffsetfrom(secs));
        icalcomponent_add_component(vtz, std);
        return vtz;
    }
    static const char* const Days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (const QTimeZone::OffsetData& change : changes) {
        const int to = change.offsetFromUtc;
        // The offset one second before the change is the one it starts from. The start of a rule
        // is given in that old local time: for Berlin in spring 2024 the change at 01:00 UTC with
        // 3600 gives 02:00 on 31 March.
        const int from = zone.offsetFromUtc(change.atUtc.addSecs(-1));
        const QDateTime local = change.atUtc.addSecs(from).toUTC();
        const QDate day = local.date();
        // A day with no same weekday after it in the month counts as the last one, -1; others are
        // counted from the start. 31 March gives -1 since 38 is beyond 31, while 10 March gives
        // (10 - 1) / 7 + 1 = 2, the second.
        const int position = day.day() + 7 > day.daysInMonth() ? -1 : (day.day() - 1) / 7 + 1;
        // The same rule's day in 1970.
        QDate first(1970, day.month(), 1);
        // The start must itself be a day the rule yields. The second Sunday of March is 8 March in
        // 1970, the last one 29 March, found by walking back from the 31st.
        if (position > 0) {
            while (first.dayOfWeek() != day.dayOfWeek())
                first = first.addDays(1);
            first = first.addDays(7 * (position - 1));
        } else {
            first = QDate(1970, day.month(), first.daysInMonth());
            while (first.dayOfWeek() != day.dayOfWeek())
                first = first.addDays(-1);
        }
        icalcomponent* part = change.daylightTimeOffset != 0 ? icalcomponent_new_xdaylight() : icalcomponent_new_xstandard();
        icalcomponent_add_property(part, icalproperty_new_dtstart(IcalLocal(QDateTime(first, local.time()), false)));
        icalcomponent_add_property(part, icalproperty_new_tzoffsetfrom(from));
        icalcomponent_add_property(part, offset(to));
        if (!change.abbreviation.isEmpty())
            icalcomponent_add_property(part, icalproperty_new_tzname(change.abbreviation.toUtf8().constData()));
        // For the last Sunday in March this reads FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU. Qt counts
        // weekdays from Monday as 1, hence the 1 taken off for the table.
        const QByteArray rule = QByteArrayLiteral("FREQ=YEARLY;BYMONTH=") + QByteArray::number(day.month())
                                + QByteArrayLiteral(";BYDAY=") + QByteArray::number(position) + Days[day.dayOfWeek() - 1];
        icalcomponent_add_property(part, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.constData())));
        icalcomponent_add_component(vtz, part);
    }
    return vtz;
}

QString PropText(icalcomponent* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    const char* v = icalproperty_get_value_as_string(p);
    // Text values come unescaped through the typed getters.
    if (icalvalue_isa(icalproperty_get_value(p)) == ICAL_TEXT_VALUE)
        v = icalvalue_get_text(icalproperty_get_value(p));
    return QString::fromUtf8(v ? v : "");
}

void AddText(icalcomponent* c, icalproperty_kind kind, const QString& value)
{
    // An empty value writes no property. In a merge that is what deletes the old one:
    // ReplaceProperties takes it out and finds nothing to put in its place.
    if (value.isEmpty())
        return;
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value.toUtf8().constData()));
    icalcomponent_add_property(c, p);
}

void AddX(icalcomponent* c, const char* name, const QString& value)
{
    icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

QString XText(icalcomponent* c, const char* name)
{
    // All extension properties share one kind in libical, so they are gone through and told apart
    // by name. An absent property and an empty one both give an empty text.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (qstrcmp(icalproperty_get_x_name(p), name) == 0)
            return QString::fromUtf8(icalproperty_get_x(p));
    return {};
}

// The position is the BusyStatus number, used for writing and reading alike, so the order must not
// change.
const char* const BusyNames[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};

// A wall-clock time of the exchange's zone that the zone skips (the hour
// of the change to summer time) as the time it stands for: the moment with
// the offset before the change, that is, as much later as the change skips.
// Other times as they are.
QDateTime ExistingWall(const QDateTime& wall)
{
    const QTimeZone zone = ExchangeZone();
    const QDateTime naive(wall.date(), wall.time(), Qt::UTC);
    // Takes the offsets a day before and a day after, which lie on either side of a nearby change.
    // A time exists if one of them leads back to the same clock time.
    const int before = zone.offsetFromUtc(naive.addDays(-1));
    for (const int offset : {before, zone.offsetFromUtc(naive.addDays(1))}) {
        const QDateTime back = ToWall(naive.addSecs(-offset));
        if (back.date() == wall.date() && back.time() == wall.time())
            return wall;
    }
    // For Berlin on 31 March 2024, 02:30 leads back to 03:30 with one hour and to 01:30 with two,
    // so it does not exist; the offset before the change makes it 03:30. In autumn 02:30 occurs
    // twice, matches at once and is returned as it is.
    return ToWall(naive.addSecs(-before));
}

// DTSTART and DTEND. An all-day event ends on the day after its last day
// (also one whose end is the last day itself, a holiday); a timed one that
// starts or ends in the hour the zone skips keeps its length.
void AddEventTimes(icalcomponent* ev, QDateTime start, QDateTime end, bool allDay)
{
    if (allDay) {
        if (end.isValid()) {
            // With a start on 4 June, an end at 5 June 00:00 and an end at 4 June 00:00 both give
            // 4 June as the last day, and so 5 June as DTEND. An end before the start is raised to
            // the start's day.
            QDate last = end.time() == QTime(0, 0) && end.date() > start.date() ? end.date().addDays(-1) : end.date();
            if (last < start.date())
                last = start.date();
            end = QDateTime(last.addDays(1), QTime(0, 0));
        }
    } else {
        const QDateTime existing = ExistingWall(start);
        // The end moves along with the start: 02:30 to 03:30 in the skipped hour becomes 03:30 to
        // 04:30. Without the shift start and end would fall together.
        const qint64 shift = WallSecsTo(start, existing);
        start = existing;
        if (end.isValid())
            end = ExistingWall(WallAddSecs(end, shift));
    }
    AddTime(ev, icalproperty_new_dtstart(IcalLocal(start, allDay)), allDay);
    if (end.isValid())
        AddTime(ev, icalproperty_new_dtend(IcalLocal(end, allDay)), allDay);
}

// The series rule as written: an end time (UNTIL) of a zoned series in UTC,
// as iCalendar asks.
icalrecurrencetype RuleOut(const QString& rule, bool allDay)
{
    icalrecurrencetype r = icalrecurrencetype_from_string(rule.toLatin1().constData());
    // With Europe/Berlin, UNTIL=20240630T090000 becomes 20240630T070000Z. An end that is only a
    // date, or is in UTC already, is left alone, as are all-day series.
    if (!allDay && !icaltime_is_null_time(r.until) && !r.until.is_date && !icaltime_is_utc(r.until))
        r.until = IcalUtc(WallToUtc(FieldsOf(r.until)));
    return r;
}

// The series rule as read: a UTC end time as the exchange's wall-clock time.
QString RuleIn(icalrecurrencetype r)
{
    if (!icaltime_is_null_time(r.until) && !r.until.is_date && (icaltime_is_utc(r.until) || r.until.zone))
        r.until = IcalLocal(FromIcalTime(r.until), false);
    char* rule = icalrecurrencetype_as_string_r(&r);
    const QString text = QString::fromUtf8(rule ? rule : "");
    // The _r functions of libical hand over memory that the caller has to free; the text was
    // copied just before.
    free(rule);
    return text;
}

void AddCommon(icalcomponent* ev, const TPimItem& item, const QString& uid)
{
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
    // iCalendar requires a DTSTAMP, so the current time stands in when the item has no change
    // time. LAST-MODIFIED is optional and written only when the time is known.
    const QDateTime stamp = item.LastModificationTime.isValid() ? item.LastModificationTime : QDateTime::currentDateTimeUtc();
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(IcalUtc(stamp)));
    if (item.LastModificationTime.isValid())
        icalcomponent_add_property(ev, icalproperty_new_lastmodified(IcalUtc(item.LastModificationTime)));
    icalcomponent_add_property(
        ev, icalproperty_new_class(item.Sensitivity == SensitivityPrivate ? ICAL_CLASS_PRIVATE : ICAL_CLASS_PUBLIC));
}

void AddAlarm(icalcomponent* owner, icaltriggertype trigger, const QString& text)
{
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // A display alarm must have a description, so a dash stands in for an empty subject.
    icalcomponent_add_property(alarm, icalproperty_new_description(text.isEmpty() ? "-" : text.toUtf8().constData()));
    icalcomponent_add_component(owner, alarm);
}

// Writes the item's values alone, without a look at its Source. A series becomes several events
// with one UID: the master with its rule, and one event for each changed occurrence.
QByteArray CalendarToText(const TPimItem& item, const QString& uid)
{
    TIcal cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//kelmar//kelmar_cm//DE"));
    if (item.Kind() == TPimItemKind::Appointment) {
        const TPimAppointment& a = item.Appointment();
        if (!a.AllDayEvent)
            icalcomponent_add_component(cal.get(), ZoneComponent());
        icalcomponent* ev = icalcomponent_new_vevent();
        AddCommon(ev, item, uid);
        AddText(ev, ICAL_SUMMARY_PROPERTY, a.Subject);
        AddText(ev, ICAL_DESCRIPTION_PROPERTY, a.Body);
        AddText(ev, ICAL_LOCATION_PROPERTY, a.Location);
        AddEventTimes(ev, a.Start, a.End, a.AllDayEvent);
        // TRANSP can say only free or busy. The property after it carries the finer status,
        // tentative or out of office, which CalendarFromText prefers when both are there.
        icalcomponent_add_property(ev, icalproperty_new_transp(a.BusyStatus == 0 ? ICAL_TRANSP_TRANSPARENT
                                                                                 : ICAL_TRANSP_OPAQUE));
        AddX(ev, "X-MICROSOFT-CDO-BUSYSTATUS", QLatin1String(BusyNames[qBound(0, a.BusyStatus, 3)]));
        if (a.IsRecurring()) {
            icalcomponent_add_property(ev, icalproperty_new_rrule(RuleOut(a.RecurrenceRule, a.AllDayEvent)));
            // Deleted occurrences are dates on the master; changed ones follow as events of their
            // own once the master is in the calendar.
            for (const TPimException& e : a.Exceptions)
                if (e.Deleted)
                    AddTime(ev, icalproperty_new_exdate(IcalLocal(e.OriginalDate, a.AllDayEvent)), a.AllDayEvent);
        }
        if (a.ReminderSet) {
            // A null time marks the trigger as relative, and the negative duration puts it before
            // the start: 15 minutes give -900 seconds.
            icaltriggertype trigger{icaltime_null_time(), icaldurationtype_from_int(-60 * a.ReminderMinutesBeforeStart)};
            AddAlarm(ev, trigger, a.Subject);
        }
        icalcomponent_add_component(cal.get(), ev);
        if (a.IsRecurring())
            for (const TPimException& e : a.Exceptions) {
                if (e.Deleted)
                    continue;
                icalcomponent* ex = icalcomponent_new_vevent();
                AddCommon(ex, item, uid);
                // Names the occurrence by the time it had before it was moved. It is a date or a
                // timed value just as the start of the series is, and MergeCalendar matches on it.
                AddTime(ex, icalproperty_new_recurrenceid(IcalLocal(e.OriginalDate, a.AllDayEvent)), a.AllDayEvent);
                AddText(ex, ICAL_SUMMARY_PROPERTY, e.Subject);
                AddText(ex, ICAL_DESCRIPTION_PROPERTY, e.Body);
                AddText(ex, ICAL_LOCATION_PROPERTY, e.Location);
                AddEventTimes(ex, e.Start, e.End, a.AllDayEvent);
                icalcomponent_add_component(cal.get(), ex);
            }
    } else {
        const TPimTask& t = item.Task();
        icalcomponent* td = icalcomponent_new_vtodo();
        AddCommon(td, item, uid);
        AddText(td, ICAL_SUMMARY_PROPERTY, t.Subject);
        AddText(td, ICAL_DESCRIPTION_PROPERTY, t.Body);
        // Tasks know only a due day, so DUE is written as a date. MergeCalendar sees to it that an
        // old time of day is not lost when the day is unchanged.
        if (t.DueDate.isValid())
            icalcomponent_add_property(td, icalproperty_new_due(IcalLocal(QDateTime(t.DueDate, QTime(0, 0)), true)));
        icalcomponent_add_property(td, icalproperty_new_percentcomplete(t.PercentComplete));
        const icalproperty_status status = t.Complete || t.Status == 2 ? ICAL_STATUS_COMPLETED
                                           : t.Status == 1             ? ICAL_STATUS_INPROCESS
                                                                       : ICAL_STATUS_NEEDSACTION;
        icalcomponent_add_property(td, icalproperty_new_status(status));
        if (t.Complete)
            AddX(td, "X-KC-COMPLETE", QStringLiteral("TRUE"));
        // iCalendar: 1 highest, 5 normal, 9 lowest; 0 undefined (no
        // property; one the item has stays).
        const int priority = t.Priority > 0 ? qMin(t.Priority, 9) : t.Importance >= 2 ? 1 : t.Importance <= 0 ? 9 : 0;
        if (priority > 0)
            icalcomponent_add_property(td, icalproperty_new_priority(priority));
        if (t.ReminderSet && t.ReminderTime.isValid()) {
            // A task's reminder is a fixed moment, not a distance from a start, so it goes out as
            // an absolute time; those are written in UTC.
            icaltriggertype trigger{IcalUtc(WallToUtc(t.ReminderTime)), icaldurationtype_null_duration()};
            AddAlarm(td, trigger, t.Subject);
        }
        icalcomponent_add_component(cal.get(), td);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray out(text);
    free(text);
    return out;
}

// ----- writing a calendar item back

bool IsX(icalproperty* p, const char* name)
{
    // The kind is tested first, because only an extension property has such a name.
    return icalproperty_isa(p) == ICAL_X_PROPERTY && qstrcmp(icalproperty_get_x_name(p), name) == 0;
}

// The properties a series' own event, a changed occurrence or a task is
// written with (those its values stand for).
bool EventProperty(icalproperty* p)
{
    switch (icalproperty_isa(p)) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_CLASS_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DESCRIPTION_PROPERTY:
    case ICAL_LOCATION_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DTEND_PROPERTY:
    case ICAL_DURATION_PROPERTY:
    case ICAL_TRANSP_PROPERTY:
    case ICAL_RRULE_PROPERTY:
    case ICAL_EXDATE_PROPERTY:
        return true;
    default:
        break;
    }
    return IsX(p, "X-MICROSOFT-CDO-BUSYSTATUS");
}

// Shorter than the master's list on purpose of what is written: changed occurrences are written
// without TRANSP and busy status, so listing those here would delete the old ones with nothing to
// replace them.
bool OccurrenceProperty(icalproperty* p)
{
    switch (icalproperty_isa(p)) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_CLASS_PROPERTY:
    case ICAL_RECURRENCEID_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DESCRIPTION_PROPERTY:
    case ICAL_LOCATION_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DTEND_PROPERTY:
    case ICAL_DURATION_PROPERTY:
        return true;
    default:
        break;
    }
    return false;
}

// Lists what CalendarToText writes for a task. A start date or a completion time is not among them
// and stays, except that MergeCalendar removes the latter itself when the task is no longer
// completed.
bool TaskProperty(icalproperty* p)
{
    switch (icalproperty_isa(p)) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_CLASS_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DESCRIPTION_PROPERTY:
    case ICAL_DUE_PROPERTY:
    case ICAL_PERCENTCOMPLETE_PROPERTY:
    case ICAL_STATUS_PROPERTY:
    case ICAL_PRIORITY_PROPERTY:
        return true;
    default:
        break;
    }
    return IsX(p, "X-KC-COMPLETE");
}

QList<icalproperty*> Properties(icalcomponent* c)
{
    // Collects the pointers first, because libical keeps its place in the list inside the
    // component; removing a property while walking would upset the walk.
    QList<icalproperty*> list;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
        list << p;
    return list;
}

QList<icalcomponent*> Components(icalcomponent* c, icalcomponent_kind kind)
{
    QList<icalcomponent*> list;
    for (icalcomponent* x = icalcomponent_get_first_component(c, kind); x; x = icalcomponent_get_next_component(c, kind))
        list << x;
    return list;
}

// The old component takes the fresh one's properties in place of its own
// of the same meaning (kept: a property of the old one that keep names).
void ReplaceProperties(icalcomponent* old, icalcomponent* fresh, bool (*mapped)(icalproperty*),
                       const std::function<bool(icalproperty*)>& keep = {})
{
    QList<icalproperty*> kept;
    // Old properties go even if the fresh component has none of that kind, which is how a value
    // the user has cleared leaves the file.
    for (icalproperty* p : Properties(old))
        if (mapped(p)) {
            if (keep && keep(p)) {
                kept << p;
                continue;
            }
            // Removing only detaches the property and leaves it to the caller, so it has to be
            // freed here.
            icalcomponent_remove_property(old, p);
            icalproperty_free(p);
        }
    for (icalproperty* p : Properties(fresh)) {
        // A kept property shuts out the fresh one of its kind. The comparison knows kinds only, so
        // a keep that named one extension property would shut out all fresh extensions.
        const bool replaced = std::any_of(kept.cbegin(), kept.cend(),
                                          [p](icalproperty* k) { return icalproperty_isa(k) == icalproperty_isa(p); });
        // A copy, since the original still belongs to the fresh calendar and is freed with it.
        if (!replaced)
            icalcomponent_add_property(old, icalproperty_new_clone(p));
    }
}

// The reminder is the first alarm (of an event: when it is relative to the
// start): it gives way to the fresh one, which comes first; the other
// alarms stay after it.
void ReplaceReminder(icalcomponent* old, icalcomponent* fresh, bool task)
{
    QList<icalcomponent*> alarms = Components(old, ICAL_VALARM_COMPONENT);
    // All alarms are detached first, as components can only be appended: the fresh reminder has to
    // come before the rest because CalendarFromText reads the first alarm as the reminder.
    for (icalcomponent* a : alarms)
        icalcomponent_remove_component(old, a);
    if (!alarms.isEmpty()) {
        icalproperty* trigger = icalcomponent_get_first_property(alarms.first(), ICAL_TRIGGER_PROPERTY);
        // An alarm of an event at a fixed time was never read as the reminder, so it is not
        // replaced. One without a trigger was, and counts as the reminder here as well.
        const bool reminder = task || !trigger || icaltime_is_null_time(icalproperty_get_trigger(trigger).time);
        if (reminder)
            icalcomponent_free(alarms.takeFirst());
    }
    for (icalcomponent* a : Components(fresh, ICAL_VALARM_COMPONENT))
        icalcomponent_add_component(old, icalcomponent_new_clone(a));
    for (icalcomponent* a : alarms)
        icalcomponent_add_component(old, a);
}

// The master (no RECURRENCE-ID) and the changed occurrences of the
// calendar's events or tasks.
icalcomponent* Master(icalcomponent* root, icalcomponent_kind kind, QList<icalcomponent*>* overrides = nullptr)
{
    icalcomponent* master = nullptr;
    // The first component without a RECURRENCE-ID is the master; further ones of that sort are
    // passed over and left as they are.
    for (icalcomponent* c : Components(root, kind)) {
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            if (overrides)
                *overrides << c;
        } else if (!master) {
            master = c;
        }
    }
    return master;
}

// The item's calendar written over the calendar it was read from: the
// properties its values stand for are replaced, the reminder too; the
// attendees, the organizer, other alarms, other programs' properties and
// the time zones stay. Changed occurrences are matched by their original
// time.
QByteArray MergeCalendar(const QByteArray& source, const QByteArray& fresh, bool task)
{
    TIcal old(icalparser_parse_string(source.constData()));
    TIcal now(icalparser_parse_string(fresh.constData()));
    // The parser leaves its error state set after odd input; it is cleared so that it does not
    // affect later calls.
    icalerror_clear_errno();
    // Without two readable calendars, or below without a master in each, there is nothing to match
    // up, and the fresh text is used alone.
    if (!old || !now || icalcomponent_isa(old.get()) != ICAL_VCALENDAR_COMPONENT)
        return fresh;
    const icalcomponent_kind kind = task ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    QList<icalcomponent*> oldOverrides, newOverrides;
    icalcomponent* oldMaster = Master(old.get(), kind, &oldOverrides);
    icalcomponent* newMaster = Master(now.get(), kind, &newOverrides);
    if (!oldMaster || !newMaster)
        return fresh;
    if (task) {
        // A due date that stays keeps its time of day and zone; the
        // completion time goes with the completion.
        // An undefined priority keeps the item's own (an explicit 0).
        const QDate due = ComponentTime(newMaster, ICAL_DUE_PROPERTY).date();
        const bool undefinedPriority = !icalcomponent_get_first_property(newMaster, ICAL_PRIORITY_PROPERTY);
        ReplaceProperties(oldMaster, newMaster, &TaskProperty, [&](icalproperty* p) {
            return (icalproperty_isa(p) == ICAL_DUE_PROPERTY && ComponentTime(oldMaster, ICAL_DUE_PROPERTY).date() == due)
                   || (icalproperty_isa(p) == ICAL_PRIORITY_PROPERTY && undefinedPriority);
        });
        if (icalproperty* status = icalcomponent_get_first_property(newMaster, ICAL_STATUS_PROPERTY);
            !status || icalproperty_get_status(status) != ICAL_STATUS_COMPLETED)
            while (icalproperty* done = icalcomponent_get_first_property(oldMaster, ICAL_COMPLETED_PROPERTY)) {
                icalcomponent_remove_property(oldMaster, done);
                icalproperty_free(done);
            }
    } else {
        ReplaceProperties(oldMaster, newMaster, &EventProperty);
        // The changed occurrences: the same ones take the new values, gone
        // ones go, new ones come.
        const auto original = [](icalcomponent* c) { return ComponentTime(c, ICAL_RECURRENCEID_PROPERTY); };
        for (icalcomponent* o : oldOverrides) {
            const auto match = std::find_if(newOverrides.begin(), newOverrides.end(),
                                            [&](icalcomponent* n) { return original(n) == original(o); });
            if (match == newOverrides.end()) {
                // The order matters: the component is first taken out of its tree and then freed,
                // or the tree would free it again at the end.
                icalcomponent_remove_component(old.get(), o);
                icalcomponent_free(o);
                continue;
            }
            ReplaceProperties(o, *match, &OccurrenceProperty);
            // Matched ones leave the list, so that what remains after the loop are the occurrences
            // the old calendar did not have.
            newOverrides.erase(match);
        }
        for (icalcomponent* n : newOverrides)
            icalcomponent_add_component(old.get(), icalcomponent_new_clone(n));
    }
    // Only the master's alarms are touched; a changed occurrence keeps those it had.
    ReplaceReminder(oldMaster, newMaster, task);
    // The zone the new times are written in.
    for (icalcomponent* zone : Components(now.get(), ICAL_VTIMEZONE_COMPONENT)) {
        const QString tzid = PropText(zone, ICAL_TZID_PROPERTY);
        const QList<icalcomponent*> present = Components(old.get(), ICAL_VTIMEZONE_COMPONENT);
        // A definition already there under the same TZID is kept, as two of one name would leave
        // open which is meant.
        if (std::none_of(present.cbegin(), present.cend(),
                         [&](icalcomponent* z) { return PropText(z, ICAL_TZID_PROPERTY) == tzid; }))
            icalcomponent_add_component(old.get(), icalcomponent_new_clone(zone));
    }
    char* text = icalcomponent_as_ical_string_r(old.get());
    const QByteArray out(text);
    free(text);
    return out;
}

// Reads one item from a calendar that may hold several components: the first master gives the
// item, its changed occurrences become exceptions, and everything else stays in the Source for
// MergeCalendar.
TPimItem CalendarFromText(TPimFolder folder, const QByteArray& text, QString* oUid)
{
    TIcal cal(icalparser_parse_string(text.constData()));
    icalerror_clear_errno();
    if (!cal)
        throw EPimError(PimUnreadableText().toStdString());
    icalcomponent* root = cal.get();
    icalcomponent* master = nullptr;
    QList<icalcomponent*> overrides;
    bool todo = false;
    // Events are looked at before tasks, and the loop ends at the first kind that has a master, so
    // a calendar with both is read as an appointment.
    for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT}) {
        if (icalcomponent_isa(root) == kind)
            master = root;
        for (icalcomponent* c = icalcomponent_get_first_component(root, kind); c;
             c = icalcomponent_get_next_component(root, kind)) {
            if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                overrides << c;
            else if (!master)
                master = c;
        }
        if (master) {
            todo = kind == ICAL_VTODO_COMPONENT;
            break;
        }
    }
    if (!master && !overrides.isEmpty())
        master = overrides.takeFirst(); // a lone changed occurrence
    if (!master)
        throw EPimError(PimUnreadableText().toStdString());
    TPimItem item(folder, todo ? TPimItemKind::Task : TPimItemKind::Appointment);
    if (oUid)
        *oUid = PropText(master, ICAL_UID_PROPERTY);
    // LAST-MODIFIED tells when the entry changed, so it goes before DTSTAMP, which is used only
    // when the former is absent.
    if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_LASTMODIFIED_PROPERTY))
        item.LastModificationTime = StampOf(icalproperty_get_lastmodified(p));
    else if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_DTSTAMP_PROPERTY))
        item.LastModificationTime = StampOf(icalproperty_get_dtstamp(p));
    if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_CLASS_PROPERTY))
        item.Sensitivity = icalproperty_get_class(p) == ICAL_CLASS_PUBLIC ? SensitivityNormal : SensitivityPrivate;
    icalcomponent* alarm = icalcomponent_get_first_component(master, ICAL_VALARM_COMPONENT);
    // Starts as a relative trigger of length zero, which is what an alarm without a TRIGGER is
    // then taken for.
    icaltriggertype trigger{icaltime_null_time(), icaldurationtype_null_duration()};
    if (alarm)
        if (icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
            trigger = icalproperty_get_trigger(p);
    if (todo) {
        TPimTask& t = item.Task();
        t.Subject = PropText(master, ICAL_SUMMARY_PROPERTY);
        t.Body = PropText(master, ICAL_DESCRIPTION_PROPERTY);
        t.DueDate = ComponentTime(master, ICAL_DUE_PROPERTY).date();
        if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_PERCENTCOMPLETE_PROPERTY))
            t.PercentComplete = icalproperty_get_percentcomplete(p);
        const icalproperty* sp = icalcomponent_get_first_property(master, ICAL_STATUS_PROPERTY);
        const icalproperty_status status = sp ? icalproperty_get_status(sp) : ICAL_STATUS_NEEDSACTION;
        t.Status = status == ICAL_STATUS_COMPLETED ? 2 : status == ICAL_STATUS_INPROCESS ? 1 : 0;
        t.Complete = status == ICAL_STATUS_COMPLETED || !XText(master, "X-KC-COMPLETE").isEmpty();
        if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_PRIORITY_PROPERTY)) {
            const int prio = icalproperty_get_priority(p);
            // 1 to 4 is high, 6 to 9 low, and 5 or the undefined 0 normal. The number itself is
            // kept in Priority as well, so a 3 is written back as 3 and not as the 1 that high
            // importance alone would give.
            t.Importance = prio >= 1 && prio <= 4 ? 2 : prio >= 6 ? 0 : 1;
            t.Priority = qBound(0, prio, 9);
        }
        if (alarm) {
            t.ReminderSet = true;
            // A relative trigger is counted from midnight of the due day: 15 minutes before 3 May
            // gives 2 May 23:45.
            t.ReminderTime = !icaltime_is_null_time(trigger.time)
                                 ? FromIcalTime(trigger.time)
                                 : QDateTime(t.DueDate, QTime(0, 0)).addSecs(icaldurationtype_as_int(trigger.duration));
        }
        return item;
    }
    TPimAppointment& a = item.Appointment();
    a.Subject = PropText(master, ICAL_SUMMARY_PROPERTY);
    a.Body = PropText(master, ICAL_DESCRIPTION_PROPERTY);
    a.Location = PropText(master, ICAL_LOCATION_PROPERTY);
    a.Start = ComponentTime(master, ICAL_DTSTART_PROPERTY);
    a.End = ComponentTime(master, ICAL_DTEND_PROPERTY);
    icalproperty* dtstart = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    // The start alone decides: a DTSTART that is a date makes the event an all-day one.
    a.AllDayEvent = dtstart && icalproperty_get_dtstart(dtstart).is_date;
    // An event may give a DURATION instead of an end. With neither, an all-day event lasts one
    // day, 86400 seconds, and a timed one ends when it starts.
    if (!a.End.isValid()) {
        const icaldurationtype d = icalcomponent_get_duration(master);
        a.End = a.Start.addSecs(icaldurationtype_is_null_duration(d) ? (a.AllDayEvent ? 86400 : 0)
                                                                      : icaldurationtype_as_int(d));
    }
    const QString busy = XText(master, "X-MICROSOFT-CDO-BUSYSTATUS").toUpper();
    // Busy is the starting point and also what an unknown name leaves. TRANSP is asked only if the
    // finer property is missing, since it cannot tell tentative from busy.
    a.BusyStatus = 2;
    for (int i = 0; i < 4; ++i)
        if (busy == QLatin1String(BusyNames[i]))
            a.BusyStatus = i;
    if (busy.isEmpty())
        if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_TRANSP_PROPERTY))
            a.BusyStatus = icalproperty_get_transp(p) == ICAL_TRANSP_TRANSPARENT ? 0 : 2;
    // An alarm at a fixed time cannot be given as minutes before the start, so it is not shown as
    // a reminder; ReplaceReminder leaves it in place.
    if (alarm && icaltime_is_null_time(trigger.time)) {
        a.ReminderSet = true;
        // The duration before the start is negative: -900 seconds give 15 minutes. Seconds short
        // of a full minute are dropped.
        a.ReminderMinutesBeforeStart = -icaldurationtype_as_int(trigger.duration) / 60;
    }
    // Exceptions mean something only in a series, so excluded dates and changed occurrences are
    // read only when there is a rule.
    if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        a.RecurrenceRule = RuleIn(icalproperty_get_rrule(p));
        for (icalproperty* x = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); x;
             x = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
            TPimException e;
            e.Deleted = true;
            // Goes through ZonedTime with the property itself, as each excluded date may carry a
            // TZID of its own.
            e.OriginalDate = ZonedTime(master, x, icalproperty_get_exdate(x));
            a.Exceptions << e;
        }
        for (icalcomponent* o : overrides) {
            TPimException e;
            e.OriginalDate = ComponentTime(o, ICAL_RECURRENCEID_PROPERTY);
            e.Start = ComponentTime(o, ICAL_DTSTART_PROPERTY);
            e.End = ComponentTime(o, ICAL_DTEND_PROPERTY);
            e.Subject = PropText(o, ICAL_SUMMARY_PROPERTY);
            e.Body = PropText(o, ICAL_DESCRIPTION_PROPERTY);
            e.Location = PropText(o, ICAL_LOCATION_PROPERTY);
            a.Exceptions << e;
        }
    }
    return item;
}

} // namespace

QString PimUnreadableText()
{
    return TranslateText(QStringLiteral("Die Antwort enthält keine lesbare Adresse, keinen Termin und keine Aufgabe."));
}

QString ItemFileSuffix(TPimItemKind iKind)
{
    return iKind == TPimItemKind::Contact ? QStringLiteral("vcf") : QStringLiteral("ics");
}

QByteArray ItemToText(const TPimItem& iItem, const QString& iUid)
{
    // For an item marked this way the text is passed on byte for byte, and neither its values nor
    // iUid are looked at.
    if (iItem.SourceAsItStands && !iItem.Source.isEmpty())
        return iItem.Source;
    if (iItem.Kind() == TPimItemKind::Contact) {
        const QByteArray fresh = ContactToText(iItem, iUid);
        // Merges only into a source that is itself a card; the comparison ignores case and leading
        // blanks, as ItemFromText does.
        return iItem.Source.trimmed().toUpper().startsWith("BEGIN:VCARD") ? MergeCard(iItem.Source, fresh) : fresh;
    }
    const QByteArray fresh = CalendarToText(iItem, iUid);
    return iItem.Source.isEmpty() ? fresh : MergeCalendar(iItem.Source, fresh, iItem.Kind() == TPimItemKind::Task);
}

QString PimUnreadableItemText(const QString& iName)
{
    return TranslateFormatValue(QStringLiteral("Der Eintrag %s kann nicht gelesen werden und bleibt unverändert."), iName);
}

// Decides by the text and not by the folder, so the kind of the item returned need not be the
// usual one of iFolder.
TPimItem ItemFromText(TPimFolder iFolder, const QByteArray& iText, QString* oUid)
{
    // The first 200 bytes are enough to recognize the kind, which spares turning a long text into
    // capitals. Blank lines in front and small letters do no harm.
    const QByteArray head = iText.left(200).trimmed().toUpper();
    if (head.startsWith("BEGIN:VCARD")) {
        try {
            const TVCard card = ParseVCard(QString::fromUtf8(iText));
            if (oUid)
                *oUid = card.Uid;
            return ContactFromCard(iFolder, card);
        } catch (const std::runtime_error&) {
            // Callers such as ReadFolder catch EPimError to mark an entry unreadable, so the card
            // reader's error is turned into that one.
            throw EPimError(PimUnreadableText().toStdString());
        }
    }
    if (head.startsWith("BEGIN:VCALENDAR"))
        return CalendarFromText(iFolder, iText, oUid);
    throw EPimError(PimUnreadableText().toStdString());
}

} // namespace Pim

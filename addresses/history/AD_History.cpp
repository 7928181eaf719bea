/*
 * Holds the parts of the address history that need no window: the description of each tab, its
 * SELECT, the rules for showing and deleting, and the conversion of a record into a row of the
 * overall list. AddressScope finds the address numbers, ScopeCondition turns such numbers into a
 * condition, and HistorySelect joins the conditions it is given with the tab's columns and tables.
 * Mails have no SELECT; they are matched by mail address through HistoryMailAddresses and
 * HistoryMailMatches. The functions keep nothing between calls, and those that reach the database
 * work in the caller's transaction without ending it here.
 */
#include "addresses/history/AD_History.h"

#include "addresses/contacts/KT_Contact.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "data/rights/CreatorRights.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

namespace {

// Indexed by the value of HistoryTab, so the rows must stay in the order of that enumeration. The
// last entry is the column the date filter applies to; its prefix has to be the alias the table
// carries in HistorySelect, as in B.TERSTR, where T_CL00001 is B. A null there means the tab's
// SELECT gets no date condition.
const THistoryTabInfo Tabs[HistoryTabCount] = {
    {"GridContactView", "Kontakte", "Kontakte (%sx)", "T_KT00001", "KONNUM", "KON", "A.KONDAT"},
    {"GridDateView", "Termine", "Termine (%sx)", "T_CL00001", "TERNUM", "TER", "B.TERSTR"},
    {"GridToDoView", "Aufgaben", "Aufgaben (%sx)", "T_TD00001", "AUFNUM", "AUF", "B.ERLDAT"},
    {"GridMailView", "E-Mails", "E-Mails (%sx)", "", "EMAFIL", "EMA", nullptr},
    {"GridDocumentView", "Dokumente", "Dokumente (%sx)", "T_DK00001", "DOKNUM", "DOK", "A.DOKDAT"},
    {"GridCalculationView", "Kalkulationen", "Kalkulationen (%sx)", "T_KA00001", "KALNUM", "KAL", "A.KALDAT"},
    {"GridTextView", "Texte", "Texte (%sx)", "T_TX00001", "TEXNUM", "TEX", "A.TEXDAT"},
    {"GridInvoiceView", "Ange. und Rechn.", "Ange. und Rechn. (%sx)", "T_FK00010", "FAKNUM", "FAK", "A.FAKDAT"},
    {"GridProjectView", "Projekte", "Projekte (%sx)", "T_PJ00001", "PRJNUM", "PRJ", nullptr},
    {"GridFolderView", "Sammelmappen", "Sammelmappen (%sx)", "T_FL00001", "FOLNUM", "FOL", nullptr},
};

// For the SELECTs in which the address table has the alias B. Contacts list their name columns
// themselves because they take ADRNUM from A; appointments and to-dos join the address table as C.
const QString NameColumnsB =
    QStringLiteral("B.ADRNUM, B.PARNUM, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, B.NAMTIT");

// A column the data set does not have gives an empty text and no error, which lets HistoryListRow
// ask every tab for the same common columns.
QString Text(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// Like Text(), but keeps the type and gives a null value for a column that does not exist; its
// toInt() is then 0 and its toDateTime() invalid.
QVariant Value(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->Value() : QVariant();
}

// Sets the time to midnight, so 5 March 2024 14:30 becomes 5 March 2024 00:00. A null or invalid
// value stays invalid and later shows as an empty date.
QDateTime DateOnly(const QVariant& iValue)
{
    const QDateTime value = iValue.toDateTime();
    return value.isValid() ? QDateTime(value.date(), QTime(0, 0)) : QDateTime();
}

// A document-like select: the record's columns, referring to the address by
// "ADR" and its number.
QString ArchiveSelect(int iMANDAT, const char* iTable, const QString& iColumns, const THistoryConditions& iC,
                      const QString& iDate)
{
    // REFNUM can be the number of different kinds of record, so the join to the address table is
    // right only together with REFTYP = 'ADR'. Conditions that are empty leave a blank line, which
    // SQL ignores. Table and columns go into the text as they are and must be fixed names from the
    // code.
    return QStringList{QStringLiteral("select distinct A.MANDAT, ") + iColumns
                           + QStringLiteral(", A.KEY_01, A.KEY_02, A.KEY_03, A.KEY_04, A.REFTYP, A.REFNUM, A.CREUSR, "
                                            "A.BEWERT, ")
                           + NameColumnsB,
                       QStringLiteral("from %1 A, T_AD00001 B").arg(QLatin1String(iTable)),
                       QStringLiteral("where A.MANDAT = %1").arg(iMANDAT),
                       QStringLiteral("and   A.REFTYP = 'ADR'"),
                       iC.Reference,
                       iDate,
                       iC.ConfidentialA,
                       QStringLiteral("and   A.MANDAT = B.MANDAT"),
                       QStringLiteral("and   A.REFNUM = B.ADRNUM")}
        .join(QLatin1Char('\n'));
}

// An appointment or to-do with several participants of the scope is listed
// once, under the first of them.
QString FirstParticipant(const QString& iTable, const QString& iKey, const THistoryConditions& iC)
{
    // The scope must be repeated inside the subselect under the alias X. Take participants 12, 15
    // and 40 and a scope of 15 and 40: the minimum within the scope is 15, and the appointment
    // appears once, under 15. Without the scope the minimum would be 12, which the outer condition
    // excludes, and the appointment would vanish. The replacement relies on iC.Address naming its
    // column exactly A.ADRNUM.
    QString scope = iC.Address;
    scope.replace(QStringLiteral("A.ADRNUM"), QStringLiteral("X.ADRNUM"));
    return QStringLiteral("and   A.ADRNUM = (select min(X.ADRNUM) from %1 X where X.MANDAT = A.MANDAT and X.%2 = A.%2 %3)")
        .arg(iTable, iKey, scope);
}

} // namespace

// The index is not checked, so iTab must be one of the real tabs.
const THistoryTabInfo& HistoryTabInfo(HistoryTab iTab) { return Tabs[int(iTab)]; }

// The rights come in as arguments, which keeps the rule independent of the signed-in user's
// globals. Contacts, appointments, to-dos and mails need no module right and fall to the default,
// as would a newly added tab.
bool HistoryTabAllowed(HistoryTab iTab, bool iMODARC, bool iMODFAK, bool iMODPRJ)
{
    switch (iTab) {
    case HistoryTab::Document:
    case HistoryTab::Calculation:
    case HistoryTab::Text:
    case HistoryTab::Folder:
        return iMODARC;
    case HistoryTab::Invoice:
        return iMODFAK;
    case HistoryTab::Project:
        return iMODPRJ;
    default:
        return true;
    }
}

// The address itself is always the first entry, so the result is never empty. With persons, the
// procedure's numbers are added without duplicates: if it returns 12, 31, 32 and 31 for address
// 12, the scope is 12, 31, 32.
QList<int> AddressScope(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, bool iWithPersons)
{
    QList<int> scope{iADRNUM};
    if (!iWithPersons)
        return scope;
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select A.ADRNUM from P_AD00001A(:M, :A) A"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("A"), iADRNUM);
    q.ExecQuery();
    while (q.Next()) {
        const int number = q.Value(0).toInt();
        if (!scope.contains(number))
            scope << number;
    }
    q.Close();
    return scope;
}

// Begins with "and", so it can only follow an existing where condition. The scope {12} gives "and
// A.ADRNUM = 12", the scope {12, 31} gives "and A.ADRNUM in (12,31)"; iColumn has to bring its
// alias along.
QString ScopeCondition(const QString& iColumn, const QList<int>& iScope)
{
    if (iScope.size() == 1)
        return QStringLiteral("and   %1 = %2").arg(iColumn).arg(iScope.first());
    QStringList numbers;
    for (int number : iScope)
        numbers << QString::number(number);
    // A scope always holds the address itself; an empty one matches nothing.
    return QStringLiteral("and   %1 in (%2)").arg(iColumn, numbers.isEmpty() ? QStringLiteral("NULL") : numbers.join(QLatin1Char(',')));
}

// The same date filter comes in two versions, one per alias, and the prefix of the tab's date
// column decides between them: A.KONDAT takes iQueryA, B.TERSTR takes iQueryB. Tabs without a date
// column get an empty text.
QString HistoryDateCondition(HistoryTab iTab, const QString& iQueryA, const QString& iQueryB)
{
    const char* column = HistoryTabInfo(iTab).DateField;
    if (!column)
        return {};
    const QString target = QLatin1String(column);
    return ReplaceHistoryDate(target.startsWith(QLatin1String("B.")) ? iQueryB : iQueryA, target);
}

QString ReplaceHistoryDate(const QString& iQuery, const QString& iColumn)
{
    QString text = iQuery;
    // The first two characters are the alias with its dot, so B.TERSTR looks for B.HISDAT. Only
    // the first occurrence is replaced, and a text without the placeholder, such as an empty
    // filter, comes back unchanged.
    const QString placeholder = iColumn.left(2) + QStringLiteral("HISDAT");
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), iColumn);
    return text;
}

// Builds the statement line by line; a condition that is empty simply leaves a blank line. Each
// condition in iC is written for a fixed alias, so the aliases in the from lines must not be
// swapped. The selected names matter too: HistoryListRow reads the columns by name and shows a
// missing one as empty.
QString HistorySelect(HistoryTab iTab, int iMANDAT, const THistoryConditions& iC)
{
    const QString date = HistoryDateCondition(iTab, iC.QueryA, iC.QueryB);
    // Supplies the "where" of the statement. It must stay the first condition, since those after
    // it begin with "and".
    const QString tenant = QStringLiteral("where A.MANDAT = %1").arg(iMANDAT);
    QStringList lines;
    switch (iTab) {
    case HistoryTab::Contact:
        lines = {QStringLiteral("select distinct A.MANDAT, A.KONNUM, A.REFTYP, A.REFNUM, A.REFTXT, A.ADRNUM, A.KONDAT, "
                                "A.ERGEBN, A.ERGWEG, A.ERGTYP, A.ERGTHE, A.ERGDAT, A.ERGINF, A.ANZTER, A.ANZAUF, "
                                "A.CREUSR, A.BEWERT, B.PARNUM, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, B.NAMTIT"),
                 QStringLiteral("from T_KT00001 A, T_AD00001 B"), tenant, iC.Address, date,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")};
        break;
    case HistoryTab::Date:
        // A is the participant, B the appointment and C the participant's address. The scope
        // therefore tests A, while the rights and the date test B. FirstParticipant keeps an
        // appointment with several participants from appearing several times.
        lines = {QStringLiteral("select distinct A.MANDAT, A.TERNUM, A.ADRNUM, B.SYSUSR, B.TERSTR, B.TEREND, B.CAPTIO, "
                                "B.LOCATI, B.OPTINS, B.PRIVAT, B.TERTYP, B.REFTYP, B.NOTICE, B.CREUSR, B.BEWERT, "
                                "C.PARNUM, C.ANRTXT, C.FIRNAM, C.VORNAM, C.NACNAM, C.NAMTIT"),
                 QStringLiteral("from T_CL00002 A, T_CL00001 B, T_AD00001 C"), tenant, iC.Address, iC.DateRightsB, date,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.TERNUM = B.TERNUM"),
                 QStringLiteral("and   A.MANDAT = C.MANDAT"), QStringLiteral("and   A.ADRNUM = C.ADRNUM"),
                 QStringLiteral("and   B.SPZTER is null"), FirstParticipant(QStringLiteral("T_CL00002"), QStringLiteral("TERNUM"), iC)};
        break;
    case HistoryTab::ToDo:
        // Built like the appointments, except that the rights condition applies to A: the user
        // column SYSUSR is taken from the participant row here and from B there.
        lines = {QStringLiteral("select distinct A.MANDAT, A.AUFNUM, A.ADRNUM, A.SYSUSR, B.AUFTXT, B.AUFTHE, B.ISERLE, "
                                "B.ERLDAT, B.COLORS, B.REFTYP, B.NOTTXT, B.CREUSR, B.BEWERT, C.PARNUM, C.ANRTXT, "
                                "C.FIRNAM, C.VORNAM, C.NACNAM, C.NAMTIT"),
                 QStringLiteral("from T_TD00002 A, T_TD00001 B, T_AD00001 C"), tenant, iC.Address, iC.ToDoRightsA, date,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.AUFNUM = B.AUFNUM"),
                 QStringLiteral("and   A.MANDAT = C.MANDAT"), QStringLiteral("and   A.ADRNUM = C.ADRNUM"),
                 FirstParticipant(QStringLiteral("T_TD00002"), QStringLiteral("AUFNUM"), iC)};
        break;
    case HistoryTab::Document:
        return ArchiveSelect(iMANDAT, "T_DK00001", QStringLiteral("A.DOKNUM, A.DOKTYP, A.DOKTXT, A.DOKDAT, A.PRIORI"),
                             iC, date);
    case HistoryTab::Calculation:
        return ArchiveSelect(iMANDAT, "T_KA00001", QStringLiteral("A.KALNUM, A.KALTXT, A.KALDAT, A.PRIORI, A.ISVORL"),
                             iC, date);
    case HistoryTab::Text:
        return ArchiveSelect(iMANDAT, "T_TX00001", QStringLiteral("A.TEXNUM, A.TEXTXT, A.TEXDAT, A.PRIORI, A.ISVORL"),
                             iC, date);
    case HistoryTab::Invoice:
        lines = {QStringLiteral("select distinct A.MANDAT, A.FAKNUM, A.FAKTYP, A.FAKART, A.FAKSTA, A.ZUONUM, A.FAKDAT, "
                                "A.FAKNET, A.FAKBRT, A.ANZTER, A.ANZAUF, A.PRJNUM, A.PRJTXT, A.FAKINF, A.CREUSR, "
                                "A.BEWERT, ")
                     + NameColumnsB,
                 QStringLiteral("from T_FK00010 A, T_AD00001 B"), tenant, iC.Address, date,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")};
        break;
    case HistoryTab::Project:
        // Has no date line, as the tab has no date column and the condition would be empty anyway;
        // the same goes for the collections.
        lines = {QStringLiteral("select distinct A.MANDAT, A.PRJNUM, A.PRJTXT, A.PRJDAT, A.PRJGRP, A.PJGTXT, A.ERFWAH, "
                                "A.UMSHOC, A.STATUS, A.ISACTI, A.PLN_ZEISTD, A.IST_ZEISTD, A.NOTICE, A.CREUSR, "
                                "A.BEWERT, ")
                     + NameColumnsB,
                 QStringLiteral("from T_PJ00001 A, T_AD00001 B"), tenant, iC.Address, iC.ConfidentialA,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")};
        break;
    case HistoryTab::Folder:
        lines = {QStringLiteral("select distinct A.MANDAT, A.FOLNUM, A.FOLTXT, A.FOLGRP, A.FLGTXT, A.STATUS, A.ISACTI, "
                                "A.FITCNT, A.NOTICE, A.CREUSR, A.BEWERT, ")
                     + NameColumnsB,
                 QStringLiteral("from T_FL00001 A, T_AD00001 B"), tenant, iC.Address, iC.ConfidentialA,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")};
        break;
    case HistoryTab::Mail:
        // Mails come from the local mail store and not from a table, so there is no statement to
        // run for this tab.
        return {};
    }
    return lines.join(QLatin1Char('\n'));
}

// Collects the mail addresses from all four columns of every address found, trimmed, in lower case
// and without duplicates. HistoryMailMatches depends on the lower case, because it lowers only the
// mail's side before comparing. The two conditions must use the alias A and begin with "and" or be
// empty.
QStringList HistoryMailAddresses(IBTransaction* iTransaction, int iMANDAT, const QString& iPrivateFilterA,
                                 const QString& iAddressCondition)
{
    IBSQL q(iTransaction);
    q.SetSQL(QStringList{QStringLiteral("select distinct A.EMA_01, A.EMA_02, A.EMA_03, A.EMA_04 from T_AD00001 A"),
                         QStringLiteral("where A.MANDAT = :M"), iPrivateFilterA, iAddressCondition}
                 .join(QLatin1Char('\n')));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.ExecQuery();
    QStringList addresses;
    while (q.Next())
        for (int i = 0; i < 4; ++i) {
            const QString address = q.Value(i).toString().trimmed().toLower();
            // Leaving out empty entries is essential: every text contains the empty string, so a
            // single one would make nearly every mail match.
            if (!address.isEmpty() && !addresses.contains(address))
                addresses << address;
        }
    q.Close();
    return addresses;
}

// The date limit includes its own day, so a mail of 5 March passes a limit of 5 March. With no
// addresses nothing matches.
bool HistoryMailMatches(const TMailIndexEntry& iMail, const QStringList& iAddresses, const QDate& iSince)
{
    // A limit in 1900 or earlier counts as none, which covers the zero day 30 December 1899. Once
    // a real limit is set, a mail without a valid date compares as earlier and drops out.
    if (iSince.isValid() && iSince.year() > 1900 && iMail.EMADAT.date() < iSince)
        return false;
    for (const QString* text : {&iMail.EMAFRO, &iMail.EMAREC, &iMail.EMACC, &iMail.EMABCC}) {
        const QString lower = text->trimmed().toLower();
        if (lower.isEmpty())
            continue;
        // Searches within the field and does not test for equality, because a sender or recipient
        // field can hold a display name and several addresses.
        for (const QString& address : iAddresses)
            if (lower.contains(address))
                return true;
    }
    return false;
}

// Reads the code texts into maps once, so that converting many contacts needs no query for each
// row. The keys are numbers, as HistoryListRow looks them up with toInt().
THistoryCodeTexts ReadHistoryCodeTexts(IBTransaction* iTransaction, int iMANDAT)
{
    THistoryCodeTexts texts;
    for (const TContactCode& code : ContactTopics(iTransaction, iMANDAT, ContactKind::General, 0))
        texts.Topics.insert(code.Value.toInt(), code.Text);
    for (const TContactCode& code : ContactResults(iTransaction, iMANDAT, ContactKind::General, 0, {}))
        texts.Results.insert(code.Value.toInt(), code.Text);
    return texts;
}

// Converts the record the data set currently stands on and does not move it; the caller does the
// stepping. The columns common to the tabs are filled first and the switch adds or overrides the
// rest. Projects and collections set no date, and only offers and invoices set an amount.
THistoryListRow HistoryListRow(HistoryTab iTab, const TDataSet* iRow, const THistoryCodeTexts& iTexts)
{
    THistoryListRow row;
    const THistoryTabInfo& info = HistoryTabInfo(iTab);
    row.REFTYP = QLatin1String(info.Kind);
    row.REFNUM = Text(iRow, info.Key);
    row.REFNAM = CalcPersonName(Text(iRow, "ANRTXT"), Text(iRow, "FIRNAM"), Text(iRow, "VORNAM"),
                                Text(iRow, "NACNAM"), Text(iRow, "NAMTIT"));
    row.REFCRE = Text(iRow, "CREUSR");
    row.REFBEW = Value(iRow, "BEWERT").toInt();
    switch (iTab) {
    case HistoryTab::Contact: {
        row.REFDAT = Value(iRow, "ERGDAT").toDateTime();
        const QVariant topic = Value(iRow, "ERGTHE");
        const QVariant result = Value(iRow, "ERGEBN");
        row.REFTXT = topic.isNull() ? QString() : iTexts.Topics.value(topic.toInt());
        // Topic and result are joined by a comma only when there is a topic text: "Angebot" and
        // "Interesse" give "Angebot, Interesse", the result alone gives "Interesse".
        if (!result.isNull() && !result.toString().isEmpty()) {
            if (!row.REFTXT.isEmpty())
                row.REFTXT += QStringLiteral(", ");
            row.REFTXT += iTexts.Results.value(result.toInt());
        }
        break;
    }
    case HistoryTab::Date:
        row.REFDAT = Value(iRow, "TERSTR").toDateTime();
        // Tests only the lowest bit of OPTINS, as the field can carry other bits: 5 has it set and
        // loses the time, 4 does not and keeps it.
        if (row.REFDAT.isValid() && (Value(iRow, "OPTINS").toInt() & 1))
            row.REFDAT = DateOnly(row.REFDAT);
        row.REFTXT = Text(iRow, "CAPTIO");
        break;
    case HistoryTab::ToDo:
        row.REFDAT = DateOnly(Value(iRow, "ERLDAT"));
        row.REFTXT = Text(iRow, "AUFTXT");
        break;
    case HistoryTab::Mail:
        // Overrides the name and creator taken from the common columns. The rating is replaced as
        // well, since mails keep theirs in EMABEW and not in BEWERT.
        row.REFNAM = row.REFCRE = QStringLiteral("--");
        row.REFDAT = Value(iRow, "EMADAT").toDateTime();
        row.REFTXT = Text(iRow, "EMASUB");
        row.REFBEW = Value(iRow, "EMABEW").toInt();
        break;
    case HistoryTab::Document:
        row.REFDAT = DateOnly(Value(iRow, "DOKDAT"));
        row.REFTXT = Text(iRow, "DOKTXT");
        break;
    case HistoryTab::Calculation:
        row.REFDAT = DateOnly(Value(iRow, "KALDAT"));
        row.REFTXT = Text(iRow, "KALTXT");
        break;
    case HistoryTab::Text:
        row.REFDAT = DateOnly(Value(iRow, "TEXDAT"));
        row.REFTXT = Text(iRow, "TEXTXT");
        break;
    case HistoryTab::Invoice: {
        row.REFDAT = DateOnly(Value(iRow, "FAKDAT"));
        const QString type = Text(iRow, "FAKTYP");
        const QString kind = Text(iRow, "FAKART");
        // Puts the text together from type, direction and project. REC with VER and project 12
        // gives the words for invoice and sale followed by the project's text, separated by
        // commas.
        row.REFTXT = type == QLatin1String("REC") ? TextInvoice : type == QLatin1String("ANG") ? TextOffer : QString();
        row.REFTXT += QStringLiteral(", ");
        row.REFTXT += kind == QLatin1String("VER") ? TextSale : kind == QLatin1String("EIN") ? TextPurchase : QString();
        const QVariant project = Value(iRow, "PRJNUM");
        // Both null and -1 stand for no project, so neither may add a third part.
        if (!project.isNull() && project.toInt() != -1)
            row.REFTXT += QStringLiteral(", ") + Text(iRow, "PRJTXT");
        row.REFVAL = Value(iRow, "FAKNET");
        break;
    }
    case HistoryTab::Project:
        row.REFTXT = Text(iRow, "PRJTXT");
        break;
    case HistoryTab::Folder:
        row.REFTXT = Text(iRow, "FOLTXT");
        break;
    }
    return row;
}

// Year first and month padded to two digits make the texts sort by time: "2024/03" comes before
// "2024/11". A row without a date gets "1899/12", while projects and collections, which have no
// date in the list, get the word for none.
QString HistoryMonthText(const QString& iREFTYP, const QDateTime& iREFDAT)
{
    if (iREFTYP == QLatin1String("PRJ") || iREFTYP == QLatin1String("FOL"))
        return TextNone;
    // An empty date counts as the zero day of the date arithmetic.
    const QDate date = iREFDAT.isValid() ? iREFDAT.date() : QDate(1899, 12, 30);
    return QStringLiteral("%1/%2").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
}

// Compares the codes exactly, including case; a code other than these four gives an empty text.
QString DateReferenceWord(const QString& iREFTYP)
{
    if (iREFTYP == QLatin1String("ALL"))
        return TextGeneral;
    if (iREFTYP == QLatin1String("KAM"))
        return TextMarketing;
    if (iREFTYP == QLatin1String("KON"))
        return TextContact;
    if (iREFTYP == QLatin1String("FAK"))
        return TextBilling;
    return {};
}

// Only decides; the deleting is left to the caller. The order of the tests sets which reason the
// user sees: mails are refused before any right is looked at, and a read-only tab is refused even
// for SYSDBA. The user name is compared without regard to case, so "sysdba" may delete documents
// and collections too.
HistoryDeleteRule HistoryDeleteCheck(HistoryTab iTab, bool iReadOnly, const QString& iUser)
{
    if (iTab == HistoryTab::Mail)
        return HistoryDeleteRule::NoMails;
    if (iReadOnly)
        return HistoryDeleteRule::NoRight;
    if ((iTab == HistoryTab::Document || iTab == HistoryTab::Folder) && iUser.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0)
        return HistoryDeleteRule::OnlySysdba;
    return HistoryDeleteRule::Delete;
}

// An empty text means that deleting is allowed, since Delete is the one rule without a message.
QString HistoryDeleteMessage(HistoryDeleteRule iRule)
{
    switch (iRule) {
    case HistoryDeleteRule::NoRight:
        return TranslateText(QStringLiteral("Sie haben keine Berechtigung."));
    case HistoryDeleteRule::OnlySysdba:
        return TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich."));
    case HistoryDeleteRule::NoMails:
        return TranslateText(QStringLiteral("E-Mails können hier nicht gelöscht werden."));
    case HistoryDeleteRule::Delete:
        break;
    }
    return {};
}

// The two branches differ only in table and key column. The numbers are plain integers, so iToDos
// must fit them: a TERNUM passed as a to-do would address whichever to-do has the same number. The
// result of DeleteCreatedRows is handed on unchanged.
QList<int> DeleteDatesOrToDos(IBTransaction* iTransaction, int iMANDAT, bool iToDos, const QList<int>& iNumbers,
                              const QString& iUser, const QList<TDateUserRight>& iRights)
{
    return iToDos ? DeleteCreatedRows(iTransaction, iMANDAT, QStringLiteral("T_TD00001"), QStringLiteral("AUFNUM"),
                                      iNumbers, iUser, iRights)
                  : DeleteCreatedRows(iTransaction, iMANDAT, QStringLiteral("T_CL00001"), QStringLiteral("TERNUM"),
                                      iNumbers, iUser, iRights);
}

// Appends to the two given filters, so together they must already form a condition that an "and"
// can follow. For "FAK" and 12 it adds " and REFTYP = 'FAK' and REFNUM = 12". The type is quoted
// because it is text; the number needs no quoting.
QString ReferenceFilter(const QString& iMANDATFilter, const QString& iRightsFilter, const QString& iREFTYP,
                        int iREFNUM)
{
    return iMANDATFilter + iRightsFilter + QStringLiteral(" and REFTYP = ") + IBQuotedStr(iREFTYP)
        + QStringLiteral(" and REFNUM = ") + QString::number(iREFNUM);
}

// Selects the same columns as the contact tab in HistorySelect, with free filter fragments in
// place of the date condition; a column added to one is usually needed in the other. Scope and
// fragments follow the where line, so each must be empty or begin with "and", and they may use the
// aliases A for the contact and B for the address.
QString AddressContactSelect(int iMANDAT, const QString& iScopeCondition, const QString& iFilterFragments)
{
    return QStringList{QStringLiteral("select distinct A.MANDAT, A.KONNUM, A.CREUSR, A.REFTYP, A.REFNUM, A.REFTXT, "
                                      "A.ADRNUM, A.KONDAT, A.ERGEBN, A.ERGWEG, A.ERGTYP, A.ERGTHE, A.ERGDAT, A.ERGINF, "
                                      "A.ANZTER, A.ANZAUF, A.BEWERT, B.PARNUM, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, "
                                      "B.NAMTIT from T_KT00001 A, T_AD00001 B"),
                       QStringLiteral("where A.MANDAT = %1").arg(iMANDAT), iScopeCondition, iFilterFragments,
                       QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")}
        .join(QLatin1Char('\n'));
}

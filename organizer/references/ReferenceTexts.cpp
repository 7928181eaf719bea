/*
 * Turns database rows into the texts that the record editors display and send by mail.
 * ReadReferenceView chooses the statement for a reference kind, FirstRow runs it and returns a map
 * from column name to value, and ReferenceViewOf builds the page values from that map without
 * touching the database. An empty map means that no row was found, and this meaning is carried
 * through the whole path. ParticipantRecipients runs its own query for the mail recipients, while
 * DateSummaryLines and NotificationText compose plain text from their arguments.
 */
#include "organizer/references/ReferenceTexts.h"

#include "addresses/address/AD_AddressMail.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Looks the code up in a short list of pairs and translates only the text that matches. An unknown
// or empty code gives an empty string, which InvoiceKindText shows as an empty part.
QString Translated(const std::initializer_list<std::pair<const char*, const char*>>& iTexts, const QString& iCode)
{
    for (const auto& [code, text] : iTexts)
        if (iCode == QLatin1String(code))
            return TranslateText(QString::fromUtf8(text));
    return QString();
}

// A column missing from the map gives an empty string, so a misspelt name does not fail but shows
// up as a blank label.
QString Text(const QVariantMap& iRow, const char* iColumn) { return iRow.value(QLatin1String(iColumn)).toString(); }

int Number(const QVariantMap& iRow, const char* iColumn)
{
    // A missing column and a database null both arrive as a null QVariant and become -1, the mark
    // for "no record" used throughout TReferenceView. Plain toInt would give 0 instead.
    const QVariant v = iRow.value(QLatin1String(iColumn));
    return v.isNull() ? -1 : v.toInt();
}

QString AddressName(const QVariantMap& iRow)
{
    return CalcAddressName(Text(iRow, "ANRTXT"), Text(iRow, "FIRNAM"), Text(iRow, "VORNAM"), Text(iRow, "NACNAM"),
                           Text(iRow, "NAMTIT"));
}

// Copies the first row into a map keyed by column name and ignores further rows. The values
// outlive the statement, which is closed before the map is returned.
QVariantMap FirstRow(IBTransaction* iTransaction, const QString& iSQL, const QVariantMap& iParams)
{
    IBSQL q(iTransaction);
    q.SetSQL(iSQL);
    for (auto it = iParams.begin(); it != iParams.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    QVariantMap row;
    if (q.Next())
        for (int i = 0; i < q.FieldCount(); ++i)
            row.insert(q.ColumnInfo(i).Name, q.Value(i));
    q.Close();
    return row;
}

} // namespace

QString InvoiceKindText(const QString& iFAKTYP, const QString& iFAKART, const QString& iFAKSTA)
{
    const QString type = Translated({{"ANG", "Angebot"}, {"REC", "Rechnung"}}, iFAKTYP);
    const QString kind = Translated({{"EIN", "Einkauf"}, {"VER", "Verkauf"}}, iFAKART);
    // Status texts are listed by type and status together, so the same status can read differently
    // for an offer and an invoice. Type "REC" with status "X" is looked up as "REC_X"; without a
    // match the last part stays empty, as in "Rechnung/Verkauf/".
    const QString code = iFAKTYP + QLatin1Char('_') + iFAKSTA;
    QString status;
    for (const TInvoiceStatus& s : InvoiceStatuses())
        if (s.Code == code)
            status = TranslateText(s.Text);
    return type + QLatin1Char('/') + kind + QLatin1Char('/') + status;
}

QString OperationText(const QString& iVORTXT, const QVariant& iERLDAT)
{
    // Without a done date the operation text is returned unchanged, so no empty brackets appear.
    // The date itself follows the short format of the default locale.
    if (iERLDAT.isNull() || !iERLDAT.isValid())
        return iVORTXT;
    return iVORTXT + QStringLiteral(" (") + TranslateText(QStringLiteral("Erledigt bis")) + QLatin1Char(' ')
           + QLocale().toString(iERLDAT.toDate(), QLocale::ShortFormat) + QLatin1Char(')');
}

// The kind and the number of the reference are set even when the row is missing, so the page still
// appears and its button keeps the number. The order of Values must match the captions the panel
// passes to AddPage.
TReferenceView ReferenceViewOf(const QString& iREFTYP, int iREFNUM, const QVariantMap& iRow)
{
    TReferenceView view;
    const bool found = !iRow.isEmpty();
    if (iREFTYP == ReferenceKind::Contact) {
        view.Kind = iREFTYP;
        view.KONNUM = iREFNUM;
        view.ADRNUM = Number(iRow, "ADRNUM");
        view.Values = {Text(iRow, "KAMTXT"), found ? AddressName(iRow) : QString()};
    } else if (iREFTYP == ReferenceKind::Project) {
        view.Kind = iREFTYP;
        view.PITNUM = iREFNUM;
        view.Values = {Text(iRow, "PRJTXT"), OperationText(Text(iRow, "VORTXT"), iRow.value(QStringLiteral("ERLDAT"))),
                       Text(iRow, "TAETXT")};
    } else if (iREFTYP == ReferenceKind::Invoice) {
        view.Kind = iREFTYP;
        view.FAKNUM = iREFNUM;
        view.ADRNUM = Number(iRow, "ADRNUM");
        // The missing row needs its own branch here: the other one would still produce the slashes
        // of InvoiceKindText and the "--" that stands for an invoice without an address.
        if (found) {
            // A null net amount stays blank, because converting it would show it as zero.
            const QVariant net = iRow.value(QStringLiteral("EINNET"));
            view.Values = {InvoiceKindText(Text(iRow, "FAKTYP"), Text(iRow, "FAKART"), Text(iRow, "FAKSTA")),
                           Text(iRow, "ZUONUM"),
                           net.isNull() ? QString() : FormatText(QStringLiteral("%.2n"), {net.toDouble()}),
                           view.ADRNUM == -1 ? QStringLiteral("--") : AddressName(iRow)};
        } else {
            view.Values = {QString(), QString(), QString(), QString()};
        }
    }
    return view;
}

TReferenceView ReadReferenceView(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM)
{
    // Each of the three statements uses the same two parameters, M for the tenant and N for the
    // reference number, so one map serves them all. The selected column names must agree with
    // those ReferenceViewOf reads.
    const QVariantMap params{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), iREFNUM}};
    QString sql;
    if (iREFTYP == ReferenceKind::Contact)
        sql = QStringLiteral("select A.KAMTXT, A.ADRNUM, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT "
                             "from P_KT00001D(:M, :N) A");
    else if (iREFTYP == ReferenceKind::Project)
        sql = QStringLiteral("select A.PRJTXT, A.VORTXT, A.TAETXT, A.ERLDAT from P_PJ00003G(:M, :N) A");
    else if (iREFTYP == ReferenceKind::Invoice)
        sql = QStringLiteral("select A.FAKTYP, A.FAKART, A.FAKSTA, A.ZUONUM, A.EINNET, A.ADRNUM, A.ANRTXT, "
                             "A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT from T_FK00010 A "
                             "where A.MANDAT = :M and A.FAKNUM = :N");
    else
        return {};
    return ReferenceViewOf(iREFTYP, iREFNUM, FirstRow(iTransaction, sql, params));
}

QString ParticipantRecipients(IBTransaction* iTransaction, int iMANDAT, const QString& iTable,
                              const QString& iKeyColumn, int iNumber, const QList<int>& iADRNUM,
                              const QString& iPrivateFilterA)
{
    // An empty list would produce "in ()", which is not valid SQL, so the method returns before
    // building the statement.
    if (iADRNUM.isEmpty())
        return QString();
    QStringList numbers;
    for (int adrnum : iADRNUM)
        numbers << QString::number(adrnum);
    // The table and key column are the caller's constants, the numbers
    // integers; the private-record condition is the rights module's text.
    IBSQL q(iTransaction);
    // The placeholders are filled in one call: %1 the table, %2 the numbers, such as "12,15", and
    // %3 the key column. The filter is appended afterwards, so percent signs in it are not taken
    // as placeholders; it must bring its own leading "and". Selecting ADRNUM keeps two addresses
    // with equal names and mails apart under "distinct".
    q.SetSQL(QStringLiteral("select distinct A.VORNAM, A.NACNAM, A.ADRNUM, A.ELY_01, A.EMA_01, A.EMA_02, A.EMA_03, "
                            "A.EMA_04 from T_AD00001 A, %1 B where A.MANDAT = :M and A.ADRNUM in (%2) "
                            "and A.MANDAT = B.MANDAT and B.%3 = :N and A.ADRNUM = B.ADRNUM")
                 .arg(iTable, numbers.join(QLatin1Char(',')), iKeyColumn)
             + iPrivateFilterA);
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("N"), iNumber);
    q.ExecQuery();
    QStringList recipients;
    while (q.Next()) {
        // The values are read by position: 0 and 1 are the names, 3 is ELY_01 and 4 to 7 are the
        // mail slots. Changing the column list of the select means changing these indexes too.
        const QString mails[4] = {q.Value(4).toString().trimmed(), q.Value(5).toString().trimmed(),
                                  q.Value(6).toString().trimmed(), q.Value(7).toString().trimmed()};
        const QString recipient =
            CalcMailAddressWithName(ChosenMailAddress(q.Value(3).toInt(), mails), q.Value(0).toString(),
                                    q.Value(1).toString());
        // Skipping empty results keeps stray semicolons out of the joined list; if nobody has an
        // address, the result is empty and the caller can report it.
        if (!recipient.isEmpty())
            recipients << recipient;
    }
    q.Close();
    return recipients.join(QLatin1Char(';'));
}

QStringList DateSummaryLines(const QString& iSubject, const QString& iLocation, const QString& iStartDate,
                             const QString& iStartTime, const QString& iEndDate, const QString& iEndTime)
{
    // The four values must stay in the order of the placeholders in the pattern: start date, start
    // time, end date, end time.
    return {TranslateText(QStringLiteral("Betreff")) + QStringLiteral(": ") + iSubject,
            TranslateText(QStringLiteral("Ort")) + QStringLiteral(": ") + iLocation,
            TranslateFormat(QStringLiteral("Start/Ende: %s %s Uhr bis %s %s Uhr"),
                            {iStartDate, iStartTime, iEndDate, iEndTime})};
}

QString NotificationText(const QStringList& iLines, const QString& iPlainNotes)
{
    QString text = iLines.join(CRLF);
    // Trimming serves only the test, so notes of blanks alone count as empty while real notes keep
    // their spacing. Lines "A" and "B" with notes "N" give A, B, an empty line and N, followed by
    // a final line break.
    if (!iPlainNotes.trimmed().isEmpty())
        text += CRLF + CRLF + iPlainNotes + CRLF;
    return text;
}

/*
 * Turns rows of the local mail index into rows of the grid's in-memory table and derives what the
 * grid shows for them. A fill first resolves field names to index positions, then builds one value
 * list per index row in the order of ListFields and hands the lists to the table. Values are
 * placed by position, so CreateMailListFields must have set up the table before a fill. The age
 * group and the answer mark are worked out by the table's callback, not by the copying. The other
 * functions keep no state.
 */
#include "mail/window/EM_MailListData.h"

#include "core/language/Global_Language.h"
#include "core/util/LayoutColors.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/MemTable.h"

#include <QColor>
#include <QVariant>
#include <cstdlib>
#include <vector>

namespace {

// The fields of the grid's table in their order; the index fields the
// copying takes come first after EMANUM.
struct TListField {
    const char* Name;
    TFieldType Type;
    int Size;
    // Null leaves the field's DisplayLabel as AddField made it.
    const char* Label;
};
// The position here is also the field's index in the table, since CreateMailListFields adds the
// fields in this order. A new entry moves the calculated fields behind it, which are reached
// through ListFieldCount.
const TListField ListFields[] = {
    {"EMANUM", TFieldType::ftInteger, 0, "EMANUM (invisible)"},
    {"EMAFIL", TFieldType::ftString, 300, "Datei/ID"},
    {"EMAFOL", TFieldType::ftInteger, 0, "EMAFOL (invisible)"},
    {"EMAUNR", TFieldType::ftString, 1, "Ungelesen"},
    {"EMACOL", TFieldType::ftInteger, 0, "EMACOL (invisible)"},
    {"EMASUB", TFieldType::ftString, 300, "Betreff"},
    {"EMAFRO", TFieldType::ftString, 2000, "Von"},
    {"EMAREC", TFieldType::ftString, 2000, "An"},
    {"EMACC", TFieldType::ftString, 2000, "CC"},
    {"EMABCC", TFieldType::ftString, 2000, "BCC"},
    {"EMADAT", TFieldType::ftDateTime, 0, "Datum/Uhrzeit"},
    {"EMASIZ", TFieldType::ftInteger, 0, "Grösse"},
    {"EMAATT", TFieldType::ftInteger, 0, "Anlagen"},
    {"EMAPRI", TFieldType::ftInteger, 0, "Priorität"},
    {"EMAPAT", TFieldType::ftString, 1000, "IMAP Ordner"},
    {"EMAANT", TFieldType::ftString, 1, nullptr},
    {"EMAWEI", TFieldType::ftString, 1, nullptr},
    {"EMABEW", TFieldType::ftInteger, 0, "Bewertung"},
    {"EMADEL", TFieldType::ftString, 1, "Löschkennzeichen IMAP"},
};
constexpr int ListFieldCount = int(std::size(ListFields));

// The index fields copied as they are, by position in ListFields.
const char* const CopiedFields[] = {"EMAFIL", "EMAFOL", "EMAUNR", "EMACOL", "EMASUB", "EMAFRO", "EMAREC", "EMACC",
                                    "EMABCC", "EMADAT", "EMASIZ", "EMAPRI", "EMABEW", "EMAANT", "EMAWEI"};

// Exact, case-sensitive search. The callers use the result as a position without testing for -1,
// so a name passed here has to stay in ListFields.
int ListIndex(const char* iName)
{
    for (int i = 0; i < ListFieldCount; ++i)
        if (qstrcmp(ListFields[i].Name, iName) == 0)
            return i;
    return -1;
}

// Which index field each copied list field reads.
struct TCopyMap {
    std::vector<std::pair<int, int>> Pairs; // list position, index field index
    int Attachments = -1;                   // index field of EMAATT
    int Folder = -1;                        // index field of EMAFOL
    int Fields[5] = {-1, -1, -1, -1, -1};   // EMASUB, EMAREC, EMAFRO, EMACC, EMABCC
};

// Resolves the names once per fill, so the row loops work with plain positions. A field the index
// lacks is left out of Pairs or stays -1, and its list value then stays null.
TCopyMap MakeCopyMap(TDataSet* iIndex)
{
    TCopyMap map;
    for (const char* name : CopiedFields)
        if (const TField* f = iIndex->FindField(QLatin1String(name)))
            map.Pairs.emplace_back(ListIndex(name), f->Index());
    if (const TField* f = iIndex->FindField(QStringLiteral("EMAATT")))
        map.Attachments = f->Index();
    if (const TField* f = iIndex->FindField(QStringLiteral("EMAFOL")))
        map.Folder = f->Index();
    // Same order as searched in FindLocalMails; position i must mean the same field in both.
    const char* findFields[] = {"EMASUB", "EMAREC", "EMAFRO", "EMACC", "EMABCC"};
    for (int i = 0; i < 5; ++i)
        if (const TField* f = iIndex->FindField(QLatin1String(findFields[i])))
            map.Fields[i] = f->Index();
    return map;
}

// Builds one list row without touching either dataset's current row. Fields not set here, such as
// EMAPAT, keep an invalid QVariant.
QVariantList ListRow(TDataSet* iIndex, int iRow, const TCopyMap& iMap)
{
    static const int emanum = ListIndex("EMANUM");
    static const int emadel = ListIndex("EMADEL");
    static const int emaatt = ListIndex("EMAATT");
    QVariantList row(ListFieldCount);
    // 0 marks a local mail; MailRowStyle then judges deletion by the folder instead of EMADEL.
    row[emanum] = 0;
    for (const auto& [list, index] : iMap.Pairs)
        row[list] = iIndex->RowValue(iRow, index);
    row[emadel] = QStringLiteral("F");
    // A count of 0 is left null, so the cell has no value rather than a zero.
    if (iMap.Attachments >= 0) {
        const QVariant attachments = iIndex->RowValue(iRow, iMap.Attachments);
        if (attachments.toInt() > 0)
            row[emaatt] = attachments;
    }
    return row;
}


} // namespace

// The IMAP test comes first, so a positive iEMANUM gives mtView even when iTopFolder is the drafts
// folder.
TMailType MailEditMode(int iTopFolder, int iEMANUM)
{
    if (iEMANUM > 0)
        return TMailType::mtView;
    if (iTopFolder == MailFolderNo::Outbox)
        return TMailType::mtEditOut;
    if (iTopFolder == MailFolderNo::Drafts)
        return TMailType::mtEditDraft;
    return TMailType::mtView;
}

QString MailAgeGroup(const QDateTime& iMailDate, const QDate& iToday)
{
    // daysTo is negative for a future date, hence the absolute value: a mail dated tomorrow gets 1
    // and lands in "Gestern". An invalid mail date gives 0 and so counts as today.
    const qint64 days = std::llabs(iMailDate.date().daysTo(iToday));
    if (days == 0)
        return QStringLiteral("01 ") + TranslateText(QStringLiteral("Heute"));
    if (days == 1)
        return QStringLiteral("02 ") + TranslateText(QStringLiteral("Gestern"));
    if (days <= 6)
        return QStringLiteral("03 ") + TranslateText(QStringLiteral("Eine Woche"));
    if (days <= 13)
        return QStringLiteral("03 ") + TranslateText(QStringLiteral("Zwei Wochen"));
    if (days <= 29)
        return QStringLiteral("05 ") + TranslateText(QStringLiteral("Monat"));
    return QStringLiteral("07 ") + TranslateText(QStringLiteral("Älter"));
}

QStringList MailAgeGroupValues()
{
    // Any fixed day would do, because only distances count. The loop takes the first distance of
    // each branch in MailAgeGroup, so a changed limit there needs the matching number here.
    const QDate today(2000, 1, 31);
    QStringList values;
    for (int days : {0, 1, 2, 7, 14, 30})
        values << MailAgeGroup(today.addDays(-days).startOfDay(), today);
    return values;
}

QString MailAgeDisplayText(const QString& iValue)
{
    // With a caption in front, the colon, the blank, the two digits and the next blank are
    // skipped: in "Alter: 01 Heute" the colon is at 5, and the text from 10 on is "Heute". Without
    // a colon "01 Heute" is cut at 3.
    const int colon = iValue.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        return iValue.mid(colon + 1 + 4);
    return iValue.mid(3);
}

QString MailSizeDisplayText(const QString& iText)
{
    return iText.isEmpty() ? QStringLiteral("?") : iText + QStringLiteral(" K");
}

TMailRowStyle MailRowStyle(const QString& iEMAUNR, int iEMANUM, const QString& iEMADEL, int iEMAFOL)
{
    const bool unread = iEMAUNR == QLatin1String("T");
    const bool deleted = iEMANUM != 0 ? iEMADEL == QLatin1String("T") : iEMAFOL == MailFolderNo::Deleted;
    // The combined case must be tested first, or an unread deleted mail would lose its strike-out.
    if (unread && deleted)
        return TMailRowStyle::BoldStrikeOut;
    if (unread)
        return TMailRowStyle::Bold;
    if (deleted)
        return TMailRowStyle::StrikeOut;
    return TMailRowStyle::Default;
}

QColor MailRowColor(const QVariant& iEMACOL)
{
    if (iEMACOL.isNull() || !iEMACOL.isValid())
        return {};
    // Text that is not a number converts to 0 and so also ends at the default colour.
    const uint color = iEMACOL.toUInt();
    if (color == 0 || color == 0xFFFFFF)
        return {};
    return ColorToQColor(TColor(color));
}

void CreateMailListFields(TMemTable* iTable)
{
    for (const TListField& def : ListFields) {
        TField* f = iTable->AddField(QLatin1String(def.Name), def.Type, def.Size);
        if (def.Label)
            f->DisplayLabel = QString::fromUtf8(def.Label);
    }
    iTable->FieldByName(QStringLiteral("EMASIZ"))->DisplayFormat = QStringLiteral("###,###,###,###,###,##0");
    // The two calculated fields must directly follow the ListFields entries, in this order: the
    // callback below reaches them at ListFieldCount and ListFieldCount + 1.
    iTable->AddCalculatedField(QStringLiteral("CALC_EMAOLD"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Alter");
    iTable->AddCalculatedField(QStringLiteral("CALC_EMABEA"), TFieldType::ftInteger)->DisplayLabel =
        QStringLiteral("AW/WG");
    iTable->KeyFields = {QStringLiteral("EMAFIL")};
    const int date = ListIndex("EMADAT");
    const int answered = ListIndex("EMAANT");
    const int forwarded = ListIndex("EMAWEI");
    const int age = ListFieldCount;
    const int edit = ListFieldCount + 1;
    // Captures the positions by value, because the callback outlives this function.
    iTable->OnCalcFields = [=](TDataSet* ds) {
        const int row = ds->CurrentRow();
        const QDateTime when = ds->RowValue(row, date).toDateTime();
        // Today's date is read at each calculation, so a value calculated before midnight keeps
        // its group until the row is calculated again.
        ds->Fields()[age]->SetValue(MailAgeGroup(when, QDate::currentDate()));
        // A sum of two flags: 1 answered, 2 forwarded, 3 both, 0 neither.
        int mark = 0;
        if (ds->RowValue(row, answered).toString() == QLatin1String("T"))
            mark += 1;
        if (ds->RowValue(row, forwarded).toString() == QLatin1String("T"))
            mark += 2;
        ds->Fields()[edit]->SetValue(mark);
    };
}

void CopyIndexRowToMailList(TDataSet* iIndex, TMemTable* iTable)
{
    if (iIndex->IsEmpty())
        return;
    // The values are collected before Append, so the new row starts from a finished list.
    const QVariantList values = ListRow(iIndex, iIndex->CurrentRow(), MakeCopyMap(iIndex));
    iTable->Append();
    // Stops before the calculated fields, which OnCalcFields fills.
    for (int i = 0; i < ListFieldCount; ++i)
        iTable->Fields()[i]->SetValue(values[i]);
    iTable->Post();
}

void FillLocalMailFolder(TDataSet* iIndex, TMemTable* iTable, int iIDENTI)
{
    // One map serves the whole pass. Rows are read by number, so the loop needs no cursor movement
    // in the index.
    const TCopyMap map = MakeCopyMap(iIndex);
    std::vector<QVariantList> rows;
    const int count = iIndex->RecordCount();
    for (int r = 0; r < count; ++r)
        if (iIndex->RowValue(r, map.Folder).toInt() == iIDENTI)
            rows.push_back(ListRow(iIndex, r, map));
    iTable->LoadRows(std::move(rows));
}

int FindLocalMails(TDataSet* iIndex, TMemTable* iTable, const QString& iText, const TMailFindOptions& iOptions,
                   int iCurrentFolder, int iCurrentEMANUM)
{
    const TCopyMap map = MakeCopyMap(iIndex);
    const bool searched[5] = {iOptions.EMASUB, iOptions.EMAREC, iOptions.EMAFRO, iOptions.EMACC, iOptions.EMABCC};
    // The folder limit applies when it is asked for, a folder is given (not -1) and that folder is
    // a local one (number 0). Otherwise the whole index is searched.
    const bool onlyCurrent = iOptions.EMAFOL && iCurrentFolder != -1 && iCurrentEMANUM == 0;
    std::vector<QVariantList> rows;
    // An empty text is contained in every string and would match all rows. It is treated as no
    // hits instead, and LoadRows below still empties the list.
    if (!iText.isEmpty()) {
        const int count = iIndex->RecordCount();
        for (int r = 0; r < count; ++r) {
            if (onlyCurrent && iIndex->RowValue(r, map.Folder).toInt() != iCurrentFolder)
                continue;
            for (int i = 0; i < 5; ++i) {
                if (!searched[i] || map.Fields[i] < 0)
                    continue;
                if (iIndex->RowValue(r, map.Fields[i]).toString().contains(iText, Qt::CaseInsensitive)) {
                    rows.push_back(ListRow(iIndex, r, map));
                    // One matching field is enough; going on would add the same mail again.
                    break;
                }
            }
        }
    }
    // Counted before the move, after which rows no longer holds the hits.
    const int hits = int(rows.size());
    iTable->LoadRows(std::move(rows));
    return hits;
}

// Tests just these three numbers; any other passes, whether or not such a folder exists.
bool FolderAcceptsSubfolders(int iIDENTI)
{
    return iIDENTI != MailFolderNo::Outbox && iIDENTI != MailFolderNo::Deleted && iIDENTI != MailFolderNo::Archive;
}

// Both bounds are exclusive: 99 and ImapBase itself are no user folders.
bool IsUserFolder(int iIDENTI) { return iIDENTI > 99 && iIDENTI < MailFolderNo::ImapBase; }

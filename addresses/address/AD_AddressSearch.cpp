#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Guard.h"

#include "core/util/Global_Input.h"
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"
#include "platform/registry/Registry.h"
#include "platform/richtext/RichText.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QMenu>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// " or (COLUMN containing 'text')"
QString Containing(const QString& iColumn, const QString& iQuoted)
{
    return QStringLiteral(" or (") + iColumn + QStringLiteral(" containing ") + iQuoted + QStringLiteral(")");
}

// The same for a column of rich text: the word also as the RTF writer
// stores letters beyond ASCII (Ä as \'c4).
QString ContainingRichText(const QString& iColumn, const QString& iText)
{
    QString group;
    for (const QString& form : RtfSearchForms(iText)) {
        // An escaped form too long for one literal is left out; the text as
        // typed is always looked for.
        if (form != iText && !IBTextProblem(form).isEmpty())
            continue;
        group += Containing(iColumn, IBQuotedStr(form));
    }
    return group;
}

QString NameLike(const QString& iColumn, const QString& iPattern)
{
    return QStringLiteral("(upper(") + iColumn + QStringLiteral(") like upper(") + iPattern + QStringLiteral(")) ");
}

// Whether the search form of a text can differ from its upper case in a way
// that matters: only a text with one of these letters can match a name in
// another spelling than its own.
bool HasFoldedLetters(const QString& iText)
{
    static const QString letters = QStringLiteral("aousäöüßẞ");
    for (const QChar c : iText)
        if (letters.contains(c.toLower()))
            return true;
    return false;
}

// " or (fold(C1) <comparison> fold(text)) or ...": the columns written in
// another spelling of the same letters (text is the literal to compare with).
QString FoldedAny(const QString& iText, const QString& iLiteral, const char* iComparison, const QStringList& iColumns)
{
    if (!HasFoldedLetters(iText))
        return QString();
    const QString folded = AddressSearchFold(IBQuotedStr(iLiteral));
    QString group;
    for (const QString& column : iColumns)
        group += QStringLiteral(" or (") + AddressSearchFold(column) + QLatin1Char(' ') + QLatin1String(iComparison)
                 + QLatin1Char(' ') + folded + QStringLiteral(")");
    return group;
}

// " or (fold(C1) like fold('%text%')) or ...".
QString FoldedLikeAny(const QString& iText, const QStringList& iColumns)
{
    return FoldedAny(iText, QLatin1Char('%') + iText + QLatin1Char('%'), "like", iColumns);
}

// " and (  (upper(C1) like upper('%text%'))      or (upper(C2) ...) ", the
// group left open for further alternatives.
QString NameLikeAny(const QString& iText, const QStringList& iColumns)
{
    const QString pattern = IBQuotedStr(QLatin1Char('%') + iText + QLatin1Char('%'));
    QString group = QStringLiteral(" and (  ");
    for (qsizetype i = 0; i < iColumns.size(); ++i) {
        if (i > 0)
            group += QStringLiteral("     or ");
        group += NameLike(iColumns[i], pattern);
    }
    return group;
}

} // namespace

namespace {

// The replacements of the search form, in their order, after upper().
const char* const FoldPairs[][2] = {{"Ä", "A"}, {"Ö", "O"}, {"Ü", "U"},  {"ß", "SS"},
                                    {"ẞ", "SS"}, {"AE", "A"}, {"OE", "O"}, {"UE", "U"}};

// The search form of a text of ASCII characters only, made here: their
// upper case is the same in every collation of the database. None for any
// other text (its upper() is the database's).
std::optional<QString> PlainSearchForm(const QString& iText)
{
    for (const QChar c : iText)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    QString form = iText.toUpper();
    for (const auto& pair : FoldPairs)
        form.replace(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    return form;
}

} // namespace

QString AddressSearchFold(const QString& iExpression)
{
    QString sql = QStringLiteral("upper(") + iExpression + QStringLiteral(")");
    for (const auto& pair : FoldPairs)
        sql = QStringLiteral("replace(") + sql + QStringLiteral(", '") + QString::fromUtf8(pair[0])
              + QStringLiteral("', '") + QString::fromUtf8(pair[1]) + QStringLiteral("')");
    return sql;
}

static_assert(AddressSearchMaxChars + 2 == IBMaxLiteralChars, "the search text and its two % signs fill one literal");

QString EmptyNameFilter()
{
    return QStringLiteral(" /* NameFilter */");
}

QString AddressSearchGroup(const QString& iText, const TAddressSearchOptions& iOptions)
{
    const QString quoted = IBQuotedStr(iText);
    QString group = NameLikeAny(iText, {QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("FIRNAM")});
    if (iOptions.STELLE)
        group += Containing(QStringLiteral("STELLE"), quoted);
    if (iOptions.NOTICE)
        group += ContainingRichText(QStringLiteral("NOTICE"), iText);
    if (iOptions.TAPNUM)
        group += Containing(QStringLiteral("TAPNUM"), quoted);
    if (iOptions.ORTTXT)
        group += Containing(QStringLiteral("ORT_01"), quoted) + Containing(QStringLiteral("ORT_02"), quoted);
    if (iOptions.PLZNUM)
        group += Containing(QStringLiteral("PLZ_01"), quoted) + Containing(QStringLiteral("PLZ_02"), quoted);
    if (iOptions.ADRNUM)
        group += QStringLiteral(" or (cast(ADRNUM as varchar(20)) = ") + quoted + QStringLiteral(")");
    // Other spellings: Müller, Mueller and Muller, Weiß and Weiss.
    group += FoldedLikeAny(iText, {QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("FIRNAM")});
    QStringList texts;
    if (iOptions.STELLE)
        texts << QStringLiteral("STELLE");
    if (iOptions.NOTICE)
        texts << QStringLiteral("NOTICE");
    if (iOptions.ORTTXT)
        texts << QStringLiteral("ORT_01") << QStringLiteral("ORT_02");
    return group + FoldedAny(iText, iText, "containing", texts) + QStringLiteral(")");
}

QString NameSearchFilter(const QString& iText, const QStringList& iColumns)
{
    return iText.isEmpty() ? EmptyNameFilter()
                           : NameLikeAny(iText, iColumns) + FoldedLikeAny(iText, iColumns) + QStringLiteral(")");
}

QStringList AddressSearchWords(const QString& iText)
{
    const QString text = iText.trimmed().replace(QLatin1Char(';'), QLatin1Char(','));
    if (text.isEmpty())
        return {};
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(',')))
        items << item.trimmed();
    return items;
}

QStringList AddressSearchWhole(const QString& iText)
{
    return iText.isEmpty() ? QStringList() : QStringList{iText};
}

QString AddressSearchFilterWords(const QString& iText, const TAddressSearchOptions& iOptions)
{
    const QStringList items = AddressSearchWords(iText);
    if (items.isEmpty())
        return EmptyNameFilter();
    QString filter;
    for (const QString& item : items)
        filter += AddressSearchGroup(item, iOptions);
    return filter;
}

QString AddressSearchFilterWhole(const QString& iText, const TAddressSearchOptions& iOptions)
{
    return iText.isEmpty() ? EmptyNameFilter() : AddressSearchGroup(iText, iOptions);
}

namespace {

// Where the candidates must be sorted (see AddressSearchJoin), a word whose
// rarest piece is held by more addresses than this narrows too little: the
// plain condition in the order of the key fills the first screen sooner than
// the sort of that many candidates.
constexpr int SearchPieceLimit = 10000;
// Of a word, the pieces of its first characters are probed: the pieces of a
// part of the word are pieces of the word, so its candidates stay complete.
constexpr int SearchWordProbe = 64;
// At most this many pieces are probed per search, and the candidates of the
// rarest are checked for this many more of the word's pieces. Each probed
// piece is counted by a subselect of two contexts; the database allows one
// statement 255, and the flags and RDB$DATABASE take some of them.
constexpr int SearchProbeMax = 120;
constexpr int SearchPieceChecks = 2;
// The candidates hold the rarest piece of at most this many other words
// (those whose rarest piece is rarest): each is a subselect of its own in
// the list's statement, and a few narrow as far as many.
constexpr int SearchWordChecks = 16;
// A piece that fewer addresses hold than this is rare: the first count of
// the pieces stops there. A word with a rare piece is led by it, and its
// candidates are so few that the order of its further checks costs
// nothing; only the pieces of a word without one are counted further.
constexpr int SearchPieceRareCap = 16;
// The cap of the count of the pieces of a word without a rare piece.
constexpr int SearchPieceFirstCap = 201;

// Whether the connection of iTransaction can read the search pieces; asked
// once per connection (an older database has no T_AD00090; a user may not
// be let read it).
bool SearchPiecesReadable(IBTransaction* iTransaction)
{
    IBDatabase* db = iTransaction->DefaultDatabase();
    if (!db)
        return false;
    const char* property = "kcAddressSearchPieces";
    const QString known = db->property(property).toString();
    const QString generation = QString::number(db->Generation());
    if (known.section(QLatin1Char(':'), 0, 0) == generation)
        return known.section(QLatin1Char(':'), 1) == QLatin1String("1");
    bool readable = false;
    try {
        iTransaction->EnsureStarted();
        readable = IBSQL::SelectValue(iTransaction, QStringLiteral("select count(*) from RDB$RELATIONS "
                                                                   "where RDB$RELATION_NAME = 'T_AD00090'"))
                       .toInt()
                   > 0;
        if (readable) {
            IBSQL::SelectValue(iTransaction, QStringLiteral("select first 1 MANDAT from T_AD00090"));
            IBSQL::SelectValue(iTransaction, QStringLiteral("select first 1 MANDAT from T_AD00091"));
        }
    } catch (const EIBError&) {
        readable = false;
    }
    db->setProperty(property, generation + (readable ? QStringLiteral(":1") : QStringLiteral(":0")));
    return readable;
}

// Whether the pieces are complete (P_AD00090B(NULL) wrote them all since
// the trigger that notes the changes was last switched off): the marker row
// (a column of the statement that reads the search's words).
QString SearchPiecesCompleteColumn()
{
    return QStringLiteral("(select count(*) from T_AD00090 where MANDAT = -1 and TRIGRM = '' and ADRNUM = -1)");
}

// Whether the tenant has changed addresses whose pieces are still to be
// written (a column of the same statement).
QString NotedPiecesColumn()
{
    return QStringLiteral("(select count(*) from (select first 1 1 as N from T_AD00091 where MANDAT = :M))");
}

// Whether the user of the connection writes the pieces (P_AD00090C): only
// who may insert addresses, as the procedure asks; asked once per
// connection.
bool SearchPiecesWritable(IBTransaction* iTransaction)
{
    IBDatabase* db = iTransaction->DefaultDatabase();
    if (!db)
        return false;
    const char* property = "kcAddressSearchPiecesWriter";
    const QString known = db->property(property).toString();
    const QString generation = QString::number(db->Generation());
    if (known.section(QLatin1Char(':'), 0, 0) == generation)
        return known.section(QLatin1Char(':'), 1) == QLatin1String("1");
    bool writable = false;
    try {
        writable = IBSQL::SelectValue(
                       iTransaction,
                       QStringLiteral("select count(*) from RDB$DATABASE where CURRENT_USER = 'SYSDBA' "
                                      "or CURRENT_ROLE = 'RDB$ADMIN' or exists (select 1 from RDB$USER_PRIVILEGES "
                                      "where RDB$OBJECT_TYPE = 0 and RDB$RELATION_NAME = 'T_AD00001' "
                                      "and RDB$PRIVILEGE = 'I' and RDB$FIELD_NAME is null "
                                      "and ((RDB$USER_TYPE = 8 and RDB$USER in (CURRENT_USER, 'PUBLIC')) "
                                      "or (RDB$USER_TYPE = 13 and RDB$USER = CURRENT_ROLE)))"))
                       .toInt()
                   > 0;
    } catch (const EIBError&) {
        writable = false;
    }
    db->setProperty(property, generation + (writable ? QStringLiteral(":1") : QStringLiteral(":0")));
    return writable;
}

// Has the pieces of the changed addresses of the tenant written beside the
// user's work, where he may write them; meanwhile (and for a reader until
// a writer's search or change wrote them) the search takes them as
// candidates.
void WriteNotedPiecesLater(IBTransaction* iTransaction, int iMANDAT)
{
    if (!SearchPiecesWritable(iTransaction))
        return;
    IBExecInBackground(iTransaction->DefaultDatabase(), AddressSearchWriterKey(),
                       QStringLiteral("execute procedure P_AD00090C(:M)"), {{QStringLiteral("M"), iMANDAT}});
}

// The part of a word whose pieces every matching address holds: an E it
// starts with may go with the letter before it (UE is U), so it is left
// out.
QString PiecesPart(const QString& iWord)
{
    return iWord.startsWith(QLatin1Char('e'), Qt::CaseInsensitive) ? iWord.mid(1) : iWord;
}

// The first SearchWordProbe characters (code points) of the word.
QString ProbedPart(const QString& iWord)
{
    const QList<uint> points = iWord.toUcs4();
    return points.size() <= SearchWordProbe ? iWord : QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), SearchWordProbe);
}

// The distinct pieces of an upper-cased text: three code points each, as the
// database counts characters; none with a blank (T_AD00090 has none).
QStringList Pieces(const QString& iUpper)
{
    const QList<uint> points = iUpper.toUcs4();
    QStringList pieces;
    for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + i, 3);
        if (!piece.contains(QLatin1Char(' ')) && !pieces.contains(piece))
            pieces << piece;
    }
    return pieces;
}

// The address number a word names as "cast(ADRNUM as varchar(20)) = word"
// compares (trailing blanks do not count); none when no number is written
// so.
std::optional<int> NamedNumber(const QString& iWord)
{
    QString text = iWord;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || QString::number(n) != text)
        return std::nullopt;
    return n;
}

struct TProbedWord {
    QString Word;
    QStringList Pieces;
    QList<qint64> Counts;
    // The count of its rarest piece (it has pieces, all counted).
    qint64 Rarest() const { return *std::min_element(Counts.cbegin(), Counts.cend()); }
};

} // namespace

TAddressSearchStatements::TAddressSearchStatements() = default;
TAddressSearchStatements::~TAddressSearchStatements() = default;

TAddressSearchJoin AddressSearchJoin(IBTransaction* iTransaction, int iMANDAT, const QStringList& iWords,
                                     const TAddressSearchOptions& iOptions, TAddressSearchStatements* iKept)
{
    // Words that the pieces can narrow: three characters at least, and no
    // wildcard of LIKE (CONTAINING takes them as they stand).
    // With the note searched, a word that the note may hold only in the
    // escaped form of the rich text (umlauts) cannot narrow: the pieces are
    // those of the stored text.
    const auto notePieces = [&iOptions](const QString& word) {
        if (!iOptions.NOTICE)
            return true;
        const QStringList forms = RtfSearchForms(word);
        return std::all_of(forms.cbegin(), forms.cend(), [&word](const QString& form) {
            return form.compare(word, Qt::CaseInsensitive) == 0;
        });
    };
    // The phone digits have no pieces: a word that they may hold (digits and
    // ";" only) cannot narrow a search that includes them.
    const auto phonePieces = [&iOptions](const QString& word) {
        return !iOptions.TAPNUM || std::any_of(word.cbegin(), word.cend(), [](QChar c) {
                   return !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(';');
               });
    };
    QList<TProbedWord> words;
    for (const QString& word : iWords)
        if (word.toUcs4().size() >= 3 && !word.contains(QLatin1Char('%')) && !word.contains(QLatin1Char('_'))
            && !word.contains(QLatin1Char('\n')) && notePieces(word) && phonePieces(word))
            words.append({word, {}, {}});
    if (words.isEmpty() || !iTransaction || !SearchPiecesReadable(iTransaction))
        return {};
    // The statements kept by the caller or made for this search; either way
    // no cursor stays open after it.
    TAddressSearchStatements own;
    TAddressSearchStatements& kept = iKept ? *iKept : own;
    const auto statement = [iTransaction](std::unique_ptr<IBSQL>& slot) -> IBSQL& {
        if (!slot)
            slot = std::make_unique<IBSQL>(iTransaction);
        slot->SetTransaction(iTransaction);
        return *slot;
    };
    struct CursorsClosed {
        TAddressSearchStatements& Kept;
        ~CursorsClosed()
        {
            for (IBSQL* q : {Kept.Words.get(), Kept.Pieces.get(), Kept.Common.get()})
                if (q)
                    q->Close();
        }
    } closed{kept};
    // Whether the pieces are complete and whether the tenant has addresses
    // noted for new pieces: asked with the search forms of the words, where
    // the database makes them, else with the first count of the pieces.
    const QStringList flags = {SearchPiecesCompleteColumn(), NotedPiecesColumn()};
    bool noted = false;
    const auto flagsRead = [&](IBSQL& q) {
        if (q.Value(0).toInt() == 0)
            return false;
        noted = q.Value(1).toInt() > 0;
        if (noted)
            WriteNotedPiecesLater(iTransaction, iMANDAT);
        return true;
    };
    const auto setPieces = [&words](qsizetype i, const QString& form, int& probed) {
        QStringList pieces = Pieces(form);
        pieces = pieces.mid(0, SearchProbeMax - probed);
        probed += int(pieces.size());
        words[i].Pieces = pieces;
    };
    QStringList forms;
    for (const TProbedWord& word : words) {
        const std::optional<QString> form = PlainSearchForm(ProbedPart(PiecesPart(word.Word)));
        if (!form) {
            forms.clear();
            break;
        }
        forms << *form;
    }
    const bool plain = !forms.isEmpty();
    int probed = 0;
    if (plain) {
        for (qsizetype i = 0; i < words.size(); ++i)
            setPieces(i, forms[i], probed);
    } else {
        // The search form of each word made by the database (its upper() is
        // the one the condition uses), in one statement with the flags.
        QStringList columns = flags;
        QVariantMap params{{QStringLiteral("M"), iMANDAT}};
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString name = QStringLiteral("W%1").arg(i);
            columns << AddressSearchFold(QStringLiteral("cast(:%1 as varchar(%2))").arg(name).arg(SearchWordProbe));
            params.insert(name, ProbedPart(PiecesPart(words[i].Word)));
        }
        IBSQL& upper = statement(kept.Words);
        upper.SetSQL(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from RDB$DATABASE"));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            upper.SetParam(it.key(), it.value());
        upper.ExecQuery();
        if (!upper.Next() || !flagsRead(upper))
            return {};
        for (qsizetype i = 0; i < words.size(); ++i)
            setPieces(i, upper.Value(int(i) + 2).toString(), probed);
        upper.Close();
    }

    // How rare each piece is: below a low cap the number of addresses that
    // hold it (settled after reading few rows of each piece); above it, a
    // number above the cap that is the higher the closer together in the
    // order of the key the first holders stand (a common piece's first
    // holders are near neighbours), so that of two common words the rarer
    // leads. First all pieces up to the cap of rare pieces, then the pieces
    // of the words without a rare one up to the higher cap: a rare word's
    // common pieces are not read further than its rare ones.
    // The flags lead the first count where no statement asked for them.
    const auto countPieces = [&](std::unique_ptr<IBSQL>& slot, int cap, const QList<TProbedWord*>& counted,
                                 const QStringList& leading) {
        QStringList counts = leading;
        QVariantMap pieces{{QStringLiteral("M"), iMANDAT}};
        for (qsizetype i = 0; i < counted.size(); ++i)
            for (qsizetype j = 0; j < counted[i]->Pieces.size(); ++j) {
                const QString name = QStringLiteral("P%1_%2").arg(i).arg(j);
                counts << QStringLiteral("(select iif(count(*) < %1, count(*), %1 + 2147483647 / (max(ADRNUM) - "
                                          "min(ADRNUM) + 1)) from (select first %1 ADRNUM from T_AD00090 where "
                                          "MANDAT = :M and TRIGRM = :%2 order by MANDAT, TRIGRM, ADRNUM))")
                               .arg(cap)
                               .arg(name);
                pieces.insert(name, counted[i]->Pieces[j]);
            }
        if (counts.size() == leading.size())
            return false;
        IBSQL& count = statement(slot);
        count.SetSQL(QStringLiteral("select ") + counts.join(QStringLiteral(", ")) + QStringLiteral(" from RDB$DATABASE"));
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
            count.SetParam(it.key(), it.value());
        count.ExecQuery();
        if (!count.Next() || (!leading.isEmpty() && !flagsRead(count)))
            return false;
        int column = int(leading.size());
        for (TProbedWord* word : counted) {
            word->Counts.clear();
            for (qsizetype j = 0; j < word->Pieces.size(); ++j)
                word->Counts << count.Value(column++).toLongLong();
        }
        count.Close();
        return true;
    };
    QList<TProbedWord*> counted;
    for (TProbedWord& word : words)
        counted << &word;
    if (!countPieces(kept.Pieces, SearchPieceRareCap, counted, plain ? flags : QStringList()))
        return {};
    counted.clear();
    for (TProbedWord& word : words)
        if (!word.Pieces.isEmpty() && word.Rarest() >= SearchPieceRareCap)
            counted << &word;
    if (!counted.isEmpty() && !countPieces(kept.Common, SearchPieceFirstCap, counted, {}))
        return {};
    const TProbedWord* best = nullptr;
    qint64 bestCount = std::numeric_limits<qint64>::max();
    for (const TProbedWord& word : words)
        if (!word.Pieces.isEmpty()) {
            const qint64 rarest = word.Rarest();
            if (rarest < bestCount) {
                bestCount = rarest;
                best = &word;
            }
        }
    // A word that the address may match by its number holds no piece for
    // sure; each other word narrows the candidates by its rarest piece.
    const auto piecesSure = [&iOptions](const TProbedWord& word) {
        return !word.Pieces.isEmpty() && !(iOptions.ADRNUM && NamedNumber(word.Word));
    };
    if (!best)
        return {};
    const auto rarestFirst = [](const TProbedWord& word) {
        QList<qsizetype> order(word.Pieces.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&word](qsizetype a, qsizetype b) { return word.Counts[a] < word.Counts[b]; });
        return order;
    };
    const QList<qsizetype> order = rarestFirst(*best);
    // The candidates come in the order of the key, read from the index of
    // the pieces (the addresses that hold the rarest piece, in the order of
    // their numbers): the first screen and the capped count read only as far
    // as they need, however many addresses hold the piece. Addresses noted
    // for new pieces or the one the word names by its number are further
    // candidates; then all candidates are sorted first.
    const std::optional<int> number = iOptions.ADRNUM ? NamedNumber(best->Word) : std::nullopt;
    const bool sorted = noted || number;
    const qsizetype narrowing = std::count_if(words.cbegin(), words.cend(), piecesSure);
    // A word that many addresses hold is then searched without the pieces
    // (its first screen fills soon in the order of the key); several words
    // together narrow far more than each alone.
    if (sorted && narrowing < 2 && bestCount >= SearchPieceFirstCap
        && IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from (select first %1 1 as K from T_AD00090 "
                                             "where MANDAT = :M and TRIGRM = :P)")
                                  .arg(SearchPieceLimit + 1),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), best->Pieces[order[0]]}})
                   .toInt()
               > SearchPieceLimit)
        return {};

    // The addresses that hold the rarest piece and the rarest piece of every
    // other word, then the next rarest pieces of its own word (checked in
    // this order: the other words narrow most).
    const QString tenant = QString::number(iMANDAT);
    const auto holds = [&tenant](const QString& piece) {
        return QStringLiteral(" and exists (select 1 from T_AD00090 B where B.MANDAT = ") + tenant
               + QStringLiteral(" and B.TRIGRM = ") + IBQuotedStr(piece) + QStringLiteral(" and B.ADRNUM = A.ADRNUM)");
    };
    QString candidates = QStringLiteral("select A.ADRNUM as KC_HIT from T_AD00090 A where A.MANDAT = ") + tenant
                         + QStringLiteral(" and A.TRIGRM = ") + IBQuotedStr(best->Pieces[order[0]]);
    if (piecesSure(*best)) {
        QList<const TProbedWord*> others;
        for (const TProbedWord& word : words)
            if (&word != best && piecesSure(word))
                others << &word;
        std::stable_sort(others.begin(), others.end(),
                         [](const TProbedWord* a, const TProbedWord* b) { return a->Rarest() < b->Rarest(); });
        for (const TProbedWord* word : others.mid(0, SearchWordChecks))
            candidates += holds(word->Pieces[rarestFirst(*word)[0]]);
    }
    // The further pieces of its own word are checked where the leading piece
    // is rare, or behind the pieces of the other words (for few candidates).
    // A word whose pieces are all common is led by one of them alone: its
    // first screen and capped count stop after few candidates, and a look-up
    // per candidate in the pieces' index costs more than the few addresses it
    // leaves out.
    const bool ownChecks = bestCount < SearchPieceFirstCap || (piecesSure(*best) && narrowing >= 2);
    for (qsizetype k = 1; ownChecks && k < order.size() && k <= SearchPieceChecks; ++k)
        candidates += holds(best->Pieces[order[k]]);
    TAddressSearchJoin join;
    if (noted) // the addresses changed since their pieces were written
        candidates += QStringLiteral(" union select Q.ADRNUM from T_AD00091 Q where Q.MANDAT = ") + tenant;
    if (number)
        candidates += QStringLiteral(" union select ") + QString::number(*number) + QStringLiteral(" from RDB$DATABASE");
    if (!sorted)
        join.Order = QStringLiteral("KC_SEARCH.KC_HIT");
    // Right join: the candidates lead, each address is read by its key; the
    // item's group in the filter is false for a candidate without address.
    join.Join = QStringLiteral("right join (") + candidates + QStringLiteral(") KC_SEARCH on T_AD00001.MANDAT = ")
                + tenant + QStringLiteral(" and T_AD00001.ADRNUM = KC_SEARCH.KC_HIT");
    return join;
}

void SetAddressSearchJoin(IBTable* iTable, const TAddressSearchJoin& iJoin)
{
    iTable->Join = iJoin.Join;
    iTable->IndexFieldNames = iJoin.Order;
}

QString AddressSearchWriterKey()
{
    return QStringLiteral("address search pieces");
}

void PrepareAddressSearchEdit(QLineEdit* iEdit)
{
    InstallCheckSQLKey(iEdit);
    iEdit->setMaxLength(AddressSearchMaxChars);
}

TSearchRow CreateSearchRow(QWidget* iParent, QBoxLayout* iLayout, const QString& iLabel, bool iOptions)
{
    TSearchRow row = CreateListSearchRow(iParent, iLayout, iLabel, iOptions);
    PrepareAddressSearchEdit(row.Edit);
    return row;
}

namespace {

struct TSearchOptionItem {
    const char* Name;
    const char* Caption;
    bool TAddressSearchOptions::*Flag;
    bool LineAfter;
};

const TSearchOptionItem SearchOptionItems[] = {
    {"PopupSTELLE", "Stellenbezeichnung in Suche einbeziehen", &TAddressSearchOptions::STELLE, false},
    {"PopupNOTICE", "Standardnotiz in Suche einbeziehen", &TAddressSearchOptions::NOTICE, false},
    {"PopupTAPNUM", "Telefonnr. in Suche einbeziehen (ohne Leer- und Sonderzeichen)", &TAddressSearchOptions::TAPNUM,
     true},
    {"PopupORTTXT", "Orte in Suche einbeziehen", &TAddressSearchOptions::ORTTXT, false},
    {"PopupPLZNUM", "Postleitzahlen in Suche einbeziehen", &TAddressSearchOptions::PLZNUM, true},
    {"PopupADRNUM", "Adress Nr. in Suche einbeziehen", &TAddressSearchOptions::ADRNUM, false},
};

} // namespace

QMenu* CreateAddressSearchPopup(QWidget* iParent, TAddressSearchOptions* ioOptions)
{
    auto* popup = new QMenu(iParent);
    popup->setObjectName(QStringLiteral("PopupFilter"));
    for (const TSearchOptionItem& item : SearchOptionItems) {
        QAction* action = popup->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(QString::fromLatin1(item.Name));
        action->setCheckable(true);
        action->setChecked(ioOptions->*item.Flag);
        const auto flag = item.Flag;
        QObject::connect(action, &QAction::toggled, popup, Guarded([ioOptions, flag](bool on) { ioOptions->*flag = on; }));
        if (item.LineAfter)
            popup->addSeparator();
    }
    return popup;
}

void ShowAddressSearchOptions(QMenu* iPopup, const TAddressSearchOptions& iOptions)
{
    for (const TSearchOptionItem& item : SearchOptionItems)
        if (auto* action = iPopup->findChild<QAction*>(QString::fromLatin1(item.Name)))
            action->setChecked(iOptions.*item.Flag);
}

namespace {

const struct {
    const char* Name;
    bool TAddressSearchOptions::*Flag;
} StoredOptions[] = {{"FilterSTELLE", &TAddressSearchOptions::STELLE}, {"FilterNOTICE", &TAddressSearchOptions::NOTICE},
                     {"FilterTAPNUM", &TAddressSearchOptions::TAPNUM}, {"FilterORTTXT", &TAddressSearchOptions::ORTTXT},
                     {"FilterPLZNUM", &TAddressSearchOptions::PLZNUM}, {"FilterADRNUM", &TAddressSearchOptions::ADRNUM}};

} // namespace

void ReadAddressSearchOptions(QSettings& iReg, const QString& iSection, TAddressSearchOptions& oOptions)
{
    for (const auto& option : StoredOptions)
        oOptions.*option.Flag = ReadRegBool(iReg, iSection, QString::fromLatin1(option.Name), false);
}

void WriteAddressSearchOptions(QSettings& iReg, const QString& iSection, const TAddressSearchOptions& iOptions)
{
    for (const auto& option : StoredOptions)
        WriteRegBool(iReg, iSection, QString::fromLatin1(option.Name), iOptions.*option.Flag);
}

/*
 * Turns filter items into SQL conditions and display texts and keeps their values in the registry,
 * one section per item. A load reads the stored text, puts its parts into the item and then calls
 * the Set...Properties method of that kind, which corrects the value and builds the fragments and
 * the output text. A save writes the item's value first and then calls the same method, so both
 * paths end with fragments rebuilt from the value in memory. Attribute and marker items also need
 * definitions from the database. These come through two shared query members, IBQuery_ and
 * IBQueryItem, whose rows have to be copied before the next opening replaces the query.
 */
#include "toolkit/filter/Global_FilterRegistry.h"

#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/SqlText.h"
#include "toolkit/filter/Global_Filter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <array>

TGlobal_FilterRegistry_Form* Global_FilterRegistry_Form = nullptr;

namespace {

// Written after each entry of a stored list, the last one included. An entry must not contain this
// character itself, or the next load would split it in two.
const QChar Separator(8);
// Stands among the codes of a table item for "column is null". It is stored like a code, but
// becomes an "is null" test instead of a literal.
const QString NullValue = QStringLiteral("<null>");

// The output of an item that restricts nothing, for example "(Alle)" before translation.
QString AllText() { return QLatin1Char('(') + TranslateText(QStringLiteral("Alle")) + QLatin1Char(')'); }

// A column name the program configured: a plain identifier. A name that is
// none never reaches SQL.
bool IsPlainName(const QString& name)
{
    // One letter followed by up to 30 letters, digits or underscores. A dotted name such as
    // A.KUNNUM does not match, so the name has to be checked before a prefix is put in front of
    // it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return plain.match(name).hasMatch();
}

// The comparisons a value may be compared with.
bool IsComparison(const QString& op)
{
    // The list markers =[OR]= and =[AND]= of attribute items are not in here, so a decimal or date
    // criterion that carries one of them is skipped.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
                                    QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return ops.contains(op);
}

// The configured comparison of a date or number item; an empty or unknown
// one compares for equality.
QString SqlComparison(const QString& op) { return IsComparison(op) ? op : QStringLiteral("="); }

// Empty fragments mean that the item adds no condition. They must be cleared whenever a value
// becomes empty, otherwise the condition of the previous value would stay in force.
void ClearFragments(TFilterItem* item)
{
    item->Query.clear();
    item->QueryA.clear();
    item->QueryB.clear();
    item->QueryC.clear();
}

// The four fragments from one shape: shape(prefix) with "", "A.", "B.", "C.".
// A filtered column that is no plain name gives no fragments.
void SetFragments(TFilterItem* item, const QString& column, const std::function<QString(const QString&)>& shape)
{
    // The name is judged once, before shape runs. Shape is then called four times and must depend
    // on nothing but the prefix, so that the four fragments differ only in it.
    if (!IsPlainName(column)) {
        ClearFragments(item);
        return;
    }
    item->Query = shape(QString());
    item->QueryA = shape(QStringLiteral("A."));
    item->QueryB = shape(QStringLiteral("B."));
    item->QueryC = shape(QStringLiteral("C."));
}

// A whole number as an SQL literal; false when the text is none.
bool IntegerLiteral(const QString& text, QString& literal)
{
    // The text is parsed and printed again, so the SQL receives the number and not the typed
    // characters: " 007 " becomes 7. On failure literal keeps its old content, so callers must
    // look at the result first.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (ok)
        literal = QString::number(n);
    return ok;
}

// A number in the user's format (IsFloat) as an SQL literal.
QString DecimalLiteral(const QString& text)
{
    // Reading follows the user's locale, writing does not: with a German locale "1.234,5" becomes
    // 1234.5, with the point SQL expects. Text that is no number gives 0, and 15 significant
    // digits are kept.
    bool ok = false;
    const double d = QLocale().toDouble(text.trimmed(), &ok);
    return QString::number(ok ? d : 0.0, 'g', 15);
}

// The entries of a stored list: every entry ends with the separator; text
// after the last one is no entry.
QStringList StoredEntries(const QString& text)
{
    // Splitting "a|b|" (with | for the separator) gives "a", "b" and an empty rest, which is
    // dropped. Splitting an empty text still gives one empty part, so removeLast has something to
    // remove and the result is an empty list.
    QStringList entries = text.split(Separator);
    entries.removeLast();
    return entries;
}

// A stored value of an item, read from its section. A value that cannot
// stand in SQL (a null character, longer than one literal; with iList every
// entry is judged) would make every later load of the list fail: the item's
// stored values are then erased, the user is told once, and the default is
// returned.
QString ReadStoredValue(QSettings& reg, const TFilterItem* item, const QString& name, const QString& def, bool iList)
{
    const QString section = TGlobal_FilterRegistry_Form::FilterSection(item);
    const QString text = ReadRegString(reg, section, name, def);
    // A list is judged entry by entry because each entry becomes a literal of its own; the whole
    // text may well be longer than one literal can be.
    for (const QString& entry : iList ? StoredEntries(text) : QStringList{text}) {
        if (IBTextProblem(entry).isEmpty())
            continue;
        // The whole section goes, not just the value called name. For an address item this also
        // removes the other two stored values. Returning at the first bad entry keeps it to one
        // message, and the next load finds nothing stored and uses the default.
        EraseRegSection(reg, section);
        ShowMessage(TranslateFormatValue(
            QStringLiteral("Der gespeicherte Wert des Filters \"%s\" ist nicht verwendbar und wurde verworfen."),
            item->Caption));
        return def;
    }
    return text;
}

// "COL in (a,b,...)"; the database compares with at most 1500 values in one
// list, so longer ones become several lists joined by "or".
QString InLists(const QString& column, const QStringList& literals)
{
    // 3200 literals give three lists of 1500, 1500 and 200. The result has no parentheses around
    // it, so the caller must add them before combining it with "and". An empty list of literals
    // would give an empty text, which the caller has to rule out.
    constexpr qsizetype MaxInListValues = 1500;
    QStringList lists;
    for (qsizetype i = 0; i < literals.size(); i += MaxInListValues)
        lists << QStringLiteral("%1 in (%2)").arg(column, literals.mid(i, MaxInListValues).join(QLatin1Char(',')));
    return lists.join(QStringLiteral(" or "));
}

// One attribute field definition or choice entry.
struct AttributeDef {
    int Identi = 0;
    // -1 marks a field of its own. TopLevelField passes over rows with another parent, even when
    // the name fits.
    int Parent = 0;
    QString FldNam, FldTyp, FldTxt;
};

// Copies the rows so that the query can be closed and opened again for something else while the
// definitions are still in use. The query must be open.
QList<AttributeDef> ReadAttributeDefs(IBQuery* q)
{
    QList<AttributeDef> defs;
    for (q->First(); !q->Eof(); q->Next())
        defs.append({q->FieldByName(QStringLiteral("IDENTI"))->AsInteger(),
                     q->FieldByName(QStringLiteral("PARENT"))->AsInteger(),
                     q->FieldByName(QStringLiteral("FLDNAM"))->AsString(),
                     q->FieldByName(QStringLiteral("FLDTYP"))->AsString(),
                     q->FieldByName(QStringLiteral("FLDTXT"))->AsString()});
    return defs;
}

// The result points into defs, so the list must outlive it and must not be changed meanwhile. It
// is null when the field has no definition, for instance because it was removed after the filter
// was stored.
const AttributeDef* TopLevelField(const QList<AttributeDef>& defs, const QString& field)
{
    for (const AttributeDef& d : defs)
        if (d.FldNam == field && d.Parent == -1)
            return &d;
    return nullptr;
}

// One marker definition: its column, caption and the captions of its flags.
struct MarkerDef {
    QString MarFld, MarCap;
    // Index k holds the caption from column MAR_(k+1) and belongs to bit k of a marker value:
    // index 0 is MAR_01, index 30 is MAR_31.
    std::array<QString, 31> Flags;
};

// Like TopLevelField, this returns a pointer into the list, or null. The first definition of a
// column wins.
const MarkerDef* MarkerOf(const QList<MarkerDef>& defs, const QString& field)
{
    for (const MarkerDef& d : defs)
        if (d.MarFld == field)
            return &d;
    return nullptr;
}

// Whether the entry at zero-based position k is among the chosen positions
// of a selection value (";0,2").
bool IsChosen(const QString& value, int k)
{
    // ";0,2" becomes ",0,2," and is searched for ",k,". The commas on both sides keep position 1
    // from being found inside 12. The first position is found only because of the leading
    // semicolon, so a value must be stored with it. An empty value chooses nothing.
    QString list = value;
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    list += QLatin1Char(',');
    return list.contains(QLatin1Char(',') + QString::number(k) + QLatin1Char(','));
}

} // namespace

TGlobal_FilterRegistry_Form::TGlobal_FilterRegistry_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_FilterRegistry_Form"));
}

TGlobal_FilterRegistry_Form::~TGlobal_FilterRegistry_Form()
{
    // The global pointer is cleared only when it points to this object, so the end of one instance
    // does not cut off another that has taken its place.
    if (Global_FilterRegistry_Form == this)
        Global_FilterRegistry_Form = nullptr;
}

QString TGlobal_FilterRegistry_Form::FilterSection(const TFilterItem* iFilterItem)
{
    // Indexed by the numeric value of the item's kind, so the order must follow TFilterKind.
    // Changing a prefix or its place would make values already stored under the old section
    // unreachable.
    static const char* const prefixes[] = {"Table", "Attribute", "Marker", "Date",   "DateArray",
                                           "Number", "Text",     "YesNo", "Address"};
    QString root = RegistryFilterRoot;
    if (root.isEmpty())
        root = (RegistryRoot.isEmpty() ? QStringLiteral("Software\\") + ProductName : RegistryRoot)
            + QStringLiteral("\\Filter");
    return root + QLatin1Char('\\') + QLatin1String(prefixes[int(iFilterItem->Kind())]) + QLatin1Char('\\')
        + iFilterItem->Name;
}

// --- rebuilds -------------------------------------------------------------------

void TGlobal_FilterRegistry_Form::SetTableFilterProperties(TTableFilter* iFilterItem)
{
    TTableFilter* f = iFilterItem;
    // QueryField is the column compared in the SQL, with NumberField as its fallback. The lookup
    // of display texts below uses NumberField in either case.
    const QString column = f->QueryField.isEmpty() ? f->NumberField : f->QueryField;

    // Codes of a numeric column must be whole numbers; others are dropped.
    QStringList literals;
    // The null marker goes into kept but not into literals. The condition built further down tells
    // its cases apart by this difference.
    bool hasNull = false;
    QStringList kept;
    for (const QString& v : std::as_const(f->Values)) {
        if (v == NullValue) {
            hasNull = true;
            kept << v;
            continue;
        }
        QString literal;
        if (f->NumIsInteger) {
            if (!IntegerLiteral(v, literal))
                continue;
        } else {
            literal = IBQuotedStr(v);
        }
        literals << literal;
        kept << v;
    }
    // Codes dropped above disappear from the item as well, so that the display, the count and the
    // condition speak of the same values.
    f->Values = kept;
    f->ValuesCount = int(kept.size());

    // Display texts, looked up in the text list without moving it.
    f->ValuesFormat.clear();
    TDataSet* texts = f->TextDataSet;
    // Lookups need an open text list that has both columns. Otherwise the codes themselves are
    // shown.
    const bool lookUp = texts && texts->Active() && !f->TextField.isEmpty() && texts->FindField(f->NumberField)
        && texts->FindField(f->TextField);
    // Disabled and enabled under the same flag, which keeps the two calls balanced and also
    // implies that texts is not null.
    if (lookUp)
        texts->DisableControls();
    for (const QString& v : std::as_const(f->Values)) {
        QString shown = v;
        if (v == NullValue) {
            shown = QLatin1Char('<') + TranslateText(QStringLiteral("Ohne Eintrag")) + QLatin1Char('>');
        } else if (lookUp) {
            // A code without a row, or with a null text, stays visible as the bare code.
            // ValuesFormat thus has one entry for each of Values, in the same order.
            const QVariant text = texts->Lookup(f->NumberField, v, f->TextField);
            if (text.isValid() && !text.isNull())
                shown = f->DoFormat ? TGlobal_Layout_Form::CalcOutput(v, text.toString()) : text.toString();
        }
        f->ValuesFormat << shown;
    }
    if (lookUp)
        texts->EnableControls();

    // Without values nothing is restricted. An item for a single choice shows "--", one for
    // several shows its own AllCaption in parentheses or, if that is blank, the general text.
    if (f->Values.isEmpty()) {
        if (!f->IsMulti)
            f->LongOutput = QStringLiteral("--");
        else if (!f->AllCaption.trimmed().isEmpty())
            f->LongOutput = QLatin1Char('(') + f->AllCaption + QLatin1Char(')');
        else
            f->LongOutput = AllText();
        ClearFragments(f);
        return;
    }
    f->LongOutput = f->ValuesFormat.join(QStringLiteral("; "));
    // Values is not empty here. No literals means that only the null marker was chosen. A single
    // value without the marker becomes a plain comparison. Codes 5 and 7 with the marker give "
    // and (COL in (5,7) or (COL is null))"; the outer parentheses keep the "or" from reaching into
    // the rest of the where clause.
    SetFragments(f, column, [&](const QString& prefix) {
        const QString col = prefix + column;
        if (literals.isEmpty())
            return QStringLiteral(" and (%1 is null)").arg(col);
        if (f->Values.size() == 1)
            return QStringLiteral(" and (%1 = %2)").arg(col, literals.first());
        if (hasNull)
            return QStringLiteral(" and (%1 or (%2 is null))").arg(InLists(col, literals), col);
        return QStringLiteral(" and (%1)").arg(InLists(col, literals));
    });
}

void TGlobal_FilterRegistry_Form::SetDateFilterProperties(TDateFilter* iFilterItem)
{
    TDateFilter* f = iFilterItem;
    // An item that may not be empty falls back to today, and the date is written into the item.
    // The test that follows can therefore only be true for items with AllowNull.
    if (IsEmptyFilterDate(f->ValueDate) && !f->AllowNull)
        f->ValueDate = QDate::currentDate();
    if (IsEmptyFilterDate(f->ValueDate)) {
        ClearFragments(f);
        f->Output = AllText();
        return;
    }
    const QString shown = FilterDateText(f->ValueDate);
    // With an empty operator the date is shown alone, while the condition compares with "=".
    f->Output = f->Operator.isEmpty() ? shown : f->Operator + QLatin1Char(' ') + shown;
    const QString op = SqlComparison(f->Operator);
    const QString literal = IBDateLiteral(f->ValueDate);
    SetFragments(f, f->DateField, [&](const QString& prefix) {
        return QStringLiteral(" and (%1 %2 %3)").arg(prefix + f->DateField, op, literal);
    });
}

void TGlobal_FilterRegistry_Form::SetDateArrayFilterProperties(TDateArrayFilter* iFilterItem)
{
    TDateArrayFilter* f = iFilterItem;
    bool startMissing = IsEmptyFilterDate(f->ValueStart);
    bool endMissing = IsEmptyFilterDate(f->ValueEnd);
    // Missing bounds are filled in: both missing give 1 January to 31 December of the current
    // year, a single missing one becomes today. With AllowNull a missing bound stays missing and
    // leaves the range open on that side.
    if (!f->AllowNull) {
        const QDate today = QDate::currentDate();
        if (startMissing && endMissing) {
            f->ValueStart = QDate(today.year(), 1, 1);
            f->ValueEnd = QDate(today.year(), 12, 31);
        } else if (startMissing) {
            f->ValueStart = today;
        } else if (endMissing) {
            f->ValueEnd = today;
        }
        startMissing = endMissing = false;
    }
    // This has to come after the filling, because a bound set to today can land on the wrong side.
    // With only an end of 1 March given and today being 10 May, the range would run backwards;
    // swapped, it goes from 1 March to 10 May.
    if (!startMissing && !endMissing && f->ValueEnd < f->ValueStart)
        std::swap(f->ValueStart, f->ValueEnd);

    // Taken after the swap, so the text shows the bounds in the order the condition uses.
    const QString start = FilterDateText(f->ValueStart);
    const QString end = FilterDateText(f->ValueEnd);
    if (startMissing && endMissing)
        f->Output = AllText();
    else if (endMissing)
        f->Output = QStringLiteral(">= ") + start;
    else if (startMissing)
        f->Output = QStringLiteral("<= ") + end;
    else
        f->Output = start + QStringLiteral(" - ") + end;
    if (startMissing && endMissing)
        ClearFragments(f);
    else
        SetFragments(f, f->DateField, [&](const QString& prefix) { return DateArrayCondition(f, prefix + f->DateField); });
}

void TGlobal_FilterRegistry_Form::SetNumberFilterProperties(TNumberFilter* iFilterItem)
{
    TNumberFilter* f = iFilterItem;
    // A limit of 0 means that there is no limit. The corrected number is written back: with
    // MinValue 5 and operator ">=", an entered 3 becomes 5, the output ">= 5" and the condition "
    // and (COL >= 5)".
    if (f->MinValue != 0 && f->ValueNumber < f->MinValue)
        f->ValueNumber = f->MinValue;
    if (f->MaxValue != 0 && f->ValueNumber > f->MaxValue)
        f->ValueNumber = f->MaxValue;
    // Zero means no restriction, so an item cannot ask for the number 0 itself. This comes after
    // the limits: with a MinValue of 5 a value of 0 has already become 5 and does restrict.
    if (f->ValueNumber == 0) {
        ClearFragments(f);
        f->Output = AllText();
        return;
    }
    const QString n = QString::number(f->ValueNumber);
    f->Output = f->Operator.isEmpty() ? n : f->Operator + QLatin1Char(' ') + n;
    const QString op = SqlComparison(f->Operator);
    SetFragments(f, f->NumberField, [&](const QString& prefix) {
        return QStringLiteral(" and (%1 %2 %3)").arg(prefix + f->NumberField, op, n);
    });
}

void TGlobal_FilterRegistry_Form::SetTextFilterProperties(TTextFilter* iFilterItem)
{
    TTextFilter* f = iFilterItem;
    if (f->ValueText.isEmpty()) {
        ClearFragments(f);
        f->Output = AllText();
        return;
    }
    f->Output = f->ValueText;
    // A percent sign turns the comparison into a pattern: "mei%" gives upper(COL) like
    // upper('mei%'). Without one the text must match as a whole, and an underscore is an ordinary
    // character because "=" knows no wildcards.
    const QString cmp = f->ValueText.contains(QLatin1Char('%')) ? QStringLiteral("like") : QStringLiteral("=");
    const QString literal = IBQuotedStr(f->ValueText);
    SetFragments(f, f->TextField, [&](const QString& prefix) {
        // All three parts go into one arg call, which replaces the placeholders in a single pass.
        // With chained calls, a user's text such as "%1" would be taken for a placeholder.
        return QStringLiteral(" and upper(%1) %2 upper(%3)").arg(prefix + f->TextField, cmp, literal);
    });
}

void TGlobal_FilterRegistry_Form::SetYesNoFilterProperties(TYesNoFilter* iFilterItem)
{
    TYesNoFilter* f = iFilterItem;
    // Any value other than YesValue is shown as no. Unlike the other kinds, this one has no "all"
    // state: an item with a usable column restricts by either value.
    f->Output = TranslateText(f->Value == f->YesValue ? QStringLiteral("ja") : QStringLiteral("nein"));
    // Items without a column are settings that their window reads; they
    // give no condition.
    const QString literal = IBQuotedStr(f->Value);
    // An empty KeyField is no plain name, so SetFragments clears the fragments for such settings.
    SetFragments(f, f->KeyField, [&](const QString& prefix) {
        return QStringLiteral(" and (%1 = %2)").arg(prefix + f->KeyField, literal);
    });
}

void TGlobal_FilterRegistry_Form::SetAddressFilterProperties(TAddressFilter* iFilterItem)
{
    TAddressFilter* f = iFilterItem;
    // Any ActiveField other than "Number" selects the name. The value of the other field stays in
    // the item but has no part in the condition.
    const bool byNumber = f->ActiveField == QLatin1String("Number");
    const QString value = byNumber ? f->ValueNumber : f->ValueName;
    if (value.isEmpty()) {
        ClearFragments(f);
        f->Output = AllText();
        return;
    }
    if (byNumber) {
        f->Output = TranslateFormatValue(QStringLiteral("Kundennummer = \"%s\""), value);
        const QString literal = IBQuotedStr(value);
        SetFragments(f, QStringLiteral("KUNNUM"), [&](const QString& prefix) {
            return QStringLiteral(" and (%1KUNNUM = %2)").arg(prefix, literal);
        });
    } else {
        f->Output = TranslateFormatValue(QStringLiteral("Name enthält \"%s\""), value);
        // The value is wrapped in percent signs and so found anywhere in the name. Percent signs
        // and underscores typed by the user act as wildcards too. There is no upper() here as
        // there is for text items.
        const QString literal = IBQuotedStr(QLatin1Char('%') + value + QLatin1Char('%'));
        SetFragments(f, QStringLiteral("NAM_01"), [&](const QString& prefix) {
            return QStringLiteral(" and (%1NAM_01 like %2)").arg(prefix, literal);
        });
    }
}

void TGlobal_FilterRegistry_Form::SetAttributeFilterProperties(TAttributeFilter* iFilterItem)
{
    TAttributeFilter* f = iFilterItem;
    // The definitions are copied and the query closed before the loop, which opens IBQueryItem for
    // the choice entries of each selection field.
    LoadAttributeFields(f);
    const QList<AttributeDef> defs = ReadAttributeDefs(IBQuery_);
    IBQuery_->Close();
    f->ValuesCount = int(f->Values.size());
    if (f->Values.isEmpty()) {
        f->LongOutput = AllText();
        ClearFragments(f);
        return;
    }

    // The where clause of the subselect on ValueTable. It begins with a condition, so each
    // criterion below can simply append " and (...)".
    QString where = QStringLiteral("where (MANDAT = %1)").arg(CurrentMANDAT);
    QString output;
    // Taken by reference because operators and values are corrected in the item itself. A
    // criterion that is skipped adds neither condition nor text, but stays in Values.
    for (TAttributeFilterValues& c : f->Values) {
        const AttributeDef* def = TopLevelField(defs, c.Field);
        if (!def || !IsPlainName(c.Field))
            continue;
        if (def->FldTyp == QLatin1String("Decimal") || def->FldTyp == QLatin1String("Date")) {
            if (!IsComparison(c.Operator))
                continue;
            const QString shown = c.Value;
            QString literal;
            if (def->FldTyp == QLatin1String("Decimal")) {
                // A value that cannot be read is replaced in the item, a decimal by 0 and a date
                // by today, so that a valid literal can be built. With a German locale "1,5" and
                // ">" give " and (FIELD > 1.5)".
                if (!IsFloat(c.Value))
                    c.Value = QStringLiteral("0");
                literal = DecimalLiteral(c.Value);
            } else {
                if (!IsDate(c.Value))
                    c.Value = FilterDateText(QDate::currentDate());
                literal = IBDateLiteral(TextToDate(c.Value));
            }
            where += QStringLiteral(" and (%1 %2 %3)").arg(c.Field, c.Operator, literal);
            output += QStringLiteral("; ") + def->FldTxt + QLatin1Char(' ') + c.Operator + QLatin1Char(' ') + shown;
            continue;
        }
        const bool single = def->FldTyp == QLatin1String("SelSingle");
        if (!single && def->FldTyp != QLatin1String("SelMulti"))
            continue;
        // A plain "=" on a multiple selection means that any of the chosen entries will do. After
        // this line every operator other than =[OR]= combines the entries by "and".
        if (!single && c.Operator == QLatin1String("="))
            c.Operator = QStringLiteral("=[OR]=");
        LoadAttributeItems(f, c.Field);
        const QList<AttributeDef> entries = ReadAttributeDefs(IBQueryItem);
        IBQueryItem->Close();
        QStringList parts, texts;
        // The position k is the rank of an entry by IDENTI, the order in which LoadAttributeItems
        // delivers it. Stored selections hold these positions, so another order would make them
        // mean other entries.
        for (int k = 0; k < entries.size(); ++k) {
            if (!IsChosen(c.Value, k))
                continue;
            texts << entries.at(k).FldTxt;
            // A single selection compares the column with the quoted IDENTI. A multiple one is
            // held as a string with a '1' at the place of each chosen entry. SQL counts from 1,
            // hence k + 1: ";0,2" tests characters 1 and 3.
            if (single)
                parts << IBQuotedStr(QString::number(entries.at(k).Identi));
            else
                parts << QStringLiteral("(substring(%1 from %2 for 1)='1')").arg(c.Field).arg(k + 1);
        }
        // Without a chosen entry the criterion is left out; an empty "in ()" or "()" would be a
        // syntax error.
        if (parts.isEmpty())
            continue;
        // The column of a single selection holds one value, so several chosen entries can only be
        // alternatives. This also decides which word joins them in the output.
        const bool any = single || c.Operator == QLatin1String("=[OR]=");
        if (single)
            where += QStringLiteral(" and (%1 in (%2))").arg(c.Field, parts.join(QLatin1Char(',')));
        else
            where += QStringLiteral(" and (%1)").arg(parts.join(any ? QStringLiteral(" or ") : QStringLiteral(" and ")));
        const QString joiner = any ? TextOr : TextAnd;
        output += QStringLiteral("; ") + def->FldTxt + QStringLiteral(" [") + joiner + QStringLiteral("] = ")
            + texts.join(QLatin1Char('/'));
    }
    // Drops the "; " that each criterion puts in front of its text.
    f->LongOutput = output.mid(2);
    // The table name goes into the SQL as bare text and is checked here; SetFragments checks only
    // KeyField.
    if (!IsPlainName(f->ValueTable)) {
        ClearFragments(f);
        return;
    }
    SetFragments(f, f->KeyField, [&](const QString& prefix) {
        // The prefix belongs to the outer column only: " and A.KEY in (select distinct KEY from T
        // where ...)". The where text may hold percent signs from quoted values, which the single
        // arg call leaves alone.
        return QStringLiteral(" and %1%2 in (select distinct %2 from %3 %4)")
            .arg(prefix, f->KeyField, f->ValueTable, where);
    });
}

void TGlobal_FilterRegistry_Form::SetMarkerFilterProperties(TMarkerFilter* iFilterItem)
{
    TMarkerFilter* f = iFilterItem;
    LoadMarkerFields(f);
    QList<MarkerDef> defs;
    for (IBQuery_->First(); !IBQuery_->Eof(); IBQuery_->Next()) {
        MarkerDef d;
        d.MarFld = IBQuery_->FieldByName(QStringLiteral("MARFLD"))->AsString();
        d.MarCap = IBQuery_->FieldByName(QStringLiteral("MARCAP"))->AsString();
        // The column names must agree with the list LoadMarkerFields selects: k + 1 padded to two
        // digits, MAR_01 to MAR_31.
        for (int k = 0; k < 31; ++k)
            d.Flags[size_t(k)] =
                IBQuery_->FieldByName(QStringLiteral("MAR_") + PadLeft(QString::number(k + 1), QLatin1Char('0'), 2))
                    ->AsString();
        defs.append(d);
    }
    IBQuery_->Close();
    f->ValuesCount = int(f->Values.size());

    // Per column the flags tested; the columns are combined by "and", the
    // flags of one column by "or".
    QList<QPair<QString, QList<int>>> tests;
    QString output;
    for (const TMarkerFilterValues& v : std::as_const(f->Values)) {
        const MarkerDef* def = MarkerOf(defs, v.Field);
        // Skipped are columns without an active definition, names that are not plain, and values
        // that are no number or test no flag.
        if (!def || !IsPlainName(v.Field) || !IsNumeric(v.Value) || v.Value == QLatin1String("0"))
            continue;
        // The conversion can still fail after the numeric check, for example on a number beyond
        // the range of int.
        bool ok = false;
        const int value = v.Value.toInt(&ok);
        if (!ok)
            continue;
        QList<int> bits;
        QStringList captions;
        // Value 5 has bits 0 and 2 set and so tests the flags of MAR_01 and MAR_03. Bit 31, the
        // sign, is not looked at, so a value with that bit alone leaves bits empty.
        for (int k = 0; k <= 30; ++k)
            if (IsBitSet(value, k)) {
                bits << k;
                captions << def->Flags[size_t(k)];
            }
        if (bits.isEmpty())
            continue;
        tests.append({v.Field, bits});
        output += QStringLiteral("; ") + def->MarCap + QStringLiteral(" = ") + captions.join(QLatin1Char('/'));
    }
    // No value that tests a flag: nothing is restricted.
    if (tests.isEmpty()) {
        f->LongOutput = AllText();
        ClearFragments(f);
        return;
    }
    f->LongOutput = output.mid(2);
    // Value 5 in column F gives " and (((bin_and(F,1)>0) or (bin_and(F,4)>0)))". A second column
    // would follow with "and" inside the outer parentheses.
    const auto shape = [&](const QString& prefix) {
        QStringList columns;
        for (const auto& [field, bits] : tests) {
            QStringList parts;
            for (int k : bits)
                parts << QStringLiteral("(bin_and(%1%2,%3)>0)").arg(prefix, field).arg(qlonglong(1) << k);
            columns << QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        return QStringLiteral(" and (") + columns.join(QStringLiteral(" and ")) + QLatin1Char(')');
    };
    // Assigned directly instead of through SetFragments, which judges a single column. Here there
    // can be several, and each was checked when it was put into tests.
    f->Query = shape(QString());
    f->QueryA = shape(QStringLiteral("A."));
    f->QueryB = shape(QStringLiteral("B."));
    f->QueryC = shape(QStringLiteral("C."));
}

void TGlobal_FilterRegistry_Form::SetFilterProperties(TFilterItem* iFilterItem)
{
    // The kind decides the cast. A new kind needs a case here and in the load and save switches as
    // well as a prefix in FilterSection.
    switch (iFilterItem->Kind()) {
    case TFilterKind::Table: SetTableFilterProperties(FilterAs<TTableFilter>(iFilterItem)); break;
    case TFilterKind::Attribute: SetAttributeFilterProperties(FilterAs<TAttributeFilter>(iFilterItem)); break;
    case TFilterKind::Marker: SetMarkerFilterProperties(FilterAs<TMarkerFilter>(iFilterItem)); break;
    case TFilterKind::Date: SetDateFilterProperties(FilterAs<TDateFilter>(iFilterItem)); break;
    case TFilterKind::DateArray: SetDateArrayFilterProperties(FilterAs<TDateArrayFilter>(iFilterItem)); break;
    case TFilterKind::Number: SetNumberFilterProperties(FilterAs<TNumberFilter>(iFilterItem)); break;
    case TFilterKind::Text: SetTextFilterProperties(FilterAs<TTextFilter>(iFilterItem)); break;
    case TFilterKind::YesNo: SetYesNoFilterProperties(FilterAs<TYesNoFilter>(iFilterItem)); break;
    case TFilterKind::Address: SetAddressFilterProperties(FilterAs<TAddressFilter>(iFilterItem)); break;
    }
}

// --- definitions ----------------------------------------------------------------

// Each use points a fresh component at the main connection, so that no
// prepared statement outlives the connection it was made on.
IBQuery* TGlobal_FilterRegistry_Form::OpenDefinitions(IBQuery*& query, const char* objectName, const QString& sql,
                                                      const QVariantMap& params)
{
    // The member is passed by reference and replaced, so a pointer to the former query or its
    // fields is invalid after this call. Rows still needed must have been copied before.
    delete query;
    query = new IBQuery(this);
    query->setObjectName(QString::fromLatin1(objectName));
    query->Database = MainConnector.Database;
    query->Transaction = MainConnector.Transaction;
    query->SetSQL(sql);
    // Set for every statement, so each SQL text passed in must contain :MANDAT. The keys of params
    // must be named in the text likewise.
    query->ParamByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
    for (auto it = params.begin(); it != params.end(); ++it)
        query->ParamByName(it.key())->SetValue(it.value());
    query->Open();
    return query;
}

void TGlobal_FilterRegistry_Form::LoadAttributeFields(TAttributeFilter* iFilterItem)
{
    // Leaves IBQuery_ open for the caller to read and close. LoadMarkerFields uses the same
    // member, so the two results cannot be open together. A table name cannot be a parameter and
    // is put into the text through IBIdentifier. Choice entries, type 'Item', are left to
    // LoadAttributeItems.
    OpenDefinitions(IBQuery_, "IBQuery",
                    QStringLiteral("select distinct A.IDENTI, A.PARENT, A.FLDNAM, A.FLDTYP, A.FLDTXT from %1 A "
                                   "where A.MANDAT = :MANDAT and A.REFTYP = :REFTYP "
                                   "and A.FLDTYP in ('Decimal','Date','SelSingle','SelMulti') order by A.FLDNAM")
                        .arg(IBIdentifier(iFilterItem->FieldTable)),
                    {{QStringLiteral("REFTYP"), iFilterItem->RefType}});
}

void TGlobal_FilterRegistry_Form::LoadAttributeItems(TAttributeFilter* iFilterItem, const QString& iFLDNAM)
{
    // The order by IDENTI is part of the stored format: it gives the positions that IsChosen looks
    // for and the character places tested in a multiple selection.
    OpenDefinitions(IBQueryItem, "IBQueryItem",
                    QStringLiteral("select distinct A.IDENTI, A.PARENT, A.FLDNAM, A.FLDTYP, A.FLDTXT from %1 A "
                                   "where A.MANDAT = :MANDAT and A.REFTYP = :REFTYP and A.FLDNAM = :FLDNAM "
                                   "and A.FLDTYP = 'Item' order by A.IDENTI")
                        .arg(IBIdentifier(iFilterItem->FieldTable)),
                    {{QStringLiteral("REFTYP"), iFilterItem->RefType}, {QStringLiteral("FLDNAM"), iFLDNAM}});
}

void TGlobal_FilterRegistry_Form::LoadMarkerFields(TMarkerFilter* iFilterItem)
{
    QString flags;
    // Builds ", A.MAR_01" to ", A.MAR_31". Each name brings its own comma, which is why %1 follows
    // ISMULT directly in the statement.
    for (int k = 1; k <= 31; ++k)
        flags += QStringLiteral(", A.MAR_") + PadLeft(QString::number(k), QLatin1Char('0'), 2);
    // Only definitions with ISACTI 'T' are read. A stored value for a column that is no longer
    // active is therefore dropped on loading.
    OpenDefinitions(IBQuery_, "IBQuery",
                    QStringLiteral("select distinct A.MARTYP, A.MARFLD, A.MARNUM, A.MARCAP, A.ISMULT%1 from %2 A "
                                   "where A.MANDAT = :MANDAT and A.MARTYP = :MARTYP and A.ISACTI = 'T' "
                                   "order by A.MARNUM")
                        .arg(flags, IBIdentifier(iFilterItem->MarkerTable)),
                    {{QStringLiteral("MARTYP"), iFilterItem->MarkerType}});
}

// --- loaders ----------------------------------------------------------------------

QString TGlobal_FilterRegistry_Form::LoadTableFilterFromRegistry(TTableFilter* iFilterItem)
{
    TTableFilter* f = iFilterItem;
    {
        const auto reg = OpenRegistry();
        const QString text = ReadStoredValue(*reg, f, QStringLiteral("Values"), QString(), true);
        TDataSet* list = f->DataSet;
        // Codes are compared with the list only when the item asks for it and the list is open and
        // has the column. Otherwise the stored codes are taken over unchecked.
        const bool check = f->DoCheck && list && list->Active() && list->FindField(f->NumberField);
        if (check)
            list->DisableControls();
        QStringList values;
        for (const QString& entry : StoredEntries(text)) {
            // Looking a code up in its own column tells whether it still exists. With 5, 9 and the
            // null marker stored and only 5 in the list, 5 and the marker remain; the marker is no
            // code and is exempt.
            if (check && entry != NullValue && !list->Lookup(f->NumberField, entry, f->NumberField).isValid())
                continue;
            values << entry;
        }
        if (check)
            list->EnableControls();
        f->Values = values;
        f->ValuesCount = int(values.size());
    }
    // Runs after the registry handle has left its block, and needs Values to be final, because it
    // derives everything else from them.
    SetTableFilterProperties(f);
    return f->LongOutput;
}

QString TGlobal_FilterRegistry_Form::LoadAttributeFilterFromRegistry(TAttributeFilter* iFilterItem)
{
    TAttributeFilter* f = iFilterItem;
    // Read here to sort out criteria whose field no longer exists. SetAttributeFilterProperties
    // opens the same query again, so only the copy in defs is used below.
    LoadAttributeFields(f);
    const QList<AttributeDef> defs = ReadAttributeDefs(IBQuery_);
    IBQuery_->Close();
    {
        const auto reg = OpenRegistry();
        const QString text = ReadStoredValue(*reg, f, QStringLiteral("Values"), QString(), true);
        f->Values.clear();
        for (const QString& entry : StoredEntries(text)) {
            TAttributeFilterValues c;
            // An entry is a field name of exactly six characters, then the operator, then the
            // value: "FLD001>=10" gives FLD001, ">=" and "10".
            c.Field = entry.left(6);
            const QString rest = entry.mid(6);
            // The long markers must be tried before the two-character case, which would otherwise
            // cut "=[" off them and leave the rest in the value.
            if (rest.startsWith(QLatin1String("=[AND]=")))
                c.Operator = rest.left(7);
            else if (rest.startsWith(QLatin1String("=[OR]=")))
                c.Operator = rest.left(6);
            else
                c.Operator = rest.left(2);
            c.Value = rest.mid(c.Operator.size());
            // "==" is the stored form of "=". The second character is there so that reading two
            // characters does not swallow the first one of the value.
            if (c.Operator == QLatin1String("=="))
                c.Operator = QStringLiteral("=");
            if (TopLevelField(defs, c.Field))
                f->Values.append(c);
        }
        f->ValuesCount = int(f->Values.size());
    }
    SetAttributeFilterProperties(f);
    return f->LongOutput;
}

QString TGlobal_FilterRegistry_Form::LoadMarkerFilterFromRegistry(TMarkerFilter* iFilterItem)
{
    TMarkerFilter* f = iFilterItem;
    LoadMarkerFields(f);
    QStringList columns;
    for (IBQuery_->First(); !IBQuery_->Eof(); IBQuery_->Next())
        columns << IBQuery_->FieldByName(QStringLiteral("MARFLD"))->AsString();
    IBQuery_->Close();
    {
        const auto reg = OpenRegistry();
        const QString text = ReadStoredValue(*reg, f, QStringLiteral("Values"), QString(), true);
        f->Values.clear();
        for (const QString& entry : StoredEntries(text)) {
            // Six characters of column name, an equals sign that is skipped, then the number:
            // "MRK001=5" gives MRK001 and "5".
            const TMarkerFilterValues v{entry.left(6), entry.mid(7)};
            if (columns.contains(v.Field))
                f->Values.append(v);
        }
        f->ValuesCount = int(f->Values.size());
    }
    SetMarkerFilterProperties(f);
    return f->LongOutput;
}

QString TGlobal_FilterRegistry_Form::LoadDateFilterFromRegistry(TDateFilter* iFilterItem)
{
    TDateFilter* f = iFilterItem;
    {
        const auto reg = OpenRegistry();
        QString text = ReadStoredValue(*reg, f, QStringLiteral("Values"), QString(), false);
        if (text.isEmpty()) {
            f->ValueDate = QDate();
        } else {
            static const QStringList operators = {QStringLiteral("= "), QStringLiteral("> "), QStringLiteral("< "),
                                                  QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
            // The operator takes two characters, single ones being filled up with a space. A text
            // without one leaves the operator the item already has, which is the case for values
            // stored while ShowOperator was off.
            if (operators.contains(text.left(2))) {
                f->Operator = text.left(2).trimmed();
                text.remove(0, 2);
            }
            f->ValueDate = FilterTextToDate(text.trimmed());
        }
    }
    SetDateFilterProperties(f);
    return f->Output;
}

QString TGlobal_FilterRegistry_Form::LoadDateArrayFilterFromRegistry(TDateArrayFilter* iFilterItem)
{
    TDateArrayFilter* f = iFilterItem;
    {
        const auto reg = OpenRegistry();
        const QString none = QStringLiteral("1.1.1900;1.1.1900");
        QString text = ReadStoredValue(*reg, f, QStringLiteral("Values"), none, false);
        // The default covers a missing value; this line gives an empty stored text the same
        // treatment.
        if (text.isEmpty())
            text = none;
        const qsizetype at = text.indexOf(QLatin1Char(';'));
        // Without a semicolon the whole text is the start, and the end is read from an empty text.
        f->ValueStart = FilterTextToDate(at < 0 ? text : text.left(at));
        f->ValueEnd = FilterTextToDate(at < 0 ? QString() : text.mid(at + 1));
    }
    SetDateArrayFilterProperties(f);
    return f->Output;
}

QString TGlobal_FilterRegistry_Form::LoadNumberFilterFromRegistry(TNumberFilter* iFilterItem)
{
    {
        const auto reg = OpenRegistry();
        // Read as an integer, so the check for unusable text does not apply. Limits are not tested
        // here; SetNumberFilterProperties brings the number, the default included, into range.
        iFilterItem->ValueNumber =
            ReadRegInteger(*reg, FilterSection(iFilterItem), QStringLiteral("Values"), iFilterItem->DefaultValue);
    }
    SetNumberFilterProperties(iFilterItem);
    return iFilterItem->Output;
}

QString TGlobal_FilterRegistry_Form::LoadTextFilterFromRegistry(TTextFilter* iFilterItem)
{
    {
        const auto reg = OpenRegistry();
        iFilterItem->ValueText = ReadStoredValue(*reg, iFilterItem, QStringLiteral("Values"), QString(), false);
    }
    SetTextFilterProperties(iFilterItem);
    return iFilterItem->Output;
}

QString TGlobal_FilterRegistry_Form::LoadYesNoFilterFromRegistry(TYesNoFilter* iFilterItem)
{
    {
        const auto reg = OpenRegistry();
        // The default takes effect when nothing is stored and also when an unusable value has just
        // been discarded.
        iFilterItem->Value =
            ReadStoredValue(*reg, iFilterItem, QStringLiteral("Values"), iFilterItem->DefaultValue, false);
    }
    SetYesNoFilterProperties(iFilterItem);
    return iFilterItem->Output;
}

QString TGlobal_FilterRegistry_Form::LoadAddressFilterFromRegistry(TAddressFilter* iFilterItem)
{
    {
        const auto reg = OpenRegistry();
        // The three values are read one by one. If one is unusable, the section is erased: values
        // read before it stay in the item, those read after it get their defaults.
        iFilterItem->ValueNumber = ReadStoredValue(*reg, iFilterItem, QStringLiteral("ValueNumber"), QString(), false);
        iFilterItem->ValueName = ReadStoredValue(*reg, iFilterItem, QStringLiteral("ValueName"), QString(), false);
        iFilterItem->ActiveField =
            ReadStoredValue(*reg, iFilterItem, QStringLiteral("ActiveField"), QStringLiteral("Number"), false);
    }
    SetAddressFilterProperties(iFilterItem);
    return iFilterItem->Output;
}

QString TGlobal_FilterRegistry_Form::LoadFilterFromRegistry(TFilterItem* iFilterItem)
{
    switch (iFilterItem->Kind()) {
    case TFilterKind::Table: return LoadTableFilterFromRegistry(FilterAs<TTableFilter>(iFilterItem));
    case TFilterKind::Attribute: return LoadAttributeFilterFromRegistry(FilterAs<TAttributeFilter>(iFilterItem));
    case TFilterKind::Marker: return LoadMarkerFilterFromRegistry(FilterAs<TMarkerFilter>(iFilterItem));
    case TFilterKind::Date: return LoadDateFilterFromRegistry(FilterAs<TDateFilter>(iFilterItem));
    case TFilterKind::DateArray: return LoadDateArrayFilterFromRegistry(FilterAs<TDateArrayFilter>(iFilterItem));
    case TFilterKind::Number: return LoadNumberFilterFromRegistry(FilterAs<TNumberFilter>(iFilterItem));
    case TFilterKind::Text: return LoadTextFilterFromRegistry(FilterAs<TTextFilter>(iFilterItem));
    case TFilterKind::YesNo: return LoadYesNoFilterFromRegistry(FilterAs<TYesNoFilter>(iFilterItem));
    case TFilterKind::Address: return LoadAddressFilterFromRegistry(FilterAs<TAddressFilter>(iFilterItem));
    }
    // Reached only when Kind() returns something that has no case above.
    return QString();
}

// --- stores ------------------------------------------------------------------------

namespace {
// Writes the values of one section in one registry block.
void WriteValues(const TFilterItem* item, const std::function<void(QSettings&, const QString&)>& write)
{
    // The callback runs between opening and closing, before WriteValues returns, so its captures
    // by reference remain valid. The callers rebuild the item afterwards, when the registry has
    // been closed.
    auto reg = OpenRegistry();
    write(*reg, TGlobal_FilterRegistry_Form::FilterSection(item));
    CloseRegistry(*reg);
}
} // namespace

void TGlobal_FilterRegistry_Form::SaveTableFilterToRegistry(TTableFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        QString text;
        // The separator follows the last value too, because StoredEntries ignores text that has
        // none behind it.
        for (const QString& v : std::as_const(iFilterItem->Values))
            text += v + Separator;
        // Written along with the list, but the loaders here count the entries they read and do not
        // use it.
        WriteRegInteger(reg, section, QStringLiteral("ValuesCount"), int(iFilterItem->Values.size()));
        WriteRegString(reg, section, QStringLiteral("Values"), text);
    });
    // The item may have been changed by its dialog, so its condition and texts have to be derived
    // again, not just stored.
    SetTableFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveAttributeFilterToRegistry(TAttributeFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        QString text;
        // The counterpart of LoadAttributeFilterFromRegistry, so field width and operator form
        // must change in both places together. Positions in a selection value are stored as they
        // are, ";0,2" for example.
        for (const TAttributeFilterValues& c : std::as_const(iFilterItem->Values))
            text += c.Field + (c.Operator == QLatin1String("=") ? QStringLiteral("==") : c.Operator) + c.Value
                + Separator;
        WriteRegInteger(reg, section, QStringLiteral("ValuesCount"), int(iFilterItem->Values.size()));
        WriteRegString(reg, section, QStringLiteral("Values"), text);
    });
    // This can still change the item after storing: a multiple selection stored with "==" gets
    // =[OR]= in memory. The next load arrives at the same result through the same call.
    SetAttributeFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveMarkerFilterToRegistry(TMarkerFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        QString text;
        // The loader skips one character after the column name, so the equals sign must stay
        // exactly one character.
        for (const TMarkerFilterValues& v : std::as_const(iFilterItem->Values))
            text += v.Field + QLatin1Char('=') + v.Value + Separator;
        WriteRegInteger(reg, section, QStringLiteral("ValuesCount"), int(iFilterItem->Values.size()));
        WriteRegString(reg, section, QStringLiteral("Values"), text);
    });
    SetMarkerFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveDateFilterToRegistry(TDateFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        QString text;
        // The operator is stored only where the user can see it. A single character is filled up
        // to two, ">" to "> ", because the loader compares the first two characters; an empty
        // operator adds nothing.
        if (iFilterItem->ShowOperator) {
            text = iFilterItem->Operator;
            if (text.size() == 1)
                text += QLatin1Char(' ');
        }
        WriteRegString(reg, section, QStringLiteral("Values"), text + FilterDateText(iFilterItem->ValueDate));
    });
    SetDateFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveDateArrayFilterToRegistry(TDateArrayFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        // The bounds are stored as they are in the item. If they are in the wrong order, the call
        // below swaps them in memory, and a later load does so again.
        WriteRegString(reg, section, QStringLiteral("Values"),
                       FilterDateText(iFilterItem->ValueStart) + QLatin1Char(';')
                           + FilterDateText(iFilterItem->ValueEnd));
    });
    SetDateArrayFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveNumberFilterToRegistry(TNumberFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        // Stored before the limits are applied. The next load applies them again, so a changed
        // MinValue or MaxValue acts on the number that was entered.
        WriteRegInteger(reg, section, QStringLiteral("Values"), iFilterItem->ValueNumber);
    });
    SetNumberFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveTextFilterToRegistry(TTextFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        WriteRegString(reg, section, QStringLiteral("Values"), iFilterItem->ValueText);
    });
    SetTextFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveYesNoFilterToRegistry(TYesNoFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        WriteRegString(reg, section, QStringLiteral("Values"), iFilterItem->Value);
    });
    SetYesNoFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveAddressFilterToRegistry(TAddressFilter* iFilterItem)
{
    WriteValues(iFilterItem, [&](QSettings& reg, const QString& section) {
        // The inactive value is stored too, so that the user finds it again when switching between
        // number and name.
        WriteRegString(reg, section, QStringLiteral("ValueNumber"), iFilterItem->ValueNumber);
        WriteRegString(reg, section, QStringLiteral("ValueName"), iFilterItem->ValueName);
        WriteRegString(reg, section, QStringLiteral("ActiveField"), iFilterItem->ActiveField);
    });
    SetAddressFilterProperties(iFilterItem);
}

void TGlobal_FilterRegistry_Form::SaveFilterToRegistry(TFilterItem* iFilterItem)
{
    // Each method called here also rebuilds the item, so no call of SetFilterProperties is needed
    // after saving.
    switch (iFilterItem->Kind()) {
    case TFilterKind::Table: SaveTableFilterToRegistry(FilterAs<TTableFilter>(iFilterItem)); break;
    case TFilterKind::Attribute: SaveAttributeFilterToRegistry(FilterAs<TAttributeFilter>(iFilterItem)); break;
    case TFilterKind::Marker: SaveMarkerFilterToRegistry(FilterAs<TMarkerFilter>(iFilterItem)); break;
    case TFilterKind::Date: SaveDateFilterToRegistry(FilterAs<TDateFilter>(iFilterItem)); break;
    case TFilterKind::DateArray: SaveDateArrayFilterToRegistry(FilterAs<TDateArrayFilter>(iFilterItem)); break;
    case TFilterKind::Number: SaveNumberFilterToRegistry(FilterAs<TNumberFilter>(iFilterItem)); break;
    case TFilterKind::Text: SaveTextFilterToRegistry(FilterAs<TTextFilter>(iFilterItem)); break;
    case TFilterKind::YesNo: SaveYesNoFilterToRegistry(FilterAs<TYesNoFilter>(iFilterItem)); break;
    case TFilterKind::Address: SaveAddressFilterToRegistry(FilterAs<TAddressFilter>(iFilterItem)); break;
    }
}

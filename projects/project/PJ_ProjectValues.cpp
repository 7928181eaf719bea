/*
 * Turns stored plan and actual columns into measures, for the editors as exact amounts read by SQL
 * and for the lists as calculated dataset fields. ReadExactColumns fetches one row into a map by
 * column name, from which the Read functions build their result; ProjectMeasures adds the
 * contributions. Deviation and percent come from TProjectMeasure on both paths, so lists and
 * editors follow the same formula. The last function goes the other way and reads a number the
 * user typed.
 */
#include "projects/project/PJ_ProjectValues.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/EditorTyping.h"

#include <QHash>
#include <QLineEdit>
#include <QVariant>
#include <QtMath>
#include <QStringList>

// Asks iValue for 18 columns, PLN_ and IST_ of nine measures, and returns 13 entries. The stored
// ones must be appended first, because the contributions look them up in the list built so far.
QList<TProjectMeasure> ProjectMeasures(const std::function<Money(const QString&)>& iValue)
{
    QList<TProjectMeasure> out;
    const auto stored = [&](const char* name) {
        const QString n = QLatin1String(name);
        out.append({n, iValue(QStringLiteral("PLN_") + n), iValue(QStringLiteral("IST_") + n)});
    };
    for (const char* name : {"ZEISTD", "ZEIERL", "LFDKOS", "STSINT", "EINNET", "GESINT", "STSEXT", "VERNET", "GESEXT"})
        stored(name);
    // Returns a copy on purpose: the append that follows may move the list's storage, which would
    // leave a reference dangling. An unknown name gives a measure of zeros.
    const auto find = [&](const char* name) {
        for (const TProjectMeasure& m : out)
            if (m.Name == QLatin1String(name))
                return m;
        return TProjectMeasure{};
    };
    // Plan and actual are subtracted separately: revenue 1000 planned and 900 actual against
    // effort 600 and 700 gives 400 and 200, hence a deviation of -200.
    const auto contribution = [&](const char* name, const char* revenue, const char* effort) {
        const TProjectMeasure r = find(revenue), e = find(effort);
        out.append({QLatin1String(name), r.Plan - e.Plan, r.Actual - e.Actual});
    };
    out.append({QStringLiteral("LFDDEB"), Money(), Money()});
    contribution("STSDEB", "STSEXT", "STSINT");
    contribution("NETDEB", "VERNET", "EINNET");
    contribution("GESDEB", "GESEXT", "GESINT");
    return out;
}

namespace {

// Numeric columns of one row (tenant and number) read exactly; 0 for a row
// that does not exist.
QHash<QString, Money> ReadExactColumns(IBTransaction* iTransaction, const char* iTable, const char* iKey, int iMANDAT,
                                       int iNumber, const QStringList& iColumns)
{
    QHash<QString, Money> values;
    IBSQL q(iTransaction);
    q.SetExactValues(true);
    // Table, key and columns become part of the SQL text and must therefore be names from the
    // program, never user input; only tenant and number are bound as parameters.
    q.SetSQL(QStringLiteral("select %1 from %2 where MANDAT = :M and %3 = :P")
                 .arg(iColumns.join(u", "), QLatin1String(iTable), QLatin1String(iKey)));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("P"), iNumber);
    q.ExecQuery();
    // Values are matched to iColumns by position, as selected. A value that yields no amount
    // counts as 0; without a row the map stays empty, and looking up a column then gives 0 too.
    if (q.Next())
        for (int i = 0; i < iColumns.size(); ++i)
            values.insert(iColumns[i], Money::FromDb(q.Value(i)).value_or(Money()));
    q.Close();
    return values;
}

QStringList PlanAndActualColumns(std::initializer_list<const char*> iMeasures)
{
    QStringList c;
    for (const char* name : iMeasures)
        c << QStringLiteral("PLN_") + QLatin1String(name) << QStringLiteral("IST_") + QLatin1String(name);
    return c;
}

} // namespace

QList<TProjectMeasure> ReadProjectMeasures(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM)
{
    // Has to name the same nine measures as ProjectMeasures: one missing here would not fail but
    // show as 0.
    static const QStringList columns = PlanAndActualColumns(
        {"ZEISTD", "ZEIERL", "LFDKOS", "STSINT", "EINNET", "GESINT", "STSEXT", "VERNET", "GESEXT"});
    const QHash<QString, Money> values = ReadExactColumns(iTransaction, "T_PJ00001", "PRJNUM", iMANDAT, iPRJNUM, columns);
    return ProjectMeasures([&values](const QString& column) { return values.value(column); });
}

QList<TProjectMeasure> ReadItemMeasures(IBTransaction* iTransaction, int iMANDAT, int iPITNUM)
{
    static const QStringList columns = PlanAndActualColumns({"ZEISTD", "ZEIERL", "LFDKOS"});
    const QHash<QString, Money> values = ReadExactColumns(iTransaction, "T_PJ00003", "PITNUM", iMANDAT, iPITNUM, columns);
    QList<TProjectMeasure> out;
    // Built directly, since an item has just these three measures and ProjectMeasures would add
    // the others as zeros.
    for (const char* name : {"ZEISTD", "ZEIERL", "LFDKOS"}) {
        const QString n = QLatin1String(name);
        out.append({n, values.value(QStringLiteral("PLN_") + n), values.value(QStringLiteral("IST_") + n)});
    }
    return out;
}

// iColumn goes into the SQL text unchecked, so pass only column names fixed in the program.
Money ReadProjectValue(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM, const QString& iColumn)
{
    return ReadExactColumns(iTransaction, "T_PJ00001", "PRJNUM", iMANDAT, iPRJNUM, {iColumn}).value(iColumn);
}

Money DataSetMoney(const QVariant& iValue) { return Money::FromValue(iValue); }

QString ProjectAddressName(const std::function<QVariant(const char*)>& iValue)
{
    const QVariant address = iValue("ADRNUM");
    // Here no address gives empty text, whereas the project list shows TextNone in the same case.
    if (address.isNull() || !address.isValid() || address.toInt() == -1)
        return QString();
    return CalcAddressName(iValue("ANRTXT").toString(), iValue("FIRNAM").toString(), iValue("VORNAM").toString(),
                           iValue("NACNAM").toString(), iValue("NAMTIT").toString());
}

Money ProjectMoneyOf(const QVariant& iValue)
{
    return Money::FromValue(iValue);
}

// Must run before CalcProjectDeviationFields, which looks these fields up by the same composed
// names.
void AddProjectDeviationFields(TDataSet* iDataSet, const QStringList& iMeasures)
{
    for (const QString& m : iMeasures) {
        iDataSet->AddCalculatedField(QStringLiteral("ABW_") + m, TFieldType::ftFloat);
        iDataSet->AddCalculatedField(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"), TFieldType::ftFloat);
    }
}

// The floating-point values go back to fixed point first, so the subtraction is exact, and only
// the results become doubles for the grid. Plan 40 and actual 50 put 10 into ABW_.
void CalcProjectDeviationFields(TDataSet* iDataSet, const QStringList& iMeasures)
{
    const auto stored = [iDataSet](const QString& iField) {
        const TField* f = iDataSet->FindField(iField);
        return f ? ProjectMoneyOf(f->Value()) : Money();
    };
    for (const QString& m : iMeasures) {
        const TProjectMeasure measure{m, stored(QStringLiteral("PLN_") + m), stored(QStringLiteral("IST_") + m)};
        iDataSet->FieldByName(QStringLiteral("ABW_") + m)->SetValue(measure.Deviation().ToDouble());
        iDataSet->FieldByName(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"))
            ->SetValue(measure.Percent().ToDouble());
    }
}

QStringList ProjectDeviationSources(const QString& iCalcField)
{
    QString measure;
    if (iCalcField.startsWith(QLatin1String("ABW_"), Qt::CaseInsensitive))
        measure = iCalcField.mid(4);
    else if (iCalcField.startsWith(QLatin1String("PZT_"), Qt::CaseInsensitive))
        measure = iCalcField.mid(4).section(QLatin1Char('_'), 0, 0);
    if (measure.isEmpty())
        return {};
    // The prefix is matched in any case, so the measure is brought to upper case to give the
    // column names their usual form.
    measure = measure.toUpper();
    return {QStringLiteral("PLN_") + measure, QStringLiteral("IST_") + measure};
}

std::optional<Money> TypedProjectNumber(QLineEdit* iEdit, const char* iLabel, int iDecimals)
{
    // The unit a field shows beside its value may stay; the number is read
    // as the sales editors read theirs ("1.500" is 1500, "7.5" is 7,5).
    const QString typed = iEdit->text();
    // The units are removed from a copy; the original text is kept for the message, which quotes
    // what the user typed.
    QString text = typed;
    text.remove(QLatin1Char('%')).remove(QStringLiteral("Std"));
    if (const std::optional<Money> value = Money::FromTypedField(text))
        return value->Rounded(iDecimals);
    TellRefusedText(iEdit, TranslateFormat(QStringLiteral("'%s' ist kein gültiger Wert für das Feld '%s'."),
                                           {typed, TranslateText(QString::fromUtf8(iLabel))}));
    // No value means refused input, which callers must tell apart from 0, the result of an empty
    // field.
    return std::nullopt;
}

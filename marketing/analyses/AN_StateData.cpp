/*
 * Supplies the data side of the state charts: the filter items, the grouped statements, and the
 * conversion of their rows into labelled, coloured points. Projects are converted as a whole set,
 * since their chart has a fixed list of states, whereas contacts are converted row by row, as
 * their groups depend on the data. Nothing is kept between calls, but the statements and filter
 * lists read the global filter items at the time of the call.
 */
#include "marketing/analyses/AN_StateData.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "marketing/analyses/AN_Analysis.h"
#include "marketing/analyses/AN_MasterDataQueries.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

struct TProjectStateLook {
    const char* Status;
    // Untranslated UTF-8 text; the translation happens when the points are built, not when this
    // table is initialised.
    const char* Label;
    QColor Color;
};

// The order here is the order of the bars and slices.
const TProjectStateLook ProjectStateLooks[] = {{"STO", "Abgebrochen", QColor(255, 0, 0)},
                                       {"PLN", "In Planung", QColor(255, 255, 0)},
                                       {"RUN", "Läuft", QColor(0, 0, 255)},
                                       {"FIN", "Abgeschlossen", QColor(0, 255, 0)}};

// The result type as 0, 1, 2 or -1 (none of them).
int ContactResultTypeIndex(const QVariant& iERGTYP)
{
    // The flag tells a real 0 from text that is no number: an empty value converts to 0 as well,
    // but must give -1 and not count as type 0. So " 2 " gives 2, while "3" and "" give -1.
    bool ok = false;
    const int type = iERGTYP.toString().trimmed().toInt(&ok);
    return ok && type >= 0 && type <= 2 ? type : -1;
}

} // namespace

QList<TFilterItem*> ProjectStateFilterItems()
{
    QList<TFilterItem*> items = {FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterBEWERT_1};
    // Filter items that do not exist are null pointers; they are dropped so that the caller gets
    // only usable ones.
    items.removeAll(nullptr);
    return items;
}

QStringList ProjectStateSQL(int iMANDAT)
{
    return TAnalysisSQL()
        .Add({"select                             ", "  A.STATUS                        ,",
              "  count(A.PRJNUM)   as PRJCNT     ,", "  sum(A.PLN_GESEXT) as PLN_GESEXT  ",
              "from  T_PJ00001 A                  "})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .AddFilters({FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterBEWERT_1}, 'A')
        .Add({"group by  ", "  A.STATUS"})
        .Lines();
}

QList<TStatePoint> ProjectStatePoints(const QHash<QString, TProjectStateRow>& iRows, bool iPotential)
{
    QList<TStatePoint> points;
    for (const TProjectStateLook& state : ProjectStateLooks) {
        // A status missing from the rows yields a default row, with count 0 and no potential.
        const TProjectStateRow row = iRows.value(QLatin1String(state.Status));
        // Units holds the amount scaled by Money::One. Rounding first makes the division exact:
        // 1234.50 is rounded to 1234 and 1235.50 to 1236, and dividing then only removes the
        // scale.
        const double value = iPotential ? double(row.Potential.Rounded(0).Units() / Money::One) : double(row.Count);
        points << TStatePoint{TranslateText(QString::fromUtf8(state.Label)), value, state.Color, state.Color};
    }
    return points;
}

QStringList ProjectStateTitles(bool iPotential)
{
    if (iPotential)
        return {TranslateText(QStringLiteral("Projekt Potential (Plan)")),
                TranslateText(QStringLiteral("Projekt Potential in Prozent (Plan)"))};
    return {TranslateText(QStringLiteral("Anzahl Projekte")), TranslateText(QStringLiteral("Anzahl Projekte in Prozent"))};
}

QList<TFilterItem*> ContactStateFilterItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterBEWERT_1, FilterATRKON_1, FilterREFTYP_1};
    items.removeAll(nullptr);
    return items;
}

QString ContactStateColumn(int iTab)
{
    // The position is the tab index, and the bound 5 below must follow the length of this list. An
    // index of -1, which a tab bar without a current tab reports, falls back to ERGEBN.
    static const char* const columns[] = {"ERGEBN", "ERGTYP", "ERGWEG", "ERGTHE", "REFTYP"};
    return QLatin1String(iTab >= 0 && iTab < 5 ? columns[iTab] : columns[0]);
}

QStringList ContactStateSQL(int iMANDAT, const QString& iColumn)
{
    // The column name goes into the text as it stands, once in the select list and once in the
    // grouping, and both must match. Pass a name that ContactStateColumn returns. The closing
    // "order by 2" means the count, so the select list must keep its order.
    return TAnalysisSQL()
        .Add({"select                         "})
        .Add(QStringLiteral("  A.") + iColumn + QStringLiteral(" as KEYFLD ,"))
        .Add({"  count(A.KONNUM)   as KONCNT  ", "from  T_KT00001 A              "})
        .AddTenant(QStringLiteral("where A.MANDAT = "), iMANDAT)
        .AddFilters({FilterKONDAT_2, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1, FilterREFTYP_1, FilterBEWERT_1,
                     FilterATRKON_1},
                    'A')
        .Add({"group by       "})
        .Add(QStringLiteral("  A.") + iColumn)
        .Add({"order by 2 desc"})
        .Lines();
}

QColor ResultTypeColor(const QVariant& iERGTYP)
{
    // Null, empty and unknown values all arrive as -1 and take the default colour.
    switch (ContactResultTypeIndex(iERGTYP)) {
    case 0: return QColor(255, 255, 0);
    case 1: return QColor(0, 255, 0);
    case 2: return QColor(255, 0, 0);
    default: return QColor(0, 0, 255);
    }
}

TStatePoint ContactStatePoint(const QString& iColumn, const QVariant& iKey, int iCount,
                              const TContactStateTexts& iTexts)
{
    // Both colours start out invalid, which leaves the choice to the chart's palette unless a
    // branch below sets them.
    TStatePoint point;
    point.Value = iCount;
    const QString key = iKey.isNull() ? QString() : iKey.toString().trimmed();
    if (iColumn == QLatin1String("ERGTYP")) {
        // Result types have fixed labels, so this branch never uses iTexts.
        const int type = iKey.isNull() ? -1 : ContactResultTypeIndex(iKey);
        point.Label = type >= 0 ? ResultTypeText(type) : TextNone;
        point.BarColor = point.SliceColor = ResultTypeColor(iKey.isNull() ? QVariant() : iKey);
        return point;
    }
    // An empty key skips the lookup and counts as not found, so it gets TextNone even if the texts
    // held an entry for it.
    const auto text = key.isEmpty() ? iTexts.Texts.constEnd() : iTexts.Texts.constFind(key);
    point.Label = text != iTexts.Texts.constEnd() ? *text : TextNone;
    // Here the key is a result, not a type, so its type is looked up first. A result without a
    // known type gets the default blue, and the slice colour stays unset.
    if (iColumn == QLatin1String("ERGEBN"))
        point.BarColor = text != iTexts.Texts.constEnd() ? ResultTypeColor(iTexts.ResultTypes.value(key)) : ResultTypeColor({});
    return point;
}

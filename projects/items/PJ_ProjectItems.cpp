/*
 * Computes the derived columns of a project's item tree and the totals in its footer, and makes
 * and moves items through stored procedures. AddProjectItemCalcFields creates the fields that
 * TProjectItemCalc::Calc then fills row by row, with the remaining days feeding the traffic light.
 * The totals do not use those calculated fields: they add up the stored plan and actual values and
 * derive the deviation from the sums. Throughout, a REFPAR of -1 marks an operation.
 */
#include "projects/items/PJ_ProjectItems.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QLocale>

namespace {

// The one list behind the deviation fields, the field lookup and the loop in Calc, so that the
// positions in all three agree.
const QStringList& ProjectItemMeasures()
{
    static const QStringList measures = {QStringLiteral("ZEISTD"), QStringLiteral("ZEIERL"), QStringLiteral("LFDKOS")};
    return measures;
}

// "3x" for a count of 1 or more, else empty.
QString ProjectItemCountText(const QVariant& iCount)
{
    // A Null count converts to 0 and so gives an empty text too.
    const int n = iCount.toInt();
    return n >= 1 ? QString::number(n) + QLatin1Char('x') : QString();
}

} // namespace

QVariant ProjectItemRemainingDays(int iREFPAR, const QVariant& iERLDAT, const QString& iISERLE, const QDate& iToday)
{
    // ISERLE has to be exactly "F" to count as open; an empty one gives Null like a done
    // operation.
    if (iREFPAR != -1 || iERLDAT.isNull() || !iERLDAT.toDate().isValid() || iISERLE != QLatin1String("F"))
        return QVariant();
    // Due in three days gives 3, due two days ago gives -2. A double, as CALC_VERTAG is a float
    // field.
    return double(iToday.daysTo(iERLDAT.toDate()));
}

QString ProjectItemLight(int iREFPAR, const QVariant& iRemainingDays, const QVariant& iVORWAR)
{
    if (iREFPAR != -1)
        return QString();
    // Stays "+" when there are no remaining days, that is for a done operation or one without a
    // due date.
    QString light = QStringLiteral("+");
    if (!iRemainingDays.isNull()) {
        const double days = iRemainingDays.toDouble();
        const int warning = iVORWAR.isNull() ? 0 : iVORWAR.toInt();
        if (days < warning)
            light = QStringLiteral("*");
        // Tested last so that it wins over the warning: with 5 warning days, 5 days left give "+",
        // 4 give "*" and 0 give "-", although 0 is below 5 as well.
        if (days <= 0)
            light = QStringLiteral("-");
    }
    return light;
}

// Item 17 with REFPAR -1 gives 17; activity 18 with REFPAR 17 gives 17 too.
int ProjectActivityParent(int iPITNUM, int iREFPAR) { return iREFPAR == -1 ? iPITNUM : iREFPAR; }

TProjectItemsInserted InsertProjectItems(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM,
                                         const QList<int>& iCodes, int iParent)
{
    TProjectItemsInserted result;
    for (int code : iCodes) {
        // Selecting from the procedure is what makes the item; the row it returns carries the new
        // number, or -1 when the item was present already.
        const int pitnum = IBSQL::SelectValue(iTransaction,
                                              QStringLiteral("select    \n  A.PITNUM\nfrom P_PJ00003A(:M, :P, :C, :R) A"),
                                              {{QStringLiteral("M"), iMANDAT},
                                               {QStringLiteral("P"), iPRJNUM},
                                               {QStringLiteral("C"), code},
                                               {QStringLiteral("R"), iParent}})
                               .toInt();
        if (pitnum == -1) {
            result.ItemExists = true;
            continue;
        }
        // Committed inside the loop, so items made before a later code fails stay in the project.
        // The retaining commit keeps the transaction active for datasets that are open on it.
        iTransaction->CommitRetaining();
        result.LastPITNUM = pitnum;
    }
    return result;
}

void MoveProjectItem(IBTransaction* iTransaction, int iMANDAT, int iPITNUM, int iDirection)
{
    // The procedure works out the new order itself; here only the item and the direction are
    // handed over.
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_PJ00003B(:M, :I, :D)"),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("I"), iPITNUM}, {QStringLiteral("D"), iDirection}});
    iTransaction->CommitRetaining();
}

void AddProjectItemCalcFields(TDataSet* iDataSet)
{
    // The names have to match ProjectItemFieldNames below: Calc passes over a field it doesn't
    // find without any message.
    iDataSet->AddCalculatedField(QStringLiteral("CALC_ISERLE"), TFieldType::ftString, 10)->DisplayLabel =
        QStringLiteral("Status");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_ANZTER"), TFieldType::ftString, 15)->DisplayLabel =
        QStringLiteral("Termine");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_ANZAUF"), TFieldType::ftString, 15)->DisplayLabel =
        QStringLiteral("Aufgaben");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_VERTAG"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Verbleibende Tage");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_VERTAG_CircleGraph"), TFieldType::ftString, 5)->DisplayLabel =
        QStringLiteral("Verbleibende Tage (Ampel)");
    iDataSet->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Mitarbeiter");
    AddProjectDeviationFields(iDataSet, ProjectItemMeasures());
}

namespace {

// The fields TProjectItemCalc reads and writes, in the order of its list.
enum TProjectItemField {
    // The values are positions in the field list of TProjectItemCalc, so a new entry has to go
    // into ProjectItemFieldNames at the same place.
    ItemREFPAR, ItemISERLE, ItemANZTER, ItemANZAUF, ItemERLDAT, ItemVORWAR, ItemSYSUSR,
    ItemCALC_ISERLE, ItemCALC_ANZTER, ItemCALC_ANZAUF, ItemCALC_VERTAG, ItemCALC_CircleGraph, ItemCALC_SYSUSR,
    // Equals the number of names below (13), as the measures' fields are appended right behind
    // them.
    ItemMeasures // then per measure PLN_, IST_, ABW_, PZT_
};
// Has to keep the order of the enum above.
const char* const ProjectItemFieldNames[] = {"REFPAR",      "ISERLE",      "ANZTER",      "ANZAUF",
                                             "ERLDAT",      "VORWAR",      "SYSUSR",      "CALC_ISERLE",
                                             "CALC_ANZTER", "CALC_ANZAUF", "CALC_VERTAG", "CALC_VERTAG_CircleGraph",
                                             "CALC_SYSUSR"};

} // namespace

// Fills the field list on the first row and afterwards reads and writes by position only. The
// pointers belong to the dataset, so the list must be emptied with Reset before the fields can
// change.
void TProjectItemCalc::Calc(TDataSet* iDataSet, const QDate& iToday)
{
    if (m_fields.isEmpty()) {
        // A field that is not found stays in the list as a null entry, so the positions behind it
        // remain right; value then gives Null and set does nothing.
        for (const char* name : ProjectItemFieldNames)
            m_fields << iDataSet->FindField(QLatin1String(name));
        for (const QString& m : ProjectItemMeasures())
            m_fields << iDataSet->FindField(QStringLiteral("PLN_") + m) << iDataSet->FindField(QStringLiteral("IST_") + m)
                     << iDataSet->FindField(QStringLiteral("ABW_") + m)
                     << iDataSet->FindField(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"));
    }
    const auto value = [this](int iField) {
        const TField* f = m_fields.at(iField);
        return f ? f->Value() : QVariant();
    };
    const auto set = [this](int iField, const QVariant& iValue) {
        if (TField* f = m_fields.at(iField))
            f->SetValue(iValue);
    };
    // A Null REFPAR converts to 0, which makes the row an activity.
    const int parent = value(ItemREFPAR).toInt();
    // Goes into CALC_ISERLE behind a prefix for the kind of item: an open operation gives
    // "VORGAN_F", an open activity "TAETIG_F".
    const QString done = value(ItemISERLE).toString();
    set(ItemCALC_ISERLE, QLatin1String(parent == -1 ? "VORGAN_" : "TAETIG_") + done);
    set(ItemCALC_ANZTER, ProjectItemCountText(value(ItemANZTER)));
    set(ItemCALC_ANZAUF, ProjectItemCountText(value(ItemANZAUF)));
    const QVariant days = ProjectItemRemainingDays(parent, value(ItemERLDAT), done, iToday);
    set(ItemCALC_VERTAG, days);
    set(ItemCALC_CircleGraph, ProjectItemLight(parent, days, value(ItemVORWAR)));
    const QString user = value(ItemSYSUSR).toString();
    set(ItemCALC_SYSUSR, user.isEmpty() ? TextNone : user);
    for (int m = 0; m < ProjectItemMeasures().size(); ++m) {
        // Four places per measure: LFDKOS is the third (m = 2), so its plan is at 13 + 8 = 21, the
        // actual value at 22, the deviation at 23 and the percentage at 24.
        const int first = ItemMeasures + 4 * m;
        const TProjectMeasure measure{QString(), ProjectMoneyOf(value(first)), ProjectMoneyOf(value(first + 1))};
        set(first + 2, measure.Deviation().ToDouble());
        set(first + 3, measure.Percent().ToDouble());
    }
}

// Gives a total of zero for a missing or closed dataset or one without REFPAR; when only the plan
// or the actual field is missing, just that side stays zero.
TProjectMeasure ProjectItemsTotal(TDataSet* iDataSet, const QString& iMeasure)
{
    TProjectMeasure total{iMeasure, Money(), Money()};
    if (!iDataSet || !iDataSet->Active())
        return total;
    const TField* parent = iDataSet->FindField(QStringLiteral("REFPAR"));
    const TField* plan = iDataSet->FindField(QStringLiteral("PLN_") + iMeasure);
    const TField* actual = iDataSet->FindField(QStringLiteral("IST_") + iMeasure);
    if (!parent)
        return total;
    // The record count covers only rows fetched so far, so without this the total would miss the
    // rest.
    iDataSet->FetchAll();
    for (int row = 0; row < iDataSet->RecordCount(); ++row) {
        // An activity is skipped because its operation contains it already; adding both would
        // count it twice.
        if (iDataSet->RowValue(row, parent->Index()).toInt() != -1)
            continue;
        if (plan)
            total.Plan += ProjectMoneyOf(iDataSet->RowValue(row, plan->Index()));
        if (actual)
            total.Actual += ProjectMoneyOf(iDataSet->RowValue(row, actual->Index()));
    }
    return total;
}

QString ProjectItemsFooter(TDataSet* iDataSet)
{
    const QLocale locale;
    QStringList parts;
    // The captions are the keys for the translation. Each unit brings its own leading blank, and
    // costs have none.
    const struct {
        const char* Measure;
        const char* Plan;
        const char* Actual;
        const char* Deviation;
        const char* Unit;
    } measures[] = {{"ZEISTD", "Plan Std.", "Ist Std.", "Abweichung Std.", " Std"},
                    {"ZEIERL", "Plan Std. erledigt", "Ist Std. erledigt", "Abweichung Std. erledigt", " Std"},
                    {"LFDKOS", "Plan Kosten", "Ist Kosten", "Abweichung Kosten", ""}};
    for (const auto& m : measures) {
        // Goes through all rows once per measure, so a footer costs three passes over the dataset.
        const TProjectMeasure total = ProjectItemsTotal(iDataSet, QLatin1String(m.Measure));
        const auto part = [&](const char* iCaption, Money iValue) {
            parts << TranslateText(QString::fromUtf8(iCaption)) + QStringLiteral(": ") + iValue.Text(2, locale)
                         + QLatin1String(m.Unit);
        };
        part(m.Plan, total.Plan);
        part(m.Actual, total.Actual);
        part(m.Deviation, total.Deviation());
    }
    return parts.join(QStringLiteral("   "));
}

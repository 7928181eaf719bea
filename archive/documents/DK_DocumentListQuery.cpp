/*
 * Builds the filter text of the archive registers and works out the calculated values of a row.
 * The filter is joined from the tenant condition, the strip's items, the confidentiality condition
 * and the search; the typed search text itself travels as a parameter beside it. The calculated
 * fields have three parts that must agree on names: one function adds them, one fills them from
 * the row, and one tells which real columns they come from.
 */
#include "archive/documents/DK_DocumentListQuery.h"

#include "core/language/Global_LanguageList.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"

namespace {

// Gives an empty text for a column the dataset lacks, so the calculations need no checks of their
// own.
QString DocumentListValue(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

} // namespace

QString ArchiveSearchCondition(const QString& iTitle, const QString& iText)
{
    // An SQL comment adds no condition and names no parameter. That fits SetArchiveListFilter,
    // which adds no parameter for an empty search either.
    if (iText.isEmpty())
        return QStringLiteral(" /* KeyFilter */");
    // The value is typed as a text as long as the search can be.
    const QString value = QStringLiteral("upper(cast(:%1 as varchar(8191)))").arg(QLatin1String(DocumentSearchParam));
    // All five alternatives use the same parameter name, while SetArchiveListFilter supplies one
    // value for it.
    QStringList alternatives;
    for (const QString& column : {iTitle, QStringLiteral("KEY_01"), QStringLiteral("KEY_02"), QStringLiteral("KEY_03"),
                                  QStringLiteral("KEY_04")})
        alternatives << QStringLiteral("(upper(%1) like %2)").arg(column, value);
    // The outer brackets hold the "or" parts together; without them a keyword match would bypass
    // the tenant and confidentiality conditions joined before it by "and".
    return QStringLiteral(" and (") + alternatives.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString ArchiveListFilter(const QString& iTitle, const QList<TFilterItem*>& iItems, const QString& iSearch)
{
    // The tenant condition comes first and carries no "and" from here. Nothing is put between it
    // and the items, so each Query has to bring its own leading blank and "and".
    QString filter = MANDATFilter;
    for (const TFilterItem* item : iItems)
        if (item)
            filter += item->Query;
    return filter + QLatin1Char(' ') + ConfidentialFilter + ArchiveSearchCondition(iTitle, iSearch);
}

void SetArchiveListFilter(IBTable* iTable, const QString& iTitle, const QList<TFilterItem*>& iItems,
                          const QString& iSearch)
{
    iTable->Filter = ArchiveListFilter(iTitle, iItems, iSearch);
    // The parameters of the previous search go first; otherwise an old value would stay behind
    // when the search is emptied, or pile up on repeated calls.
    iTable->FilterParams.clear();
    if (!iSearch.isEmpty()) {
        TParam search;
        search.Name = QLatin1String(DocumentSearchParam);
        // The wildcards make it a "contains" search: "abc" is sent as "%abc%".
        search.Value = QLatin1Char('%') + iSearch + QLatin1Char('%');
        iTable->FilterParams << search;
    }
}

QString DocumentSearchCondition(const QString& iText)
{
    return ArchiveSearchCondition(QStringLiteral("DOKTXT"), iText);
}

QString DocumentListFilter(const QList<TFilterItem*>& iItems, const QString& iSearch)
{
    return ArchiveListFilter(QStringLiteral("DOKTXT"), iItems, iSearch);
}

void SetDocumentListFilter(IBTable* iTable, const QList<TFilterItem*>& iItems, const QString& iSearch)
{
    SetArchiveListFilter(iTable, QStringLiteral("DOKTXT"), iItems, iSearch);
}

TDocumentFileText DocumentFileText(const QString& iDOKTYP, const QString& iFILEXT, const QString& iFILNAM,
                                   const QString& iLNKEXT, const QString& iLNKNAM)
{
    // Stays empty for a kind that is neither "FIL" nor "LNK".
    TDocumentFileText text;
    if (iDOKTYP == QLatin1String("FIL"))
        text = {iFILEXT, iFILNAM};
    else if (iDOKTYP == QLatin1String("LNK"))
        text = {iLNKEXT, iLNKNAM};
    if (!text.Ext.isEmpty()) {
        const qsizetype dot = text.Ext.indexOf(QLatin1Char('.'));
        // Just the first dot goes: ".EML" becomes "EML" plus the file word, ".tar.gz" becomes
        // "tar.gz" plus it. An empty extension gets no file word.
        if (dot >= 0)
            text.Ext.remove(dot, 1);
        text.Ext += QLatin1Char(' ') + TextFile;
    }
    return text;
}

QString DocumentReferenceText(const QString& iREFTYP)
{
    // Holds pointers to the global texts, so that just the matching one is copied. The codes are
    // compared with case.
    const struct {
        const char* Kind;
        const QString* Text;
    } kinds[] = {{"ALL", &TextGeneral}, {"ADR", &TextAddress}, {"PRJ", &TextProject}, {"KAM", &TextCampaign},
                 {"INT", &TextWebPage}, {"ART", &TextProduct}, {"FAK", &TextBilling}};
    for (const auto& kind : kinds)
        if (iREFTYP == QLatin1String(kind.Kind))
            return *kind.Text;
    return {};
}

void AddReferenceCalcField(TDataSet* iDataSet)
{
    iDataSet->AddCalculatedField(QStringLiteral("CALC_REFTYP"), TFieldType::ftString, 100)->DisplayLabel =
        QStringLiteral("Bezug");
}

void CalcReferenceField(TDataSet* iDataSet)
{
    iDataSet->FieldByName(QStringLiteral("CALC_REFTYP"))
        ->SetValue(DocumentReferenceText(DocumentListValue(iDataSet, "REFTYP")));
}

QStringList ReferenceCalcFieldColumns(const QString& iCalcField)
{
    if (iCalcField.compare(QLatin1String("CALC_REFTYP"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("REFTYP")};
    return {};
}

void AddDocumentCalcFields(TDataSet* iDataSet)
{
    // These fields must exist before CalcDocumentFields runs, as it fetches them by the same
    // names.
    for (const auto& [name, label] :
         {std::pair<const char*, const char*>{"CALC_EXT", "Dateityp"}, {"CALC_NAM", "Dateiname"}})
        iDataSet->AddCalculatedField(QLatin1String(name), TFieldType::ftString, 100)->DisplayLabel =
            QString::fromUtf8(label);
    AddReferenceCalcField(iDataSet);
}

void CalcDocumentFields(TDataSet* iDataSet)
{
    const TDocumentFileText file =
        DocumentFileText(DocumentListValue(iDataSet, "DOKTYP"), DocumentListValue(iDataSet, "FILEXT"),
                         DocumentListValue(iDataSet, "FILNAM"), DocumentListValue(iDataSet, "LNKEXT"),
                         DocumentListValue(iDataSet, "LNKNAM"));
    iDataSet->FieldByName(QStringLiteral("CALC_EXT"))->SetValue(file.Ext);
    iDataSet->FieldByName(QStringLiteral("CALC_NAM"))->SetValue(file.Name);
    CalcReferenceField(iDataSet);
}

QStringList DocumentCalcFieldColumns(const QString& iCalcField)
{
    // DOKTYP belongs to the sources because it decides whether the stored file's or the link's
    // column is shown.
    if (iCalcField.compare(QLatin1String("CALC_EXT"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("DOKTYP"), QStringLiteral("FILEXT"), QStringLiteral("LNKEXT")};
    if (iCalcField.compare(QLatin1String("CALC_NAM"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("DOKTYP"), QStringLiteral("FILNAM"), QStringLiteral("LNKNAM")};
    return ReferenceCalcFieldColumns(iCalcField);
}

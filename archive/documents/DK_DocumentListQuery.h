#pragma once
// What the document list reads and shows, without a window: the filter text
// of its table (tenant, the filter strip's date and rating, the confidential
// documents, the text/keyword search) and the values it calculates per row.
#include <QList>
#include <QString>
#include <QStringList>

class IBTable;
class TDataSet;
class TFilterItem;

// The parameter that carries the text/keyword search into the select: the
// text the user typed never becomes SQL text.
inline constexpr char DocumentSearchParam[] = "DOKSEARCH";

// The condition of the text/keyword search iText: the title or one of the
// four keywords contains it, upper and lower case alike (its "%" and "_"
// match as in LIKE); " /* KeyFilter */" for an empty text.
QString DocumentSearchCondition(const QString& iText);
// The filter of the list: the open tenant, the items' conditions in their
// order, the confidential documents the user may not see, the search.
QString DocumentListFilter(const QList<TFilterItem*>& iItems, const QString& iSearch);
// Sets the table's filter (DocumentListFilter) and the search's parameter.
void SetDocumentListFilter(IBTable* iTable, const QList<TFilterItem*>& iItems, const QString& iSearch);

// "Dateityp" and "Dateiname" of a document: a stored file's extension and
// name, a link's; nothing for a web page and a note. The extension without
// its first "." and followed by a blank and the translated "Datei".
struct TDocumentFileText {
    QString Ext;
    QString Name;
};
TDocumentFileText DocumentFileText(const QString& iDOKTYP, const QString& iFILEXT, const QString& iFILNAM,
                                   const QString& iLNKEXT, const QString& iLNKNAM);
// "Bezug": the standard text of a reference kind ("ALL", "ADR", "PRJ",
// "KAM", "INT", "ART", "FAK"); empty for any other.
QString DocumentReferenceText(const QString& iREFTYP);

// The calculated fields CALC_EXT, CALC_NAM and CALC_REFTYP (100 characters
// each) added to a dataset over T_DK00001, with their labels.
void AddDocumentCalcFields(TDataSet* iDataSet);
// Fills them from the current row; a column the dataset does not read
// counts as empty.
void CalcDocumentFields(TDataSet* iDataSet);
// The columns of T_DK00001 a calculated field is made from; empty for any
// other name.
QStringList DocumentCalcFieldColumns(const QString& iCalcField);

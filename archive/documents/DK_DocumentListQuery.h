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

// The condition of the text/keyword search iText: the title (column
// iTitle) or one of the four keywords contains it, upper and lower case
// alike (its "%" and "_" match as in LIKE); " /* KeyFilter */" for an empty
// text.
QString ArchiveSearchCondition(const QString& iTitle, const QString& iText);
// The filter of an archive register: the open tenant, the items' conditions
// in their order, the confidential records the user may not see, the search.
QString ArchiveListFilter(const QString& iTitle, const QList<TFilterItem*>& iItems, const QString& iSearch);
// Sets the table's filter (ArchiveListFilter) and the search's parameter.
void SetArchiveListFilter(IBTable* iTable, const QString& iTitle, const QList<TFilterItem*>& iItems,
                          const QString& iSearch);
// The same for the documents (title DOKTXT).
QString DocumentSearchCondition(const QString& iText);
QString DocumentListFilter(const QList<TFilterItem*>& iItems, const QString& iSearch);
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

// The calculated field CALC_REFTYP ("Bezug", 100 characters) of the
// calculation and text registers, its value and its source.
void AddReferenceCalcField(TDataSet* iDataSet);
void CalcReferenceField(TDataSet* iDataSet);
QStringList ReferenceCalcFieldColumns(const QString& iCalcField);

// The calculated fields CALC_EXT, CALC_NAM and CALC_REFTYP (100 characters
// each) added to a dataset over T_DK00001, with their labels.
void AddDocumentCalcFields(TDataSet* iDataSet);
// Fills them from the current row; a column the dataset does not read
// counts as empty.
void CalcDocumentFields(TDataSet* iDataSet);
// The columns of T_DK00001 a calculated field is made from; empty for any
// other name.
QStringList DocumentCalcFieldColumns(const QString& iCalcField);

#pragma once
// The values of the filter items in the settings store, and the rebuild of
// each kind that turns the values into the SQL fragments and display text.
//
// Each item has its own section below RegistryFilterRoot: the kind's prefix
// and the item's name ("Table\ANREDE_1"); the values are shared by every
// window that offers the item. Every load and every store ends with the
// rebuild of the kind, so the fragments always follow the stored values.
//
// Encodings of "Values" (S is the backspace character, code 8, after every
// entry including the last):
//   table       the codes, each followed by S ("<null>" for "without entry");
//               "ValuesCount" their number
//   attribute   per condition: six-character field, operator ("=" written
//               as "=="), value, S
//   marker      per condition: six-character field, "=", the integer, S
//   date        [operator, a blank after a one-character one] date
//   date range  start date ";" end date (the empty date as 1 January 1900)
//   number      the integer; text: the text; yes/no: the value
//   address     "ValueNumber", "ValueName", "ActiveField"
// Dates are in the user's short date format with four-digit years.
//
// The attribute and marker rebuilds read their field and marker definitions
// of the current tenant from the main database (MainConnector).
#include <QObject>
#include <QString>
#include <QVariant>

class IBQuery;
class TAddressFilter;
class TAttributeFilter;
class TDateArrayFilter;
class TDateFilter;
class TFilterItem;
class TMarkerFilter;
class TNumberFilter;
class TTableFilter;
class TTextFilter;
class TYesNoFilter;

class TGlobal_FilterRegistry_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_FilterRegistry_Form(QObject* parent = nullptr);
    ~TGlobal_FilterRegistry_Form() override;

    // Component "IBQuery": the attribute field or marker definitions of the
    // item last loaded; component "IBQueryItem": the choice entries of one
    // selection field. Both are made fresh for each use and left open.
    IBQuery* IBQuery_ = nullptr;
    IBQuery* IBQueryItem = nullptr;

    // --- rebuilds: the fragments and display text from the item's values
    // (they may correct the values: number bounds, date defaults, the order
    // of a date range, attribute values that do not fit their field).
    void SetTableFilterProperties(TTableFilter* iFilterItem);
    void SetAttributeFilterProperties(TAttributeFilter* iFilterItem);
    void SetMarkerFilterProperties(TMarkerFilter* iFilterItem);
    void SetDateFilterProperties(TDateFilter* iFilterItem);
    void SetDateArrayFilterProperties(TDateArrayFilter* iFilterItem);
    void SetNumberFilterProperties(TNumberFilter* iFilterItem);
    void SetTextFilterProperties(TTextFilter* iFilterItem);
    void SetYesNoFilterProperties(TYesNoFilter* iFilterItem);
    void SetAddressFilterProperties(TAddressFilter* iFilterItem);
    // The rebuild of the item's kind.
    void SetFilterProperties(TFilterItem* iFilterItem);

    // --- definitions of the attribute and marker items
    // Top-level fields and their types ("Decimal", "Date", "SelSingle",
    // "SelMulti") of the item's record kind, ordered by FLDNAM.
    void LoadAttributeFields(TAttributeFilter* iFilterItem);
    // The choice entries ("Item") of one selection field, ordered by IDENTI.
    void LoadAttributeItems(TAttributeFilter* iFilterItem, const QString& iFLDNAM);
    // The active marker definitions of the item's type, ordered by MARNUM.
    void LoadMarkerFields(TMarkerFilter* iFilterItem);

    // --- loaders: read the values, rebuild, return the display text
    QString LoadTableFilterFromRegistry(TTableFilter* iFilterItem);
    QString LoadAttributeFilterFromRegistry(TAttributeFilter* iFilterItem);
    QString LoadMarkerFilterFromRegistry(TMarkerFilter* iFilterItem);
    QString LoadDateFilterFromRegistry(TDateFilter* iFilterItem);
    QString LoadDateArrayFilterFromRegistry(TDateArrayFilter* iFilterItem);
    QString LoadNumberFilterFromRegistry(TNumberFilter* iFilterItem);
    QString LoadTextFilterFromRegistry(TTextFilter* iFilterItem);
    QString LoadYesNoFilterFromRegistry(TYesNoFilter* iFilterItem);
    QString LoadAddressFilterFromRegistry(TAddressFilter* iFilterItem);
    // The loader of the item's kind.
    QString LoadFilterFromRegistry(TFilterItem* iFilterItem);

    // --- stores: write the values, then rebuild
    void SaveTableFilterToRegistry(TTableFilter* iFilterItem);
    void SaveAttributeFilterToRegistry(TAttributeFilter* iFilterItem);
    void SaveMarkerFilterToRegistry(TMarkerFilter* iFilterItem);
    void SaveDateFilterToRegistry(TDateFilter* iFilterItem);
    void SaveDateArrayFilterToRegistry(TDateArrayFilter* iFilterItem);
    void SaveNumberFilterToRegistry(TNumberFilter* iFilterItem);
    void SaveTextFilterToRegistry(TTextFilter* iFilterItem);
    void SaveYesNoFilterToRegistry(TYesNoFilter* iFilterItem);
    void SaveAddressFilterToRegistry(TAddressFilter* iFilterItem);
    // The store of the item's kind.
    void SaveFilterToRegistry(TFilterItem* iFilterItem);

    // The section of an item: RegistryFilterRoot, "\", the kind's prefix
    // ("Table", "DateArray" ...), "\" and the item's name.
    static QString FilterSection(const TFilterItem* iFilterItem);

private:
    // A fresh query on the main connection with the SQL and the tenant as
    // parameter MANDAT; opened.
    IBQuery* OpenDefinitions(IBQuery*& query, const char* objectName, const QString& sql,
                             const QVariantMap& params);
};

extern TGlobal_FilterRegistry_Form* Global_FilterRegistry_Form;

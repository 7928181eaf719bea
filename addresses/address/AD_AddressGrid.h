#pragma once
// What every grid over addresses shares: the derived display values of an
// address as calculated fields of its dataset, and the look of its rows
// (persons of a company in the detail style, the text in the category
// colour, PRIVAT and HASPAR as check boxes, the rating as stars).
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class IBTable;
class QComboBox;
class QObject;
class TCustomGridView;
class TDataSet;
class TField;
class TGridColumn;
class TGridColumnsHost;

// Which derived values a dataset gets.
enum TAddressCalcField {
    acName = 1,          // CALC_Name
    acNameLayout = 2,    // CALC_NameLayout
    acAddress1 = 4,      // CALC_Address1Horz, CALC_Address1Vert ("Adresse Ges.")
    acAddress2 = 8,      // CALC_Address2Horz, CALC_Address2Vert ("Adresse Privat")
    acGEBTAG = 16,       // CALC_GEBTAG ("Geburtstag Monat/Tag")
    acAll = 31
};

// Adds the calculated fields (before the dataset's first Open) and sets the
// dataset's OnCalcFields to a TAddressCalcFields.
void AddAddressCalcFields(TDataSet* iDataSet, int iFields = acAll);
// Gives the fields of an open address dataset their captions (the column
// captions of the lists and the record viewer).
void SetAddressDisplayLabels(TDataSet* iDataSet);
// The caption SetAddressDisplayLabels gives a column; the name itself for a
// column without one.
QString AddressColumnLabel(const QString& iColumn);
// Gives the columns of a view over addresses the captions of their fields
// (a list reads only the columns it shows: the others are named before
// their fields exist, in the view options and the record viewer too).
void SetAddressColumnCaptions(TGridColumnsHost* iView);
// Fills the calculated fields the dataset has from its current record; a
// column the dataset does not read counts as empty. The fields are found by
// name once per opening of the dataset (its fields change only while it is
// closed) and then read by pointer for every row: looking up some thirty
// names among the table's columns for each row cost more than fetching it.
// Held by the dataset's OnCalcFields, one per dataset.
class TAddressCalcFields {
public:
    // iExtraFields: further fields of the dataset the window's own
    // calculation reads or fills (ExtraField).
    explicit TAddressCalcFields(const QStringList& iExtraFields = {}) : m_extraNames(iExtraFields) {}
    void operator()(TDataSet* iDataSet);
    // The postal address n (1 business, 2 private) of the current record as
    // AddressText gives it; valid after operator() for the same record.
    QString AddressText(int n, int iMode) const;
    // The field iExtraFields[i] of the constructor; null when the dataset
    // has none.
    TField* ExtraField(int i) const { return m_extra.value(i); }

private:
    void FindFields(TDataSet* iDataSet);

    QStringList m_extraNames;
    const TDataSet* m_dataSet = nullptr;
    int m_generation = -1;
    const TField* m_name[5] = {};       // ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT
    const TField* m_address[2][6] = {}; // ADA_, ADB_, PLZ_, ORT_, REG_, LNT_ of 01 and 02
    const TField* m_gebtag = nullptr;
    TField* m_calcName = nullptr;
    TField* m_calcNameLayout = nullptr;
    TField* m_calcAddress[2][2] = {};   // Horz, Vert of 1 and 2
    TField* m_calcGebtag = nullptr;
    QList<TField*> m_extra;
};
// The postal address n (1 business, 2 private) of the dataset's current
// record as one line (iMode 0) or as lines (1); a column the dataset does
// not read counts as empty.
QString AddressText(const TDataSet* iDataSet, int n, int iMode);
// The columns of the address table that a calculated field of
// CalcAddressFields is made from; empty for any other name.
QStringList AddressCalcFieldColumns(const QString& iCalcField);
// The columns of the address table that a view over an address dataset
// needs read: the field of every column shown, grouped or sorted (for a
// calculated field of CalcAddressFields the columns it is made from, for
// one of the window's own those iOwnCalcFields gives by its name, else
// none), and the columns the look of the rows reads (HASPAR, KATCOL). Each
// column once, in upper case, in the view's order.
QStringList AddressViewColumns(const TCustomGridView* iView,
                               const QHash<QString, QStringList>& iOwnCalcFields = {});
// Makes the open address table read also the columns iColumns (every
// column for an empty list): when some are not read yet, reopens it on the
// same address (the first view's focus follows) and gives the new fields
// their labels and the views their captions. A column read stays read.
void ReadAddressColumns(IBTable* iTable, const QStringList& iColumns, const QList<TCustomGridView*>& iViews);
// Runs iRead (inside the guard) once the view's columns changed, after the
// event loop's turn: the column chooser and the layouts change them in
// steps, and the view must not reopen its dataset under the one changing it.
void WhenAddressViewColumnsChange(TCustomGridView* iView, QObject* iContext, const std::function<void()>& iRead);

// The text colour of a category colour (KATCOL, a BGR colour value); invalid
// when null, 0 or $FFFFFF.
QColor AddressTextColor(const QVariant& iKATCOL);

// Gives the columns of PRIVAT, HASPAR and BEWERT of the view their look and
// makes the view ask for the look of each row: in a table view a person of a
// company (HASPAR 'T') in the detail style; in every view the text in the
// category colour. Call after the view's columns exist.
void SetAddressGridPainting(TCustomGridView* iView);
// The same for one column (the columns made later, e.g. by the layout).
void SetAddressColumnPainting(TCustomGridView* iView, TGridColumn* iColumn);

// A rating box: the star pictures 0 to 5 without descriptions (stars drawn
// as text while the pictures are not there).
void FillRatingComboBox(QComboBox* iBox);

// The program's address clipboard: the address numbers copied from an
// address grid, as decimal text separated by "," (each number once), held in
// memory for the run.
extern QString AddressClipboard;
// The ADRNUM values of the view's selected rows (group rows skipped), else
// the focused record's, into AddressClipboard; empty when the view's dataset
// has no current record.
void CopyAddressNumbers(TCustomGridView* iView);
// The address block of the dataset's current address on the clipboard: the
// postal address 1 when ALY_01 is 1, else 2, with the user's template.
void CopyDataSetAddressToClipboard(TDataSet* iDataSet);
// The same with the postal address iALY_01 (the one an editor shows).
void CopyDataSetAddressToClipboard(TDataSet* iDataSet, int iALY_01);
// The address of the open tenant with every column, read afresh (read-only;
// empty when it does not exist).
class IBTable;
std::unique_ptr<IBTable> OpenAddressRow(int iADRNUM);
// The address block of the address iADRNUM of the open tenant on the
// clipboard (nothing when it does not exist).
void CopyAddressNumberToClipboard(int iADRNUM);

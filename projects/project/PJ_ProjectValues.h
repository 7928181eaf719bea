#pragma once
// The economics every project window shows: for each measure the plan and
// actual value the database keeps, the deviation (actual minus plan) and
// the deviation in percent of the plan, in fixed point (Money), computed
// when shown and never stored.
#include "core/util/Money.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>
#include <optional>

class IBTransaction;
class QLineEdit;
class QVariant;
class TDataSet;

struct TProjectMeasure {
    QString Name; // ZEISTD, ..., GESDEB
    Money Plan;
    Money Actual;
    Money Deviation() const { return Actual - Plan; }
    Money Percent() const { return Money::Percentage(Deviation(), Actual, Plan); }
};

// The measures of the project editor in the order of its bars: ZEISTD,
// ZEIERL, LFDKOS, STSINT, EINNET, GESINT, STSEXT, VERNET, GESEXT, and the
// contributions LFDDEB (always 0: running costs count on both sides),
// STSDEB, NETDEB, GESDEB (revenue side minus effort side).
// iValue answers the stored value of a column ("PLN_ZEISTD").
QList<TProjectMeasure> ProjectMeasures(const std::function<Money(const QString&)>& iValue);
// The same for a stored project, its numeric columns read exactly (all 0
// for a project that does not exist).
QList<TProjectMeasure> ReadProjectMeasures(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM);
// The measures of an item of T_PJ00003 (ZEISTD, ZEIERL, LFDKOS), read
// exactly (all 0 for an item that does not exist).
QList<TProjectMeasure> ReadItemMeasures(IBTransaction* iTransaction, int iMANDAT, int iPITNUM);
// A value of a dataset's numeric column (held as a floating-point number)
// as the fixed-point amount it stands for.
Money DataSetMoney(const QVariant& iValue);
// The name of a project's address from the name parts kept beside it
// (ADRNUM, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, answered by iValue);
// empty when the project has none (-1 or empty).
QString ProjectAddressName(const std::function<QVariant(const char*)>& iValue);
// One numeric column of a stored project (a name of the program's own), read
// exactly; 0 when the project does not exist.
Money ReadProjectValue(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM, const QString& iColumn);

// A stored value as a dataset holds it (a NUMERIC column read as a floating
// point number, or Null), back in fixed point: rounded to four decimals,
// which every such column has at most.
Money ProjectMoneyOf(const QVariant& iValue);
// The calculated fields of the windows that list projects or items: for
// each measure ("ZEISTD") the deviation ABW_ + measure and its percent
// PZT_ + measure + "_BarGraphNeg", floating point for the grid; the windows
// give them their labels.
void AddProjectDeviationFields(TDataSet* iDataSet, const QStringList& iMeasures);
// Fills them from PLN_ and IST_ of the current row (0 for a column the
// dataset does not read).
void CalcProjectDeviationFields(TDataSet* iDataSet, const QStringList& iMeasures);
// The stored columns a deviation field is made from (PLN_ and IST_ of its
// measure); empty for any other name.
QStringList ProjectDeviationSources(const QString& iCalcField);
// The number typed into a value field (iEdit), read as every editor reads
// amounts (Money::FromTypedField: "12,5", "1.500" is 1500, "7.5" is 7,5,
// empty is 0; "%" and "Std" ignored) and rounded to the iDecimals the field
// shows, so that it never holds more than it shows; or, told once with a
// message naming the field (iLabel), nothing (the text stays in the field).
std::optional<Money> TypedProjectNumber(QLineEdit* iEdit, const char* iLabel, int iDecimals);

#pragma once
// The state analyses without a window: the statements of the projects per
// status and of the contacts per grouping column, and the bars and slices
// made from their rows (labels, values, colours), as the charts show them.
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/util/Money.h"

class TFilterItem;

// One bar and slice: its label, its value, the bar's colour and the
// slice's colour (an invalid colour: the chart's palette chooses).
struct TStatePoint {
    QString Label;
    double Value = 0;
    QColor BarColor;
    QColor SliceColor;
};

// --- projects per status

QList<TFilterItem*> ProjectStateFilterItems();
// STATUS, PRJCNT, PLN_GESEXT per status of the tenant's projects.
QStringList ProjectStateSQL(int iMANDAT);

struct TProjectStateRow {
    int Count = 0;
    Money Potential;
};
// The four states in their order (cancelled, planned, running, finished)
// with their translated labels and colours; a state without a row has the
// value 0; other states are not shown. With iPotential the value is the
// planned potential as a whole number (rounded half to even), else the
// count.
QList<TStatePoint> ProjectStatePoints(const QHash<QString, TProjectStateRow>& iRows, bool iPotential);
// The titles of the bar chart and of the pie.
QStringList ProjectStateTitles(bool iPotential);

// --- contacts per grouping

QList<TFilterItem*> ContactStateFilterItems();
// The contact column of a tab: ERGEBN, ERGTYP, ERGWEG, ERGTHE, REFTYP;
// any other index groups by ERGEBN.
QString ContactStateColumn(int iTab);
// KEYFLD, KONCNT per value of the column, the largest count first.
QStringList ContactStateSQL(int iMANDAT, const QString& iColumn);

// The texts of the values of a grouping column (keys as text) and, for
// results, each result's type.
struct TContactStateTexts {
    QHash<QString, QString> Texts;
    QHash<QString, QVariant> ResultTypes;
};
// The bar and slice of one row: the label from the texts (the labels of
// the result types for ERGTYP; TextNone for a value without a text), the
// colours by the result type for ERGEBN (bar only) and ERGTYP (bar and
// slice), the palette for the others.
TStatePoint ContactStatePoint(const QString& iColumn, const QVariant& iKey, int iCount,
                              const TContactStateTexts& iTexts);
// The colour of a result type: 0 yellow, 1 green, 2 red, any other blue.
QColor ResultTypeColor(const QVariant& iERGTYP);

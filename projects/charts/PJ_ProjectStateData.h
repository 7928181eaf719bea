#pragma once
// What the project status charts show, without a window: the operations of
// a project with their success probability and hours, and the bars of the
// three charts made from them with their colours.
#include <QColor>
#include <QList>
#include <QString>

class IBTransaction;

// One operation of the project.
struct TStateOperation {
    QString Text;
    bool Done = false;
    double ERFWAH = 0;
    double PLN_ZEISTD = 0;
    double IST_ZEISTD = 0;
    double PLN_ZEIERL = 0;
    double IST_ZEIERL = 0;
};

// The top-level operations of the project in their order (REFSOR).
QList<TStateOperation> ReadStateOperations(IBTransaction* iTransaction, int iMANDAT, int iPRJNUM);

// One bar: its label, value and colour.
struct TStateBar {
    QString Label;
    double Value = 0;
    QColor Color;
};

// The bars of the charts, the last operation first, so that a horizontal
// bar chart shows the first one on top. The hours are those of all
// activities, or with iDoneOnly only those of activities set done.
struct TProjectStateBars {
    QList<TStateBar> Success;   // green when done, red when open
    QList<TStateBar> Actual;    // "Ist", in its series colour
    QList<TStateBar> Plan;      // "Plan", in its series colour
    QList<TStateBar> Deviation; // actual minus plan: red above 0, else green
};
TProjectStateBars ProjectStateBars(const QList<TStateOperation>& iOperations, bool iDoneOnly);

// The series colours of the hour chart.
QColor StateActualColor();
QColor StatePlanColor();

#pragma once
// The bar chart of a plan row's twelve months that the season profiles and
// the plan row editors show: a memory table "dxMemGraph" of one row per
// month (MONTH "Monat", VALKUM "kumuliert", VALMON "pro Monat") and a chart
// "Chart1" of one bar series of VALMON by MONTH, each bar labelled with its
// value in "#,##0.##" (the exact value rounded once), legend hidden, the bars
// in the colour 55040 (green) unless the window asks for another.
#include <QColor>
#include <QString>

class QWidget;
class TDataSet;
class TGridChartView;
class TMemTable;

struct TMonthChart {
    TMemTable* dxMemGraph = nullptr;
    TGridChartView* Chart1 = nullptr;
};

// The colour of the bars: 55040 (red 0, green 215, blue 0).
inline const QColor MonthChartGreen(0, 215, 0);
// Made with its parent; iTitle untranslated ("Prozente pro Monat").
TMonthChart MakeMonthChart(QWidget* iParent, const QString& iTitle, const QColor& iColor = MonthChartGreen);
// Twelve rows from KUM_nn and MON_nn of the current row of iRow; none when
// iRow is closed or has no row.
void FillMonthChart(const TMonthChart& iChart, const TDataSet* iRow);
// The chart's popup: "Exportieren" (as a picture, named iFileName) and
// "Ansicht anpassen" (the chart options).
void ExportMonthChart(const TMonthChart& iChart, const QString& iFileName);
void EditMonthChart(const TMonthChart& iChart, QWidget* iParent);

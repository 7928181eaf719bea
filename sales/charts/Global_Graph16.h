#pragma once
// The sixteen-period chart "Grafik": one series of values over the sixteen
// periods of a year, or two side by side (a year and a comparison year), as
// bars and a line per period or cumulated, and as a table; as months,
// quarters or half-years, with or without a carry-forward row and the
// periods 13 to 16, in a chosen number format and, on request, with every
// sign turned. It computes nothing from the database: the caller hands over
// every value (FK_Periods.h), then shows it modally.
#include "platform/forms/Forms.h"
#include "platform/grid/Global_ViewLayout.h"
#include "sales/charts/FK_Periods.h"

class QBarSeries;
class QBarSet;
class QChartView;
class QCheckBox;
class QLineSeries;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TGrid;
class TGridBandedTableView;
class TMemTable;

class TGlobal_Graph16_Form : public TDialogForm, public TChartLayoutControl {
    Q_OBJECT
public:
    explicit TGlobal_Graph16_Form(QWidget* parent = nullptr);
    ~TGlobal_Graph16_Form() override;

    // Two series: iVergleich "T" shows series B, any other text hides it.
    void LoadData(const QString& iTitle, bool iShowTurn, int iFormat, const QString& iSuffix, const QString& iVergleich,
                  const QString& iCaptionA, const QString& iCaptionB, const TPeriodSeries& iA, const TPeriodSeries& iB);
    // One series.
    void LoadData(const QString& iTitle, bool iShowTurn, int iFormat, const QString& iSuffix, const QString& iCaptionA,
                  const TPeriodSeries& iA);
    // Rebuilds the table for the view ("MO", "QU", "HJ") from the values
    // handed over.
    void ShowPeriod(const QString& iViewPeriod);

    QTabWidget* PageControl = nullptr;
    QTabWidget* PageControlGraph = nullptr;
    QChartView* Chart1 = nullptr;
    QBarSeries* Series1 = nullptr;
    QLineSeries* Series2 = nullptr;
    TMemTable* dxMemData = nullptr;
    TGrid* Grid1 = nullptr;
    TGridBandedTableView* Grid1View = nullptr;
    QRadioButton* RadioMO = nullptr;
    QRadioButton* RadioQU = nullptr;
    QRadioButton* RadioHJ = nullptr;
    QCheckBox* CheckVORTRA = nullptr;
    QCheckBox* CheckPERI16 = nullptr;
    QCheckBox* EditValueTurn = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QMenu* PopupChart = nullptr;
    QMenu* PopupGrid = nullptr;

    // The chart as the chart options dialog and its store see it.
    QString LayoutComponentName() const override { return QStringLiteral("Chart1"); }
    TChartLayout ChartLayout() const override { return m_layout; }
    void SetChartLayout(const TChartLayout& layout) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QString CheckedView() const;
    // The chart re-reads the table: values or running totals by the tab.
    void DrawChart();
    void MoveChart();
    TPeriodSeries m_a, m_b;
    bool iActiveVERGLE = true;
    int iActiveFORMAT = 0;
    QString iViewPeriod = QStringLiteral("MO");
    QString m_captionA, m_captionB;
    TChartLayout m_layout;
    bool m_closed = false;
};

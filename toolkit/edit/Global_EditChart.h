#pragma once
// "Grafik bearbeiten": the options of a chart: the 3D view (depth, zoom,
// offsets, rotation, elevation, perspective), the walls and their colours,
// the background gradient, the title's first line and the legend. A change
// goes to the chart at once while the dialog is shown. The 3D controls can
// be used only for a 3D chart, rotation, elevation and perspective only for
// a true (not orthogonal) one; switching 3D off keeps their values.
//
// Calling protocol: ShowEditChartDialog with the control;
// Global_EditChart_Form points at the dialog while it runs.
#include "toolkit/edit/ViewOptionsDialog.h"

class QLabel;
class QLineEdit;
class QScrollBar;
class TChartLayoutControl;
class TColorField;
struct TChartLayout;

class TGlobal_EditChart_Form : public TViewOptionsDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditChart_Form(QWidget* parent = nullptr);
    ~TGlobal_EditChart_Form() override;

    void LoadChart(TChartLayoutControl* iChart);

    QCheckBox* CheckView3D;
    QCheckBox* CheckTrueView3D;
    QScrollBar* ScrollDepth;
    QScrollBar* ScrollZoom;
    QScrollBar* ScrollHorizOffset;
    QScrollBar* ScrollVertOffset;
    QScrollBar* ScrollRotation;
    QScrollBar* ScrollElevation;
    QScrollBar* ScrollPerspective;
    QCheckBox* CheckWalls;
    TColorField* ColorBack;
    TColorField* ColorLeft;
    TColorField* ColorBottom;
    QCheckBox* CheckGradient;
    TColorField* ColorGradientStart;
    TColorField* ColorGradientEnd;
    QComboBox* ComboDirection;
    QLineEdit* EditTitle;
    QCheckBox* CheckLegend;

private:
    struct TScroll {
        QScrollBar* Bar;
        QLabel* Value;
        QString (*Text)(int);
    };
    QScrollBar* AddScroll(QFormLayout* rows, const char* name, const char* label, int min, int max,
                          QString (*text)(int));
    TColorField* AddColor(QFormLayout* rows, const char* name, const char* label,
                          const TLayoutAccess<TChartLayout>& chart, int TChartLayout::*member);
    void WriteValueLabels();
    // The switches from the boxes "3D Grafik" and "Echtes 3D", their
    // handlers detached.
    void Show3DSwitches(bool view3D, bool orthogonal);
    void Switch3D();

    TChartLayoutControl* iActiveChart = nullptr;
    QList<TScroll> m_scrolls;
};

extern TGlobal_EditChart_Form* Global_EditChart_Form;

// The dialog over the chart, run modally over iParent (made on the stack,
// into Global_EditChart_Form).
void ShowEditChartDialog(TChartLayoutControl* iControl, QWidget* iParent);

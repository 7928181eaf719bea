#pragma once
// "Organigramm anpassen": the display options of an organisation chart
// (effects, node sizes and distances, lines, frames, text placement, font)
// and its expand-on-opening switch (the tag). Every change goes to the
// chart at once.
//
// Calling protocol: ShowEditOrgChartDialog with the control;
// Global_EditOrgChart_Form points at the dialog while it runs.
#include "toolkit/edit/ViewOptionsDialog.h"

class TOrgChartLayoutControl;

class TGlobal_EditOrgChart_Form : public TViewOptionsDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditOrgChart_Form(QWidget* parent = nullptr);
    ~TGlobal_EditOrgChart_Form() override;

    void LoadOrgChart(TOrgChartLayoutControl* iOrgChart);

    QCheckBox* CheckAnimate;
    QCheckBox* CheckRotated;
    QCheckBox* CheckZoom;
    QCheckBox* CheckButtons;
    QCheckBox* CheckFullExpand;
    QSpinBox* SpinIndentX;
    QSpinBox* SpinIndentY;
    QSpinBox* SpinNodeWidth;
    QSpinBox* SpinNodeHeight;
    QSpinBox* SpinLineWidth;
    QCheckBox* CheckRect3D;
    QCheckBox* CheckCenterH;
    QCheckBox* CheckCenterV;
    QSpinBox* SpinFontSize;
    QCheckBox* CheckFontBold;

private:
    TOrgChartLayoutControl* iActiveOrgChart = nullptr;
};

extern TGlobal_EditOrgChart_Form* Global_EditOrgChart_Form;

// The dialog over the organisation chart, run modally over iParent (made on
// the stack, into Global_EditOrgChart_Form).
void ShowEditOrgChartDialog(TOrgChartLayoutControl* iControl, QWidget* iParent);

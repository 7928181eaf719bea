/*
 * Builds an options dialog whose check boxes and spin boxes are each tied to one field of a
 * TOrgChartLayout. The constructor lays out the pages first and then binds the controls, since a
 * binding needs the control it is made for. No chart is known at that point:
 * ShowEditOrgChartDialog runs the dialog with a function that calls LoadOrgChart, which sets
 * iActiveOrgChart and loads the values through the bindings. The same bindings carry the user's
 * changes back to the chart.
 */
#include "toolkit/edit/Global_EditOrgChart.h"

#include "platform/grid/Global_ViewLayout.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>

TGlobal_EditOrgChart_Form* Global_EditOrgChart_Form = nullptr;

TGlobal_EditOrgChart_Form::TGlobal_EditOrgChart_Form(QWidget* parent)
    : TViewOptionsDialog(QStringLiteral("Global_EditOrgChart_Form"), QStringLiteral("Organigramm anpassen"), true,
                         parent)
{
    QFormLayout* effects = AddPage("TabEffects", "Effekte");
    CheckAnimate = AddCheck(effects, "CheckAnimate", "Animation");
    CheckRotated = AddCheck(effects, "CheckRotated", "Rotation");
    CheckZoom = AddCheck(effects, "CheckZoom", "Zoom");
    CheckButtons = AddCheck(effects, "CheckButtons", "Status zeigen (+/-)");
    CheckFullExpand = AddCheck(effects, "CheckFullExpand", "Beim öffnen aufklappen");

    QFormLayout* elements = AddPage("TabElements", "Elemente");
    QFormLayout* indent = AddGroup(elements, "GroupIndent", "Abstand", false);
    SpinIndentX = AddSpin(indent, "SpinIndentX", "Horizontal", 0, 50);
    SpinIndentY = AddSpin(indent, "SpinIndentY", "Vertikal", 0, 50);
    QFormLayout* size = AddGroup(elements, "GroupSize", "Grösse", false);
    // The two numbers are the range of the spin box, so a chart with a node width of 400 shows 300
    // here.
    SpinNodeWidth = AddSpin(size, "SpinNodeWidth", "Breite", 10, 300);
    SpinNodeHeight = AddSpin(size, "SpinNodeHeight", "Höhe", 10, 300);
    SpinLineWidth = AddSpin(elements, "SpinLineWidth", "Linienstärke", 0, 8);
    CheckRect3D = AddCheck(elements, "CheckRect3D", "3D Rahmen");
    CheckCenterH = AddCheck(elements, "CheckCenterH", "Horizontal zentrieren");
    CheckCenterV = AddCheck(elements, "CheckCenterV", "Vertikal zentrieren");

    QFormLayout* font = AddPage("TabFont", "Schrift");
    SpinFontSize = AddSpin(font, "SpinFontSize", "Punktgrösse", 6, 24);
    CheckFontBold = AddCheck(font, "CheckFontBold", "Fett");

    // The access takes the address of iActiveOrgChart, not its value, which is still null here.
    // The bindings made from it thus reach whichever chart LoadOrgChart puts in later. The lambdas
    // below copy this local, because they are still called after the constructor has ended.
    const auto chart = TLayoutAccess<TOrgChartLayout>::Of(&iActiveOrgChart, &TOrgChartLayoutControl::OrgChartLayout,
                                                          &TOrgChartLayoutControl::SetOrgChartLayout);
    Bind(CheckAnimate, chart, &TOrgChartLayout::Animate);
    Bind(CheckRotated, chart, &TOrgChartLayout::Rotated);
    Bind(CheckZoom, chart, &TOrgChartLayout::Zoom);
    Bind(CheckButtons, chart, &TOrgChartLayout::Buttons);
    // The tag: 1 expands every node on opening, 0 not.
    BindValue(
        CheckFullExpand, [chart] { return chart.Get().FullExpand == 1; },
        [chart](bool on) { chart.Write(&TOrgChartLayout::FullExpand)(on ? 1 : 0); });
    Bind(SpinIndentX, chart, &TOrgChartLayout::IndentX);
    Bind(SpinIndentY, chart, &TOrgChartLayout::IndentY);
    Bind(SpinNodeWidth, chart, &TOrgChartLayout::NodeWidth);
    Bind(SpinNodeHeight, chart, &TOrgChartLayout::NodeHeight);
    Bind(SpinLineWidth, chart, &TOrgChartLayout::LineWidth);
    Bind(CheckRect3D, chart, &TOrgChartLayout::Rect3D);
    Bind(CheckCenterH, chart, &TOrgChartLayout::CenterH);
    Bind(CheckCenterV, chart, &TOrgChartLayout::CenterV);
    Bind(SpinFontSize, chart, &TOrgChartLayout::FontSize);
    Bind(CheckFontBold, chart, &TOrgChartLayout::FontBold);

    FinishCreation();
}

void ShowEditOrgChartDialog(TOrgChartLayoutControl* iControl, QWidget* iParent)
{
    RunDialog(Global_EditOrgChart_Form, iParent, [iControl](TGlobal_EditOrgChart_Form& f) { f.LoadOrgChart(iControl); });
}

TGlobal_EditOrgChart_Form::~TGlobal_EditOrgChart_Form()
{
    // Clears the pointer only while it names this dialog, so the end of one instance can't wipe
    // out the entry of another.
    if (Global_EditOrgChart_Form == this)
        Global_EditOrgChart_Form = nullptr;
}

// The controls take the chart's values; each one that changes on the way
// (a value outside its range) already goes to the chart.
void TGlobal_EditOrgChart_Form::LoadOrgChart(TOrgChartLayoutControl* iOrgChart)
{
    // Must be set before LoadBindings, which reads the values through this pointer.
    iActiveOrgChart = iOrgChart;
    LoadBindings();
}

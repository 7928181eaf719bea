/*
 * Builds the chart options dialog and passes values between its controls and the layout of one
 * chart. The constructor makes the controls and ties most of them to a member of TChartLayout;
 * LoadChart then names the chart and fills them. The boxes "3D Grafik" and "Echtes 3D" stay
 * outside these bindings: Switch3D writes them to the chart, and Show3DSwitches works out which of
 * the 3D controls can be used. The title and the 3D switches are written by reading the whole
 * layout, changing their part and setting it again, so the other settings survive.
 */
#include "toolkit/edit/Global_EditChart.h"

#include "core/layout/ColorField.h"
#include "core/util/Global_Input.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridChartView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

TGlobal_EditChart_Form* Global_EditChart_Form = nullptr;

namespace {

QString PlainNumber(int value) { return QString::number(value); }

// The picture of a gradient direction: black into white that way.
QIcon DirectionIcon(int direction)
{
    QPixmap picture(24, 16);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), ChartGradientBrush(direction, Qt::black, Qt::white));
    painter.setPen(Qt::gray);
    // drawRect with a one pixel pen reaches one pixel past the width and height it is given, so
    // the 24 x 16 picture needs a 23 x 15 rectangle to keep its right and bottom border.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return QIcon(picture);
}

} // namespace

TGlobal_EditChart_Form::TGlobal_EditChart_Form(QWidget* parent)
    : TViewOptionsDialog(QStringLiteral("Global_EditChart_Form"), QStringLiteral("Grafik bearbeiten"), false, parent)
{
    using namespace ViewOptions;
    // The accessor takes the address of iActiveChart and not its value: the pointer is still null
    // here and gets its chart only in LoadChart. The lambdas below keep copies of the accessor.
    const auto chart =
        TLayoutAccess<TChartLayout>::Of(&iActiveChart, &TChartLayoutControl::ChartLayout,
                                        &TChartLayoutControl::SetChartLayout);

    QFormLayout* view3D = AddPage("Tab3D", "3D");
    CheckView3D = AddCheck(view3D, "CheckView3D", "3D Grafik");
    CheckTrueView3D = AddCheck(view3D, "CheckTrueView3D", "Echtes 3D");
    ScrollDepth = AddScroll(view3D, "ScrollDepth", "Tiefe", 1, 100, PercentText);
    ScrollZoom = AddScroll(view3D, "ScrollZoom", "Zoom", 1, 500, PercentText);
    ScrollHorizOffset = AddScroll(view3D, "ScrollHorizOffset", "Horiz. Versatz", -1500, 1500, PlainNumber);
    ScrollVertOffset = AddScroll(view3D, "ScrollVertOffset", "Vert. Versatz", -1500, 1500, PlainNumber);
    // Both angles cover a quarter turn. A QScrollBar moves a value outside its range to the nearer
    // end, so a bar given 0 stands at 270.
    ScrollRotation = AddScroll(view3D, "ScrollRotation", "Rotation", 270, 360, DegreeText);
    ScrollElevation = AddScroll(view3D, "ScrollElevation", "Neigung", 270, 360, DegreeText);
    ScrollPerspective = AddScroll(view3D, "ScrollPerspective", "Perspektive", 0, 100, PlainNumber);
    const std::pair<QScrollBar*, int TChartLayout::*> bars[] = {
        {ScrollDepth, &TChartLayout::Chart3DPercent}, {ScrollZoom, &TChartLayout::Zoom},
        {ScrollHorizOffset, &TChartLayout::HorizOffset}, {ScrollVertOffset, &TChartLayout::VertOffset},
        {ScrollRotation, &TChartLayout::Rotation},      {ScrollElevation, &TChartLayout::Elevation},
        {ScrollPerspective, &TChartLayout::Perspective}};
    // A QScrollBar reports only a real change of its value. A bar that is loaded with the value it
    // already has leaves its label alone, which is why LoadChart also calls WriteValueLabels
    // itself.
    for (const auto& [bar, member] : bars) {
        Bind(bar, chart, member);
        connect(bar, &QScrollBar::valueChanged, this, &TGlobal_EditChart_Form::WriteValueLabels);
    }
    // These boxes have no binding of their own: "Echtes 3D" is the opposite of the layout's
    // Orthogonal, and a click on either one also changes which other controls are enabled.
    for (QCheckBox* box : {CheckView3D, CheckTrueView3D})
        connect(box, &QCheckBox::toggled, this, Guarded(this, &TGlobal_EditChart_Form::Switch3D));

    QFormLayout* colors = AddPage("TabColors", "Farben");
    CheckWalls = AddCheck(colors, "CheckWalls", "3D Seitenwände");
    Bind(CheckWalls, chart, &TChartLayout::View3DWalls);
    ColorBack = AddColor(colors, "ColorBack", "Farbe hinten", chart, &TChartLayout::BackColor);
    ColorLeft = AddColor(colors, "ColorLeft", "Farbe links", chart, &TChartLayout::LeftColor);
    ColorBottom = AddColor(colors, "ColorBottom", "Farbe unten", chart, &TChartLayout::BottomColor);
    CheckGradient = AddCheck(colors, "CheckGradient", "Hintergrund Farbverlauf");
    Bind(CheckGradient, chart, &TChartLayout::GradientVisible);
    ColorGradientStart =
        AddColor(colors, "ColorGradientStart", "Startfarbe", chart, &TChartLayout::GradientStartColor);
    ColorGradientEnd = AddColor(colors, "ColorGradientEnd", "Endfarbe", chart, &TChartLayout::GradientEndColor);
    ComboDirection = AddCombo(colors, "ComboDirection", "Richtung", GradientDirectionItems());
    // The picture goes by the direction number kept in the item's data, not by the item's place in
    // the list.
    for (int i = 0; i < ComboDirection->count(); ++i)
        ComboDirection->setItemIcon(i, DirectionIcon(ComboDirection->itemData(i).toInt()));
    Bind(ComboDirection, chart, &TChartLayout::GradientDirection);

    QFormLayout* texts = AddPage("TabTexts", "Beschriftung");
    EditTitle = new QLineEdit(texts->parentWidget());
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    texts->addRow(QStringLiteral("Überschrift"), EditTitle);
    // The whole title shown; the text typed replaces its first line.
    BindValue(
        EditTitle, [chart] { return chart.Get().Title.join(QLatin1Char('\n')); },
        [chart](const QString& text) {
            // The layout is read anew for each change, so that what the other controls have set
            // meanwhile is not overwritten.
            TChartLayout layout = chart.Get();
            layout.Title = ReplaceFirstTitleLine(layout.Title, text);
            chart.Set(layout);
        });
    CheckLegend = AddCheck(texts, "CheckLegend", "Legende zeigen");
    Bind(CheckLegend, chart, &TChartLayout::Legend);

    FinishCreation();
}

void ShowEditChartDialog(TChartLayoutControl* iControl, QWidget* iParent)
{
    // The form keeps the bare pointer, so the control must live until the modal run ends.
    RunDialog(Global_EditChart_Form, iParent, [iControl](TGlobal_EditChart_Form& f) { f.LoadChart(iControl); });
}

TGlobal_EditChart_Form::~TGlobal_EditChart_Form()
{
    // Only the form that the global pointer names may clear it; the end of another instance leaves
    // it alone.
    if (Global_EditChart_Form == this)
        Global_EditChart_Form = nullptr;
}

QScrollBar* TGlobal_EditChart_Form::AddScroll(QFormLayout* rows, const char* name, const char* label, int min,
                                              int max, QString (*text)(int))
{
    auto* line = new QWidget(rows->parentWidget());
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QScrollBar(Qt::Horizontal, line);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(min, max);
    bar->setMinimumWidth(200);
    auto* value = new QLabel(line);
    value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    value->setMinimumWidth(70);
    box->addWidget(bar, 1);
    box->addWidget(value);
    rows->addRow(QString::fromUtf8(label), line);
    // This entry is what ties the label to its bar: WriteValueLabels reaches only the bars listed
    // here, and writes the number through the given text function.
    m_scrolls << TScroll{bar, value, text};
    return bar;
}

// A click opens the shared colour picker preset with the field's colour;
// the chosen colour goes to the field and the chart.
TColorField* TGlobal_EditChart_Form::AddColor(QFormLayout* rows, const char* name, const char* label,
                                              const TLayoutAccess<TChartLayout>& chart, int TChartLayout::*member)
{
    auto* field = new TColorField(rows->parentWidget());
    field->setObjectName(QLatin1String(name));
    rows->addRow(QString::fromUtf8(label), field);
    AddLoader([field, read = chart.Read(member)] { field->SetColor(TColor(read())); });
    connect(field, &TColorField::Clicked, this, Guarded([field, write = chart.Write(member)] {
                // The variable serves both ways: it presets the picker and receives the choice.
                // Without a picker, or when the picker returns false, field and chart keep their
                // colour.
                QColor color = ColorToQColor(field->Color());
                if (!Global_Input_Form || !Global_Input_Form->ExecuteColorDialog(color))
                    return;
                field->SetColor(ColorFromQColor(color));
                // The chart gets the colour read back from the field, so both hold the same TColor
                // value.
                write(int(field->Color()));
            }));
    return field;
}

void TGlobal_EditChart_Form::WriteValueLabels()
{
    // All labels are rewritten whichever bar has moved; the slot does not use the value that comes
    // with the signal.
    for (const TScroll& s : m_scrolls)
        s.Value->setText(s.Text(s.Bar->value()));
}

void TGlobal_EditChart_Form::Show3DSwitches(bool view3D, bool orthogonal)
{
    // A temporary layout carries just the two flags into Chart3DSwitches, so the rule for what is
    // enabled stays in that one function. No chart is needed for it.
    TChartLayout layout;
    layout.View3D = view3D;
    layout.Orthogonal = orthogonal;
    const ViewOptions::TChart3DSwitches s = ViewOptions::Chart3DSwitches(layout);
    // Without the blockers setChecked would emit toggled, and Switch3D would write to the chart
    // and call this method again while it is still running.
    const QSignalBlocker b1(CheckView3D), b2(CheckTrueView3D);
    CheckView3D->setChecked(s.View3D);
    CheckTrueView3D->setChecked(s.TrueView3D);
    CheckTrueView3D->setEnabled(s.DepthEnabled);
    for (QScrollBar* bar : {ScrollDepth, ScrollZoom, ScrollHorizOffset, ScrollVertOffset})
        bar->setEnabled(s.DepthEnabled);
    for (QScrollBar* bar : {ScrollRotation, ScrollElevation, ScrollPerspective})
        bar->setEnabled(s.RotationEnabled);
}

// "3D Grafik" or "Echtes 3D" clicked: the chart's switch, then the others.
void TGlobal_EditChart_Form::Switch3D()
{
    const bool view3D = CheckView3D->isChecked();
    // With both boxes ticked the chart gets View3D true and Orthogonal false; with only "3D
    // Grafik" ticked both are true.
    const bool orthogonal = !CheckTrueView3D->isChecked();
    if (Applying() && iActiveChart) {
        TChartLayout layout = iActiveChart->ChartLayout();
        layout.View3D = view3D;
        layout.Orthogonal = orthogonal;
        iActiveChart->SetChartLayout(layout);
    }
    // The controls follow the boxes even when nothing was written to the chart.
    Show3DSwitches(view3D, orthogonal);
}

// Every control takes the chart's value, nothing goes back to the chart.
// The direction list keeps its item for a direction it does not offer.
void TGlobal_EditChart_Form::LoadChart(TChartLayoutControl* iChart)
{
    // The pointer must be set before LoadBindings, because the bindings read the chart through it.
    // iChart must not be null: its layout is read below without a test.
    iActiveChart = iChart;
    LoadBindings();
    WriteValueLabels();
    const TChartLayout layout = iChart->ChartLayout();
    Show3DSwitches(layout.View3D, layout.Orthogonal);
}

/*
 * Draws the percent bar and the sign light of the project windows and builds the grid of measures
 * and the date fields of their editors. Both widgets work alike: a setter stores the value and
 * asks for a repaint, and paintEvent later hands the stored value to the shared painter
 * Global_CustomDraw_Form and lays the grey frame on top. AddMeasureGrid creates the bars along
 * with the other widgets and returns the pointers row by row, so that the caller can fill them;
 * iParent owns the widgets.
 */
#include "projects/project/PJ_ProjectBar.h"
#include "platform/forms/DateTyping.h"

#include "toolkit/edit/Global_CustomDraw.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

namespace {

// A one-pixel outline reaches one pixel past the width and height it is given, hence the -1: in a
// 90 by 16 widget the 89 by 15 rectangle ends exactly on the last visible pixels.
void DrawProjectFrame(QPainter& iPainter, const QRect& iArea)
{
    iPainter.setPen(QColor(128, 128, 128));
    iPainter.drawRect(iArea.adjusted(0, 0, -1, -1));
}

} // namespace

TProjectBar::TProjectBar(const QString& iName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBoxPZT_") + iName);
    setMinimumSize(90, 16);
}

void TProjectBar::SetPercent(const Money& iPercent)
{
    m_percent = iPercent;
    update();
}

void TProjectBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    // As long as the shared painter does not exist, the widget shows its frame alone.
    if (Global_CustomDraw_Form)
        Global_CustomDraw_Form->DrawBarGraph(this, &painter, area, m_percent.Text(1, QLocale()) + QStringLiteral(" %"),
                                             m_percent.ToDouble(), palette().color(QPalette::Base), font(),
                                             palette().color(QPalette::Text), QStringLiteral("BarGraphNeg"), 1, true);
    DrawProjectFrame(painter, area);
}

TProjectGauge::TProjectGauge(const QString& iName, QWidget* parent) : QWidget(parent)
{
    setObjectName(iName);
    setMinimumSize(20, 20);
    // With the fixed policy a layout leaves the light at its minimum of 20 by 20 instead of
    // stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TProjectGauge::SetSign(const QString& iSign)
{
    m_sign = iSign;
    update();
}

void TProjectGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (Global_CustomDraw_Form)
        Global_CustomDraw_Form->DrawCircleGraph(this, &painter, area, m_sign, palette().color(QPalette::Window), 1,
                                                true, false);
    DrawProjectFrame(painter, area);
}

QList<TMeasureRow> AddMeasureGrid(QWidget* iParent, const QList<std::pair<const char*, const char*>>& iRows,
                                  const QString& iBarSuffix, bool iPlanTyped)
{
    auto* grid = new QGridLayout(iParent);
    int column = 1;
    for (const char* head : {"Plan", "Ist", "Abweichung", "Abw. in %"})
        grid->addWidget(new QLabel(QString::fromUtf8(head), iParent), 0, column++);
    QList<TMeasureRow> out;
    int line = 1;
    for (const auto& [measure, caption] : iRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), iParent), line, 0);
        TMeasureRow row;
        row.Measure = QLatin1String(measure);
        if (iPlanTyped) {
            row.PlanEdit = new QLineEdit(iParent);
            row.PlanEdit->setObjectName(QStringLiteral("EditPLN_") + row.Measure);
            row.PlanEdit->setAlignment(Qt::AlignRight);
            grid->addWidget(row.PlanEdit, line, 1);
            // The null entry keeps the positions: actual stays Labels[1] and deviation Labels[2]
            // in both modes, so code that walks Labels must expect null at 0.
            row.Labels << nullptr;
        }
        for (int i = iPlanTyped ? 1 : 0; i < 3; ++i) {
            auto* value = new QLabel(iParent);
            value->setObjectName(QStringLiteral("Label%1_%2").arg(row.Measure).arg(i));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, line, 1 + i);
            row.Labels << value;
        }
        row.Bar = new TProjectBar(row.Measure == QLatin1String("LFDKOS") ? row.Measure + iBarSuffix : row.Measure,
                                  iParent);
        // The property holds the bare measure, since the object name of the LFDKOS bar may carry
        // the suffix.
        row.Bar->setProperty("measure", row.Measure);
        grid->addWidget(row.Bar, line, 4);
        out << row;
        ++line;
    }
    return out;
}

QDateEdit* MakeProjectDateEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QDateEdit(iParent);
    edit->setObjectName(QLatin1String(iName));
    edit->setCalendarPopup(true);
    AllowEmptyDate(edit);
    return edit;
}

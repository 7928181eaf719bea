#include "core/layout/ColorField.h"

#include <QMouseEvent>

TColorField::TColorField(QWidget* parent) : QLabel(QStringLiteral("Klicken Sie hier"), parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(160, 24);
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

TColor TColorField::Color() const { return ColorFromQColor(LabelColor(this)); }

void TColorField::SetColor(TColor color) { SetLabelColor(this, color); }

void TColorField::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

QColor LabelColor(const QLabel* label) { return label->palette().color(QPalette::Window); }

void SetLabelColor(QLabel* label, TColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    palette.setColor(QPalette::WindowText, Layout::IsDark(ColorToQColor(color)) ? Qt::white : Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

/*
 * Keeps the colour in the label's own palette: SetLabelColor writes the Window role and LabelColor
 * reads it back, so no separate member can fall out of step with what is shown.
 */
#include "core/layout/ColorField.h"

#include <QEvent>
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

void TColorField::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Disabled (a read-only window), the field does not invite a click.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TColorField::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing the left button outside the field gives no Clicked, so a press can still be
    // cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

QColor LabelColor(const QLabel* label) { return label->palette().color(QPalette::Window); }

void SetLabelColor(QLabel* label, TColor color)
{
    QPalette palette = label->palette();
    // Without a colour group this sets all groups, so LabelColor returns the same colour for a
    // disabled label.
    palette.setColor(QPalette::Window, ColorToQColor(color));
    palette.setColor(QPalette::WindowText, Layout::IsDark(ColorToQColor(color)) ? Qt::white : Qt::black);
    // A disabled field keeps its colour but greys its text, as every other
    // disabled field does.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    label->setPalette(palette);
    // Without this the label could hold the colour but not paint it.
    label->setAutoFillBackground(true);
}

/*
 * Provides the plain-text labels, link labels and key handling that information windows are built
 * from. A key press goes first to FormKeyDown and reaches the dialog base only if it was left
 * ignored. A link label recolours itself under the mouse and reports a click as a signal, leaving
 * the action to the receiver.
 */
#include "core/app/InfoControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

QLabel* InfoLabel(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->move(x, y);
    label->adjustSize();
    return label;
}

void FitInfoLabels(QWidget* form)
{
    // Labels that wrap, show a picture or have no text keep the size they were given.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap().isNull() && !label->text().isEmpty())
            label->adjustSize();
}

void TInfoForm::keyPressEvent(QKeyEvent* event)
{
    // A key event arrives accepted, so a FormKeyDown that does not handle a key must call
    // ignore(), or the base never sees it.
    FormKeyDown(event);
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

void TInfoForm::CloseKeys(QKeyEvent* event, QPushButton* ok, bool enterCloses)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is accepted even when it does not close, so the dialog base cannot act on it.
        if (enterCloses)
            ok->click();
        event->accept();
        break;
    case Qt::Key_Escape:
    case Qt::Key_F8:
        ok->click();
        event->accept();
        break;
    default:
        event->ignore();
    }
}

TLinkLabel::TLinkLabel(const QString& text, const QColor& color, const QColor& hoverColor, QWidget* parent)
    : QLabel(text, parent), m_color(color), m_hoverColor(hoverColor)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    SetTextColor(m_color);
}

void TLinkLabel::SetTextColor(const QColor& color)
{
    // A sheet of its own: the window's style and palette leave it alone.
    m_current = color;
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    SetTextColor(m_hoverColor);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    SetTextColor(m_color);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label cancels the click. The base handler still runs after the signal,
    // so a receiver must not delete the label directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

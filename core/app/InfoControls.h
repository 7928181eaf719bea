#pragma once
// The parts that the about box, the system information and the update check
// share.
#include "platform/forms/Forms.h"

#include <QColor>
#include <QLabel>

class QKeyEvent;
class QPushButton;

// A label of plain text at its place; bold when asked.
QLabel* InfoLabel(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false);
// Every text label of the window (not those that wrap their text, nor
// pictures and lines) as large as its text, after the translation.
void FitInfoLabels(QWidget* form);

// The base of the information windows: a key pressed in the window goes to
// its FormKeyDown first, and on to the dialog when that leaves it.
class TInfoForm : public TDialogForm {
    Q_OBJECT
public:
    using TDialogForm::TDialogForm;
    virtual void FormKeyDown(QKeyEvent* event) = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The window's keys: Escape and F8 press ok; Enter (either key) presses
    // it when enterCloses and is kept from the dialog in any case. Other keys
    // are left.
    static void CloseKeys(QKeyEvent* event, QPushButton* ok, bool enterCloses);
};

// A label that stands for a link: underlined, in its colour, in the hover
// colour while the pointer is over it, and a click reports itself. Its text
// is always plain text.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, const QColor& color, const QColor& hoverColor, QWidget* parent = nullptr);

    // The colour the text takes now.
    QColor TextColor() const { return m_current; }

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetTextColor(const QColor& color);
    QColor m_color;
    QColor m_hoverColor;
    QColor m_current;
};

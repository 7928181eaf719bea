#pragma once
// A colour field: a framed label "Klicken Sie hier" filled with the colour
// it holds, its text light or dark to stay readable. A click on it is
// reported; the window then opens the shared colour picker
// (Global_Input.h) preset with the field's colour.
#include "core/util/LayoutColors.h"

#include <QLabel>

class TColorField : public QLabel {
    Q_OBJECT
public:
    explicit TColorField(QWidget* parent = nullptr);

    TColor Color() const;
    void SetColor(TColor color);

signals:
    void Clicked();

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The colour a label is filled with, and a label filled with a colour
// (the colour fields, and labels that show a colour in the same way).
QColor LabelColor(const QLabel* label);
void SetLabelColor(QLabel* label, TColor color);

/*
 * Builds dialog buttons and lines them up at the right edge of a layout.
 */
#include "platform/forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter could press one unasked.
    button->setAutoDefault(false);
    return button;
}

void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
}

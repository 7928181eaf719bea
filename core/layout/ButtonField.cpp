/*
 * Builds a read-only line edit and a "..." button inside one box widget, and marks the box with a
 * dynamic property, which is how IsButtonField tells it from a plain QWidget.
 */
#include "core/layout/ButtonField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVariant>

namespace {
const char* const ButtonFieldMark = "kcButtonField";
}

TButtonField MakeButtonField(QWidget* iParent, const QString& iName)
{
    TButtonField field;
    field.Box = new QWidget(iParent);
    field.Box->setProperty(ButtonFieldMark, true);
    auto* row = new QHBoxLayout(field.Box);
    // Without margins the edit starts at the box's own edge.
    row->setContentsMargins(0, 0, 0, 0);
    field.Edit = new QLineEdit(field.Box);
    field.Edit->setObjectName(iName);
    field.Edit->setReadOnly(true);
    field.Button = new QToolButton(field.Box);
    field.Button->setObjectName(iName + QStringLiteral("Button"));
    field.Button->setText(QStringLiteral("..."));
    row->addWidget(field.Edit, 1);
    row->addWidget(field.Button);
    return field;
}

bool IsButtonField(const QObject* iWidget) { return iWidget && iWidget->property(ButtonFieldMark).toBool(); }

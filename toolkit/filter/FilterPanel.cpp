/*
 * Creates the strip for a list window's filter items and moves its visibility and height to and
 * from the settings. The overloads taking a window open the registry, derive the section from the
 * window's object name and hand over to those taking open settings.
 */
#include "toolkit/filter/FilterPanel.h"

#include "platform/registry/Registry.h"

#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The panel never shrinks below its items' row.
constexpr int MinimumHeight = 60;
// A window named "Orders" gives "Forms\Orders". The object name has to be set before reading or
// writing, and windows with equal names share one section.
QString Section(const QWidget* iForm) { return QStringLiteral("Forms\\") + iForm->objectName(); }
} // namespace

QWidget* MakeFilterPanel(QWidget* iForm, QVBoxLayout* iLayout, int iHeight)
{
    auto* panel = new QWidget(iForm);
    panel->setObjectName(QStringLiteral("PanelFilter"));
    panel->setMinimumHeight(MinimumHeight);
    panel->resize(panel->width(), iHeight);
    new QVBoxLayout(panel);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    iLayout->addWidget(panel);
    return panel;
}

void ReadFilterPanel(QSettings& iReg, const QString& iSection, QWidget* iPanel, int iDefaultHeight)
{
    iPanel->setVisible(ReadRegBool(iReg, iSection, QStringLiteral("FilterVisible"), true));
    // A stored 45 becomes 60, a stored 200 stays.
    iPanel->setFixedHeight(
        qMax(MinimumHeight, ReadRegInteger(iReg, iSection, QStringLiteral("FilterHeight"), iDefaultHeight)));
}

void WriteFilterPanel(QSettings& iReg, const QString& iSection, const QWidget* iPanel)
{
    // isHidden() is the panel's own state, so a panel inside a closed window still counts as
    // visible.
    WriteRegBool(iReg, iSection, QStringLiteral("FilterVisible"), !iPanel->isHidden());
    WriteRegInteger(iReg, iSection, QStringLiteral("FilterHeight"), iPanel->height());
}

void ReadFilterPanel(const QWidget* iForm, QWidget* iPanel, int iDefaultHeight)
{
    ReadFilterPanel(*OpenRegistry(), Section(iForm), iPanel, iDefaultHeight);
}

void WriteFilterPanel(const QWidget* iForm, const QWidget* iPanel, int iActiveTab)
{
    const auto reg = OpenRegistry();
    WriteFilterPanel(*reg, Section(iForm), iPanel);
    WriteRegInteger(*reg, Section(iForm), QStringLiteral("ActiveTab"), iActiveTab);
}

/*
 * Holds several grid views as levels and shows one at a time in a stack, with a tab bar to choose
 * among them. The level list is the source: changes to it go through UpdateTabs, which rebuilds
 * the bar, and a tab the user picks leads back through its tab data to SetActiveLevel, which
 * switches the stack and emits ActiveLevelChanged.
 */
#include "platform/grid/Grid.h"

#include "platform/forms/Guard.h"
#include "platform/state/Translate.h"
#include "platform/grid/GridBandedTableView.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TGrid::TGrid(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabs);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->hide();
    // Tab numbers differ from level numbers once a level is hidden: with level 1 of three hidden,
    // tab 1 carries level 2. An empty bar reports -1, which is ignored.
    connect(m_tabs, &QTabBar::currentChanged, this, Guarded([this](int tab) {
        if (tab >= 0)
            SetActiveLevel(m_tabs->tabData(tab).toInt());
    }));
}

void TGrid::SetTabsOnTop(bool on)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // With the tabs taken out, the stack alone is left at index 0, so inserting at 0 puts them
    // above it and at 1 below.
    layout->removeWidget(m_tabs);
    layout->insertWidget(on ? 0 : 1, m_tabs);
    m_tabs->setShape(on ? QTabBar::RoundedNorth : QTabBar::RoundedSouth);
}

bool TGrid::TabsOnTop() const { return m_tabs->shape() == QTabBar::RoundedNorth; }

int TGrid::AddLevel(TCustomGridView* view, const QString& caption)
{
    m_levels.append({view, caption, true});
    m_stack->addWidget(view->LevelWidget());
    // Comes after the level and its widget are added, since SetActiveLevel needs both.
    if (m_active < 0)
        SetActiveLevel(0);
    UpdateTabs();
    return int(m_levels.size()) - 1;
}

TCustomGridView* TGrid::LevelView(int level) const
{
    return level >= 0 && level < m_levels.size() ? m_levels[level].View : nullptr;
}

QString TGrid::LevelCaption(int level) const
{
    return level >= 0 && level < m_levels.size() ? m_levels[level].Caption : QString();
}

void TGrid::SetLevelCaption(int level, const QString& caption)
{
    if (level < 0 || level >= m_levels.size() || m_levels[level].Caption == caption)
        return;
    m_levels[level].Caption = caption;
    UpdateTabs();
}

bool TGrid::LevelVisible(int level) const { return level >= 0 && level < m_levels.size() && m_levels[level].Visible; }

void TGrid::SetLevelVisible(int level, bool on)
{
    if (level < 0 || level >= m_levels.size())
        return;
    m_levels[level].Visible = on;
    UpdateTabs();
}

void TGrid::SetActiveLevel(int level)
{
    // Choosing the active level again does nothing, so the signal marks real changes.
    if (level < 0 || level >= m_levels.size() || level == m_active)
        return;
    m_active = level;
    m_stack->setCurrentWidget(m_levels[level].View->LevelWidget());
    UpdateTabs();
    emit ActiveLevelChanged(level);
}

namespace {
void TranslateSummaryFormats(QList<TGridSummaryItem>& items)
{
    static const QString count = QStringLiteral("Anzahl:");
    for (TGridSummaryItem& item : items)
        if (item.Format.contains(count, Qt::CaseSensitive))
            item.Format.replace(count, PlatformTr(QStringLiteral("Anzahl")) + QLatin1Char(':'), Qt::CaseInsensitive);
}
}

void TGrid::TranslateOwnTexts()
{
    for (Level& level : m_levels)
        level.Caption = PlatformTr(level.Caption);
    UpdateTabs();
    for (const Level& level : std::as_const(m_levels)) {
        // The two casts are tested one after the other, not as alternatives, so a view matching
        // both gets its bands and its summaries translated.
        if (auto* banded = dynamic_cast<TGridBandedTableView*>(level.View)) {
            for (TGridBand& band : banded->Bands)
                band.Caption = PlatformTr(band.Caption);
            banded->BandsChanged();
        }
        if (auto* table = dynamic_cast<TGridTableView*>(level.View)) {
            TranslateSummaryFormats(table->GroupSummaryItems);
            TranslateSummaryFormats(table->FooterSummaryItems);
            table->SummariesChanged();
        }
    }
}

void TGrid::UpdateTabs()
{
    // Rebuilding changes the bar's current tab; unblocked, currentChanged would call
    // SetActiveLevel, which comes back here.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    int visible = 0;
    for (int i = 0; i < m_levels.size(); ++i) {
        if (!m_levels[i].Visible)
            continue;
        const int tab = m_tabs->addTab(m_levels[i].Caption);
        m_tabs->setTabData(tab, i);
        if (i == m_active)
            m_tabs->setCurrentIndex(tab);
        ++visible;
    }
    m_tabs->setVisible(visible > 1);
}

TCustomGridView* GridViewOf(QObject* object)
{
    // A grid stands for its active view; a null object gives null.
    if (auto* grid = qobject_cast<TGrid*>(object))
        return grid->ActiveView();
    return dynamic_cast<TCustomGridView*>(object);
}

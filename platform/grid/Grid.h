#pragma once
// The grid control of the list windows: its levels, each one view
// (GridView.h).
#include "platform/forms/TranslatedControl.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class TCustomGridView;

// The grid control: one level per view, tabs when more than one level is
// visible; the active level's view is shown.
class TGrid : public QWidget, public TTranslatedControl {
    Q_OBJECT
public:
    explicit TGrid(QWidget* parent = nullptr);

    // The window translation's rule of the grid: each level's caption; of each
    // table view (banded and card views too) the band captions and, in the
    // formats of the group and footer summaries that hold "Anzahl:", every
    // "Anzahl:" (any case) as the translation of "Anzahl" with a colon.
    void TranslateOwnTexts() override;

    // The tabs above the views instead of below them.
    void SetTabsOnTop(bool on);
    bool TabsOnTop() const;

    // Adds the view as a level; the grid takes its widget.
    int AddLevel(TCustomGridView* view, const QString& caption = QString());
    int LevelCount() const { return int(m_levels.size()); }
    TCustomGridView* LevelView(int level) const;
    QString LevelCaption(int level) const;
    void SetLevelCaption(int level, const QString& caption);
    bool LevelVisible(int level) const;
    void SetLevelVisible(int level, bool on);
    int ActiveLevel() const { return m_active; }
    void SetActiveLevel(int level);
    TCustomGridView* ActiveView() const { return LevelView(m_active); }

signals:
    void ActiveLevelChanged(int level);

private:
    struct Level {
        TCustomGridView* View;
        QString Caption;
        bool Visible = true;
    };
    void UpdateTabs();
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QList<Level> m_levels;
    int m_active = -1;
};

// The grid view a widget stands for (a grid's active view), or null.
TCustomGridView* GridViewOf(QObject* object);

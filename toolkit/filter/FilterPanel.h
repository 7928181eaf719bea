#pragma once
// The filter panel of a list window: the strip above the grid that holds the
// filter items, its visibility and height kept below "Forms\" + the window's
// name ("FilterVisible", "FilterHeight").
class QSettings;
class QString;
class QVBoxLayout;
class QWidget;

// A new empty panel "PanelFilter" of the window, added to the layout.
QWidget* MakeFilterPanel(QWidget* iForm, QVBoxLayout* iLayout, int iHeight);
void ReadFilterPanel(QSettings& iReg, const QString& iSection, QWidget* iPanel, int iDefaultHeight);
void WriteFilterPanel(QSettings& iReg, const QString& iSection, const QWidget* iPanel);
// The same below the window's own section, which also keeps the grid's
// active tab ("ActiveTab").
void ReadFilterPanel(const QWidget* iForm, QWidget* iPanel, int iDefaultHeight);
void WriteFilterPanel(const QWidget* iForm, const QWidget* iPanel, int iActiveTab);

#pragma once
// The navigation bar on the left of the main window and its operations.
//
// The bar is a tree: its top-level items are the groups, their children the
// links (items that open a working window, and separator lines). Every entry
// carries its component name in NavBarRole::Name: groups "NavBarGroup" +
// module code, items "NavBarItem" + key, separators "NavBarSeparator" +
// module code; groups the user made carry none (their caption names them).
// A group's NavBarRole::SmallImages makes its links use small pictures;
// NavBarRole::Tag is 1 for a group the user made, 0 for a design group.
//
// TGlobal_NavBar_Form is the service module that holds the bar's popup menu
// (large and small icons, new, change and delete group, reset) and acts on
// NavBarControl.
#include "core/layout/Global_Caption.h"

#include <QObject>
#include <QStringList>

class QAction;
class QSettings;
class QIcon;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace NavBarRole {
enum : int {
    Name = 0x0100, // Qt::UserRole: the component name
    Tag = 0x0101,
    SmallImages = 0x0102,
    Image = 0x0103, // the picture's index in the bar's image lists
};
}

// The bar of the main window with the design's groups, separators and items
// (captions untranslated), object name "dxNavBar".
QTreeWidget* CreateNavBar(QWidget* parent);
// The design's items in bar order, as component names; for tests and the
// stored layout.
QStringList NavBarDesignItemNames();
// Translates the captions of every group and link once (hints follow).
void TranslateNavBar(QTreeWidget* iNavBar);
// The picture of an index of the bar's image lists (16 and 32 pixels).
QIcon NavBarImage(int index);
// Sets an entry's picture and its index; -1 removes the picture.
void SetNavBarImage(QTreeWidgetItem* item, int index);

// An item's key: its component name with the first "NavBarItem" removed (any
// letter case); empty for groups and separators.
QString NavBarItemKey(const QTreeWidgetItem* item);
bool IsNavBarSeparator(const QTreeWidgetItem* item);
// The group the operations act on: the group of the current entry, else the
// first visible group, else the first group; null when the bar has none.
QTreeWidgetItem* ActiveNavBarGroup(QTreeWidget* iNavBar);

// The key prefixes the user's module flags take away
// (Services::Rights().UserFlag), in their fixed order.
QStringList NavBarRightsPrefixes();
// Whether the user's name or module flags hide the item of a key; the same
// rule keeps its window closed (Services::Navigation().MayOpenWindow).
bool NavBarHiddenByRights(const QString& key);

// The text passed to and from the group name dialog.
extern QString NavBarGroupCaption;

// The navigation bar's layout (groups, items, their order, captions,
// visibility and expansion, the groups' tag, small-picture choice and
// picture, and the active group) in
// "NavBars\Start_Form\dxNavBar". Restoring keeps the bar as it is when
// nothing is stored and returns false; items the stored layout does not name
// are removed.
void WriteNavBarLayout(QSettings& reg, QTreeWidget* bar);
bool ReadNavBarLayout(QSettings& reg, QTreeWidget* bar);
// Erases the stored layouts (RegistryRoot + "\NavBars"), keeps the bar's
// layout from being written back at quit (SaveNavBarLayout) and tells the
// user that the change takes effect at the next start.
void ResetNavBarLayouts();

class TGlobal_NavBar_Form : public QObject {
    Q_OBJECT
    // The popup menu as the translation walk finds the shared components.
    Q_PROPERTY(QObject* Popup READ PopupObject)
public:
    explicit TGlobal_NavBar_Form(QObject* parent = nullptr);
    ~TGlobal_NavBar_Form() override;

    QMenu* Popup = nullptr;
    QObject* PopupObject() const;
    QAction* PopupNavBarLarge = nullptr;
    QAction* PopupNavBarSmall = nullptr;
    QAction* PopupNavBarNew = nullptr;
    QAction* PopupNavBarEdit = nullptr;
    QAction* PopupNavBarDelete = nullptr;
    QAction* PopupNavBarReset = nullptr;

    void PopupNavBarLargeClick();
    void PopupNavBarSmallClick();
    void PopupNavBarNewClick();
    void PopupNavBarEditClick();
    void PopupNavBarDeleteClick();
    void PopupNavBarResetClick();

    // Hides the listed items (iHide) or every item not listed; shows none.
    static void SetNavBarItems(const QStringList& iKeys, bool iHide, bool iDoDropEmptyGroups);
    // Hides every item whose key begins with one of the texts.
    static void NavBarDeleteByName(const QStringList& iList, bool iDoDropEmptyGroups);
    // Hides groups without a visible item; deletes user groups without links.
    static void NavBarDropEmptyGroups();
    // The items the user's name and module flags do not allow, hidden.
    static void HideNavBarItemsByRights();
    // Shows the popup menu for the bar at a point of the bar.
    void ShowPopup(QWidget* iNavBar, const QPoint& pos);
    // A main-menu command by the entry's name ("ViewNavBarLarge", ...).
    void Command(const QString& iName);
};

extern TGlobal_NavBar_Form* Global_NavBar_Form;

// "Gruppe": the group name dialog, the caption dialog with the group's
// caption and without its empty check; in and out through
// NavBarGroupCaption (an empty name comes back empty).
class TGlobal_NavBarEdit_Form : public TGlobal_Caption_Form {
    Q_OBJECT
public:
    explicit TGlobal_NavBarEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_NavBarEdit_Form() override;
};

extern TGlobal_NavBarEdit_Form* Global_NavBarEdit_Form;

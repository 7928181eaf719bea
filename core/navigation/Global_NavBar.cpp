/*
 * Builds the program's navigation bar as a two-level tree of groups and links from a fixed design
 * table, and then adapts it to the user. Each entry carries its name, picture number and group
 * choices in item data; rights checks, hiding and storing work from those values rather than from
 * the position in the tree, so a link dragged to another group keeps its behaviour. The popup menu
 * and the named commands share the same handlers, which act on the bar held in NavBarControl and
 * do nothing without one. Links are hidden, not deleted, when a right is missing. The layout is
 * written to the settings as nested numbered items and read back by rebuilding the tree from the
 * existing items, matched by key.
 */
#include "core/navigation/Global_NavBar.h"
#include "core/util/IBConnector.h"
#include "core/CoreGlobals.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "platform/registry/Registry.h"
#include "core/layout/Icons.h"
#include "core/util/Globals.h"
#include "core/services/LoginService.h"
#include "core/services/RightsService.h"
#include "core/language/Translation.h"

#include <QAction>
#include <QHash>
#include <iterator>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTreeWidget>

// Carries the caption into the group name dialog and back out: EditGroupCaption fills it, the
// dialog's constructor reads it, and accepting the dialog overwrites it. It is defined before
// NavBarStartValues at the end, which refers to it.
QString NavBarGroupCaption;
TGlobal_NavBar_Form* Global_NavBar_Form = nullptr;
TGlobal_NavBarEdit_Form* Global_NavBarEdit_Form = nullptr;

namespace {

// The prefix of an item's name tells what the item is. None of the three is the beginning of
// another, so a startsWith test is enough to tell links, groups and separators apart. A group made
// by the user has no name at all and matches none of them.
const QString ItemPrefix = QStringLiteral("NavBarItem");
const QString GroupPrefix = QStringLiteral("NavBarGroup");
const QString SeparatorPrefix = QStringLiteral("NavBarSeparator");
// A separator line in the design lists.
const char* const Line = "-";

// One row of the design. Key becomes the link's name behind ItemPrefix and is also what the rights
// prefixes are compared with, so renaming a key changes both the rights and the match with stored
// layouts.
struct TDesignLink {
    const char* Key; // Line for the separator
    const char* Caption;
    int Image;
};

// Module goes into the group's name; it does not decide rights. Those follow each link's own key,
// so links under one heading can depend on different rights.
struct TDesignGroup {
    const char* Module;
    const char* Caption;
    int Image;
    QList<TDesignLink> Links;
};

// The order here is the order on the bar before a stored layout is applied. Captions are UTF-8
// because of the umlauts, whereas keys and modules are plain ASCII, hence the different
// conversions in CreateNavBar. The list is built at the first call and then shared by CreateNavBar
// and NavBarDesignItemNames.
const QList<TDesignGroup>& DesignGroups()
{
    static const QList<TDesignGroup> groups = {
        {"MODORG", "Organisation", 33,
         {{"AD_MasterData", "Adressen Stammdaten", 21},
          {"TD_MasterData", "Aufgaben Stammdaten", 21},
          {Line, "", -1},
          {"AC_ActualList", "Aktuell", 1},
          {"AD_AddressList", "Adressen", 0},
          {"CL_DateList", "Kalender", 11},
          {"TD_ToDoList", "Aufgaben", 4},
          {"EM_MailList", "E-Mail", 15},
          {"ME_MemoList", "Notizen", 17},
          {"KT_ContactList", "Kontaktübersicht", 14}}},
        {"MODTIM", "Zeiterfassung", 34,
         {{"UR_MasterData", "Stundensätze", 21},
          {Line, "", -1},
          {"TI_TimeEdit", "Zeiterfassung", 31},
          {"TI_TimeList", "Mitarbeiter Zeiten", 28},
          {"TI_TimeFix", "Fixierung", 32}}},
        {"MODATR", "Attribute", 35, {{"AT_MasterData", "Stammdaten", 21}, {Line, "", -1}, {"AT_Cards", "Karten", 13}}},
        {"MODKAM", "Marketing", 36,
         {{"MA_MasterData", "Stammdaten", 21},
          {"MA_StructureData", "Strukturdaten", 21},
          {Line, "", -1},
          {"MA_BudgetTree", "Budgetplanung", 30},
          {"MA_CampaignList", "Kampagnen", 16},
          {"MA_CampaignTree", "Struktur", 5}}},
        {"MODINT", "Internet", 37,
         {{"IN_MasterData", "Stammdaten", 21}, {Line, "", -1}, {"IN_InternetList", "Seiten", 10}}},
        {"MODPRJ", "Projekte", 38,
         {{"PJ_MasterData", "Stammdaten", 21},
          {Line, "", -1},
          {"PJ_ProjectList", "Projekte", 18},
          {"PJ_ProjectUser", "Mitarbeiter Projektzeiten", 28},
          {"PJ_UserUtilization", "Mitarbeiter Auslastung", 28},
          {"PJ_ProjectOpen", "Offene Elemente", 5}}},
        {"MODART", "Artikel", 39, {{"AR_MasterData", "Stammdaten", 21}, {Line, "", -1}, {"AR_ProductList", "Artikel", 2}}},
        {"MODFIN", "Finanzen", 40,
         {{"FI_MasterData", "Stammdaten", 21},
          {"FI_SeasonList", "Saisonverteilung", 21},
          {Line, "", -1},
          {"FI_TurnoverList", "Umsatzplanung", 28},
          {"FI_PayList", "Personalplanung", 28},
          {"FI_CostTree", "Kostenplanung", 28},
          {"FI_Result", "Ergebnis", 28},
          {"FI_Assistant", "Assistenten", 3},
          {"FK_InvoiceList", "Angebote und Rechnungen", 19}}},
        {"MODARC", "Archiv", 41,
         {{"FL_MasterData", "Stammdaten", 21},
          {Line, "", -1},
          {"DK_DocumentList", "Dokumente", 6},
          {"KA_CalculationList", "Kalkulationen", 12},
          {"TX_TextList", "Texte", 29},
          {"FL_FolderList", "Sammelmappen", 20}}},
        {"MODANA", "Analysen", 42,
         {{"AN_AddressMasterData", "Adressen Verteilung", 7},
          {"AN_AddressABC", "Adressen Umsatz-ABC", 8},
          {"AN_ContactState", "Kontakte", 8},
          {"AN_ContactMonth", "Kontakt pro Monat", 8},
          {"AN_ContactMasterData", "Kontakt Verteilung", 7},
          {"AN_Internet", "Internet", 8},
          {"AN_ProjectState", "Projekt Status", 8},
          {"AN_ProjectGraph", "Projekt Gesamtübersicht", 8},
          {"AN_InvoiceMonth", "Angebote und Rechnungen pro Monat", 8},
          {"AN_InvoiceMasterData", "Rechnungen Verteilung", 7}}},
        {"MODSYS", "System", 43,
         {{"FM_Setup", "Einstellungen", 23},
          {Line, "", -1},
          {"Global_IBExportImport", "Datenbank Export/Import", 24},
          {"SY_Reorganize", "Reorganisieren", 25},
          {"EX_Exchange", "Synchronisieren", 27},
          {"Global_User", "Benutzer", 22}}},
    };
    return groups;
}

QString NameOf(const QTreeWidgetItem* item) { return item->data(0, NavBarRole::Name).toString(); }

// Accepts null, which ActiveNavBarGroup returns for a bar without groups; the answer is then large
// pictures.
bool SmallImages(const QTreeWidgetItem* group) { return group && group->data(0, NavBarRole::SmallImages).toBool(); }

// Links: large pictures with the caption below them, or small pictures with
// the caption beside them, by their group's choice; separators as a line.
class TNavBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Separators skip the base painting entirely, so they show no selection, hover or text,
        // just a line through the middle of the row with 4 pixels free at each end.
        if (IsSeparator(index)) {
            const int y = option.rect.center().y();
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.left() + 4, y, option.rect.right() - 4, y);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (IsSeparator(index))
            return {option.rect.width(), 7};
        // The view measures a row with the column's width but no height;
        // the style wraps a caption below its picture at the picture's
        // width unless the rectangle is whole.
        QStyleOptionViewItem whole(option);
        // A missing width is taken from the viewport of the view the delegate was created with. If
        // the parent is no view, the width stays as it came.
        if (whole.rect.width() <= 0)
            if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()))
                whole.rect.setWidth(view->viewport()->width());
        // The 1 is not a row height. It merely makes the rectangle non-empty, so that the style
        // measures the caption against the full width.
        if (whole.rect.height() <= 0)
            whole.rect.setHeight(1);
        return QStyledItemDelegate::sizeHint(whole, index);
    }

protected:
    // Both painting and measuring in the base class pass through here, so the choice of picture
    // size affects the row height as well as the look. That is why a change of SmallImages must be
    // followed by a new layout, as SetSmallImages does.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row without a parent is a group header: it gets the button background and a 16 pixel
        // picture whatever its SmallImages says, since that value is meant for its links.
        if (!index.parent().isValid()) {
            option->backgroundBrush = option->palette.button();
            option->decorationSize = {16, 16};
            return;
        }
        // The choice is read from the parent row, so a link dragged into another group takes on
        // that group's picture size.
        const bool small = index.parent().data(NavBarRole::SmallImages).toBool();
        option->decorationSize = small ? QSize(16, 16) : QSize(32, 32);
        if (!small) {
            option->decorationPosition = QStyleOptionViewItem::Top;
            option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
            option->decorationAlignment = Qt::AlignHCenter;
        }
    }

private:
    static bool IsSeparator(const QModelIndex& index)
    {
        return index.data(NavBarRole::Name).toString().startsWith(SeparatorPrefix);
    }
};

// Captions wrap at the bar's width, and the view keeps the row heights it
// measured at the width it had then: when the width changes, the rows are
// measured again (after the resize, not inside it).
class TRowsFollowWidth : public QObject {
public:
    explicit TRowsFollowWidth(QAbstractItemView* view) : QObject(view), m_view(view)
    {
        // Resize events of the scrolling area arrive at the viewport, not at the view, so the
        // filter sits there. Its width also changes when a vertical scroll bar appears.
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Height changes are ignored because they do not alter how captions wrap. With this
            // object as the context of the queued call, a call still waiting is dropped when the
            // view, and this object with it, is destroyed.
            if (resize->size().width() != resize->oldSize().width())
                QMetaObject::invokeMethod(this, [this] { m_view->doItemsLayout(); }, Qt::QueuedConnection);
        }
        // The event is only observed; returning true would keep the resize from the viewport.
        return false;
    }

private:
    QAbstractItemView* m_view; // the parent: a call queued here goes with it
};

// Creates the item as the last child of the group, which owns it from then on. A picture number of
// -1, as separators have, gives an empty icon.
QTreeWidgetItem* NewLink(QTreeWidgetItem* group, const QString& name, const QString& caption, int image)
{
    auto* item = new QTreeWidgetItem(group, {caption});
    item->setData(0, NavBarRole::Name, name);
    item->setToolTip(0, caption);
    SetNavBarImage(item, image);
    // Without flags a separator can be neither selected nor dragged, and clicks on it do not act
    // as clicks on a link.
    if (name.startsWith(SeparatorPrefix))
        item->setFlags(Qt::NoItemFlags);
    return item;
}

// Every bar entry the operations act on: the navigation bar of the program.
QTreeWidget* Bar() { return NavBarControl.data(); }

// The group that the edit and delete commands apply to; null without a bar or with an empty one,
// so callers must check.
QTreeWidgetItem* AskedGroup()
{
    QTreeWidget* bar = Bar();
    return bar ? ActiveNavBarGroup(bar) : nullptr;
}

// Runs the group name dialog with the caption; true and NavBarGroupCaption
// set when the user confirmed a non-empty caption.
bool EditGroupCaption(const QString& caption)
{
    // Must be set before the dialog runs, because its constructor takes the proposed caption from
    // here.
    NavBarGroupCaption = caption;
    RunDialog(Global_NavBarEdit_Form, QApplication::activeWindow());
    // The result has to be checked as well as the text: after a cancel the global still holds the
    // proposed caption, which is not empty when an existing group is edited.
    return LastDialogResult == DialogResult::OK && !NavBarGroupCaption.isEmpty();
}

void SetGroupCaption(QTreeWidgetItem* group, const QString& caption)
{
    group->setText(0, caption);
    group->setToolTip(0, caption);
}

// Every link of the bar, last to first, with its key.
template <typename F>
void ForEachItemBackwards(F f)
{
    // Walks groups and their direct children, hidden ones included. Separators and unnamed items
    // fail the prefix test and are skipped. Going backwards keeps the remaining indexes valid even
    // if the callback takes the current item out.
    QTreeWidget* bar = Bar();
    if (!bar)
        return;
    for (int g = bar->topLevelItemCount() - 1; g >= 0; --g) {
        QTreeWidgetItem* group = bar->topLevelItem(g);
        for (int i = group->childCount() - 1; i >= 0; --i)
            if (QTreeWidgetItem* item = group->child(i); NameOf(item).startsWith(ItemPrefix, Qt::CaseInsensitive))
                f(item, NavBarItemKey(item));
    }
}

void SetSmallImages(bool on)
{
    QTreeWidget* bar = Bar();
    if (!bar)
        return;
    // The value is stored per group, but this sets it for every group at once. Headers do not
    // change; their links do.
    for (int g = 0; g < bar->topLevelItemCount(); ++g)
        bar->topLevelItem(g)->setData(0, NavBarRole::SmallImages, on);
    // The view keeps the row heights it has measured, so without a new layout the rows would keep
    // the height of the former picture size.
    bar->doItemsLayout();
}

} // namespace

// ------------------------------------------------------------------ the bar

QTreeWidget* CreateNavBar(QWidget* parent)
{
    auto* bar = new QTreeWidget(parent);
    bar->setObjectName(QStringLiteral("dxNavBar"));
    bar->setHeaderHidden(true);
    bar->setColumnCount(1);
    bar->setIndentation(0);
    bar->setRootIsDecorated(false);
    bar->setUniformRowHeights(false);
    // The click handler below already opens and closes groups; the view's own reaction to a double
    // click would toggle them once more.
    bar->setExpandsOnDoubleClick(false);
    bar->setWordWrap(true);
    bar->setTextElideMode(Qt::ElideNone);
    bar->setItemDelegate(new TNavBarDelegate(bar));
    new TRowsFollowWidth(bar);
    bar->setDragDropMode(QAbstractItemView::InternalMove); // links move between groups
    for (const TDesignGroup& g : DesignGroups()) {
        const QString module = QString::fromLatin1(g.Module);
        auto* group = new QTreeWidgetItem(bar, {QString::fromUtf8(g.Caption)});
        group->setData(0, NavBarRole::Name, GroupPrefix + module);
        group->setData(0, NavBarRole::Tag, 0);
        group->setData(0, NavBarRole::SmallImages, false);
        group->setToolTip(0, group->text(0));
        // Headers cannot be dragged, so a group cannot end up inside another group. They keep the
        // default drop flag, which lets links be dropped into them.
        group->setFlags(group->flags() & ~Qt::ItemIsDragEnabled);
        SetNavBarImage(group, g.Image);
        for (const TDesignLink& l : g.Links) {
            // Compares the characters, not the pointers, since equal literals need not share an
            // address. A separator's name ends in its module, for example NavBarSeparatorMODORG.
            if (qstrcmp(l.Key, Line) == 0)
                NewLink(group, SeparatorPrefix + module, QString(), -1);
            else
                NewLink(group, ItemPrefix + QString::fromLatin1(l.Key), QString::fromUtf8(l.Caption), l.Image)
                    ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        group->setExpanded(true);
    }
    // A click on a group header opens or closes it.
    QObject::connect(bar, &QTreeWidget::itemClicked, bar, Guarded([](QTreeWidgetItem* item) {
        if (!item->parent())
            item->setExpanded(!item->isExpanded());
    }));
    return bar;
}

// Gives the full names with ItemPrefix, such as NavBarItemAD_AddressList, in design order and
// without separators. It reads the design, not a bar, so hidden or moved links make no difference.
QStringList NavBarDesignItemNames()
{
    QStringList names;
    for (const TDesignGroup& g : DesignGroups())
        for (const TDesignLink& l : g.Links)
            if (qstrcmp(l.Key, Line) != 0)
                names << ItemPrefix + QString::fromLatin1(l.Key);
    return names;
}

// Uses the text shown at the moment as the source and replaces it, so a second run would start
// from already translated text. Names are left alone, which keeps rights and stored keys
// independent of the language.
void TranslateNavBar(QTreeWidget* iNavBar)
{
    const auto translate = [](QTreeWidgetItem* item) {
        // Separators have no caption and nothing to look up.
        if (item->text(0).isEmpty())
            return;
        item->setText(0, TranslateText(item->text(0)));
        item->setToolTip(0, item->text(0));
    };
    for (int g = 0; g < iNavBar->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = iNavBar->topLevelItem(g);
        translate(group);
        for (int i = 0; i < group->childCount(); ++i)
            translate(group->child(i));
    }
}

QIcon NavBarImage(int index)
{
    // The picture numbers of the navigation items and groups and the picture
    // that shows what each opens.
    static const char* const names[] = {
        "x-office-address-book",   // 0 addresses
        "view-calendar-day",       // 1 current day
        "package",                 // 2 products
        "tools-wizard",            // 3 assistants
        "view-task",               // 4 to-dos
        "view-list-tree",          // 5 structures, open items
        "folder-documents",        // 6 documents
        "office-chart-pie",        // 7 distributions
        "office-chart-bar",        // 8 analyses
        "view-statistics",         // 9
        "globe",                   // 10 internet pages
        "view-calendar",           // 11 calendar
        "folder-calculate",        // 12 calculations
        "tag",                     // 13 attribute cards
        "view-conversation-balloon", // 14 contacts
        "mail-message",            // 15 e-mail
        "mail-send",               // 16 campaigns
        "view-pim-notes",          // 17 notes
        "project-development",     // 18 projects
        "view-financial-list",     // 19 offers and invoices
        "folder",                  // 20 collection folders
        "document-properties",     // 21 master data
        "system-users",            // 22 users
        "configure",               // 23 settings
        "document-export",         // 24 database export and import
        "server-database",         // 25 reorganising
        "view-refresh",            // 26
        "folder-sync",             // 27 synchronising
        "office-chart-line",       // 28 plans and times
        "text-x-generic",          // 29 texts
        "view-financial-budget",   // 30 budget
        "chronometer",             // 31 time recording
        "object-locked",           // 32 fixing
        "view-pim-contacts",       // 33 group organisation
        "clock",                   // 34 group time recording
        "tag",                     // 35 group attributes
        "mail-send",               // 36 group marketing
        "globe",                   // 37 group internet
        "project-development",     // 38 group projects
        "package",                 // 39 group products
        "view-financial-account",  // 40 group finances
        "document-multiple",       // 41 group archive
        "office-chart-bar",        // 42 group analyses
        "settings-configure",      // 43 group system
    };
    // Negative means no picture, as for separators and for stored items that had none. The table
    // must stay in step with the numbers in DesignGroups and in stored layouts: new pictures go at
    // the end, since inserting one would shift all that follow.
    if (index < 0)
        return QIcon();
    // A number from elsewhere (a stored group of an older layout) shows a folder.
    return ProgramIcon(QLatin1String(index < int(std::size(names)) ? names[index] : "folder"));
}

// Keeps the number beside the icon, because an icon cannot be turned back into a number when the
// layout is written.
void SetNavBarImage(QTreeWidgetItem* item, int index)
{
    item->setData(0, NavBarRole::Image, index);
    item->setIcon(0, NavBarImage(index));
}

// Turns NavBarItemTI_TimeList into TI_TimeList, whatever the case of the prefix. Groups,
// separators and unnamed items give an empty string, which no rights prefix matches.
QString NavBarItemKey(const QTreeWidgetItem* item)
{
    QString name = NameOf(item);
    const int at = name.indexOf(ItemPrefix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    return name.remove(at, ItemPrefix.size());
}

bool IsNavBarSeparator(const QTreeWidgetItem* item) { return NameOf(item).startsWith(SeparatorPrefix); }

// Climbs from the current item to its group. Without a current item it takes the first group not
// hidden, then the first group even if hidden, and null for an empty bar.
QTreeWidgetItem* ActiveNavBarGroup(QTreeWidget* iNavBar)
{
    QTreeWidgetItem* item = iNavBar->currentItem();
    while (item && item->parent())
        item = item->parent();
    if (item)
        return item;
    for (int g = 0; g < iNavBar->topLevelItemCount(); ++g)
        if (!iNavBar->topLevelItem(g)->isHidden())
            return iNavBar->topLevelItem(g);
    return iNavBar->topLevelItem(0);
}

// ------------------------------------------------------------------ rights

QStringList NavBarRightsPrefixes()
{
    // Each flag the user lacks adds its prefixes. Without MODKAM, for instance, KT_ContactList
    // disappears from the organisation group along with the MA_ links. Entries may also be whole
    // keys: a user with MODTIM but without MODSTS loses TI_TimeList and UR_MasterData and keeps
    // TI_TimeEdit. Keys that match no entry, such as AD_AddressList, do not depend on these flags.
    static const QList<std::pair<const char*, QStringList>> rules = {
        {"MODTIM", {QStringLiteral("TI_")}},
        {"MODATR", {QStringLiteral("AT_")}},
        {"MODINT", {QStringLiteral("IN_")}},
        {"MODPRJ", {QStringLiteral("PJ_")}},
        {"MODART", {QStringLiteral("AR_")}},
        {"MODFIN", {QStringLiteral("FI_")}},
        {"MODFAK", {QStringLiteral("FK_")}},
        {"MODANA", {QStringLiteral("AN_")}},
        {"MODKAM", {QStringLiteral("MA_"), QStringLiteral("KT_")}},
        {"MODARC", {QStringLiteral("DK_"), QStringLiteral("KA_"), QStringLiteral("TX_"), QStringLiteral("FL_")}},
        {"MODSTS", {QStringLiteral("TI_TimeList"), QStringLiteral("UR_MasterData")}},
    };
    QStringList prefixes;
    for (const auto& [flag, keys] : rules)
        if (!Services::Rights().UserFlag(QString::fromLatin1(flag)))
            prefixes << keys;
    return prefixes;
}

namespace {
// Whole keys, compared exactly, that stay hidden for everyone but SYSDBA regardless of the flags.
// Shared by NavBarHiddenByRights and HideNavBarItemsByRights so that both judge alike.
const QStringList& SysdbaOnlyKeys()
{
    static const QStringList keys = {QStringLiteral("TI_TimeFix"), QStringLiteral("SY_Reorganize"),
                                     QStringLiteral("Global_IBExportImport")};
    return keys;
}
}

// Answers for a single key what HideNavBarItemsByRights does to the whole bar. The two must agree:
// the layout writer relies on this answer to tell a link hidden for a missing right from one
// hidden by choice.
bool NavBarHiddenByRights(const QString& key)
{
    if (!IsSYSDBA(Services::Login().UserName()) && SysdbaOnlyKeys().contains(key))
        return true;
    for (const QString& prefix : NavBarRightsPrefixes())
        if (key.startsWith(prefix))
            return true;
    return false;
}

// ------------------------------------------------------------- the module

TGlobal_NavBar_Form::TGlobal_NavBar_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_NavBar_Form"));
    // Publishes the instance while it is being built; the destructor takes it back.
    Global_NavBar_Form = this;
    // The menu has no parent widget, as this module is a plain QObject, so the destructor has to
    // delete it. Its actions belong to the menu.
    Popup = new QMenu;
    Popup->setObjectName(QStringLiteral("Popup"));
    const auto add = [this](const char* name, const char* caption, void (TGlobal_NavBar_Form::*handler)()) {
        QAction* action = Popup->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    PopupNavBarLarge = add("PopupNavBarLarge", "Grosse Symbole", &TGlobal_NavBar_Form::PopupNavBarLargeClick);
    PopupNavBarSmall = add("PopupNavBarSmall", "Kleine Symbole", &TGlobal_NavBar_Form::PopupNavBarSmallClick);
    Popup->addSeparator();
    PopupNavBarNew = add("PopupNavBarNew", "Neue Gruppe", &TGlobal_NavBar_Form::PopupNavBarNewClick);
    PopupNavBarEdit = add("PopupNavBarEdit", "Gruppe ändern", &TGlobal_NavBar_Form::PopupNavBarEditClick);
    PopupNavBarDelete = add("PopupNavBarDelete", "Gruppe löschen", &TGlobal_NavBar_Form::PopupNavBarDeleteClick);
    Popup->addSeparator();
    PopupNavBarReset = add("PopupNavBarReset", "Zurücksetzen", &TGlobal_NavBar_Form::PopupNavBarResetClick);
}

TGlobal_NavBar_Form::~TGlobal_NavBar_Form()
{
    delete Popup;
    // Clears the global just when it still points here, so that destroying an older instance does
    // not wipe out a newer one.
    if (Global_NavBar_Form == this)
        Global_NavBar_Form = nullptr;
}

QObject* TGlobal_NavBar_Form::PopupObject() const { return Popup; }

void TGlobal_NavBar_Form::PopupNavBarLargeClick() { SetSmallImages(false); }

void TGlobal_NavBar_Form::PopupNavBarSmallClick() { SetSmallImages(true); }

void TGlobal_NavBar_Form::PopupNavBarNewClick()
{
    QTreeWidget* bar = Bar();
    if (!bar || !EditGroupCaption(QString()))
        return;
    // A new group follows the picture size of the active group. This is asked before the new group
    // is added, because in an empty bar the new one would otherwise be found as the active group.
    const bool small = SmallImages(ActiveNavBarGroup(bar));
    auto* group = new QTreeWidgetItem(bar);
    SetGroupCaption(group, NavBarGroupCaption);
    group->setData(0, NavBarRole::SmallImages, small);
    // Tag 1 marks a group made by the user; design groups have 0. It decides later whether
    // deleting removes the group or hides it. The group gets no name, so its caption serves as its
    // key in the stored layout.
    group->setData(0, NavBarRole::Tag, 1);
    group->setFlags(group->flags() & ~Qt::ItemIsDragEnabled);
    SetNavBarImage(group, NavBarNewGroupImage);
    group->setExpanded(true);
}

void TGlobal_NavBar_Form::PopupNavBarEditClick()
{
    QTreeWidgetItem* group = AskedGroup();
    if (!group)
        return;
    // Changes the caption and tooltip but not the name, so a renamed design group is still
    // recognised by its key when the layout is read.
    if (EditGroupCaption(group->text(0)))
        SetGroupCaption(group, NavBarGroupCaption);
}

void TGlobal_NavBar_Form::PopupNavBarDeleteClick()
{
    QTreeWidgetItem* group = AskedGroup();
    if (!group)
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // A user's group is really removed, and deleting a tree item deletes its children with it. A
    // design group is hidden instead and stays in the tree with its links, which the layout then
    // stores as not visible.
    if (group->data(0, NavBarRole::Tag).toInt() == 1)
        delete group;
    else
        group->setHidden(true);
}

void ResetNavBarLayouts()
{
    {
        // The inner block ends the use of the registry before the message, which waits for the
        // user. The bar on screen is not changed here.
        auto reg = OpenRegistry();
        EraseRegSection(*reg, RegistryRoot + QStringLiteral("\\NavBars"));
        CloseRegistry(*reg);
    }
    SaveNavBarLayout = false;
    ShowMessage(TranslateText(QStringLiteral("Hinweis")) + QStringLiteral(":\r\n")
                + TranslateText(QStringLiteral("Die Änderungen werden erst beim nächsten Start der Anwendung wirksam.")));
}

void TGlobal_NavBar_Form::PopupNavBarResetClick()
{
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich zurücksetzen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    ResetNavBarLayouts();
}

// With iHide the listed keys are hidden; without it the listed keys are the ones to keep and all
// other links are hidden. For the list AD_AddressList, true hides that link and false hides every
// link except it. Nothing is ever shown again by this method, so successive calls add up.
void TGlobal_NavBar_Form::SetNavBarItems(const QStringList& iKeys, bool iHide, bool iDoDropEmptyGroups)
{
    ForEachItemBackwards([&](QTreeWidgetItem* item, const QString& key) {
        if (iKeys.contains(key) == iHide)
            item->setHidden(true);
    });
    if (iDoDropEmptyGroups)
        NavBarDropEmptyGroups();
}

// Matches beginnings of keys, unlike SetNavBarItems: TI_ covers TI_TimeEdit, TI_TimeList and
// TI_TimeFix. The comparison is case-sensitive. Despite the name the links stay in the tree,
// hidden, so that the layout can still store them.
void TGlobal_NavBar_Form::NavBarDeleteByName(const QStringList& iList, bool iDoDropEmptyGroups)
{
    ForEachItemBackwards([&](QTreeWidgetItem* item, const QString& key) {
        for (const QString& prefix : iList)
            if (key.startsWith(prefix)) {
                item->setHidden(true);
                break;
            }
    });
    if (iDoDropEmptyGroups)
        NavBarDropEmptyGroups();
}

void TGlobal_NavBar_Form::NavBarDropEmptyGroups()
{
    QTreeWidget* bar = Bar();
    if (!bar)
        return;
    // Backwards, because deleting a group moves the later ones up.
    for (int g = bar->topLevelItemCount() - 1; g >= 0; --g) {
        QTreeWidgetItem* group = bar->topLevelItem(g);
        bool visibleItem = false;
        // A separator does not count as content, so a group whose links are all hidden goes away
        // instead of showing a lone line.
        for (int i = 0; i < group->childCount() && !visibleItem; ++i)
            visibleItem = !IsNavBarSeparator(group->child(i)) && !group->child(i)->isHidden();
        if (!visibleItem)
            group->setHidden(true);
        // Applies to groups with no children at all. A user's group with hidden links is kept,
        // since deleting it would destroy those links.
        if (group->data(0, NavBarRole::Tag).toInt() == 1 && group->childCount() == 0)
            delete group;
    }
}

void TGlobal_NavBar_Form::HideNavBarItemsByRights()
{
    // Leaves empty groups alone for now; the following call hides links too and then looks at the
    // groups once, with both steps done.
    if (!IsSYSDBA(Services::Login().UserName()))
        SetNavBarItems(SysdbaOnlyKeys(), true, false);
    NavBarDeleteByName(NavBarRightsPrefixes(), true);
}

// The position is relative to iNavBar. The menu opens without waiting, so the call returns before
// the user has chosen.
void TGlobal_NavBar_Form::ShowPopup(QWidget* iNavBar, const QPoint& pos) { Popup->popup(iNavBar->mapToGlobal(pos)); }

void TGlobal_NavBar_Form::Command(const QString& iName)
{
    static const QHash<QString, void (TGlobal_NavBar_Form::*)()> commands = {
        {QStringLiteral("ViewNavBarLarge"), &TGlobal_NavBar_Form::PopupNavBarLargeClick},
        {QStringLiteral("ViewNavBarSmall"), &TGlobal_NavBar_Form::PopupNavBarSmallClick},
        {QStringLiteral("ViewNavBarAdd"), &TGlobal_NavBar_Form::PopupNavBarNewClick},
        {QStringLiteral("ViewNavBarEdit"), &TGlobal_NavBar_Form::PopupNavBarEditClick},
        {QStringLiteral("ViewNavBarDelete"), &TGlobal_NavBar_Form::PopupNavBarDeleteClick},
        {QStringLiteral("ViewNavBarReset"), &TGlobal_NavBar_Form::PopupNavBarResetClick},
    };
    // An unknown name yields a null member pointer and is ignored, so the caller may pass commands
    // that are meant for others.
    if (const auto handler = commands.value(iName))
        (this->*handler)();
}

// ------------------------------------------------------- group name dialog

TGlobal_NavBarEdit_Form::TGlobal_NavBarEdit_Form(QWidget* parent) : TGlobal_Caption_Form(parent)
{
    setObjectName(QStringLiteral("Global_NavBarEdit_Form"));
    LoadCaption(TranslateText(QStringLiteral("Gruppe")), QString(), NavBarGroupCaption, false);
    // Runs on acceptance only; after a cancel the global keeps the caption that was proposed.
    connect(this, &QDialog::accepted, this, [] { NavBarGroupCaption = EnteredCaption; });
}

TGlobal_NavBarEdit_Form::~TGlobal_NavBarEdit_Form()
{
    if (Global_NavBarEdit_Form == this)
        Global_NavBarEdit_Form = nullptr;
}

namespace {

const QString SectionNavBarLayout = QStringLiteral("NavBars\\Start_Form\\dxNavBar");

// An item's identity: its key data, else its caption.
QString NavItemKey(const QTreeWidgetItem* item)
{
    const QString key = item->data(0, Qt::UserRole).toString();
    return key.isEmpty() ? item->text(0) : key;
}

// Hidden only for a right the user lacks (a link, or a group with such
// links): not the user's choice, so it is stored as shown; the start hides
// it again as long as the right is missing.
bool HiddenForRights(const QTreeWidgetItem* item)
{
    if (!item->isHidden())
        return false;
    // An item without children is judged by its own key. An empty group has no link key, so a
    // hidden one counts as the user's choice.
    if (item->childCount() == 0)
        return NavBarHiddenByRights(NavBarItemKey(item));
    for (int c = 0; c < item->childCount(); ++c) {
        const QTreeWidgetItem* child = item->child(c);
        // One link hidden for a missing right is enough for the group to be stored as shown.
        // Separators are passed over because they have no key to judge.
        if (!IsNavBarSeparator(child) && child->isHidden() && NavBarHiddenByRights(NavBarItemKey(child)))
            return true;
    }
    return false;
}

// Writes one level and calls itself for the children, with numbers starting at 1. The separator of
// the organisation group, third child of the first group in the design, lands under Item_1/Item_3.
// Leaves get a Count of 0, which ends the reading there.
void WriteNavItems(QSettings& reg, const QString& group, const QList<QTreeWidgetItem*>& items)
{
    reg.setValue(group + QStringLiteral("/Count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const QTreeWidgetItem* item = items[i];
        const QString g = group + QStringLiteral("/Item_%1").arg(i + 1);
        reg.setValue(g + QStringLiteral("/Key"), NavItemKey(item));
        reg.setValue(g + QStringLiteral("/Caption"), item->text(0));
        // A link hidden by choice gives 0. One hidden for a missing right gives 1, so it comes
        // back once the right is granted.
        reg.setValue(g + QStringLiteral("/Visible"),
                     item->isHidden() && !HiddenForRights(item) ? QStringLiteral("0") : QStringLiteral("1"));
        reg.setValue(g + QStringLiteral("/Expanded"), item->isExpanded() ? QStringLiteral("1") : QStringLiteral("0"));
        // A group's own values: made by the user, small pictures, its picture.
        reg.setValue(g + QStringLiteral("/Tag"), item->data(0, NavBarRole::Tag).toInt());
        reg.setValue(g + QStringLiteral("/SmallImages"),
                     item->data(0, NavBarRole::SmallImages).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        // An unset value would convert to 0, which is a real picture; -1 keeps it as no picture.
        reg.setValue(g + QStringLiteral("/Image"), item->data(0, NavBarRole::Image).isValid()
                                                      ? item->data(0, NavBarRole::Image).toInt()
                                                      : -1);
        QList<QTreeWidgetItem*> children;
        for (int c = 0; c < item->childCount(); ++c)
            children << item->child(c);
        WriteNavItems(reg, g, children);
    }
}

// Takes every item out of its parent into the pool, by key.
void TakeNavItems(QList<QTreeWidgetItem*> items, QHash<QString, QList<QTreeWidgetItem*>>& pool)
{
    for (QTreeWidgetItem* item : items) {
        TakeNavItems(item->takeChildren(), pool);
        pool[NavItemKey(item)].append(item);
    }
}

// Visibility and expansion are set aside while reading, because a tree item keeps neither until it
// belongs to a view.
struct TNavItemState {
    QTreeWidgetItem* Item;
    bool Visible;
    bool Expanded;
};

// Rebuilds one level in stored order and returns it without a parent; the caller attaches it. A
// missing Count reads as 0 and gives an empty list. The pool loses each item that is used, so what
// remains afterwards was not named in the layout.
QList<QTreeWidgetItem*> ReadNavItems(QSettings& reg, const QString& group,
                                     QHash<QString, QList<QTreeWidgetItem*>>& pool, QList<TNavItemState>& states)
{
    QList<QTreeWidgetItem*> items;
    const int count = reg.value(group + QStringLiteral("/Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString g = group + QStringLiteral("/Item_%1").arg(i);
        const QString key = reg.value(g + QStringLiteral("/Key")).toString();
        const QString caption = reg.value(g + QStringLiteral("/Caption"), key).toString();
        QTreeWidgetItem* item = nullptr;
        const auto found = pool.find(key);
        if (found != pool.end() && !found->isEmpty()) {
            // Reusing the item keeps its name, flags and picture. Taking it out of the list
            // prevents the same item from being placed twice when a key occurs again.
            item = found->takeFirst();
        } else {
            item = new QTreeWidgetItem;
            // Equal key and caption is how a user's group was stored, so it stays unnamed and its
            // key continues to follow its caption.
            if (key != caption)
                item->setData(0, NavBarRole::Name, key);
            SetNavBarImage(item, reg.value(g + QStringLiteral("/Image"), -1).toInt());
        }
        // The stored caption replaces the item's own, which is how a renamed group keeps its new
        // name.
        item->setText(0, caption);
        item->setToolTip(0, caption);
        item->setData(0, NavBarRole::Tag, reg.value(g + QStringLiteral("/Tag"), 0).toInt());
        item->setData(0, NavBarRole::SmallImages, reg.value(g + QStringLiteral("/SmallImages"), 0).toInt() != 0);
        item->addChildren(ReadNavItems(reg, g, pool, states));
        // The defaults show an item whose visibility is absent and leave it closed.
        states.append({item, reg.value(g + QStringLiteral("/Visible"), 1).toInt() != 0,
                       reg.value(g + QStringLiteral("/Expanded"), 0).toInt() != 0});
        items << item;
    }
    return items;
}

// The index of the top-level item that holds the current item, or -1.
int ActiveNavGroup(QTreeWidget* bar)
{
    // Unlike ActiveNavBarGroup this has no fallback, so a bar without a current item is stored as
    // -1 and reading then selects nothing.
    QTreeWidgetItem* item = bar->currentItem();
    while (item && item->parent())
        item = item->parent();
    return item ? bar->indexOfTopLevelItem(item) : -1;
}

} // namespace

void WriteNavBarLayout(QSettings& reg, QTreeWidget* bar)
{
    const QString group = RegistryGroup(SectionNavBarLayout);
    // Clears the old entries first: if the bar shrank from 12 groups to 11, Item_12 would
    // otherwise stay behind. ActiveGroup belongs to the same section and is therefore written
    // afterwards.
    reg.remove(group);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < bar->topLevelItemCount(); ++i)
        items << bar->topLevelItem(i);
    WriteNavItems(reg, group, items);
    WriteRegInteger(reg, SectionNavBarLayout, QStringLiteral("ActiveGroup"), ActiveNavGroup(bar));
}

bool ReadNavBarLayout(QSettings& reg, QTreeWidget* bar)
{
    const QString group = RegistryGroup(SectionNavBarLayout);
    // Without a stored layout the bar is left exactly as it was built, and the caller learns so
    // from the result.
    if (!reg.contains(group + QStringLiteral("/Count")))
        return false;
    // Read before the bar is emptied, since the default comes from the current item, which is lost
    // once the items are taken out.
    const int activeGroup = ReadRegInteger(reg, SectionNavBarLayout, QStringLiteral("ActiveGroup"), ActiveNavGroup(bar));
    QList<QTreeWidgetItem*> topLevel;
    while (bar->topLevelItemCount() > 0)
        topLevel << bar->takeTopLevelItem(0);
    QHash<QString, QList<QTreeWidgetItem*>> pool;
    TakeNavItems(topLevel, pool);
    QList<TNavItemState> states;
    // The items must be in the tree before the loop below, as hiding and expanding an item outside
    // a view has no effect.
    bar->addTopLevelItems(ReadNavItems(reg, group, pool, states));
    for (const TNavItemState& s : states) {
        s.Item->setHidden(!s.Visible);
        s.Item->setExpanded(s.Expanded);
    }
    // Items the layout does not mention now have no owner. They are childless, so deleting each
    // one frees nothing twice.
    for (const QList<QTreeWidgetItem*>& left : std::as_const(pool))
        qDeleteAll(left);
    // Skips -1 and numbers beyond the groups that were read.
    if (activeGroup >= 0 && activeGroup < bar->topLevelItemCount())
        bar->setCurrentItem(bar->topLevelItem(activeGroup));
    return true;
}

// --- start values ------------------------------------------------------------

namespace {
// Objects at namespace scope are initialised from top to bottom within a file, so
// NavBarGroupCaption already exists when this refers to it. Further globals to be reset belong in
// this list.
const kc::platform::TStartValues NavBarStartValues(
    NavBarGroupCaption);
}

// Puts back the caption global alone; the form pointers are kept up by the constructors and
// destructors.
void kc::core::ResetNavBarGlobals() { NavBarStartValues.Restore(); }

namespace {
// Exists for its initialiser, which registers the reset during static initialisation, before main
// runs.
const bool NavBarResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetNavBarGlobals);
}

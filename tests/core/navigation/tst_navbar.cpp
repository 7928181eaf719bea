// The navigation bar: items hidden by the user's name and module flags (and
// their windows refused), the "Öffnen" dialog over the navigation tree, the
// user's groups with the stored layout, and large and small icons.
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_Navigation.h"
#include "core/navigation/Global_NavigationData.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/services/NavigationService.h"
#include "core/services/Services.h"
#include "platform/forms/Forms.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Walks the whole tree depth first, groups as well as items and hidden ones too, which lets the
// tests ask a hidden entry for its state. The result is nullptr if no entry has the name.
QTreeWidgetItem* Entry(QTreeWidget* bar, const QString& name)
{
    for (QTreeWidgetItemIterator it(bar); *it; ++it)
        if ((*it)->data(0, NavBarRole::Name).toString() == name)
            return *it;
    return nullptr;
}

// The bar prefixes the key of each window with NavBarItem. Callers use the result without a check,
// so the key has to be one of the design bar's.
QTreeWidgetItem* Item(QTreeWidget* bar, const QString& key) { return Entry(bar, "NavBarItem" + key); }

// Looks at the top level only and compares the shown caption, so a renamed group is found under
// its new name. The nullptr for a missing group is what the tests use to see that a group is gone.
QTreeWidgetItem* Group(QTreeWidget* bar, const QString& caption)
{
    for (int g = 0; g < bar->topLevelItemCount(); ++g)
        if (bar->topLevelItem(g)->text(0) == caption)
            return bar->topLevelItem(g);
    return nullptr;
}

// Answers the group name dialog once it is open: the caption typed, then
// Enter (ok) or Escape.
void AnswerGroupDialog(const QString& caption, bool ok)
{
    // The dialog blocks its caller, so the answer is queued before the call that opens the dialog
    // and runs inside the dialog's own event loop. Caption and ok are captured by value because
    // this function has returned by then.
    QTimer::singleShot(0, [caption, ok] {
        QVERIFY(Global_NavBarEdit_Form);
        Global_NavBarEdit_Form->EditCaption->setText(caption);
        QTest::keyClick(Global_NavBarEdit_Form->EditCaption, ok ? Qt::Key_Return : Qt::Key_Escape);
    });
}

} // namespace

// Every test gets a new start window with the design bar, the module behind the bar's commands and
// the navigation data, all built in init and deleted in cleanup. Rights are simulated by
// installing login and rights doubles and then calling HideNavBarItemsByRights, which has to come
// before LoadNavigation because the tree lists the visible items. A program restart is played by
// StoreAndRestart, which replaces the window. Modal dialogs are answered by timers queued before
// the call that opens them.
class TestNavBar : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void designBar();
    void rightsHideItemsAndRefuseWindows_data();
    void rightsHideItemsAndRefuseWindows();
    void openDialogOpensTheChosenWindow_data();
    void openDialogOpensTheChosenWindow();
    void doubleClickOpensAGroupOrAWindow();
    void userGroupsAndStoredLayout();
    void resetErasesTheStoredLayout();
    void rightGivenLaterShowsItsGroup();
    void largeAndSmallIcons();
    void rowsFollowTheBarsWidth();
    void picturesSayWhatTheyOpen_data();
    void picturesSayWhatTheyOpen();
    void menusHaveUniqueMnemonics();

private:
    // Stores the bar's layout and starts again: the new design bar with the
    // stored layout read (nullptr when none was read).
    QTreeWidget* StoreAndRestart(QTreeWidget* bar, const std::function<void()>& iBeforeStart = {});

    // Owns the navigation bar, so pointers to the bar and its items become invalid when
    // StoreAndRestart replaces the window.
    TStart_Form* m_form = nullptr;
    TGlobal_NavBar_Form* m_module = nullptr;
    TGlobal_NavigationData_Form* m_data = nullptr;
};

void TestNavBar::init()
{
    TestBase::init();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    m_form = new TStart_Form;
    Start_Form = m_form;
    // The globals point at the new window and its bar before the two modules are constructed, so
    // these never see the bar of an earlier test.
    NavBarControl = m_form->dxNavBar;
    m_module = new TGlobal_NavBar_Form;
    m_data = new TGlobal_NavigationData_Form;
    m_form->resize(900, 1400);
    m_form->show();
    // Row heights and click positions are taken from the laid out bar, which needs a window that
    // is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestNavBar::cleanup()
{
    // The modules go before the window whose bar they work on, the reverse of the order in init.
    delete m_data;
    delete m_module;
    delete m_form;
    Start_Form = nullptr;
    // Objects handed to deleteLater() are destroyed now; otherwise they would live on into the
    // next test's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A stored layout must not reach the next test, which expects the design bar.
    QFile::remove(RegistryFileName());
}

void TestNavBar::designBar()
{
    QTreeWidget* bar = m_form->dxNavBar;
    QCOMPARE(bar->topLevelItemCount(), 11);
    QCOMPARE(NavBarDesignItemNames().size(), 57);
    QCOMPARE(Item(bar, "KT_ContactList")->text(0), QString("Kontaktübersicht"));
    QCOMPARE(Item(bar, "KT_ContactList")->parent()->text(0), QString("Organisation"));
    QCOMPARE(Item(bar, "Global_IBExportImport")->parent()->data(0, NavBarRole::Name).toString(),
             QString("NavBarGroupMODSYS"));
    // Each item names its window as the window's header does, or by the
    // header's last words within its group ("Stammdaten" of "Marketing
    // Stammdaten").
    for (const TWorkingWindow& w : WorkingWindowTable()) {
        // The space before the item's text makes the match begin at a word: "Stammdaten" fits
        // "Marketing Stammdaten", but the tail of a longer word would not pass.
        const QString item = Item(bar, w.Key)->text(0);
        QVERIFY2(w.Caption == item || w.Caption.endsWith(QLatin1Char(' ') + item),
                 qPrintable(w.Key + ": " + item + " / " + w.Caption));
    }
    // A click on an item opens its window.
    QTreeWidgetItem* cards = Item(bar, "AT_Cards");
    // Mouse events of an item view go to its viewport, and visualItemRect gives coordinates in
    // that viewport.
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(cards).center());
    QVERIFY(m_form->GetChildForm());
    QCOMPARE(m_form->GetChildForm()->objectName(), QString("AT_Cards_Form"));
}

void TestNavBar::rightsHideItemsAndRefuseWindows_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("missingFlags");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hiddenGroups");
    // No flag is missing in this row, so the three entries are hidden by the user's name alone.
    // The next row has SYSDBA and expects TI_TimeFix to be shown.
    QTest::newRow("not SYSDBA") << "MEIER" << QStringList()
                                << QStringList{"TI_TimeFix", "SY_Reorganize", "Global_IBExportImport"}
                                << QStringList{"TI_TimeList", "EX_Exchange"} << QStringList();
    // KT_ContactList needs the same flag but stands in the group Organisation, which keeps other
    // entries and so stays; Marketing loses all of its entries and disappears.
    QTest::newRow("without campaigns") << "SYSDBA" << QStringList{"MODKAM"}
                                       << QStringList{"MA_CampaignList", "MA_MasterData", "KT_ContactList"}
                                       << QStringList{"TI_TimeFix", "AD_AddressList"} << QStringList{"Marketing"};
    QTest::newRow("without staff times") << "SYSDBA" << QStringList{"MODSTS"}
                                         << QStringList{"TI_TimeList", "UR_MasterData"}
                                         << QStringList{"TI_TimeEdit", "TI_TimeFix"} << QStringList();
    // The user's name and two missing flags work together here, and each of the two flags empties
    // a group of its own.
    QTest::newRow("without archive and analyses")
        << "MEIER" << QStringList{"MODARC", "MODANA"}
        << QStringList{"DK_DocumentList", "FL_MasterData", "TX_TextList", "AN_Internet", "TI_TimeFix"}
        << QStringList{"FK_InvoiceList", "IN_InternetList"} << QStringList{"Archiv", "Analysen"};
}

void TestNavBar::rightsHideItemsAndRefuseWindows()
{
    QFETCH(QString, user);
    QFETCH(QStringList, missingFlags);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hiddenGroups);
    KcTest::InstallService<KcTest::TestLogin>(nullptr, user);
    // The doubles have to be in place before HideNavBarItemsByRights asks them. InstallService
    // returns the installed double, so its flags can be set directly.
    KcTest::InstallService<KcTest::TestRights>().MissingFlags = missingFlags;
    Services::Navigation().HideNavBarItemsByRights();

    QTreeWidget* bar = m_form->dxNavBar;
    for (const QString& key : hidden) {
        QVERIFY2(Item(bar, key)->isHidden(), qPrintable(key));
        // The window is asked for by its key, past the bar, so hiding the entry alone is not
        // enough: the opening itself has to refuse.
        m_form->OpenNavBarItem(key);
        QVERIFY2(!m_form->GetChildForm(), qPrintable(key));
    }
    for (const QString& key : shown) {
        QVERIFY2(!Item(bar, key)->isHidden(), qPrintable(key));
        m_form->OpenNavBarItem(key);
        // The check for a child window comes first and keeps objectName() from being called on a
        // null pointer.
        QVERIFY2(m_form->GetChildForm() && m_form->GetChildForm()->objectName() == key + "_Form", qPrintable(key));
        // The window is closed again so that the next key cannot pass with a window left from this
        // one.
        m_form->FileCloseClick();
    }
    int hiddenGroupCount = 0;
    for (int g = 0; g < bar->topLevelItemCount(); ++g)
        hiddenGroupCount += bar->topLevelItem(g)->isHidden() ? 1 : 0;
    // Counting all hidden groups catches one that was hidden by mistake, which the check by
    // caption below would not notice.
    QCOMPARE(hiddenGroupCount, hiddenGroups.size());
    for (const QString& caption : hiddenGroups)
        QVERIFY(Group(bar, caption)->isHidden());
}

void TestNavBar::openDialogOpensTheChosenWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("window") << "Karten"
                            << "AT_Cards_Form" << QStringList();
    // A group gives a message and opens nothing, and the dialog stays until it is cancelled.
    QTest::newRow("group") << "Attribute"
                           << "" << QStringList{"Eine Gruppe kann nicht geöffnet werden."};
}

void TestNavBar::openDialogOpensTheChosenWindow()
{
    QFETCH(QString, caption);
    QFETCH(QString, opened);
    QFETCH(QStringList, messages);
    KcTest::InstallService<KcTest::TestLogin>(nullptr, QStringLiteral("SYSDBA"));
    KcTest::InstallService<KcTest::TestRights>().MissingFlags = QStringList{"MODKAM"};
    Services::Navigation().HideNavBarItemsByRights();
    Services::Navigation().LoadNavigation();

    // The tree: every group, the visible items numbered by their position
    // among the group's links (separators count).
    TMemTable* table = m_data->dxMemNavigation;
    // The tester watches the bar's model from here to the end of the test and reports inconsistent
    // signals or indexes.
    QAbstractItemModelTester tester(m_form->dxNavBar->model());
    QHash<double, QString> rows;
    for (table->First(); !table->Eof(); table->Next())
        rows.insert(table->FieldByName("IDENTI")->AsFloat(), table->FieldByName("CustomData")->AsString());
    QCOMPARE(rows.value(200), QString());
    // The numbers are group * 100 + position: 201 is the first link of the second group. A
    // separator takes 202, so the next window has 203.
    QCOMPARE(rows.value(201), QString("AT_MasterData"));
    QVERIFY(!rows.contains(202));
    QCOMPARE(rows.value(203), QString("AT_Cards"));
    QVERIFY(rows.contains(300)); // the hidden campaign group stays as an empty group
    // The entries of the hidden group are left out of the tree, so its number 300 has no 301 after
    // it.
    QVERIFY(!rows.contains(301));
    QCOMPARE(table->FieldByName("Caption")->DisplayLabel, QString("Struktur"));

    KcTest::BoxAnswerer boxes;
    // Queued before the action is triggered, because trigger() does not return until the dialog is
    // closed.
    QTimer::singleShot(0, [caption, opened] {
        QVERIFY(Global_Navigation_Form);
        QTreeWidget* tree = Global_Navigation_Form->TreeList;
        // Windows lie below their groups, so the search has to go through all levels.
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->setCurrentItem(found.first());
        QTest::keyClick(tree, Qt::Key_Return);
        // After the refusal of a group the dialog is still open, and without Escape trigger()
        // would never return. If a window was chosen, Return has closed the dialog already.
        if (opened.isEmpty() && Global_Navigation_Form)
            QTest::keyClick(Global_Navigation_Form->TreeList, Qt::Key_Escape);
    });
    m_form->FileOpen->trigger();
    QCOMPARE(LastDialogResult, opened.isEmpty() ? DialogResult::Cancelled : DialogResult::OK);
    QCOMPARE(m_form->GetChildForm() ? m_form->GetChildForm()->objectName() : QString(), opened);
    QCOMPARE(boxes.Texts, messages);
}

// A double click on a group opens or closes it (no message, the dialog
// stays); on a window it opens the window.
void TestNavBar::doubleClickOpensAGroupOrAWindow()
{
    KcTest::InstallService<KcTest::TestLogin>(nullptr, QStringLiteral("SYSDBA"));
    Services::Navigation().HideNavBarItemsByRights();
    Services::Navigation().LoadNavigation();
    KcTest::BoxAnswerer boxes;
    QList<bool> groupExpanded;
    bool stillOpen = false;
    // Capturing by reference is possible because trigger() below blocks until the dialog is
    // closed, so the local variables outlive the call.
    QTimer::singleShot(0, [&] {
        QTreeWidget* tree = Global_Navigation_Form->TreeList;
        QTreeWidgetItem* group = tree->findItems("Attribute", Qt::MatchExactly).value(0);
        if (!group) {
            // A missing entry closes the dialog, so the test fails in the comparisons below
            // instead of hanging in trigger().
            Global_Navigation_Form->reject();
            return;
        }
        groupExpanded << group->isExpanded();
        for (int i = 0; i < 2; ++i) {
            // Emitting the signal does not run the tree's own mouse handling, so a change of the
            // group can only come from the program's handler.
            emit tree->itemDoubleClicked(group, 0);
            groupExpanded << group->isExpanded();
        }
        stillOpen = Global_Navigation_Form && Global_Navigation_Form->isVisible();
        QTreeWidgetItem* window = tree->findItems("Karten", Qt::MatchExactly | Qt::MatchRecursive).value(0);
        if (!window) {
            Global_Navigation_Form->reject();
            return;
        }
        tree->setCurrentItem(window);
        emit tree->itemDoubleClicked(window, 0);
    });
    m_form->FileOpen->trigger();
    // The group starts open, the first double click closes it and the second opens it again.
    QCOMPARE(groupExpanded, (QList<bool>{true, false, true}));
    QVERIFY(stillOpen);
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(m_form->GetChildForm() ? m_form->GetChildForm()->objectName() : QString(), QString("AT_Cards_Form"));
}

void TestNavBar::userGroupsAndStoredLayout()
{
    QTreeWidget* bar = m_form->dxNavBar;
    const int designGroups = bar->topLevelItemCount();
    // The answers are used in order: No for the first request to delete the group Artikel, Yes for
    // the second.
    KcTest::BoxAnswerer boxes({QMessageBox::No, QMessageBox::Yes});

    // An empty name or a cancelled dialog adds nothing.
    AnswerGroupDialog("", true);
    m_module->PopupNavBarNewClick();
    AnswerGroupDialog("Meine", false);
    m_module->PopupNavBarNewClick();
    QCOMPARE(bar->topLevelItemCount(), designGroups);

    // The bar is switched to small icons first, because a new group has to take over the size that
    // is in force.
    m_module->PopupNavBarSmallClick();
    AnswerGroupDialog("Meine", true);
    m_module->Command("ViewNavBarAdd");
    QCOMPARE(bar->topLevelItemCount(), designGroups + 1);
    QTreeWidgetItem* mine = bar->topLevelItem(designGroups);
    QCOMPARE(mine->text(0), QString("Meine"));
    // The tag of 1 is what the test expects on a group made by the user, here and again after the
    // restart.
    QCOMPARE(mine->data(0, NavBarRole::Tag).toInt(), 1);
    QVERIFY(mine->data(0, NavBarRole::SmallImages).toBool());

    bar->setCurrentItem(mine);
    AnswerGroupDialog("Eigene", true);
    m_module->PopupNavBarEditClick();
    QCOMPARE(mine->text(0), QString("Eigene"));
    AnswerGroupDialog("", true);
    m_module->PopupNavBarEditClick();
    // An empty name is refused when renaming, too, and the group keeps its caption.
    QCOMPARE(mine->text(0), QString("Eigene"));
    // The user moves an item into the group.
    QTreeWidgetItem* addresses = Item(bar, "AD_AddressList");
    // An item has one parent at a time, so it is taken out of its old group before the new one
    // gets it; taking it also keeps it from being deleted.
    mine->addChild(addresses->parent()->takeChild(addresses->parent()->indexOfChild(addresses)));

    // A design group is only hidden; "No" keeps it.
    bar->setCurrentItem(Group(bar, "Artikel"));
    m_module->PopupNavBarDeleteClick();
    QVERIFY(!Group(bar, "Artikel")->isHidden());
    m_module->PopupNavBarDeleteClick();
    QVERIFY(Group(bar, "Artikel")->isHidden());
    QCOMPARE(boxes.Titles, QStringList({"Bestätigung", "Bestätigung"}));
    QCOMPARE(boxes.Texts, QStringList({"Wirklich löschen?", "Wirklich löschen?"}));

    // A second user group without links: deleted when it is asked to go and
    // dropped as empty at start-up.
    AnswerGroupDialog("Leer", true);
    m_module->PopupNavBarNewClick();
    QVERIFY(Group(bar, "Leer"));

    // The next start: a design bar gets the stored layout.
    bar = StoreAndRestart(bar);
    QVERIFY(bar);
    // Both user groups come back, the empty one included. It goes only with the call of
    // NavBarDropEmptyGroups below.
    QCOMPARE(bar->topLevelItemCount(), designGroups + 2);
    mine = Group(bar, "Eigene");
    QVERIFY(mine);
    QCOMPARE(bar->indexOfTopLevelItem(mine), designGroups);
    QCOMPARE(mine->data(0, NavBarRole::Tag).toInt(), 1);
    QVERIFY(mine->data(0, NavBarRole::SmallImages).toBool());
    QCOMPARE(Item(bar, "AD_AddressList")->parent(), mine);
    QVERIFY(Group(bar, "Artikel")->isHidden());
    TGlobal_NavBar_Form::NavBarDropEmptyGroups();
    QVERIFY(!Group(bar, "Leer"));
    QVERIFY(!mine->isHidden());

    // Deleting a user group removes it.
    bar->setCurrentItem(mine);
    m_module->PopupNavBarDeleteClick();
    QVERIFY(!Group(bar, "Eigene"));
    // Both user groups are gone now, while the hidden design group Artikel still counts.
    QCOMPARE(bar->topLevelItemCount(), designGroups);
}

QTreeWidget* TestNavBar::StoreAndRestart(QTreeWidget* bar, const std::function<void()>& iBeforeStart)
{
    {
        // The inner block closes and releases the settings before the new window is built and the
        // layout is read from them.
        auto reg = OpenRegistry();
        WriteNavBarLayout(*reg, bar);
        CloseRegistry(*reg);
    }
    // Runs between storing and the new start, so a caller can change conditions such as the rights
    // as if that had happened while the program was closed.
    if (iBeforeStart)
        iBeforeStart();
    delete m_form;
    m_form = new TStart_Form;
    Start_Form = m_form;
    // The global and the local pointer are both moved to the new bar, as the old one went with the
    // old window.
    NavBarControl = bar = m_form->dxNavBar;
    auto reg = OpenRegistry();
    return ReadNavBarLayout(*reg, bar) ? bar : nullptr;
}

// A layout stored while the user lacked a module keeps its group and links
// hidden for that reason only: once the right is given, they show.
void TestNavBar::rightGivenLaterShowsItsGroup()
{
    KcTest::InstallService<KcTest::TestLogin>(nullptr, QStringLiteral("SYSDBA"));
    KcTest::InstallService<KcTest::TestRights>().MissingFlags = QStringList{"MODKAM"};
    Services::Navigation().HideNavBarItemsByRights();
    QTreeWidget* bar = m_form->dxNavBar;
    QVERIFY(Group(bar, "Marketing")->isHidden());
    // Group and item are hidden at the moment the layout is stored, so the stored state was taken
    // with the right missing.
    QVERIFY(Item(bar, "MA_CampaignList")->isHidden());
    // The next start, with the right.
    bar = StoreAndRestart(bar, [] { KcTest::InstallService<KcTest::TestRights>().MissingFlags = QStringList(); });
    QVERIFY(bar);
    // The rights are applied again after the layout was read, as at a real start; this call has to
    // lift the hiding that the missing right had caused.
    Services::Navigation().HideNavBarItemsByRights();
    QVERIFY(!Group(bar, "Marketing")->isHidden());
    QVERIFY(!Item(bar, "MA_CampaignList")->isHidden());
}

void TestNavBar::resetErasesTheStoredLayout()
{
    {
        auto reg = OpenRegistry();
        WriteNavBarLayout(*reg, m_form->dxNavBar);
        CloseRegistry(*reg);
    }
    // Only the first question is answered with No. The second reset is expected to go through,
    // which makes three texts in all: the question twice and then the note about the next start.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    m_module->PopupNavBarResetClick();
    QVERIFY(SaveNavBarLayout);
    m_module->Command("ViewNavBarReset");
    QVERIFY(!SaveNavBarLayout);
    auto reg = OpenRegistry();
    // Reading reports false because no stored layout is left.
    QVERIFY(!ReadNavBarLayout(*reg, m_form->dxNavBar));
    QCOMPARE(boxes.Texts.size(), 3);
    QCOMPARE(boxes.Texts.at(0), QString("Wirklich zurücksetzen?"));
    QCOMPARE(boxes.Texts.at(2),
             QString("Hinweis:\r\nDie Änderungen werden erst beim nächsten Start der Anwendung wirksam."));
}

void TestNavBar::largeAndSmallIcons()
{
    QTreeWidget* bar = m_form->dxNavBar;
    QTreeWidgetItem* item = Item(bar, "AD_AddressList");
    const int large = bar->visualItemRect(item).height();
    // The large icons are 32 pixels high, so a row cannot be lower; with small icons it has to
    // fall below that.
    QVERIFY(large >= 32);
    m_form->ViewNavBarSmall->trigger();
    for (int g = 0; g < bar->topLevelItemCount(); ++g)
        QVERIFY(bar->topLevelItem(g)->data(0, NavBarRole::SmallImages).toBool());
    QVERIFY(bar->visualItemRect(item).height() < 32);
    m_form->ViewNavBarLarge->trigger();
    // Switching back must give exactly the first height, so no row may keep a size from the small
    // icons.
    QCOMPARE(bar->visualItemRect(item).height(), large);
}

// A caption wraps at the bar's width as it is now: a caption that fits on
// one line takes the room of one line, and a long one the room of the lines
// it needs at this width, also after the bar was made wider or narrower.
void TestNavBar::rowsFollowTheBarsWidth()
{
    QTreeWidget* bar = m_form->dxNavBar;
    QTreeWidgetItem* word = Item(bar, "AN_Internet");
    QTreeWidgetItem* shortCaption = Item(bar, "AN_ProjectState");
    QTreeWidgetItem* longCaption = Item(bar, "AN_InvoiceMonth");
    // The width of the text on one line plus 60 pixels for whatever else the row needs beside it,
    // such as the icon.
    const int wide = bar->fontMetrics().horizontalAdvance(longCaption->text(0)) + 60;
    // The narrow width comes twice, so the rows are checked after widening and also after
    // narrowing again.
    for (const int width : {140, wide, 140}) {
        bar->setFixedWidth(width);
        // Gives the event loop time to lay the bar out at the new width before heights are read.
        QTest::qWait(20);
        bar->scrollToItem(longCaption);
        // The caption is a single word, which leaves nothing to wrap, so its row height serves as
        // the measure for one line.
        const int line = bar->visualItemRect(word).height();
        QCOMPARE(bar->visualItemRect(shortCaption).height(), line);
        if (width == wide)
            QCOMPARE(bar->visualItemRect(longCaption).height(), line);
        else
            QVERIFY(bar->visualItemRect(longCaption).height() > line);
    }
}

void TestNavBar::picturesSayWhatTheyOpen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("picture");
    QTest::newRow("addresses") << "NavBarItemAD_AddressList" << "x-office-address-book";
    QTest::newRow("calendar") << "NavBarItemCL_DateList" << "view-calendar";
    QTest::newRow("e-mail") << "NavBarItemEM_MailList" << "mail-message";
    QTest::newRow("users") << "NavBarItemGlobal_User" << "system-users";
    QTest::newRow("tool bar: quit") << "FileQuit" << "application-exit";
    QTest::newRow("tool bar: settings") << "ExtrasSetup" << "configure";
}

void TestNavBar::picturesSayWhatTheyOpen()
{
    QFETCH(QString, entry);
    QFETCH(QString, picture);
    QIcon icon;
    // The name is looked for in the bar first and then among the window's actions. If neither has
    // it, the icon stays empty and the comparison below fails.
    if (QTreeWidgetItem* item = Entry(m_form->dxNavBar, entry))
        icon = item->icon(0);
    else if (auto* action = m_form->findChild<QAction*>(entry)) {
        QVERIFY(m_form->BarFunctions->actions().contains(action));
        icon = action->icon();
    }
    // the program's own picture at both sizes, whatever the desktop's theme
    for (const int size : {16, 32}) {
        const QImage shipped(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(picture));
        // A missing resource gives a null image, and an empty icon would compare equal to it, so
        // the picture is checked first.
        QVERIFY2(!shipped.isNull(), qPrintable(picture));
        // Both through a pixmap: its premultiplied storage rounds the colours
        // of half-transparent pixels, and how depends on the processor.
        QCOMPARE(icon.pixmap(size, size).toImage(), QPixmap::fromImage(shipped).toImage());
    }
}

void TestNavBar::menusHaveUniqueMnemonics()
{
    // every item of the fixed menus has its own Alt letter within its menu
    const auto check = [](const QList<QAction*>& actions, const QString& where) {
        // The set is new for each call, so a letter may be used again in another menu.
        QSet<QChar> letters;
        for (QAction* a : actions) {
            if (a->isSeparator() || a->objectName() == QLatin1String("HelpKelmar"))
                continue; // the maker's web address is shown as it is written
            const QString text = a->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            // The second condition rules out an ampersand at the very end, where at(at + 1) would
            // run past the text.
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(where + ": " + text));
            // Alt shortcuts take no notice of case, so "&Neu" and "i&n" would clash.
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(where + ": " + text));
            letters.insert(letter);
        }
    };
    // The titles in the menu bar share one set of letters like the entries of a menu, so they go
    // through the same check.
    check(m_form->menuBar()->actions(), QStringLiteral("menu bar"));
    for (QMenu* menu : {m_form->MenuFile, m_form->MenuView, m_form->MenuNavBarEdit, m_form->MenuExtras,
                        m_form->MenuHelp})
        check(menu->actions(), menu->objectName());
}

KC_TEST_MAIN(TestNavBar)
#include "tst_navbar.moc"

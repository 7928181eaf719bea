// The main window as the host of the one working window, its status bar of
// mail composers, the mail timer, the menu of other programs and the dialog
// result protocol.
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/app/OtherApplications.h"
#include "core/app/Start.h"
#include "core/services/MailService.h"
#include "core/services/NavigationService.h"
#include "core/services/Services.h"
#include "core/services/UserEditorService.h"
#include "core/app/WorkingWindows.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBError.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// A working window that may refuse to close.
class TTestWindow : public TForm {
public:
    // The caption is what the tests later look for in LabelHeader. Size and the maximized flag are
    // set before the main window receives the form, so embedding can take both into account.
    TTestWindow(const QString& caption, QSize size, bool maximized)
    {
        SetCaption(caption);
        resize(size);
        SetMaximized(maximized);
    }
    // Refuse is read at each close query rather than fixed at construction, so a test can make the
    // same window stubborn first and compliant later.
    void FormCloseQuery(bool& canClose) override { canClose = !Refuse; }
    bool Refuse = false;
};

// Counts the direct children only: a TForm nested deeper inside another form is not seen.
// qobject_cast gives null for children that are no forms, and these add 0.
int FormsIn(QWidget* panel)
{
    int n = 0;
    for (QObject* child : panel->children())
        n += qobject_cast<TForm*>(child) ? 1 : 0;
    return n;
}
}

// Each test works on a new main window that init() builds and shows and cleanup() deletes. Tests
// put their own working windows behind a key with RegisterWorkingWindow() and their own services
// in place with Services::Install(), then drive the window through OpenNavBarItem() or its actions
// and read back the panel, the header and the status bar.
class TestMainWindow : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingAKeyReplacesTheWorkingWindow();
    void aRefusingWindowStaysAndTheNewOneIsEmbeddedAfterTwoSeconds();
    void embeddedWindowIsCentredClippedOrFills_data();
    void embeddedWindowIsCentredClippedOrFills();
    void unknownKeysOpenNothing();
    void windowsTheUserMayNotOpenStayClosed();
    void globalUserDependsOnTheUser_data();
    void globalUserDependsOnTheUser();
    void composerPanelWidth_data();
    void composerPanelWidth();
    void statusBarListsTheComposers();
    void mailTimerRunsOnlyWhenMailsAreDeletedAfterLoading_data();
    void mailTimerRunsOnlyWhenMailsAreDeletedAfterLoading();
    void otherProgramsNeedACommand();
    void aWindowThatFailsToOpenSaysWhy();
    void dialogResult_data();
    void dialogResult();
    void actionsUnderAModalDialogAreRefused_data();
    void actionsUnderAModalDialogAreRefused();

private:
    // Owned by the test. After init() the global Start_Form points to the same object, so it must
    // not be deleted through both.
    TStart_Form* m_form = nullptr;
};

void TestMainWindow::init()
{
    TestBase::init();
    m_form = new TStart_Form;
    Start_Form = m_form;
    // The size matters to the geometry rows: in a window of 1000 by 700 a form of 5000 by 3000
    // cannot fit the panel and has to be clipped.
    m_form->resize(1000, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestMainWindow::cleanup()
{
    // Replaces the factory of every key in the table with nullptr, so that none registered by a
    // test outlives it. One of them captures a local variable by reference, which no longer exists
    // once its test has returned.
    for (const TWorkingWindow& w : WorkingWindowTable())
        RegisterWorkingWindow(w.Key, nullptr);
    delete m_form;
    m_form = nullptr;
}

void TestMainWindow::openingAKeyReplacesTheWorkingWindow()
{
    m_form->OpenNavBarItem("AD_AddressList");
    // A QPointer becomes null when its object is deleted, which is how the later check sees that
    // the window is really gone and not merely hidden.
    QPointer<TForm> first = m_form->GetChildForm();
    QVERIFY(first);
    QCOMPARE(first->objectName(), QString("AD_AddressList_Form"));
    QCOMPARE(m_form->LabelHeader->text(), QString("Adressen"));
    QVERIFY(first->isVisible());

    // The same key again: nothing is closed, re-created or re-captioned.
    m_form->LabelHeader->setText("unverändert");
    m_form->OpenNavBarItem("AD_AddressList");
    // Gives anything the second call may have queued the chance to run before the window and the
    // header are compared.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->GetChildForm(), first.data());
    QCOMPARE(m_form->LabelHeader->text(), QString("unverändert"));

    // Another key closes the current window first.
    m_form->OpenNavBarItem("TD_ToDoList");
    // The test runs no event loop of its own in between, so the old form must already be deleted
    // when OpenNavBarItem() returns.
    QVERIFY(!first);
    QCOMPARE(FormsIn(m_form->PanelData), 1);
    QCOMPARE(m_form->GetChildForm()->objectName(), QString("TD_ToDoList_Form"));
    QCOMPARE(m_form->LabelHeader->text(), QString("Aufgaben"));

    // Closing the window brings back the standard header.
    m_form->FileClose->trigger();
    QVERIFY(!m_form->GetChildForm());
    QCOMPARE(m_form->LabelHeader->text(), QString("kelmar_cm"));
}

void TestMainWindow::aWindowThatFailsToOpenSaysWhy()
{
    // The factory throws instead of returning a form. The return type has to be spelled out,
    // because a body without a return statement would be deduced as void.
    RegisterWorkingWindow("KT_ContactList", []() -> TForm* {
        throw EIBError(QStringLiteral("Table unknown T_XY"), -204);
    });
    KcTest::BoxAnswerer boxes;
    m_form->OpenNavBarItem("KT_ContactList");
    QVERIFY(!m_form->GetChildForm());
    // Exactly one box may appear. It has to carry both the fixed introduction and the text of the
    // exception, here recognised by the table name.
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY(boxes.Texts[0].startsWith(QStringLiteral("Das Fenster konnte nicht geöffnet werden:")));
    QVERIFY(boxes.Texts[0].contains(QStringLiteral("T_XY")));
}

void TestMainWindow::aRefusingWindowStaysAndTheNewOneIsEmbeddedAfterTwoSeconds()
{
    QPointer<TTestWindow> stubborn;
    // The lambda captures the pointer by reference, so the test gets hold of the very form that
    // the main window asked for. Refuse is set before the form is handed over, hence no close
    // query can find it still willing.
    RegisterWorkingWindow("ME_MemoList", [&stubborn] {
        stubborn = new TTestWindow("Notizen", QSize(300, 200), true);
        stubborn->Refuse = true;
        return stubborn.data();
    });
    m_form->OpenNavBarItem("ME_MemoList");
    QVERIFY(stubborn);
    QElapsedTimer clock;
    clock.start();
    m_form->OpenNavBarItem("AD_AddressList");
    // OpenNavBarItem() blocks while it waits for the old window. The bound lies 100 ms below the
    // two seconds to leave room for timer tolerance: a wait of 1950 ms still passes.
    QVERIFY(clock.elapsed() >= 1900);
    QVERIFY(stubborn);
    QCOMPARE(FormsIn(m_form->PanelData), 2);
    QCOMPARE(m_form->GetChildForm(), stubborn.data()); // the first one in the panel
    // The header already names the new window although GetChildForm() still answers with the old
    // one, so the two may disagree in this state.
    QCOMPARE(m_form->LabelHeader->text(), QString("Adressen"));
    // From here on the window agrees to close, so nothing during cleanup() can run into its
    // refusal.
    stubborn->Refuse = false;
}

void TestMainWindow::embeddedWindowIsCentredClippedOrFills_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximized");
    // The odd size makes the rounding count: in a panel 800 wide the left edge is (800 - 201) / 2
    // = 299, by integer division.
    QTest::newRow("small is centred") << QSize(201, 101) << false;
    // Both offsets would be negative, for a panel 800 wide (800 - 5000) / 2 = -2100, and are
    // raised to 0. The form then starts at the corner and takes the panel's size.
    QTest::newRow("large is clipped") << QSize(5000, 3000) << false;
    // Each direction is handled for itself. In a panel of 800 by 600 the form lies at x 0 with
    // width 800, but at y (600 - 100) / 2 = 250 with its own height of 100.
    QTest::newRow("wide is clipped in width only") << QSize(5000, 100) << false;
    // The form is small enough to be centred, so only the maximized flag can make it fill the
    // panel.
    QTest::newRow("maximized fills") << QSize(200, 100) << true;
}

void TestMainWindow::embeddedWindowIsCentredClippedOrFills()
{
    QFETCH(QSize, size);
    QFETCH(bool, maximized);
    // Captures by value, so the factory holds its own copies of the size and the flag.
    RegisterWorkingWindow("AT_Cards", [=] { return new TTestWindow("Karten", size, maximized); });
    m_form->OpenNavBarItem("AT_Cards");
    QCoreApplication::processEvents();
    TForm* form = m_form->GetChildForm();
    QVERIFY(form);
    // Measured after the window has opened and the events are processed, so that the expected
    // rectangle rests on the panel's final size.
    const QSize panel = m_form->PanelData->size();
    QRect expected;
    if (maximized) {
        expected = QRect(QPoint(0, 0), panel);
    } else {
        const QSize clipped = size.boundedTo(panel);
        expected = QRect(qMax(0, (panel.width() - size.width()) / 2), qMax(0, (panel.height() - size.height()) / 2),
                         clipped.width(), clipped.height());
    }
    QCOMPARE(form->geometry(), expected);
    QVERIFY(form->isVisible());
    // The header names the window, also one in the middle of the panel.
    QCOMPARE(m_form->LabelHeader->text(), QString("Karten"));
}

void TestMainWindow::unknownKeysOpenNothing()
{
    m_form->OpenNavBarItem("AD_AddressList");
    TForm* current = m_form->GetChildForm();
    // The second key differs from a valid one only in its case, so the lookup must be
    // case-sensitive. The empty key must neither open a window nor close the current one.
    for (const char* key : {"XX_Unknown", "ad_addresslist", ""}) {
        m_form->OpenNavBarItem(key);
        QCOMPARE(m_form->GetChildForm(), current);
        QCOMPARE(FormsIn(m_form->PanelData), 1);
        QCOMPARE(m_form->LabelHeader->text(), QString("Adressen"));
    }
}

void TestMainWindow::windowsTheUserMayNotOpenStayClosed()
{
    struct NoProjects : CoreNavigation {
        // Refuses this single key; whatever else the service does is inherited from
        // CoreNavigation.
        bool MayOpenWindow(const QString& key) override { return key != QLatin1String("PJ_ProjectList"); }
    };
    Services::Install(std::make_unique<NoProjects>());
    // A permitted window is opened first, because the refusal has to come before the current
    // window is closed: it must survive together with its header.
    m_form->OpenNavBarItem("AD_AddressList");
    TForm* current = m_form->GetChildForm();
    m_form->OpenNavBarItem("PJ_ProjectList");
    QCOMPARE(m_form->GetChildForm(), current);
    QCOMPARE(m_form->LabelHeader->text(), QString("Adressen"));
    // A refusal leaves nothing behind that blocks the next permitted key.
    m_form->OpenNavBarItem("TD_ToDoList");
    QCOMPARE(m_form->GetChildForm()->objectName(), QString("TD_ToDoList_Form"));
}

void TestMainWindow::globalUserDependsOnTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("embedded");
    QTest::newRow("SYSDBA") << "SYSDBA" << true;
    QTest::newRow("other user") << "MAIER" << false;
}

void TestMainWindow::globalUserDependsOnTheUser()
{
    QFETCH(QString, user);
    QFETCH(bool, embedded);
    QStringList dialogFor;
    // Writes into the test's own list by reference, since the object itself is handed over to
    // Services.
    struct UserEditor : UserEditorService {
        explicit UserEditor(QStringList& dialogFor) : DialogFor(dialogFor) {}
        void ShowUserEdit(const QString& u) override { DialogFor << u; }
        QStringList& DialogFor;
    };
    KcTest::InstallService<KcTest::TestLogin>(nullptr, user);
    Services::Install(std::make_unique<UserEditor>(dialogFor));
    // Gives the second user a window that must stay: for MAIER the key Global_User opens the user
    // dialog and leaves the address list embedded, while for SYSDBA it replaces the list and no
    // dialog is asked for.
    m_form->OpenNavBarItem("AD_AddressList");
    m_form->OpenNavBarItem("Global_User");
    QCOMPARE(m_form->GetChildForm()->objectName(), embedded ? QString("Global_User_Form") : QString("AD_AddressList_Form"));
    QCOMPARE(dialogFor, embedded ? QStringList() : QStringList{user});
}

void TestMainWindow::composerPanelWidth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    // The room left beside panel 0 is divided evenly: (1000 - 128) / 5 = 174.4, cut to 174.
    QTest::newRow("five share the room") << 5 << 174;
    // 872 / 10 would give 87, which is below the minimum. Ten panels of 100 then need more than
    // the 872 there are.
    QTest::newRow("ten are raised to 100") << 10 << 100;
    // 872 / 2 would give 436, which is above the maximum, so part of the bar stays empty.
    QTest::newRow("two are capped at 250") << 2 << 250;
}

void TestMainWindow::composerPanelWidth()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QCOMPARE(TStart_Form::ComposerPanelWidth(1000, 128, count), width);
}

void TestMainWindow::statusBarListsTheComposers()
{
    // Owns the forms; the list beside it only holds plain pointers to them.
    std::vector<std::unique_ptr<TForm>> owned;
    QList<TForm*> composers;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(std::make_unique<TForm>());
        owned.back()->SetCaption(QString("Mail %1").arg(i));
        composers << owned.back().get();
    }
    composers[2]->Tag = -1; // kept out of the status bar
    struct Composers : MailStandIn {
        explicit Composers(const QList<TForm*>& list) : List(list) {}
        QList<TForm*> MailComposers() override { return List; }
        // A reference, not a copy: when the test clears its list further down, the installed
        // service reports no composers without being installed again.
        const QList<TForm*>& List;
    };
    Services::Install(std::make_unique<Composers>(composers));
    // Panel 0 follows the navigation bar's width.
    QCOMPARE(m_form->StatusPanelWidth(0), m_form->PanelNavBar->width() - 2);

    m_form->UpdateStatusBar();
    // Panel 0, the five composers that are left of six, and a closing panel at the end.
    QCOMPARE(m_form->StatusPanelCount(), 1 + 5 + 1);
    const int width = TStart_Form::ComposerPanelWidth(m_form->StatusBar->width(), m_form->StatusPanelWidth(0), 5);
    QCOMPARE(m_form->StatusPanelText(1), QString("Mail 0"));
    // The composer with Tag -1 leaves no gap. Panels 1 and 2 show Mail 0 and Mail 1, and panel 3
    // goes on with Mail 3, which here has the same number only because panel 0 shifts the count by
    // one.
    QCOMPARE(m_form->StatusPanelText(3), QString("Mail 3"));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(m_form->StatusPanelWidth(i), width);
    QCOMPARE(m_form->StatusPanelWidth(6), 10);

    composers[3]->SetCaption("Angebot");
    m_form->UpdateStatusBar(composers[3]);
    QCOMPARE(m_form->StatusPanelText(3), QString("Angebot"));
    // A subject is shown as it is: its "&" makes no shortcut.
    composers[4]->SetCaption("Preise & Angebote");
    // The first pass updates the one composer, the second the whole bar; both ways have to treat
    // the ampersand alike. A Qt button would otherwise turn "&" in its text into a shortcut.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            m_form->UpdateStatusBar(composers[4]);
        else
            m_form->UpdateStatusBar();
        QCOMPARE(m_form->StatusPanelText(4), QString("Preise & Angebote"));
        for (const QToolButton* panel : m_form->StatusBar->findChildren<QToolButton*>())
            QVERIFY(panel->shortcut().isEmpty());
    }

    composers.clear();
    m_form->UpdateStatusBar();
    // Without composers just panel 0 and the closing panel remain.
    QCOMPARE(m_form->StatusPanelCount(), 2);

    // After a tenant change panel 0 grows to show the tenant's whole name,
    // and goes back to the navigation bar's width for a short one.
    const QString tenant = " Mandant: Müller Haustechnik und Gebäudeautomation GmbH & Co. KG";
    m_form->SetStatusPanelText(0, tenant);
    // Only a lower bound, as the panel may add margins around the text.
    QVERIFY(m_form->StatusPanelWidth(0) >= m_form->StatusBar->fontMetrics().horizontalAdvance(tenant));
    m_form->SetStatusPanelText(0, " Mandant: A");
    QCOMPARE(m_form->StatusPanelWidth(0), m_form->PanelNavBar->width() - 2);
}

void TestMainWindow::mailTimerRunsOnlyWhenMailsAreDeletedAfterLoading_data()
{
    QTest::addColumn<bool>("deleteAfterLoad");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestMainWindow::mailTimerRunsOnlyWhenMailsAreDeletedAfterLoading()
{
    QFETCH(bool, deleteAfterLoad);
    // Set after init() has built the window, so the setting has to take effect on a form that
    // already exists.
    SettingMailDeleteAfterLoad = deleteAfterLoad;
    // A reference to the counter inside the installed service, so it shows the runs that happen
    // while the test waits.
    const int& runs = KcTest::InstallService<KcTest::TestMail>().Runs;
    // At 5 ms the 100 ms wait leaves room for about twenty ticks, so the "on" row needs only one
    // of them to get through. The timer is started in both rows, and in the "off" row not a single
    // run may be counted.
    m_form->TimerMail->setInterval(5);
    m_form->TimerMail->start();
    QTest::qWait(100);
    m_form->TimerMail->stop();
    QCOMPARE(runs > 0, deleteAfterLoad);
}

void TestMainWindow::otherProgramsNeedACommand()
{
    OtherApplications.fill(TOtherApplication());
    // A command of nothing but blanks counts as none, even with a name and parameters beside it,
    // so the menu stays hidden.
    OtherApplications[0] = {"Editor", "  ", "-n"};
    UpdateOtherApplicationMenu();
    QVERIFY(!m_form->MenuOtherApplication->menuAction()->isVisible());

    // Without a name the entry is labelled with its command, trimmed to "gedit". The next entry
    // has a name, which is trimmed and wins over its command.
    OtherApplications[3] = {"", " gedit ", ""};
    OtherApplications[7] = {" Rechner ", "kcalc", "-x"};
    UpdateOtherApplicationMenu();
    QVERIFY(m_form->MenuOtherApplication->menuAction()->isVisible());
    m_form->MenuOtherApplicationListGetData();
    QStringList texts;
    QList<int> numbers;
    for (QAction* a : m_form->MenuOtherApplication->actions()) {
        texts << a->text();
        numbers << a->data().toInt();
    }
    QCOMPARE(texts, QStringList({"gedit", "Rechner"}));
    // An entry's number is its index in the array plus one, so index 3 gives 4 and index 7 gives
    // 8. It does not depend on the position in the menu, where the two come first and second.
    QCOMPARE(numbers, QList<int>({4, 8}));
    // The array is global, so it is emptied again for whatever runs next.
    OtherApplications.fill(TOtherApplication());
}

void TestMainWindow::dialogResult_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::newRow("close button") << false << 1;
    QTest::newRow("OK") << true << 0;
}

void TestMainWindow::dialogResult()
{
    QFETCH(bool, ok);
    QFETCH(int, result);
    // Starts from the value that means OK, so that the 1 found after construction can only come
    // from TDialogForm itself. A dialog closed in any way other than ModalOK() thus keeps the 1.
    LastDialogResult = 0;
    TDialogForm dialog;
    QCOMPARE(LastDialogResult, 1);
    auto* okButton = new QPushButton("OK", &dialog);
    connect(okButton, &QPushButton::clicked, &dialog, &TDialogForm::ModalOK);
    // exec() blocks, so the click or the close is queued beforehand and runs as soon as the
    // dialog's own loop turns.
    QTimer::singleShot(0, &dialog, [&] {
        if (ok)
            QTest::mouseClick(okButton, Qt::LeftButton);
        else
            dialog.close();
    });
    dialog.exec();
    QCOMPARE(LastDialogResult, result);
}

void TestMainWindow::actionsUnderAModalDialogAreRefused_data()
{
    QTest::addColumn<QString>("action");
    // The value is the object name by which findChild() looks up the action; the row name is only
    // a label.
    QTest::newRow("Schliessen") << "FileClose";
    QTest::newRow("Beenden") << "FileQuit";
    QTest::newRow("Mandant wechseln") << "ExtrasChangeMANDAT";
    QTest::newRow("Einstellungen") << "ExtrasSetup";
}

// A screen reader presses the tool bar's buttons through the accessibility
// interface, which a modal dialog does not block. While the working window
// runs a dialog of its own (as the synchronisation window runs the address
// import), no button of the main window may close or replace it: the dialog
// would be freed under its running loop.
void TestMainWindow::actionsUnderAModalDialogAreRefused()
{
    QFETCH(QString, action);
    RegisterWorkingWindow("AD_AddressList", [] { return new TTestWindow("Adressen", QSize(300, 200), true); });
    RegisterWorkingWindow("FM_Setup", [] { return new TTestWindow("Einstellungen", QSize(300, 200), true); });
    m_form->OpenNavBarItem("AD_AddressList");
    QPointer<TForm> window = m_form->GetChildForm();
    QVERIFY(window);
    auto* pressed = m_form->findChild<QAction*>(action);
    QVERIFY(pressed);
    // The button that the tool bar made for the action; it is null if the action is not on that
    // bar, which the next check catches.
    QWidget* button = m_form->BarFunctions->widgetForAction(pressed);
    QVERIFY(button);
    KcTest::BoxAnswerer boxes;

    {
        QDialog dialog(window); // on the stack, with the working window as parent
        // Counts the triggers, so the test cannot pass merely because the press never arrived.
        QSignalSpy triggered(pressed, &QAction::triggered);
        // A failing check inside the lambda leaves only the lambda. The flag tells the outer
        // function whether all its checks were reached.
        bool ran = false;
        bool stillModal = false;
        QTimer::singleShot(0, &dialog, [&] {
            const auto end = qScopeGuard([&dialog] { dialog.reject(); }); // also when a check fails
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press lands (at once or as an animated click) and is handled.
            QTRY_COMPARE(triggered.count(), 1);
            QCoreApplication::processEvents();
            // A window closed with deleteLater() could otherwise outlive the nested loop and look
            // untouched. Delivering the deferred deletions now makes such a deletion happen while
            // the dialog is still running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ran = true;
            stillModal = QApplication::activeModalWidget() == &dialog;
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(ran);
        QVERIFY(stillModal);
    }
    // The window must still exist, still be embedded, and no quit may have begun. The action is
    // refused silently, without a message box.
    QVERIFY(window);
    QCOMPARE(m_form->GetChildForm(), window.data());
    QVERIFY(!QuitRequested);
    QVERIFY(m_form->isVisible());
    QVERIFY(boxes.Texts.isEmpty());
    // Without the dialog the same press does its work.
    if (action == QLatin1String("FileClose")) {
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!window);
        QVERIFY(!m_form->GetChildForm());
    }
}

KC_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

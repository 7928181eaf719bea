// The function keys of the main window: F1 to F4 and their Shift variants
// open the windows the settings assign, every other key goes to the working
// window first, and the overview shows the assignment.
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/FM_FunctionKey.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "core/services/NavigationService.h"
#include "core/services/Services.h"
#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {
// QTest::keyClick with a modifier also sends a press of the modifier key itself, so Shift+F4
// arrives as Shift and then F4. Leaving the modifiers out keeps the noted lists to one entry per
// click.
bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// An edit that notes the keys it receives.
class TKeyEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> Keys;

protected:
    // Notes the key and still hands it to QLineEdit, so typing works: the test with Key_A expects
    // the text "a" as well as the entry in Keys.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!IsModifierKey(event->key()))
            Keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

// A working window that notes the keys passed to it and consumes F5.
class TKeyWindow : public TForm {
public:
    // Edit is created as a child of the window, so Qt deletes it together with the window and Edit
    // must not be used after that.
    TKeyWindow()
    {
        SetMaximized(true);
        Edit = new TKeyEdit(this);
    }
    // Sets the accepted flag both ways. Accepting F5 means the key is used up here; clearing the
    // flag for other keys lets them go on to the control that has the focus.
    void FormKeyDown(QKeyEvent* event) override
    {
        if (!IsModifierKey(event->key()))
            Keys << event->key();
        event->setAccepted(event->key() == Qt::Key_F5);
    }
    QList<int> Keys;
    TKeyEdit* Edit;
};

}

// Each test function gets its own main window from init. Most then open a TKeyWindow inside it,
// send a key to the edit, and read from the two Keys lists how far the key came, or from
// GetChildForm which window is open now.
class TestFunctionKeys : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void functionKeysOpenTheirWindows_data();
    void functionKeysOpenTheirWindows();
    void otherKeysGoToTheWorkingWindowFirst();
    void f8WithoutWorkingWindowClosesThroughTheQuitChecks();
    void f8ClosesAWindowThatIsNotThereYet();
    void shiftPauseResizesANormalWindow_data();
    void shiftPauseResizesANormalWindow();
    void overviewShowsTheAssignment();
    void overviewClosesByKey_data();
    void overviewClosesByKey();

private:
    TKeyWindow* OpenKeyWindow();
    // Created in init and deleted in cleanup; null in between.
    TStart_Form* m_form = nullptr;
};

// The base class goes first because it puts the globals back to their start values; whatever this
// function sets has to come after that.
void TestFunctionKeys::init()
{
    TestBase::init();
    // The factory makes a new TKeyWindow at each opening, under the name that OpenKeyWindow uses.
    RegisterWorkingWindow("AT_Cards", [] { return new TKeyWindow; });
    m_form = new TStart_Form;
    Start_Form = m_form;
    m_form->resize(800, 600);
    m_form->show();
    m_form->activateWindow();
    // Focus and key handling depend on the active window, so a main window that does not become
    // active fails the test here instead of giving misleading key results later.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestFunctionKeys::cleanup()
{
    // A null factory takes the test's window out of the registration. It is made outside m_form
    // and is therefore taken back separately.
    RegisterWorkingWindow("AT_Cards", nullptr);
    delete m_form;
    m_form = nullptr;
}

// Opens the window the way the navigation bar does, so that the main window holds it as its
// working window. The cast relies on the registration made in init. The focus goes to the edit so
// that a key starts in a control, as it does when a user types. The window belongs to the program:
// a key that opens another window deletes it, so a caller that sends such keys keeps it in a
// QPointer.
TKeyWindow* TestFunctionKeys::OpenKeyWindow()
{
    m_form->OpenNavBarItem("AT_Cards");
    auto* window = dynamic_cast<TKeyWindow*>(m_form->GetChildForm());
    window->Edit->setFocus();
    return window;
}

// The two last columns tell three outcomes apart. A name in "opened" means the working window is
// replaced. An empty name with false means the key is swallowed: nothing opens and the window does
// not see it. An empty name with true means the key is no function key of the main window, as with
// Ctrl or Alt held, even together with Shift.
void TestFunctionKeys::functionKeysOpenTheirWindows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("setting"); // F2's value, when not the default
    QTest::addColumn<QString>("opened");  // empty: the working window stays
    QTest::addColumn<bool>("passedOn");   // the working window saw the key
    const int shift = Qt::ShiftModifier;
    // The to-do list comes from the answer of ChoosingNavigation in the test function, not from a
    // setting that names it.
    QTest::newRow("F1 opens the Öffnen dialog") << int(Qt::Key_F1) << 0 << "" << "TD_ToDoList_Form" << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << "" << "AD_AddressList_Form" << false;
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << "" << "CL_DateList_Form" << false;
    QTest::newRow("F4") << int(Qt::Key_F4) << 0 << "" << "EM_MailList_Form" << false;
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << shift << "" << "AC_ActualList_Form" << false;
    QTest::newRow("Shift+F2") << int(Qt::Key_F2) << shift << "" << "TD_ToDoList_Form" << false;
    QTest::newRow("Shift+F3") << int(Qt::Key_F3) << shift << "" << "ME_MemoList_Form" << false;
    QTest::newRow("Shift+F4 <None> stops the key") << int(Qt::Key_F4) << shift << "" << "" << false;
    QTest::newRow("F2 assigned the memos") << int(Qt::Key_F2) << 0 << "MemoList" << "ME_MemoList_Form" << false;
    // The assigned names are compared with their exact case. The key still counts as assigned and
    // stops here, so the working window does not get it either.
    QTest::newRow("other letter case runs nothing") << int(Qt::Key_F2) << 0 << "addresslist" << "" << false;
    QTest::newRow("Ctrl+F2 goes on") << int(Qt::Key_F2) << int(Qt::ControlModifier) << "" << "" << true;
    QTest::newRow("Alt+F2 goes on") << int(Qt::Key_F2) << int(Qt::AltModifier) << "" << "" << true;
    QTest::newRow("Ctrl+Shift+F3 goes on") << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
                                           << "" << true;
}

// Sends the key to the edit inside the working window, so the row shows whether the main window
// takes it before the control and the window do. For Ctrl+F2 the window's list must be {Key_F2};
// for Shift+F4 it must be empty.
void TestFunctionKeys::functionKeysOpenTheirWindows()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    QFETCH(bool, passedOn);
    // An empty column leaves F2 at the start value that the base class has restored.
    if (!setting.isEmpty())
        SettingKeyF2 = setting;
    // The "Öffnen" dialog, confirmed with the to-do list.
    struct ChoosingNavigation : CoreNavigation {
        // The answer has two parts: LastDialogResult says that the dialog was confirmed, and the
        // returned name says which window to open.
        QString ShowNavigationDialog() override
        {
            LastDialogResult = DialogResult::OK;
            return QString("TD_ToDoList");
        }
    };
    // Has to be in place before the key is sent, because F1 asks the installed service for the
    // dialog.
    Services::Install(std::make_unique<ChoosingNavigation>());
    // A QPointer turns null when the window is deleted, which is how the end of the function tells
    // a replaced window from a hidden one.
    QPointer<TKeyWindow> window = OpenKeyWindow();
    QTest::keyClick(window->Edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(m_form->GetChildForm());
    if (opened.isEmpty()) {
        QCOMPARE(m_form->GetChildForm(), window.data());
        QCOMPARE(window->Keys, passedOn ? QList<int>{key} : QList<int>());
    } else {
        QCOMPARE(m_form->GetChildForm()->objectName(), opened);
        // Checked without waiting: the old window is gone by the time the key click returns.
        QVERIFY(!window);
    }
}

// Uses one window throughout, so the lists grow from step to step: after F5 and A the window has
// noted both, the edit only A.
void TestFunctionKeys::otherKeysGoToTheWorkingWindowFirst()
{
    TKeyWindow* window = OpenKeyWindow();
    // A key the window consumes never reaches the control.
    QTest::keyClick(window->Edit, Qt::Key_F5);
    QCOMPARE(window->Keys, QList<int>{Qt::Key_F5});
    QVERIFY(window->Edit->Keys.isEmpty());
    // Others reach both, the window first.
    QTest::keyClick(window->Edit, Qt::Key_A);
    QCOMPARE(window->Keys, QList<int>({Qt::Key_F5, Qt::Key_A}));
    QCOMPARE(window->Edit->Keys, QList<int>{Qt::Key_A});
    QCOMPARE(window->Edit->text(), QString("a"));
    // F8 goes to the window (which closes itself when it wants to), not to
    // the menu's "Schliessen".
    QTest::keyClick(window->Edit, Qt::Key_F8);
    // Only the last entry matters here, as F5 and A are still in the list. TKeyWindow does not
    // close itself on F8, so the same window must still be open afterwards.
    QCOMPARE(window->Keys.last(), int(Qt::Key_F8));
    QCOMPARE(m_form->GetChildForm(), window);
    QVERIFY(m_form->isVisible());
}

void TestFunctionKeys::f8ClosesAWindowThatIsNotThereYet()
{
    // Makes the outcome independent of whether a real address list has been registered.
    RegisterWorkingWindow("AD_AddressList", nullptr);
    m_form->OpenNavBarItem("AD_AddressList");
    QPointer<TForm> window = m_form->GetChildForm();
    QVERIFY(window && window->findChild<QLabel*>("LabelNotAvailable"));
    QTest::keyClick(m_form, Qt::Key_F8);
    // The form may be deleted only when the event loop runs again, so this waits instead of
    // checking once.
    QTRY_VERIFY(!window);
    QVERIFY(!m_form->GetChildForm());
    QVERIFY(m_form->isVisible());
}

// With no working window open, F8 means closing the main window. The mail service reports one open
// composer, so the quit check shows its message and refuses: the window stays visible and
// QuitRequested stays false.
void TestFunctionKeys::f8WithoutWorkingWindowClosesThroughTheQuitChecks()
{
    TForm composer;
    KcTest::InstallService<KcTest::TestMail>().Composers = {&composer};
    QVERIFY(!m_form->GetChildForm());
    // Must exist before the key click, because the message box comes up while the click is being
    // handled.
    KcTest::BoxAnswerer boxes;
    QTest::keyClick(m_form, Qt::Key_F8);
    QCOMPARE(boxes.Texts, QStringList{"Vor dem Beenden müssen die offenen Fenster geschlossen werden."});
    QVERIFY(m_form->isVisible());
    QVERIFY(!QuitRequested);
}

// Only Shift alone, on a window that is not maximized, resizes. In the other rows the size stays
// and Pause goes on to the working window.
void TestFunctionKeys::shiftPauseResizesANormalWindow_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("resized");
    QTest::newRow("normal") << false << int(Qt::ShiftModifier) << true;
    QTest::newRow("maximized") << true << int(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Shift") << false << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
    QTest::newRow("alone") << false << 0 << false;
}

void TestFunctionKeys::shiftPauseResizesANormalWindow()
{
    QFETCH(bool, maximized);
    QFETCH(int, modifiers);
    QFETCH(bool, resized);
    if (maximized) {
        m_form->setWindowState(Qt::WindowMaximized);
        // Lets the change to the maximized state take effect before the size is read.
        QCoreApplication::processEvents();
    }
    TKeyWindow* window = OpenKeyWindow();
    // Read after the working window is open, so that a size change caused by opening it is not
    // taken for the effect of the key.
    const QSize before = m_form->size();
    QTest::keyClick(window->Edit, Qt::Key_Pause, Qt::KeyboardModifiers(modifiers));
    // In the "normal" row the window goes from the 800 x 600 of init to 1000 x 700, and the key is
    // used up.
    QCOMPARE(m_form->size(), resized ? QSize(1000, 700) : before);
    QCOMPARE(window->Keys, resized ? QList<int>() : QList<int>{Qt::Key_Pause});
}

// The settings are changed before the form is built, since its labels are read right after
// construction. F1 shows the memos, Shift+F1 the "Öffnen" dialog, and F2 with the wrong letter
// case shows "Ohne", in line with the key doing nothing. The five other captions come from the
// start values.
void TestFunctionKeys::overviewShowsTheAssignment()
{
    SettingKeyF1 = "MemoList";
    SettingKeyF2 = "addresslist";
    SettingKeyShiftF1 = "Open";
    TFM_FunctionKey_Form form;
    QCOMPARE(form.windowTitle(), QString("Funktionstasten"));
    // At least the designed size, never more than a 1280 x 800 screen.
    QVERIFY(form.width() >= 632 && form.height() >= 448);
    QVERIFY(form.width() <= 1280 && form.height() <= 760);
    const QList<QLabel*> captions = {form.CaptionF1,      form.CaptionF2,      form.CaptionF3,      form.CaptionF4,
                                     form.CaptionShiftF1, form.CaptionShiftF2, form.CaptionShiftF3, form.CaptionShiftF4};
    QStringList texts;
    for (QLabel* l : captions)
        texts << l->text();
    QCOMPARE(texts, QStringList({"Notizen", "Ohne", "Kalender", "E-Mail", "Öffnen", "Aufgaben", "Notizen", "Ohne"}));

    // Every text fits its label, inside the window, and no two texts meet.
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    QList<QRect> placed;
    for (const QLabel* l : labels) {
        // TtrLine is found here because it derives from QLabel, but it is a drawn line. Neither it
        // nor an empty label has text that could be cut off.
        if (qobject_cast<const TtrLine*>(l) || l->text().isEmpty())
            continue;
        const QString name = l->text();
        QVERIFY2(form.rect().contains(l->geometry()), qPrintable(name));
        // A wrapped text is measured by the height it needs at the label's width; a single line
        // needs its full width and one line of the font.
        if (l->wordWrap())
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(name));
        else
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->fontMetrics().height(), qPrintable(name));
        const int advance = l->fontMetrics().horizontalAdvance(name);
        // Compares the area of the text, not of the label, as labels may overlap where they are
        // blank. A text 40 wide, right-aligned in a label 100 wide, takes up only the last 40. The
        // cap at the label's width is for wrapped texts, whose length on one line can exceed it.
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, l->alignment(), QSize(std::min(advance, l->width()), l->height()),
                                               l->geometry());
        for (const QRect& other : placed)
            QVERIFY2(!text.intersects(other), qPrintable(name));
        // A framed label is checked against the texts before it but not remembered, so later texts
        // may lie inside its frame.
        if (l->frameShape() == QFrame::NoFrame)
            placed << text;
    }
}

void TestFunctionKeys::overviewClosesByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("F8") << int(Qt::Key_F8);
}

// Triggering the menu entry does not return until the overview is closed, so the key is sent by a
// timer that fires inside the window's own event loop.
void TestFunctionKeys::overviewClosesByKey()
{
    QFETCH(int, key);
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        shown = FM_FunctionKey_Form && FM_FunctionKey_Form->isVisible();
        if (FM_FunctionKey_Form)
            QTest::keyClick(FM_FunctionKey_Form, Qt::Key(key));
    });
    // If the key does not close the overview, this closes it after five seconds, so the test fails
    // instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] {
        if (FM_FunctionKey_Form)
            FM_FunctionKey_Form->reject();
    });
    watchdog.start(5000);
    m_form->HelpFunctionKey->trigger();
    // A single-shot timer is inactive once it has fired; still active means that the key closed
    // the window, not the watchdog.
    QVERIFY(watchdog.isActive());
    QVERIFY(shown);
    QVERIFY(!FM_FunctionKey_Form);
}

KC_TEST_MAIN(TestFunctionKeys)
#include "tst_functionkeys.moc"

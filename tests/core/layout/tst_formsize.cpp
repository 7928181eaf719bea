// Window sizes in the settings: what WriteFormSize stores and ReadFormSize
// restores (position, size, state, the function panel flag, visibility),
// centring, positions on no screen, and the offset of further instances.
#include "support/TestMain.h"

#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QStyle>
#include <QSettings>

namespace {

// The settings section written out in full, for the WriteFormSize overload that is told its
// section; the other tests hand over just the widget.
const QString Section = QStringLiteral("Forms\\TS_Size_Form");

// A window of its own class, so that its instances can be counted.
class TTS_Size_Form : public QWidget {
    Q_OBJECT
public:
    TTS_Size_Form()
    {
        // The name has to match the key prefix TS_Size_Form that the tests put into the settings,
        // because ReadFormSize is given no section and finds its values for the widget alone.
        setObjectName(QStringLiteral("TS_Size_Form"));
        resize(320, 240); // the design size
    }
};

// The full geometry of the primary screen, not the part left free by task bars, is the area that
// the expected positions are worked out from.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// Replaces the whole settings file, since opening it with WriteOnly truncates it. Each line of
// values has the form TS_Size_Form\Top=5; in an ini file the backslash parts groups, so QSettings
// sees this as Forms/TS_Size_Form/Top. The file is closed when the function ends, so the text is
// on disk before the caller reads it.
void Store(const QString& values)
{
    QFile file(RegistryFileName());
    // QFile::open does not create missing folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(file).path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[Forms]\n" + values).toUtf8());
}

// For a window with a frame, pos() includes the frame and size() does not. Together they are just
// what move() and resize() set, so the result can be compared with the numbers given to those two;
// geometry() could differ by the frame.
QRect Bounds(const QWidget& w) { return QRect(w.pos(), w.size()); }

} // namespace

// Each test either writes a window with WriteFormSize or puts raw values into the settings file
// with Store, then lets ReadFormSize place a fresh window and compares its bounds. The second
// argument of ReadFormSize asks for centring: with true the stored position is ignored, with false
// it is used as long as it lies on a screen. The return value is the function panel flag. The
// tests share the one settings file, so init removes it before each of them.
class TestFormSize : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();

    void writeThenReadGivesTheSameWindow_data();
    void writeThenReadGivesTheSameWindow();
    void storedValuesAsTheRegistryKeepsThem();
    void noStoredKeyOpensCentredAtDesignSize();
    void noStoredKeyNorDesignSizeShowsTheMainControl_data();
    void noStoredKeyNorDesignSizeShowsTheMainControl();
    void centringCutsTheSizeToTheScreen();
    void positionOnNoScreenComesOntoThePrimaryScreen();
    void maximizedRestoresToTheFixedFrame();
    void visibilityOnlyWhenAskedFor_data();
    void visibilityOnlyWhenAskedFor();
    void furtherInstancesAreOffsetByACaptionHeight();
};

void TestFormSize::init()
{
    TestBase::init();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    // A file left by an earlier test would supply a size, and the tests that expect no stored key
    // would then fail.
    QFile::remove(RegistryFileName());
}

void TestFormSize::writeThenReadGivesTheSameWindow_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("functionPanel");
    QTest::newRow("panel open") << QRect(60, 50, 300, 200) << true;
    QTest::newRow("panel closed") << QRect(10, 20, 400, 250) << false;
}

void TestFormSize::writeThenReadGivesTheSameWindow()
{
    QFETCH(QRect, bounds);
    QFETCH(bool, functionPanel);
    {
        // The inner block destroys the writing window before the reading one is built, so the
        // second is not a further instance of its class, which SetFormOffset would count.
        TTS_Size_Form written;
        written.move(bounds.topLeft());
        written.resize(bounds.size());
        TGlobal_Layout_Form::WriteFormSize(&written, functionPanel);
    }
    TTS_Size_Form read;
    // The flag comes back as the return value, so the row with a closed panel has to give false
    // here although the bounds are read successfully.
    QCOMPARE(TGlobal_Layout_Form::ReadFormSize(&read, false), functionPanel);
    QCOMPARE(Bounds(read), bounds);
    QCOMPARE(read.windowState(), Qt::WindowStates(Qt::WindowNoState));
}

void TestFormSize::storedValuesAsTheRegistryKeepsThem()
{
    TTS_Size_Form form;
    form.move(70, 80);
    form.resize(330, 220);
    TGlobal_Layout_Form::WriteFormSize(&form, Section, false);
    // The values are read with QSettings directly and not with ReadFormSize, so an error that
    // writer and reader have in common would still show.
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    reg.beginGroup("Forms/TS_Size_Form");
    QCOMPARE(reg.value("Top").toInt(), 80);
    QCOMPARE(reg.value("Left").toInt(), 70);
    QCOMPARE(reg.value("Height").toInt(), 220);
    QCOMPARE(reg.value("Width").toInt(), 330);
    // Booleans as the texts "0" and "1".
    QCOMPARE(reg.value("FunctionPanel").toString(), QString("0"));
    QCOMPARE(reg.value("Maximized").toString(), QString("0"));
    // The form is never shown in this test, hence the 0.
    QCOMPARE(reg.value("Visible").toString(), QString("0"));
}

void TestFormSize::noStoredKeyOpensCentredAtDesignSize()
{
    TTS_Size_Form form;
    // With nothing stored the function panel counts as open, so the result is true.
    QVERIFY(TGlobal_Layout_Form::ReadFormSize(&form, false));
    const QRect s = Screen();
    // On a screen of 1920x1080 at 0,0 this is x = (1920 - 320) / 2 = 800 and y = (1080 - 240) / 2
    // = 420, with the size from the constructor kept.
    QCOMPARE(Bounds(form), QRect(s.left() + (s.width() - 320) / 2, s.top() + (s.height() - 240) / 2, 320, 240));
    QCOMPARE(form.windowState(), Qt::WindowStates(Qt::WindowNoState));
}

void TestFormSize::noStoredKeyNorDesignSizeShowsTheMainControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("working");
    QTest::newRow("grid") << "grid" << true;
    QTest::newRow("tree") << "tree" << true;
    QTest::newRow("text editor") << "text" << true;
    // This name matches none of the branches in the test, so the dialog gets no main control and
    // is expected at the size its layout asks for.
    QTest::newRow("fields only") << "fields" << false;
    QTest::newRow("grid on a hidden page") << "hidden grid" << false;
}

// A dialog created with a parent starts out tiny (Qt gives it 100x30), so
// without a stored size and a size of its class it opened at the least its
// layout allowed, which left a grid without a visible column.
void TestFormSize::noStoredKeyNorDesignSizeShowsTheMainControl()
{
    QFETCH(QString, control);
    QFETCH(bool, working);
    QWidget parent;
    parent.resize(1000, 700);
    QDialog dialog(&parent);
    dialog.setObjectName(QStringLiteral("TS_First_Form"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QLineEdit(&dialog));
    QWidget* main = nullptr;
    if (control == QLatin1String("grid") || control == QLatin1String("hidden grid"))
        main = new QTableView(&dialog);
    else if (control == QLatin1String("tree"))
        main = new QTreeView(&dialog);
    else if (control == QLatin1String("text"))
        main = new QTextEdit(&dialog);
    if (main)
        layout->addWidget(main, 1);
    // No child is visible yet, because the dialog has not been shown. Only the explicit hide()
    // tells this grid from the one in the first row, and it must keep the dialog from getting the
    // large size.
    if (control == QLatin1String("hidden grid"))
        main->hide();
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));

    TGlobal_Layout_Form::ReadFormSize(&dialog, true);
    // A dialog with a working control gets 960x560, cut to the screen in each direction: on
    // 800x600 that leaves 800x560. Otherwise the larger of the two layout hints counts, again for
    // width and height separately.
    const QSize expected = working ? QSize(960, 560).boundedTo(Screen().size())
                                   : dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    QCOMPARE(dialog.size(), expected);
    QVERIFY(dialog.width() >= dialog.minimumSizeHint().width());
    // What the dialog was given is what it stores and reads again.
    TGlobal_Layout_Form::WriteFormSize(&dialog, true);
    // The second dialog has the same object name but no layout and no children, so the expected
    // size can only come from what the first one stored.
    QDialog again(&parent);
    again.setObjectName(QStringLiteral("TS_First_Form"));
    TGlobal_Layout_Form::ReadFormSize(&again, true);
    QCOMPARE(again.size(), expected);
}

void TestFormSize::centringCutsTheSizeToTheScreen()
{
    const QRect s = Screen();
    // The stored width is 300 more than the screen has, while the height of 100 fits, so only one
    // direction needs cutting.
    Store(QStringLiteral("TS_Size_Form\\Top=5\nTS_Size_Form\\Left=5\nTS_Size_Form\\Width=%1\nTS_Size_Form\\Height=100\n")
              .arg(s.width() + 300));
    TTS_Size_Form form;
    TGlobal_Layout_Form::ReadFormSize(&form, true);
    // The stored position is not read; the width is cut to the screen.
    QCOMPARE(Bounds(form), QRect(s.left(), s.top() + (s.height() - 100) / 2, s.width(), 100));
}

void TestFormSize::positionOnNoScreenComesOntoThePrimaryScreen()
{
    // Both coordinates lie outside, and centring is not asked for below. The size of 300x200 is
    // still used; only the position is replaced by the centred one.
    Store("TS_Size_Form\\Top=-5000\nTS_Size_Form\\Left=30000\nTS_Size_Form\\Width=300\nTS_Size_Form\\Height=200\n");
    TTS_Size_Form form;
    TGlobal_Layout_Form::ReadFormSize(&form, false);
    const QRect s = Screen();
    QCOMPARE(Bounds(form), QRect(s.left() + (s.width() - 300) / 2, s.top() + (s.height() - 200) / 2, 300, 200));
    QVERIFY(s.intersects(Bounds(form)));
}

void TestFormSize::maximizedRestoresToTheFixedFrame()
{
    {
        TTS_Size_Form written;
        written.move(40, 30);
        written.resize(300, 200);
        written.setWindowState(Qt::WindowMaximized);
        TGlobal_Layout_Form::WriteFormSize(&written, true);
    }
    TTS_Size_Form read;
    TGlobal_Layout_Form::ReadFormSize(&read, false);
    QVERIFY(read.windowState().testFlag(Qt::WindowMaximized));
    read.setWindowState(Qt::WindowNoState);
    const QRect s = Screen();
    // The restored frame is not the 40,30 with 300x200 that the window had before it was
    // maximized. On 1920x1080 it is 100,100 with 1820x980, so its right and bottom edges meet
    // those of the screen.
    QCOMPARE(Bounds(read), QRect(s.left() + 100, s.top() + 100, s.width() - 100, s.height() - 100));
}

void TestFormSize::visibilityOnlyWhenAskedFor_data()
{
    QTest::addColumn<bool>("checkVisible");
    QTest::newRow("not asked") << false;
    QTest::newRow("asked") << true;
}

void TestFormSize::visibilityOnlyWhenAskedFor()
{
    QFETCH(bool, checkVisible);
    Store("TS_Size_Form\\Visible=0\n");
    TTS_Size_Form form;
    form.show();
    TGlobal_Layout_Form::ReadFormSize(&form, true, checkVisible);
    // The window is shown first and the settings say Visible=0. Without the third argument set it
    // has to stay visible; with it, the stored 0 hides it.
    QCOMPARE(form.isVisible(), !checkVisible);
}

void TestFormSize::furtherInstancesAreOffsetByACaptionHeight()
{
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // With a height of 0 the comparisons below would hold for any number of instances.
    QVERIFY(caption > 0);
    TTS_Size_Form first;
    QCOMPARE(TGlobal_Layout_Form::SetFormOffset(TTS_Size_Form::staticMetaObject), 0);
    {
        TTS_Size_Form second;
        // A plain QWidget is no instance of the form's class and must not add to the offset: with
        // it open, the second form still gives one caption height, not two.
        QWidget otherClass;
        QCOMPARE(TGlobal_Layout_Form::SetFormOffset(TTS_Size_Form::staticMetaObject), caption);
        TTS_Size_Form third;
        QCOMPARE(TGlobal_Layout_Form::SetFormOffset(TTS_Size_Form::staticMetaObject), 2 * caption);
    }
    // The two later forms are gone with the block, so the offset falls back from two caption
    // heights to 0: only living instances count.
    QCOMPARE(TGlobal_Layout_Form::SetFormOffset(TTS_Size_Form::staticMetaObject), 0);
}

KC_TEST_MAIN(TestFormSize)
#include "tst_formsize.moc"

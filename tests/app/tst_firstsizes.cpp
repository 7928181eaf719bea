// The first size of the program's windows: with settings that remember no
// size yet, every working window of the navigation, every window that
// "Extras" of an address opens and every record editor shows its grid or
// main control at a size one can work with (the dialogs that the windows'
// roads open are checked on those roads, tst_dialogs).
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressList.h"
#include "core/app/WorkingWindows.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace {

const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 3, 'Angebote', 'T')",
    "insert into T_FL00003 (MANDAT, FITNUM, FOLNUM, REFTYP, REFNUM) values (1, 1, 3, 'ADR', 1)",
};

// The window that opens next (a modal one while it runs, not a message
// box: those are the BoxAnswerer's): what its first size shows, then it is
// closed as Escape closes it.
class TWindowLooker : public QObject {
public:
    TWindowLooker()
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        m_before = QSet<QWidget*>(before.cbegin(), before.cend());
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || m_before.contains(w) || qobject_cast<QMessageBox*>(w) || !w->isVisible())
                return;
            Look(w);
        });
        m_timer.start(20);
    }
    // A window that stayed open beside its opener.
    void LookAtNewWindow()
    {
        m_timer.stop();
        if (Seen)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!m_before.contains(w) && w->isVisible() && !qobject_cast<QMessageBox*>(w) &&
                !w->inherits("QMenu")) {
                QVERIFY(QTest::qWaitForWindowExposed(w));
                Look(w);
                return;
            }
    }
    bool Seen = false;
    QString Name;
    QString Fault;

private:
    void Look(QWidget* w)
    {
        m_timer.stop();
        Seen = true;
        Name = w->objectName();
        Fault = KcTest::MainControlFault(w);
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    QSet<QWidget*> m_before;
    QTimer m_timer;
};

} // namespace

class TestFirstSizes : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowsShowTheirMainControl_data();
    void windowsShowTheirMainControl();

private:
    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestFirstSizes::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
    m_program->Host().Start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_program->Host().Start()));
}

void TestFirstSizes::cleanup() { m_program.reset(); }

void TestFirstSizes::windowsShowTheirMainControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    for (const TWorkingWindow& w : WorkingWindowTable())
        QTest::addRow("working window %s", qPrintable(w.Key)) << "working window" << w.Key;
    // ("Attribute" opens its editor only with the attribute module, which
    // gives the editor its size.)
    for (const char* item : {"MenuNotes", "MenuPersons", "MenuHistory", "MenuContacts",
                             "MenuInvoices", "MenuTurnover", "MenuProjects", "MenuFolders", "MenuNewContact",
                             "MenuNewDate", "MenuNewToDo"})
        QTest::addRow("address: %s", item) << "address" << QString::fromLatin1(item);
    for (const KcTest::TRecordEditor& e : KcTest::RecordEditors())
        QTest::addRow("%s editor", e.Name) << "editor" << QString::fromLatin1(e.Name);
}

void TestFirstSizes::windowsShowTheirMainControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    KcTest::BoxAnswerer boxes;
    if (kind == QLatin1String("working window")) {
        // Embedded in the main window at the main window's size.
        TForm* window = m_program->Host().Open<TForm>(name);
        QVERIFY2(window, "the window did not open");
        QCoreApplication::processEvents();
        const QString fault = KcTest::MainControlFault(window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    } else if (kind == QLatin1String("address")) {
        auto* list = m_program->Host().Open<TAD_AddressList_Form>(QStringLiteral("AD_AddressList"));
        QVERIFY(list);
        QTRY_VERIFY(list->T_AD00001->Active() && list->T_AD00001->Locate("ADRNUM", 1));
        TWindowLooker looker;
        list->ExtrasClick(name);
        looker.LookAtNewWindow();
        QVERIFY2(looker.Seen, "no window opened");
        QVERIFY2(looker.Fault.isEmpty(), qPrintable(looker.Name + QStringLiteral(": ") + looker.Fault));
    } else {
        for (const KcTest::TRecordEditor& e : KcTest::RecordEditors()) {
            if (name != QLatin1String(e.Name))
                continue;
            const std::unique_ptr<QWidget> editor = e.Open();
            QVERIFY2(editor, "the editor did not load its record");
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
            const QString fault = KcTest::MainControlFault(editor.get());
            editor->close();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
}

KC_TEST_MAIN(TestFirstSizes)
#include "tst_firstsizes.moc"

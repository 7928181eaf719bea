// The first size of the windows: with settings that remember no size yet,
// every working window of the navigation and every window that "Extras" of
// an address opens (as the program registers and opens them) shows its grid
// or main control at a size one can work with.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "addresses/address/AD_AddressList.h"
#include "app/Subsystems.h"
#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "platform/ib/IBQuery.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
};

// What the window shows of its main control: empty when it is visible at a
// usable size, else why not.
QString MainControlFault(QWidget* iWindow)
{
    if (iWindow->width() < 400 || iWindow->height() < 250)
        return QStringLiteral("window %1x%2").arg(iWindow->width()).arg(iWindow->height());
    // The largest visible scrolling control: a grid, a tree, a calendar, an
    // editor.
    QAbstractScrollArea* main = nullptr;
    for (auto* area : iWindow->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisibleTo(iWindow) || area->window() != iWindow)
            continue;
        if (!main || area->width() * area->height() > main->width() * main->height())
            main = area;
    }
    if (!main)
        return {}; // a window without a scrolling control: its size is its content
    if (main->viewport()->width() < 200 || main->viewport()->height() < 80)
        return QStringLiteral("%1 %2x%3")
            .arg(QString::fromLatin1(main->metaObject()->className()))
            .arg(main->viewport()->width())
            .arg(main->viewport()->height());
    if (auto* table = qobject_cast<QTableView*>(main)) {
        const QHeaderView* head = table->horizontalHeader();
        int shown = 0;
        for (int i = 0; i < head->count(); ++i)
            if (!head->isSectionHidden(i) && head->sectionViewportPosition(i) < table->viewport()->width() &&
                head->sectionViewportPosition(i) + head->sectionSize(i) > 0)
                ++shown;
        if (head->count() > 0 && shown == 0)
            return QStringLiteral("no column visible");
    }
    return {};
}

// Notes the fault of the next modal window that shows and closes it.
class TModalLooker : public QObject {
public:
    TModalLooker() : m_before(QApplication::activeModalWidget())
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == m_before || !w->isVisible())
                return;
            m_timer.stop();
            Seen = true;
            Fault = MainControlFault(w);
            w->close();
        });
        m_timer.start(20);
    }
    bool Seen = false;
    QString Fault;

private:
    QPointer<QWidget> m_before;
    QTimer m_timer;
};

} // namespace

class TestFirstSizes : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workingWindows_data();
    void workingWindows();
    void windowsOfAnAddress_data();
    void windowsOfAnAddress();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestFirstSizes::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        IBSQL::Exec(m_db->Transaction(), QString::fromUtf8(row));
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    UserMODARC = UserMODKAM = UserMODPRJ = UserMODFAK = true;
    QStringList keys;
    for (const TWorkingWindow& w : WorkingWindowTable())
        keys << w.Key;
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterSubsystems, keys);
    m_host->Start()->show();
}

void TestFirstSizes::cleanup()
{
    m_host.reset();
    m_db.reset();
}

void TestFirstSizes::workingWindows_data()
{
    QTest::addColumn<QString>("key");
    for (const TWorkingWindow& w : WorkingWindowTable())
        QTest::newRow(qPrintable(w.Key)) << w.Key;
}

void TestFirstSizes::workingWindows()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    TForm* window = m_host->Open<TForm>(key);
    if (!window)
        QSKIP("the window does not open in this setting");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    const QString fault = MainControlFault(window);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestFirstSizes::windowsOfAnAddress_data()
{
    QTest::addColumn<QString>("item");
    for (const char* item :
         {"MenuHistory", "MenuContacts", "MenuPersons", "MenuInvoices", "MenuProjects", "MenuFolders"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestFirstSizes::windowsOfAnAddress()
{
    QFETCH(QString, item);
    KcTest::BoxAnswerer boxes;
    auto* list = m_host->Open<TAD_AddressList_Form>(QStringLiteral("AD_AddressList"));
    QVERIFY(list);
    QTRY_VERIFY(list->T_AD00001->Active() && list->T_AD00001->Locate("ADRNUM", 1));
    const QSet<QWidget*> before(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend());
    TModalLooker looker;
    list->ExtrasClick(item);
    if (looker.Seen) {
        QVERIFY2(looker.Fault.isEmpty(), qPrintable(looker.Fault));
        return;
    }
    // A window that stays open beside the list.
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && w->isWindow())
            opened = w;
    QVERIFY2(opened, "no window opened");
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    const QString fault = MainControlFault(opened);
    opened->close();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

KC_TEST_MAIN(TestFirstSizes)
#include "tst_firstsizes.moc"

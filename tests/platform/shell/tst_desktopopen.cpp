// The program's opener of "file" links goes with the application object at
// the program's end (its child): it takes its place among the desktop's link
// handlers away first, so that the end says nothing on the terminal.
#include "support/TestMain.h"

#include "platform/shell/DesktopOpen.h"

#include <QApplication>
#include <QRegularExpression>

class TestDesktopOpen : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void openerGoesQuietly()
    {
        InstallDesktopFileOpener();
        auto* opener = qApp->findChild<TDesktopFileOpener*>();
        QVERIFY(opener);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("URL handler")));
        // As the application object deletes its children at the end.
        delete opener;
        QVERIFY(!qApp->findChild<TDesktopFileOpener*>());
    }
};

KC_TEST_MAIN(TestDesktopOpen)
#include "tst_desktopopen.moc"

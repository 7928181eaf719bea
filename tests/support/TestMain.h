#pragma once
// The main of every test program: offscreen windows, a fixed style, and
// settings, documents and config folders inside a private temporary home,
// so a test never reads or writes a real user's files.
#include <QApplication>
#include <QtTest>

namespace KcTest {
// Call before the application object exists: points HOME and the XDG folders
// at a fresh temporary folder and switches QStandardPaths to test mode.
void IsolateUserFolders();
// The private home of this test process.
QString TestHome();
}

#define KC_TEST_MAIN(TestObject)                                   \
    int main(int argc, char** argv)                                \
    {                                                              \
        KcTest::IsolateUserFolders();                              \
        QApplication app(argc, argv);                              \
        QApplication::setStyle(QStringLiteral("Fusion"));          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                   \
        TestObject tc;                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&tc, argc, argv);                      \
    }

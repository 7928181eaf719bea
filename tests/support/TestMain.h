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

// The base of every test class. Before each test function every global of
// the libraries linked goes back to its start value, as the program has it
// when it starts: a test sets up the globals it needs in its own function or
// in init(), never in initTestCase(), and undoes nothing. A test class with an
// init() of its own calls TestBase::init() first.
class TestBase : public QObject {
    Q_OBJECT
protected slots:
    void init();
};
}

#define KC_TEST_MAIN(TestObject)                                   \
    int main(int argc, char** argv)                                \
    {                                                              \
        KcTest::IsolateUserFolders();                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                              \
        QApplication::setStyle(QStringLiteral("Fusion"));          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                   \
        TestObject tc;                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&tc, argc, argv);                      \
    }

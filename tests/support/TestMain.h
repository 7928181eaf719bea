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
// init() of its own calls TestBase::init() first. A dialog run with exec()
// that would delete itself fails the test (TDialogBase::exec's warning),
// and so does an item view told to store or close an editor that is not
// its own (Qt's "... called with an editor that does not belong to this
// view"), and a chart drawn over values that are no numbers (Qt Charts'
// "Ignored NaN, ..." and "... invalid range for value axis").
class TestBase : public QObject {
    Q_OBJECT
protected slots:
    void init();
};
}

// Registers the test class of a test source. The tests of one folder of
// tests/ share one program (cmake/kelmar.cmake, kc_add_tests), which runs
// the test named by its first argument (the CTest name, e.g.
// "core/app/tst_startup"; KC_TEST_NAME of the source) in a process of its
// own; the other arguments go to QtTest as before.
namespace KcTest {
using TestRun = int (*)(int argc, char** argv);
bool RegisterTest(const char* name, TestRun run);
}

#define KC_TEST_MAIN(TestObject)                                         \
    namespace {                                                          \
    const bool kcTestRegistered = KcTest::RegisterTest(                  \
        KC_TEST_NAME, [](int argc, char** argv) {                        \
            TestObject tc;                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                   \
            return QTest::qExec(&tc, argc, argv);                        \
        });                                                              \
    }

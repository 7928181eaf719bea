// The owner of client library objects, on stand-ins that count how often
// they are released: released once on every path, also when the call that
// ends an object fails.
#include "support/TestMain.h"

#include "platform/ib/IBHandle.h"

namespace {

// A reference-counted object as the client library hands them out; close()
// releases it on success, as the library's ending calls do.
struct Counted {
    int* releases;
    int release()
    {
        ++*releases;
        return 0;
    }
    void close(bool* failed, bool fail)
    {
        *failed = fail;
        if (!fail)
            release();
    }
};

// An object without a reference count (a parameter block builder).
struct Disposable {
    int* disposals;
    void dispose() { ++*disposals; }
};

struct FakeStatus {
    bool failed = false;
    bool Failed() const { return failed; }
};

} // namespace

class TestIBHandle : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void releasesOnceWhenItGoes();
    void endingCallReleasesOnEveryPath_data();
    void endingCallReleasesOnEveryPath();
};

void TestIBHandle::releasesOnceWhenItGoes()
{
    int a = 0, b = 0, disposals = 0;
    Counted first{&a}, second{&b};
    {
        IBHandle<Counted> owner(&first);
        IBHandle<Counted> moved(std::move(owner));
        QVERIFY(!owner);
        QCOMPARE(moved.Get(), &first);
        IBHandle<Counted> other(&second);
        other = std::move(moved); // the object held before goes
        QCOMPARE(b, 1);
        QCOMPARE(a, 0);
    }
    QCOMPARE(a, 1);
    QCOMPARE(b, 1);

    {
        IBHandle<Counted> owner(&first);
        owner.Forget(); // released elsewhere already
    }
    QCOMPARE(a, 1);

    Disposable builder{&disposals};
    { IBHandle<Disposable> owner(&builder); }
    QCOMPARE(disposals, 1);
}

void TestIBHandle::endingCallReleasesOnEveryPath_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("close succeeds") << false;
    QTest::newRow("close fails") << true;
}

void TestIBHandle::endingCallReleasesOnEveryPath()
{
    QFETCH(bool, fails);
    int releases = 0;
    Counted blob{&releases};
    {
        IBHandle<Counted> owner(&blob);
        FakeStatus status;
        owner.End(status, [fails](Counted* b, FakeStatus* s) { b->close(&s->failed, fails); });
        QCOMPARE(status.Failed(), fails);
        QVERIFY(!owner);
        QCOMPARE(releases, 1);
        // An empty owner ends nothing.
        owner.End(status, [](Counted*, FakeStatus*) { QFAIL("called on an empty owner"); });
    }
    QCOMPARE(releases, 1);
}

KC_TEST_MAIN(TestIBHandle)
#include "tst_ibhandle.moc"

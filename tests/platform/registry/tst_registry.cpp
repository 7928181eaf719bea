// The settings store: a block's writes reach the file, private to the user,
// whether the block is committed or just ends; a write that cannot reach the
// file is reported once, never lost without a word.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

// Writes a few values through OpenRegistry and the WriteReg functions, then checks the file at
// RegistryFileName() directly with QSettings and QFile. init points the store at a test product
// and root and cleanup takes that back, so the tests rely on that place being set. Both tests run
// with the same two rows: one closes the store with CloseRegistry, the other lets the handle go at
// the end of its block. A failing write is expected as an exception in the first row and as a
// message box in the second.
class TestRegistry : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aWriteIsOnDisk_data();
    void aWriteIsOnDisk();
    void aFailedWriteIsReportedOnce_data();
    void aFailedWriteIsReportedOnce();

private:
    const QString m_product = QStringLiteral("kc_registry_test");
    const QString m_root = QStringLiteral("Software\\kc_registry_test");
    QString Folder() const { return QFileInfo(RegistryFileName()).path(); }
};

void TestRegistry::init()
{
    TestBase::init();
    SetRegistryPlace(&m_product, &m_root);
    // The folder's path follows from the place just set, so this comes after it. An earlier run
    // may have left a folder or a plain file under that name; each of the two calls removes one
    // kind.
    QDir(Folder()).removeRecursively();
    QFile::remove(Folder());
}

void TestRegistry::cleanup()
{
    // Removed while the test's place is still set, since Folder() is worked out anew at each call.
    QFile::remove(Folder());
    QDir(Folder()).removeRecursively();
    SetRegistryPlace(nullptr, nullptr);
}

void TestRegistry::aWriteIsOnDisk_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("block ends") << false;
}

void TestRegistry::aWriteIsOnDisk()
{
    QFETCH(bool, committed);
    KcTest::BoxAnswerer boxes;
    {
        auto reg = OpenRegistry();
        // The first path carries the root, the second does not; both values are expected under
        // Forms/Test_Form.
        WriteRegString(*reg, m_root + "\\Forms\\Test_Form", "Caption", "Größe");
        WriteRegInteger(*reg, "Forms\\Test_Form", "Width", 640);
        if (committed)
            CloseRegistry(*reg);
    }
    QVERIFY(boxes.Texts.isEmpty());
    QSettings file(RegistryFileName(), QSettings::IniFormat);
    QCOMPARE(file.value("Forms/Test_Form/Caption").toString(), QString::fromUtf8("Größe"));
    QCOMPARE(file.value("Forms/Test_Form/Width").toInt(), 640);
    QCOMPARE(QFile::permissions(RegistryFileName()) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(QFile::permissions(Folder()) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void TestRegistry::aFailedWriteIsReportedOnce_data() { aWriteIsOnDisk_data(); }

void TestRegistry::aFailedWriteIsReportedOnce()
{
    QFETCH(bool, committed);
    // A file stands where the store's folder should be (this holds for every
    // user, root included, unlike a read-only folder).
    QVERIFY(QDir().mkpath(QFileInfo(Folder()).path()));
    QFile blocker(Folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Declared outside the inner block, so that a box raised while reg is destroyed is still
    // recorded.
    KcTest::BoxAnswerer boxes;
    QString thrown;
    {
        auto reg = OpenRegistry();
        WriteRegBool(*reg, "Forms\\Test_Form", "Maximized", true);
        if (committed) {
            try {
                CloseRegistry(*reg);
            } catch (const std::runtime_error& e) {
                thrown = QString::fromLocal8Bit(e.what());
            }
        }
    }
    const QString message = "Die Einstellungen konnten nicht in " + RegistryFileName() + " geschrieben werden.";
    if (committed) {
        QCOMPARE(thrown, message);
        QVERIFY(boxes.Texts.isEmpty()); // the caller shows the exception
    } else {
        QCOMPARE(boxes.Texts, QStringList{message});
    }
    QVERIFY(!QFile::exists(RegistryFileName()));
}

KC_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"

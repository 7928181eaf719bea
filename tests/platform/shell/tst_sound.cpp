// Qt Multimedia is no part of the start: the windows come up without it,
// and the first sound loads the module that plays it. A wave file is then
// played (or passed over, on a machine without a sound device) within its
// time, and so is a file that cannot be played.
#include "support/LoadedLibraries.h"
#include "support/TestMain.h"
#include "support/WaveFiles.h"

#include "platform/shell/Sound.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

class TestSound : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void theFirstSoundLoadsTheModule()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!KcTest::LibraryLoaded("libQt6Multimedia"));
        QVERIFY(!KcTest::LibraryLoaded("libkc_sound"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("stille.wav"));
        QVERIFY(KcTest::WriteSilentWave(file));
        // Each call returns when its sound has played or cannot be, not
        // after the longest wait it allows (beyond the hang guard of a
        // minute).
        QElapsedTimer time;
        time.start();
        PlayWaveFile(file, 120);
        QVERIFY(KcTest::LibraryLoaded("libkc_sound.so"));
        QVERIFY(KcTest::LibraryLoaded("libQt6Multimedia"));
        QVERIFY2(time.elapsed() < 60000, qPrintable(QString::number(time.elapsed())));

        time.restart();
        PlayWaveFile(dir.filePath(QStringLiteral("fehlt.wav")), 120);
        QVERIFY2(time.elapsed() < 60000, qPrintable(QString::number(time.elapsed())));
    }
};

KC_TEST_MAIN(TestSound)
#include "tst_sound.moc"

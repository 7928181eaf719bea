// The module the program loads when it plays its first sound
// (platform/shell/Sound.h): wave files through Qt Multimedia.
#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

extern "C" Q_DECL_EXPORT void kc_PlayWaveFile(const QString& iFileName, int iMaxSeconds)
{
    // Without a sound device nothing would ever end the sound.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    QSoundEffect sound;
    QEventLoop loop;
    bool started = false;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    // Plays once the file is loaded; ends when it has played or cannot be.
    const auto follow = [&] {
        if (sound.status() == QSoundEffect::Error)
            end();
        else if (sound.status() == QSoundEffect::Ready && !started) {
            started = true;
            sound.play();
        }
    };
    QObject::connect(&sound, &QSoundEffect::statusChanged, &loop, follow);
    QObject::connect(&sound, &QSoundEffect::playingChanged, &loop, [&] {
        if (started && !sound.isPlaying())
            end();
    });
    sound.setSource(QUrl::fromLocalFile(iFileName));
    follow();
    if (ended)
        return;
    QTimer::singleShot(iMaxSeconds * 1000, &loop, end);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    sound.stop();
}

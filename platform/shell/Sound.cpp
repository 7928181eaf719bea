/*
 * Looks the player up once and keeps the result; if that is null, every later call does nothing.
 */
#include "platform/shell/Sound.h"
#include "platform/shell/Modules.h"

void PlayWaveFile(const QString& iFileName, int iMaxSeconds)
{
    using TPlayWaveFile = void (*)(const QString&, int);
    static const auto play = reinterpret_cast<TPlayWaveFile>(
        ModuleFunction(QStringLiteral("libkc_sound.so"), KC_SOUND_PLAYER));
    if (play)
        play(iFileName, iMaxSeconds);
}

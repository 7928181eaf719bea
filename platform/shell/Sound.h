#pragma once
// Wave files played as the system's sound call plays them: by file name,
// the call returning when the sound has ended.
#include <QString>

// Plays the wave file and waits until it has been played; a file that
// cannot be played, or a system without a sound device, is passed over
// without a message. Returns at the latest after iMaxSeconds.
//
// Qt Multimedia, which plays them, is big and seldom needed: it lives in the
// module kc_sound (platform/sound), which the first sound loads
// (ModuleFunction, platform/shell/Modules.h). Without the module no sound
// is played.
void PlayWaveFile(const QString& iFileName, int iMaxSeconds = 60);
// The name of the function the module exports: void (const QString&, int).
#define KC_SOUND_PLAYER "kc_PlayWaveFile"

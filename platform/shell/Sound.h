#pragma once
// Wave files played as the system's sound call plays them: by file name,
// the call returning when the sound has ended.
#include <QString>

// Plays the wave file and waits until it has been played; a file that
// cannot be played, or a system without a sound device, is passed over
// without a message. Returns at the latest after iMaxSeconds.
void PlayWaveFile(const QString& iFileName, int iMaxSeconds = 60);

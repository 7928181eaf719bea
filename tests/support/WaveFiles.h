#pragma once
// A wave file for the tests of sounds: a tenth of a second of silence
// (8 kHz, 8 bit, mono).
#include <QDataStream>
#include <QFile>
#include <QString>

namespace KcTest {
inline bool WriteSilentWave(const QString& iFile)
{
    QFile wave(iFile);
    if (!wave.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&wave);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 samples = 800;
    wave.write("RIFF");
    out << quint32(36 + samples);
    wave.write("WAVEfmt ");
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    wave.write("data");
    out << samples;
    return wave.write(QByteArray(samples, char(128))) == samples;
}
}

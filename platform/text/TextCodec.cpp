/*
 * Turns foreign bytes into QString, with Windows-1252 as the fallback when UTF-8 fails or a code
 * page has no decoder, since that table gives a character for any byte. Windows1252Char holds the
 * one table; decoding and the way back in Windows1252Byte both use it.
 */
#include "platform/text/TextCodec.h"

#include <QStringDecoder>

char16_t Windows1252Char(unsigned char byte)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 reads high[0], 0x20AC; 0x41 and 0xE4 are their own code.
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t(byte);
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        result[i] = QChar(Windows1252Char(static_cast<unsigned char>(bytes.at(i))));
    return result;
}

QString DecodeWithoutMark(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeWindows1252(bytes) : text;
}

int Windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // 0x20AC is found at b = 0x80; 0x0100 is nowhere in the table and gives -1.
    for (int b = 0x80; b <= 0x9F; ++b)
        if (Windows1252Char(uchar(b)) == c)
            return b;
    return -1;
}

QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 0 || codePage == 1252)
        return DecodeWindows1252(bytes);
    QByteArray name;
    if (codePage == 65001)
        name = "UTF-8";
    else if (codePage == 10000)
        name = "macintosh";
    else if (codePage == 874 || (codePage >= 932 && codePage <= 950) || (codePage >= 1250 && codePage <= 1258))
        name = "windows-" + QByteArray::number(codePage);
    else
        name = "cp" + QByteArray::number(codePage);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return DecodeWindows1252(bytes);
    return decoder.decode(bytes);
}

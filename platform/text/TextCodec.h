#pragma once
// Decoding of texts that other programs wrote: the Windows code page 1252 of
// older files and rich texts, and the rule for a text without byte-order mark.
#include <QByteArray>
#include <QString>

// The character of a byte in the Windows code page 1252: Latin-1 with the
// printable characters at 0x80 to 0x9F; the five unused places keep their
// code.
char16_t Windows1252Char(unsigned char byte);
// The bytes read as Windows-1252.
QString DecodeWindows1252(const QByteArray& bytes);
// A text without byte-order mark: UTF-8 when it is valid UTF-8, else
// Windows-1252.
QString DecodeWithoutMark(const QByteArray& bytes);
// The byte of a character in the Windows code page 1252; -1 when the code
// page has none for it.
int Windows1252Byte(char16_t c);
// The bytes read in a Windows code page given by its number (1250, 1251,
// 932, 437, 10000 for the Macintosh character set, 65001 for UTF-8); an
// unknown number, or 0, reads them as Windows-1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

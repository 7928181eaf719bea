#pragma once
// Delimited text files as spreadsheet programs and text editors write them:
// one record per line, one separator character, a field in double quotes may
// hold the separator, quotes (doubled) and line breaks. The file is UTF-8
// (with or without byte-order mark) or Windows-1252; the reader detects which
// or takes the caller's choice. The file is read in pieces, never whole.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QIODevice;

namespace Exchange {

enum class TTextEncoding { Automatic = 0, Utf8 = 1, Windows1252 = 2 };

// A file that cannot be read as a delimited text file; Message is the German
// text for the user (translated), naming the line.
class ETextFileError : public std::runtime_error {
public:
    explicit ETextFileError(const QString& message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// The encoding of the device's content: UTF-8 when it starts with the
// byte-order mark or is valid UTF-8 throughout, else Windows-1252. Reads the
// device to its end and puts it back to its start.
TTextEncoding DetectTextEncoding(QIODevice* device);

class TTextFileReader {
public:
    // Reads from the device's current position (the device must outlive the
    // reader). Automatic detects the encoding first. quoted false: every
    // separator splits and quotes are plain characters.
    TTextFileReader(QIODevice* device, char separator, TTextEncoding encoding, bool quoted = true);
    ~TTextFileReader();
    TTextFileReader(const TTextFileReader&) = delete;
    TTextFileReader& operator=(const TTextFileReader&) = delete;

    // The next record's fields (a line break inside a quoted field as "\n");
    // false at the end of the file. Throws ETextFileError for a quote that is
    // never closed, bytes that are no text of the encoding, or a zero byte.
    bool Next(QStringList& fields);
    // The line of the file on which the last record began (from 1).
    int RecordLine() const { return m_recordLine; }
    TTextEncoding Encoding() const { return m_encoding; }

private:
    int Get();
    int Peek();
    QString Decode(const QByteArray& bytes);

    struct Impl;
    std::unique_ptr<Impl> d;
    QIODevice* m_device;
    char m_separator;
    TTextEncoding m_encoding;
    bool m_quoted;
    int m_line = 1;
    int m_recordLine = 0;
};

// A whole record is empty (a blank line).
bool IsBlankRecord(const QStringList& fields);

} // namespace Exchange

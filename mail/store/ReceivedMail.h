#pragma once
// A message from a server, written to its message file as its bytes arrive:
// the header fields named are left out (blind copies, the serial-mail mark),
// lone dot lines in text parts are protected, and no more than a block of
// the message is held in memory whatever its size. The file is removed
// again unless Finish was called: a message broken off leaves nothing.
#include "mail/store/MailFiles.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>

class TReceivedMailFile : public QIODevice {
public:
    TReceivedMailFile(const QString& iFileName, const QByteArrayList& iDropFields);
    ~TReceivedMailFile() override;
    // Writes what is held back, makes the file durable (unless a caller
    // does that for many files at once: MakeFilesDurable) and closes it;
    // throws a std::runtime_error with a German message when it cannot be
    // written.
    void Finish(bool iDurable = true);
    // The digest of the whole message as it arrived (every byte, before
    // anything was left out): the same message gives the same digest, two
    // messages that differ anywhere two.
    QByteArray Digest() const { return m_digest.result(); }
    QString FileName() const { return m_file.fileName(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* iData, qint64 iSize) override;

private:
    void TakeLine(const QByteArray& iLine);
    void EndHeader();
    void Put(const QByteArray& iBytes);
    bool Flush();

    QFile m_file;
    QByteArrayList m_drop;
    QByteArray m_partial;
    QByteArray m_header;
    bool m_inHeader = true;
    QCryptographicHash m_digest{QCryptographicHash::Sha1};
    TLoneDotFilter m_dots;
    QByteArray m_out;
    bool m_failed = false;
    bool m_finished = false;
};

// Brings the bytes of files of one folder to the disk: one file by itself,
// many through one flush of their file system (far cheaper than one per
// file). False when that fails.
bool MakeFilesDurable(const QStringList& iFileNames);
// Brings the folder's entries (names made or renamed in it) to the disk.
bool MakeFolderDurable(const QString& iFolder);

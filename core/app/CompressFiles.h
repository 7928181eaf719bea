#pragma once
// zlib streams (RFC 1950: deflate data with the zlib header and checksum)
// and the archive file of many files built from them. One stream holds one
// whole file; a stored document is one such stream, an archive file a
// sequence of named records with one stream each.
//
// The archive file, all integers signed 64-bit little-endian: the number N
// of files, then per file the length L of its name in bytes, the name
// (without folder; Windows-1252 where every character has a byte there,
// else UTF-8), its uncompressed size S and its content as one zlib stream.
// The streams' compressed lengths are not stored: the next record begins
// right behind the end of the previous stream.
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
class QSaveFile;

// Whether the name stays inside the folder it is joined to: not empty, not
// "." or "..", without a folder separator, drive colon or control character.
bool IsPlainFileName(const QString& iName);

// The zlib level of the archive's setting: 0 stored, 1 fastest, 2 zlib's
// default, 3 best.
int ZlibLevelOfSetting(int iLevel);

// Compresses everything iInput gives, as one zlib stream at the zlib level
// (-1 the default .. 9), into iOutput. False with the reason in oError when
// reading or writing fails.
bool ZlibCompressStream(QIODevice& iInput, QIODevice& iOutput, int iZlibLevel, QString* oError = nullptr);
// Inflates the one zlib stream that begins at iInput's position into
// iOutput; the stream must give exactly iSize bytes (-1: any number). A
// seekable input is left right behind the end of the stream. False with the
// reason in oError for a damaged or truncated stream, a stream that gives
// more or fewer bytes than iSize, and when reading or writing fails.
bool ZlibDecompressStream(QIODevice& iInput, QIODevice& iOutput, qint64 iSize, QString* oError = nullptr);

// Writes the archive of the files, in list order, into an open archive file
// without committing it (the caller commits once everything else that
// belongs to the change succeeded); one step of iStep per file. The number
// of files written, -1 with the reason in oError.
int WriteArchiveFile(QSaveFile& ioArchive, const QStringList& iFiles, int iLevel, QString* oError,
                     const std::function<void()>& iStep = {});
// Unpacks the archive into the existing folder. Every name must be a plain
// file name (no folder part, not "." or "..", given once), every length
// must fit into what is left of the file, and every stream must inflate to
// exactly its declared size; a record that breaks a rule stops the
// unpacking. On failure the files this call wrote are removed again and
// oError holds the reason. The number of files, -1 on failure.
int ReadArchiveFile(const QString& iArchive, const QString& iFolder, QString* oError,
                    const std::function<void(qint64 iCount)>& iStart = {}, const std::function<void()>& iStep = {});

// The same with the progress window ("Dateien komprimieren" /
// "Dateien dekomprimieren") and the message of a failure (naming the archive
// and the reason). CompressFiles writes the whole archive aside and puts it
// in place only once complete; -1 and no file for an empty list.
// DecompressFiles: -1 with a message for a missing archive.
int CompressFiles(const QString& iArchive, const QStringList& iFiles, int iLevel);
int DecompressFiles(const QString& iArchive, const QString& iFolder);

// The messages of a failure: the translated line naming the archive, and
// the reason on a second line.
QString CompressFailedText(const QString& iArchive, const QString& iReason);
QString DecompressFailedText(const QString& iArchive, const QString& iReason);

#pragma once
// Files of the mail tests: writing a message or index file, reading it back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

namespace KcTest {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace KcTest

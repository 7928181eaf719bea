#pragma once
// A small file system of the test's own, to fill its disk: ext4 in a file,
// loop-mounted (root and loop devices needed).
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace KcTest {

// A small file system of its own (ext4 in a file, loop-mounted by root),
// unmounted at the end; Path() empty where it cannot be mounted, Reason()
// says why.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes)
    {
        if (!m_image.isValid() || !m_dir.isValid()) {
            m_reason = "no temporary folder";
            return;
        }
        const QString image = m_image.filePath("disk.img");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_reason = "cannot make the file of the small file system";
            return;
        }
        file.close();
        const auto run = [this](const QString& program, const QStringList& arguments) {
            QProcess p;
            p.start(program, arguments);
            if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return true;
            m_reason = QString("cannot mount a small file system (%1 needs root and loop devices): %2 %3")
                           .arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), p.errorString());
            return false;
        };
        if (!run("mkfs.ext4", {"-q", "-F", "-m", "0", image})
            || !run("mount", {"-o", "loop", image, m_dir.path()}))
            return;
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            if (QProcess::execute("umount", {m_dir.path()}) != 0)
                QProcess::execute("umount", {"-l", m_dir.path()});
    }
    QString Path() const { return m_mounted ? m_dir.path() : QString(); }
    QString Reason() const { return m_reason; }

private:
    QTemporaryDir m_image;
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace KcTest

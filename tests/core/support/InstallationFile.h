#pragma once
// A "Connection.conf" of the test's own: written into a private folder, from
// which the installation's values are read while it lives.
#include "core/util/Installation.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace KcTest {

class InstallationFile {
public:
    explicit InstallationFile(const QByteArray& content)
    {
        QFile file(m_dir.filePath(QStringLiteral("Connection.conf")));
        Written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        SetInstallationFolder(m_dir.path());
    }
    ~InstallationFile() { SetInstallationFolder(QString()); }
    InstallationFile(const InstallationFile&) = delete;
    InstallationFile& operator=(const InstallationFile&) = delete;
    bool Written = false;

private:
    QTemporaryDir m_dir;
};

} // namespace KcTest

#include "platform/registry/SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("kelmar_cm");
constexpr int TimeoutMs = 10000;

// Runs a job to its end on a local event loop; false on error or time-out.
bool Run(QKeychain::Job& job, QString* error)
{
    job.setAutoDelete(false);
    // A store that is not there must never fall back to a plain file.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    if (!finished) {
        if (error)
            *error = QStringLiteral("timeout");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace SecretStore {

bool Write(const QString& key, const QString& secret, QString* error)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(key);
    job.setTextData(secret);
    return Run(job, error);
}

std::optional<QString> Read(const QString& key, QString* error)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(key);
    if (!Run(job, error))
        return std::nullopt;
    return job.textData();
}

bool Remove(const QString& key, QString* error)
{
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(key);
    QString err;
    if (Run(job, &err))
        return true;
    if (job.error() == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = err;
    return false;
}

} // namespace SecretStore

#include "platform/registry/SecretStore.h"

#include "platform/state/GlobalsReset.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <qt6keychain/keychain.h>

int SecretStore::NoticeAfterMs = 10000;

namespace {

const QString Service = QStringLiteral("kelmar_cm");

// What a job brought back when it finished.
struct TOutcome {
    bool Done = false;
    QKeychain::Error Error = QKeychain::NoError;
    QString ErrorText;
    QString Text;
};

// Tells the user that the program waits for the desktop's keyring, which
// asks for its password in a window of its own. Closes with the wait only.
class TWaitNotice : public QWidget {
public:
    TWaitNotice() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("SecretStoreWaitNotice"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(PlatformTr(QStringLiteral("Schlüsselbund")));
        auto* label = new QLabel(PlatformTr(QStringLiteral(
                                     "Der Schlüsselbund des Systems fragt nach seinem Passwort. Bitte antworten Sie "
                                     "in dessen Fenster; das Programm wartet so lange.")),
                                 this);
        label->setObjectName(QStringLiteral("LabelNotice"));
        label->setWordWrap(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        resize(360, 90);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Starts the job and waits for its end. The job deletes itself once it has
// finished and never before, so that the secret store's answer always finds
// it, however late it comes: a keyring asking for its password waits for the
// user. While it waits, no input reaches the program's windows; after
// NoticeAfterMs a notice says what it waits for.
TOutcome Run(QKeychain::Job* job)
{
    job->setAutoDelete(true);
    // A store that is not there must never fall back to a plain file.
    job->setInsecureFallback(false);
    TOutcome outcome;
    QObject guard;
    QObject::connect(job, &QKeychain::Job::finished, &guard, [&outcome](QKeychain::Job* done) {
        outcome.Done = true;
        outcome.Error = done->error();
        outcome.ErrorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.Text = read->textData();
    });
    QPointer<TWaitNotice> notice;
    QTimer noticeTimer;
    noticeTimer.setSingleShot(true);
    QObject::connect(&noticeTimer, &QTimer::timeout, &guard, [&notice] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        notice = new TWaitNotice;
        // In the middle of the program's active window, else of the screen.
        const QWidget* over = QApplication::activeWindow();
        const QRect area = over ? over->frameGeometry() : notice->screen()->availableGeometry();
        notice->move(area.center() - notice->rect().center());
        notice->show();
    });
    noticeTimer.start(SecretStore::NoticeAfterMs);
    job->start();
    // Events one by one rather than a loop of its own: a loop would end at
    // once when the program is told to quit meanwhile, with the job still
    // waiting. Input is held back until the modal notice shows; from then on
    // the notice keeps it from the other windows.
    while (!outcome.Done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | (notice ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    delete notice.data();
    return outcome;
}

// The error text of a failed job, for the caller.
bool Succeeded(const TOutcome& outcome, QString* error)
{
    if (outcome.Error == QKeychain::NoError)
        return true;
    if (error)
        *error = outcome.ErrorText;
    return false;
}

} // namespace

namespace SecretStore {

bool Write(const QString& key, const QString& secret, QString* error)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setKey(key);
    job->setTextData(secret);
    return Succeeded(Run(job), error);
}

std::optional<QString> Read(const QString& key, QString* error)
{
    auto* job = new QKeychain::ReadPasswordJob(Service);
    job->setKey(key);
    const TOutcome outcome = Run(job);
    if (!Succeeded(outcome, error))
        return std::nullopt;
    return outcome.Text;
}

bool Remove(const QString& key, QString* error)
{
    auto* job = new QKeychain::DeletePasswordJob(Service);
    job->setKey(key);
    const TOutcome outcome = Run(job);
    return outcome.Error == QKeychain::EntryNotFound || Succeeded(outcome, error);
}

} // namespace SecretStore

namespace {
const kc::platform::TStartValues SecretStoreStartValues(SecretStore::NoticeAfterMs);
}

void kc::platform::ResetSecretStoreGlobals() { SecretStoreStartValues.Restore(); }

namespace {
const bool SecretStoreResetAdded =
    kc::platform::AddGlobalsReset("platform", &kc::platform::ResetSecretStoreGlobals);
}

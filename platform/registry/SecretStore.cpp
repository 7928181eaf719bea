#include "platform/registry/SecretStore.h"

#include "platform/state/GlobalsReset.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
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

// What the secret service says of the keyring a secret is stored in: asked
// on the session bus without starting the service (a service that is not
// running has no prompt open), the answer comes through the event loop.
class TKeyringProbe {
public:
    enum TState {
        Unknown,      // not asked yet, no answer yet, or an answer that says nothing
        NoService,    // no secret service runs
        Unlocked,     // its default keyring is there and open
        NeedsPassword // its default keyring is missing (it asks for a new one's password) or locked
    };

    // Asks anew, unless a question is still out; iAnswered runs with each answer.
    void Ask(std::function<void(TState)> iAnswered)
    {
        if (m_asking)
            return;
        m_asking = true;
        m_answered = std::move(iAnswered);
        QDBusMessage alias = Call(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                                  QStringLiteral("ReadAlias"));
        alias << QStringLiteral("default");
        Send(alias, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage)
                return Done(reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                                    || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
                                    || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
                                ? NoService
                                : Unknown);
            const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
            if (path.isEmpty() || path == QLatin1String("/"))
                return Done(NeedsPassword);
            QDBusMessage locked =
                Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            Send(locked, [this](const QDBusMessage& answer) {
                if (answer.type() != QDBusMessage::ReplyMessage)
                    return Done(Unknown);
                const QVariant value = qvariant_cast<QDBusVariant>(answer.arguments().value(0)).variant();
                Done(value.toBool() ? NeedsPassword : Unlocked);
            });
        });
    }

    TState State() const { return m_state; }
    bool Asking() const { return m_asking; }

private:
    static QDBusMessage Call(const QString& iPath, const QString& iInterface, const QString& iMethod)
    {
        QDBusMessage m =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), iPath, iInterface, iMethod);
        m.setAutoStartService(false);
        return m;
    }

    void Send(const QDBusMessage& iMessage, std::function<void(const QDBusMessage&)> iReply)
    {
        // Without a session bus no call is made, and none would ever answer.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            Done(NoService);
            return;
        }
        // The watcher goes with the probe: no answer outlives the call it was for.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(iMessage, 5000), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [reply = std::move(iReply)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             reply(w->reply());
                         });
    }

    void Done(TState iState)
    {
        m_state = iState;
        m_asking = false;
        if (m_answered)
            m_answered(iState);
    }

    QObject m_context;
    bool m_asking = false;
    TState m_state = Unknown;
    std::function<void(TState)> m_answered;
};

// Starts the job and waits for its end. The job deletes itself once it has
// finished and never before, so that the secret store's answer always finds
// it, however late it comes: a keyring asking for its password waits for the
// user. While it waits, no input reaches the program's windows; after
// NoticeAfterMs, and while the secret service says its keyring asks for a
// password, a notice says what it waits for.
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
    TKeyringProbe probe;
    const auto answered = [&notice](TKeyringProbe::TState state) {
        if (state != TKeyringProbe::NeedsPassword) {
            delete notice.data();
            return;
        }
        if (notice || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        notice = new TWaitNotice;
        // In the middle of the program's active window, else of the screen.
        const QWidget* over = QApplication::activeWindow();
        const QRect area = over ? over->frameGeometry() : notice->screen()->availableGeometry();
        notice->move(area.center() - notice->rect().center());
        notice->show();
    };
    // From NoticeAfterMs on the service is asked every half second whether
    // its prompt is open.
    QTimer probeTimer;
    probeTimer.setInterval(500);
    QObject::connect(&probeTimer, &QTimer::timeout, &guard, [&] { probe.Ask(answered); });
    QTimer noticeTimer;
    noticeTimer.setSingleShot(true);
    QObject::connect(&noticeTimer, &QTimer::timeout, &guard, [&] {
        probe.Ask(answered);
        probeTimer.start();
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

// Why a job failed: a keyring that stays locked (the user cancelled its
// prompt, or the service refused for it), else no store that took it.
SecretStore::TFailure FailureOf(const TOutcome& outcome)
{
    if (outcome.Error == QKeychain::NoError)
        return SecretStore::TFailure::None;
    if (outcome.Error == QKeychain::AccessDeniedByUser)
        return SecretStore::TFailure::Locked;
    TKeyringProbe probe;
    probe.Ask({});
    while (probe.Asking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    return probe.State() == TKeyringProbe::NeedsPassword ? SecretStore::TFailure::Locked
                                                          : SecretStore::TFailure::Unreachable;
}

} // namespace

namespace SecretStore {

bool Write(const QString& key, const QString& secret, QString* error, TFailure* failure)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setKey(key);
    job->setTextData(secret);
    const TOutcome outcome = Run(job);
    if (failure)
        *failure = FailureOf(outcome);
    return Succeeded(outcome, error);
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

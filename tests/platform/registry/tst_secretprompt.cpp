// A secret store that asks the user first: a keyring that does not exist yet
// (a new desktop) asks for the password of the new keyring in a window of its
// own, and the user may answer long after the call began. The call waits for
// the answer, whatever it is, and tells the user meanwhile what it waits for;
// a late answer never meets a call that has already given up.
//
// The store is a small secret service of the test's own on a private session
// bus: it answers every call at once except the prompt, which it completes
// only when the test says so.
#include "support/TestMain.h"

#include "platform/registry/SecretStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString Root = QStringLiteral("/org/freedesktop/secrets");
const QString PromptPath = Root + QStringLiteral("/prompt/p1");
const QString CollectionPath = Root + QStringLiteral("/collection/login");

// The secret service: no keyring at first; creating one needs the prompt.
class TFakeSecretService : public QDBusVirtualObject {
public:
    explicit TFakeSecretService(const QDBusConnection& bus) : m_bus(bus) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QMutexLocker lock(&m_mutex);
        if (member == QLatin1String("OpenSession")) {
            // Only the plain transfer: the client then gives up encrypting.
            if (message.arguments().value(0).toString() != QLatin1String("plain"))
                return Reply(connection, message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                                                  QStringLiteral("plain only")));
            return Reply(connection, message.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                                          QVariant::fromValue(QDBusObjectPath(Root + "/session/s1"))}));
        }
        if (member == QLatin1String("CreateItem")) {
            if (!m_hasKeyring)
                return Reply(connection, message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"),
                                                                  QStringLiteral("no such collection")));
            ++m_stored;
            return Reply(connection,
                         message.createReply({QVariant::fromValue(QDBusObjectPath(CollectionPath + "/i1")),
                                              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}));
        }
        if (member == QLatin1String("CreateCollection"))
            return Reply(connection, message.createReply({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                                                          QVariant::fromValue(QDBusObjectPath(PromptPath))}));
        if (member == QLatin1String("Prompt")) {
            m_promptOpen = true;
            return Reply(connection, message.createReply());
        }
        if (member == QLatin1String("GetAll"))
            return Reply(connection, message.createReply(QVariant(QVariantMap())));
        return Reply(connection, message.createReply());
    }

    bool PromptOpen() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_promptOpen;
    }
    int Stored() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_stored;
    }
    // The user's answer in the keyring's window: a password for the new
    // keyring, or "Abbrechen".
    void Answer(bool iCancelled)
    {
        QDBusMessage completed =
            QDBusMessage::createSignal(PromptPath, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
        {
            const QMutexLocker lock(&m_mutex);
            m_promptOpen = false;
            m_hasKeyring = !iCancelled;
        }
        // As the desktop's keyring answers: the new keyring's path, "/" when
        // none was made.
        completed << iCancelled
                  << QVariant::fromValue(QDBusVariant(QVariant::fromValue(
                         QDBusObjectPath(iCancelled ? QStringLiteral("/") : CollectionPath))));
        m_bus.send(completed);
    }
    void Reset()
    {
        const QMutexLocker lock(&m_mutex);
        m_hasKeyring = false;
        m_promptOpen = false;
        m_stored = 0;
    }

private:
    static bool Reply(const QDBusConnection& connection, const QDBusMessage& reply)
    {
        connection.send(reply);
        return true;
    }

    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    bool m_hasKeyring = false;
    bool m_promptOpen = false;
    int m_stored = 0;
};

QWidget* VisibleNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("SecretStoreWaitNotice") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestSecretPrompt : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lateAnswerIsWaitedFor_data();
    void lateAnswerIsWaitedFor();

private:
    QTemporaryDir m_busDir;
    QProcess m_bus;
    std::unique_ptr<TFakeSecretService> m_service;
};

void TestSecretPrompt::initTestCase()
{
    // A session bus of this process alone, before the secret store first
    // looks for one; nothing on it but the fake service.
    QVERIFY(m_busDir.isValid());
    const QString config = m_busDir.filePath("bus.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_busDir.path())
                   .toUtf8());
    file.close();
    // The bus goes with this process, even when it ends by a crash.
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon");
    QVERIFY(m_bus.waitForReadyRead(60000));
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("kcFakeSecrets"));
    QVERIFY(bus.isConnected());
    m_service = std::make_unique<TFakeSecretService>(bus);
    QVERIFY(bus.registerVirtualObject(Root, m_service.get(), QDBusConnection::SubPath));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
}

void TestSecretPrompt::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("kcFakeSecrets"));
    m_bus.kill();
    m_bus.waitForFinished();
}

void TestSecretPrompt::init()
{
    TestBase::init();
    m_service->Reset();
    // The notice comes soon here; the program waits the same way, only
    // longer before it says so.
    SecretStore::NoticeAfterMs = 300;
}

void TestSecretPrompt::lateAnswerIsWaitedFor_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("password given") << false;
    QTest::newRow("Abbrechen") << true;
}

void TestSecretPrompt::lateAnswerIsWaitedFor()
{
    QFETCH(bool, cancelled);
    // The user answers in the keyring's window only once the program has
    // said that it waits.
    bool noticeSeen = false;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        if (m_service->PromptOpen() && VisibleNotice()) {
            noticeSeen = true;
            QVERIFY(VisibleNotice()->isModal());
            m_service->Answer(cancelled);
        }
    });
    user.start();
    QString error;
    const bool written = SecretStore::Write(QStringLiteral("test/prompt"), QStringLiteral("geheim"), &error);
    user.stop();
    // A call that did not wait is answered now, late.
    if (m_service->PromptOpen())
        m_service->Answer(cancelled);
    QTest::qWait(200);

    QVERIFY(noticeSeen);
    QVERIFY(!VisibleNotice());
    QCOMPARE(written, !cancelled);
    QCOMPARE(m_service->Stored(), cancelled ? 0 : 1);
    QCOMPARE(error.isEmpty(), !cancelled);
}

KC_TEST_MAIN(TestSecretPrompt)
#include "tst_secretprompt.moc"

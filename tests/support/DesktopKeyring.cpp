/*
 * Runs a private desktop session made of three child processes, each needing what the one before
 * it printed: the screen names the display, the bus gets that display and names its address, and
 * the keyring daemon gets both. After that, Call() reads and changes the keyrings over D-Bus,
 * while Tool() finds the prompter's window and types into it. The flag m_newKeyring links the two
 * sides: Forget() sets it, Lock() clears it, and Answer() reads it to know how often to type the
 * password. Start() has to succeed before the other calls mean anything, and StopService() leaves
 * no service for them to ask.
 */
#include "support/DesktopKeyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace KcTest {

namespace {

const QString Secrets = QStringLiteral("org.freedesktop.secrets");
const QString Root = QStringLiteral("/org/freedesktop/secrets");
const QString Login = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString Connection = QStringLiteral("kcDesktopKeyring");

// Returns false so that a caller can give the reason and leave in one statement; a null why drops
// the text.
bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

bool WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    // An empty text also counts as written, since only a negative count is an error. The file is
    // closed on return, so a process started afterwards reads it whole.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// The bus's configuration: a session bus in the folder, the services of
// the folder "services" (the prompter, and the stand-in of a keyring that
// does not start once the real one is stopped), and how long the bus waits
// for a service it starts.
QString BusConfig(const QString& iFolder, int iStartTimeoutMs)
{
    // The folder replaces both places of %1, and the time-out, in milliseconds, replaces %2: 60000
    // gives a service a minute to start, 2000 two seconds.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                          "<servicedir>%1/services</servicedir>"
                          "<limit name=\"service_start_timeout\">%2</limit>"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(iFolder)
        .arg(iStartTimeoutMs);
}

// Processes of the session end with the test process, even when it crashes.
void EndWithTheTest(QProcess& p)
{
    // The modifier runs in the child before the program is loaded, and the setting survives that
    // load. Linux ties the signal to the thread that started the child, so Start() belongs in a
    // thread that lasts as long as the session.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

DesktopKeyring::DesktopKeyring() = default;

DesktopKeyring::~DesktopKeyring()
{
    // The address is set just before the connection is opened, so an empty one means there is
    // nothing to disconnect.
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(Connection);
    // The reverse of the starting order, so none loses the bus or the screen it uses while still
    // running. All have ended before m_dir deletes the folder that holds their files.
    for (QProcess* p : {&m_service, &m_bus, &m_screen}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
}

QString DesktopKeyring::Password() { return QStringLiteral("Schlüssel 7"); }

bool DesktopKeyring::Start(QString* why)
{
    // Stored() sends its search attributes as this map; D-Bus cannot marshal the type until it is
    // registered.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    if (!m_dir.isValid())
        return Fail(why, QStringLiteral("no temporary folder"));
    const QString folder = m_dir.path();
    for (const char* sub : {"services", "data", "run", "config"})
        QDir(folder).mkpath(QString::fromLatin1(sub));
    // A runtime directory must be open to its owner alone.
    QFile::setPermissions(folder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The screen: it names its display on its standard output.
    EndWithTheTest(m_screen);
    // With -displayfd the server picks a free display itself and writes the number to descriptor
    // 1, so test processes running side by side do not collide.
    m_screen.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!m_screen.waitForStarted())
        return Fail(why, QStringLiteral("Xvfb does not start"));
    // The number comes once the server accepts connections, so this also waits until the screen is
    // usable.
    if (!m_screen.waitForReadyRead(60000))
        return Fail(why, QStringLiteral("Xvfb names no display"));
    // The line "99\n" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_screen.readLine()).trimmed();

    // The bus, whose services show their windows on the screen.
    if (!WriteFile(folder + QStringLiteral("/services/org.gnome.keyring.SystemPrompter.service"),
                   QStringLiteral("[D-BUS Service]\nName=org.gnome.keyring.SystemPrompter\n"
                                  "Exec=/usr/libexec/gcr-prompter\n"))
        || !WriteFile(folder + QStringLiteral("/bus.conf"), BusConfig(folder, 60000)))
        return Fail(why, QStringLiteral("the bus's files cannot be written"));
    // The bus passes this environment on to the services it starts, which is how the prompter
    // finds the screen.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // This and the next variable keep GTK from looking for an accessibility bus, which the session
    // does not have.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // The keyring files are kept below the data folder, so the user's own keyrings stay untouched.
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    // An inherited address would lead to the bus of the surrounding desktop.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_bus.setProcessEnvironment(env);
    EndWithTheTest(m_bus);
    // Without --nofork the daemon would detach, and m_bus would no longer be the process to kill.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + folder + QStringLiteral("/bus.conf"),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted())
        return Fail(why, QStringLiteral("dbus-daemon does not start"));
    if (!m_bus.waitForReadyRead(60000))
        return Fail(why, QStringLiteral("dbus-daemon names no address"));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty())
        return Fail(why, QStringLiteral("dbus-daemon names no address"));
    // Qt opens its shared session bus at first use and then keeps it, so the variable has to be
    // set before that.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // A named connection of its own, apart from the shared session bus that the tested code may
    // use.
    if (!QDBusConnection::connectToBus(m_address, Connection).isConnected())
        return Fail(why, QStringLiteral("the session's bus cannot be reached"));

    // The secret service; the password on its input makes the keyring
    // "login" and unlocks it.
    m_service.setProcessEnvironment(env);
    EndWithTheTest(m_service);
    m_service.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    if (!m_service.waitForStarted())
        return Fail(why, QStringLiteral("gnome-keyring-daemon does not start"));
    m_service.write(Password().toUtf8());
    m_service.waitForBytesWritten();
    // The daemon reads the password up to the end of its input, so it would go on waiting if the
    // channel stayed open.
    m_service.closeWriteChannel();
    const QDeadlineTimer deadline(60000);
    QVariantList reply;
    // A started process is not yet a reachable service: the loop asks the bus every 50 ms, for up
    // to 60 s, whether the name has an owner. A failed call counts as "not yet".
    while (!Call(QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                 QStringLiteral("NameHasOwner"), {Secrets}, &reply)
           || !reply.value(0).toBool()) {
        if (deadline.hasExpired() || m_service.state() == QProcess::NotRunning)
            return Fail(why, QStringLiteral("gnome-keyring-daemon does not take the bus name: ")
                                 + QString::fromLocal8Bit(m_service.readAllStandardError()));
        QThread::msleep(50);
    }
    // Its keyring: unlocked, the default one.
    if (DefaultKeyring() != Login || Locked())
        return Fail(why, QStringLiteral("gnome-keyring-daemon has no unlocked keyring \"login\""));
    return true;
}

bool DesktopKeyring::Call(const QString& iPath, const QString& iInterface, const QString& iMethod,
                          const QVariantList& iArguments, QVariantList* oReply) const
{
    // Only the exact interface "org.freedesktop.DBus" goes to the bus itself;
    // "org.freedesktop.DBus.Properties" differs from it and goes to the secret service.
    const QString service = iInterface == QLatin1String("org.freedesktop.DBus") ? QStringLiteral("org.freedesktop.DBus")
                                                                                  : Secrets;
    QDBusMessage m = QDBusMessage::createMethodCall(service, iPath, iInterface, iMethod);
    m.setArguments(iArguments);
    // Asking must not start a service: after StopService() these calls fail instead of waiting for
    // the start time-out.
    m.setAutoStartService(false);
    const QDBusMessage answer = QDBusConnection(Connection).call(m, QDBus::Block, 30000);
    if (answer.type() != QDBusMessage::ReplyMessage)
        return false;
    // On failure oReply keeps its old content.
    if (oReply)
        *oReply = answer.arguments();
    return true;
}

QString DesktopKeyring::DefaultKeyring() const
{
    QVariantList reply;
    if (!Call(Root, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"), {QStringLiteral("default")},
              &reply))
        return {};
    const QString path = qvariant_cast<QDBusObjectPath>(reply.value(0)).path();
    // The service answers "/" when the alias has no keyring. The empty result therefore stands for
    // both "no default" and "call failed".
    return path == QLatin1String("/") ? QString() : path;
}

bool DesktopKeyring::Lock()
{
    const QString keyring = DefaultKeyring();
    // An existing keyring's prompt has one password field, so Answer() must type once.
    m_newKeyring = false;
    // A reply to Lock does not prove that the keyring is locked, so the state is read back.
    return !keyring.isEmpty()
           && Call(Root, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                   {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(keyring)})})
           && Locked();
}

// False also when there is no default keyring or the call fails, so false alone does not prove an
// unlocked keyring; Start() compares the default keyring first.
bool DesktopKeyring::Locked() const
{
    QVariantList reply;
    const QString keyring = DefaultKeyring();
    return !keyring.isEmpty()
           && Call(keyring, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")}, &reply)
           && qvariant_cast<QDBusVariant>(reply.value(0)).variant().toBool();
}

bool DesktopKeyring::Forget()
{
    QVariantList reply;
    if (!Call(Root, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
              {QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Collections")}, &reply))
        return false;
    const auto keyrings = qdbus_cast<QList<QDBusObjectPath>>(qvariant_cast<QDBusVariant>(reply.value(0)).variant());
    for (const QDBusObjectPath& keyring : keyrings)
        // The session's keyring in memory cannot go; it is nobody's default.
        if (!keyring.path().endsWith(QLatin1String("/session"))
            && !Call(keyring.path(), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Delete"), {}))
            return false;
    // Set only after every deletion was accepted; the default is then read again to see that it is
    // really gone.
    m_newKeyring = true;
    return DefaultKeyring().isEmpty();
}

int DesktopKeyring::Stored(const QString& iKey) const
{
    QVariantList reply;
    if (!Call(Root, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"),
              {QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("user"), iKey}})}, &reply))
        return -1;
    // The reply has two lists, unlocked items and locked ones: one unlocked and none locked gives
    // 1. A failed call gives -1, so 0 means that nothing is stored.
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.value(0)).size()
               + qdbus_cast<QList<QDBusObjectPath>>(reply.value(1)).size());
}

QByteArray DesktopKeyring::Tool(const QStringList& iArguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), iArguments);
    // Empty on a failed start, a time-out or a crash. The exit code is not looked at, so a search
    // without a match simply gives its empty output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return p.readAllStandardOutput();
}

// Nothing but the prompter shows windows on this screen.
QByteArray DesktopKeyring::PromptWindow() const
{
    // The class pattern "." matches any non-empty class. The tool prints one window id per line
    // and the first is taken; no output leaves an empty id.
    return Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral(".")})
        .split('\n')
        .value(0)
        .trimmed();
}

bool DesktopKeyring::PromptShown() const { return !PromptWindow().isEmpty(); }

// Does not wait for the window: false means that none is shown yet, true that the key was sent,
// not that the prompter has closed.
bool DesktopKeyring::Cancel()
{
    const QByteArray window = PromptWindow();
    if (window.isEmpty())
        return false;
    // No window manager runs on this screen to give the window the focus, and keys go to the
    // focused window.
    Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    Tool({QStringLiteral("key"), QStringLiteral("Escape")});
    return true;
}

bool DesktopKeyring::Answer(const QString& iPassword)
{
    const QByteArray window = PromptWindow();
    if (window.isEmpty())
        return false;
    Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    Tool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), iPassword});
    // The flag stays set after the answer, so later prompts are typed twice as well until Lock()
    // clears it.
    if (m_newKeyring) {
        // The new keyring's password is typed again in the second field.
        Tool({QStringLiteral("key"), QStringLiteral("Tab")});
        Tool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), iPassword});
    }
    Tool({QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

// The bus learns of the replacement service and the short time-out before the real daemon is
// killed, so no call can fall between the two.
void DesktopKeyring::StopService()
{
    const QString folder = m_dir.path();
    // The sleeping process never takes the bus name, so a call that starts it ends with the bus's
    // time-out.
    WriteFile(folder + QStringLiteral("/services/org.freedesktop.secrets.service"),
              QStringLiteral("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 30\n"));
    WriteFile(folder + QStringLiteral("/bus.conf"), BusConfig(folder, 2000));
    Call(QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"), {});
    m_service.kill();
    m_service.waitForFinished();
}

} // namespace KcTest

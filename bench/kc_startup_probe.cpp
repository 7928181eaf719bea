// A probe that bench_startup loads into the program it times (LD_PRELOAD):
// it notes when the program's first window is on the screen and ends the
// program there, without a line of the program knowing of it.
//
// Loaded before the program's own libraries, it registers a routine that
// the application object runs when it is made; that routine watches every
// event of the application. The first top-level window that is exposed and
// is not a splash screen, a tool tip or a popup counts as the first window;
// once the event loop has painted it (a queued call after the expose), the
// probe writes one line into the file KC_PROBE_OUT and ends the process at
// once (_exit: nothing of the program's own end runs):
//   <app> <splash> <window> <peak KB> <resident KB> <window's object name>
// with the times on the monotonic clock in nanoseconds: when the
// application object was made, when a splash screen was first exposed (0
// when none was) and when the first window had been painted.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// VmHWM and VmRSS of /proc/self/status in KB.
void Memory(long& peak, long& resident)
{
    peak = resident = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmRSS:"))
            resident = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !object->isWindowType() || m_seen)
            return false;
        auto* window = static_cast<QWindow*>(object);
        if (window->parent() || !window->isVisible())
            return false;
        const Qt::WindowType type = window->type();
        if (type == Qt::SplashScreen) {
            if (!m_splash)
                m_splash = Now();
            return false;
        }
        if (type == Qt::ToolTip || type == Qt::Popup)
            return false;
        m_seen = true;
        const QString name = window->objectName();
        // After the expose has been handled: the window is painted.
        QMetaObject::invokeMethod(
            this, [this, name] { Report(name); }, Qt::QueuedConnection);
        return false;
    }

    long long App = 0;

private:
    void Report(const QString& name)
    {
        const long long shown = Now();
        long peak = 0, resident = 0;
        Memory(peak, resident);
        if (FILE* out = std::fopen(qgetenv("KC_PROBE_OUT").constData(), "w")) {
            std::fprintf(out, "%lld %lld %lld %ld %ld %s\n", App, m_splash, shown, peak, resident,
                         name.isEmpty() ? "-" : name.toUtf8().constData());
            std::fclose(out);
        }
        _exit(0);
    }

    bool m_seen = false;
    long long m_splash = 0;
};

void Install()
{
    if (qEnvironmentVariableIsEmpty("KC_PROBE_OUT"))
        return;
    auto* probe = new Probe;
    probe->App = Now();
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

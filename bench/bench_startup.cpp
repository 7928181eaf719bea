// The program's start-up to its first window (the tenant choice of the
// single-user installation) beside a bare Qt Widgets program showing a like
// dialog (bench_startup_bare): wall time from the start of the process to
// the painted window and the peak resident memory at that moment.
//
// Neither program is changed for it: both run with the probe
// (libkc_startup_probe.so) preloaded, which notes the time when the first
// window that is not a splash screen has been painted, writes it into a
// file and ends the process there (see kc_startup_probe.cpp). The program
// runs as an installation of its own: a temporary folder with the program
// file (a hard link, else a copy) and Data/kelmar_cm.FB, a copy of the
// delivered database, under a HOME of its own (settings, lock files), in
// the German locale and zone. The two run alternately, one warm-up run each
// first (not counted), so that both meet the same load of the machine.
//
// Build and run (under X, e.g. Xvfb; without a display both run offscreen):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   ninja -C build-rel bench_startup
//   build-rel/bench/bench_startup [runs]          (default 10)
// With KC_STARTUP_PROGRAM=<file> another build of the program is timed
// instead (a run of an older build beside the same bare program).
//
// Where the time went (Release, Xvfb, the machine shared with other builds
// and test runs, load 8 to 22 on 8 cores; medians of 10 runs, three rounds
// of the older build and this one alternately):
// - Before: 186-213 ms against the bare dialog's 54-72 ms (2.9-3.4x), at a
//   load of 22 492 ms against 127 ms; peak 131 MB against 30 MB. The
//   application object asked Qt for the OpenGL context shared with the web
//   engine, which loaded the OpenGL drivers (Mesa, LLVM) at every start:
//   about 45 ms and 60 MB. It is now made with the first HTML view
//   (platform/browser/HTMLBrowser.h). Qt Multimedia (with PulseAudio) moved
//   into the sound module (platform/shell/Sound.h); the login no longer
//   decompresses the delivered schema scripts of a current database, and
//   no longer asks the secret store to forget a password never saved.
// - After: 138-153 ms against 62-71 ms (2.1-2.3x), peak 68 MB.
// - What is left (profiled): loading and relocating the program's 85
//   libraries (a quarter), the embedded engine's attach (a fifth: its own
//   libraries, and the search for the ICU library, below), the main window
//   with its menus and navigation bar, the splash window, and the tenant
//   dialog with its first statement. The import rules and the catalogue of
//   database objects, made before the tenant dialog, take under a
//   millisecond together.
//
// The engine's search for its ICU library answered by the program
// (platform/ib/IBIcuLibrary.h): the engine tried some 160 library names of
// older versions, each loaded twice, before Debian's ICU 72 (about 1 950
// failed opens); each failed load mapped and unmapped the loader's cache,
// and on this virtual machine an unmapping costs about a millisecond: the
// attach alone took 400 to 500 ms (40 to 85 ms after). Release, rounds of
// 10 runs each after a warm-up, the build before and this one taken in
// turn, 17.12.2026 (medians): under Xvfb, five rounds at load 23 to 26,
// before 1 982 to 2 613 ms (2.40x to 2.66x the bare dialog), after 1 276 to
// 1 541 ms (1.46x to 1.72x); offscreen, five rounds at load 21 to 26, before
// 1 245 to 1 589 ms (6.10x to 6.99x), after 549 to 842 ms (2.41x to 3.29x);
// offscreen at load 2.7 to 4.0, before 446 and 709 ms (4.74x and 5.94x the
// bare dialog's 94 and 119 ms), after 205 and 331 ms (2.13x and 2.82x beside
// 96 and 117 ms). What
// remains beyond twice the bare dialog is the libraries the bare dialog does
// not load (37 more: Qt Network, Charts, Svg, PrintSupport, GMime with GLib
// and GPGME, Kerberos, libical, Hunspell ...) and the main window made
// before the tenant dialog.
// Again on the merged program (Release, 10 runs after a warm-up, 17.12.2026):
// under Xvfb 250 ms beside the bare dialog's 156 ms (1.60x, load 0.6) and
// 329 ms beside 222 ms (1.48x, load 6.3); offscreen 180 ms beside 77 ms
// (2.34x, load 0.5) and 250 ms beside 110 ms (2.27x, load 7.0), peak 65 MB
// beside 27 MB.
//
// The single-user database attached on a thread of its own while the main
// window is made (Release, Xvfb, 10 runs each after a warm-up, rounds of
// the build before and this one taken in turn, 16.12.2026, a machine at a
// load of 15 to 20 on 8 cores, where the bare dialog alone took 0.6 to
// 1.6 s): before 1.96, 2.41, 2.47, 2.48, 2.49 and 2.80 times the bare
// dialog (medians 1.6 to 3.1 s); after 2.10, 2.18, 2.25 and 2.37 (1.6 to
// 2.6 s). Started before the application object, the attach held back the
// application object's own loading (made at 1.0 to 1.5 s against 0.5 to
// 1.2 s; 2.22 to 2.60 times the bare dialog). The goal of a first window within 0.5 s cannot be judged on a
// machine this busy: the bare dialog alone takes longer. On a quiet machine
// (load 3.6, 10 runs after a warm-up, 16.12.2026): the tenant choice
// painted at 323 ms (317 to 339) against the bare dialog's 171 ms (167 to
// 189), 1.89 times, peak 68.5 MB against 30.0 MB.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace {
long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Run {
    bool Ok = false;
    double AppMs = 0;    // the application object made
    double WindowMs = 0; // the first window painted
    double PeakMB = 0;
    QString Window;
    QString Error;
};

struct Figures {
    QList<double> App, Window, Peak;
    QStringList Windows;
    int Failed = 0;
};

double Median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Run StartOnce(const QString& program, const QProcessEnvironment& env, const QString& probeOut)
{
    Run run;
    QFile::remove(probeOut);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const long long start = Now();
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.Error = QStringLiteral("no window within 60 s");
        return run;
    }
    QFile file(probeOut);
    if (!file.open(QIODevice::ReadOnly)) {
        run.Error = QStringLiteral("ended (exit code %1) without showing a window").arg(process.exitCode());
        return run;
    }
    const QStringList f = QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char(' '));
    if (f.size() < 6) {
        run.Error = QStringLiteral("unreadable probe file");
        return run;
    }
    run.Ok = true;
    run.AppMs = double(f[0].toLongLong() - start) / 1e6;
    run.WindowMs = double(f[2].toLongLong() - start) / 1e6;
    run.PeakMB = f[3].toDouble() / 1024.0;
    run.Window = f[5];
    return run;
}

void Add(Figures& figures, const Run& run)
{
    if (!run.Ok) {
        ++figures.Failed;
        return;
    }
    figures.App << run.AppMs;
    figures.Window << run.WindowMs;
    figures.Peak << run.PeakMB;
    if (!figures.Windows.contains(run.Window))
        figures.Windows << run.Window;
}

QString Line(const QString& name, const Figures& f)
{
    const auto [minIt, maxIt] = std::minmax_element(f.Window.begin(), f.Window.end());
    return QStringLiteral("%1 %2 %3 %4   %5 %6   %7")
        .arg(name, -12)
        .arg(Median(f.Window), 8, 'f', 0)
        .arg(f.Window.isEmpty() ? 0.0 : *minIt, 8, 'f', 0)
        .arg(f.Window.isEmpty() ? 0.0 : *maxIt, 8, 'f', 0)
        .arg(Median(f.App), 8, 'f', 0)
        .arg(Median(f.Peak), 8, 'f', 1)
        .arg(f.Windows.join(QLatin1Char(',')));
}

// The machine's load as /proc/loadavg gives it (1, 5 and 15 minutes).
QString Load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("load unknown");
    return QStringLiteral("load ") + QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// A hard link of the file into the folder, else a copy.
bool Place(const QString& file, const QString& folder)
{
    const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(file, target) && QFile::setPermissions(target, QFileInfo(file).permissions());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QString program = qEnvironmentVariableIsSet("KC_STARTUP_PROGRAM")
                                ? qEnvironmentVariable("KC_STARTUP_PROGRAM")
                                : QStringLiteral(KC_PROGRAM);

    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    for (const QString& folder : {inst + QStringLiteral("/Data"), home, dir.filePath(QStringLiteral("lock")), runtime})
        QDir().mkpath(folder);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!Place(program, inst)
        || !QFile::copy(QStringLiteral(KC_DELIVERED_DB), inst + QStringLiteral("/Data/kelmar_cm.FB"))) {
        out << "cannot set up the installation of " << program << " in " << inst << Qt::endl;
        return 1;
    }
    QFile::setPermissions(inst + QStringLiteral("/Data/kelmar_cm.FB"), QFile::ReadOwner | QFile::WriteOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(xdg));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString probeOut = dir.filePath(QStringLiteral("probe.txt"));
    env.insert(QStringLiteral("KC_PROBE_OUT"), probeOut);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KC_PROBE));

    const QString installed = inst + QLatin1Char('/') + QFileInfo(program).fileName();
    out << "start-up to the first window: " << installed << " beside " << KC_BARE << Qt::endl
        << "platform " << env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")) << ", display "
        << env.value(QStringLiteral("DISPLAY"), QStringLiteral("-")) << ", " << runs << " runs each after a warm-up; "
        << Load() << Qt::endl;
    for (const QString& p : {QStringLiteral(KC_BARE), installed}) {
        const Run warm = StartOnce(p, env, probeOut);
        if (!warm.Ok) {
            out << QFileInfo(p).fileName() << ": " << warm.Error << Qt::endl;
            return 1;
        }
    }

    Figures bare, prog;
    for (int i = 0; i < runs; ++i) {
        const Run b = StartOnce(QStringLiteral(KC_BARE), env, probeOut);
        const Run p = StartOnce(installed, env, probeOut);
        Add(bare, b);
        Add(prog, p);
        out << QStringLiteral("run %1: bare %2 ms, kelmar_cm %3 ms%4")
                   .arg(i + 1, 2)
                   .arg(b.Ok ? QString::number(b.WindowMs, 'f', 0) : b.Error)
                   .arg(p.Ok ? QString::number(p.WindowMs, 'f', 0) : p.Error)
                   .arg(p.Ok ? QStringLiteral(" (application object at %1 ms)").arg(p.AppMs, 0, 'f', 0) : QString())
            << Qt::endl;
    }
    out << Qt::endl
        << "ms from the start of the process; memory: peak resident at the first window" << Qt::endl
        << QStringLiteral("%1 %2 %3 %4   %5 %6   %7")
               .arg(QStringLiteral(""), -12)
               .arg(QStringLiteral("median"), 8)
               .arg(QStringLiteral("min"), 8)
               .arg(QStringLiteral("max"), 8)
               .arg(QStringLiteral("app obj"), 8)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("window"))
        << Qt::endl
        << Line(QStringLiteral("bare Qt"), bare) << Qt::endl
        << Line(QStringLiteral("kelmar_cm"), prog) << Qt::endl;
    const double ratio = Median(bare.Window) > 0 ? Median(prog.Window) / Median(bare.Window) : 0;
    out << QStringLiteral("kelmar_cm/bare %1x; the first window within 500 ms: %2; %3")
               .arg(ratio, 0, 'f', 2)
               .arg(Median(prog.Window) <= 500 ? QStringLiteral("yes") : QStringLiteral("no"), Load())
        << Qt::endl;
    if (bare.Failed || prog.Failed)
        out << "failed runs: bare " << bare.Failed << ", kelmar_cm " << prog.Failed << Qt::endl;
    return bare.Failed || prog.Failed ? 1 : 0;
}

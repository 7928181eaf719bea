// The upgrade in a process of its own, for the tests of an upgrade that
// ends before its end and of one met by another workplace: upgrades the
// database with the delivered scripts as SYSDBA and, once the status window
// shows the step given, either kills itself without any cleaning up
// ("kill") or says "holding" on its output and waits for a line on its
// input before it goes on ("hold"). Arguments: the database (a file, or
// "host:path" with SYSDBA's password in KC_FB_PASSWORD), the connection
// mode ("SingleUser" or "MultiUser"), the step (with "|" and how far, as
// the window shows it: "Definitionen|50 von 50") and what to do there;
// a kill may wait the milliseconds given last (its timer fires only while
// the window is served: inside the statement or commit that runs then).
// The step given is met by every text that begins with it
// ("Zurückspielen|8 von "). KC_HARNESS_FAILING_SCRIPT, where set, is the
// text of a script run after the delivered ones, so that the upgrade fails
// at its end and puts its copy back.
#include "core/app/Global_Status.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Upgrade.h"
#include "db/DBSchema.h"
#include "db/DBVersion.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UseDecimalPointInCLibrary();
    if (argc < 5)
        return 2;
    ConnectionMode = QString::fromLocal8Bit(argv[2]);
    const QString step = QString::fromLocal8Bit(argv[3]);
    const bool kill = QByteArray(argv[4]) == "kill";
    const int killAfterMs = argc > 5 ? QByteArray(argv[5]).toInt() : 0;
    IBDatabase db;
    db.DatabaseName = QString::fromLocal8Bit(argv[1]);
    db.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    if (const QString password = qEnvironmentVariable("KC_FB_PASSWORD"); !password.isEmpty())
        db.Params.insert(QStringLiteral("password"), password);
    db.Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db.Open();
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    MainConnector.Database = &db;
    MainConnector.Transaction = &tr;
    MainConnector.User = QStringLiteral("SYSDBA");
    // The window's step, read whenever the window is served.
    bool reached = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (reached || !Global_Status_Form)
            return;
        const QString shown = Global_Status_Form->Label3->text()
            + (step.contains(QLatin1Char('|')) ? QLatin1Char('|') + Global_Status_Form->Label4->text() : QString());
        if (!shown.startsWith(step))
            return;
        reached = true;
        if (kill && killAfterMs > 0)
            QTimer::singleShot(killAfterMs, [] { std::raise(SIGKILL); });
        else if (kill)
            std::raise(SIGKILL);
        if (kill)
            return;
        std::printf("holding\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            std::raise(SIGKILL);
    });
    watch.start();
    QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    if (const QString failing = qEnvironmentVariable("KC_HARNESS_FAILING_SCRIPT"); !failing.isEmpty())
        scripts << TSchemaScript{QStringLiteral("999_failing.sql"), failing};
    QString message;
    const TDatabaseUpgrade result =
        UpgradeDatabase(MainConnector, scripts, QStringLiteral(KC_DATABASE_VERSION), &message);
    std::printf("%s\n", result == TDatabaseUpgrade::Upgraded ? "upgraded" : qPrintable(message));
    return result == TDatabaseUpgrade::Upgraded ? 0 : 1;
}

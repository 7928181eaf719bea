// The build's tool that makes the database files:
//   kc_dbbuild <database file> <script>...
//     a new database from the scripts;
//   kc_dbbuild --from <base file> <database file> <script>...
//     a copy of the base with the scripts applied to it.
#include "db/DBBuild.h"
#include "db/DBVersion.h"
#include "platform/ib/IBError.h"
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UseDecimalPointInCLibrary();
    QStringList args = app.arguments().mid(1);
    QString base;
    if (args.size() >= 2 && args.first() == QLatin1String("--from")) {
        args.removeFirst();
        base = args.takeFirst();
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kc_dbbuild [--from <base file>] <database file> <script>...\n");
        return 2;
    }
    const QString target = args.takeFirst();
    try {
        if (base.isEmpty())
            BuildDatabase(target, args, QStringLiteral(KC_DATABASE_VERSION));
        else
            DeriveDatabase(base, target, args, QStringLiteral(KC_DATABASE_VERSION));
    } catch (const EIBError& e) {
        std::fprintf(stderr, "kc_dbbuild: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kc_dbbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The build's tool that makes the delivered database file:
//   kc_dbbuild <database file> <script>...
#include "db/DBBuild.h"
#include "db/DBVersion.h"
#include "platform/ib/IBError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kc_dbbuild <database file> <script>...\n");
        return 2;
    }
    const QString target = args.takeFirst();
    try {
        BuildDatabase(target, args, QStringLiteral(KC_DATABASE_VERSION));
    } catch (const EIBError& e) {
        std::fprintf(stderr, "kc_dbbuild: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kc_dbbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}

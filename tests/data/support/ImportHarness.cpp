// The database import or export in a process of its own, for the tests of
// an import that ends before its commit and of an export ended from
// outside: loads the set into the database (import rules built, previous
// data deleted, no users), or writes the database's set, and kills itself,
// without any cleaning up, when the given number of records is loaded or
// written. Arguments: the database file, the set's main file, the number of
// records, and "export" for the export.
#include "data/connection/DB_Catalogue.h"
#include "data/exchange/IBExportImportWork.h"
#include "platform/ib/IBDatabase.h"
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UseDecimalPointInCLibrary();
    if (argc < 4)
        return 2;
    const bool exporting = argc > 4 && QByteArray(argv[4]) == "export";
    if (!exporting)
        CreateImportRules();
    IBDatabase db;
    db.DatabaseName = QString::fromLocal8Bit(argv[1]);
    db.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db.Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db.Open();
    const int records = QByteArray(argv[3]).toInt();
    int done = 0;
    TExportImportReport report;
    report.Record = [&](int) {
        if (++done == records)
            std::raise(SIGKILL);
    };
    if (exporting) {
        ExportDatabase(&db, QString::fromLocal8Bit(argv[2]), TExportOptions(), report);
        std::printf("exported\n");
        return 1;
    }
    TImportOptions options;
    options.NoDeleteTables = {QStringLiteral("T_SY00001"), QStringLiteral("T_SY10000")};
    const TImportResult result = ImportDatabase(&db, QString::fromLocal8Bit(argv[2]), options, report);
    std::printf("%s\n", result.Loaded ? "loaded" : qPrintable(result.Error));
    return 1;
}

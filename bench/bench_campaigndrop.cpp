// Dropping addresses on a campaign of the tool window "Aktive Kampagnen":
// 10 000 address rows of the address list added to a campaign in one
// transaction behind the progress window, beside isql-fb running the same
// calls of the database's procedure (one per address, one commit) on the
// same database, each on a campaign of its own.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_campaigndrop
//   taskset -c 0 build/bench/bench_campaigndrop [addresses] [repetitions]   (default 10000 3)
//
// Release build, both sides on cores 6 and 7 of a shared machine (load about
// 15 on 8 cores), 10 000 addresses, 3 runs each (14.12.2026): the program
// min 1 159 ms, median 1 398 ms; isql-fb min 5 072 ms, median 5 458 ms (its
// start of about 1.1 s included, each call prepared anew): ratio 0.26.
// Before, each new contact number read every contact of the tenant for the
// highest one, so the n-th drop cost more than the one before: isql-fb alone
// took 46.0 s for the first 10 000 calls and 123.8 s for the next 10 000 on
// the same cores; and the progress window painted itself whole once per
// address (10 000 paints, about 5 s in a Debug build).
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "platform/grid/GridRecords.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int CampaignCount = 40;

// The addresses of tenant 1 and the active campaigns 1 .. CampaignCount.
int Generate(const QString& file, int rows)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    BenchInsertAddresses(tr, 1, rows);
    for (int k = 1; k <= CampaignCount; ++k)
        IBSQL::Exec(tr, QStringLiteral("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, :K, :T, 'T')"),
                    {{QStringLiteral("K"), k}, {QStringLiteral("T"), QStringLiteral("Kampagne %1").arg(k)}});
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " addresses and " << CampaignCount << " campaigns inserted in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

// isql-fb's wall time for a script on the database.
qint64 IsqlTime(const QString& file, const QString& script)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"), file});
    if (!isql.waitForStarted())
        return -1;
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    return timer.elapsed();
}

QString Times(const QList<qint64>& iTimes)
{
    return QStringLiteral("min %1 ms, median %2 ms (%3 runs)")
        .arg(*std::min_element(iTimes.begin(), iTimes.end()))
        .arg(BenchMedian(iTimes))
        .arg(iTimes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int repetitions = std::clamp(argc > 2 ? QByteArray(argv[2]).toInt() : 3, 1, CampaignCount / 2);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;

    QList<int> addresses;
    QList<qint64> program;
    {
        auto db = BenchConnect(file);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        tr.StartTransaction();
        BenchBindProgram(db.get(), &tr);
        for (const QVariantList& row :
             IBSQL::SelectRows(&tr, QStringLiteral("select ADRNUM from T_AD00001 where MANDAT = 1 order by ADRNUM")))
            addresses << row.value(0).toInt();
        // The address list's drag payload.
        TGridDragRecords records;
        records.KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
        records.Fields = QStringList{QStringLiteral("MANDAT"), QStringLiteral("ADRNUM")};
        for (int a : addresses)
            records.Rows << QVariantList{1, a};
        auto* tool = new TMA_CampaignTool_Form();
        MA_CampaignTool_Form = tool;
        tool->show();
        for (int r = 1; r <= repetitions; ++r)
            program << Time([&] { tool->DropRecords(records, r); });
        const QVariant added = IBSQL::SelectValue(
            &tr, QStringLiteral("select IST_ADRCNT from T_MA00001 where MANDAT = 1 and KAMNUM = 1"));
        out << "(a) dropping " << addresses.size() << " addresses on the tool window (one transaction, progress "
            << "window): " << Times(program) << "; campaign 1 counts " << added.toString()
            << " addresses\n";
        out.flush();
        delete tool;
        MA_CampaignTool_Form = nullptr;
        BenchUnbindProgram();
        tr.Commit();
        db->Close();
    }

    // The same procedure calls through isql-fb, one commit at the end.
    QList<qint64> isql;
    for (int r = 1; r <= repetitions; ++r) {
        QString script;
        script.reserve(addresses.size() * 60);
        for (int a : addresses)
            script += QStringLiteral("execute procedure P_KT00001B(1, 'KAM', %1, %2);\n").arg(CampaignCount / 2 + r).arg(a);
        script += QStringLiteral("commit;\n");
        isql << IsqlTime(file, script);
    }
    const qint64 start = IsqlTime(file, QStringLiteral("select 1 from rdb$database;\n"));
    out << "(b) isql-fb, the same " << addresses.size() << " calls and one commit (its own start " << start
        << " ms included): " << Times(isql) << "\n";
    const double ratio = double(BenchMedian(program)) / double(std::max<qint64>(1, BenchMedian(isql)));
    out << "(c) median ratio program / isql-fb: " << QString::number(ratio, 'f', 2) << "\n";
    return 0;
}

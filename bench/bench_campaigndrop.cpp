// Dropping addresses on a campaign of the tool window "Aktive Kampagnen":
// 10 000 address rows of the address list added to a campaign in one
// transaction behind the progress window, in turn with the same work done
// by the database alone: one execute block on the same connection that
// calls, for each address, the procedure the drop calls (the check for a
// contact already there, the contact number, the insert), committed (each
// on a campaign of its own). An earlier reference, one plain insert ...
// select numbered from the generator, skipped the check and the tenant's
// number.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_campaigndrop
//   build/bench/bench_campaigndrop [addresses] [repetitions]   (default 10000 3)
//
// Earlier figures set the program beside isql-fb calling the procedure once
// per address with its own start (ratio 0.26 on 14.12.2026), which flattered
// the program. Before that, each new contact number read every contact of
// the tenant for the highest one, so the n-th drop cost more than the one
// before: isql-fb alone took 46.0 s for the first 10 000 calls and 123.8 s
// for the next 10 000 on the same cores; and the progress window painted
// itself whole once per address (10 000 paints, about 5 s in a Debug build).
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "platform/grid/GridRecords.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QElapsedTimer>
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

// The reference: the same work done by the database alone, in one execute
// block on the program's connection, committed: for each address of the
// tenant, in the order of the drop, the procedure the drop calls (the check
// for a contact of the address on the campaign already there, the tenant's
// next contact number, the insert). What the program adds is its round trip
// per address and the progress window.
qint64 DatabaseDropTime(IBTransaction* tr, int kamnum)
{
    return Time([&] {
        IBSQL::Exec(tr,
                    QStringLiteral("execute block as declare a integer; declare c integer; begin "
                                   "for select ADRNUM from T_AD00001 where MANDAT = 1 order by ADRNUM into :a do "
                                   "select ADDCNT from P_KT00001B(1, 'KAM', %1, :a) into :c; end")
                        .arg(kamnum));
        tr->CommitRetaining();
    });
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
    const int repetitions = std::clamp(argc > 2 ? QByteArray(argv[2]).toInt() : 3, 1, CampaignCount / 2 - 1);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;

    QList<int> addresses;
    TInTurn times;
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
        // Each on a campaign of its own: the program on 1, 2, ..., the
        // database alone on the second half.
        int drop = 0, alone = CampaignCount / 2;
        times = InTurn(
            repetitions, [&] { return Time([&] { tool->DropRecords(records, ++drop); }); },
            [&] { return DatabaseDropTime(&tr, ++alone); });
        const QVariant added = IBSQL::SelectValue(
            &tr, QStringLiteral("select IST_ADRCNT from T_MA00001 where MANDAT = 1 and KAMNUM = 1"));
        const QVariant inserted = IBSQL::SelectValue(
            &tr, QStringLiteral("select IST_ADRCNT from T_MA00001 where MANDAT = 1 and KAMNUM = :K"),
            {{QStringLiteral("K"), CampaignCount / 2 + 1}});
        out << "(a) dropping " << addresses.size() << " addresses on the tool window (one transaction, progress "
            << "window): " << Times(times.Program) << "; campaign 1 counts " << added.toString() << " addresses\n";
        out << "(b) the same work by the database alone (one execute block calling the drop's procedure per "
            << "address), committed: " << Times(times.Reference) << "; its campaign counts " << inserted.toString()
            << " addresses\n";
        out << "(c) program / database alone (in turn, load " << BenchLoad() << "): " << RatioText(times) << "\n";
        out.flush();
        delete tool;
        MA_CampaignTool_Form = nullptr;
        BenchUnbindProgram();
        tr.Commit();
        db->Close();
    }
    return 0;
}

#include "BenchSupport.h"

#include "platform/ib/IBDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

std::unique_ptr<IBDatabase> BenchConnect(const QString& file)
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = file;
    db->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db->Open();
    return db;
}

QString BenchDatabase(const QTemporaryDir& dir, int rows, QTextStream& out)
{
    const QString file = dir.filePath(QStringLiteral("bench.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file)) {
        out << "cannot copy the template database " << KC_TEMPLATE_DB << "\n";
        return {};
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--generate"), file, QString::number(rows)})
        != 0) {
        out << "generating the rows failed\n";
        return {};
    }
    out << rows << " rows generated in " << timer.elapsed() << " ms\n";
    out.flush();
    return file;
}

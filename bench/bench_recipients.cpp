// The recipient picker of the composer over a tenant of 100 000 addresses
// beside the address list: each name search timed in both windows in the
// same run (the box filled, the list loaded, the first screen painted), so
// that the ratio holds on a busy machine. Then the spell check of a mail of
// 20 000 German words with Hunspell (every unknown word ignored once and
// for all, as a user would who only wants the check to end).
//
// Build and run:
//   cmake --build build --target bench_recipients
//   build/bench/bench_recipients [addresses] [repetitions]   (default 100000 5)
#include "BenchSupport.h"

#include "addresses/address/AD_AddressList.h"
#include "core/services/LoginService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "mail/composer/EM_AddAddress.h"
#include "mail/composer/EM_Spelling.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <random>

namespace {

// The main transaction of the windows.
struct PickerBenchLogin : LoginStandIn {
    IBTransaction* Transaction = nullptr;
    IBTransaction* MainTransaction() override { return Transaction; }
};

// The addresses of tenant 1 and their search pieces, written as an import
// writes them (the pieces after the rows).
int Generate(const QString& file, int rows)
{
    BenchSession session(file);
    BenchInsertAddresses(session.Tr.get(), 1, rows);
    session.Tr->Commit();
    session.Tr->StartTransaction();
    IBSQL::Exec(session.Tr.get(), QStringLiteral("execute procedure P_AD00090C(null)"));
    session.Tr->Commit();
    return 0;
}

QString Median(QList<qint64> t)
{
    std::sort(t.begin(), t.end());
    return QStringLiteral("min %1 ms, median %2 ms").arg(t.first()).arg(t[t.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // sizes and layouts into the test folders
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int repetitions = std::max(1, args.size() > 2 ? args.at(2).toInt() : 5);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;

    // Both windows load as the program's, with the automatic update on.
    SettingAutoUpdateAD_AddressList = true;
    SettingAutoUpdateSelection = true;
    SetVisibilityFilters({});
    Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
    BenchSession session(file);
    auto login = std::make_unique<PickerBenchLogin>();
    login->Transaction = session.Tr.get();
    Services::Install(std::move(login));
    CurrentMANDAT = 1;
    MANDATFilter = QStringLiteral("MANDAT = 1");
    MainConnector.User = QStringLiteral("SYSDBA");
    MainConnector.Database = session.Db.get();
    MainConnector.Transaction = session.Tr.get();

    auto* list = new TAD_AddressList_Form();
    list->resize(1400, 900);
    list->show();
    auto* picker = new TEM_AddAddress_Form();
    picker->resize(1000, 700);
    picker->LoadAddress(QString(), QString(), QString(), TMailSend::msTo);
    picker->show();
    QCoreApplication::processEvents();

    const auto listSearch = [&](const QString& text) {
        list->EditNameFilter->setText(text);
        list->LoadAddressList();
        QCoreApplication::processEvents();
        list->Grid1->grab();
    };
    const auto pickerSearch = [&](const QString& text) {
        picker->EditNameFilter->setText(text);
        picker->RefreshSourceLists();
        QCoreApplication::processEvents();
        picker->GridAddress->grab();
    };
    out << "Name search over " << rows << " addresses, first screen painted (" << repetitions << " runs each):\n";
    for (const char* text : {"zwirbel", "mann", "müller", "berg"}) {
        QList<qint64> inList, inPicker;
        for (int i = 0; i < repetitions; ++i) {
            listSearch(QString());
            inList << Time([&] { listSearch(QString::fromUtf8(text)); });
            pickerSearch(QString());
            inPicker << Time([&] { pickerSearch(QString::fromUtf8(text)); });
        }
        out << "  \"" << QString::fromUtf8(text) << "\": address list " << Median(inList) << " ("
            << list->T_AD00001->RecordCount() << " rows held); picker " << Median(inPicker) << " ("
            << picker->T_AD00001->RecordCount() << " rows held)\n";
    }
    picker->close();
    delete list;

    // The spell check of 20 000 words.
    std::mt19937 rnd(4711);
    QStringList lines;
    int words = 0;
    while (words < 20000) {
        const QStringList chunk = QString::fromUtf8(BenchWords(rnd, 4000)).split(QLatin1Char('\n'));
        for (const QString& line : chunk) {
            if (words >= 20000)
                break;
            lines << line;
            words += int(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        }
    }
    QList<qint64> spelling;
    int questions = 0;
    for (int i = 0; i < repetitions; ++i) {
        QStringList text = lines;
        questions = 0;
        spelling << Time([&] {
            auto speller = std::make_unique<MailSpelling::TSpeller>(MailSpelling::DefaultDictionary());
            MailSpelling::CheckSpellingLines(speller, text, QLatin1Char('>'), [&](const MailSpelling::TSpellQuestion&) {
                ++questions;
                return MailSpelling::TSpellAnswer{MailSpelling::TSpellAction::IgnoreAll, {}};
            });
        });
    }
    out << "Spell check of " << words << " words in " << lines.size() << " lines (dictionary loaded, "
        << questions << " words asked about): " << Median(spelling) << "\n";
    return 0;
}

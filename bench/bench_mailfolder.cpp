// The mail window over a local folder of 50 000 mails (index rows): time to
// the first screen when the window opens on the folder, to reload it, to
// group it by age, and to search five fields of the whole index for a word
// many mails hold and for one only a few hold. Every figure includes one
// paint of the window (1400 x 900, offscreen) and the preview of the
// focused mail.
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_mailfolder
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_mailfolder [mails] [runs]   (default 50000 5)
// Each figure is the median of the runs, beside the best.
#include "core/util/Globals.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailList.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

const char* const Words[] = {"Angebot", "Rechnung", "Termin", "Projekt", "Lieferung", "Anfrage", "Bestellung",
                             "Protokoll", "Einladung", "Vertrag", "Mahnung", "Bericht"};
const char* const Names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};

void Fill(TUN_MailLocal_Form& store, int mails)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < mails; ++i) {
        TMailIndexRow row;
        row.EMAFIL = QStringLiteral("mail%1.eml").arg(i, 6, 10, QLatin1Char('0'));
        row.EMAFOL = MailFolderNo::Inbox;
        row.EMAUNR = i % 7 == 0 ? QStringLiteral("T") : QStringLiteral("F");
        const QString name = QString::fromUtf8(Names[i % 8]);
        row.EMASUB = QStringLiteral("%1 %2 Nr. %3").arg(QString::fromUtf8(Words[i % 12])).arg(name).arg(i);
        // One mail in a thousand names the rare word.
        if (i % 1000 == 500)
            row.EMASUB += QStringLiteral(" Zwirbeldinger");
        row.EMAFRO = QStringLiteral("%1 <%2@beispiel.de>").arg(name, name.toLower());
        row.EMAREC = QStringLiteral("Vertrieb <vertrieb@firma.de>, Einkauf <einkauf@firma.de>");
        row.EMACC = i % 3 == 0 ? QStringLiteral("chef@firma.de") : QString();
        row.EMADAT = now.addSecs(-qint64(i) * 600);
        row.EMASIZ = 4 + i % 200;
        row.EMAATT = i % 9 == 0 ? 1 : 0;
        store.AppendMailIndexRow(row);
        {
            QFile f(TUN_MailLocal_Form::MailFilePath(row.EMAFIL));
            f.open(QIODevice::WriteOnly);
            f.write("From: a@x.de\r\nTo: b@x.de\r\nSubject: " + row.EMASUB.toUtf8()
                    + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n");
        }
    }
}

struct Figure {
    std::vector<qint64> Runs;
    void Add(qint64 ms) { Runs.push_back(ms); }
    QString Text() const
    {
        std::vector<qint64> sorted = Runs;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("median %1 ms, best %2 ms").arg(sorted[sorted.size() / 2]).arg(sorted.front());
    }
};

qint64 Timed(QWidget* window, const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    window->grab();
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int mails = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 50000;
    const int runs = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5;
    QTextStream out(stdout);
    QTemporaryDir dir;
    MailFolder = dir.path();
    CreateMailFolders(MailFolder);
    TUN_MailLocal_Form store;
    UN_MailLocal_Form = &store;
    store.SaveMailDatabase();
    store.LoadMailDatabase();
    QElapsedTimer fill;
    fill.start();
    Fill(store, mails);
    out << mails << " index rows made in " << fill.elapsed() << " ms" << Qt::endl;

    Figure open, reload, group, findMany, findFew;
    int manyHits = 0, fewHits = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        auto* window = new TEM_MailList_Form;
        window->resize(1400, 900);
        window->show();
        window->LocateFolder(MailFolderNo::Inbox);
        window->LoadMailFolder(true, true);
        QApplication::processEvents();
        window->grab();
        open.Add(t.elapsed());
        reload.Add(Timed(window, [window] { window->LoadMailFolder(false, true); }));
        group.Add(Timed(window, [window] { window->GroupByAge(true); }));
        window->GroupByAge(false);
        for (QCheckBox* box : {window->CheckFindEMASUB, window->CheckFindEMAREC, window->CheckFindEMAFRO,
                               window->CheckFindEMACC, window->CheckFindEMABCC})
            box->setChecked(true);
        window->CheckFindEMAFOL->setChecked(false);
        window->EditFind->setText(QStringLiteral("müller"));
        findMany.Add(Timed(window, [window] { window->FindMails(true, true, -1); }));
        manyHits = window->dxMemMail->RecordCount();
        window->EditFind->setText(QStringLiteral("zwirbel"));
        findFew.Add(Timed(window, [window] { window->FindMails(true, true, -1); }));
        fewHits = window->dxMemMail->RecordCount();
        window->close();
        delete window;
        QApplication::processEvents();
    }
    out << "open the window on the folder:       " << open.Text() << Qt::endl;
    out << "reload the folder:                   " << reload.Text() << Qt::endl;
    out << "group by age:                        " << group.Text() << Qt::endl;
    out << "find in five fields, " << manyHits << " hits:     " << findMany.Text() << Qt::endl;
    out << "find in five fields, " << fewHits << " hits:          " << findFew.Text() << Qt::endl;
    UN_MailLocal_Form = nullptr;
    return 0;
}

#pragma once
// The upgrade's tests' own pieces: databases made as older programs left
// them, the status window watched as the user sees it, and the start as the
// program makes it (tst_upgrade, tst_upgradekilled).
#include "support/DbFixture.h"

#include "core/app/Global_Status.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "db/DBVersion.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace KcUpgradeTest {

inline const QString Current = QStringLiteral(KC_DATABASE_VERSION);

inline QString Scalar(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toString().trimmed(); }

// The database of the transaction, its rows committed, made one of version
// 1.17.0 (the search pieces with their second index); the transaction ends.
inline void MakeVersion117(IBTransaction* tr)
{
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.17.0'");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "create index I_AD00090B on T_AD00090 (MANDAT, ADRNUM)");
    tr->Commit();
}

// Addresses 1 to count of tenant 1, each with its own name and firm.
inline void AddAddresses(IBTransaction* tr, int count)
{
    IBSQL::Exec(tr, QString("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                            "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, FIRNAM, ORT_01) values (1, :i, "
                            "'Hans', 'Quappenfaenger ' || :i, 'Zwirbel und Söhne ' || :i, 'Köln'); i = i + 1; end end")
                        .arg(count));
}

// The database's forced writes on, as an installed database writes (the
// copy's transaction committed and started again).
inline void ForcedWritesOn(KcTest::TestDatabase& copy)
{
    copy.Database()->Close();
    IBDatabase on;
    on.DatabaseName = copy.Database()->DatabaseName;
    on.Params = copy.Database()->Params;
    on.Params.insert(QStringLiteral("force_write"), QStringLiteral("1"));
    on.Open();
    on.Close();
    copy.Database()->Open();
    copy.Transaction()->StartTransaction();
}

// 3000 addresses with long notes (their search pieces come with them), and
// the database's forced writes on.
inline void FillForTheWindow(KcTest::TestDatabase& copy)
{
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                    "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, NOTICE) values (1, :i, 'Hans', "
                    "'Quappenfaenger ' || :i, lpad('', 3000, 'Zwirbel und Söhne ')); i = i + 1; end end");
    tr->Commit();
    ForcedWritesOn(copy);
}

// What the status window paints: each step and how far it is, as often as
// its labels are painted ("Suchindex|", "Kopie|3 von 23 MB"), whatever the
// speed of the machine.
class TStatusPaints : public QObject {
public:
    std::function<void()> Painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && Global_Status_Form && watched == Global_Status_Form->Label4)
            Painted();
        return false;
    }
};

// What the status window shows. Shown: what it paints (every step shown).
// Seen: read every 2 ms while it stands; the timer fires only while the
// program's events are served, so the entries of a step count how often the
// window was served during it.
struct TStatusSeen {
    QStringList Seen;
    QStringList Shown;
    QSet<QString> Captions;
    bool Modal = true;
    // Texts wider than their label: cut off on the screen.
    QSet<QString> Cut;
    QTimer Timer;
    TStatusPaints Paints;

    TStatusSeen()
    {
        Timer.setInterval(2);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (!Global_Status_Form || !Global_Status_Form->isVisible())
                return;
            Seen << Text(Global_Status_Form);
            Modal = Modal && Global_Status_Form->isModal();
        });
        Timer.start();
        Paints.Painted = [this] {
            Shown << Text(Global_Status_Form);
            Captions << Global_Status_Form->windowTitle();
            for (const QLabel* label : {Global_Status_Form->Label3, Global_Status_Form->Label4})
                if (label->fontMetrics().horizontalAdvance(label->text()) > label->width())
                    Cut << label->text();
        };
        qApp->installEventFilter(&Paints);
    }
    ~TStatusSeen() { qApp->removeEventFilter(&Paints); }
    static QString Text(const TGlobal_Status_Form* form) { return form->Label3->text() + "|" + form->Label4->text(); }
    // How often the window was served while it showed what pattern matches.
    int Count(const QString& pattern) const { return int(Seen.filter(QRegularExpression(pattern)).size()); }
    // Whether the window showed what pattern matches.
    bool Showed(const QString& pattern) const { return !Shown.filter(QRegularExpression(pattern)).isEmpty(); }
    // The steps shown, in their order, each once where it follows itself.
    QStringList Steps() const
    {
        QStringList steps;
        for (const QString& s : Shown)
            if (!s.startsWith('|') && (steps.isEmpty() || steps.last() != s.section('|', 0, 0)))
                steps << s.section('|', 0, 0);
        return steps;
    }
    QByteArray Text() const { return (Shown.join(", ") + " / served: " + Seen.join(", ")).toUtf8(); }
};

// The start of the program installed in folder (its database in Data/), as
// the program makes it, its window watched by seen (its boxes answered by
// the caller's BoxAnswerer).
inline void StartAsTheProgram(const QString& folder, TStatusSeen& seen)
{
    ProgramFolder = folder;
    DataFolder = folder + "/nichts";
    MainConnector.Security = nullptr;
    LoadLogin();
    seen.Timer.stop();
}

inline QByteArray FileHash(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    return hash.result();
}

// The upgrade harness beside the test program (tests/data/support).
inline QString UpgradeHarness() { return QCoreApplication::applicationDirPath() + "/kc_upgrade_harness"; }

} // namespace KcUpgradeTest

// A quit signal, as the desktop sends it at log-out, while the editor that
// "Neu" of a window opened holds what the user typed: every editor keeps the
// new record with what was typed, as OK would have stored it, and leaves
// none behind when nothing was typed; the program ends through its own quit
// path, as the signal handler runs it.
#include "app/support/ProgramWindows.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressList.h"
#include "core/layout/trControls.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <csignal>

namespace {

// Tenant 1: address 1 (the records the editors of the program windows open
// refer to it).
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
};

// A window's "Neu" and its editor: the navigation key, the link of the
// function panel or the menu item that opens the editor, the edits the user
// types into (object name, text), and the count of the rows that hold the
// typed text and of all rows of the table.
struct TNewRoad {
    const char* Name;
    const char* Key;
    const char* Anchor; // a link of the function panel, else
    const char* Action; // a menu item of the window
    QList<std::pair<const char*, const char*>> Typed;
    const char* Stored;
    const char* All;
};

const QList<TNewRoad>& NewRoads()
{
    static const QList<TNewRoad> roads{
        {"offer", "FK_InvoiceList", "New", nullptr, {{"EditZUONUM", "R-4711"}},
         "select count(*) from T_FK00010 where ZUONUM = 'R-4711'", "select count(*) from T_FK00010"},
        {"product", "AR_ProductList", "New", nullptr, {{"EditARTTXT", "Schraube"}},
         "select count(*) from T_AR00001 where ARTTXT = 'Schraube'", "select count(*) from T_AR00001"},
        {"calculation", "KA_CalculationList", "New", nullptr, {{"EditKALTXT", "Umbau"}},
         "select count(*) from T_KA00001 where KALTXT = 'Umbau'", "select count(*) from T_KA00001"},
        {"text", "TX_TextList", "New", nullptr, {{"EditTEXTXT", "Brief"}},
         "select count(*) from T_TX00001 where TEXTXT = 'Brief'", "select count(*) from T_TX00001"},
        {"document", "DK_DocumentList", "New", nullptr, {{"EditDOKTXT", "Vertrag"}},
         "select count(*) from T_DK00001 where DOKTXT = 'Vertrag'", "select count(*) from T_DK00001"},
        {"collection", "FL_FolderList", "New", nullptr, {{"EditFOLTXT", "Messe"}},
         "select count(*) from T_FL00001 where FOLTXT = 'Messe'", "select count(*) from T_FL00001"},
        {"campaign", "MA_CampaignList", "New", nullptr, {{"EditKAMTXT", "Sommer"}},
         "select count(*) from T_MA00001 where KAMTXT = 'Sommer'", "select count(*) from T_MA00001"},
        {"web page", "IN_InternetList", "New", nullptr, {{"EditINTTXT", "Start"}},
         "select count(*) from T_IN00001 where INTTXT = 'Start'", "select count(*) from T_IN00001"},
        {"project", "PJ_ProjectList", "New", nullptr, {{"EditPRJTXT", "Umzug"}},
         "select count(*) from T_PJ00001 where PRJTXT = 'Umzug'", "select count(*) from T_PJ00001"},
        {"season profile", "FI_SeasonList", "New", nullptr, {{"EditSAITXT", "Winter"}},
         "select count(*) from T_FI00001 where SAITXT = 'Winter'", "select count(*) from T_FI00001"},
        {"cost account", "FI_CostTree", nullptr, "PopupMasterNew", {{"EditZUONUM", "4711"}, {"EditKONTXT", "Miete"}},
         "select count(*) from T_FI00003 where KONTXT = 'Miete' and ZUONUM = '4711'", "select count(*) from T_FI00003"},
        {"salutation", "AD_MasterData", "New", nullptr, {{"EditANRTXT", "Frau Dr."}},
         "select count(*) from T_ST00100 where ANRTXT = 'Frau Dr.'", "select count(*) from T_ST00100"},
        {"address", "AD_AddressList", "New", nullptr, {{"EditNACNAM", "Kranz"}},
         "select count(*) from T_AD00001 where NACNAM = 'Kranz'", "select count(*) from T_AD00001"},
        // (The calendar's "Neu" needs the scheduler module of the program's
        // start; the address's "Neuer Termin" opens the same editor.)
        {"appointment", "AD_AddressList", nullptr, "MenuNewDate", {{"EditCAPTIO", "Abnahme Bad"}},
         "select count(*) from T_CL00001 where CAPTIO = 'Abnahme Bad'", "select count(*) from T_CL00001"},
        {"to-do", "TD_ToDoList", "New", nullptr, {{"EditAUFTXT", "Anrufen"}},
         "select count(*) from T_TD00001 where AUFTXT = 'Anrufen'", "select count(*) from T_TD00001"},
        {"memo", "ME_MemoList", "New", nullptr, {{"EditCAPTIO", "Einkauf"}},
         "select count(*) from T_ME00001 where CAPTIO = 'Einkauf'", "select count(*) from T_ME00001"},
    };
    return roads;
}

int Count(const KcTest::AddressDb& iDb, const char* iSql)
{
    return KcTest::CommittedRows(iDb, QString::fromLatin1(iSql)).value(0).toInt();
}

} // namespace

class TestNewAtQuit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedNewRecordStays_data();
    void typedNewRecordStays();

private:
    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestNewAtQuit::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
    m_program->Host().Start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_program->Host().Start()));
}

void TestNewAtQuit::cleanup() { m_program.reset(); }

void TestNewAtQuit::typedNewRecordStays_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("typed");
    for (const TNewRoad& r : NewRoads()) {
        QTest::addRow("%s, typed", r.Name) << QString::fromLatin1(r.Name) << true;
        QTest::addRow("%s, nothing typed", r.Name) << QString::fromLatin1(r.Name) << false;
    }
}

void TestNewAtQuit::typedNewRecordStays()
{
    QFETCH(QString, road);
    QFETCH(bool, typed);
    const TNewRoad* r = nullptr;
    for (const TNewRoad& each : NewRoads())
        if (road == QLatin1String(each.Name))
            r = &each;
    QVERIFY(r);
    const KcTest::AddressDb& db = m_program->Db();
    const int before = Count(db, r->All);
    TForm* window = m_program->Host().Open<TForm>(QString::fromLatin1(r->Key));
    QVERIFY2(window, "the window did not open");
    QCoreApplication::processEvents();
    // What the address list's "Extras" opens belongs to the address shown.
    if (auto* list = qobject_cast<TAD_AddressList_Form*>(window))
        QTRY_VERIFY(list->T_AD00001->Active() && list->T_AD00001->Locate("ADRNUM", 1));

    QStringList missing;
    KcTest::QuitWhileModal quit(m_program->Host().Start());
    const int result = quit.Run(
        [r](QWidget* working) {
            if (r->Anchor) {
                auto* panel = working->findChild<TtrFunctionPanel*>();
                if (panel)
                    emit panel->AnchorClick(QString::fromLatin1(r->Anchor));
            } else if (auto* action = working->findChild<QAction*>(QString::fromLatin1(r->Action))) {
                action->trigger();
            }
        },
        [&](QWidget* editor) {
            if (!typed)
                return;
            for (const auto& [name, text] : r->Typed) {
                auto* edit = editor->findChild<QLineEdit*>(QString::fromLatin1(name));
                if (!edit || !edit->isVisibleTo(editor)) {
                    missing << QString::fromLatin1(name);
                    continue;
                }
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromUtf8(text));
            }
        },
        SIGTERM);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the editor: ") + missing.join(QLatin1Char(' '))));
    QCOMPARE(result, 0);
    QVERIFY(QuitRequested);
    QVERIFY(!quit.Modal());
    if (typed) {
        QCOMPARE(Count(db, r->Stored), 1);
        QCOMPARE(Count(db, r->All), before + 1);
    } else {
        QCOMPARE(Count(db, r->All), before);
    }
}

KC_TEST_MAIN(TestNewAtQuit)
#include "tst_newatquit.moc"

// A quit signal, as the desktop sends it at log-out, while the editor that
// "Neu" of a window opened holds what the user typed: every editor keeps the
// new record with what was typed, as OK would have stored it, and leaves
// none behind when nothing was typed; the program ends through its own quit
// path, as the signal handler runs it. The same with a dialog opened from an
// editor open, or after its OK while the editor still is: the modal windows
// end from the innermost out, each as its OK would end it where the user
// changed it, and an editor that a dialog stored into by its OK counts as
// changed; so the quit keeps what the two OKs would store, and nothing where
// the user changed nothing.
#include "app/support/ProgramWindows.h"
#include "support/ModalWindows.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressList.h"
#include "core/layout/trControls.h"
#include "core/services/UserEditorService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "data/users/Global_UserEdit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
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

int Count(const KcTest::AddressDb& iDb, const QString& iSql)
{
    return KcTest::CommittedRows(iDb, iSql).value(0).toInt();
}

// Types the texts into the line edits of the window as the user does; the
// names of those it does not show go to ioMissing.
void TypeInto(QWidget* iWindow, const QList<std::pair<const char*, const char*>>& iTyped, QStringList& ioMissing)
{
    for (const auto& [name, text] : iTyped) {
        auto* edit = iWindow->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!edit || !edit->isVisibleTo(iWindow)) {
            ioMissing << QString::fromLatin1(name);
            continue;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
}

// An editor and a dialog opened from it: how the editor opens from the
// working window, how the dialog opens from the editor (it runs modally:
// called once the editor shows), the edits of the dialog the user types
// into, and the counts of the rows the two OKs store (each expected 1 after
// a quit, where anything was typed) and of all rows that either could add.
struct TNestedRoad {
    const char* Name;
    std::function<void(QWidget* iWorking)> OpenEditor;
    std::function<void(QWidget* iEditor)> OpenDialog;
    QList<std::pair<const char*, const char*>> Typed;
    QStringList Stored;
    QStringList All;
};

// SYSDBA's own settings in the single-user mode, with his mail accounts,
// as the user list opens them.
void OpenUserEditor(QWidget*)
{
    MainConnector.Embedded = true;
    UserRIGEMA = true;
    UserTable = DB_Interbase_Form->T_UR00001;
    MailAccountTable = DB_Interbase_Form->T_UR00004;
    Services::UserEditor().ShowUserEdit(QStringLiteral("SYSDBA"));
}

const QList<TNestedRoad>& NestedRoads()
{
    static const QList<TNestedRoad> roads{
        {"mail account in the user editor", OpenUserEditor,
         [](QWidget* editor) {
             auto* form = qobject_cast<TGlobal_UserEdit_Form*>(editor);
             QVERIFY(form);
             form->PageControl->setCurrentWidget(form->TabAccounts);
             form->AccountInsert->trigger();
         },
         {{"EditCAPTIO", "Firma"}, {"EditADDRES", "info@firma.de"}},
         {"select count(*) from T_UR00004 where SYSUSR = 'SYSDBA' and CAPTIO = 'Firma' "
          "and ADDRES = 'info@firma.de'"},
         {"select count(*) from T_UR00004"}},
        // The new address stays with its appointment: an address that its
        // editor would throw away would leave the appointment to nobody.
        {"appointment in a new address",
         [](QWidget* working) {
             if (auto* panel = working->findChild<TtrFunctionPanel*>())
                 emit panel->AnchorClick(QStringLiteral("New"));
         },
         [](QWidget* editor) {
             if (auto* action = editor->findChild<QAction*>(QStringLiteral("Neuer Termin")))
                 action->trigger();
         },
         {{"EditCAPTIO", "Abnahme Bad"}},
         {"select count(*) from T_CL00001 where CAPTIO = 'Abnahme Bad'",
          "select count(*) from T_AD00001 A where A.ADRNUM <> 1 and exists (select 1 from T_CL00002 P join "
          "T_CL00001 C on C.MANDAT = P.MANDAT and C.TERNUM = P.TERNUM where C.CAPTIO = 'Abnahme Bad' "
          "and P.ADRNUM = A.ADRNUM)"},
         {"select count(*) from T_CL00001", "select count(*) from T_AD00001"}},
    };
    return roads;
}

} // namespace

class TestNewAtQuit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedNewRecordStays_data();
    void typedNewRecordStays();
    void bothOKsAreKept_data();
    void bothOKsAreKept();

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
    const int before = Count(db, QString::fromLatin1(r->All));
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
            if (typed)
                TypeInto(editor, r->Typed, missing);
        },
        SIGTERM);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the editor: ") + missing.join(QLatin1Char(' '))));
    QCOMPARE(result, 0);
    QVERIFY(QuitRequested);
    QVERIFY(!quit.Modal());
    if (typed) {
        QCOMPARE(Count(db, QString::fromLatin1(r->Stored)), 1);
        QCOMPARE(Count(db, QString::fromLatin1(r->All)), before + 1);
    } else {
        QCOMPARE(Count(db, QString::fromLatin1(r->All)), before);
    }
}

void TestNewAtQuit::bothOKsAreKept_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("typed");
    // The user pressed the dialog's OK himself; else the quit comes while
    // the dialog is open.
    QTest::addColumn<bool>("okPressed");
    for (const TNestedRoad& r : NestedRoads()) {
        QTest::addRow("%s, OK, quit in the editor", r.Name) << QString::fromLatin1(r.Name) << true << true;
        QTest::addRow("%s, quit in the dialog", r.Name) << QString::fromLatin1(r.Name) << true << false;
        QTest::addRow("%s, nothing typed", r.Name) << QString::fromLatin1(r.Name) << false << false;
    }
}

void TestNewAtQuit::bothOKsAreKept()
{
    QFETCH(QString, road);
    QFETCH(bool, typed);
    QFETCH(bool, okPressed);
    const TNestedRoad* r = nullptr;
    for (const TNestedRoad& each : NestedRoads())
        if (road == QLatin1String(each.Name))
            r = &each;
    QVERIFY(r);
    const KcTest::AddressDb& db = m_program->Db();
    QList<int> before;
    for (const QString& all : r->All)
        before << Count(db, all);
    TForm* window = m_program->Host().Open<TForm>(QStringLiteral("AD_AddressList"));
    QVERIFY2(window, "the window did not open");
    QCoreApplication::processEvents();

    QStringList missing;
    bool innerShown = false;
    KcTest::QuitWhileModal quit(m_program->Host().Start());
    const int result = quit.Run(
        [r](QWidget* working) { r->OpenEditor(working); },
        [&](QWidget* editor) {
            QTimer::singleShot(0, editor, [r, editor] { r->OpenDialog(editor); });
            KcTest::WhenModalAbove(editor, [&, editor](QWidget* dialog) {
                innerShown = true;
                if (typed)
                    TypeInto(dialog, r->Typed, missing);
                if (!okPressed) {
                    ::raise(SIGTERM);
                    return;
                }
                QTest::keyClick(dialog, Qt::Key_F8);
                // Once the dialog is gone and the editor is the top window
                // again, the desktop ends the program.
                KcTest::WhenModalOnTop(editor, [] { ::raise(SIGTERM); });
            });
        },
        0);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the dialog: ") + missing.join(QLatin1Char(' '))));
    QVERIFY(innerShown);
    QCOMPARE(result, 0);
    QVERIFY(QuitRequested);
    QVERIFY(!quit.Modal());
    for (const QString& stored : r->Stored)
        QCOMPARE(Count(db, stored), typed ? 1 : 0);
    for (qsizetype i = 0; i < r->All.size(); ++i)
        QCOMPARE(Count(db, r->All[i]), before[i] + (typed ? 1 : 0));
}

KC_TEST_MAIN(TestNewAtQuit)
#include "tst_newatquit.moc"

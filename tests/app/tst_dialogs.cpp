// The program's choice and option dialogs as its windows open them, with
// every subsystem registered as the program registers them, against a real
// database: each road ends its dialog once with "OK" (F8) and once with
// Escape, and the window goes on (the dialog ran on the stack and is gone
// once its opener returned; a dialog that freed itself under its opener
// ended the program). A choice takes the row on OK and nothing on Escape;
// every choice dialog heads its columns in German.
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressList.h"
#include "archive/collections/FL_FolderEdit.h"
#include "archive/collections/FL_FolderTool.h"
#include "core/settings/Global_Settings.h"
#include "marketing/analyses/AN_AddressABC.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/campaigns/MA_CampaignList.h"
#include "marketing/campaigns/MA_CampaignState.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/charts/PJ_ProjectState.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/list/PJ_ProjectAddress.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/list/PJ_ProjectList.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "sales/invoices/FK_InvoiceList.h"
#include "toolkit/edit/Global_Select.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Tenant 1: addresses 1 and 2, campaign 7 (active), collection 3 (active),
// invoice 4 of address 1, the records of the editors (EditorRecordRows) and
// one row in each code table that a "..." chooses from.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 2, -1, 'Eva', 'Abel')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
    "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 3, 'Angebote', 'T')",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) "
    "values (1, 4, 'REC', 'VER', 'REC_OFF', current_date, 1, -1)",
    "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
    "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 5, 'Handel')",
    "insert into T_ST00012 (MANDAT, WERART, WEATXT) values (1, 6, 'Anzeige')",
    "insert into T_ST00013 (MANDAT, PERIOD, PERTXT) values (1, 8, 'Frühjahr')",
    "insert into T_ST00014 (MANDAT, WERWEG, WEWTXT) values (1, 9, 'Post')",
    "insert into T_ST00050 (MANDAT, KAMGRP, KAGTXT) values (1, 11, 'Messen')",
    "insert into T_ST00300 (MANDAT, PRJGRP, PJGTXT) values (1, 12, 'Bau')",
    "insert into T_ST00700 (MANDAT, FOLGRP, FLGTXT) values (1, 13, 'Vertrieb')",
};

// What a road showed of its dialog.
struct TSeen {
    // Kept as text because the dialog no longer exists when the test compares it.
    QString ClassName;
    // The heads and field names of a choice dialog's shown columns.
    QStringList Heads;
    // Runs parallel to Heads: the entry at an index belongs to the same column.
    QStringList Fields;
    // Turns null by itself when the dialog is destroyed, which is how the test sees that nothing
    // kept it alive.
    QPointer<QWidget> Dialog;
    // What its first size showed of its grid or main control (empty: all
    // one needs).
    QString SizeFault;
};

// Ends the modal dialog that opens next (not a message box: those are the
// BoxAnswerer's) with the key, after taking note of it.
class TDialogEnder : public QObject {
public:
    // A modal window that is already open at construction is remembered and left alone. The object
    // must exist before the road is walked, because the walk blocks inside the dialog.
    explicit TDialogEnder(int iKey) : m_key(iKey), m_before(QApplication::activeModalWidget())
    {
        // Polling works here because the dialog's own event loop keeps delivering timer events
        // while its opener is blocked.
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(10);
    }
    // Stays empty when no dialog came up, so the test's comparison of the class name fails in that
    // case.
    TSeen Seen;

private:
    void Look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Each of these cases just waits for the next tick: no dialog yet, the one from before, a
        // message box, or a dialog that is not shown yet and so has no final size.
        if (!dialog || dialog == m_before || qobject_cast<QMessageBox*>(dialog) || !dialog->isVisible())
            return;
        // Stopped before the key goes out, since the key can run further events and a second tick
        // must not note or end another dialog. One object therefore ends one dialog.
        m_timer.stop();
        Seen.ClassName = QString::fromLatin1(dialog->metaObject()->className());
        Seen.Dialog = dialog;
        // Measured before the key, as the dialog may be closed or gone after it.
        Seen.SizeFault = KcTest::MainControlFault(dialog);
        // Other dialogs leave both lists empty, and the test's check of the heads then has nothing
        // to go through.
        if (auto* select = qobject_cast<TGlobal_Select_Form*>(dialog)) {
            for (TGridColumn* c : select->Grid1View->Columns())
                if (c->Visible) {
                    Seen.Heads << c->Caption;
                    Seen.Fields << c->FieldName;
                }
        }
        // The key goes where a user's key would go, to the focused control. Without a focus inside
        // this dialog it goes to the dialog itself.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != dialog)
            target = dialog;
        QTest::keyClick(target, Qt::Key(m_key));
    }

    int m_key;
    // A guarded pointer, so that a new dialog that happens to get the address of a destroyed one
    // is not taken for it.
    QPointer<QWidget> m_before;
    QTimer m_timer;
};

// Picks the entry of the context menu that opens next.
void PickFromNextMenu(const QString& iText)
{
    // Has to be called before the menu opens, because a menu that runs modally blocks its opener.
    // As long as no popup is up, the function schedules itself again every 10 ms.
    QTimer::singleShot(10, [iText] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            PickFromNextMenu(iText);
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == iText) {
                // Return triggers the active entry, so the entry is made active first and then
                // chosen by key as a user would.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // The entry is missing: closing the menu keeps it from waiting for a choice that never
        // comes.
        menu->close();
    });
}

// Matches the object name or the shown text, so a road can use whichever its window gives the
// action. The search covers all descendants and takes the first match; the result is null when
// there is none.
QAction* ActionNamed(QObject* iWindow, const QString& iText)
{
    for (QAction* a : iWindow->findChildren<QAction*>())
        if (a->objectName() == iText || a->text() == iText)
            return a;
    return nullptr;
}

} // namespace

// Every data row is one road with one key. init builds a program of its own for it,
// dialogsEndWithOkAndEscape arms the helpers and calls Walk, and Walk opens the window, triggers
// the dialog and reports what the choice left behind. The checks on the dialog itself come after
// Walk has returned.
class TestDialogs : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogsEndWithOkAndEscape_data();
    void dialogsEndWithOkAndEscape();

private:
    // Walks the road up to the click that opens its dialog (returns when
    // the dialog ended); on a choice road, oChosen is what the window holds
    // afterwards for iExpected (the choice's row) to compare with.
    void Walk(const QString& iRoad, QString& oChosen);
    // Gives the first row as text and an empty string when there is no row. A count always gives a
    // row, so nothing found is "0" there and not empty.
    QString Value(const QString& iSql) const
    {
        const QStringList rows = KcTest::CommittedRows(m_program->Db(), iSql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // The key is the one under which the window is registered; the roads check the pointer before
    // they use it.
    template <class Form> Form* Open(const char* iKey) { return m_program->Host().Open<Form>(QLatin1String(iKey)); }

    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestDialogs::init()
{
    TestBase::init();
    // A new database for each data row matters because the roads write to it: a record that the
    // "OK" row put into collection 3 would otherwise still be there when the Escape row expects
    // none.
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
}

void TestDialogs::cleanup() { m_program.reset(); }

void TestDialogs::dialogsEndWithOkAndEscape_data()
{
    // The road is both the label of the row and the text by which Walk finds its branch, so a new
    // road needs an entry here and a branch there, spelled alike.
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    // What a choice road leaves in its window after "OK"; empty for the
    // option dialogs. After Escape the window holds what it held before.
    QTest::addColumn<QString>("chosen");
    // For a code, Chosen is the key of the row inserted for its table: "project editor: Gruppe"
    // expects 12, the PRJGRP of 'Bau' in T_ST00300. For a record put into a campaign or collection
    // it is the count of matching rows, hence 1.
    const struct {
        const char* Road;
        const char* Dialog;
        const char* Chosen;
    } roads[] = {
        // "Notizen/Bilder".
        {"project list: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"project editor: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"projects of an address: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"invoice list: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"invoice editor: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"campaign list: Notizen/Bilder", "TGlobal_Info_Form", ""},
        {"campaign editor: Notizen/Bilder", "TGlobal_Info_Form", ""},
        // The "..." of the codes.
        {"project editor: Gruppe", "TGlobal_Select_Form", "12"},
        {"project editor: Geschäftsjahr", "TGlobal_Select_Form", "2026"},
        {"project editor: Geschäftsbereich", "TGlobal_Select_Form", "5"},
        {"campaign editor: Gruppe", "TGlobal_Select_Form", "11"},
        {"campaign editor: Geschäftsjahr", "TGlobal_Select_Form", "2026"},
        {"campaign editor: Geschäftsbereich", "TGlobal_Select_Form", "5"},
        {"campaign editor: Werbeart", "TGlobal_Select_Form", "6"},
        {"campaign editor: Periode", "TGlobal_Select_Form", "8"},
        {"campaign editor: Werbeweg", "TGlobal_Select_Form", "9"},
        {"collection editor: Gruppe", "TGlobal_Select_Form", "13"},
        {"collection editor: Geschäftsjahr", "TGlobal_Select_Form", "2026"},
        {"collection editor: Geschäftsbereich", "TGlobal_Select_Form", "5"},
        // Records into the active campaign or collection.
        {"address list: In Kampagne einfügen", "TGlobal_Select_Form", "1"},
        {"campaign addresses: In Kampagne einfügen", "TGlobal_Select_Form", "1"},
        {"address ranking: In Kampagne einfügen", "TGlobal_Select_Form", "1"},
        {"campaign list: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"address list: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"project editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"offer editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"document editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"calculation editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"text editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"appointment editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"to-do editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        {"contact editor: In Sammelmappe einfügen", "TGlobal_Select_Form", "1"},
        // The view options of the charts and the Gantt view.
        {"project state: Ansicht anpassen", "TGlobal_EditChart_Form", ""},
        {"campaign state: Ansicht anpassen", "TGlobal_EditChart_Form", ""},
        {"campaign editor chart: Anpassen", "TGlobal_EditChart_Form", ""},
        {"project Gantt: Anpassen", "TGlobal_EditSchedulerGantt_Form", ""},
        // The tools of a list.
        {"project list: Ansicht anpassen", "TGlobal_EditFields_Form", ""},
        {"project list: Datensatz zeigen", "TGlobal_EditRecord_Form", ""},
        {"project list: Suchen", "TGlobal_Find_Form", ""},
    };
    // Each road gives two rows, for example "project editor: Gruppe, OK" with F8 and "project
    // editor: Gruppe, Esc" with Escape, both with the same expected dialog and choice.
    for (const auto& r : roads)
        for (const auto& [key, name] : {std::pair{int(Qt::Key_F8), "OK"}, std::pair{int(Qt::Key_Escape), "Esc"}})
            QTest::addRow("%s, %s", r.Road, name)
                << QString::fromUtf8(r.Road) << key << QString::fromLatin1(r.Dialog) << QString::fromUtf8(r.Chosen);
}

void TestDialogs::dialogsEndWithOkAndEscape()
{
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(QString, dialog);
    QFETCH(QString, chosen);
    // Message boxes on the way are left to this object; the dialog ender passes over them.
    KcTest::BoxAnswerer boxes;
    // Armed before the walk, since Walk does not come back until the dialog has ended.
    TDialogEnder ender(key);
    QString held;
    Walk(road, held);
    // A failed check inside Walk only returns from Walk, so without this test the comparisons
    // below would run on a road that was never finished.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ender.Seen.ClassName, dialog);
    // The dialog lived while its opener ran, no longer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A dialog released with deleteLater would still be waiting for its deletion here; the line
    // above carries that out, so the pointer is null for either way of destroying it.
    QVERIFY(!ender.Seen.Dialog);
    // The settings remember no size: the dialog opened at its first size.
    QVERIFY2(ender.Seen.SizeFault.isEmpty(), qPrintable(ender.Seen.SizeFault));
    for (int i = 0; i < ender.Seen.Heads.size(); ++i) {
        const QString head = ender.Seen.Heads.at(i);
        // A head equal to its field name means that the column never got a caption: a column
        // PRJGRP headed "PRJGRP" fails, one headed in words passes.
        QVERIFY2(!head.isEmpty() && head != ender.Seen.Fields.at(i), qPrintable(head));
    }
    // After Escape the value must be empty, because the inserted records leave these codes unset
    // and are in neither campaign 7 nor collection 3. "project editor: Gruppe" thus gives 12 after
    // F8 and nothing after Escape.
    if (!chosen.isEmpty())
        QCOMPARE(held, key == Qt::Key_F8 ? chosen : QString());
}

// The branches are tried in order and some match only a prefix or an ending, so an exact road has
// to stand before, or be excluded from, a broader branch that would also take it. A failed check
// leaves the function at once, with oChosen possibly still empty.
void TestDialogs::Walk(const QString& iRoad, QString& oChosen)
{
    // Decoded as UTF-8 because the names hold umlauts, just as the data rows decode them.
    const auto road = [&iRoad](const char* iName) { return iRoad == QString::fromUtf8(iName); };
    // A null column becomes an empty string, which is what the Escape rows compare with.
    const auto code = [&oChosen](IBTable* iRecord, const char* iColumn) {
        const TField* f = iRecord->FieldByName(QLatin1String(iColumn));
        oChosen = f->IsNull() ? QString() : f->AsString();
    };
    // Whether the record is in collection 3 (and nothing else in any).
    const auto inFolder = [&](const char* iREFTYP, int iREFNUM) {
        oChosen = Value(QStringLiteral("select count(*) from T_FL00003 where MANDAT = 1 and FOLNUM = 3 and "
                                       "REFTYP = '%1' and REFNUM = %2")
                            .arg(QLatin1String(iREFTYP))
                            .arg(iREFNUM));
        // The count over all collections must equal the count for this record. A second record
        // added by mistake gives 2 against 1, and a wrong one gives 1 against 0.
        QCOMPARE(Value("select count(*) from T_FL00003 where MANDAT = 1"), oChosen);
        // Zero is turned into the empty string so that "nothing chosen" reads the same here as for
        // a null code.
        if (oChosen == QLatin1String("0"))
            oChosen.clear();
    };
    // The "..." of the field the road names (its button, its column).
    using TButtons = QHash<QString, std::pair<const char*, const char*>>;
    const auto choose = [&](QWidget& iEditor, IBTable* iRecord, const TButtons& iButtons) {
        // The part after ": " picks the entry: "campaign editor: Werbeart" gives "Werbeart", and
        // with it EditWERARTButton and the column WERART.
        const auto [button, column] = iButtons.value(iRoad.section(QLatin1String(": "), 1));
        auto* click = iEditor.findChild<QAbstractButton*>(QLatin1String(button));
        QVERIFY(click);
        // The click comes back after the dialog has ended, so the column read next already holds
        // the choice.
        click->click();
        code(iRecord, column);
    };

    // Notes and pictures.
    if (road("project list: Notizen/Bilder")) {
        auto* list = Open<TPJ_ProjectList_Form>("PJ_ProjectList");
        QVERIFY(list && list->T_PJ00001->Locate("PRJNUM", 1));
        ActionNamed(list, "PopupInfo")->trigger();
    } else if (road("project editor: Notizen/Bilder")) {
        // The editor lives on the stack, so it outlasts the dialog it opens and is destroyed when
        // the branch ends.
        TPJ_ProjectEdit_Form editor;
        QVERIFY(editor.LoadPRJNUM(1));
        editor.PopupInfo->trigger();
    } else if (road("projects of an address: Notizen/Bilder")) {
        TPJ_ProjectAddress_Form window;
        window.LoadADRNUM(QStringLiteral("Meier"), 1);
        ActionNamed(&window, "PopupInfo")->trigger();
        window.close();
    } else if (road("invoice list: Notizen/Bilder")) {
        // Set before the list opens, because nothing below asks it to load: the wait further down
        // relies on the query becoming active without another call.
        SettingAutoUpdateFK_InvoiceList = true;
        auto* list = Open<TFK_InvoiceList_Form>("FK_InvoiceList");
        QVERIFY(list);
        // The offers' tab, as the list opens.
        QTRY_VERIFY(list->T_FK00010->Active() && list->T_FK00010->Locate("FAKNUM", 5));
        list->PopupInfo->trigger();
    } else if (road("invoice editor: Notizen/Bilder")) {
        TFK_InvoiceEdit_Form editor;
        // Number 4 is the invoice from Rows; the offer with number 5 comes from the editors'
        // records and has the type ANG.
        QVERIFY(editor.LoadFAKNUM(4, QStringLiteral("REC"), false));
        editor.PopupInfo->trigger();
    } else if (road("campaign list: Notizen/Bilder")) {
        auto* list = Open<TMA_CampaignList_Form>("MA_CampaignList");
        QVERIFY(list && list->T_MA00001->Locate("KAMNUM", 7));
        ActionNamed(list, "PopupInfo")->trigger();
    } else if (road("campaign editor: Notizen/Bilder")) {
        TMA_CampaignEdit_Form editor;
        QVERIFY(editor.LoadKAMNUM(7));
        editor.PopupInfo->trigger();

        // The codes of the project, campaign and collection editors.
    } else if (iRoad.startsWith(QLatin1String("project editor: G"))) {
        TPJ_ProjectEdit_Form editor;
        QVERIFY(editor.LoadPRJNUM(1));
        // The prefix lets in three roads, Gruppe, Geschäftsjahr and Geschäftsbereich. The first
        // two are tested by name and the third is what remains, so button and column must follow
        // the same order of choice.
        const bool group = road("project editor: Gruppe"), year = road("project editor: Geschäftsjahr");
        (group ? editor.ButtonPJGTXT : year ? editor.ButtonGSJAHR : editor.ButtonGESBER)->click();
        code(editor.RecordTable, group ? "PRJGRP" : year ? "GSJAHR" : "GESBER");
    } else if (iRoad.startsWith(QLatin1String("campaign editor: ")) && !road("campaign editor: Notizen/Bilder")) {
        TMA_CampaignEdit_Form editor;
        QVERIFY(editor.LoadKAMNUM(7));
        // The buttons are looked up by object name, and each label here must be the text after the
        // colon in the road table.
        choose(editor, editor.RecordTable, {
            {"Gruppe", {"EditKAGTXTButton", "KAMGRP"}},     {"Geschäftsjahr", {"EditGSJAHRButton", "GSJAHR"}},
            {"Geschäftsbereich", {"EditGESBERButton", "GESBER"}}, {"Werbeart", {"EditWERARTButton", "WERART"}},
            {"Periode", {"EditPERIODButton", "PERIOD"}},    {"Werbeweg", {"EditWERWEGButton", "WERWEG"}}});
    } else if (iRoad.startsWith(QLatin1String("collection editor: "))) {
        TFL_FolderEdit_Form editor;
        QVERIFY(editor.LoadFOLNUM(3));
        choose(editor, editor.RecordTable,
               {{"Gruppe", {"EditFLGTXTButton", "FOLGRP"}},
                {"Geschäftsjahr", {"EditGSJAHRButton", "GSJAHR"}},
                {"Geschäftsbereich", {"EditGESBERButton", "GESBER"}}});

        // Into the active campaign or collection.
    } else if (road("address list: In Kampagne einfügen") || road("address list: In Sammelmappe einfügen")) {
        auto* list = Open<TAD_AddressList_Form>("AD_AddressList");
        QVERIFY(list);
        QTRY_VERIFY(list->T_AD00001->Active() && list->T_AD00001->Locate("ADRNUM", 1));
        // Both roads start from address 1 in the same list and differ in the link they follow and
        // in the table that shows the result.
        const bool campaign = road("address list: In Kampagne einfügen");
        list->AdvFunctionPanelAnchorClick(campaign ? QStringLiteral("AddressToCampaign")
                                                   : QStringLiteral("AddressToFolder"));
        if (!campaign) {
            inFolder("ADR", 1);
            return;
        }
        // An address enters a campaign as a contact row that refers to 'KAM' and the campaign's
        // number. Contact 25 of the same address refers to 'ALL' and -1, so it is not counted.
        oChosen = Value("select count(*) from T_KT00001 where MANDAT = 1 and REFTYP = 'KAM' and REFNUM = 7 and ADRNUM = 1");
        if (oChosen == QLatin1String("0"))
            oChosen.clear();
    } else if (road("campaign addresses: In Kampagne einfügen")) {
        // Campaign 7 starts with address 2 in it; the count at the end asks for address 1 and so
        // is not touched by this row.
        AddAddressToCampaign(m_program->Db().Transaction(), 1, 7, 2);
        m_program->Db().Transaction()->CommitRetaining();
        // Campaign 17 is inserted as inactive, which leaves 7 as the only active one and so the
        // target of the insertion.
        IBSQL::Exec(m_program->Db().Transaction(), "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) "
                                         "values (1, 17, 'Herbst', 'F', 'F')");
        AddAddressToCampaign(m_program->Db().Transaction(), 1, 17, 1);
        // Committed before the window loads, so that the rows do not depend on which transaction
        // reads them; the retaining form keeps this transaction usable.
        m_program->Db().Transaction()->CommitRetaining();
        TMA_CampaignAddress_Form window;
        // The window shows campaign 17 with address 1, and the link is to carry that address over
        // into campaign 7.
        window.LoadKAMNUM(17, QStringLiteral("Herbst"));
        QTRY_VERIFY(window.T_KT00001->Active() && window.T_KT00001->Locate("ADRNUM", 1));
        window.AdvFunctionPanelAnchorClick(QStringLiteral("AddressToCampaign"));
        oChosen = Value("select count(*) from T_KT00001 where MANDAT = 1 and REFTYP = 'KAM' and REFNUM = 7 and ADRNUM = 1");
        if (oChosen == QLatin1String("0"))
            oChosen.clear();
        window.close();
    } else if (road("address ranking: In Kampagne einfügen")) {
        // Address 1 ranks by its invoice.
        SettingAutoUpdateAN_Analyses = true;
        auto* ranking = Open<TAN_AddressABC_Form>("AN_AddressABC");
        QVERIFY(ranking);
        // The ranking reads the invoices, so its row for address 1 is found by ADRNUM in
        // T_FK00010, once the query has become active.
        QTRY_VERIFY(ranking->T_FK00010->Active() && ranking->T_FK00010->Locate("ADRNUM", 1));
        ranking->AdvFunctionPanelAnchorClick(QStringLiteral("AddressToCampaign"));
        oChosen = Value("select count(*) from T_KT00001 where MANDAT = 1 and REFTYP = 'KAM' and REFNUM = 7 and ADRNUM = 1");
        if (oChosen == QLatin1String("0"))
            oChosen.clear();
    } else if (road("campaign list: In Sammelmappe einfügen")) {
        auto* list = Open<TMA_CampaignList_Form>("MA_CampaignList");
        // The list must stand on campaign 7 before the link is followed, as that is the record the
        // check below looks for in the collection.
        QVERIFY(list && list->T_MA00001->Locate("KAMNUM", 7));
        list->AdvFunctionPanelAnchorClick(QStringLiteral("CampaignToFolder"));
        inFolder("KAM", 7);
    } else if (iRoad.endsWith(QStringLiteral(" editor: In Sammelmappe einfügen"))) {
        // The first word is the editor's name: "to-do editor: In Sammelmappe einfügen" gives
        // "to-do". It must equal a Name in RecordEditors, which therefore cannot hold a space.
        const QString name = iRoad.section(QLatin1Char(' '), 0, 0);
        for (const KcTest::TRecordEditor& e : KcTest::RecordEditors()) {
            if (name != QLatin1String(e.Name))
                continue;
            const std::unique_ptr<QWidget> editor = e.Open();
            // Open gives null when the record did not load, and the road ends here with that
            // message.
            QVERIFY2(editor, "the editor did not load its record");
            QAction* add = ActionNamed(editor.get(), QLatin1String(e.AddToFolder));
            // Triggering a disabled action does nothing, so this is checked first; otherwise the
            // failure would only show as a dialog that never came.
            QVERIFY(add && add->isEnabled());
            add->trigger();
            inFolder(e.REFTYP, e.REFNUM);
            return;
        }
        // Reached only when no name matched, since the matching editor returns from inside the
        // loop.
        QFAIL("no such editor");

        // The view options.
    } else if (road("project state: Ansicht anpassen")) {
        TPJ_ProjectState_Form state;
        state.LoadPRJNUM(1, QStringLiteral("Umbau"));
        // Found by its shown text here, where other roads use the object name.
        ActionNamed(&state, QStringLiteral("Ansicht anpassen"))->trigger();
    } else if (road("campaign state: Ansicht anpassen")) {
        TMA_CampaignState_Form state;
        state.LoadKAMNUM(7, QStringLiteral("Messe"));
        ActionNamed(&state, QStringLiteral("Ansicht anpassen"))->trigger();
    } else if (road("campaign editor chart: Anpassen")) {
        TMA_CampaignEdit_Form editor;
        QVERIFY(editor.LoadKAMNUM(7));
        QVERIFY(!editor.Charts.isEmpty());
        // Scheduled before the signal below, because the menu may block there until an entry is
        // picked.
        PickFromNextMenu(QStringLiteral("Anpassen"));
        // Emitting the signal directly takes the place of a right click on the first chart, and
        // the check above makes sure that there is one.
        emit editor.Charts.first()->customContextMenuRequested(QPoint(5, 5));
    } else if (road("project Gantt: Anpassen")) {
        TPJ_ProjectGraph_Form graph;
        graph.LoadPRJNUM(1, QStringLiteral("Umbau"));
        graph.AnchorClick(QStringLiteral("EditFields"));

        // The tools of a list.
    } else if (iRoad.startsWith(QLatin1String("project list: "))) {
        // "Notizen/Bilder" of the same list was taken by the first branch, so only the three tools
        // arrive here. Two are told apart by name and what remains is "Suchen", which follows the
        // link Find.
        auto* list = Open<TPJ_ProjectList_Form>("PJ_ProjectList");
        QVERIFY(list && list->T_PJ00001->Locate("PRJNUM", 1));
        list->AdvFunctionPanelAnchorClick(road("project list: Ansicht anpassen")    ? QStringLiteral("EditFields")
                                          : road("project list: Datensatz zeigen") ? QStringLiteral("ShowRecord")
                                                                                   : QStringLiteral("Find"));
    } else {
        // A road in the data table that has no branch fails here by name instead of passing
        // without a dialog.
        QFAIL(qPrintable(QStringLiteral("no such road: ") + iRoad));
    }
}

KC_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

// Typing into the fields of the program's record editors as a user types,
// with Tab, Enter and keys in quick succession, and what the database holds
// afterwards: after Tab or Enter the next field's value is selected and
// typing replaces it; the focus stays in the editor; a field never holds
// more than it shows (a number typed with more decimals is stored as the
// field shows it). A typed text an editor refuses is told once and makes no
// trap; a record held at another workplace lets the user leave by Escape.
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "core/util/Globals.h"
#include "core/util/Money.h"
#include "platform/forms/DateTyping.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "projects/editors/PJ_EditTAETIG.h"
#include "projects/members/PJ_ProjectUserEdit.h"
#include "projects/products/PJ_ProjectProductEdit.h"
#include "sales/planning/FI_CostEdit.h"
#include "sales/planning/FI_PayEdit.h"
#include "sales/planning/FI_TurnoverEdit.h"
#include "sales/products/AR_ProductEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Tenant 1: address 1 (Hans Meier); product 1 (net sales price 100) as the
// line of project 1 (plan 3, actual 2); the turnover row 40 of address 1,
// the personnel-cost row 7 of SYSDBA and the cost account 1 of plan state
// 1 in 2026; operation 70 of project 1 with its activity 71, SYSDBA a
// member; campaign 7.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, VERNET) values (1, 1, 'Drucker', 100)",
    "insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM, PLN_MENGEN, IST_MENGEN) values (1, 1, 1, 3, 2)",
    "insert into T_ST00600 (MANDAT, ZUSTAN, ZUSTXT) values (1, 1, 'Plan')",
    "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
    "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')",
    "insert into T_FI00010 (MANDAT, TURNUM, ZUSTAN, GSJAHR, GESBER, ADRNUM) values (1, 40, 1, '2026', 1, 1)",
    "insert into T_FI00020 (MANDAT, PAYNUM, ZUSTAN, GSJAHR, SYSUSR) values (1, 7, 1, '2026', 'SYSDBA')",
    "insert into T_FI00003 (MANDAT, KONTEN, ZUONUM, KONTXT) values (1, 1, '4100', 'Miete')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 70, 1, 1, 'Planung', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR) "
    "values (1, 71, 1, 2, 'Entwurf', 70, 2, 'SYSDBA')",
    "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'SYSDBA')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
};

// An editor as the program opens it (null when it did not load its
// record), the field typed into first (First) and the one Tab goes on to
// (Second), and the query of both columns ("first|second").
struct TEditorRoad {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Open;
    const char* First;
    const char* Second;
    const char* Stored;
    bool Number; // the fields show numbers
};

template <class Form, class Load> std::function<std::unique_ptr<QWidget>()> Editor(Load iLoad)
{
    return [iLoad] { return KcTest::LoadedEditor<Form>(iLoad); };
}

const QList<TEditorRoad>& EditorRoads()
{
    static const QList<TEditorRoad> roads{
        {"Artikel eines Projekts", Editor<TPJ_ProjectProductEdit_Form>([](auto& e) { return e.LoadARTNUM(1, 1); }),
         "EditPLN_MENGEN", "EditIST_MENGEN",
         "select PLN_MENGEN, IST_MENGEN from T_PJ00040 where MANDAT = 1 and PRJNUM = 1 and ARTNUM = 1", true},
        {"Umsatzplanung", Editor<TFI_TurnoverEdit_Form>([](auto& e) { return e.LoadTURNUM(40); }), "EditMON_01",
         "EditMON_02", "select MON_01, MON_02 from T_FI00010 where MANDAT = 1 and TURNUM = 40", true},
        {"Kostenplanung",
         Editor<TFI_CostEdit_Form>([](auto& e) { return e.LoadKONTEN(1, QStringLiteral("2026"), 1); }), "EditMON_01",
         "EditMON_02", "select MON_01, MON_02 from T_FI00030 where MANDAT = 1 and KONTEN = 1", true},
        {"Personalplanung", Editor<TFI_PayEdit_Form>([](auto& e) { return e.LoadPAYNUM(7); }), "EditPER_01",
         "EditNE1_01", "select PER_01, NE1_01 from T_FI00020 where MANDAT = 1 and PAYNUM = 7", true},
        {"Artikel ändern", Editor<TAR_ProductEdit_Form>([](auto& e) { return e.LoadARTNUM(1); }), "EditEINNET",
         "EditVERNET", "select EINNET, VERNET from T_AR00001 where MANDAT = 1 and ARTNUM = 1", true},
        {"Angebot ändern",
         Editor<TFK_InvoiceEdit_Form>([](auto& e) { return e.LoadFAKNUM(5, QStringLiteral("ANG"), false); }),
         "EditEINNET", "EditEINBRT", "select EINNET, EINBRT from T_FK00010 where MANDAT = 1 and FAKNUM = 5", true},
        {"Kampagne ändern", Editor<TMA_CampaignEdit_Form>([](auto& e) { return e.LoadKAMNUM(7); }),
         "EditPLN_KREADR", "EditPLN_KREABS",
         "select PLN_KREADR, PLN_KREABS from T_MA00001 where MANDAT = 1 and KAMNUM = 7", true},
        {"Tätigkeit", Editor<TPJ_EditTAETIG_Form>([](auto& e) { return e.LoadTAETIG(71, false, QString()); }),
         "EditPLN_ZEISTD", "EditPLN_LFDKOS",
         "select PLN_ZEISTD, PLN_LFDKOS from T_PJ00003 where MANDAT = 1 and PITNUM = 71", true},
        {"Mitarbeiter eines Projekts",
         Editor<TPJ_ProjectUserEdit_Form>([](auto& e) {
             e.LoadUser(1, QStringLiteral("SYSDBA"));
             return true;
         }),
         "EditSTSINT", "EditSTSEXT",
         "select STSINT, STSEXT from T_PJ00020 where MANDAT = 1 and PRJNUM = 1 and SYSUSR = 'SYSDBA'", true},
        {"Adresse ändern", Editor<TAD_AddressEdit_Form>([](auto& e) { return e.LoadADRNUM(1, -1, false); }),
         "EditVORNAM", "EditNACNAM", "select VORNAM, NACNAM from T_AD00001 where MANDAT = 1 and ADRNUM = 1", false},
        {"Termin ändern", Editor<TCL_DateEdit_Form>([](auto& e) { return e.LoadTERNUM(23); }), "EditCAPTIO",
         "EditLOCATI", "select CAPTIO, LOCATI from T_CL00001 where MANDAT = 1 and TERNUM = 23", false},
    };
    return roads;
}

const TEditorRoad* Road(const QString& name)
{
    for (const TEditorRoad& r : EditorRoads())
        if (name == QString::fromUtf8(r.Name))
            return &r;
    return nullptr;
}

// The field's page shown in every tab control it lies on.
void ShowPageOf(QWidget* iField)
{
    for (QWidget* w = iField; w && !w->isWindow(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
}

// A character as the desktop delivers its key (an umlaut too).
void TypeChar(QWidget* iTo, QChar iChar)
{
    QTest::sendKeyEvent(QTest::Click, iTo, Qt::Key(iChar.toUpper().unicode()), QString(iChar), Qt::NoModifier);
}

// Each key to what has the focus, as the desktop delivers it: "\n" is
// Enter, "\t" Tab; a user who pauses lets the program do what it was told.
void Type(const QString& iKeys, bool iPause)
{
    for (const QChar ch : iKeys) {
        QWidget* to = QApplication::focusWidget();
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(to, Qt::Key_Return);
        else if (ch == QLatin1Char('\t'))
            QTest::keyClick(to, Qt::Key_Tab);
        else
            TypeChar(to, ch);
        if (iPause && (ch == QLatin1Char('\n') || ch == QLatin1Char('\t')))
            QTest::qWait(50);
    }
}

// A number as a field shows it, read as typed ("7,00" is 7).
std::optional<Money> ShownNumber(const QLineEdit* iField)
{
    QString text = iField->text();
    text.remove(QLatin1Char('%')).remove(QStringLiteral("Std"));
    return Money::FromTypedField(text.trimmed());
}

} // namespace

class TestEditorTyping : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedValuesReplaceAndGoOn_data();
    void typedValuesReplaceAndGoOn();
    void refusedTextToldOnce_data();
    void refusedTextToldOnce();
    void heldRecordLetsTheUserLeave_data();
    void heldRecordLetsTheUserLeave();

private:
    // The editor left by Escape or by its close box ("close box"), back in
    // it after the messages; false when it stays.
    bool Leave(const QString& out);
    // The road's editor shown and active, the field focused as Tab reaches
    // it; null when it did not open.
    QLineEdit* Open(const TEditorRoad& road);
    QString Stored(const char* sql) const
    {
        return KcTest::CommittedRows(m_program->Db(), QString::fromUtf8(sql)).value(0);
    }
    std::unique_ptr<KcTest::ProgramWindows> m_program;
    std::unique_ptr<QWidget> m_editor;
};

void TestEditorTyping::init()
{
    TestBase::init();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstallEditingConventions(); // as the program's application does
    if (QString::fromUtf8(QTest::currentTestFunction()) == QLatin1String("heldRecordLetsTheUserLeave"))
        return; // over the server
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
    TimeUser = QStringLiteral("SYSDBA");
}

void TestEditorTyping::cleanup()
{
    m_editor.reset();
    m_program.reset();
}

QLineEdit* TestEditorTyping::Open(const TEditorRoad& road)
{
    m_editor = road.Open();
    if (!m_editor)
        return nullptr;
    m_editor->show();
    m_editor->activateWindow();
    if (!QTest::qWaitForWindowActive(m_editor.get()))
        return nullptr;
    auto* field = m_editor->findChild<QLineEdit*>(QLatin1String(road.First));
    if (!field)
        return nullptr;
    ShowPageOf(field);
    field->setFocus(Qt::TabFocusReason);
    return field;
}

bool TestEditorTyping::Leave(const QString& out)
{
    m_editor->activateWindow();
    if (!QTest::qWaitForWindowActive(m_editor.get()))
        return false;
    if (out == QLatin1String("Escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        m_editor->close();
    QTest::qWait(50);
    return QTest::qWaitFor([this] { return !m_editor->isVisible(); });
}

void TestEditorTyping::typedValuesReplaceAndGoOn_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QString>("stored");
    const auto add = [](const char* road, const char* how, const char* keys, const char* stored) {
        for (const bool pause : {true, false})
            QTest::addRow("%s, %s, %s", road, how, pause ? "with pauses" : "quickly")
                << QString::fromUtf8(road) << QString::fromUtf8(keys) << pause << QString::fromUtf8(stored);
    };
    // Two values, each left by Enter or by Tab.
    for (const TEditorRoad& r : EditorRoads()) {
        const bool number = r.Number;
        add(r.Name, "Enter", number ? "7\n3\n" : "Anna\nBerg\n", number ? "7|3" : "Anna|Berg");
        add(r.Name, "Tab", number ? "20\t5\t" : "Anna\tBerg\t", number ? "20|5" : "Anna|Berg");
    }
    // More decimals than the field shows: stored as it shows them (to the
    // cent, half to even; hours to a tenth, costs of an activity whole);
    // the plans show every decimal they hold.
    add("Artikel eines Projekts", "more decimals", "7,003\n", "7|2");
    add("Artikel ändern", "more decimals", "20,005\n", "20|100");
    add("Angebot ändern", "more decimals", "20,015\n", "20.02|0");
    add("Kampagne ändern", "more decimals", "1,005\n", "1|0");
    add("Mitarbeiter eines Projekts", "more decimals", "50,125\n", "50.12|0");
    add("Tätigkeit", "more decimals", "7,25\n12,5\n", "7.2|12");
    add("Umsatzplanung", "more decimals", "300,125\n", "300.125|0");
}

// A value typed into a field reached by Tab or Enter takes the place of
// the value shown there ("300", Enter, "5" stored 3005 in the turnover plan,
// "7", Enter, "3" 7,003 in a product line); the focus stays in the editor;
// each field holds what it shows.
void TestEditorTyping::typedValuesReplaceAndGoOn()
{
    QFETCH(QString, road);
    QFETCH(QString, keys);
    QFETCH(bool, pause);
    QFETCH(QString, stored);
    const TEditorRoad* r = Road(road);
    QVERIFY(r);
    QLineEdit* first = Open(*r);
    QVERIFY2(first, "the editor did not open");
    auto* second = m_editor->findChild<QLineEdit*>(QLatin1String(r->Second));
    QVERIFY(second);
    KcTest::BoxAnswerer boxes;
    Type(keys, pause);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->window(), m_editor.get());
    QTest::qWait(50);
    if (r->Number) {
        // What each field shows is what it holds (the texts of the plans
        // are typed again as they are).
        const QStringList values = stored.split(QLatin1Char('|'));
        QCOMPARE(ShownNumber(first), Money::FromText(values.at(0)));
        if (keys.count(QLatin1Char('\n')) + keys.count(QLatin1Char('\t')) > 1)
            QCOMPARE(ShownNumber(second), Money::FromText(values.at(1)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QTRY_VERIFY(!m_editor->isVisible());
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(Stored(r->Stored), stored);
}

void TestEditorTyping::refusedTextToldOnce_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave"); // the key that leaves the field: F8, Tab or Enter
    QTest::addColumn<QString>("out");   // the way out afterwards: the close box or Escape
    for (const char* road : {"Umsatzplanung", "Kostenplanung", "Personalplanung", "Artikel eines Projekts",
                             "Artikel ändern", "Tätigkeit"})
        for (const char* leave : {"F8", "Tab", "Enter"})
            for (const char* out : {"close box", "Escape"})
                QTest::addRow("%s, 7x, %s, %s", road, leave, out) << road << "7x" << leave << out;
    for (const char* road : {"Angebot ändern", "Kampagne ändern"})
        for (const char* leave : {"F8", "Tab"})
            for (const char* out : {"close box", "Escape"})
                QTest::addRow("%s, zwölf, %s, %s", road, leave, out) << road << "zwölf" << leave << out;
}

// A typed text the editor refuses is told once and stays in its field with
// the focus: "7x" and F8 opened two identical boxes at once, and a refused
// amount of the offer or the campaign was dropped while OK closed at once.
// OK (F8) tells it again and keeps the editor; the close box and Escape
// leave it without telling it again or storing it, and the record is as it
// was (the close box repeated the message and the window stayed).
void TestEditorTyping::refusedTextToldOnce()
{
    QFETCH(QString, road);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(QString, out);
    const TEditorRoad* r = Road(road);
    QVERIFY(r);
    QLineEdit* field = Open(*r);
    QVERIFY2(field, "the editor did not open");
    // (The cost plan's row is made as its editor opens.)
    const QString before = Stored(r->Stored);
    KcTest::BoxAnswerer boxes;
    for (const QChar ch : typed)
        TypeChar(field, ch);
    QTest::keyClick(field, leave == QLatin1String("F8")    ? Qt::Key_F8
                           : leave == QLatin1String("Tab") ? Qt::Key_Tab
                                                           : Qt::Key_Return);
    QTRY_COMPARE(boxes.Texts.size(), 1);
    QTest::qWait(100);
    QCOMPARE(boxes.Texts.size(), 1);
    const QString told = boxes.Texts.first();
    QVERIFY2(told.contains(typed) || told == QString::fromUtf8("Bitte geben Sie einen gültigen Betrag ein."),
             qPrintable(told));
    QVERIFY(m_editor->isVisible());
    QCOMPARE(field->text(), typed);
    QCOMPARE(m_editor->focusWidget(), field);
    // OK tells it again and stays.
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QTRY_COMPARE(boxes.Texts.size(), 2);
    QTest::qWait(100);
    QCOMPARE(boxes.Texts.size(), 2);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(field->text(), typed);
    QVERIFY(Leave(out));
    QCOMPARE(boxes.Texts.size(), 2);
    QCOMPARE(Stored(r->Stored), before);
}

void TestEditorTyping::heldRecordLetsTheUserLeave_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("out"); // Escape or the close box
    QTest::addColumn<bool>("letGo");  // the other workplace lets go before
    QTest::addColumn<bool>("stay");   // "Nein" to the question of Escape first
    for (const char* editor : {"Termin ändern", "Kontakt ändern", "Projekt ändern"}) {
        QTest::addRow("%s, Escape", editor) << editor << "Escape" << false << false;
        QTest::addRow("%s, Escape, first Nein", editor) << editor << "Escape" << false << true;
        QTest::addRow("%s, close box", editor) << editor << "close box" << false << false;
        QTest::addRow("%s, close box after the other let go", editor) << editor << "close box" << true << false;
    }
}

// A record held at another workplace: storing it is refused once ("Der
// Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. Ihre
// Eingaben bleiben erhalten …") and the editor keeps what was typed;
// Escape then leaves it without storing, asking first (what was typed would
// go; "Nein" keeps the editor with it), the close box without telling the
// refusal again (Escape did nothing and the close box told it again, so
// that the user could leave only when the other workplace let go); once the
// other workplace let go the close box stores what was typed.
void TestEditorTyping::heldRecordLetsTheUserLeave()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    QFETCH(QString, editor);
    QFETCH(QString, out);
    QFETCH(bool, letGo);
    QFETCH(bool, stay);
    KcTest::ServerDatabase server;
    m_program = std::make_unique<KcTest::ProgramWindows>(server, Rows);
    struct THeld {
        const char* Editor;
        const char* Held; // the other workplace's change
        const char* Stored;
        const char* Before;
        const char* Typed;
    };
    const THeld held[] = {
        {"Termin ändern", "update T_CL00001 set LOCATI = 'dort' where MANDAT = 1 and TERNUM = 23",
         "select CAPTIO from T_CL00001 where MANDAT = 1 and TERNUM = 23", "Abnahme", "Messe"},
        {"Kontakt ändern", "update T_KT00001 set REFTXT = 'dort' where MANDAT = 1 and KONNUM = 25",
         "select ERGINF from T_KT00001 where MANDAT = 1 and KONNUM = 25", "null", "Anruf"},
        {"Projekt ändern", "update T_PJ00001 set PRJTXT = 'dort' where MANDAT = 1 and PRJNUM = 1",
         "select PRJTXT from T_PJ00001 where MANDAT = 1 and PRJNUM = 1", "Umbau", "Neubau"},
    };
    const THeld* h = nullptr;
    for (const THeld& candidate : held)
        if (editor == QString::fromUtf8(candidate.Editor))
            h = &candidate;
    QVERIFY(h);
    const auto stored = [&] {
        auto reader = server.Connect();
        IBTransaction t;
        t.SetDefaultDatabase(reader.get());
        const QVariant v = IBSQL::SelectValue(&t, QString::fromUtf8(h->Stored));
        return v.isNull() ? QStringLiteral("null") : v.toString();
    };
    QCOMPARE(stored(), QString::fromUtf8(h->Before));

    auto other = server.Connect();
    IBTransaction workplace;
    workplace.SetDefaultDatabase(other.get());
    workplace.StartTransaction();
    IBSQL::Exec(&workplace, QString::fromUtf8(h->Held));

    QWidget* typeInto = nullptr;
    if (editor == QString::fromUtf8("Termin ändern")) {
        m_editor = KcTest::LoadedEditor<TCL_DateEdit_Form>([](auto& e) { return e.LoadTERNUM(23); });
        QVERIFY(m_editor);
        typeInto = m_editor->findChild<QLineEdit*>(QStringLiteral("EditCAPTIO"));
    } else if (editor == QString::fromUtf8("Kontakt ändern")) {
        m_editor = KcTest::LoadedEditor<TKT_ContactEdit_Form>([](auto& e) { return e.LoadKONNUM(25, 1, false); });
        QVERIFY(m_editor);
        typeInto = static_cast<TKT_ContactEdit_Form*>(m_editor.get())->EditERGINF;
    } else {
        m_editor = KcTest::LoadedEditor<TPJ_ProjectEdit_Form>([](auto& e) { return e.LoadPRJNUM(1); });
        QVERIFY(m_editor);
        typeInto = static_cast<TPJ_ProjectEdit_Form*>(m_editor.get())->EditPRJTXT;
    }
    QVERIFY(typeInto);
    m_editor->show();
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    KcTest::BoxAnswerer boxes(stay ? QList<QMessageBox::StandardButton>{QMessageBox::No}
                                   : QList<QMessageBox::StandardButton>{});
    typeInto->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(typeInto))
        line->selectAll();
    for (const QChar ch : QString::fromUtf8(h->Typed))
        TypeChar(typeInto, ch);
    // Stored as the editor stores it: the appointment and the contact on
    // OK (F8), the project as the field is left.
    QTest::keyClick(typeInto, editor == QString::fromUtf8("Projekt ändern") ? Qt::Key_Tab : Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.Texts.isEmpty() || !m_editor->isVisible(), 10000);
    QTest::qWait(100);
    QVERIFY2(boxes.Texts.size() == 1, qPrintable(QStringLiteral("%1 %2 %3").arg(m_editor->isVisible()).arg(boxes.Texts.join(QStringLiteral(" / "))).arg(stored())));
    QVERIFY2(boxes.Texts.first().contains(QStringLiteral("anderen Arbeitsplatz")), qPrintable(boxes.Texts.first()));
    QVERIFY(m_editor->isVisible());

    if (letGo)
        workplace.Rollback();
    const QString question = QString::fromUtf8("Ihre Eingaben wurden nicht gespeichert. Ohne Speichern schliessen?");
    if (stay) {
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts.last(), question);
        QTest::qWait(100);
        QVERIFY(m_editor->isVisible());
        if (auto* line = qobject_cast<QLineEdit*>(typeInto))
            QCOMPARE(line->text(), QString::fromUtf8(h->Typed));
    }
    QVERIFY(Leave(out));
    if (out == QLatin1String("Escape")) {
        QCOMPARE(boxes.Texts.size(), stay ? 3 : 2);
        QCOMPARE(boxes.Texts.last(), question);
    } else {
        QCOMPARE(boxes.Texts.size(), 1);
    }
    if (!letGo)
        workplace.Rollback();
    const QString after = stored();
    if (letGo)
        QVERIFY2(after.contains(QString::fromUtf8(h->Typed)), qPrintable(after));
    else
        QCOMPARE(after, QString::fromUtf8(h->Before));
    m_editor.reset();
    m_program.reset();
}

KC_TEST_MAIN(TestEditorTyping)
#include "tst_editortyping.moc"

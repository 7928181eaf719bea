// Dialling and caller identification: the digits a typed number becomes, the
// dial history, the number and pattern a caller is looked up by and the
// address found in a real database, the incoming call window for a caller
// without a number, the call server's line format, and the whole road of
// the desktop's telephony: a number dialled through the "tel:" handler and
// hung up, and a call rung in through the local socket opening the
// incoming call window on the caller's address.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/address/AD_AddressWindows.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "core/layout/Global_Address.h"
#include "core/services/TelephonyService.h"
#include "core/util/Globals.h"
#include "core/settings/Global_Settings.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/telephony/FM_TAPICall.h"
#include "organizer/telephony/FM_TAPIDial.h"
#include "organizer/telephony/TAPI.h"
#include "organizer/telephony/UN_TAPI.h"
#include "platform/registry/Registry.h"
#include "platform/telephony/DesktopTelephony.h"
#include "platform/telephony/LocalCallServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace kc::organizer;

namespace {

// The tel: links handed to the desktop.
class TelCatcher : public QObject {
    Q_OBJECT
public:
    // QDesktopServices finds the receiving slot by its name as text, so "open" must stay a slot
    // taking one QUrl; a rename would still compile and no link would arrive. While the object
    // lives, tel: links opened in this process end up in Urls instead of starting a program.
    TelCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("tel"), this, "open"); }
    // The handler refers to this object, so it has to be withdrawn before the object is gone; a
    // later tel: link would otherwise call into a dead receiver.
    ~TelCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("tel")); }
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& url) { Urls << url; }
};

// Tenant 1: a person and a company with their numbers; tenant 2 a number of
// its own.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, TEL_01, TEL_02) values (1, 10, -1, 'Hans', "
    "'Meier', '030 1234567', '12')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, TEL_01) values (1, 11, -1, 'Baumeister AG', '089/555-0')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, TEL_01) values (1, 12, -1, 'Zweigstelle', '0821 5550')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, TEL_01) values (2, 10, -1, 'Fremd', '030 1234567')",
};

// Reads the entries from top to bottom, so a comparison with a list also checks their order, which
// in the dial window is newest first.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestTelephony : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialDigits_data();
    void dialDigits();
    void dialHistory_data();
    void dialHistory();
    void historyOfTheDialWindow();
    void callerPattern_data();
    void callerPattern();
    void callerAddress_data();
    void callerAddress();
    void callerWithoutNumber();
    void callServerLines_data();
    void callServerLines();
    void dialledThroughTheDesktopAndHungUp();
    void ringingCallShowsTheCallersAddress();
    void theProgramsTelephonyIsTheDesktops();

private:
    // The telephony module on the desktop's control with a call server of
    // this test process, line opened for device 0.
    void StartTelephony();
    // Declared before m_module, so that even without cleanup() the module is destroyed first and
    // the database after it.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TUN_TAPI_Form> m_module;
    // Set by StartTelephony() and read by the test that connects a socket to the server; empty in
    // the other tests.
    QString m_serverName;
};

void TestTelephony::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
}

void TestTelephony::cleanup()
{
    // The module goes before the database, the reverse of the order they were made in. Tests that
    // don't call StartTelephony() have no module, and the reset then does nothing.
    m_module.reset();
    m_db.reset();
}

void TestTelephony::StartTelephony()
{
    SettingTAPIActive = true;
    SettingTAPIAutoAnswer = true;
    SettingTAPIDeviceID = TDesktopTelephony::DeviceID;
    // The process id keeps two test runs on one machine from listening under the same local socket
    // name.
    m_serverName = QStringLiteral("kc-test-telephony-%1").arg(QCoreApplication::applicationPid());
    // The factory is a static member and outlives this test object, so the lambda holds its own
    // copy of the name rather than a reference to m_serverName. It is set before the module is
    // made and asked for its control.
    TUN_TAPI_Form::ControlFactory = [name = m_serverName](QObject* owner) {
        return new TDesktopTelephony(name, owner);
    };
    m_module = std::make_unique<TUN_TAPI_Form>();
    // The program reaches the module through this global pointer; m_module remains the owner, so
    // the pointer is good until cleanup() resets it.
    UN_TAPI_Form = m_module.get();
    m_module->CreateTAPI();
    m_module->InitTAPI();
}

void TestTelephony::dialDigits_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("getLine");
    QTest::addColumn<QString>("digits");
    // The own country code becomes a single 0, giving 030123, and the digit for the outside line
    // goes in front of that: 0 + 030123.
    QTest::newRow("own country, outside line") << "+49 30 123" << "+49" << true << "0030123";
    QTest::newRow("own country") << "+49 30 123" << "+49" << false << "030123";
    // A foreign code is kept and its plus sign becomes 00: +33 1 234 turns into 00 33 1 234.
    QTest::newRow("other country") << "+33 1 234" << "+49" << false << "00331234";
    // The own code counts as such at the start of the number and not further in. Here the plus in
    // the middle just becomes 00: 030, 00, 49, 1.
    QTest::newRow("country code inside the number stays") << "030 +49 1" << "+49" << false << "03000491";
    QTest::newRow("blanks before the country code") << "  +49 (30) 12-3" << "+49" << false << "030123";
    QTest::newRow("letters and marks dropped") << "Tel. 0221/12 34" << "+49" << true << "002211234";
    // An empty country code must not match as an empty prefix; the number is handled like a
    // foreign one and keeps its 49.
    QTest::newRow("no country code") << "+49 30" << "" << false << "004930";
}

void TestTelephony::dialDigits()
{
    QFETCH(QString, number);
    QFETCH(QString, country);
    QFETCH(bool, getLine);
    QFETCH(QString, digits);
    QCOMPARE(DialDigits(number, country, QStringLiteral("0"), getLine), digits);
}

void TestTelephony::dialHistory_data()
{
    QTest::addColumn<QStringList>("dialled");
    QTest::addColumn<QStringList>("history");
    // A number equal to the newest entry isn't added again. In the next row A returns because B
    // was dialled in between, so older duplicates stay in the list.
    QTest::newRow("the same twice") << QStringList{"A", "A"} << QStringList{"A"};
    QTest::newRow("A, B, A") << QStringList{"A", "B", "A"} << QStringList{"A", "B", "A"};
    QStringList many, newest;
    // Dialling 1 to 60 shows both the direction and the limit: 60 comes first, 11 last, and 1 to
    // 10 have dropped out, which leaves 50.
    for (int i = 1; i <= 60; ++i)
        many << QString::number(i);
    for (int i = 60; i > 10; --i)
        newest << QString::number(i);
    QTest::newRow("the last 50") << many << newest;
}

void TestTelephony::dialHistory()
{
    QFETCH(QStringList, dialled);
    QFETCH(QStringList, history);
    QStringList kept;
    // Each result is the input of the next call, as it is when a user dials one number after the
    // other.
    for (const QString& number : dialled)
        kept = DialHistoryAfter(kept, number);
    QCOMPARE(kept, history);
}

void TestTelephony::historyOfTheDialWindow()
{
    {
        KcTest::SelfClosing<TFM_TAPIDial_Form> dial;
        // The second 222 follows directly on the first and is merged with it, so four calls leave
        // three entries. The expected list reads the same both ways; the order is checked by the
        // row of 60 numbers in dialHistory_data().
        for (const char* number : {"111", "222", "222", "111"}) {
            dial->LoadTELNUM(number);
            dial->ButtonDial->click();
        }
        QCOMPARE(Items(dial->EditTELNUM), (QStringList{"111", "222", "111"}));
    }
    {
        // The first window has gone out of scope here. The history is one registry value with tabs
        // between the numbers, and the window made next fills its list from it.
        const auto reg = OpenRegistry();
        QCOMPARE(ReadRegString(*reg, "TAPI", "History"), QStringLiteral("111\t222\t111"));
    }
    KcTest::SelfClosing<TFM_TAPIDial_Form> again;
    QCOMPARE(Items(again->EditTELNUM), (QStringList{"111", "222", "111"}));
    again->ButtonClearHistory->click();
    QCOMPARE(again->EditTELNUM->count(), 0);
}

void TestTelephony::callerPattern_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("lineNumber");
    QTest::addColumn<int>("internalCount");
    QTest::addColumn<QString>("pattern");
    // With a line digit the last digit is cut off, 0301234 to 030123, then the leading 0 goes as
    // well, leaving 30123. The semicolon marks the end of a number, so the pattern fits numbers
    // that end in these digits.
    QTest::newRow("line number") << "0301234" << true << 0 << "30123;";
    // Two digits lie within the internal length of 3, so the pattern has a semicolon on both sides
    // and fits a whole number, not the ending of a longer one.
    QTest::newRow("internal number") << "12" << false << 3 << ";12;";
    QTest::newRow("external with internal count") << "0301234" << false << 3 << "301234;";
    QTest::newRow("blanks and marks") << " 030 / 12-34 " << false << 0 << "301234;";
    // The quote is dropped with the other marks; what is left of the caller's text in the pattern
    // is digits.
    QTest::newRow("quote of an outside caller") << "030'1234" << false << 0 << "301234;";
}

void TestTelephony::callerPattern()
{
    QFETCH(QString, caller);
    QFETCH(bool, lineNumber);
    QFETCH(int, internalCount);
    QFETCH(QString, pattern);
    QCOMPARE(CallerLookupPattern(caller, CallerLookupNumber(caller, lineNumber), internalCount), pattern);
}

void TestTelephony::callerAddress_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("lineNumber");
    QTest::addColumn<int>("internalCount");
    QTest::addColumn<int>("adrnum");
    QTest::addColumn<QString>("name");
    const QString meier = CalcAddressName("", "", "Hans", "Meier", "");
    // Tenant 2 has the same number under the same ADRNUM 10, so the number of the address alone
    // would not show a mix-up of tenants; the name does, Meier against Fremd.
    QTest::newRow("stored number") << "0301234567" << false << 0 << 10 << meier;
    // The trailing 9 is the line digit: without it 03012345679 is 0301234567, the number stored
    // for address 10.
    QTest::newRow("line digit behind the number") << "03012345679" << true << 0 << 10 << meier;
    QTest::newRow("internal extension") << "12" << false << 3 << 10 << meier;
    // Both 089/555-0 and 0821 5550 end in 50, yet an internal caller 50 must not be taken for
    // either of them.
    QTest::newRow("end of a number is not internal") << "50" << false << 3 << -1 << "unbekannt";
    QTest::newRow("stored with marks") << "0895550" << false << 0 << 11 << CalcAddressName("", "Baumeister AG", "", "", "");
    // 5550 is the ending of the numbers of addresses 11 and 12; the lower ADRNUM wins, which keeps
    // the answer the same from call to call.
    QTest::newRow("ending of two numbers: the lowest") << "5550" << false << 0 << 11
                                                        << CalcAddressName("", "Baumeister AG", "", "", "");
    QTest::newRow("nobody") << "0401111" << false << 0 << -1 << "unbekannt";
}

void TestTelephony::callerAddress()
{
    QFETCH(QString, caller);
    QFETCH(bool, lineNumber);
    QFETCH(int, internalCount);
    QFETCH(int, adrnum);
    QFETCH(QString, name);
    // Both settings have to be in place before LoadAlarm(), which does the lookup. The data rows
    // set them anew each time, so no row depends on the one before.
    SettingTAPILineNumber = lineNumber;
    SettingTAPIInternalCount = internalCount;
    KcTest::SelfClosing<TFM_TAPICall_Form> form;
    form->LoadAlarm(caller);
    QCOMPARE(form->iADRNUM, adrnum);
    QCOMPARE(form->LabelCaller->text(), name);
    QCOMPARE(form->LabelNumber->text(), caller);
    // isVisibleTo() tells whether the button would show along with its window; isVisible() would
    // be false for as long as the window itself isn't on the screen.
    QCOMPARE(form->ButtonHistory->isVisibleTo(form.get()), adrnum != -1);
    QCOMPARE(form->ButtonAddress->text(), adrnum != -1 ? QString("Adresse") : QString("Neue Adresse"));
    if (adrnum != -1) {
        // "Historie" opens the history of the caller's address.
        int opened = -1;
        // The hook is shared by the whole program and the replacement refers to the local variable
        // opened. It is put back before the QCOMPARE, since a failing QCOMPARE leaves the function
        // at once and would leave a dangling reference behind.
        const TAddressWindow before = ShowAddressHistoryWindow;
        ShowAddressHistoryWindow = [&](QWidget*, const QString&, int iADRNUM) { opened = iADRNUM; };
        form->ButtonHistory->click();
        ShowAddressHistoryWindow = before;
        QCOMPARE(opened, adrnum);
    }
}

void TestTelephony::callerWithoutNumber()
{
    KcTest::SelfClosing<TFM_TAPICall_Form> form;
    form->LoadAlarm(QString());
    QCOMPARE(form->LabelNumber->text(), QStringLiteral("unbekannt"));
    QCOMPARE(form->LabelCaller->text(), QStringLiteral("unbekannt"));
    QCOMPARE(form->LabelTime->text(), QStringLiteral("--"));
    QVERIFY(!form->ButtonHistory->isVisibleTo(form.get()));
    QVERIFY(!form->ButtonAddress->isVisibleTo(form.get()));
    QVERIFY(form->ButtonClose->isVisibleTo(form.get()));
}

void TestTelephony::callServerLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("ring") << QByteArray("RING 030 1234567\n") << true << "030 1234567" << "";
    // A tab separates the number from the name, since blanks may occur within both; the carriage
    // return before the line end is dropped.
    QTest::newRow("ring with a name") << QByteArray("RING +49301234\tHans Meier\r\n") << true << "+49301234"
                                      << "Hans Meier";
    QTest::newRow("ring without a number") << QByteArray("RING\n") << true << "" << "";
    QTest::newRow("idle") << QByteArray("IDLE\n") << true << "" << "";
    QTest::newRow("unknown") << QByteArray("HANGUP\n") << false << "" << "";
    QTest::newRow("SQL in the number") << QByteArray("RING 1' or '1'='1\n") << false << "" << "";
    QTest::newRow("too long") << QByteArray("RING " + QByteArray(65, '1') + "\n") << false << "" << "";
}

void TestTelephony::callServerLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QString, number);
    QFETCH(QString, name);
    TLocalCallServer::TCommand command;
    QString reason;
    QCOMPARE(TLocalCallServer::ParseLine(line, command, reason), ok);
    // A reason is given exactly when the line is refused, so a caller can rely on it being empty
    // after success.
    QCOMPARE(reason.isEmpty(), ok);
    if (ok) {
        QCOMPARE(command.Number, number);
        QCOMPARE(command.Name, name);
    }
}

void TestTelephony::dialledThroughTheDesktopAndHungUp()
{
    TelCatcher catcher;
    StartTelephony();
    QVERIFY(TAPILine);
    KcTest::SelfClosing<TFM_TAPIDial_Form> dial;
    dial->show();
    dial->EditCountryCode->setText("+49");
    dial->EditGetLine->setText("0");
    dial->CheckGetLine->setChecked(true);
    dial->LoadTELNUM("+49 30 123");
    // Return in the number field dials just as the button does. With +49 as own country and 0 for
    // the outside line, +49 30 123 becomes 0030123.
    QTest::keyClick(dial->EditTELNUM->lineEdit(), Qt::Key_Return);
    QCOMPARE(catcher.Urls, QList<QUrl>{QUrl("tel:0030123")});
    QVERIFY(TAPICurrentCall);
    QVERIFY(dial->ButtonHangUp->font().underline());
    QVERIFY(!dial->ButtonDial->font().underline());
    QTest::keyClick(dial.get(), Qt::Key_Escape); // hangs up; the line is idle again
    // During a call Escape ends the call and leaves the window open; the underline moves back from
    // hanging up to dialling.
    QVERIFY(dial->isVisible());
    QVERIFY(dial->ButtonDial->font().underline());
    QVERIFY(!dial->ButtonHangUp->font().underline());
}

void TestTelephony::ringingCallShowsTheCallersAddress()
{
    StartTelephony();
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    QVERIFY(socket.waitForConnected(3000));
    // Starts at -2 because -1 is a real result, the unknown caller; -2 means that no window has
    // opened yet.
    int adrnum = -2;
    QString caller, number;
    // Set up before the line is sent, as the window is modal and the test can't go on while it is
    // open. The values are copied out here because they are compared after it has closed. A
    // failing QVERIFY in the lambda leaves just the lambda; adrnum then stays -2 and the
    // comparison below fails.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TFM_TAPICall_Form*>(w);
        QVERIFY(form);
        adrnum = form->iADRNUM;
        caller = form->LabelCaller->text();
        number = form->LabelNumber->text();
    });
    socket.write("RING 030 1234567\n");
    socket.flush();
    // The call server lives in this same process, so the event loop must run for it to read the
    // line; the QTRY macros do that while they wait.
    QTRY_COMPARE(adrnum, 10);
    QCOMPARE(caller, CalcAddressName("", "", "Hans", "Meier", ""));
    QCOMPARE(number, QStringLiteral("030 1234567"));
    QTRY_VERIFY(socket.canReadLine());
    QCOMPARE(socket.readLine(), QByteArray("OK\n"));
    // Without "Anrufe annehmen" a call opens nothing.
    SettingTAPIAutoAnswer = false;
    socket.write("RING 089 5550\n");
    socket.flush();
    QTRY_VERIFY(socket.canReadLine());
    QCOMPARE(socket.readLine(), QByteArray("OK\n"));
    // The OK may arrive before a window would open, so the event loop gets a little more time
    // before the absence of a window is checked.
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestTelephony::theProgramsTelephonyIsTheDesktops()
{
    RegisterOrganizerSubsystem();
    CreateServiceModules();
    QVERIFY(qobject_cast<TUN_TAPI_Form*>(ServiceModule("UN_TAPI_Form")));
    QVERIFY(UN_TAPI_Form == ServiceModule("UN_TAPI_Form"));
    Services::Telephony().CreateTAPI();
    QVERIFY(TAPIAvailable);
    const QList<TTAPILine> lines = Services::Telephony().TAPILines();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().DeviceID, 0);
    QVERIFY(lines.first().Capabilities & 8); // offered in the settings dialog
    // Freeing the modules must also clear the global pointer, or later code would take a deleted
    // module for a live one.
    FreeServiceModules();
    QVERIFY(!UN_TAPI_Form);
}

KC_TEST_MAIN(TestTelephony)
#include "tst_telephony.moc"

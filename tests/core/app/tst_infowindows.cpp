// The about box and the system information: their texts, links, keys and
// the facts of a real database, and the help menu entries that open them
// and the other windows of the help menu.
#include "support/ComposerCatcher.h"
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "core/app/FM_Info1.h"
#include "core/app/FM_Info2.h"
#include "core/app/FM_Test.h"
#include "core/app/InfoControls.h"
#include "core/app/Start.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/support/InstallationFile.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

// The windows take their texts from globals while they are built, so the tests set the globals
// first and then create the form. A later change shows only in a new form.
class TestInfoWindows : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void aboutBoxShowsTheProductAndItsLinks();
    void aboutBoxLinks_data();
    void aboutBoxLinks();
    void closeKeys_data();
    void closeKeys();
    void moreInfoOpensTheSystemInformation();
    void systemInformationOfADatabase();
    void withoutAConnection_data();
    void withoutAConnection();
    void memoryInKilobytes_data();
    void memoryInKilobytes();
    void longValuesWidenTheWindow();
    void helpMenuOpensTheWindows_data();
    void helpMenuOpensTheWindows();
};

void TestInfoWindows::aboutBoxShowsTheProductAndItsLinks()
{
    ProgramVersion = QStringLiteral("3.1.4");
    KcTest::SelfClosing<TFM_Info1_Form> form;
    QCOMPARE(form->LabelApplication->text(), QString("kelmar_cm"));
    QCOMPARE(form->LabelMaker->text(), QString("Version 3.1.4 - kelmar Software, 2004 - 2025"));
    QCOMPARE(form->LabelInternet->text(), QString("www.kelmar.de"));
    QCOMPARE(form->LabelMail->text(), QString("info@kelmar.de"));
    QCOMPARE(form->LabelNewsletter->text(), QString("kelmar Newsletter"));
    QCOMPARE(form->ButtonInfo2->text(), QString("Weitere Infos"));
    QCOMPARE(form->size(), QSize(432, 152));
    // Red under the pointer, white again when it leaves.
    QCOMPARE(form->LabelMail->TextColor(), QColor(Qt::white));
    // The events are sent straight to the label, so the result does not depend on where the real
    // pointer is. sendEvent returns after the label has handled the event, and the colour can be
    // compared at once.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(form->LabelMail, &enter);
    QCOMPARE(form->LabelMail->TextColor(), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form->LabelMail, &leave);
    QCOMPARE(form->LabelMail->TextColor(), QColor(Qt::white));
}

// An empty url means that no link is opened and the program's own composer is expected instead.
// The setting matters only for the mail label: the other two open their link although it is on.
void TestInfoWindows::aboutBoxLinks_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("ownComposer");
    QTest::addColumn<QString>("url");
    QTest::newRow("web site") << "LabelInternet" << true << "https://www.kelmar.de";
    QTest::newRow("newsletter") << "LabelNewsletter" << true << "https://www.kelmar.de/Newsletter/kelmar_cm";
    QTest::newRow("mail in the own composer") << "LabelMail" << true << "";
    QTest::newRow("mail through a mailto link") << "LabelMail" << false << "mailto:info@kelmar.de?Subject=kelmar_cm";
}

// Both catchers exist before the click, and each branch also checks that the other way was not
// taken.
void TestInfoWindows::aboutBoxLinks()
{
    QFETCH(QString, label);
    QFETCH(bool, ownComposer);
    QFETCH(QString, url);
    SettingMailUseInternal = ownComposer;
    KcTest::UrlCatcher urls;
    KcTest::ComposerCatcher composer;
    KcTest::SelfClosing<TFM_Info1_Form> form;
    form->show();
    QTest::mouseClick(form->findChild<QLabel*>(label), Qt::LeftButton);
    if (url.isEmpty()) {
        QVERIFY(urls.Urls.isEmpty());
        QCOMPARE(composer.Count, 1);
        QCOMPARE(composer.To, QString("info@kelmar.de"));
        QVERIFY(composer.Modal);
    } else {
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl(url)});
        QCOMPARE(composer.Count, 0);
    }
}

void TestInfoWindows::closeKeys_data()
{
    QTest::addColumn<bool>("aboutBox");
    QTest::addColumn<int>("key");
    // Two windows with four keys each give eight rows. Return and Enter are separate keys in Qt,
    // the second being the one on the keypad.
    for (bool about : {true, false})
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F8})
            QTest::addRow("%s %s", about ? "about box" : "system information",
                          qPrintable(QKeySequence(key).toString()))
                << about << key;
}

void TestInfoWindows::closeKeys()
{
    QFETCH(bool, aboutBox);
    QFETCH(int, key);
    // The two forms are different classes, so one side needs the cast to give the conditional a
    // common type.
    QPointer<QDialog> form = aboutBox ? static_cast<QDialog*>(new TFM_Info1_Form) : new TFM_Info2_Form;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTest::keyClick(form, Qt::Key(key));
    QTRY_VERIFY(form->isHidden());
    // The key only has to hide the form, so the test deletes it. Should it be gone by then, the
    // QPointer is null and the delete does nothing.
    delete form.data();
}

void TestInfoWindows::moreInfoOpensTheSystemInformation()
{
    KcTest::SelfClosing<TFM_Info1_Form> form;
    form->show();
    QString opened;
    // Set up before the click, because the click does not return while the modal window is open.
    KcTest::OnNextModal([&opened](QWidget* w) { opened = w->objectName(); });
    form->ButtonInfo2->click();
    QCOMPARE(opened, QString("FM_Info2_Form"));
    // Waits until the global pointer is null, so the window has been removed and not merely
    // hidden.
    QTRY_VERIFY(!FM_Info2_Form);
}

// Fills the connector by hand from a test database and compares the window with it. The database
// and engine versions are read by query instead of being written down, so the test does not depend
// on a certain server version.
void TestInfoWindows::systemInformationOfADatabase()
{
    KcTest::TestDatabase db;
    MainConnector.Database = db.Database();
    MainConnector.Transaction = db.Transaction();
    MainConnector.DatabaseVersion =
        IBSQL::SelectValue(db.Transaction(), "select VERSIO from T_SY10000").toString();
    MainConnector.DatabaseName = db.FileName();
    MainConnector.User = "SYSDBA";
    CurrentMANDAT = 1;
    CurrentMANDATText = IBSQL::SelectValue(db.Transaction(), "select MDTEXT from T_ST00001 where MANDAT = 1").toString();
    // RDB$DATABASE is a system table with exactly one row, which makes it the usual table for
    // selecting a single expression in Firebird.
    const QString engine =
        IBSQL::SelectValue(db.Transaction(), "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from RDB$DATABASE")
            .toString();
    ProgramVersion = "1.2.0.1";
    ProgramFolder = "/opt/kelmar_cm";
    DataFolder = "/home/u/Dokumente/kelmar_cm/Data";
    TempFolder = "/home/u/Dokumente/kelmar_cm/Temp";
    MailFolder = "/home/u/Dokumente/kelmar_cm/EMail";
    // A second attachment to the same database.
    std::unique_ptr<IBDatabase> second = db.Connect();

    KcTest::SelfClosing<TFM_Info2_Form> form;
    QCOMPARE(form->LabelApplication->text(), QString("kelmar_cm (SingleUser)"));
    QCOMPARE(form->ValueApplication->text(), QString("1.2.0.1"));
    QVERIFY(!MainConnector.DatabaseVersion.isEmpty());
    QCOMPARE(form->ValueDatabase->text(), MainConnector.DatabaseVersion);
    QCOMPARE(form->ValueQt->text(), QString(qVersion()));
    QVERIFY2(form->ValueServerVersion->text().contains(engine) && form->ValueServerVersion->text().contains("Firebird"),
             qPrintable(form->ValueServerVersion->text()));
    // The separator depends on the locale, so both point and comma are allowed. The first digit
    // must not be 0, which rules out an empty reading such as "0 K".
    QVERIFY2(QRegularExpression("^[1-9][0-9.,]* K$").match(form->ValueMemory->text()).hasMatch(),
             qPrintable(form->ValueMemory->text()));
    QCOMPARE(form->ValueUsers->text(), QString("2"));
    QCOMPARE(form->ValueUser->text(), QString("SYSDBA"));
    QCOMPARE(form->ValueProtocol->text(), QString("Local"));
    QCOMPARE(form->ValueServer->text(), QString("--"));
    QCOMPARE(form->ValueDatabaseName->text(), db.FileName());
    // The number and the text of the tenant joined by a space: 1 and "Mandant 1".
    QCOMPARE(form->ValueMANDAT->text(), QString("1 Mandant 1"));
    QCOMPARE(form->ValueMailFolder->text(), MailFolder);
    QCOMPARE(form->ValueProgramFolder->text(), ProgramFolder);
    QCOMPARE(form->ValueDataFolder->text(), DataFolder);
    QCOMPARE(form->ValueTempFolder->text(), TempFolder);

    // Closes the second attachment. The first form keeps its old text, so a new one is needed to
    // see the count fall to 1.
    second.reset();
    KcTest::SelfClosing<TFM_Info2_Form> again;
    QCOMPARE(again->ValueUsers->text(), QString("1"));
    // The connector holds plain pointers into db, which is destroyed at the end of the function,
    // so they are cleared before that.
    MainConnector.Database = nullptr;
    MainConnector.Transaction = nullptr;
}

// Both rows set the same server; with the protocol "Local" the window shows "--" instead of the
// name.
void TestInfoWindows::withoutAConnection_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("local") << "Local" << "dbhost" << "--";
    QTest::newRow("TCP/IP") << "TCP/IP" << "dbhost" << "dbhost";
}

void TestInfoWindows::withoutAConnection()
{
    QFETCH(QString, protocol);
    QFETCH(QString, server);
    QFETCH(QString, shown);
    ConnectionMode = "MultiUser";
    MainConnector.Protocol = protocol;
    MainConnector.Server = server;
    KcTest::SelfClosing<TFM_Info2_Form> form;
    QCOMPARE(form->LabelApplication->text(), QString("kelmar_cm (MultiUser)"));
    QCOMPARE(form->ValueServer->text(), shown);
    QCOMPARE(form->ValueProtocol->text(), protocol);
    // These four need a connection or a tenant. Neither is set here, so each must show the
    // placeholder rather than a zero or an empty text.
    for (QLabel* value : {form->ValueServerVersion, form->ValueMemory, form->ValueUsers, form->ValueMANDAT})
        QCOMPARE(value->text(), QString("--"));
}

// 10485760 / 1024 is 10240, grouped with a point in German and a comma in English. 2047 / 1024
// leaves 1 with a remainder of 1023 and must give 1, not a rounded 2.
void TestInfoWindows::memoryInKilobytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << qint64(10485760) << "10.240 K";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << qint64(10485760) << "10,240 K";
    QTest::newRow("whole kilobytes only") << QLocale(QLocale::German, QLocale::Germany) << qint64(2047) << "1 K";
}

void TestInfoWindows::memoryInKilobytes()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    // A QLocale built without arguments is the current default, so this keeps the one to go back
    // to.
    const QLocale saved;
    QLocale::setDefault(locale);
    const QString text = MemoryInKilobytes(bytes);
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // would pass the changed locale on to later tests.
    QLocale::setDefault(saved);
    QCOMPARE(text, shown);
}

// Builds one form with the short start values and one with a mail folder of 136 characters, and
// compares the two.
void TestInfoWindows::longValuesWidenTheWindow()
{
    KcTest::SelfClosing<TFM_Info2_Form> narrow;
    const int okRightMargin = narrow->width() - narrow->BitBtnOK->x();

    MailFolder = "/home/u/" + QString(40, 'm') + "/" + QString(40, 'n') + "/" + QString(40, 'o') + "/EMail";
    KcTest::SelfClosing<TFM_Info2_Form> wide;
    const QLabel* value = wide->ValueMailFolder;
    QVERIFY(wide->width() > narrow->width());
    // The window ends 25 pixels to the right of the long value. The OK button moves along, keeping
    // its distance from the right edge, and its height in the window is unchanged, so only the
    // width has grown.
    QCOMPARE(wide->width(), value->x() + value->width() + 25);
    QCOMPARE(wide->width() - wide->BitBtnOK->x(), okRightMargin);
    QCOMPARE(wide->BitBtnOK->y(), narrow->BitBtnOK->y());
}

// Both columns hold object names: the first finds the menu action, the second is compared with the
// window that opens.
void TestInfoWindows::helpMenuOpensTheWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::newRow("Infos") << "HelpInfos" << "FM_Info1_Form";
    QTest::newRow("Nach neueren Versionen suchen") << "HelpUpdate" << "FM_Update_Form";
    QTest::newRow("Test") << "HelpTest" << "FM_Test_Form";
}

// The installation file is written before the main window exists, so that the update check finds
// its address there. That check cannot reach a server, and still its window must open without a
// message box.
void TestInfoWindows::helpMenuOpensTheWindows()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    // The update check asks a port on loopback where nothing listens.
    KcTest::InstallationFile conf("UpdateServer=http://127.0.0.1:9\n");
    QVERIFY(conf.Written);
    KcTest::BoxAnswerer boxes;

    TStart_Form main;
    main.show();
    QString opened;
    // Has to be waiting before the action is triggered, as the trigger returns only after the
    // modal window has closed.
    KcTest::OnNextModal([&opened](QWidget* w) { opened = w->objectName(); });
    main.findChild<QAction*>(action)->trigger();
    QCOMPARE(opened, window);
    QVERIFY(boxes.Texts.isEmpty());
}

KC_TEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"

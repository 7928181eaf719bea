// The holiday import: the colour names, the appointments a file gives, no
// second copy on a second import, a file that cannot be read changes
// nothing, and the deletion takes only the user's own holidays.
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "core/app/WorkingWindows.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "sync/SyncRegistration.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/import/EX_Holiday.h"
#include "sync/import/EX_HolidayWork.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Exchange;

namespace {

// Writes the bytes unchanged, so CRLF line ends and single Windows-1252 bytes reach the importer
// as given. The QFile closes at the end of the function, so the data is on disk before the path is
// used. The directory belongs to the caller and must outlive every use of the path, since it
// removes its files when destroyed.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("feiertage.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The order by start and then user makes the list comparable as a whole: of two holidays on one
// day, "<EVA>" comes before "<SYSDBA>;<EVA>".
QStringList Holidays(const KcTest::TestDatabase& db)
{
    return KcTest::CommittedRows(db, "select SYSUSR, CAPTIO, TERSTR, TEREND, COLORS, OPTINS, REFTYP, REFNUM, SPZTER, PRIVAT "
                                     "from T_CL00001 where SPZTER = 'FEI' order by TERSTR, SYSUSR");
}

// COLORS is left out, so these rows show "null" there and can be told from imported ones, which
// carry a number. The users text goes into both SYSUSR and TERUSR.
void InsertHoliday(IBTransaction* tr, int ternum, const QString& users)
{
    KcTest::ExecCommitted(tr,
                          "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERUSR, SYSDAT, TERSTR, TEREND, CAPTIO, SPZTER, "
                          "REFTYP, REFNUM, OPTINS, PRIVAT, TERTYP) values (1, :N, :U, :U, current_timestamp, "
                          "'2009-05-01 00:00', '2009-05-01 23:59', 'Maifeiertag', 'FEI', 'ALL', -1, 1, 'F', 0)",
                          {{"N", ternum}, {"U", users}});
}

} // namespace

class TestHoliday : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void importTwiceAndDelete();
    void unreadableFileChangesNothing();
};

// Qt Test pairs this with colours() by name and runs that once per row.
void TestHoliday::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colour");
    QTest::newRow("white") << "white" << 16777215;
    QTest::newRow("red") << "red" << 255;
    // Red sits in the lowest byte, then green, then blue: 51 * 65536 + 51 * 256 + 255 is red 255,
    // green 51, blue 51.
    QTest::newRow("light red, other case") << "LightRed" << 51 * 65536 + 51 * 256 + 255;
    QTest::newRow("yellow") << "Yellow" << 65535;
    QTest::newRow("blue") << "blue" << 240 * 65536 + 202 * 256 + 166;
    // An unknown or empty name falls back to the same 255 as "red".
    QTest::newRow("unknown") << "green" << 255;
    QTest::newRow("none") << "" << 255;
}

void TestHoliday::colours()
{
    QFETCH(QString, name);
    QFETCH(int, colour);
    QCOMPARE(HolidayColor(name), colour);
}

// The user imports the year's holidays from the synchronisation window,
// imports the file again by mistake, and removes his holidays.
void TestHoliday::importTwiceAndDelete()
{
    KcTest::AddressDb db;
    QTemporaryDir dir;
    // One entry of another user alone and one he shares with SYSDBA; both must survive the
    // deletion at the end.
    InsertHoliday(db.Transaction(), 900, QStringLiteral("<EVA>"));
    InsertHoliday(db.Transaction(), 901, QStringLiteral("<SYSDBA>;<EVA>"));
    // Three of the six lines give no appointment: one without a name, one with an impossible date
    // and an empty one. The expected number of skipped lines is nevertheless 2. The byte F6 is the
    // ö of Windows-1252.
    const QString path = WriteFile(dir, "24.12.2009\tHeiligabend\tYellow\r\n"
                                        "25.12.2009\tWeihnachten\r\n"
                                        "26.12.2009\r\n"
                                        "31.02.2009\tKein Tag\r\n"
                                        "\r\n"
                                        "06.01.2009\tHeilige Drei K\xF6nige\tblue\r\n");
    RegisterSyncSubsystem();
    std::unique_ptr<TEX_Exchange_Form> window(qobject_cast<TEX_Exchange_Form*>(CreateWorkingWindow(QStringLiteral("EX_Exchange"))));
    // Held by pointer so that it can be ended before the next BoxAnswerer is set up.
    auto boxes = std::make_unique<KcTest::BoxAnswerer>();
    // Must be registered before the click below, which opens the dialog; the lambda then works in
    // it and closes it with Cancel.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TEX_Holiday_Form*>(w);
        QVERIFY(dialog);
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("kc_holiday.png")));
        dialog->ImportFile(path);
        dialog->ImportFile(path);
        dialog->BitBtnCancel->click();
    });
    window->ButtonDateHoliday->click();
    QCOMPARE(boxes->Texts, (QStringList{"Fertig\n3 Feiertag(e) eingetragen\n2 Zeile(n) übersprungen",
                                       "Fertig\n0 Feiertag(e) eingetragen\n3 Feiertag(e) waren schon eingetragen\n"
                                       "2 Zeile(n) übersprungen"}));
    boxes.reset();
    QStringList rows = Holidays(db);
    // Sorted by date, not by file order, so the last line of the file comes first. Its blue is 240
    // * 65536 + 202 * 256 + 166 = 15780518; Weihnachten names no colour and gets 255.
    QCOMPARE(rows, (QStringList{
                       "<SYSDBA>|Heilige Drei Könige|2009-01-06T00:00:00.000|2009-01-06T23:59:00.000|15780518|1|ALL|-1|FEI|F",
                       "<EVA>|Maifeiertag|2009-05-01T00:00:00.000|2009-05-01T23:59:00.000|null|1|ALL|-1|FEI|F",
                       "<SYSDBA>;<EVA>|Maifeiertag|2009-05-01T00:00:00.000|2009-05-01T23:59:00.000|null|1|ALL|-1|FEI|F",
                       "<SYSDBA>|Heiligabend|2009-12-24T00:00:00.000|2009-12-24T23:59:00.000|65535|1|ALL|-1|FEI|F",
                       "<SYSDBA>|Weihnachten|2009-12-25T00:00:00.000|2009-12-25T23:59:00.000|255|1|ALL|-1|FEI|F"}));
    // The deletion asks first; No keeps everything.
    TEX_Holiday_Form dialog;
    {
        // The block ends this answerer before the one that says Yes is created.
        KcTest::BoxAnswerer no({QMessageBox::No});
        dialog.ButtonDelete->click();
        QCOMPARE(no.Texts, QStringList{"Wirklich löschen?"});
    }
    // Three imported rows and the two inserted by hand.
    QCOMPARE(Holidays(db).size(), 5);
    KcTest::BoxAnswerer yes({QMessageBox::Yes});
    dialog.ButtonDelete->click();
    QCOMPARE(yes.Texts, (QStringList{"Wirklich löschen?", "Fertig"}));
    rows = Holidays(db);
    // The shared entry stays although SYSDBA is among its users: only rows with him as the sole
    // user are gone.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].startsWith(QStringLiteral("<EVA>|")));
    QVERIFY(rows[1].startsWith(QStringLiteral("<SYSDBA>;<EVA>|")));
}

void TestHoliday::unreadableFileChangesNothing()
{
    KcTest::AddressDb db;
    QTemporaryDir dir;
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 23 bytes for the first line and 24 for the second make 47.
    const QString path = WriteFile(dir, QByteArray("24.12.2009\tHeiligabend\n25.12.2009\tWeih\0nachten\n", 47));
    // The first line is valid, so an import that kept lines as it read them would leave
    // Heiligabend behind.
    const THolidayResult r = ImportHolidays(db.Transaction(), 1, QStringLiteral("SYSDBA"), path);
    QVERIFY(!r.Done);
    QCOMPARE(HolidayResultText(r), QStringLiteral("Zeile 2: Die Datei ist keine Textdatei.\nEs wurde nichts importiert."));
    QCOMPARE(Holidays(db), QStringList());
}

KC_TEST_MAIN(TestHoliday)
#include "tst_holiday.moc"

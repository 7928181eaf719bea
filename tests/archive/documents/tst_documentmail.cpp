// Storing a mail as a document against a real database: the document's
// columns and stored file, the reference address searched by the sender,
// then the first To, CC and BCC address (addresses from the mail reach SQL
// only as parameters), the checks of the reference when the dialog closes,
// discarding the new document, and the address picker's search.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "archive/ArchiveRegistration.h"
#include "archive/documents/DK_DocumentMail.h"
#include "archive/documents/DK_SelectAddress.h"
#include "core/app/TempFolder.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "mail/window/EM_MailActions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Stores mails through TDK_DocumentMail_Form and reads the resulting document back with
// Committed(). WriteMail() supplies the mail file and AddAddress() the addresses, which have to be
// in the database before LoadMail() looks for the sender and recipients. LoadMail() already
// commits document and file, so closing the dialog only confirms, corrects or deletes them. The
// last two tests reach further: one goes through the mail window's hook, the other tests the
// address picker by itself.
class TestDocumentMail : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void documentTakesTheMail();
    void referenceSearchOrder_data();
    void referenceSearchOrder();
    void closeChecksTheReference_data();
    void closeChecksTheReference();
    void cancelNoDiscardsTheDocument();
    void mailWindowHookStoresTheDocument();
    void pickerSearchesNamesAndMail();

private:
    QString WriteMail(const QString& headers, int bodyBytes = 10);
    void AddAddress(int adrnum, const QString& column, const QString& mail);
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Numbers the mail files so that two mails of one test never share a name. It runs on across
    // the tests.
    int m_files = 0;
};

// m_dir comes before TempFolder, which is a path inside it that CreateTempFolder() then has to be
// able to create.
void TestDocumentMail::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_dir = std::make_unique<QTemporaryDir>();
    TempFolder = m_dir->filePath("Temp");
    CreateTempFolder();
}

// The private folder goes first, while the directory around it still exists.
void TestDocumentMail::cleanup()
{
    RemovePrivateTempFolder();
    m_db.reset();
    m_dir.reset();
}

// "headers" holds lines separated by a plain line feed, without one at the end. Date and
// Message-ID are added to each mail, so a test must not pass its own. "bodyBytes" is the size
// wanted for the whole file, not for the body.
QString TestDocumentMail::WriteMail(const QString& headers, int bodyBytes)
{
    QByteArray bytes = headers.toUtf8() + "\n";
    // Done before the fixed lines are added, because those already end in CR LF and would get a
    // second CR.
    bytes.replace("\n", "\r\n");
    bytes += "Date: Tue, 01 Dec 2026 10:00:00 +0100\r\nMessage-ID: <1@example.org>\r\n\r\n";
    // Fills up to the wanted size, less the two bytes of the final line end: 1500 gives a file of
    // exactly 1500 bytes. The default of 10 is less than the headers alone, so qMax makes the
    // filling empty.
    bytes += QByteArray(qMax(0, bodyBytes - int(bytes.size()) - 2), 'x') + "\r\n";
    const QString path = m_dir->filePath(QString("mail%1.eml").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

void TestDocumentMail::AddAddress(int adrnum, const QString& column, const QString& mail)
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          QString("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, %1) values (1, :A, :N, :M)").arg(column),
                          {{"A", adrnum}, {"N", QString("Person %1").arg(adrnum)}, {"M", mail}});
}

void TestDocumentMail::documentTakesTheMail()
{
    AddAddress(5, "EMA_01", "anna@example.org");
    const QString file = WriteMail("From: Anna <anna@example.org>\nTo: bert@example.org\nSubject: Frage: Termin?", 1500);
    TDK_DocumentMail_Form dialog;
    QVERIFY(dialog.LoadMail(file, true, true));
    QCOMPARE(dialog.windowTitle(), QString("Neues E-Mail Dokument"));
    const int doknum = dialog.ActiveNumber();
    // The title keeps the subject as it is, while the file name loses the characters ":" and "?":
    // "Frage: Termin?" becomes "Frage Termin.eml". DOKDAT is the date WriteMail() puts into the
    // header, not today's. FILSIZ is 1 for 1500 bytes, so it does not count bytes.
    QCOMPARE(Committed(QString("select DOKTYP, DOKTXT, DOKDAT, KEY_01, FILNAM, FILEXT, FILSIZ, VERTRA, REFTYP, REFNUM "
                               "from T_DK00001 where DOKNUM = %1")
                           .arg(doknum)),
             QStringList{"FIL|Frage: Termin?|2026-12-01|Anna <anna@example.org>|Frage Termin.eml|.EML|1|T|ADR|5"});
    const QByteArray stream = IBSQL::SelectValue(m_db->Transaction(), "select DOKFIL from T_DK00002 where DOKNUM = :D",
                                                 {{"D", doknum}})
                                  .toByteArray();
    // The mail itself begins with "From", so these two bytes show that the file is not stored as
    // plain text.
    QCOMPARE(stream.left(2).toHex(), QByteArray("78da"));
    // The field shows the name of the address found, though the record holds its number 5.
    QCOMPARE(dialog.EditREFNUM->text(), QString("Person 5"));
    dialog.close();
    QCOMPARE(dialog.Result(), int(DialogResult::OK));
}

// "checkFrom" is true for a received mail, whose sender is searched first, and false for a sent
// one, where the sender is passed over even if known. "reference" is the expected REFTYP and
// REFNUM.
void TestDocumentMail::referenceSearchOrder_data()
{
    QTest::addColumn<QString>("headers");
    QTest::addColumn<bool>("checkFrom");
    QTest::addColumn<QString>("reference");
    const QString all = "From: anna@example.org\nTo: bert@example.org\nCc: carl@example.org\nBcc: dora@example.org";
    QTest::newRow("received: the sender, any case, second private mail") << all << true << "ADR|1";
    QTest::newRow("sent: the first recipient") << all << false << "ADR|2";
    // Only the first address of a header counts: bert is known as address 2 but stands second in
    // To, so the search goes on to Cc and finds address 3.
    QTest::newRow("sent, unknown To: the first CC")
        << "From: anna@example.org\nTo: x@example.org, bert@example.org\nCc: carl@example.org" << false << "ADR|3";
    QTest::newRow("only BCC known") << "From: x@example.org\nTo: y@example.org\nBcc: dora@example.org" << true
                                    << "ADR|4";
    QTest::newRow("an apostrophe in the address") << "From: o'neil@example.org" << true << "ADR|6";
    // With no match the document keeps the general kind ALL and a null number, and OK closes the
    // dialog without complaint.
    QTest::newRow("nothing known: none") << "From: x@example.org\nTo: y@example.org" << true << "ALL|null";
}

void TestDocumentMail::referenceSearchOrder()
{
    QFETCH(QString, headers);
    QFETCH(bool, checkFrom);
    QFETCH(QString, reference);
    // The addresses are spread over the four mail columns and partly written in other case, so a
    // search that skips a column or compares case exactly fails a row.
    AddAddress(1, "EMA_04", "ANNA@Example.org");
    AddAddress(2, "EMA_01", "bert@example.org");
    AddAddress(3, "EMA_02", "carl@example.org");
    AddAddress(4, "EMA_03", "dora@example.org");
    AddAddress(6, "EMA_01", "O'Neil@example.org");
    TDK_DocumentMail_Form dialog;
    QVERIFY(dialog.LoadMail(WriteMail(headers + "\nSubject: Test"), false, checkFrom));
    dialog.show();
    dialog.BitBtnOK->click();
    QVERIFY(dialog.isHidden());
    QCOMPARE(Committed(QString("select REFTYP, REFNUM from T_DK00001 where DOKNUM = %1").arg(dialog.ActiveNumber())),
             QStringList{reference});
}

void TestDocumentMail::closeChecksTheReference_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("chosen");
    QTest::newRow("address") << "ADR" << "Keine Adresse ausgewählt." << 8;
    QTest::newRow("project") << "PRJ" << "Kein Projekt ausgewählt." << 3;
    QTest::newRow("campaign") << "KAM" << "Keine Kampagne ausgewählt." << 4;
}

// OK is tried twice: first with a kind chosen but no record, which must keep the dialog open, then
// after a record has been picked.
void TestDocumentMail::closeChecksTheReference()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, chosen);
    AddAddress(8, "EMA_01", "h@example.org");
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 3, 'Umbau', 'T')");
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 4, 'Messe', 'T')");
    TDK_DocumentMail_Form dialog;
    // Both pickers are replaced by functions returning the row's number, so the button opens no
    // window. "ADR" uses the first, the other kinds the second.
    dialog.ChooseAddress = [chosen](int) { return chosen; };
    dialog.ChooseRecord = [chosen](const QString&, int) { return chosen; };
    QVERIFY(dialog.LoadMail(WriteMail("From: x@example.org\nSubject: Test"), false, true));
    dialog.show();
    const int index = dialog.EditREFTYP->findData(kind);
    dialog.EditREFTYP->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex() alone does not count as a choice by the user.
    emit dialog.EditREFTYP->activated(index);
    {
        KcTest::BoxAnswerer boxes;
        dialog.BitBtnOK->click();
        QCOMPARE(boxes.Texts, QStringList{message});
        QVERIFY(dialog.isVisible());
    }
    dialog.ButtonREFNUM->click();
    dialog.BitBtnOK->click();
    QVERIFY(dialog.isHidden());
    QCOMPARE(Committed(QString("select REFTYP, REFNUM from T_DK00001 where DOKNUM = %1").arg(dialog.ActiveNumber())),
             QStringList{QString("%1|%2").arg(kind).arg(chosen)});
}

void TestDocumentMail::cancelNoDiscardsTheDocument()
{
    TDK_DocumentMail_Form dialog;
    QVERIFY(dialog.LoadMail(WriteMail("From: x@example.org\nSubject: Weg"), false, true));
    const int doknum = dialog.ActiveNumber();
    // The stored file is already committed before the dialog is even shown, so the zeros at the
    // end show a real deletion.
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"1"});
    dialog.show();
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    dialog.BitBtnCancel->click();
    QCOMPARE(boxes.Texts, QStringList{"E-Mail Dokument speichern?"});
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.Result(), int(DialogResult::Cancelled));
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // The document and its stored file are gone.
    QCOMPARE(Committed(QString("select count(*) from T_DK00001 where DOKNUM = %1").arg(doknum)), QStringList{"0"});
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"0"});
}

void TestDocumentMail::mailWindowHookStoresTheDocument()
{
    // The program's own registration puts the dialog behind the mail
    // window's "Als Dokument anlegen".
    RegisterArchiveSubsystem();
    QVERIFY(bool(CreateMailDocument));
    TMailDocumentSource source;
    source.EMAFIL = WriteMail("From: x@example.org\nSubject: Aus dem Fenster");
    // StoreMailAsDocument() does not return until the dialog closes, so the click is queued
    // beforehand and runs in the dialog's event loop.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDK_DocumentMail_Form*>(QApplication::activeModalWidget()))
            dialog->BitBtnOK->click();
    });
    StoreMailAsDocument(source);
    // No condition is needed: the database is new for this test, so the list also shows that
    // exactly one document was made.
    QCOMPARE(Committed("select DOKTXT from T_DK00001"), QStringList{"Aus dem Fenster"});
}

void TestDocumentMail::pickerSearchesNamesAndMail()
{
    AddAddress(1, "EMA_01", "anna@example.org");
    AddAddress(2, "EMA_03", "bert@beispiel.de");
    SettingAutoUpdateSelection = false;
    TDK_SelectAddress_Form picker;
    picker.LoadAddress(-1);
    // Without the automatic update the list waits for a search.
    QVERIFY(!picker.T_AD00001->Active());
    picker.show();
    picker.EditNameFilter->setFocus();
    // The apostrophe is typed on purpose; the field drops it, as the next check shows.
    QTest::keyClicks(picker.EditNameFilter, "BEISPIEL'");
    QCOMPARE(picker.EditNameFilter->text(), QString("BEISPIEL"));
    QTest::keyClick(picker.EditNameFilter, Qt::Key_Return);
    QCOMPARE(picker.T_AD00001->RecordCount(), 1);
    QCOMPARE(picker.T_AD00001->FieldByName("ADRNUM")->AsInteger(), 2);
    // Delete empties the whole search and reloads.
    QTest::keyClick(picker.EditNameFilter, Qt::Key_Delete);
    QVERIFY(picker.EditNameFilter->text().isEmpty());
    // RecordCount() counts the rows read so far, so the rest is fetched before comparing.
    picker.T_AD00001->FetchAll();
    QCOMPARE(picker.T_AD00001->RecordCount(), 2);
    picker.ButtonOK->click();
    QCOMPARE(picker.Result(), int(DialogResult::OK));
    // Which of the two rows is current after the reload is left open, so any real address number
    // will do.
    QVERIFY(picker.SelectedADRNUM > 0);
}

KC_TEST_MAIN(TestDocumentMail)
#include "tst_documentmail.moc"

// The offer and invoice editor against a real database: a new record kept
// only through OK or F8, an existing one kept however the editor closes; a
// type change resetting the status and its list; the invoice made from an
// offer with its guards and its exact copy; a number that no longer exists.
#include "addresses/support/AddressTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressSelect.h"
#include "data/rights/DB_UserRights.h"
#include "sales/invoices/FK_InvoiceEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QMessageBox>
#include <QtTest>

class TestInvoiceEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newRecordKeptOnlyByOK_data();
    void newRecordKeptOnlyByOK();
    void newRecordLeftWhileTyping_data();
    void newRecordLeftWhileTyping();
    void existingRecordKeptByCloseBox();
    void typeChangeResetsStatus();
    void invoiceFromOfferRefused_data();
    void invoiceFromOfferRefused();
    void invoiceFromOfferCopiesExactly();
    void missingNumberOpensNothing();
    void amountTypedWrongIsKept();
    void amountChangedElsewhereIsAskedAbout_data();
    void amountChangedElsewhereIsAskedAbout();
    void readOnlyTable();
    void noAddressClearsBusinessArea();
    void historyOfTheRecord();

private:
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestInvoiceEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestInvoiceEdit::cleanup()
{
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

void TestInvoiceEdit::newRecordKeptOnlyByOK_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("rows");
    QTest::newRow("OK") << "OK" << 1;
    QTest::newRow("F8") << "F8" << 1;
    QTest::newRow("Abbrechen") << "Cancel" << 0;
    QTest::newRow("Esc") << "Esc" << 0;
    QTest::newRow("close box") << "Close" << 0;
}

// A new record is in the database while the editor shows it; only OK and F8
// keep it, and no dialog's result decides in between.
void TestInvoiceEdit::newRecordKeptOnlyByOK()
{
    QFETCH(QString, way);
    QFETCH(int, rows);
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(-1, "ANG", false));
    form.show();
    const int number = form.ActiveNumber();
    QCOMPARE(Committed(QString("select FAKTYP, FAKSTA, FAKART, BEWERT from T_FK00010 where FAKNUM = %1").arg(number)),
             QStringList{"ANG|ANG_OFF|VER|0"});
    QCOMPARE(form.windowTitle(), QString("Neu"));
    // A nested dialog confirmed meanwhile leaves a global result behind.
    LastDialogResult = DialogResult::OK;
    if (way == "OK")
        form.BitBtnOK->click();
    else if (way == "F8")
        QTest::keyClick(&form, Qt::Key_F8);
    else if (way == "Cancel")
        form.BitBtnCancel->click();
    else if (way == "Esc")
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    QVERIFY(form.isHidden());
    QCOMPARE(Committed(QString("select count(*) from T_FK00010 where FAKNUM = %1").arg(number)),
             QStringList{QString::number(rows)});
    QCOMPARE(form.Result(), rows == 1 ? int(DialogResult::OK) : int(DialogResult::Cancelled));
}

void TestInvoiceEdit::newRecordLeftWhileTyping_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Abbrechen") << "Cancel";
    QTest::newRow("close box") << "Close";
}

// Left while the number is still being typed: the new record goes, and the
// editor that loses the focus as the window closes neither stores into the
// discarded record nor tells about it.
void TestInvoiceEdit::newRecordLeftWhileTyping()
{
    QFETCH(QString, way);
    QWidget main;
    main.show();
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(-1, "ANG", false));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const int number = form.ActiveNumber();
    KcTest::BoxAnswerer boxes;
    form.EditZUONUM->setFocus();
    QTest::keyClicks(form.EditZUONUM, "AN-1");
    if (way == "Esc")
        QTest::keyClick(form.EditZUONUM, Qt::Key_Escape);
    else if (way == "Cancel")
        form.BitBtnCancel->click();
    else
        form.close();
    QVERIFY(form.isHidden());
    // The desktop gives the focus back to the main window.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(Committed(QString("select count(*) from T_FK00010 where FAKNUM = %1").arg(number)), QStringList{"0"});
}

// The close box keeps what was changed of an existing record, and the
// caller refreshes.
void TestInvoiceEdit::existingRecordKeptByCloseBox()
{
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, CREUSR) "
         "values (1, 7, 'REC', 'VER', 'REC_OFF', date '2026-01-02', 'R-1', 'ANNA')");
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(7, QString(), false));
    form.show();
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Ändern"));
    QVERIFY(form.BitBtnCancel->isHidden());
    QVERIFY(!form.EditFAKTYP->isEnabled());
    form.EditZUONUM->setText("R-2");
    form.EditBEWERT->setCurrentIndex(3);
    form.close();
    QCOMPARE(Committed("select ZUONUM, BEWERT from T_FK00010 where FAKNUM = 7"), QStringList{"R-2|3"});
    QCOMPARE(form.Result(), int(DialogResult::OK));
}

// Offer to invoice: "REC_OFF" and the two invoice states; back: "ANG_OFF"
// and the six offer states.
void TestInvoiceEdit::typeChangeResetsStatus()
{
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(-1, "ANG", false));
    form.show();
    const QString status = QString("select FAKTYP, FAKSTA from T_FK00010 where FAKNUM = %1").arg(form.ActiveNumber());
    form.EditFAKSTA->setCurrentIndex(3);
    emit form.EditFAKSTA->activated(3);
    QCOMPARE(Committed(status), QStringList{"ANG|ANG_ANG"});
    form.EditFAKTYP->setCurrentIndex(1);
    emit form.EditFAKTYP->activated(1);
    QCOMPARE(Committed(status), QStringList{"REC|REC_OFF"});
    QCOMPARE(form.EditFAKSTA->count(), 2);
    QCOMPARE(form.EditFAKSTA->currentText(), QString("Rechnung offen"));
    form.EditFAKTYP->setCurrentIndex(0);
    emit form.EditFAKTYP->activated(0);
    QCOMPARE(Committed(status), QStringList{"ANG|ANG_OFF"});
    QCOMPARE(form.EditFAKSTA->count(), 6);
    form.BitBtnOK->click();
}

void TestInvoiceEdit::invoiceFromOfferRefused_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("an invoice") << 8 << "Kein Angebot ausgewählt.";
    QTest::newRow("an offer made in this window") << -1 << "Angebot noch nicht gespeichert.";
}

void TestInvoiceEdit::invoiceFromOfferRefused()
{
    QFETCH(int, number);
    QFETCH(QString, message);
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT) "
         "values (1, 8, 'REC', 'VER', 'REC_OFF', date '2026-01-02')");
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(number, "ANG", false));
    form.show();
    const QStringList before = Committed("select count(*) from T_FK00010");
    KcTest::BoxAnswerer boxes;
    form.PopupCreateInvoice->trigger();
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(Committed("select count(*) from T_FK00010"), before);
    form.BitBtnOK->click();
}

// The invoice takes the offer's address, project, kind, own number and
// amounts to the last decimal, a new number, today, "REC_OFF", rating 0 and
// the address's business area; it opens 20 pixels right of and below the
// offer. The offer stays as it was.
void TestInvoiceEdit::invoiceFromOfferCopiesExactly()
{
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 4, 'Handel')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, GESBER) values (1, 30, 'Meier GmbH', 4)");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, ADRNUM, PRJNUM, GESBER, "
         "EINNET, EINBRT, BEWERT) values (1, 9, 'ANG', 'EIN', 'ANG_ANG', date '2025-05-05', 'A-17', 30, 5, -1, "
         "12345678901234.5678, 14691357892469.1457, 4)");
    const QString offer =
        "select FAKTYP, FAKSTA, EINNET || '', EINBRT || '', GESBER, BEWERT from T_FK00010 where FAKNUM = 9";
    const QStringList offerBefore = Committed(offer);
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(9, QString(), false));
    form.move(100, 120);
    form.show();
    QPoint invoicePlace;
    KcTest::OnNextModal([&invoicePlace](QWidget* w) {
        auto* invoice = qobject_cast<TFK_InvoiceEdit_Form*>(w);
        QVERIFY(invoice);
        invoicePlace = invoice->pos();
        invoice->BitBtnOK->click();
    });
    form.PopupCreateInvoice->trigger();
    QCOMPARE(invoicePlace, form.pos() + QPoint(20, 20));
    QCOMPARE(Committed("select FAKTYP, FAKSTA, FAKART, ZUONUM, ADRNUM, PRJNUM, GESBER, BEWERT, FAKDAT, FAKINF, "
                       "EINNET || '', EINBRT || '' from T_FK00010 where FAKNUM <> 9"),
             QStringList{QString("REC|REC_OFF|EIN|A-17|30|5|4|0|%1|null|12345678901234.5678|14691357892469.1457")
                             .arg(QDate::currentDate().toString(Qt::ISODate))});
    QCOMPARE(Committed(offer), offerBefore);
    form.BitBtnOK->click();
}

// A record deleted meanwhile is not made anew under another number.
void TestInvoiceEdit::missingNumberOpensNothing()
{
    KcTest::BoxAnswerer boxes;
    TFK_InvoiceEdit_Form form;
    QVERIFY(!form.LoadFAKNUM(4711, QString(), true));
    QCOMPARE(boxes.Texts, QStringList{"Der Datensatz existiert nicht mehr."});
    QCOMPARE(Committed("select count(*) from T_FK00010"), QStringList{"0"});
}

// An amount that is none is refused with a message and stays as typed; a
// good one is stored as the field shows it, to the cent.
void TestInvoiceEdit::amountTypedWrongIsKept()
{
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(-1, "REC", false));
    form.show();
    const QString amounts = QString("select EINNET || '', FAKNET || '' from T_FK00010 where FAKNUM = %1").arg(form.ActiveNumber());
    {
        KcTest::BoxAnswerer boxes;
        form.EditEINNET->setText("12,3x");
        form.EditEINNET->setModified(true);
        emit form.EditEINNET->editingFinished();
        QCOMPARE(boxes.Texts.size(), 1);
    }
    QCOMPARE(form.EditEINNET->text(), QString("12,3x"));
    QCOMPARE(Committed(amounts), QStringList{"0.0000|0.0000"});
    form.EditEINNET->setText("1.234,5678");
    form.EditEINNET->setModified(true);
    emit form.EditEINNET->editingFinished();
    QCOMPARE(Committed(amounts), QStringList{"1234.5700|1234.5700"});
    QCOMPARE(form.EditEINNET->text(), QString("1.234,57"));
    form.BitBtnOK->click();
}

// Another workplace changed the net amount while the record was open here:
// changing it here asks the record's question about a value changed
// elsewhere, naming the field by its caption, and "Nein" keeps the other
// value. The number asks the same, named "Nummer".
void TestInvoiceEdit::amountChangedElsewhereIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("this workplace's value") << int(QMessageBox::Yes) << "55.0000";
    QTest::newRow("the other's value") << int(QMessageBox::No) << "77.0000";
}

void TestInvoiceEdit::amountChangedElsewhereIsAskedAbout()
{
    QFETCH(int, answer);
    QFETCH(QString, stored);
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, EINBRT) "
         "values (1, 3, 'REC', 'VER', 'REC_OFF', date '2026-01-01', 'R-1', 10, 11.9)");
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(3, QString(), false));
    form.show();
    {
        auto other = m_db->Connect();
        IBTransaction t;
        t.SetDefaultDatabase(other.get());
        IBSQL::Exec(&t, "update T_FK00010 set EINNET = 77, ZUONUM = 'R-2' where FAKNUM = 3");
        t.Commit();
    }
    KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer), QMessageBox::StandardButton(answer)});
    form.EditZUONUM->setText("R-3");
    form.EditEINNET->setText("55");
    form.EditEINNET->setModified(true);
    emit form.EditEINNET->editingFinished();
    QCOMPARE(boxes.Texts.size(), 2);
    QVERIFY2(boxes.Texts.at(0).startsWith(QString::fromUtf8("Das Feld \"Nummer\" wurde inzwischen")),
             qPrintable(boxes.Texts.at(0)));
    QVERIFY2(boxes.Texts.at(1).startsWith(QString::fromUtf8("Das Feld \"Nettobetrag\" wurde inzwischen")),
             qPrintable(boxes.Texts.at(1)));
    QVERIFY(boxes.Texts.at(1).contains("Dort gespeichert: 77"));
    const bool mine = answer == QMessageBox::Yes;
    QCOMPARE(Committed("select ZUONUM, EINNET || '' from T_FK00010 where FAKNUM = 3"),
             QStringList{QString(mine ? "R-3|" : "R-2|") + stored});
    QCOMPARE(form.EditEINNET->text(), mine ? QString("55,00") : QString("77,00"));
    form.BitBtnOK->click();
    QCOMPARE(boxes.Texts.size(), 2);
}

// Without the insert privilege no new record and no window; an existing
// record opens with every field disabled and its closing writes nothing.
void TestInvoiceEdit::readOnlyTable()
{
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM) "
         "values (1, 7, 'REC', 'VER', 'REC_OFF', date '2026-01-02', 'R-1')");
    Exec("grant select on T_FK00010 to KC_READER");
    const std::unique_ptr<IBDatabase> reader = m_db->Connect("KC_READER");
    IBTransaction tr;
    tr.SetDefaultDatabase(reader.get());
    tr.StartTransaction();
    MainConnector.Database = reader.get();
    MainConnector.Transaction = &tr;
    KcTest::InstallService<KcTest::TestLogin>(&tr);
    MainConnector.User = "KC_READER";
    {
        KcTest::BoxAnswerer boxes;
        TFK_InvoiceEdit_Form form;
        QVERIFY(!form.LoadFAKNUM(-1, "ANG", false));
        QVERIFY(boxes.Texts.isEmpty());
    }
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(7, QString(), false));
    form.show();
    const QList<QWidget*> fields = {form.EditZUONUM, form.EditFAKDAT, form.EditFAKSTA, form.EditEINNET};
    for (QWidget* w : fields)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Nothing else either: the pickers' buttons, the note and its tool bar.
    QCOMPARE(KcTest::ChangeableFields(&form), QStringList());
    form.close();
    MainConnector.Transaction = m_db->Transaction();
    MainConnector.Database = m_db->Database();
    tr.Commit();
    QCOMPARE(Committed("select count(*), min(ZUONUM) from T_FK00010"), QStringList{"1|R-1"});
}

// "Keine Auswahl" in the address picker takes the address and its business
// area away.
void TestInvoiceEdit::noAddressClearsBusinessArea()
{
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 4, 'Handel')");
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, GESBER) values (1, 30, 'Meier GmbH', 4)");
    TFK_InvoiceEdit_Form form;
    QVERIFY(form.LoadFAKNUM(30, -1, -1, "ANG", "VER", QString(), Money(), Money(), false));
    form.show();
    const QString row = QString("select ADRNUM, GESBER from T_FK00010 where FAKNUM = %1").arg(form.ActiveNumber());
    QCOMPARE(Committed(row), QStringList{"30|4"});
    QCOMPARE(form.EditGESBER->text(), QString("Handel"));
    KcTest::OnNextModal([](QWidget* w) {
        auto* select = qobject_cast<TAD_AddressSelect_Form*>(w);
        QVERIFY(select);
        select->ButtonNoSelection->click();
    });
    form.ChooseAddress();
    QCOMPARE(Committed(row), QStringList{"-1|-1"});
    QCOMPARE(form.EditADRNUM->text(), QString());
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    form.BitBtnOK->click();
}

// "Historie" shows the history of the offer or invoice under its number.
void TestInvoiceEdit::historyOfTheRecord()
{
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM) "
         "values (1, 7, 'ANG', 'VER', 'ANG_OFF', date '2026-01-02', 'A-17')");
    auto& archive = KcTest::InstallService<KcTest::TestArchive>();
    UserMODARC = true;
    TFK_InvoiceEdit_Form form;
    UserMODARC = false;
    QVERIFY(form.LoadFAKNUM(7, QString(), false));
    form.PopupHistory->trigger();
    QCOMPARE(archive.Calls, QStringList{"A-17|FAK|7|-1"});
    form.close();
}

KC_TEST_MAIN(TestInvoiceEdit)
#include "tst_invoiceedit.moc"

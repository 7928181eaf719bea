// The product editor driven as a user would, against a real database: a new
// product is committed on opening and kept or removed as the user answers
// "Artikel speichern?", the values the database keeps show as soon as a
// price or code changes, a price that is no amount is refused with what was
// typed kept, and a loaded picture of 20 KB and more gets the notice and
// stays stored.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "sales/products/AR_ProductEdit.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class TestProductEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newProductKeptOrRemoved_data();
    void newProductKeptOrRemoved();
    void existingProductHasNoCancel();
    void keptValuesShowAtOnce();
    void priceThatIsNoAmountIsRefused();
    void refusedValueIsNoTrap_data();
    void refusedValueIsNoTrap();
    void typedPrices_data();
    void typedPrices();
    void loadedPictureWarnsFrom20K_data();
    void loadedPictureWarnsFrom20K();
    void readOnlyOpensDisabledAndMakesNone();

private:
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestProductEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 1, 19)");
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_ST00500 (MANDAT, PRGR_A, PGATXT) values (1, 3, 'Geräte')");
}

void TestProductEdit::cleanup() { m_db.reset(); }

void TestProductEdit::newProductKeptOrRemoved_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("kept");
    using B = QMessageBox;
    QTest::newRow("close box keeps") << "CloseBox" << QList<B::StandardButton>{} << true;
    QTest::newRow("OK") << "OK" << QList<B::StandardButton>{} << true;
    QTest::newRow("F8") << "F8" << QList<B::StandardButton>{} << true;
    QTest::newRow("Abbrechen, Ja") << "Cancel" << QList<B::StandardButton>{B::Yes} << true;
    QTest::newRow("Abbrechen, Nein") << "Cancel" << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Escape, Nein") << "Escape" << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Abbrechen, Abbrechen stays") << "Cancel" << QList<B::StandardButton>{B::Cancel} << true;
}

void TestProductEdit::newProductKeptOrRemoved()
{
    QFETCH(QString, close);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, kept);
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(-1));
    QCOMPARE(form.windowTitle(), QString("Neuer Artikel"));
    const int artnum = form.ActiveNumber();
    const QString row = QString("select ISACTI, BEWERT, ARTTXT, CREUSR from T_AR00001 where MANDAT = 1 and ARTNUM = %1")
                            .arg(artnum);
    // Committed while the editor is open, with the defaults of a new one.
    QCOMPARE(Committed(row), QStringList{"T|0|null|SYSDBA"});
    form.show();
    form.EditARTTXT->setFocus();
    QTest::keyClicks(form.EditARTTXT, "Drucker");
    KcTest::BoxAnswerer boxes(answers);
    if (close == "OK")
        form.BitBtnOK->click();
    else if (close == "F8")
        QTest::keyClick(&form, Qt::Key_F8);
    else if (close == "Cancel")
        form.BitBtnCancel->click();
    else if (close == "Escape")
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    if (!answers.isEmpty()) {
        QCOMPARE(boxes.Texts, QStringList{"Artikel speichern?"});
        QCOMPARE(boxes.Titles, QStringList{"Frage"});
    }
    if (answers == QList<QMessageBox::StandardButton>{QMessageBox::Cancel}) {
        // Still open with what was typed; its close box keeps it.
        QVERIFY(form.isVisible());
        QCOMPARE(form.EditARTTXT->text(), QString("Drucker"));
        form.close();
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(form.Result(), kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    QCOMPARE(LastDialogResult, form.Result());
    QCOMPARE(Committed(row), kept ? QStringList{"T|0|Drucker|SYSDBA"} : QStringList{});
}

void TestProductEdit::existingProductHasNoCancel()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT) values (1, 7, 'Toner')");
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(7));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Artikel ändern - Angelegt von SYSDBA"));
    form.show();
    QVERIFY(form.BitBtnCancel->isHidden());
    QCOMPARE(form.EditARTNUM->text(), QString("7"));
    QCOMPARE(form.EditARTTXT->text(), QString("Toner"));
    // Escape does nothing here; the record stays.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    form.BitBtnOK->click();
    QCOMPARE(form.Result(), int(DialogResult::OK));
}

void TestProductEdit::keptValuesShowAtOnce()
{
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(-1));
    form.show();
    const int artnum = form.ActiveNumber();
    // The VAT code, then the prices as typed.
    form.EditMWSTEU->setCurrentIndex(form.EditMWSTEU->findData(1));
    QVERIFY(form.EditMWSTEU->currentIndex() > 0);
    emit form.EditMWSTEU->activated(form.EditMWSTEU->currentIndex());
    form.EditPRGR_A->setCurrentIndex(form.EditPRGR_A->findText(QString::fromUtf8("Geräte")));
    emit form.EditPRGR_A->activated(form.EditPRGR_A->currentIndex());
    form.EditVERNET->selectAll();
    QTest::keyClicks(form.EditVERNET, "99,99");
    QTest::keyClick(form.EditVERNET, Qt::Key_Return);
    form.EditEINNET->selectAll();
    QTest::keyClicks(form.EditEINNET, "50");
    QTest::keyClick(form.EditEINNET, Qt::Key_Return);
    const QLocale locale;
    QCOMPARE(form.EditDECKBE->text(), locale.toString(49.99, 'f', 2));
    QCOMPARE(form.EditMWSBET->text(), locale.toString(19.0, 'f', 2));
    QCOMPARE(form.EditVERBRT->text(), locale.toString(118.99, 'f', 2));
    QCOMPARE(Committed(QString("select EINNET, VERNET, MWSSAT, VERBRT, PGATXT from T_AR00001 where ARTNUM = %1")
                           .arg(artnum)),
             QStringList{QString::fromUtf8("50|99.99|19|118.99|Geräte")});
    // Fields that only show kept values do not take the focus.
    QCOMPARE(form.EditVERBRT->focusPolicy(), Qt::NoFocus);
    form.close();
}

void TestProductEdit::priceThatIsNoAmountIsRefused()
{
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(-1));
    form.show();
    const int artnum = form.ActiveNumber();
    form.EditVERNET->selectAll();
    QTest::keyClicks(form.EditVERNET, "12 Euro");
    {
        KcTest::BoxAnswerer boxes;
        QTest::keyClick(form.EditVERNET, Qt::Key_Return);
        QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("\"12 Euro\" ist kein gültiger Betrag.")});
    }
    QCOMPARE(form.EditVERNET->text(), QString("12 Euro"));
    // OK keeps the editor open with it, until it is an amount.
    {
        KcTest::BoxAnswerer boxes;
        form.BitBtnOK->click();
        QCOMPARE(boxes.Texts.size(), 1);
    }
    QVERIFY(form.isVisible());
    form.EditVERNET->selectAll();
    QTest::keyClicks(form.EditVERNET, "12");
    form.BitBtnOK->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(Committed(QString("select VERNET from T_AR00001 where ARTNUM = %1").arg(artnum)),
             QStringList{"12"});
}

void TestProductEdit::refusedValueIsNoTrap_data()
{
    QTest::addColumn<bool>("locked"); // the row held at another workplace, else a price that is no amount
    QTest::addColumn<bool>("escape"); // else the close box
    QTest::addColumn<int>("toldWhenLeft"); // boxes on the way out
    // Escape asks before what was typed goes ("Ja").
    QTest::newRow("held elsewhere, Escape") << true << true << 1;
    QTest::newRow("held elsewhere, close box") << true << false << 0;
    QTest::newRow("no amount, Escape") << false << true << 0;
    QTest::newRow("no amount, close box") << false << false << 0;
}

// A refused value makes no trap of an existing product: "OK" tells the
// refusal again and keeps the editor with what was typed; Escape and the
// close box leave it without telling it again (Escape asks first where the
// database refused what was typed), the product as it is stored.
void TestProductEdit::refusedValueIsNoTrap()
{
    QFETCH(bool, locked);
    QFETCH(bool, escape);
    QFETCH(int, toldWhenLeft);
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, VERNET) values (1, 7, 'Toner', 10)");
    const std::unique_ptr<IBDatabase> elsewhere = m_db->Connect();
    IBTransaction other;
    other.SetDefaultDatabase(elsewhere.get());
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(7));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    KcTest::BoxAnswerer boxes;
    if (locked) {
        IBSQL::Exec(&other, QStringLiteral("update T_AR00001 set ZUONUM = 'dort' where MANDAT = 1 and ARTNUM = 7"));
        form.EditARTTXT->setFocus();
        form.EditARTTXT->selectAll();
        QTest::keyClicks(form.EditARTTXT, "Toner schwarz");
        QTest::keyClick(form.EditARTTXT, Qt::Key_Return);
    } else {
        form.EditVERNET->selectAll();
        QTest::keyClicks(form.EditVERNET, "12 Euro");
        QTest::keyClick(form.EditVERNET, Qt::Key_Return);
    }
    const qsizetype before = boxes.Texts.size();
    for (int times = 1; times <= 2; ++times) {
        form.BitBtnOK->click();
        QCOMPARE(boxes.Texts.size(), before + times);
        QVERIFY(form.isVisible());
    }
    QVERIFY(boxes.Texts.last().contains(locked ? QStringLiteral("anderen Arbeitsplatz") : QStringLiteral("12 Euro")));
    QCOMPARE((locked ? form.EditARTTXT : form.EditVERNET)->text(), locked ? QString("Toner schwarz") : QString("12 Euro"));
    if (escape)
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(boxes.Texts.size(), before + 2 + toldWhenLeft);
    QCOMPARE(form.Result(), int(DialogResult::OK));
    if (locked)
        other.Rollback();
    QCOMPARE(Committed("select ARTTXT, VERNET from T_AR00001 where MANDAT = 1 and ARTNUM = 7"), QStringList{"Toner|10"});
}

void TestProductEdit::typedPrices_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // VERNET|VERBRT afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("decimal point") << "7.5" << "7.5|8.93" << QString();
    QTest::newRow("decimal comma") << "7,5" << "7.5|8.93" << QString();
    QTest::newRow("thousands") << "1.500" << "1500|1785" << QString();
    // The net price fits, its gross price at 19 % does not.
    QTest::newRow("gross past the column")
        << "800.000.000.000.000" << "0|0"
        << QString::fromUtf8("Eine Zahl oder ein aus ihr berechneter Betrag ist größer, als das Feld in der Datenbank "
                             "erlaubt. Ihre Eingaben bleiben erhalten; bitte geben Sie eine kleinere Zahl ein.");
}

// A price typed as the user types it lands as the amount it means; one
// whose gross price the database cannot hold is refused in German, and the
// editor keeps what was typed.
void TestProductEdit::typedPrices()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(-1));
    form.show();
    const int artnum = form.ActiveNumber();
    form.EditMWSTEU->setCurrentIndex(form.EditMWSTEU->findData(1));
    emit form.EditMWSTEU->activated(form.EditMWSTEU->currentIndex());
    form.EditVERNET->selectAll();
    QTest::keyClicks(form.EditVERNET, typed);
    {
        KcTest::BoxAnswerer boxes;
        QTest::keyClick(form.EditVERNET, Qt::Key_Return);
        QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    }
    QCOMPARE(form.EditVERNET->text(), message.isEmpty() ? form.EditVERNET->text() : typed);
    QCOMPARE(Committed(QString("select VERNET, VERBRT from T_AR00001 where ARTNUM = %1").arg(artnum)),
             QStringList{stored});
    if (!message.isEmpty()) {
        form.EditVERNET->selectAll();
        QTest::keyClicks(form.EditVERNET, "1");
    }
    form.BitBtnOK->click();
    QVERIFY(!form.isVisible());
}

void TestProductEdit::loadedPictureWarnsFrom20K_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("size"); // empty: no notice
    QTest::newRow("just below") << 20479 << QString();
    QTest::newRow("boundary") << 20480 << QStringLiteral("20");
}

void TestProductEdit::loadedPictureWarnsFrom20K()
{
    QFETCH(int, bytes);
    QFETCH(QString, size);
    // A small JPEG padded behind its end to the exact size: still a picture.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "JPEG"));
    QVERIFY(jpeg.size() < bytes);
    jpeg.append(QByteArray(bytes - jpeg.size(), '\0'));
    QTemporaryDir dir;
    const QString file = dir.filePath("bild.jpg");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(jpeg) == bytes);
    out.close();

    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(-1));
    form.show();
    form.ChoosePictureFile = [&](QWidget*) { return file; };
    {
        KcTest::BoxAnswerer boxes;
        form.BarPicture->findChild<QAction*>("PictLoad")->trigger();
        if (size.isEmpty())
            QVERIFY(boxes.Texts.isEmpty());
        else
            QCOMPARE(boxes.Texts,
                     QStringList{QString::fromUtf8("Hinweis:\nBitte benutzen Sie an dieser Stelle nur kleine Bilder.\n"
                                                   "Ansonsten kann die Datenbank bzw. das Netzwerk zu stark belastet "
                                                   "werden.\n\nAktuelle Bildgrösse: %1 K")
                                     .arg(size)});
    }
    // The picture is shown and stays stored.
    QVERIFY(!form.EditPICTUR->pixmap().isNull());
    QCOMPARE(Committed(QString("select octet_length(PICTUR) from T_AR00001 where ARTNUM = %1").arg(form.ActiveNumber())),
             QStringList{QString::number(bytes)});
    form.close();
}

void TestProductEdit::readOnlyOpensDisabledAndMakesNone()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT) values (1, 7, 'Toner')");
    for (const char* table : {"T_AR00001", "T_ST00500", "T_ST00501", "T_ST00502", "T_ST00550"})
        KcTest::ExecCommitted(m_db->Transaction(), QString("grant select on %1 to KC_READER").arg(table));
    // A user who may read the products but not insert them.
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    {
        // No new product, silently.
        KcTest::BoxAnswerer boxes;
        TAR_ProductEdit_Form form;
        QVERIFY(!form.LoadARTNUM(-1));
        QVERIFY(boxes.Texts.isEmpty());
    }
    TAR_ProductEdit_Form form;
    QVERIFY(form.LoadARTNUM(7));
    form.show();
    for (QWidget* w : QList<QWidget*>{form.EditARTTXT, form.EditVERNET, form.EditMWSTEU, form.EditPRGR_A,
                                      form.CheckISACTI, form.EditNOTICE, form.BarPicture, form.BitBtnOK})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    form.close();
    QCOMPARE(form.Result(), int(DialogResult::OK));
    QCOMPARE(Committed("select ARTTXT from T_AR00001"), QStringList{"Toner"});
}

KC_TEST_MAIN(TestProductEdit)
#include "tst_productedit.moc"

// The notes and pictures of an address ("Notizen/Bilder") against a real
// database: only the address's own rows of the current tenant; new notes and
// pictures numbered per address; a note formatted with the toolbar is stored
// as RTF; a picture file is stored as JPEG; without the insert privilege the
// window only shows; a kind of record without tables is refused with a
// message; the address editor opens it after saving.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressEdit.h"
#include "core/util/IBConnector.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/richtext/RichText.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QAction>
#include <QDate>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace KcTest;

class TestAddressInfo : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheRecordsOwnRows_data();
    void showsTheRecordsOwnRows();
    void newNoteAndPictureNumberedPerRecord();
    void formattedNoteIsStoredAsRtf();
    void kindWithoutTablesIsRefused();
    void addressEditorOpensItAfterSaving();

private:
    QVariant Committed(const QString& sql) const;
    std::unique_ptr<AddressDb> m_db;
    std::unique_ptr<IBDatabase> m_other;
    std::unique_ptr<TGlobal_RichEdit_Form> m_richEdit;
};

void TestAddressInfo::init()
{
    TestBase::init();
    m_db = std::make_unique<AddressDb>();
    m_other = m_db->Connect();
    m_richEdit = std::make_unique<TGlobal_RichEdit_Form>();
    Global_RichEdit_Form = m_richEdit.get();
    // Notes 1 and 2 and picture 1 of address 4711, note 5 of address 4712,
    // note 1 of address 4711 of tenant 2.
    for (const char* values : {"1, 4711, 1, 'Erste', '2020-01-02', 'eins'", "1, 4711, 2, 'Zweite', null, null",
                               "1, 4712, 5, 'Fremd', null, null", "2, 4711, 1, 'Mandant 2', null, null"})
        ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00003 values (%1)").arg(QLatin1String(values)));
    ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00002 values (1, 4711, 1, 'Bild', null, null)"));
}

void TestAddressInfo::cleanup()
{
    m_richEdit.reset();
    m_other.reset();
    m_db.reset();
}

QVariant TestAddressInfo::Committed(const QString& sql) const
{
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    return IBSQL::SelectValue(&tr, sql);
}

void TestAddressInfo::showsTheRecordsOwnRows_data()
{
    QTest::addColumn<bool>("readOnly"); // a user without the insert privilege
    QTest::newRow("writable") << false;
    QTest::newRow("read-only") << true;
}

void TestAddressInfo::showsTheRecordsOwnRows()
{
    QFETCH(bool, readOnly);
    std::unique_ptr<IBDatabase> reader;
    IBTransaction tr;
    if (readOnly) {
        ExecCommitted(m_db->Transaction(), QStringLiteral("grant select on T_AD00003 to KC_READER"));
        ExecCommitted(m_db->Transaction(), QStringLiteral("grant select on T_AD00002 to KC_READER"));
        reader = m_db->Connect(QStringLiteral("KC_READER"));
        tr.SetDefaultDatabase(reader.get());
        tr.StartTransaction();
        MainConnector.Database = reader.get();
        MainConnector.Transaction = &tr;
        MainConnector.User = QStringLiteral("KC_READER");
    }
    auto* form = new TGlobal_Info_Form;
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4711));
    QCOMPARE(form->T_Memo->Filter, QStringLiteral("MANDAT = 1 and ADRNUM = 4711"));
    QCOMPARE(form->T_Memo->RecordCount(), 2);
    QCOMPARE(form->T_Pict->RecordCount(), 1);
    QCOMPARE(form->T_Memo->ReadOnly, readOnly);
    QCOMPARE(form->EditMemo->isEnabled(), !readOnly);
    QCOMPARE(form->EditMemo->toPlainText(), QStringLiteral("eins"));
    for (QAction* a : {form->MemoAdd, form->MemoDelete, form->PictAdd, form->PictDelete, form->PictLoad,
                       form->BarMemo->findChild<QAction*>(QStringLiteral("MemoFont"))})
        QCOMPARE(a->isVisible(), !readOnly);
    QVERIFY(form->BarMemo->findChild<QAction*>(QStringLiteral("MemoCopy"))->isVisible());
    form->show();
    QTest::keyClick(form, Qt::Key_F5); // nothing for a reader
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00003")).toInt(), readOnly ? 4 : 5);
    QTest::keyClick(form, Qt::Key_F8);
    MainConnector.Database = m_db->Database();
    MainConnector.Transaction = m_db->Transaction();
    MainConnector.User = QStringLiteral("SYSDBA");
}

void TestAddressInfo::newNoteAndPictureNumberedPerRecord()
{
    auto* form = new TGlobal_Info_Form;
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4713));
    QVERIFY(!form->EditMemo->isEnabled()); // no note yet
    form->show();
    QTest::keyClick(form, Qt::Key_F5);
    QVERIFY(form->EditMemo->isEnabled());
    QTest::keyClick(form, Qt::Key_F5);
    QCOMPARE(Committed(QStringLiteral("select list(MEMNUM || ' ' || MEMBEZ || ' ' || trim(iif(MEMDAT = current_date, 'heute', 'anders')), '; ') "
                                      "from (select * from T_AD00003 where ADRNUM = 4713 order by MEMNUM)"))
                 .toString(),
             QStringLiteral("1 Notiz Nr. 1 heute; 2 Notiz Nr. 2 heute"));

    // A picture: numbered after the address's own, the chosen file as JPEG.
    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(dir.filePath("bild.png")));
    form->ChoosePictureFile = [&](QWidget*) { return dir.filePath("bild.png"); };
    form->PageControl->setCurrentWidget(form->TabPict);
    QTest::keyClick(form, Qt::Key_F5);
    QCOMPARE(Committed(QStringLiteral("select PICNUM || ' ' || PICBEZ from T_AD00002 where ADRNUM = 4713")).toString(),
             QStringLiteral("1 Bild Nr. 1"));
    const QByteArray stored =
        Committed(QStringLiteral("select PICTUR from T_AD00002 where ADRNUM = 4713")).toByteArray();
    QVERIFY(stored.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(stored).size(), QSize(4, 3));

    // F7 asks and deletes on the page shown.
    BoxAnswerer boxes;
    QTest::keyClick(form, Qt::Key_F7);
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Wirklich löschen?")});
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00002 where ADRNUM = 4713")).toInt(), 0);
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00003 where ADRNUM = 4713")).toInt(), 2);
    form->close();
}

void TestAddressInfo::formattedNoteIsStoredAsRtf()
{
    auto* form = new TGlobal_Info_Form;
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4711));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->EditMemo->setFocus();
    form->EditMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->EditMemo, QStringLiteral(" und Messe"));
    form->EditMemo->setTextCursor(form->EditMemo->document()->find(QStringLiteral("Messe")));
    form->BarMemo->findChild<QAction*>(QStringLiteral("MemoBold"))->trigger();
    QTest::keyClick(form, Qt::Key_F8);
    const QString stored =
        Committed(QStringLiteral("select MEMTXT from T_AD00003 where MANDAT = 1 and ADRNUM = 4711 and MEMNUM = 1"))
            .toString();
    QVERIFY2(stored.startsWith(QStringLiteral("{\\rtf1")), qPrintable(stored));
    QVERIFY(stored.contains(QStringLiteral("\\b Messe")));
    QCOMPARE(RtfPlainText(stored), QStringLiteral("eins und Messe"));
}

void TestAddressInfo::kindWithoutTablesIsRefused()
{
    BoxAnswerer boxes;
    TGlobal_Info_Form form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!form.LoadInfo(QStringLiteral("T_XX00003"), QStringLiteral("T_XX00002"), QStringLiteral("XXXNUM"), 1));
    QCOMPARE(boxes.Texts,
             QStringList{QString::fromUtf8("Notizen und Bilder dieser Daten können noch nicht gespeichert werden.")});
    QVERIFY(!form.T_Memo->Active());
}

void TestAddressInfo::addressEditorOpensItAfterSaving()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    QString caption;
    int notes = -1;
    QTimer::singleShot(0, [&] {
        if (Global_Info_Form) {
            caption = Global_Info_Form->windowTitle();
            notes = Global_Info_Form->T_Memo->RecordCount();
            QCOMPARE(Global_Info_Form->T_Memo->Filter, QStringLiteral("MANDAT = 1 and ADRNUM = %1").arg(adrnum));
            Global_Info_Form->close();
        }
    });
    form.PopupItem(QStringLiteral("Notizen/Bilder"))->trigger();
    QCOMPARE(caption, QStringLiteral("Notizen/Bilder"));
    QCOMPARE(notes, 0);
    QVERIFY(!Global_Info_Form);
}

KC_TEST_MAIN(TestAddressInfo)
#include "tst_addressinfo.moc"

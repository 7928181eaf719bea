// Records made from a new address before it was ever confirmed, then the
// address discarded ("Abbrechen", "Adresse speichern?" "Nein"), as a user
// does it in the program's windows: a contact, an appointment, a to-do or a
// person made from its "Extras" and confirmed with OK keeps the address,
// as it was stored when the record was made (what was typed afterwards is
// not stored), and the user is told why; without such a record the address
// goes as before. Either way no row points at an address that is gone.
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "core/layout/trControls.h"
#include "platform/forms/Forms.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
};

// An item of the new address's "Extras", what the user types in the editor
// it opens (line edit, text) and the name of that editor's OK; Made counts
// the records that refer to the address %1 afterwards.
struct TMadeRecord {
    const char* Item;
    const char* Edit;
    const char* Text;
    const char* OK;
    const char* Made;
};

const TMadeRecord MadeRecords[] = {
    {"Neuer Kontakt", nullptr, nullptr, "BitBtnOK", "select count(*) from T_KT00001 where MANDAT = 1 and ADRNUM = %1"},
    {"Neuer Termin", "EditCAPTIO", "Abnahme Bad", "BitBtnOK",
     "select count(*) from T_CL00002 P join T_CL00001 C on C.MANDAT = P.MANDAT and C.TERNUM = P.TERNUM "
     "where P.MANDAT = 1 and P.ADRNUM = %1 and C.CAPTIO = 'Abnahme Bad'"},
    {"Neue Aufgabe", "EditAUFTXT", "Anrufen", "BitBtnOK",
     "select count(*) from T_TD00002 P join T_TD00001 T on T.MANDAT = P.MANDAT and T.AUFNUM = P.AUFNUM "
     "where P.MANDAT = 1 and P.ADRNUM = %1 and T.AUFTXT = 'Anrufen'"},
    {"Neuer Mitarbeiter", "EditNACNAM", "Kind", "ButtonOK",
     "select count(*) from T_AD00001 where MANDAT = 1 and PARNUM = %1 and NACNAM = 'Kind'"},
};

const TMadeRecord* MadeRecord(const QString& iItem)
{
    for (const TMadeRecord& r : MadeRecords)
        if (iItem == QString::fromUtf8(r.Item))
            return &r;
    return nullptr;
}

void TypeInto(QWidget* iWindow, const char* iEdit, const char* iText)
{
    auto* edit = iWindow->findChild<QLineEdit*>(QLatin1String(iEdit));
    QVERIFY2(edit, iEdit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(iText));
}

// The items of the address editor's "Extras" one after the other, each
// editor typed into and confirmed with OK; then iThen.
void MakeRecords(QWidget* iAddress, QStringList iItems, const std::function<void()>& iThen)
{
    if (iItems.isEmpty()) {
        iThen();
        return;
    }
    const TMadeRecord* record = MadeRecord(iItems.takeFirst());
    QVERIFY(record);
    auto* action = iAddress->findChild<QAction*>(QString::fromUtf8(record->Item));
    QVERIFY2(action, record->Item);
    QTimer::singleShot(0, action, [action] { action->trigger(); });
    KcTest::WhenModalAbove(iAddress, [=](QWidget* editor) {
        if (record->Edit)
            TypeInto(editor, record->Edit, record->Text);
        auto* ok = editor->findChild<QPushButton*>(QString::fromLatin1(record->OK));
        QVERIFY2(ok, record->OK);
        QTest::mouseClick(ok, Qt::LeftButton);
        KcTest::WhenModalOnTop(iAddress, [=] { MakeRecords(iAddress, iItems, iThen); });
    });
}

} // namespace

class TestNewAddressRecords : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void discardedAddressStaysWithWhatWasMadeFromIt_data();
    void discardedAddressStaysWithWhatWasMadeFromIt();

private:
    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestNewAddressRecords::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
}

void TestNewAddressRecords::cleanup() { m_program.reset(); }

void TestNewAddressRecords::discardedAddressStaysWithWhatWasMadeFromIt_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("nothing made") << QStringList{};
    for (const TMadeRecord& r : MadeRecords)
        QTest::newRow(r.Item) << QStringList{QString::fromUtf8(r.Item)};
    QTest::newRow("contact, appointment and to-do")
        << QStringList{"Neuer Kontakt", "Neuer Termin", "Neue Aufgabe"};
}

void TestNewAddressRecords::discardedAddressStaysWithWhatWasMadeFromIt()
{
    QFETCH(QStringList, items);
    const bool kept = !items.isEmpty();
    const KcTest::AddressDb& db = m_program->Db();
    auto count = [&db](const QString& sql) { return KcTest::CommittedRows(db, sql).value(0).toInt(); };
    TForm* list = m_program->Host().Open<TForm>(QStringLiteral("AD_AddressList"));
    QVERIFY2(list, "the address list did not open");
    auto* panel = list->findChild<TtrFunctionPanel*>();
    QVERIFY(panel);

    // "Adresse speichern?" answered "Nein", the notice after it closed.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    bool ended = false;
    int result = -1;
    QTimer::singleShot(0, [&] {
        KcTest::WhenModalAbove(nullptr, [&, items](QWidget* editor) {
            auto* form = qobject_cast<TAD_AddressEdit_Form*>(editor);
            QVERIFY(form);
            QObject::connect(form, &QDialog::finished, [&result](int r) { result = r; });
            TypeInto(editor, "EditNACNAM", "Kranz");
            MakeRecords(editor, items, [editor] {
                // Typed after the last record was made, then discarded.
                TypeInto(editor, "EditVORNAM", "Eva");
                auto* cancel = static_cast<TAD_AddressEdit_Form*>(editor)->ButtonCancel;
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
        });
        emit panel->AnchorClick(QStringLiteral("New"));
        ended = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QVERIFY(!QApplication::activeModalWidget());

    QStringList said{QStringLiteral("Adresse speichern?")};
    if (kept)
        said << QString::fromUtf8("Die Adresse bleibt erhalten: Zu ihr wurden Kontakte, Termine, Aufgaben oder "
                                  "andere Einträge gespeichert.");
    QCOMPARE(boxes.Texts, said);
    // The dialog ends as with its address kept, or with it gone.
    QCOMPARE(result, int(kept ? QDialog::Accepted : QDialog::Rejected));
    const QString address = QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1 and NACNAM = 'Kranz'");
    QCOMPARE(count(address), kept ? 1 : 0);
    if (kept) {
        const QStringList stored = KcTest::CommittedRows(
            db, "select ADRNUM, coalesce(VORNAM, '') from T_AD00001 where MANDAT = 1 and NACNAM = 'Kranz'");
        QCOMPARE(stored.size(), 1);
        const int adrnum = stored.first().section(QLatin1Char('|'), 0, 0).toInt();
        QCOMPARE(stored.first().section(QLatin1Char('|'), 1), QString());
        for (const QString& item : items)
            QCOMPARE(count(QString::fromUtf8(MadeRecord(item)->Made).arg(adrnum)), 1);
    }
    // No row points at an address that is gone, and no mark is left.
    QCOMPARE(count("select count(*) from T_KT00001 K where not exists (select 1 from T_AD00001 A "
                   "where A.MANDAT = K.MANDAT and A.ADRNUM = K.ADRNUM)"),
             0);
    for (const char* table : {"T_CL00002", "T_TD00002"})
        QCOMPARE(count(QString("select count(*) from %1 P where not exists (select 1 from T_AD00001 A "
                               "where A.MANDAT = P.MANDAT and A.ADRNUM = P.ADRNUM)")
                           .arg(table)),
                 0);
    QCOMPARE(count("select count(*) from T_AD00001 P where P.PARNUM <> -1 and not exists (select 1 from "
                   "T_AD00001 A where A.MANDAT = P.MANDAT and A.ADRNUM = P.PARNUM)"),
             0);
    QCOMPARE(count("select count(*) from T_SY00020"), 0);
}

KC_TEST_MAIN(TestNewAddressRecords)
#include "tst_newaddressrecords.moc"

// The recipients of the composer: the picker "E-Mail Adressen auswählen"
// (lists as texts, the chosen e-mail column, no doubles, search text with
// an apostrophe, drag and drop, the composer's three edits), the address
// check of names (a single hit, skip, cancel, ";") and the serial check
// window.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "mail/composer/EM_AddAddress.h"
#include "mail/composer/EM_AddAddressData.h"
#include "mail/composer/EM_CheckAddress.h"
#include "mail/composer/EM_MailCheckSerial.h"
#include "mail/composer/EM_MailEdit.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using Picker = KcTest::SelfClosing<TEM_AddAddress_Form>;

// The tests share one set of addresses and users made in init(). Several expected counts and
// single hits depend on exactly these rows, so a new row can change results in tests that don't
// name it.
class TestRecipients : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recipientTexts_data();
    void recipientTexts();
    void pickerChosenColumnAndNoDoubles_data();
    void pickerChosenColumnAndNoDoubles();
    void pickerSearchAndUsers();
    void pickerDragAndDrop();
    void composerPicker();
    void checkEntries_data();
    void checkEntries();
    void composerAddressCheck();
    void serialCheckWindow();

private:
    // Moves the address list of the picker to the address and adds it.
    void AddAddress(TEM_AddAddress_Form* picker, int adrnum, TMailSend list);

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestRecipients::init()
{
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_host = std::make_unique<KcTest::ListWindowHost>();
    SettingAutoUpdateSelection = true;
    // Address 10 prefers its second e-mail column (ELY_01 = 2), and 11 holds a 9 there but has
    // only a first address. 12 has an apostrophe in the name, 14 and 15 share one address in
    // different case and columns, and 16 belongs to tenant 2. "Zwirbel" is both address 13 and a
    // user.
    for (const char* sql :
         {"insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, VORNAM, NACNAM, ELY_01, EMA_01, EMA_02, EMA_03) values "
          "(1, 10, -1, 'Kelmar GmbH', 'Hans', 'Müller', 2, 'hans@kelmar.de', 'h.mueller@kelmar.de', 'hans@privat.de')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, ELY_01, EMA_01) values "
          "(1, 11, -1, 'Berta', 'Bauer', 9, 'berta@bauer.de')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01) values "
          "(1, 12, -1, 'Sean', 'O''Brien', 'sean@obrien.ie')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01) values "
          "(1, 13, -1, 'Zora', 'Zwirbel', 'zora@zwirbel.de')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01) values "
          "(1, 14, -1, 'Team', 'Eins', 'team@kelmar.de')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_02) values "
          "(1, 15, -1, 'Team', 'Zwei', 'TEAM@kelmar.de')",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01) values "
          "(2, 16, -1, 'Fremder', 'Müller', 'fremd@mueller.de')",
          "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM, EMAADR) values ('ZWIRBEL', 'Zacharias', 'Zwirbel', 'zz@kelmar.de')",
          "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM, EMAADR) values ('PETRA', 'Petra', 'Pohl', 'petra@kelmar.de')"})
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(sql));
}

// The window host goes before the database, the reverse of the order in init().
void TestRecipients::cleanup()
{
    m_host.reset();
    m_db.reset();
}

// Works on the current record: Locate() moves to the address, and with no row selected
// InsertSelectedRecipients() takes the row the list stands on.
void TestRecipients::AddAddress(TEM_AddAddress_Form* picker, int adrnum, TMailSend list)
{
    // The page in front decides whether addresses or users are added, so the address page must be
    // the current one.
    picker->PageControlFrom->setCurrentWidget(picker->TabAddress);
    // QVERIFY only leaves this helper. When the address isn't found the failure is recorded, but
    // the calling test goes on with its next line.
    QVERIFY(picker->T_AD00001->Locate("ADRNUM", adrnum));
    picker->GridAddressView->clearSelection();
    picker->InsertSelectedRecipients(list);
}

void TestRecipients::recipientTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("joined");
    QTest::newRow("empty") << "" << QStringList{} << "";
    // Both the blank entry in the middle and the empty one after the last comma are dropped, so
    // the joined text has no stray separators.
    QTest::newRow("blank entries left out") << "a@x.de, ,b@x.de," << QStringList{"a@x.de", "b@x.de"} << "a@x.de, b@x.de";
    // Just one space after the comma belongs to the separator; a second one stays with the entry.
    // Joined with ", " again, the text comes out as it went in.
    QTest::newRow("entries kept as they are") << "Anna <a@x.de>,  Bert <b@x.de>"
                                              << QStringList{"Anna <a@x.de>", " Bert <b@x.de>"}
                                              << "Anna <a@x.de>,  Bert <b@x.de>";
    // Splitting pays no heed to quotes: the comma inside the quoted name cuts the entry in two.
    // Joining the halves with ", " happens to restore the text.
    QTest::newRow("a comma in the name goes") << "\"Müller, Hans\" <h@x.de>"
                                              << QStringList{"\"Müller", "Hans\" <h@x.de>"}
                                              << "\"Müller, Hans\" <h@x.de>";
}

void TestRecipients::recipientTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(QString, joined);
    QCOMPARE(FillRecipientList(text), entries);
    QCOMPARE(JoinRecipientList(entries), joined);
    // The other direction: a comma within a single entry is removed on joining, because it would
    // split the entry when the text is read again.
    QCOMPARE(JoinRecipientList({"Müller, Hans <h@x.de>"}), QString("Müller Hans <h@x.de>"));
}

void TestRecipients::pickerChosenColumnAndNoDoubles_data()
{
    QTest::addColumn<int>("insertType");
    QTest::addColumn<QStringList>("to");
    // With "Standard" Hans gets EMA_02, because his ELY_01 is 2. Berta's 9 names no column she has
    // filled, and she gets EMA_01.
    QTest::newRow("Standard: the address's own choice") << 0
                                                        << QStringList{"Hans Müller <h.mueller@kelmar.de>",
                                                                       "Berta Bauer <berta@bauer.de>"};
    QTest::newRow("Geschäftlich 1") << 1 << QStringList{"Hans Müller <hans@kelmar.de>", "Berta Bauer <berta@bauer.de>"};
    // Type 3 reads EMA_03. Berta has none, and she is left out rather than added with a name and
    // no address or with another column.
    QTest::newRow("Privat 1: an empty column adds nothing") << 3 << QStringList{"Hans Müller <hans@privat.de>"};
}

void TestRecipients::pickerChosenColumnAndNoDoubles()
{
    QFETCH(int, insertType);
    QFETCH(QStringList, to);
    Picker picker;
    // The three texts fill "To:", "CC:" and "BCC:", and the last argument picks the list shown
    // first, here "CC:".
    picker->LoadAddress("", "Carl <carl@x.de>", "", TMailSend::msCC);
    QCOMPARE(picker->PageControlTo->currentWidget(), picker->TabCC);
    QCOMPARE(picker->Recipients(TMailSend::msCC), QStringList{"Carl <carl@x.de>"});
    picker->EditInsertType->setCurrentIndex(insertType);
    // Each address is added twice, with the other one in between. The list must hold each once, in
    // the order of the first insertion.
    for (int adrnum : {10, 11, 10, 11})
        AddAddress(picker.get(), adrnum, TMailSend::msTo);
    QCOMPARE(picker->Recipients(TMailSend::msTo), to);
    // Adding to a list brings it to the front, although the picker was opened on "CC:".
    QCOMPARE(picker->PageControlTo->currentWidget(), picker->TabTo);
    // "OK" hands the lists over through globals: the result in LastDialogResult, the joined texts
    // in PickedTo, PickedCC and PickedBCC. Lists that weren't touched are returned too, so Carl is
    // still there.
    picker->BitBtnOK->click();
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(PickedTo, to.join(", "));
    QCOMPARE(PickedCC, QString("Carl <carl@x.de>"));
    QCOMPARE(PickedBCC, QString());
}

void TestRecipients::pickerSearchAndUsers()
{
    Picker picker;
    picker->LoadAddress("", "", "", TMailSend::msTo);
    // Tenant 1 only; the counts in the tab captions.
    QCOMPARE(picker->T_AD00001->SourceRecordCount(), 6);
    // Six are addresses 10 to 15, as 16 belongs to another tenant. The caption is polled because
    // the count may appear there after the list itself is loaded.
    QTRY_COMPARE_WITH_TIMEOUT(picker->PageControlFrom->tabText(0), QString("Externe Adresse (6x)"), 60000);
    QCOMPARE(picker->PageControlFrom->tabText(1), QString("Interne Adresse (2x)"));
    // Pasted text may hold an apostrophe: it reaches the database as a value.
    picker->EditNameFilter->setText("o'brien");
    picker->RefreshSourceLists();
    QTRY_COMPARE_WITH_TIMEOUT(picker->PageControlFrom->tabText(0), QString("Externe Adresse (1x)"), 60000);
    QCOMPARE(picker->T_AD00001->FieldByName("ADRNUM")->AsInteger(), 12);
    // Built into the statement as text, this would close the bracket and add a condition that is
    // true for every row, giving 6 hits. Passed as a value it is a name that nobody has, hence 0.
    picker->EditNameFilter->setText("x') or (1=1");
    picker->RefreshSourceLists();
    QTRY_COMPARE_WITH_TIMEOUT(picker->PageControlFrom->tabText(0), QString("Externe Adresse (0x)"), 60000);
    // A name that an address and a user share; the user by first and last name.
    picker->EditNameFilter->setText("zwirbel");
    picker->RefreshSourceLists();
    QTRY_COMPARE_WITH_TIMEOUT(picker->PageControlFrom->tabText(0), QString("Externe Adresse (1x)"), 60000);
    QCOMPARE(picker->PageControlFrom->tabText(1), QString("Interne Adresse (1x)"));
    QCOMPARE(picker->T_UR00001->FieldByName("CALC_Name")->AsString(), QString("Zacharias Zwirbel"));
    // With the user page in front the button adds from the users. The filter has left just one, so
    // the current row is the right one without a selection.
    picker->PageControlFrom->setCurrentWidget(picker->TabUser);
    picker->BitBtnBCC->click();
    QCOMPARE(picker->Recipients(TMailSend::msBCC), QStringList{"Zacharias Zwirbel <zz@kelmar.de>"});
    // "Löschen" removes the selected entry of the list shown.
    picker->GridBCCView->selectAll();
    picker->BitBtnDelete->click();
    QCOMPARE(picker->Recipients(TMailSend::msBCC), QStringList{});
}

void TestRecipients::pickerDragAndDrop()
{
    Picker picker;
    picker->LoadAddress("", "", "", TMailSend::msTo);
    // With nothing selected, the drop below carries the record the address list stands on, Berta.
    QVERIFY(picker->T_AD00001->Locate("ADRNUM", 11));
    picker->GridAddressView->clearSelection();
    // Rows dragged from the left onto a list join it; a list takes no rows
    // from another list, a left grid none from a left grid.
    QVERIFY(picker->DropRecipients(picker->GridAddressView->objectName(), picker->GridCCView));
    QCOMPARE(picker->Recipients(TMailSend::msCC), QStringList{"Berta Bauer <berta@bauer.de>"});
    QVERIFY(!picker->DropRecipients(picker->GridToView->objectName(), picker->GridCCView));
    QVERIFY(!picker->DropRecipients(picker->GridUserView->objectName(), picker->GridAddressView));
    // Dragged back from the list shown onto a left grid: removed.
    picker->GridCCView->selectAll();
    // The entry came from the address grid, yet the user grid takes it back: for removing, it
    // doesn't matter which left grid it is dropped on.
    QVERIFY(picker->DropRecipients(picker->GridCCView->objectName(), picker->GridUserView));
    QCOMPARE(picker->Recipients(TMailSend::msCC), QStringList{});
}

void TestRecipients::composerPicker()
{
    // The composer needs a mail store with a loaded index. Declared first, the store is destroyed
    // last, after the composer.
    KcTest::LocalMailStore store;
    {
        KcTest::BoxAnswerer boxes;
        UN_MailLocal_Form->LoadMailDatabase();
    }
    // Declared before the composer and so destroyed after it; the question about the changed mail
    // is asked while the composer goes.
    KcTest::BoxAnswerer closing({QMessageBox::No}); // the changed mail is not saved on closing
    KcTest::SelfClosing<TEM_MailEdit_Form> composer;
    composer->LoadMail(TMailType::mtNew, QString(), "a@x.de", "", "", "Test", "Text");
    composer->ShowComposer(false);
    // Cancelling leaves the edits; "OK" replaces all three.
    KcTest::OnNextModal([](QWidget* w) {
        auto* picker = qobject_cast<TEM_AddAddress_Form*>(w);
        QVERIFY(picker);
        // The second button opens the picker on the "CC:" list, so the index of the button decides
        // the starting list.
        QCOMPARE(picker->PageControlTo->currentWidget(), picker->TabCC);
        picker->BitBtnCancel->click();
    });
    composer->AddressButtons.at(1)->click();
    QCOMPARE(composer->EditTo->text(), QString("a@x.de"));
    KcTest::OnNextModal([](QWidget* w) {
        auto* picker = qobject_cast<TEM_AddAddress_Form*>(w);
        QVERIFY(picker->T_AD00001->Locate("ADRNUM", 11));
        picker->GridAddressView->clearSelection();
        // The third button opened the picker, but the recipient goes to "CC:". The button decides
        // only where the picker starts, not which edit is filled.
        picker->BitBtnCC->click();
        picker->BitBtnOK->click();
    });
    composer->AddressButtons.at(2)->click();
    // The picker was loaded with the text of this edit and returned it unchanged; without that,
    // "OK" would have emptied it.
    QCOMPARE(composer->EditTo->text(), QString("a@x.de"));
    QCOMPARE(composer->EditCC->text(), QString("Berta Bauer <berta@bauer.de>"));
    QCOMPARE(composer->EditBCC->text(), QString());
}

void TestRecipients::checkEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("answers"); // per name asked: "=text", "skip" or "cancel"
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("cancelled");
    // Whatever holds an "@" counts as an address, even the incomplete "b@", and isn't asked about.
    // "Hans" is asked without the blanks around it.
    QTest::newRow("\";\" becomes \", \"; addresses never looked up")
        << "a@x.de;b@;  Hans" << QStringList{"=Hans M <h@x.de>"} << QStringList{"Hans"}
        << "a@x.de, b@, Hans M <h@x.de>" << false;
    // A skipped name stays as typed and the next one is still asked.
    QTest::newRow("skip keeps the name, the check goes on")
        << "Hans, Berta" << QStringList{"skip", "=B <b@x.de>"} << QStringList{"Hans", "Berta"} << "Hans, B <b@x.de>"
        << false;
    // Carl is never asked once Berta's question is cancelled. Hans keeps his resolved address, the
    // rest stays as names, and the separators are still turned into ", ".
    QTest::newRow("cancel writes back what was resolved")
        << "Hans; Berta; Carl" << QStringList{"=H <h@x.de>", "cancel"} << QStringList{"Hans", "Berta"}
        << "H <h@x.de>, Berta, Carl" << true;
}

void TestRecipients::checkEntries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, result);
    QFETCH(bool, cancelled);
    QStringList names;
    bool wasCancelled = false;
    // The function gets the question as a callback, so the rules for splitting, asking and writing
    // back are tested without a dialog. The callback puts the choice into its second argument and
    // says by its result how to go on.
    const QString checked = CheckAddressEntries(
        text,
        [&](const QString& name, QString& chosen) {
            names << name;
            // The answers are used up in order. A row needs at least one per name asked, because
            // takeFirst() may not be called on an empty list.
            const QString answer = answers.takeFirst();
            if (answer.startsWith('=')) {
                chosen = answer.mid(1);
                return DialogResult::OK;
            }
            return answer == "skip" ? DialogResult::Skip : DialogResult::Cancelled;
        },
        wasCancelled);
    // Compares the names really asked, which also proves that addresses were passed over and that
    // nothing was asked after a cancel.
    QCOMPARE(names, asked);
    QCOMPARE(checked, result);
    QCOMPARE(wasCancelled, cancelled);
}

void TestRecipients::composerAddressCheck()
{
    KcTest::LocalMailStore store;
    {
        KcTest::BoxAnswerer boxes;
        UN_MailLocal_Form->LoadMailDatabase();
    }
    KcTest::BoxAnswerer closing({QMessageBox::No}); // the changed mail is not saved on closing
    KcTest::SelfClosing<TEM_MailEdit_Form> composer;
    // Covers each case at once: a name with one hit, an address, a name with two hits, and in
    // "CC:" a name with an apostrophe.
    composer->LoadMail(TMailType::mtNew, QString(), "Bauer; x@y.de, Zwirbel", "Bau'er", "", "Test", "Text");
    composer->ShowComposer(false);
    // "Bauer" has one hit: taken without a dialog. "Zwirbel" matches an
    // address and a user: the dialog opens; cancelling stops the check, so
    // "CC:" keeps its name.
    QStringList captions;
    // The lambda runs while keyClick() below is still waiting for the dialog, so the captions it
    // captures by reference are still alive and are filled when the key returns.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TEM_CheckAddress_Form*>(w);
        QVERIFY(dialog);
        captions << dialog->PageControl->tabText(0) << dialog->PageControl->tabText(1);
        dialog->BitBtnCancel->click();
    });
    QTest::keyClick(composer.get(), Qt::Key_F12);
    QCOMPARE(captions, QStringList({"Externe Adresse (1x)", "Interne Adresse (1x)"}));
    // Cancelling doesn't undo what was found before: "Bauer" is replaced and ";" has become ", ",
    // while "Zwirbel" stays as typed.
    QCOMPARE(composer->EditTo->text(), QString("Berta Bauer <berta@bauer.de>, x@y.de, Zwirbel"));
    QCOMPARE(composer->EditCC->text(), QString("Bau'er"));
    // Again: the user is chosen; the apostrophe leaves the name searched.
    KcTest::OnNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<TEM_CheckAddress_Form*>(w);
        // The page in front decides which hit "OK" takes; without this the address and not the
        // user could be chosen.
        dialog->PageControl->setCurrentWidget(dialog->TabUser);
        dialog->BitBtnOK->click();
    });
    QTest::keyClick(composer.get(), Qt::Key_F12);
    QCOMPARE(composer->EditTo->text(),
             QString("Berta Bauer <berta@bauer.de>, x@y.de, Zacharias Zwirbel <zz@kelmar.de>"));
    // Without its apostrophe "Bau'er" is searched as "Bauer", which has a single hit and needs no
    // second dialog.
    QCOMPARE(composer->EditCC->text(), QString("Berta Bauer <berta@bauer.de>"));
}

void TestRecipients::serialCheckWindow()
{
    // Gives address 10 a title so that the check can show it in both the full name and the short
    // form with the last name.
    KcTest::ExecCommitted(m_db->Transaction(), "update T_AD00001 set NAMTIT = 'Dr.' where ADRNUM = 10");
    QPointer<TEM_MailCheckSerial_Form> window = new TEM_MailCheckSerial_Form;
    // The recipients of all three texts go into one table and are numbered through: two from the
    // first, one from each of the others, four rows in all.
    window->LoadSerial("hans@kelmar.de; nobody@x.de", "team@kelmar.de", "Berta <berta@bauer.de>");
    TMemTable* rows = window->dxMemMail;
    QCOMPARE(rows->RecordCount(), 4);
    QStringList seen;
    for (rows->First(); !rows->Eof(); rows->Next())
        seen << QString::number(rows->FieldByName("EMANUM")->AsInteger()) + " " + rows->FieldByName("EMAADR")->AsString()
                    + " | " + rows->FieldByName("EMAPRU")->AsString() + " | " + rows->FieldByName("NAM_01")->AsString()
                    + " | " + rows->FieldByName("NAM_03")->AsString();
    // Makes the comparison independent of the order of the rows. Sorting as text works because
    // each line starts with its number and there are fewer than ten.
    seen.sort();
    QCOMPARE(seen, QStringList({"1 hans@kelmar.de | Gefunden | Dr. Hans Müller | Dr. Müller",
                                "2 nobody@x.de | Nicht gefunden |  | ",
                                "3 team@kelmar.de | Nicht eindeutig (Nr. 14, 15) |  | ",
                                "4 Berta <berta@bauer.de> | Gefunden | Berta Bauer | Bauer"}));
    // The three totals add up to the four rows, so each recipient is counted under exactly one
    // result.
    QCOMPARE(window->TotalsText(), QString("Gefunden: 2\r\nNicht gefunden: 1\r\nNicht eindeutig: 1"));
    QCOMPARE(window->GridView->FooterText("EMAADR"), QString("Anzahl: 4"));
    QCOMPARE(window->GridView->ColumnByFieldName("VORNAM")->ShownCaption(), QString("<<Vorname>>"));
    window->close(); // each check opens a window of its own: closing frees it
    // The deferred delete is carried out only when posted events are handled; without this line
    // the window would still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

KC_TEST_MAIN(TestRecipients)
#include "tst_recipients.moc"

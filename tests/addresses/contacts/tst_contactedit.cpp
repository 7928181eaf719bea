// The contact editor as a window against a real database: a new contact is
// in the database while the dialog is open and stays only when the dialog
// is closed with OK, whatever a window opened from it left behind; OK saves
// what is pending; a campaign contact offers its template's topics and under
// each topic its results; an existing contact keeps its reference and shows
// its counts; the address windows open it for a new contact.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ComboBoxes.h"
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/address/AD_AddressList.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/support/AttributeTestSupport.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "platform/ib/MemTable.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/richtext/RichText.h"
#include "toolkit/info/Global_Info.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using KcTest::Choose;
using KcTest::Entries;

namespace {

// Tenant 1: the address 10; the active campaign 12 with its template (topic
// 1 "Preis" with the results 1 "Zusage" and 2 "Absage", topic 2
// "Lieferung" with result 3 "Rückruf"); the active project 5 and the
// inactive project 6; the ways 1 "Telefon" and 2 "Brief".
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, EMA_01) values (1, 10, -1, 'Abel', 'abel@example.org')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 12, 'Messe', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 5, 'Umbau', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 6, 'Fertig', 'F')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 1, 'Preis')",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 2, 'Lieferung')",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 1, 'Zusage', 1)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 2, 'Absage', 2)",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 3, 'Rückruf', 0)",
    "insert into T_ST00201 (MANDAT, ERGWEG, ERWTXT, ERWICO) values (1, 1, 'Telefon', 0)",
    "insert into T_ST00201 (MANDAT, ERGWEG, ERWTXT, ERWICO) values (1, 2, 'Brief', 1)",
};

// Key clicks and focus changes need an active window, so tests that send keys call this first. It
// returns false when the window does not become active in time; callers wrap it in QVERIFY.
bool ShowActive(QWidget& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

} // namespace

// The tests drive the real form through its public widgets and then compare the committed rows, so
// they see what another connection would see and not just what the form holds. LoadKONNUM with -1
// makes a new contact and with a number opens an existing one. Many checks depend on the global
// LastDialogResult, which the editor and the windows opened from it share.
class TestContactEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newContactStartsWithItsPresets();
    void newContactIsKeptOnlyOnOK_data();
    void newContactIsKeptOnlyOnOK();
    void typedNoteIsNotThrownAwayUnasked_data();
    void typedNoteIsNotThrownAwayUnasked();
    void okSavesWhatIsPending_data();
    void okSavesWhatIsPending();
    void campaignTopicChoosesTheResults();
    void generalContactKeepsItsResultAcrossTopics();
    void projectReferenceOffersTheCodeTables_data();
    void projectReferenceOffersTheCodeTables();
    void existingContactKeepsItsReference();
    void appointmentAndArchiveItemsFollowTheCaller();
    void newMailGoesToTheContactsAddress();
    void addressWindowsOpenANewContact_data();
    void addressWindowsOpenANewContact();
    void attributeCommandKeepsTheDecimalsOfAContactsNumber();

private:
    QStringList Committed(const QString& sql) const;
    // The numbers of all contacts of tenant 1, so an empty list means that a discarded contact
    // left no row behind.
    QStringList Contacts() const { return Committed("select KONNUM from T_KT00001 where MANDAT = 1"); }
    // Built anew for each test and each data row, so the contact numbers and changes of one do not
    // reach the next.
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestContactEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    IBTransaction* tr = m_db->Transaction();
    // The last three arguments are topic, result and parent node. A topic node has result -1 and
    // parent -1, and the number returned for it is the parent of its result nodes: "Preis" becomes
    // the parent of results 1 and 2.
    const int preis = InsertResultTemplateNode(tr, 1, "KAM", 12, 1, -1, -1);
    InsertResultTemplateNode(tr, 1, "KAM", 12, 1, 1, preis);
    InsertResultTemplateNode(tr, 1, "KAM", 12, 1, 2, preis);
    // The inner call runs first and makes the node of topic 2; its number is then the parent of
    // result 3.
    InsertResultTemplateNode(tr, 1, "KAM", 12, 2, 3, InsertResultTemplateNode(tr, 1, "KAM", 12, 2, -1, -1));
}

void TestContactEdit::cleanup() { m_db.reset(); }

QStringList TestContactEdit::Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }

void TestContactEdit::newContactStartsWithItsPresets()
{
    TKT_ContactEdit_Form form;
    // Tenant data comes from the fixture; the arguments here are no contact number, address 10 and
    // no block on appointments and tasks.
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    QCOMPARE(form.iFormState, TKT_ContactEdit_Form::fsInsert);
    QCOMPARE(form.windowTitle(), QStringLiteral("Neuer Kontakt"));
    QVERIFY(!form.BitBtnCancel->isHidden());
    const int konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    // In the database while the dialog is open.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The row is already committed with its defaults: reference ALL with number 0, both dates
    // today and all counts 0. This is why closing without OK has to delete something rather than
    // just not save.
    QCOMPARE(Committed(QString("select REFTYP, REFNUM, ADRNUM, KONDAT, ERGDAT, ANZTER, ANZAUF, BEWERT, CREUSR "
                               "from T_KT00001 where MANDAT = 1 and KONNUM = %1")
                           .arg(konnum)),
             QStringList{"ALL|0|10|" + today + "|" + today + "|0|0|0|SYSDBA"});
    QCOMPARE(form.EditREFNUM->currentText(), QStringLiteral("Allgemeiner Kontakt"));
    // Project 6 is inactive and so missing from the choices, while the active campaign 12 and
    // project 5 follow the general entry.
    QCOMPARE(Entries(form.EditREFNUM),
             QStringList({"Allgemeiner Kontakt", "Kampagne: Messe", "Projekt: Umbau"}));
    QCOMPARE(Entries(form.EditERGTHE), QStringList({"Lieferung", "Preis"}));
    // "Keine Antwort" is no row of the code table; it stands first for a contact without a result,
    // and the table's texts follow in alphabetical order.
    QCOMPARE(Entries(form.EditERGEBN),
             QStringList({"Keine Antwort", "Absage", QString::fromUtf8("Rückruf"), "Zusage"}));
    QCOMPARE(form.EditERGEBN->currentText(), QStringLiteral("Keine Antwort"));
    QCOMPARE(Entries(form.EditERGWEG), QStringList({"Brief", "Telefon"}));
    // Six entries, indexes 0 to 5; okSavesWhatIsPending picks index 4 and finds 4 stored.
    QCOMPARE(form.EditBEWERT->count(), 6);
    // A count of 0 is left out of the caption. existingContactKeepsItsReference covers the other
    // case, where 3 gives "Termine (3)".
    QCOMPARE(form.ButtonTERNUM->text(), QStringLiteral("Termine"));
}

void TestContactEdit::newContactIsKeptOnlyOnOK_data()
{
    // Written into LastDialogResult while the inner window is open, to show that its result does
    // not decide about the contact.
    QTest::addColumn<int>("subDialog"); // what the window opened before left; -1 none
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << -1 << "OK" << true;
    QTest::newRow("Abbrechen") << -1 << "Cancel" << false;
    QTest::newRow("Escape") << -1 << "Escape" << false;
    QTest::newRow("F8") << -1 << "F8" << false;
    QTest::newRow("close box") << -1 << "CloseBox" << false;
    QTest::newRow("OK after a confirmed window") << 0 << "OK" << true;
    QTest::newRow("Abbrechen after a confirmed window") << 0 << "Cancel" << false;
    // The hardest case for a shared result: the inner window leaves 0, the value of a confirmed
    // dialog, and the close box sets nothing by a button click. The contact must still be
    // discarded.
    QTest::newRow("close box after a confirmed window") << 0 << "CloseBox" << false;
    QTest::newRow("OK after no selection") << 3 << "OK" << true;
    QTest::newRow("F8 after skip") << 4 << "F8" << false;
}

void TestContactEdit::newContactIsKeptOnlyOnOK()
{
    QFETCH(int, subDialog);
    QFETCH(QString, close);
    QFETCH(bool, kept);
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    // Read before closing, while the row surely exists; the last check compares this number with
    // what is left in the table.
    const QString konnum = form.T_KT00001->FieldByName("KONNUM")->AsString();
    QVERIFY(ShowActive(form));
    if (subDialog >= 0) {
        // The notes and pictures window, closed the way the row says.
        KcTest::OnNextModal([subDialog](QWidget*) { LastDialogResult = subDialog; });
        // The handler has to be registered before this call, because the trigger opens the window
        // it waits for.
        form.PopupPictMemo->trigger();
        // After the inner window the editor has put the shared result back to Cancelled, whatever
        // the row had left there. Without that, closing by the close box could pass for an OK.
        QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
        // The inner window took the activation, and Escape or F8 below need it back.
        QVERIFY(ShowActive(form));
    }
    if (close == QLatin1String("OK"))
        form.BitBtnOK->click();
    else if (close == QLatin1String("Cancel"))
        form.BitBtnCancel->click();
    else if (close == QLatin1String("Escape"))
        QTest::keyClick(&form, Qt::Key_Escape);
    else if (close == QLatin1String("F8"))
        QTest::keyClick(&form, Qt::Key_F8);
    else
        form.close();
    // The form lives on the stack, so closing hides it and its members can still be read.
    QVERIFY(form.isHidden());
    QCOMPARE(LastDialogResult, kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    // With OK exactly the contact made by LoadKONNUM remains. In the other cases its committed row
    // has been deleted again, and the table is empty for this tenant.
    QCOMPARE(Contacts(), kept ? QStringList{konnum} : QStringList{});
}

void TestContactEdit::typedNoteIsNotThrownAwayUnasked_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    // Whether the editor is still open after the answer; in that case the outcome in the database
    // is not decided yet.
    QTest::addColumn<bool>("open");
    QTest::newRow("Escape, No") << "Escape" << int(QMessageBox::No) << false << false;
    QTest::newRow("close box, Yes") << "CloseBox" << int(QMessageBox::Yes) << true << false;
    // Cancel at the question means going on with the editor, so the test ends at the visibility
    // check and the value of kept is not read for this row.
    QTest::newRow("Abbrechen, Cancel") << "Cancel" << int(QMessageBox::Cancel) << true << true;
}

void TestContactEdit::typedNoteIsNotThrownAwayUnasked()
{
    QFETCH(QString, close);
    QFETCH(int, answer);
    QFETCH(bool, kept);
    QFETCH(bool, open);
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    const int konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    QVERIFY(ShowActive(form));
    form.EditERGINF->setFocus();
    // Typed key by key, so that the editor sees a user's input and marks the note as changed. An
    // untouched new contact closes without this question, as the rows of newContactIsKeptOnlyOnOK
    // show.
    QTest::keyClicks(form.EditERGINF, QStringLiteral("Bitte anrufen"));
    {
        // Holds the one answer for the question and lives to the end of the block, so it is in
        // place before the editor is closed.
        KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
        if (close == QLatin1String("Escape"))
            QTest::keyClick(&form, Qt::Key_Escape);
        else if (close == QLatin1String("Cancel"))
            form.BitBtnCancel->click();
        else
            form.close();
        // Exactly one question, with the same text, for each way of closing.
        QCOMPARE(boxes.Texts, QStringList({"Kontakt speichern?"}));
    }
    QCOMPARE(form.isVisible(), open);
    if (open)
        return;
    // Answering Yes turns a close by the close box into an OK for the caller, and No into a
    // cancel.
    QCOMPARE(LastDialogResult, kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    const QStringList notes = Committed(QString("select ERGINF from T_KT00001 where KONNUM = %1").arg(konnum));
    // After No the row itself is gone, not just the note in it.
    QCOMPARE(notes.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(RtfPlainText(notes.value(0)), QStringLiteral("Bitte anrufen"));
}

void TestContactEdit::okSavesWhatIsPending_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("close");
    QTest::newRow("new, OK") << false << "OK";
    QTest::newRow("existing, OK") << true << "OK";
    QTest::newRow("existing, F8") << true << "F8";
}

void TestContactEdit::okSavesWhatIsPending()
{
    QFETCH(bool, existing);
    QFETCH(QString, close);
    // Stays -1 for a new contact, which LoadKONNUM takes as the order to make one.
    int konnum = -1;
    if (existing) {
        // The number comes from the program's own numbering, so the inserted row does not clash
        // with numbers given out later.
        konnum = NextContactNumber(m_db->Transaction(), 1);
        KcTest::ExecCommitted(m_db->Transaction(),
                              QString("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                      "values (1, %1, 'ALL', 0, 10, '2020-01-02')")
                                  .arg(konnum));
    }
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(konnum, 10, false));
    // For a new contact this replaces -1 by the number it was given; for an existing one it is the
    // same number again.
    konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    QVERIFY(ShowActive(form));
    QVERIFY(Choose(form.EditERGTHE, "Preis"));
    QVERIFY(Choose(form.EditERGEBN, "Absage"));
    QVERIFY(Choose(form.EditERGWEG, "Brief"));
    form.EditBEWERT->setCurrentIndex(4);
    // Changing the index by code does not emit activated, which Qt sends for a user's choice. It
    // is emitted here by hand so that the form takes over the value.
    emit form.EditBEWERT->activated(4);
    // A new contact starts with today as its ERGDAT, so the null expected at the end shows for it
    // that the clearing was saved.
    form.ButtonERGDATClear->click();
    // The note gets the focus last and keeps it, so closing has to save text from a field that was
    // not left.
    form.EditERGINF->setFocus();
    QTest::keyClicks(form.EditERGINF, QStringLiteral("Bitte anrufen"));
    // Nothing reached the database yet.
    QCOMPARE(Committed(QString("select ERGEBN from T_KT00001 where KONNUM = %1").arg(konnum)), QStringList{"null"});
    if (close == QLatin1String("OK"))
        form.BitBtnOK->click();
    else
        QTest::keyClick(&form, Qt::Key_F8);
    QVERIFY(form.isHidden());
    // Read as topic 1, result 2, ERGTYP 2, way 2, rating 4 and no date. ERGTYP was not chosen in
    // the form: it follows from the result, as "Absage" has type 2 in the code table.
    QCOMPARE(Committed(QString("select ERGTHE, ERGEBN, ERGTYP, ERGWEG, BEWERT, ERGDAT from T_KT00001 "
                               "where KONNUM = %1")
                           .arg(konnum)),
             QStringList{"1|2|2|2|4|null"});
    const QString note = Committed(QString("select ERGINF from T_KT00001 where KONNUM = %1").arg(konnum)).value(0);
    // The note is stored as rich text, so the comparison is made on its plain text.
    QCOMPARE(RtfPlainText(note), QStringLiteral("Bitte anrufen"));
}

void TestContactEdit::campaignTopicChoosesTheResults()
{
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    QVERIFY(ShowActive(form));
    // A topic is chosen under the general reference first, so that the change of reference below
    // has something to clear.
    QVERIFY(Choose(form.EditERGTHE, "Lieferung"));
    QVERIFY(Choose(form.EditREFNUM, "Kampagne: Messe"));
    // The campaign's topics; no result before a topic.
    QCOMPARE(form.T_KT00001->FieldByName("REFTYP")->AsString(), QStringLiteral("KAM"));
    QCOMPARE(form.T_KT00001->FieldByName("REFNUM")->AsInteger(), 12);
    // The old topic is dropped although "Lieferung" is also a topic of the campaign: topics are
    // not carried over to a new reference.
    QVERIFY(form.T_KT00001->FieldByName("ERGTHE")->IsNull());
    QCOMPARE(Entries(form.EditERGTHE), QStringList({"Lieferung", "Preis"}));
    QCOMPARE(form.EditERGTHE->currentIndex(), -1);
    // Not even "Keine Antwort" is offered here, unlike for a general contact, which shows all
    // results without a topic.
    QCOMPARE(Entries(form.EditERGEBN), QStringList{});
    // The topic's results.
    QVERIFY(Choose(form.EditERGTHE, "Preis"));
    // The template holds results 1 and 2 under "Preis"; "Rückruf" belongs to the other topic and
    // is left out.
    QCOMPARE(Entries(form.EditERGEBN), QStringList({"Keine Antwort", "Absage", "Zusage"}));
    QVERIFY(Choose(form.EditERGEBN, "Zusage"));
    // A topic whose results do not hold it empties the result.
    QVERIFY(Choose(form.EditERGTHE, "Lieferung"));
    // Result 3 is the one node under "Lieferung", so the chosen "Zusage", result 1, has no entry
    // any more.
    QCOMPARE(Entries(form.EditERGEBN), QStringList({"Keine Antwort", QString::fromUtf8("Rückruf")}));
    QVERIFY(form.T_KT00001->FieldByName("ERGEBN")->IsNull());
    QCOMPARE(form.EditERGEBN->currentText(), QStringLiteral("Keine Antwort"));
    QVERIFY(Choose(form.EditERGEBN, QString::fromUtf8("Rückruf")));
    form.BitBtnOK->click();
    const int konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    // The stored reference carries the campaign's text "Messe" along with its number. The last
    // three values are topic 2, result 3 and the type 0 of "Rückruf".
    QCOMPARE(Committed(QString("select REFTYP, REFNUM, REFTXT, ERGTHE, ERGEBN, ERGTYP from T_KT00001 "
                               "where KONNUM = %1")
                           .arg(konnum)),
             QStringList{"KAM|12|Messe|2|3|0"});
}

// The counterpart to the campaign case: without a template each topic offers the whole code table,
// so result 3 is still in the list after the change of topic and must not be emptied.
void TestContactEdit::generalContactKeepsItsResultAcrossTopics()
{
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    QVERIFY(Choose(form.EditERGTHE, "Preis"));
    QVERIFY(Choose(form.EditERGEBN, QString::fromUtf8("Rückruf")));
    QVERIFY(Choose(form.EditERGTHE, "Lieferung"));
    QCOMPARE(form.T_KT00001->FieldByName("ERGEBN")->AsInteger(), 3);
    QCOMPARE(form.EditERGEBN->currentText(), QString::fromUtf8("Rückruf"));
}

void TestContactEdit::projectReferenceOffersTheCodeTables_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("topics");
    QTest::newRow("active project") << 5 << "Projekt: Umbau" << QStringList({"Lieferung", "Preis"});
    // An inactive project is not among the choices, so the box shows no text and there are no
    // topics to pick from.
    QTest::newRow("inactive project") << 6 << "" << QStringList{};
}

void TestContactEdit::projectReferenceOffersTheCodeTables()
{
    QFETCH(int, project);
    QFETCH(QString, reference);
    QFETCH(QStringList, topics);
    TKT_ContactEdit_Form form;
    // This overload sets the reference on creation, here a project, in place of the general one.
    QVERIFY(form.LoadKONNUM(-1, 10, "PRJ", project, false));
    QCOMPARE(form.EditREFNUM->currentText(), reference);
    QCOMPARE(Entries(form.EditERGTHE), topics);
    // The contact keeps the reference it was made with.
    const int konnum = form.T_KT00001->FieldByName("KONNUM")->AsInteger();
    // For project 6 the box is empty, yet the row must still say PRJ and 6: what the box cannot
    // show must not be written back as empty.
    QCOMPARE(Committed(QString("select REFTYP, REFNUM from T_KT00001 where KONNUM = %1").arg(konnum)),
             QStringList{"PRJ|" + QString::number(project)});
}

void TestContactEdit::existingContactKeepsItsReference()
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGTHE, ERGEBN) "
                          "values (1, 70, 'KAM', 12, 10, '2020-01-02', 1, 2)");
    KcTest::ExecCommitted(m_db->Transaction(), "update T_KT00001 set ANZTER = 3 where KONNUM = 70");
    // A campaign no longer active still shows as the contact's reference.
    KcTest::ExecCommitted(m_db->Transaction(), "update T_MA00001 set ISACTI = 'F' where KAMNUM = 12");
    TKT_ContactEdit_Form form;
    // The address argument is -1: an existing contact is found by its number alone.
    QVERIFY(form.LoadKONNUM(70, -1, false));
    QCOMPARE(form.iFormState, TKT_ContactEdit_Form::fsEdit);
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Kontakt ändern"));
    QVERIFY(form.BitBtnCancel->isHidden());
    // The reference is fixed once the contact exists, so the box holds its own reference and no
    // alternatives.
    QVERIFY(!form.EditREFNUM->isEnabled());
    QCOMPARE(Entries(form.EditREFNUM), QStringList{"Kampagne: Messe"});
    // Topic and result still show their words although the campaign was made inactive above.
    QCOMPARE(form.EditERGTHE->currentText(), QStringLiteral("Preis"));
    QCOMPARE(form.EditERGEBN->currentText(), QStringLiteral("Absage"));
    QCOMPARE(form.ButtonTERNUM->text(), QStringLiteral("Termine (3)"));
    QCOMPARE(form.ButtonAUFNUM->text(), QStringLiteral("Aufgaben"));
    // Escape does nothing for an existing contact.
    QVERIFY(ShowActive(form));
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    // The counts are read again after the appointments' window.
    KcTest::ExecCommitted(m_db->Transaction(), "update T_KT00001 set ANZAUF = 2 where KONNUM = 70");
    QStringList opened;
    const TReferenceWindow kept = ShowReferenceWindow;
    ShowReferenceWindow = [&opened](QWidget*, const QString& iREFTYP, int iREFNUM, int, const QString& iACTTAB) {
        opened << QStringLiteral("%1 %2 %3").arg(iREFTYP).arg(iREFNUM).arg(iACTTAB);
    };
    form.ButtonAUFNUM->click();
    ShowReferenceWindow = kept;
    // The button passes the contact as the reference, KON with number 70, and names the tab to
    // open.
    QCOMPARE(opened, QStringList{"KON 70 AUFNUM"});
    // ANZAUF was set to 2 after the form had loaded, when the caption had no count, so this number
    // must come from a new read of the row.
    QCOMPARE(form.ButtonAUFNUM->text(), QStringLiteral("Aufgaben (2)"));
    // Reading the counts again must not disturb the other fields shown.
    QCOMPARE(form.EditERGEBN->currentText(), QStringLiteral("Absage"));
    form.BitBtnOK->click();
    QCOMPARE(Contacts(), QStringList{"70"});
}

void TestContactEdit::appointmentAndArchiveItemsFollowTheCaller()
{
    // All four combinations, to show that the two switches do not affect each other: the caller's
    // flag rules appointments and tasks, the user's right rules the archive.
    for (const bool noTERAUF : {false, true}) {
        for (const bool archive : {false, true}) {
            // Set before the form is made and loaded, so that the right is in force when the items
            // are enabled.
            UserMODARC = archive;
            TKT_ContactEdit_Form form;
            QVERIFY(form.LoadKONNUM(-1, 10, noTERAUF));
            QCOMPARE(form.ButtonTERNUM->isEnabled(), !noTERAUF);
            QCOMPARE(form.ButtonAUFNUM->isEnabled(), !noTERAUF);
            QCOMPARE(form.PopupNewDate->isEnabled(), !noTERAUF);
            QCOMPARE(form.PopupNewToDo->isEnabled(), !noTERAUF);
            QCOMPARE(form.PopupNewDocument->isEnabled(), archive);
            QCOMPARE(form.PopupAddToFolder->isEnabled(), archive);
        }
    }
}

void TestContactEdit::newMailGoesToTheContactsAddress()
{
    TKT_ContactEdit_Form form;
    QVERIFY(form.LoadKONNUM(-1, 10, false));
    KcTest::ExecCommitted(m_db->Transaction(), "update T_AD00001 set EMA_01 = null where ADRNUM = 10");
    KcTest::BoxAnswerer boxes;
    form.PopupNewMail->trigger();
    QCOMPARE(boxes.Texts, QStringList{"Keine E-Mail Adresse eingetragen."});
}

void TestContactEdit::addressWindowsOpenANewContact_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("address list, OK") << true << true;
    QTest::newRow("address list, Abbrechen") << true << false;
    QTest::newRow("address editor, OK") << false << true;
}

void TestContactEdit::addressWindowsOpenANewContact()
{
    QFETCH(bool, fromList);
    QFETCH(bool, confirm);
    // Must exist before a window is opened, since opening the contact editor blocks until the
    // driver has closed it.
    KcData::ModalDriver<TKT_ContactEdit_Form> driver([confirm](TKT_ContactEdit_Form* editor) {
        QCOMPARE(editor->T_KT00001->FieldByName("ADRNUM")->AsInteger(), 10);
        (confirm ? editor->BitBtnOK : editor->BitBtnCancel)->click();
    });
    if (fromList) {
        TAD_AddressList_Form list;
        list.LoadAddressList();
        // Puts the list on address 10, the address the driver expects in the new contact.
        QVERIFY(list.T_AD00001->Locate("ADRNUM", 10));
        list.ExtrasClick(QStringLiteral("MenuNewContact"));
    } else {
        TAD_AddressEdit_Form editor;
        QVERIFY(editor.LoadADRNUM(10, -1, false));
        editor.PopupItem(QStringLiteral("Neuer Kontakt"))->trigger();
        // The contact editor was just confirmed with OK, yet the address editor's own result is
        // Cancelled again. Otherwise closing the address editor later could count as confirmed.
        QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    }
    // Guards against a test that passes because no editor was opened, as the checks inside the
    // driver would then not run.
    QCOMPARE(driver.Count, 1);
    QCOMPARE(Contacts().size(), confirm ? 1 : 0);
}

void TestContactEdit::attributeCommandKeepsTheDecimalsOfAContactsNumber()
{
    KcTest::AttributeModules modules;
    IBTransaction* tr = m_db->Transaction();
    // One decimal field for contacts and one for addresses. The contact form must list just the
    // first, which is why one record with the caption "Wert" is expected below.
    Attributes::AddAttributeField(tr, 1, "KON", "Decimal", "Wert", QString());
    Attributes::AddAttributeField(tr, 1, "ADR", "Decimal", "Umsatz", QString());
    KcTest::ExecCommitted(tr, "insert into T_AT00003 (MANDAT, REFTYP, FORNUM, FORTXT, ISACTI) values (1, 'KON', 1, 'K', 'T')");
    // Places column DC_001 on form 1, the form inserted just above; the query at the end reads the
    // same column.
    Attributes::WriteLayoutRows(tr, 1, "KON", 1, {Attributes::TLayoutRow{"Text", "DC_001", QString(), 10, 10, 20, 100}});
    const int konnum = NextContactNumber(tr, 1);
    KcTest::ExecCommitted(tr, QString("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                      "values (1, %1, 'ALL', 0, 10, '2020-01-02')")
                                  .arg(konnum));
    {
        TKT_ContactEdit_Form form;
        QVERIFY(form.LoadKONNUM(konnum, 10, false));
        // Nothing is listed while no value has been entered, so the single record found later
        // comes from the dialog.
        QVERIFY(form.dxMemAttribute->IsEmpty());
        KcTest::OnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_AttributeEdit_Form*>(w);
            QVERIFY(dialog);
            // The value is typed with a decimal comma, as a user would. The layout has a single
            // input on the first page, so the first attribute object found is the one for DC_001.
            dialog->PageControl->widget(0)->findChild<TAttributeObject*>()->SetValueByUser("3,75");
            dialog->BitBtnOK->click();
        });
        form.PopupAttribute->trigger();
        QCOMPARE(form.dxMemAttribute->RecordCount(), 1);
        form.dxMemAttribute->First();
        QCOMPARE(form.dxMemAttribute->FieldByName("Caption")->AsString(), QString("Wert"));
        // The form shows the value with its comma and both decimals, while the table returns 3.75
        // at the end. Reading the text as a whole number on the way would lose the 75.
        QCOMPARE(form.dxMemAttribute->FieldByName("Value")->AsString(), QString("3,75"));
        form.BitBtnOK->click();
    }
    QCOMPARE(Committed(QString("select DC_001 from T_AT00020 where MANDAT = 1 and KONNUM = %1").arg(konnum)),
             QStringList{"3.75"});
}

KC_TEST_MAIN(TestContactEdit)
#include "tst_contactedit.moc"

// The address editor as a window against a real database: typed changes
// stay in the row until the dialog saves them, code lists and check boxes
// write at once and show the text copies the database keeps; a new address
// cancelled with "No" is gone; closing with OK writes the display choices; a
// company with persons cannot become a person; without the insert privilege
// nothing can be changed.
#include "addresses/support/AddressTestSupport.h"
#include "support/ComposerCatcher.h"
#include "support/MessageBoxes.h"
#include "support/UrlCatcher.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/address/AD_AddressSelect.h"
#include "addresses/support/AttributeTestSupport.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "platform/ib/MemTable.h"
#include "support/ModalWindows.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/Start.h"
#include "core/services/Services.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/richtext/RichText.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/forms/DateTyping.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Shows the dialog as the active window, so that typed texts are handed
// over when the focus moves on.
bool ShowActive(QWidget& form)
{
    // Returns false if the window does not become active in time. Without an active window the
    // edits get no real focus change, and a typed text would not be handed to the row.
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// Opens the address in the dialog, shown as the active window, and types
// the text into its last-name edit.
bool OpenAndTypeLastName(TAD_AddressEdit_Form& form, int adrnum, const QString& text)
{
    if (!form.LoadADRNUM(adrnum, -1, false) || !ShowActive(form))
        return false;
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    name->setFocus();
    // The keys go in at the cursor and add to what is already there: "mann" typed behind a stored
    // "Weiß" gives "Weißmann".
    QTest::keyClicks(name, text);
    return true;
}

// Answers the next message box with the button and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    // Must be called before the action that opens the box, because that action blocks until the
    // box is closed. The timer then fires inside the box's own event loop.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // While the active modal window is not a message box, the function queues itself again.
        // Use it just where a box is sure to come, and keep the string behind the text pointer
        // alive until then.
        if (!box) {
            AnswerNextBox(button, text);
            return;
        }
        if (text)
            *text = box->text();
        // The button must be one the box offers, since button() returns null for others.
        box->button(button)->click();
    });
}

} // namespace

// The editor works on the connection of m_db, while Committed reads over m_other. A value waiting
// in the editor's row or in an open transaction is thus not seen by Committed, which is how the
// tests tell "typed" from "stored".
class TestAddressEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedChangeIsSavedOnClose_data();
    void typedChangeIsSavedOnClose();
    void typedNoteIsStoredAsRichTextAndFound();
    void noteToolbarFormatsTheStoredNote_data();
    void noteToolbarFormatsTheStoredNote();
    void escapeNeverStores_data();
    void escapeNeverStores();
    void refusedSaveKeepsTheDialogOpen_data();
    void refusedSaveKeepsTheDialogOpen();
    void sameFieldChangedElsewhereIsAskedFor_data();
    void sameFieldChangedElsewhereIsAskedFor();
    void takenCustomerNumberKeepsTheDialogOpen();
    void numberStoredMeanwhileElsewhereKeepsTheDialogOpen();
    void unknownNumberCreatesNewAddress_data();
    void unknownNumberCreatesNewAddress();
    void newAddressCancelledWithNoIsDeleted();
    void okWritesTheDisplayChoices();
    void companyWithPersonsCannotBecomePerson();
    void companyChosenByItsTypedName();
    void assignedCompany_data();
    void assignedCompany();
    void deleteInCompanyEditClearsIt();
    void newPersonOfCompany();
    void captionNamesAnotherCreator();
    void newPersonOfPersonIsRefused();
    void opensOnAddressTabWithMemoTabAsLeft();
    void codeListsAndBoxesWriteAtOnce();
    void readOnlyDisablesFieldsAndWritesNothing();
    void mailButtonFollowsTheSetting_data();
    void mailButtonFollowsTheSetting();
    void parentAddressOpensAfterSaving();
    void deletedParentAddressIsNotMadeAgain();
    void pendingItemsSaveFirstAndSaySo();
    void attributeCommandEditsTheValuesShownOnTheAttributeTab();
    // Last: it installs the program's editing conventions for the process.
    void pastedControlCharactersAreNotStored();

private:
    // A value of the address, read through a second connection.
    QVariant Committed(int adrnum, const QString& column) const;
    // Sets columns of an address through the test's connection.
    void Update(int adrnum, const QString& assignments, const QVariantMap& values = {});
    // Owns the test database and the connection the editors use. The other members depend on it,
    // so it is made before m_other and released last.
    std::unique_ptr<KcTest::AddressDb> m_db;
    // A second, independent connection that plays the other workplace: it reads what was
    // committed, locks rows and stores competing values.
    std::unique_ptr<IBDatabase> m_other;
    std::unique_ptr<TStart_Form> m_start;
};

void TestAddressEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_start = std::make_unique<TStart_Form>();
    // The global pointer does not own the window; m_start does, so cleanup has to clear both.
    Start_Form = m_start.get();
    m_start->InstallMessageHook();
    m_other = m_db->Connect();
}

void TestAddressEdit::cleanup()
{
    // Some tests create this form with new and leave it to cleanup, so it is also freed when a
    // check ends the test early. It uses the connection of m_db and must go before that; for the
    // other tests the pointer is null and delete does nothing.
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
    m_start.reset();
    Start_Form = nullptr;
    // The second connection is closed before the database it is connected to is released.
    m_other.reset();
    m_db.reset();
}

QVariant TestAddressEdit::Committed(int adrnum, const QString& column) const
{
    // A new transaction for each call, so that each read sees what has been committed up to that
    // moment and not an older state kept by a long-running transaction.
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    return IBSQL::SelectValue(&tr, QStringLiteral("select ") + column
                                       + QStringLiteral(" from T_AD00001 where MANDAT = 1 and ADRNUM = :A"),
                              {{QStringLiteral("A"), adrnum}});
}

void TestAddressEdit::Update(int adrnum, const QString& assignments, const QVariantMap& values)
{
    QVariantMap params = values;
    // The parameter name A is taken by the address number: a caller's value of that name would be
    // overwritten here. The assignments go into the SQL as text, with their values bound through
    // the map.
    params.insert(QStringLiteral("A"), adrnum);
    IBSQL::Exec(m_db->Transaction(),
                QStringLiteral("update T_AD00001 set ") + assignments + QStringLiteral(" where MANDAT = 1 and ADRNUM = :A"),
                params);
    // Without the commit, the second connection would not see the change, and the row would stay
    // locked against it.
    m_db->Transaction()->CommitRetaining();
}

// The same text goes into the names and both numbers, so the apostrophe passes through the check
// for taken numbers as well as through the save.
void TestAddressEdit::typedChangeIsSavedOnClose_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Meier");
    QTest::newRow("apostrophe") << QStringLiteral("O'Neill");
}

void TestAddressEdit::typedChangeIsSavedOnClose()
{
    QFETCH(QString, text);
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    // An address that already exists offers no "Abbrechen"; that button belongs to a new address.
    QVERIFY(form.ButtonCancel->isHidden());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Moving the focus to the next edit hands the text of the previous one to the row. The
    // selection makes the typed text replace what was there.
    for (const char* column : {"NACNAM", "FIRNAM", "KUNNUM", "LIFNUM"}) {
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit") + QLatin1String(column));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The last edit of the loop still has the focus, so one more move is needed to hand over its
    // text.
    form.findChild<QLineEdit*>(QStringLiteral("EditVORNAM"))->setFocus();
    // kept in the row until the dialog saves
    QTest::qWait(50);
    // The short wait before this lets queued events run, so that a write triggered by leaving the
    // edit would show up here.
    QVERIFY(Committed(adrnum, QStringLiteral("NACNAM")).toString().isEmpty());
    QCOMPARE(form.T_AD00001->FieldByName(QStringLiteral("NACNAM"))->AsString(), text);

    // F8 closes the dialog like OK does, and the result is read from the global LastDialogResult
    // because the form was shown without exec.
    QTest::keyClick(&form, Qt::Key_F8);
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    for (const char* column : {"NACNAM", "FIRNAM", "KUNNUM", "LIFNUM"})
        QCOMPARE(Committed(adrnum, QLatin1String(column)).toString(), text);
}

void TestAddressEdit::typedNoteIsStoredAsRichTextAndFound()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    form.PageControlMemo->setCurrentIndex(0);
    auto* note = form.findChild<TDBRichEdit*>(QStringLiteral("EditNOTICE"));
    QVERIFY(note);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Termin am "));
    // Ctrl+B with nothing selected switches the format for what is typed next, so bold starts at
    // "Messestand" and the stored text carries formatting inside the sentence.
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral("Messestand"));
    note->insertPlainText(QString::fromUtf8(" für Müller")); // typed through an input method
    form.findChild<QLineEdit*>(QStringLiteral("EditVORNAM"))->setFocus();
    // kept in the row until the dialog saves
    QTest::qWait(50);
    QVERIFY(Committed(adrnum, QStringLiteral("NOTICE")).toString().isEmpty());
    // The row already holds the note as RTF before the save, not the plain text of the edit.
    QVERIFY(form.T_AD00001->FieldByName(QStringLiteral("NOTICE"))->AsString().startsWith(QStringLiteral("{\\rtf1")));

    QTest::keyClick(&form, Qt::Key_F8);
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    const QString stored = Committed(adrnum, QStringLiteral("NOTICE")).toString();
    QVERIFY2(stored.startsWith(QStringLiteral("{\\rtf1")), qPrintable(stored));
    // Turning the RTF back into plain text must give the whole sentence including the umlaut,
    // without any trace of the formatting.
    QCOMPARE(RtfPlainText(stored), QString::fromUtf8("Termin am Messestand für Müller"));
    // The search through the note still finds the address by its words.
    TAddressSearchOptions options;
    // Includes the note in the search. The words stand in the note of this address and were typed
    // into no other field.
    options.NOTICE = true;
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    const QString sql = QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1 and ADRNUM = :A");
    // The filter is added directly behind the address condition. The words come in another order
    // and in lower case, and a count of 1 means that each of them was found in the note despite
    // the RTF around it.
    QCOMPARE(IBSQL::SelectValue(&tr, sql + AddressSearchFilterWords(QString::fromUtf8("messestand, termin, müller"), options),
                                {{QStringLiteral("A"), adrnum}})
                 .toInt(),
             1);
}

// Three actions change the look of the marked word; centring and bullets act on its whole
// paragraph, which the checks further down take into account.
void TestAddressEdit::noteToolbarFormatsTheStoredNote_data()
{
    QTest::addColumn<QString>("action"); // of the note's toolbar, on the word "Messestand"
    QTest::addColumn<QString>("look");   // the word's look in the stored note
    QTest::newRow("bold") << "MemoBold" << "b";
    QTest::newRow("italic") << "MemoItalic" << "i";
    QTest::newRow("underline") << "MemoUnderline" << "u";
    QTest::newRow("centred") << "MemoCenter" << "centre";
    QTest::newRow("bullets") << "MemoNumbers" << "bullet";
}

void TestAddressEdit::noteToolbarFormatsTheStoredNote()
{
    QFETCH(QString, action);
    QFETCH(QString, look);
    // Declared before the editor, so that it is destroyed after it and the toolbar has its service
    // for as long as the editor lives.
    TGlobal_RichEdit_Form service;
    Global_RichEdit_Form = &service;
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    // isVisible is true for a toolbar only if the tab page holding it is the current one, so both
    // tab controls are set first.
    form.PageControl->setCurrentWidget(form.TabMore);
    form.PageControlMemo->setCurrentIndex(0);
    auto* bar = form.findChild<QToolBar*>(QStringLiteral("BarMemo"));
    QVERIFY(bar && bar->isVisible());
    for (const char* name : {"MemoUndo", "MemoCut", "MemoCopy", "MemoPaste", "MemoClear", "MemoFont", "MemoColor",
                             "MemoBold", "MemoUnderline", "MemoItalic", "MemoLeft", "MemoCenter", "MemoRight",
                             "MemoNumbers"})
        QVERIFY2(bar->findChild<QAction*>(QLatin1String(name)), name);
    QCOMPARE(bar->findChild<QAction*>(QStringLiteral("MemoBold"))->text(), QStringLiteral("Fett"));

    auto* note = form.findChild<TDBRichEdit*>(QStringLiteral("EditNOTICE"));
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Termin am Messestand"));
    // find returns a cursor with the word selected, and the toolbar action then formats that
    // selection.
    note->setTextCursor(note->document()->find(QStringLiteral("Messestand")));
    bar->findChild<QAction*>(action)->trigger();
    QTest::keyClick(&form, Qt::Key_F8);
    QCOMPARE(LastDialogResult, int(DialogResult::OK));

    const QString stored = Committed(adrnum, QStringLiteral("NOTICE")).toString();
    QVERIFY2(stored.startsWith(QStringLiteral("{\\rtf1")), qPrintable(stored));
    QTextDocument back;
    // The stored RTF is read back into a document and judged by its look. The checks therefore do
    // not depend on how the RTF is written, apart from the one for the bold code.
    RtfToDocument(stored, &back);
    QCOMPARE(back.toPlainText(), QStringLiteral("Termin am Messestand"));
    const QTextCursor word = back.find(QStringLiteral("Messestand"));
    const QTextCursor other = back.find(QStringLiteral("Termin"));
    // For bold, italic and underline the word "Termin" has to stay plain, which proves that the
    // format covers the selection and not the whole note.
    if (look == QLatin1String("b")) {
        QVERIFY(stored.contains(QStringLiteral("\\b Messestand")));
        QVERIFY(word.charFormat().fontWeight() > QFont::Normal && other.charFormat().fontWeight() <= QFont::Normal);
    } else if (look == QLatin1String("i")) {
        QVERIFY(word.charFormat().fontItalic() && !other.charFormat().fontItalic());
    } else if (look == QLatin1String("u")) {
        QVERIFY(word.charFormat().fontUnderline() && !other.charFormat().fontUnderline());
    } else if (look == QLatin1String("centre")) {
        // The note has a single paragraph, so there is no unformatted neighbour to compare with.
        // The same holds for the bullets.
        QVERIFY(word.block().blockFormat().alignment() & Qt::AlignHCenter);
    } else {
        // textList returns null for a paragraph outside a list, so this check has to come before
        // the style is read.
        QVERIFY(word.block().textList());
        QCOMPARE(word.block().textList()->format().style(), QTextListFormat::ListDisc);
    }
    // The note search ("Standardnotiz in Suche einbeziehen") finds the word.
    TAddressSearchOptions options;
    options.NOTICE = true;
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    const QString sql = QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1 and ADRNUM = :A");
    // The formatting codes stored around the word must not keep the search from finding it; this
    // runs for each of the five formats.
    QCOMPARE(IBSQL::SelectValue(&tr, sql + AddressSearchFilterWords(QStringLiteral("messestand"), options),
                                {{QStringLiteral("A"), adrnum}})
                 .toInt(),
             1);
}

void TestAddressEdit::escapeNeverStores_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("asked"); // the question Escape asks; empty: none
    QTest::newRow("an address being changed") << false << QString();
    QTest::newRow("a new address, the question cancelled") << true << QStringLiteral("Adresse speichern?");
}

// Escape in the editor stores nothing: an address being changed keeps the
// dialog open with what was typed; a new address asks as "Abbrechen" does,
// and cancelling the question stays. OK stores what was typed afterwards.
void TestAddressEdit::escapeNeverStores()
{
    QFETCH(bool, isNew);
    QFETCH(QString, asked);
    TAD_AddressEdit_Form form;
    int adrnum = -1;
    if (isNew) {
        // A new address is stored when the dialog opens, here with the last name "Weiß". This is
        // why the database can be asked for that name while the editor still shows more.
        QVERIFY(form.LoadADRNUM(-1, -1, false, QString::fromUtf8("Weiß"), QString(), QString()));
        adrnum = form.T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        QVERIFY(ShowActive(form));
        auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
        name->setFocus();
        // Places the cursor behind the text without selecting it, so that "mann" is added and does
        // not replace the name.
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("mann"));
    } else {
        adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
        // Gives the existing address the same starting name as the new one, so that both data rows
        // share the checks below.
        Update(adrnum, QStringLiteral("NACNAM = :N"), {{QStringLiteral("N"), QString::fromUtf8("Weiß")}});
        QVERIFY(OpenAndTypeLastName(form, adrnum, QStringLiteral("mann")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Adresse Nr. %1 ändern").arg(adrnum));
    }
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    QCOMPARE(name->text(), QString::fromUtf8("Weißmann"));
    QString question;
    // For an existing address no answer is prepared. If no box appears, the question stays empty
    // and equals the empty expectation.
    if (isNew)
        AnswerNextBox(QMessageBox::Cancel, &question);
    // The key first goes to the edit that has the focus, as it would for a user; further down it
    // is sent to the form itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(question, asked);
    QVERIFY(form.isVisible());
    QCOMPARE(name->text(), QString::fromUtf8("Weißmann"));
    // The edit shows "Weißmann" while the database still has "Weiß": Escape has neither stored the
    // text nor thrown it away.
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QString::fromUtf8("Weiß"));
    // Pressed again, still nothing is stored.
    if (isNew)
        AnswerNextBox(QMessageBox::Cancel);
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::qWait(50);
    QVERIFY(form.isVisible());
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QString::fromUtf8("Weiß"));
    // OK after two refused escapes must still save, so Escape has not left the row in a state that
    // can no longer be stored.
    form.ButtonOK->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QString::fromUtf8("Weißmann"));
}

void TestAddressEdit::refusedSaveKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("locked"); // else a value too long for its column
    // Three ways of closing times two causes give six rows, since each way has to handle a refused
    // save in the same manner.
    for (const char* closeBy : {"OK", "F8", "close box"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, row locked elsewhere").arg(closeBy))) << closeBy << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, text too long").arg(closeBy))) << closeBy << false;
    }
}

// Whichever way the dialog is closed, a save the database refuses shows the
// message and keeps the dialog open with what was typed; once the cause is
// gone, the same close saves it.
void TestAddressEdit::refusedSaveKeepsTheDialogOpen()
{
    QFETCH(QString, closeBy);
    QFETCH(bool, locked);
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(OpenAndTypeLastName(form, adrnum, QStringLiteral("Meier")));
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));

    // This transaction stays open across the first attempt to close. Its uncommitted update holds
    // the row, so the editor's save runs into the lock until the rollback further down.
    IBTransaction other;
    other.SetDefaultDatabase(m_other.get());
    // 120 characters exceed the 100 of the column. The value is set in the row directly, without
    // passing through an edit.
    const QString longText(120, QLatin1Char('x')); // the column takes 100
    if (locked)
        IBSQL::Exec(&other, QStringLiteral("update T_AD00001 set VORNAM = 'dort' where MANDAT = 1 and ADRNUM = :A"),
                    {{QStringLiteral("A"), adrnum}});
    else
        form.T_AD00001->FieldByName(QStringLiteral("STELLE"))->SetValue(longText);
    // One lambda for the first and the second attempt, so that the retry uses the same way of
    // closing as the refused one.
    const auto close = [&] {
        if (closeBy == QLatin1String("OK"))
            form.ButtonOK->click();
        else if (closeBy == QLatin1String("F8"))
            QTest::keyClick(&form, Qt::Key_F8);
        else
            form.close();
    };
    {
        // The block limits the answering object to the first attempt; the second one is expected
        // to close without any message.
        KcTest::BoxAnswerer boxes;
        close();
        QCOMPARE(boxes.Texts.size(), 1);
        // The wording is checked for the lock alone; for the text that is too long, one box is
        // enough.
        if (locked)
            QVERIFY2(boxes.Texts[0].contains(QStringLiteral("anderen Arbeitsplatz")), qPrintable(boxes.Texts[0]));
    }
    QVERIFY(form.isVisible());
    QCOMPARE(name->text(), QStringLiteral("Meier"));
    QCOMPARE(form.T_AD00001->FieldByName(QStringLiteral("NACNAM"))->AsString(), QStringLiteral("Meier"));
    // The row must still be in edit mode, or the next attempt would have nothing to store.
    QVERIFY(form.T_AD00001->Editing());
    QVERIFY(Committed(adrnum, QStringLiteral("NACNAM")).toString().isEmpty());

    // Removes the cause: the rollback releases the row, or a text of 7 letters replaces the 120.
    if (locked)
        other.Rollback();
    else
        form.T_AD00001->FieldByName(QStringLiteral("STELLE"))->SetValue(QStringLiteral("Leitung"));
    // After a message box the dialog has to become the active window again before it is sent keys.
    QVERIFY(ShowActive(form));
    close();
    QVERIFY(!form.isVisible());
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QStringLiteral("Meier"));
}

void TestAddressEdit::sameFieldChangedElsewhereIsAskedFor_data()
{
    QTest::addColumn<bool>("keepMine");
    QTest::addColumn<bool>("code"); // the salutation chosen from its list, else a typed last name
    QTest::addColumn<QStringList>("asked");
    const QStringList name{QStringLiteral("Das Feld \"Nachname\""), QStringLiteral("Dort gespeichert: Dort"),
                           QStringLiteral("Hier eingegeben: Hier")};
    // The codes 1 and 2 are expected as "Herr" and "Frau", the texts the editor shows, and not as
    // numbers.
    const QStringList salutation{QStringLiteral("Das Feld \"Anrede\""), QStringLiteral("Dort gespeichert: Herr"),
                                 QStringLiteral("Hier eingegeben: Frau")};
    QTest::newRow("this value stays") << true << false << name;
    QTest::newRow("the other user's value stays") << false << false << name;
    QTest::newRow("this code stays") << true << true << salutation;
    QTest::newRow("the other user's code stays") << false << true << salutation;
}

// Two users change the same name or code: the later save names the field by
// its caption and both values as the editor shows them, and keeps the one
// chosen; a field only the other user changed stays.
void TestAddressEdit::sameFieldChangedElsewhereIsAskedFor()
{
    QFETCH(bool, keepMine);
    QFETCH(bool, code);
    QFETCH(QStringList, asked);
    // The codes must be stored before OpenTables runs, because the editor's list takes its entries
    // from there.
    for (const char* row : {"insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')",
                            "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 2, 'Frau')"})
        IBSQL::Exec(m_db->Transaction(), QString::fromLatin1(row));
    m_db->Transaction()->CommitRetaining();
    // Created with new and deleted by cleanup. The connection has to be set before the tables are
    // opened.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(m_db->Database(), m_db->Transaction());
    DB_Interbase_Form->OpenTables();
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    // In the code case nothing is typed into the last name, so the other user's "Dort" meets no
    // change made here and the salutation is the one field in conflict.
    QVERIFY(code ? form.LoadADRNUM(adrnum, -1, false) && ShowActive(form)
                 : OpenAndTypeLastName(form, adrnum, QStringLiteral("Hier")));

    // The other user's change is committed after the editor has read the row and before it saves,
    // which is the situation the question is meant for.
    IBTransaction other;
    other.SetDefaultDatabase(m_other.get());
    IBSQL::Exec(&other,
                QStringLiteral("update T_AD00001 set NACNAM = 'Dort', VORNAM = 'Anna', ANREDE = 1 "
                               "where MANDAT = 1 and ADRNUM = :A"),
                {{QStringLiteral("A"), adrnum}});
    other.Commit();

    // Has to exist before the code is chosen, because choosing it stores at once and already
    // brings up the question. Yes keeps the value entered here, No the one stored there.
    KcTest::BoxAnswerer boxes({keepMine ? QMessageBox::Yes : QMessageBox::No});
    if (code) {
        // "Frau", the second of the list, goes into the row at once.
        auto* salutation = form.findChild<QComboBox*>(QStringLiteral("EditANREDE"));
        salutation->setFocus();
        // The first key reaches "Herr", the second "Frau". Both together may lead to one question
        // only, and the retrying check gives the pending write time to run.
        QTest::keyClick(salutation, Qt::Key_Down);
        QTest::keyClick(salutation, Qt::Key_Down);
        QTRY_COMPARE(boxes.Texts.size(), 1);
    }
    form.ButtonOK->click();
    // A typed name is asked for by this click on OK. A code was asked for when it was chosen, and
    // closing must not ask again, so the count is 1 either way.
    QCOMPARE(boxes.Texts.size(), 1);
    for (const QString& part : asked)
        QVERIFY2(boxes.Texts[0].contains(part), qPrintable(boxes.Texts[0]));
    QVERIFY(!form.isVisible());
    if (code)
        QCOMPARE(Committed(adrnum, QStringLiteral("ANREDE")).toInt(), keepMine ? 2 : 1);
    else
        QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(),
                 keepMine ? QStringLiteral("Hier") : QStringLiteral("Dort"));
    // Only the other user changed the first name; it survives whichever answer was given, so the
    // save does not write back the old value of a field left alone here.
    QCOMPARE(Committed(adrnum, QStringLiteral("VORNAM")).toString(), QStringLiteral("Anna"));
}

void TestAddressEdit::takenCustomerNumberKeepsTheDialogOpen()
{
    const int other = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // The taken number contains an apostrophe, so the lookup for it is tested with a quote in the
    // text.
    Update(other, QStringLiteral("KUNNUM = :K"), {{QStringLiteral("K"), QStringLiteral("O'Neill")}});
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    auto* number = form.findChild<QLineEdit*>(QStringLiteral("EditKUNNUM"));
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("O'Neill"));
    // a box ticked meanwhile does not carry the taken number into the database
    auto* privat = form.findChild<QCheckBox*>(QStringLiteral("EditPRIVAT"));
    // The click is aimed at the left edge at half height, where the box itself is drawn; the
    // middle of a wide check box may lie beside both the box and its text.
    QTest::mouseClick(privat, Qt::LeftButton, {}, QPoint(5, privat->height() / 2));
    QVERIFY(privat->isChecked());
    QTest::qWait(50);
    // Ticking the box stores at once, but the number still waiting in the row is held back because
    // it has not passed the check.
    QVERIFY(Committed(adrnum, QStringLiteral("KUNNUM")).toString().isEmpty());

    KcTest::BoxAnswerer boxes;
    form.ButtonOK->click();
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Kundennummer bereits vorhanden.")});
    QVERIFY(form.isVisible());
    QVERIFY(Committed(adrnum, QStringLiteral("KUNNUM")).toString().isEmpty());

    QVERIFY(ShowActive(form));
    // After the refusal the same dialog goes on working: "K-2" replaces the taken number and is
    // saved together with the tick made earlier.
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("K-2"));
    form.ButtonOK->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(Committed(adrnum, QStringLiteral("KUNNUM")).toString(), QStringLiteral("K-2"));
    QCOMPARE(Committed(adrnum, QStringLiteral("PRIVAT")).toString(), QStringLiteral("T"));
}

void TestAddressEdit::numberStoredMeanwhileElsewhereKeepsTheDialogOpen()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    auto* number = form.findChild<QLineEdit*>(QStringLiteral("EditKUNNUM"));
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("K-7"));

    // another workplace stores the same number after this one's check passed
    bool stored = false;
    // BeforePost runs once the editor has checked the number and just before the row is written.
    // Storing the same number here means that only the database's own uniqueness rule can stop the
    // save.
    form.T_AD00001->BeforePost = [&](TDataSet*) {
        // BeforePost can run for more than one post; a second insert of the same address number
        // would fail, so the flag lets the competing row be stored once.
        if (stored)
            return;
        stored = true;
        IBTransaction other;
        other.SetDefaultDatabase(m_other.get());
        IBSQL::Exec(&other, QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, KUNNUM) values (1, :A, 'K-7')"),
                    {{QStringLiteral("A"), adrnum + 100}});
        other.Commit();
    };
    KcTest::BoxAnswerer boxes;
    form.ButtonOK->click();
    QVERIFY(stored);
    // The refusal by the database is shown with the same text as the check made beforehand, so the
    // user sees no difference.
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Kundennummer bereits vorhanden.")});
    QVERIFY(form.isVisible());
    QCOMPARE(number->text(), QStringLiteral("K-7"));
    QVERIFY(Committed(adrnum, QStringLiteral("KUNNUM")).toString().isEmpty());
    // The form was declared before the flag and outlives it. The handler holds a reference to that
    // flag and is therefore removed here.
    form.T_AD00001->BeforePost = nullptr;
}

void TestAddressEdit::unknownNumberCreatesNewAddress_data()
{
    QTest::addColumn<int>("number");
    // -1 and 0 stand for no address, 987654 for a number that no row has. All three lead to a new
    // address instead of a failed load.
    QTest::newRow("-1") << -1;
    QTest::newRow("0") << 0;
    QTest::newRow("unknown") << 987654;
}

void TestAddressEdit::unknownNumberCreatesNewAddress()
{
    QFETCH(int, number);
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(number, -1, false));
    const int adrnum = form.T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    QVERIFY(adrnum > 0);
    // The new address gets a number of its own; the unknown number asked for is not taken over.
    QVERIFY(adrnum != number);
    QCOMPARE(form.windowTitle(), QStringLiteral("Neue Adresse"));
    QVERIFY(!form.ButtonCancel->isHidden());
    // Read through the second connection, so the new row is already committed while the dialog is
    // still open, and it is a top-level address.
    QCOMPARE(Committed(adrnum, QStringLiteral("PARNUM")).toInt(), -1);
}

void TestAddressEdit::newAddressCancelledWithNoIsDeleted()
{
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(-1, -1, false, QStringLiteral("Neu"), QString(), QString()));
    const int adrnum = form.T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    // committed the moment the dialog opens
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QStringLiteral("Neu"));
    form.show();
    QVERIFY(!form.ButtonCancel->isHidden());
    // The last name was handed over with the call, so the focus starts in the first name, the next
    // field to fill.
    QCOMPARE(form.focusWidget(), form.findChild<QLineEdit*>(QStringLiteral("EditVORNAM")));

    QString question;
    AnswerNextBox(QMessageBox::No, &question);
    form.ButtonCancel->click();
    QCOMPARE(question, QStringLiteral("Adresse speichern?"));
    // Once the row is deleted, the lookup gives an invalid or a null value; both mean that the
    // address is gone.
    QVERIFY(!Committed(adrnum, QStringLiteral("ADRNUM")).isValid() || Committed(adrnum, QStringLiteral("ADRNUM")).isNull());
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    QVERIFY(!form.isVisible());
}

void TestAddressEdit::okWritesTheDisplayChoices()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    // line 3 shows the last telephone column
    form.findChild<QToolButton*>(QStringLiteral("BitBtnFon3"))->click();
    form.FonPopup->hide();
    form.FonPopup->actions().at(9)->trigger();
    // The edit keeps its name EditTEL_03 but is now bound to TEL_10: the choice changes which
    // column the line shows and moves no data.
    QCOMPARE(TDBBinding::Of(form.findChild<QLineEdit*>(QStringLiteral("EditTEL_03")))->DataField(),
             QStringLiteral("TEL_10"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabelTEL_03"))->text(), QStringLiteral("Privat Mobil (2)"));

    form.ButtonOK->click();
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    // A new address starts with 3 in TLY_03, so the 10 can come from the choice made above alone.
    QCOMPARE(Committed(adrnum, QStringLiteral("TLY_03")).toInt(), 10);
}

void TestAddressEdit::companyWithPersonsCannotBecomePerson()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // The person assigned here is what blocks the change: a company with its own people must stay
    // a top-level address.
    InsertNewAddressRow(m_db->Transaction(), 1, company, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(company, -1, false));
    form.show();
    QString message;
    AnswerNextBox(QMessageBox::Ok, &message);
    form.BitBtnFIRNAM->click();
    QCOMPARE(message, QString::fromUtf8("Nicht möglich, Mitarbeiter zugeordnet."));
    // After the message the address still has no parent, so the refusal comes before anything is
    // written.
    QCOMPARE(Committed(company, QStringLiteral("PARNUM")).toInt(), -1);
}

void TestAddressEdit::companyChosenByItsTypedName()
{
    SettingAutoUpdateSelection = true;
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    Update(company, QStringLiteral("FIRNAM = :F, TEL_01 = '0221 1'"), {{QStringLiteral("F"), QStringLiteral("O'Neill GmbH")}});
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    form.EditFIRNAM->setFocus();
    // Typing the beginning of the company name is enough; F6 then opens the selection with the
    // typed text as its filter.
    QTest::keyClicks(form.EditFIRNAM, QStringLiteral("O'Neill"));
    int listed = -1;
    QString question;
    // Queued before F6, since the key blocks until the selection window closes. The code inside
    // runs in that window's event loop.
    QTimer::singleShot(0, [&] {
        auto* select = qobject_cast<TAD_AddressSelect_Form*>(QApplication::activeModalWidget());
        QVERIFY(select);
        QCOMPARE(select->EditNameFilter->text(), QStringLiteral("O'Neill"));
        listed = select->T_AD00001->RecordCount();
        // The question about the contact data follows from choosing the company, so its answer has
        // to be queued before OK is clicked.
        AnswerNextBox(QMessageBox::No, &question);
        select->ButtonOK->click();
    });
    QTest::keyClick(form.EditFIRNAM, Qt::Key_F6);
    // Two addresses exist, but just the company matches the typed name.
    QCOMPARE(listed, 1);
    QCOMPARE(question, QString::fromUtf8("Kontaktdaten übernehmen?"));
    QCOMPARE(form.LabelFIRNAM->text(), QStringLiteral("Mitarbeiter von"));
    QVERIFY(form.ActionParent->isEnabled());
    form.ButtonOK->click();
    QCOMPARE(Committed(adrnum, QStringLiteral("PARNUM")).toInt(), company);
    QCOMPARE(Committed(adrnum, QStringLiteral("FIRNAM")).toString(), QStringLiteral("O'Neill GmbH"));
    // The company has a telephone number. After "No" the person gets the link and the company name
    // but not that number.
    QVERIFY(Committed(adrnum, QStringLiteral("TEL_01")).toString().isEmpty());
}

void TestAddressEdit::assignedCompany_data()
{
    QTest::addColumn<bool>("takeOver");
    QTest::newRow("contact data taken over") << true;
    QTest::newRow("only the company") << false;
}

void TestAddressEdit::assignedCompany()
{
    QFETCH(bool, takeOver);
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    IBSQL::Exec(m_db->Transaction(),
                QStringLiteral("update T_AD00001 set FIRNAM = :F, ORT_01 = :O where MANDAT = 1 and ADRNUM = :A"),
                {{QStringLiteral("F"), QStringLiteral("O'Brien AG")}, {QStringLiteral("O"), QString::fromUtf8("Köln")},
                 {QStringLiteral("A"), company}});
    m_db->Transaction()->CommitRetaining();
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QString question;
    AnswerNextBox(takeOver ? QMessageBox::Yes : QMessageBox::No, &question);
    // Assigns the company directly, without the selection window; the answer to the question was
    // queued on the line before.
    form.AssignParentCompany(company, true);
    QCOMPARE(question, QString::fromUtf8("Kontaktdaten übernehmen?"));
    // Saves without closing the dialog, so the stored values can be compared right after it.
    QVERIFY(form.SaveAddress());
    QCOMPARE(Committed(adrnum, QStringLiteral("PARNUM")).toInt(), company);
    QCOMPARE(Committed(adrnum, QStringLiteral("FIRNAM")).toString(), QStringLiteral("O'Brien AG"));
    // The parent and the company name are stored with either answer; the city depends on it and
    // stays empty after "No".
    QCOMPARE(Committed(adrnum, QStringLiteral("ORT_01")).toString(), takeOver ? QString::fromUtf8("Köln") : QString());
}

void TestAddressEdit::deleteInCompanyEditClearsIt()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("update T_AD00001 set FIRNAM = 'Alt GmbH' where ADRNUM = :A"),
                {{QStringLiteral("A"), adrnum}});
    m_db->Transaction()->CommitRetaining();
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    // A single Delete empties the whole company name, not just one character.
    QTest::keyClick(form.EditFIRNAM, Qt::Key_Delete);
    QVERIFY(form.EditFIRNAM->text().isEmpty());
    form.ButtonOK->click();
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    // The cleared name has to reach the database too; otherwise the old "Alt GmbH" would be back
    // when the address is next opened.
    QVERIFY(Committed(adrnum, QStringLiteral("FIRNAM")).toString().isEmpty());
}

void TestAddressEdit::newPersonOfCompany()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(company, -1, false));
    form.show();
    int person = -1;
    int personResult = -1;
    // The second editor opens modally from the action below, so the timer has to be queued first.
    // It checks and closes that editor from inside its event loop.
    QTimer::singleShot(0, [&person, &personResult] {
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        person = editor->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        // A person takes the company name from its parent, so the field cannot be edited there.
        QVERIFY(!editor->EditFIRNAM->isEnabled());
        editor->ButtonOK->click();
        // The result is noted at once, because control then returns to the first editor, which
        // sets the global value anew.
        personResult = LastDialogResult;
    });
    form.ActionNewPerson->trigger();
    QVERIFY(person > 0);
    // the new person's editor closed with OK; this editor's result is left
    // to its own closing
    QCOMPARE(personResult, int(DialogResult::OK));
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // The person was stored under the company whose editor started it.
    QCOMPARE(Committed(person, QStringLiteral("PARNUM")).toInt(), company);
}

void TestAddressEdit::captionNamesAnotherCreator()
{
    // the database records the connection's user (SYSDBA) as the creator
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // The user is changed after the row was made, so creator and current user differ; this
    // difference is what adds the creator to the caption.
    MainConnector.User = QStringLiteral("MEIER");
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Adresse Nr. %1 ändern - Angelegt von SYSDBA").arg(adrnum));
}

void TestAddressEdit::newPersonOfPersonIsRefused()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    const int person = InsertNewAddressRow(m_db->Transaction(), 1, company, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(person, -1, false));
    form.show();
    QVERIFY(!form.ActionNewPerson->isEnabled());
    QString message;
    AnswerNextBox(QMessageBox::Ok, &message);
    // Calls the handler directly, past the disabled action, to show that the handler refuses on
    // its own as well.
    form.NewPersonClick();
    QCOMPARE(message, QString::fromUtf8("Bei Mitarbeitern nicht möglich."));
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    // The count covers all addresses whose parent is the person; 0 means that the refused command
    // left no row behind.
    QCOMPARE(IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from T_AD00001 where PARNUM = :P"),
                                {{QStringLiteral("P"), person}})
                 .toInt(),
             0);
}

void TestAddressEdit::opensOnAddressTabWithMemoTabAsLeft()
{
    const QString section = QStringLiteral("Forms\\AD_AddressEdit_Form");
    {
        // The positions have to be in the registry before the form is constructed, as the last
        // lines of this test show that the constructor already reads them.
        auto reg = OpenRegistry();
        WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), 1);
        WriteRegInteger(*reg, section, QStringLiteral("ActiveTabMemo"), 1);
        CloseRegistry(*reg);
    }
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    {
        TAD_AddressEdit_Form form;
        QVERIFY(form.LoadADRNUM(adrnum, -1, false));
        form.show();
        // The stored ActiveTab is 1, yet the editor starts on the address tab; for the memo tabs
        // the stored 1 is followed.
        QCOMPARE(form.PageControl->currentWidget(), form.TabName);
        QCOMPARE(form.PageControl->tabText(0), QStringLiteral("Adresse"));
        QCOMPARE(form.PageControlMemo->currentIndex(), 1);
        QCOMPARE(form.PageControlMemo->tabText(1), QStringLiteral("Bild"));
        QVERIFY(!form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabPrint)));
        // Both tab controls are left on other pages than the ones they started with, so the values
        // read back below must have been written at closing.
        form.PageControl->setCurrentWidget(form.TabAttribute);
        form.PageControlMemo->setCurrentIndex(0);
        form.ButtonOK->click();
    }
    auto reg = OpenRegistry();
    // The position of the main tab is still written, here 2 for the attribute tab, although
    // opening does not go by it.
    QCOMPARE(ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), -1), 2);
    QCOMPARE(ReadRegInteger(*reg, section, QStringLiteral("ActiveTabMemo"), -1), 0);
    // No address is loaded into this form, so its tabs show what the constructor alone sets.
    TAD_AddressEdit_Form again;
    QCOMPARE(again.PageControl->currentWidget(), again.TabName);
    QCOMPARE(again.PageControlMemo->currentIndex(), 0);
}

void TestAddressEdit::codeListsAndBoxesWriteAtOnce()
{
    // The codes are stored and committed before OpenTables, so that the lists find them.
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')"));
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 2, 'Frau')"));
    IBSQL::Exec(m_db->Transaction(), QString::fromUtf8("insert into T_ST00111 (MANDAT, KONZER, KNZTXT) values (1, 7, 'Müller Gruppe')"));
    m_db->Transaction()->CommitRetaining();
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(m_db->Database(), m_db->Transaction());
    DB_Interbase_Form->OpenTables();

    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    auto* salutation = form.findChild<QComboBox*>(QStringLiteral("EditANREDE"));
    QVERIFY(salutation);
    QCOMPARE(salutation->count(), 2);
    QCOMPARE(salutation->maxVisibleItems(), 20);
    QCOMPARE(salutation->itemText(1), QStringLiteral("Frau"));
    // a typed name waits in the row and goes with the chosen code
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Schmidt"));
    salutation->setFocus();
    // Nothing is chosen at first: one key gives "Herr", the second "Frau" with code 2.
    QTest::keyClick(salutation, Qt::Key_Down);
    QTest::keyClick(salutation, Qt::Key_Down);
    // The write happens from the event loop and not within the key press, so the check repeats
    // until the value has arrived.
    QTRY_COMPARE(Committed(adrnum, QStringLiteral("ANREDE")).toInt(), 2);
    QCOMPARE(Committed(adrnum, QStringLiteral("ANRTXT")).toString(), QStringLiteral("Frau"));
    // The save triggered by the code posts the whole row, which takes the waiting name along
    // without a click on OK.
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QStringLiteral("Schmidt"));
    // the text copy is read back and the row is edited again
    QCOMPARE(form.T_AD00001->FieldByName(QStringLiteral("ANRTXT"))->AsString(), QStringLiteral("Frau"));
    // The row returns to edit mode after the write, otherwise the next entry would meet a closed
    // row.
    QVERIFY(form.T_AD00001->Editing());

    auto* group = form.findChild<QComboBox*>(QStringLiteral("EditKONZER"));
    // The one group has code 7, so a single key chooses it. Its text copy arrives together with
    // the code.
    QCOMPARE(group->count(), 1);
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Down);
    QTRY_COMPARE(Committed(adrnum, QStringLiteral("KNZTXT")).toString(), QString::fromUtf8("Müller Gruppe"));
    form.findChild<QCheckBox*>(QStringLiteral("EditPRI_01"))->click();
    QTRY_COMPARE(Committed(adrnum, QStringLiteral("PRI_01")).toString(), QStringLiteral("T"));
    form.ButtonOK->click();
    QCOMPARE(Committed(adrnum, QStringLiteral("KONZER")).toInt(), 7);
}

void TestAddressEdit::readOnlyDisablesFieldsAndWritesNothing()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    Update(adrnum, QStringLiteral("NACNAM = 'Alt'"));
    // The right to read is granted and the right to insert is not; the editor takes the lack of
    // the insert right as "read only".
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("grant select on T_AD00001 to KC_READER"));
    m_db->Transaction()->CommitRetaining();
    // a user who may read the addresses but not insert them
    const std::unique_ptr<IBDatabase> reader = m_db->Connect(QStringLiteral("KC_READER"));
    // The reader's connection and transaction become those of the program for this test. They are
    // declared before the editors and so outlive them.
    IBTransaction tr;
    tr.SetDefaultDatabase(reader.get());
    tr.StartTransaction();
    MainConnector.Database = reader.get();
    MainConnector.Transaction = &tr;
    // The login service is put on the reader's transaction, so that rights are looked up for this
    // user and not for the owner of the test data.
    KcTest::InstallService<KcTest::TestLogin>(&tr);
    MainConnector.User = QStringLiteral("KC_READER");

    {
        // no new address without the insert privilege, silently
        TAD_AddressEdit_Form form;
        // The load reports failure instead of making a row, in contrast to
        // unknownNumberCreatesNewAddress, where the same -1 gives a new address.
        QVERIFY(!form.LoadADRNUM(-1, -1, false));
    }
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    QVERIFY(form.T_AD00001->ReadOnly);
    for (const char* name : {"EditNACNAM", "EditFIRNAM", "EditTEL_01", "EditANREDE", "EditPRIVAT", "EditGEBTAG",
                             "EditBEWERT", "EditNOTICE", "EditKONZER", "CheckBoxHAUADR"})
        QVERIFY2(!form.findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);
    // the note's toolbar offers copying only
    QVERIFY(!form.findChild<QAction*>(QStringLiteral("MemoBold"))->isEnabled());
    QVERIFY(form.findChild<QAction*>(QStringLiteral("MemoCopy"))->isEnabled());
    QTest::keyClick(form.EditFIRNAM, Qt::Key_Delete);
    form.findChild<QToolButton*>(QStringLiteral("BitBtnFon3"))->click();
    form.FonPopup->hide();
    form.FonPopup->actions().at(9)->trigger();
    form.ButtonOK->click();
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    // The choice of the tenth column would have stored 10 in an editable dialog; here the starting
    // value 3 stays.
    QCOMPARE(Committed(adrnum, QStringLiteral("TLY_03")).toInt(), 3);
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QStringLiteral("Alt"));
    IBTransaction check;
    check.SetDefaultDatabase(m_other.get());
    // A single row means that neither the refused new address nor closing with OK has added one.
    QCOMPARE(IBSQL::SelectValue(&check, QStringLiteral("select count(*) from T_AD00001")).toInt(), 1);
}

void TestAddressEdit::mailButtonFollowsTheSetting_data()
{
    QTest::addColumn<bool>("internal");
    QTest::newRow("composer") << true;
    QTest::newRow("mailto") << false;
}

void TestAddressEdit::mailButtonFollowsTheSetting()
{
    QFETCH(bool, internal);
    // The setting decides between the program's own mail window and a mailto link; it is set
    // before the button is used.
    SettingMailUseInternal = internal;
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    Update(adrnum, QStringLiteral("VORNAM = 'Hans', NACNAM = :N, EMA_01 = 'b@x.de', EMA_03 = 'p@x.de', ELY_01 = 3"),
           {{QStringLiteral("N"), QString::fromUtf8("Müller")}});
    // Both catchers are in place before the click, so the way that must not be used is watched
    // too.
    KcTest::ComposerCatcher composer;
    KcTest::UrlCatcher urls;
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabelEMA"))->text(), QStringLiteral("E-Mail Privat"));
    form.ButtonSendMail->click();
    if (internal) {
        // The program's own window receives the full name with the address in angle brackets,
        // while the link carries the bare address.
        QCOMPARE(composer.To, QString::fromUtf8("Hans Müller <p@x.de>"));
        QVERIFY(composer.Modal);
        QVERIFY(urls.Urls.isEmpty());
    } else {
        QCOMPARE(composer.Count, 0);
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl(QStringLiteral("mailto:p@x.de"))});
    }
}

void TestAddressEdit::parentAddressOpensAfterSaving()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    const int person = InsertNewAddressRow(m_db->Transaction(), 1, company, QStringLiteral("SYSDBA"));
    {
        // nothing for a top-level address
        TAD_AddressEdit_Form form;
        QVERIFY(form.LoadADRNUM(company, -1, false));
        QVERIFY(!form.ActionParent->isEnabled());
        // Set to OK beforehand as a marker: opening an editor would change the result, so the
        // unchanged value shows that the call did nothing.
        LastDialogResult = DialogResult::OK;
        form.ShowParentClick();
        QCOMPARE(LastDialogResult, int(DialogResult::OK));
    }
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(person, -1, false));
    QVERIFY(ShowActive(form));
    QVERIFY(form.ActionParent->isEnabled());
    QVERIFY(!form.ActionNewPerson->isEnabled());
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Kurz"));
    int shown = -1;
    QString savedBefore;
    // Runs inside the company's editor, which the action below opens modally.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        shown = editor->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        // Read while the company's editor is open. The typed "Kurz" must already be committed at
        // this point, so the person is saved before the parent is shown and not after.
        savedBefore = Committed(person, QStringLiteral("NACNAM")).toString();
        // the company's editor changes what the person shows
        editor->T_AD00001->FieldByName(QStringLiteral("FIRNAM"))->SetValue(QStringLiteral("Neu AG"));
        editor->ButtonOK->click();
        // The person's own row gets the new name through the test connection, so that the first
        // editor has something changed to read when it becomes active again.
        Update(person, QStringLiteral("FIRNAM = 'Neu AG'"));
    });
    form.ActionParent->trigger();
    QCOMPARE(shown, company);
    QCOMPARE(savedBefore, QStringLiteral("Kurz"));
    // The OK of the company's editor must not remain as the result, since the person's editor is
    // still open.
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // The person's editor has read its row again after the company's editor closed, and it is
    // ready for input once more.
    QCOMPARE(form.EditFIRNAM->text(), QStringLiteral("Neu AG"));
    QVERIFY(form.T_AD00001->Editing());
}

void TestAddressEdit::deletedParentAddressIsNotMadeAgain()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    const int person = InsertNewAddressRow(m_db->Transaction(), 1, company, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(person, -1, false));
    // Deleted after the person was loaded, so the action is still enabled and the missing company
    // is noticed only when it is used.
    IBSQL::Exec(m_db->Transaction(), QStringLiteral("delete from T_AD00001 where MANDAT = 1 and ADRNUM = :A"),
                {{QStringLiteral("A"), company}});
    m_db->Transaction()->CommitRetaining();
    const auto count = [this] {
        return IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select count(*) from T_AD00001")).toInt();
    };
    const int before = count();

    // An editor that opens all the same is closed again, so that the test
    // can tell.
    bool editorOpened = false;
    // In the expected course the active window is the message box, the cast gives null and the
    // timer does nothing.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<TAD_AddressEdit_Form*>(QApplication::activeModalWidget())) {
            editorOpened = true;
            editor->ButtonOK->click();
        }
    });
    KcTest::BoxAnswerer boxes;
    form.ActionParent->trigger();
    QVERIFY(!editorOpened);
    // LoadADRNUM makes a new address for an unknown number, so the command has to notice the
    // deleted company beforehand and say so.
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Adresse existiert nicht mehr.")});
    // An unchanged count shows that no address was made in place of the deleted company.
    QCOMPARE(count(), before);
    QCOMPARE(form.T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), person);
}

void TestAddressEdit::pendingItemsSaveFirstAndSaySo()
{
    // Set before the editor is loaded, because the state of the menu entries is checked right
    // after loading.
    UserMODFAK = true;
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, true));
    QVERIFY(!form.ActionContacts->isEnabled());
    QVERIFY(form.PopupItem(QStringLiteral("Angebote und Rechnungen"))->isEnabled());
    QVERIFY(!form.PopupItem(QStringLiteral("Projekte"))->isEnabled());
    QVERIFY(!form.PopupItem(QStringLiteral("Neues Dokument"))->isEnabled());
    QVERIFY(!form.PopupItem(QString::fromUtf8("Adresse in Kampagne einfügen"))->isEnabled());
    QVERIFY(ShowActive(form));
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Vorher"));
    // "Historie" saves the address first, then opens the history of it.
    QVariant savedName;
    int shown = -1;
    // Takes the place of the history window and notes what is stored at the moment it is called. A
    // value read after the trigger could not show that saving came first.
    ShowAddressHistoryWindow = [&](QWidget*, const QString&, int iADRNUM) {
        savedName = Committed(adrnum, QStringLiteral("NACNAM"));
        shown = iADRNUM;
    };
    form.PopupItem(QStringLiteral("Historie"))->trigger();
    // The handler refers to local variables of this test, so it is removed before they go out of
    // scope.
    ShowAddressHistoryWindow = nullptr;
    QCOMPARE(shown, adrnum);
    QCOMPARE(savedName.toString(), QStringLiteral("Vorher"));
}

void TestAddressEdit::attributeCommandEditsTheValuesShownOnTheAttributeTab()
{
    KcTest::AttributeModules modules;
    IBTransaction* tr = m_db->Transaction();
    // Two attributes are defined for addresses, and just the decimal one receives a value below;
    // the text one serves to show that empty attributes are left out of the list.
    Attributes::AddAttributeField(tr, 1, QStringLiteral("ADR"), QStringLiteral("Decimal"), QStringLiteral("Umsatz"), QString());
    Attributes::AddAttributeField(tr, 1, QStringLiteral("ADR"), QStringLiteral("Text"), QStringLiteral("Notiz"), QString());
    KcTest::ExecCommitted(tr, QStringLiteral("insert into T_AT00003 (MANDAT, REFTYP, FORNUM, FORTXT, ISACTI) "
                                             "values (1, 'ADR', 1, 'Karte', 'T')"));
    // The form holds one input, bound to DC_001, the column read back at the end. The text
    // attribute is not placed on it.
    Attributes::WriteLayoutRows(tr, 1, QStringLiteral("ADR"), 1,
                                {Attributes::TLayoutRow{QStringLiteral("Text"), QStringLiteral("DC_001"), QString(), 10,
                                                        10, 20, 100}});
    const int adrnum = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"));
    {
        TAD_AddressEdit_Form form;
        QVERIFY(form.LoadADRNUM(adrnum, -1, false));
        // The address has no attribute values yet, so the list on the tab starts empty and a later
        // entry must come from the dialog.
        QVERIFY(form.dxMemAttribute->IsEmpty());
        // Prepared before the command is triggered, because the attribute dialog is modal and
        // blocks until its OK is clicked.
        KcTest::OnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_AttributeEdit_Form*>(w);
            QVERIFY(dialog);
            // The value is entered with a decimal comma, as a user types it. The list shows it
            // again as "12,5", while the database holds the number 12.5.
            dialog->PageControl->widget(0)->findChild<TAttributeObject*>()->SetValueByUser(QStringLiteral("12,5"));
            dialog->BitBtnOK->click();
        });
        form.PopupItem(QStringLiteral("Attribute"))->trigger();
        // Only the field with a value is listed.
        QCOMPARE(form.dxMemAttribute->RecordCount(), 1);
        form.dxMemAttribute->First();
        QCOMPARE(form.dxMemAttribute->FieldByName(QStringLiteral("Caption"))->AsString(), QStringLiteral("Umsatz"));
        QCOMPARE(form.dxMemAttribute->FieldByName(QStringLiteral("Value"))->AsString(), QStringLiteral("12,5"));
        form.ButtonOK->click();
    }
    IBTransaction other;
    other.SetDefaultDatabase(m_other.get());
    // Read through the second connection, so the value has been committed and is not just shown in
    // the list.
    QCOMPARE(IBSQL::SelectValue(&other, QStringLiteral("select DC_001 from T_AT00001 where MANDAT = 1 and ADRNUM = :A"),
                                {{QStringLiteral("A"), adrnum}})
                 .toDouble(),
             12.5);
}

// Control characters of a text pasted into "Firma" (a TAB, a bell, an
// escape, U+0001) are not stored; the export made blanks of them.
void TestAddressEdit::pastedControlCharactersAreNotStored()
{
    // This affects the whole process and is not undone at the end of the test, so tests that run
    // after it would work under these conventions too.
    InstallEditingConventions(); // as the program's application does
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(ShowActive(form));
    form.EditFIRNAM->setFocus();
    // Four control characters stand in the text: one between "Muster" and "Bau", three before the
    // blank. They are dropped without a replacement and the ordinary blank stays, which gives
    // "MusterBau GmbH".
    QApplication::clipboard()->setText(QString::fromUtf16(u"Muster\tBau\u0007\u001b\u0001 GmbH"));
    QTest::keyClick(form.EditFIRNAM, Qt::Key_V, Qt::ControlModifier);
    // The characters are already gone in the edit, before anything is saved, so the user sees the
    // text that will be stored.
    QCOMPARE(form.EditFIRNAM->text(), QStringLiteral("MusterBau GmbH"));
    QTest::keyClick(&form, Qt::Key_F8);
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Committed(adrnum, QStringLiteral("FIRNAM")).toString(), QStringLiteral("MusterBau GmbH"));
}

// As the class is defined in this source file, its moc code is included below and must follow the
// definition.
KC_TEST_MAIN(TestAddressEdit)
#include "tst_addressedit.moc"

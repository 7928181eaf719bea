// The address editor as a window against a real database: a typed change
// reaches the database through the save-on-change hook and is seen from a
// second connection; a new address cancelled with "No" is gone; closing with
// OK writes the display choices; a company with persons cannot become a
// person.
#include "AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/AD_Address.h"
#include "addresses/AD_AddressEdit.h"
#include "core/Globals.h"
#include "core/IBConnector.h"
#include "core/Start.h"
#include "core/StartupHooks.h"
#include "core/Tenant.h"
#include "data/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/DBBinding.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers the next message box with the button and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    // The timer fires only once an event loop runs, so this is called before the action that opens
    // the box. That action then blocks in the box's own modal loop, and the lambda runs from
    // there. What text points to must still exist at that moment.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // With no message box active yet, the lambda queues another attempt for a later pass
            // of the event loop.
            AnswerNextBox(button, text);
            return;
        }
        // The text is read first, because the click ends the box and lets the blocked caller go
        // on.
        if (text)
            *text = box->text();
        // The box must offer this button: QMessageBox::button() returns null for one it does not
        // have.
        box->button(button)->click();
    });
}

} // namespace

// init() and cleanup() run around each test function and each data row, so every case starts with
// its own fixture. Results are checked through Committed(), which reads over the second connection
// and therefore sees only what the editor has committed.
class TestAddressEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedChangeIsCommitted_data();
    void typedChangeIsCommitted();
    void newAddressCancelledWithNoIsDeleted();
    void okWritesTheDisplayChoices();
    void companyWithPersonsCannotBecomePerson();
    void assignedCompany_data();
    void assignedCompany();
    void deleteInCompanyEditClearsIt();
    void newPersonOfCompany();
    void captionNamesAnotherCreator();
    void newPersonOfPersonIsRefused();

private:
    // A value of the address, read through a second connection.
    QVariant Committed(int adrnum, const QString& column) const;
    // Made first and destroyed last, since its destructor unbinds the main connection that the
    // forms work with.
    std::unique_ptr<KcTest::AddressDb> m_db;
    // A separate connection to the same database; uncommitted changes of the main connection stay
    // invisible to it.
    std::unique_ptr<IBDatabase> m_other;
    std::unique_ptr<TStart_Form> m_start;
};

void TestAddressEdit::init()
{
    ResetHooks();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_start = std::make_unique<TStart_Form>();
    // The global only borrows the form; m_start owns it, and cleanup() sets the pointer back to
    // null.
    Start_Form = m_start.get();
    m_start->InstallMessageHook();
    m_other = m_db->Connect();
}

void TestAddressEdit::cleanup()
{
    // The reverse of the order in init(): the start form goes while the main connection is still
    // bound, and the second connection closes before the database object does.
    m_start.reset();
    Start_Form = nullptr;
    m_other.reset();
    m_db.reset();
}

QVariant TestAddressEdit::Committed(int adrnum, const QString& column) const
{
    // Each read gets a new transaction, so a repeated call is not held to the view of the data
    // that an earlier one had.
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    // A column name cannot be a statement parameter, so it is joined into the text and must be a
    // plain column name; the address number is bound. Tenant 1 is the one that AddressDb opens.
    return IBSQL::SelectValue(&tr, QStringLiteral("select ") + column
                                       + QStringLiteral(" from T_AD00001 where MANDAT = 1 and ADRNUM = :A"),
                              {{QStringLiteral("A"), adrnum}});
}

void TestAddressEdit::typedChangeIsCommitted_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Meier");
    // An apostrophe would end a quoted SQL literal early, so this row fails if the typed text is
    // pasted into a statement unescaped.
    QTest::newRow("apostrophe") << QStringLiteral("O'Neill");
}

void TestAddressEdit::typedChangeIsCommitted()
{
    QFETCH(QString, text);
    // The arguments are tenant 1 and parent -1, which stands for an address that belongs to no
    // company.
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QVERIFY(!form.ButtonCancel->isVisible());
    form.show();
    form.activateWindow();
    // Qt moves the keyboard focus only within the active window; without this wait the focus
    // change below might not take place.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNACNAM"));
    QVERIFY(name);
    name->setFocus();
    // Selecting everything makes the typed text replace the old content instead of being inserted
    // into it.
    name->selectAll();
    QTest::keyClicks(name, text);
    // Leaving the name field is the only step after typing. OK is not clicked, so the change has
    // to be saved by the change itself.
    form.findChild<QLineEdit*>(QStringLiteral("EditVORNAM"))->setFocus();
    // Polls while events are processed, because the commit need not have happened by the time
    // setFocus() returns.
    QTRY_COMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), text);
}

void TestAddressEdit::newAddressCancelledWithNoIsDeleted()
{
    TAD_AddressEdit_Form form;
    // An ADRNUM of -1 asks for a new address. The number it was given is then read from the form's
    // dataset, and the text "Neu" ends up in NACNAM.
    QVERIFY(form.LoadADRNUM(-1, -1, false, QStringLiteral("Neu"), QString(), QString()));
    const int adrnum = form.T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    // committed the moment the dialog opens
    QCOMPARE(Committed(adrnum, QStringLiteral("NACNAM")).toString(), QStringLiteral("Neu"));
    form.show();
    QVERIFY(!form.ButtonCancel->isHidden());

    QString question;
    // Queued before the click, because click() does not return until the question has been
    // answered.
    AnswerNextBox(QMessageBox::No, &question);
    form.ButtonCancel->click();
    QCOMPARE(question, QStringLiteral("Adresse speichern?"));
    // Either an invalid or a null value counts as the row being gone.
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
    // The click above has opened the popup. It is closed here, and the choice is made by
    // triggering its action directly.
    form.FonPopup->hide();
    // The actions count from 0, so index 9 is the tenth entry, which stands for column TEL_10.
    form.FonPopup->actions().at(9)->trigger();
    // The edit keeps the name of its line, 03, while its binding moves to the chosen column. The
    // label text changes along with it.
    QCOMPARE(TDBBinding::Of(form.findChild<QLineEdit*>(QStringLiteral("EditTEL_03")))->DataField(),
             QStringLiteral("TEL_10"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabelTEL_03"))->text(), QStringLiteral("Privat Mobil (2)"));

    form.ButtonOK->click();
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Committed(adrnum, QStringLiteral("TLY_03")).toInt(), 10);
}

void TestAddressEdit::companyWithPersonsCannotBecomePerson()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // Passing the company's number as parent makes this second address one of its persons, which
    // is what blocks the change below.
    InsertNewAddressRow(m_db->Transaction(), 1, company, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(company, -1, false));
    form.show();
    QString message;
    AnswerNextBox(QMessageBox::Ok, &message);
    form.BitBtnFIRNAM->click();
    QCOMPARE(message, QString::fromUtf8("Nicht möglich, Mitarbeiter zugeordnet."));
    // PARNUM is still -1, so the refused click has left the company an address without a parent.
    QCOMPARE(Committed(company, QStringLiteral("PARNUM")).toInt(), -1);
}

void TestAddressEdit::assignedCompany_data()
{
    // The flag decides both the answer given to the question and the city expected afterwards.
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
    // Makes the update visible to other connections but keeps the transaction open for the next
    // insert.
    m_db->Transaction()->CommitRetaining();
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    QString question;
    // The question is asked from inside AssignParentCompany(), so the answer has to be queued
    // before that call.
    AnswerNextBox(takeOver ? QMessageBox::Yes : QMessageBox::No, &question);
    form.AssignParentCompany(company, true);
    QCOMPARE(question, QString::fromUtf8("Kontaktdaten übernehmen?"));
    // The form is never shown in this test, so the changes are saved by a direct call and not by a
    // click on OK.
    QVERIFY(form.SaveAddress());
    QCOMPARE(Committed(adrnum, QStringLiteral("PARNUM")).toInt(), company);
    // The company's name is taken over with either answer; only contact data such as the city
    // depends on it.
    QCOMPARE(Committed(adrnum, QStringLiteral("FIRNAM")).toString(), QStringLiteral("O'Brien AG"));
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
    // Nothing is selected, yet the one key press has to clear the whole of "Alt GmbH" and not just
    // a single character.
    QTest::keyClick(form.EditFIRNAM, Qt::Key_Delete);
    QVERIFY(form.EditFIRNAM->text().isEmpty());
    form.ButtonOK->click();
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    // toString() turns null into an empty text, so the test accepts either form of a cleared
    // company name.
    QVERIFY(Committed(adrnum, QStringLiteral("FIRNAM")).toString().isEmpty());
}

void TestAddressEdit::newPersonOfCompany()
{
    const int company = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(company, -1, false));
    form.show();
    int person = -1;
    // Queued before the trigger, which opens a second editor modally and returns only after that
    // is closed. The lambda runs inside that editor's event loop.
    QTimer::singleShot(0, [&person] {
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        // The number is kept now, while the second editor still exists; person stays -1 if this
        // point is not reached.
        person = editor->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        // The company is given by the address the person was created from, so its field cannot be
        // edited here.
        QVERIFY(!editor->EditFIRNAM->isEnabled());
        editor->ButtonOK->click();
    });
    form.ActionNewPerson->trigger();
    QVERIFY(person > 0);
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(Committed(person, QStringLiteral("PARNUM")).toInt(), company);
}

void TestAddressEdit::captionNamesAnotherCreator()
{
    // the database records the connection's user (SYSDBA) as the creator
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // Only the user name the program goes by changes; the connection remains that of SYSDBA.
    // Creator and current user now differ, which is what adds the creator to the caption.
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
    // A disabled action ignores trigger(), so the handler is called directly to reach its own
    // check and message.
    form.NewPersonClick();
    QCOMPARE(message, QString::fromUtf8("Bei Mitarbeitern nicht möglich."));
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    // Counts the addresses that have the person as their parent; a refused request must leave
    // none.
    QCOMPARE(IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from T_AD00001 where PARNUM = :P"),
                                {{QStringLiteral("P"), person}})
                 .toInt(),
             0);
}

KC_TEST_MAIN(TestAddressEdit)
#include "tst_addressedit.moc"

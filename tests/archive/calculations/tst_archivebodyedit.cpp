// The calculation and text windows against a real database: a workbook with
// formulas and a rich text come back as they were stored (the workbook
// recalculated), a new record given up leaves nothing, a body that cannot
// be read is never written over, a body that cannot be stored keeps the
// window open, a template gives its keywords and body but not its title,
// and the program's archive service opens both windows.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "archive/ArchiveRegistration.h"
#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"
#include "archive/texts/TX_TextEdit.h"
#include "core/services/ArchiveService.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/richtext/RichText.h"
#include "toolkit/richtext/Global_TextEdit.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// Gives the window behind its base class, so that one test body serves both kinds. "KAL" is the
// only kind looked at; any other string gives the text window.
std::unique_ptr<TArchiveBodyEdit_Form> MakeEditor(const QString& iKind)
{
    if (iKind == QLatin1String("KAL"))
        return std::make_unique<TKA_CalculationEdit_Form>();
    return std::make_unique<TTX_TextEdit_Form>();
}

// The two windows name their loaders differently, so the call goes by the window's real type. The
// static cast is unchecked: an editor that is not a calculation window must be a
// TTX_TextEdit_Form. The number -1 makes a new record, filed under the given REFTYP and REFNUM;
// the defaults serve for opening one that exists.
bool Load(TArchiveBodyEdit_Form* iEditor, int iNumber, const QString& iREFTYP = QStringLiteral("ALL"), int iREFNUM = -1)
{
    if (auto* calculation = qobject_cast<TKA_CalculationEdit_Form*>(iEditor))
        return calculation->LoadKALNUM(iNumber, iREFTYP, iREFNUM);
    return static_cast<TTX_TextEdit_Form*>(iEditor)->LoadTEXNUM(iNumber, iREFTYP, iREFNUM);
}

// Goes through the global edit form at each call and keeps no pointer, so a test that opens
// several windows one after the other does not hold on to the book of one already gone. Call it
// only while a calculation window is loaded.
Sheet::TWorkbook* Book() { return Global_SpreadSheetEdit_Form->SpreadSheetBook->Book(); }

} // namespace

// Each test, and each row of a test with data, runs between its own init and cleanup, so fixed
// numbers such as 7 and 8 cannot meet records of another test.
class TestArchiveBodyEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workbookComesBackRecalculated();
    void richTextComesBackEqual();
    void newAndNoLeavesNothing_data();
    void newAndNoLeavesNothing();
    void unreadableBodyIsNeverWritten_data();
    void unreadableBodyIsNeverWritten();
    void failedStoreKeepsTheWindowOpen_data();
    void failedStoreKeepsTheWindowOpen();
    void templateGivesKeywordsAndBody_data();
    void templateGivesKeywordsAndBody();
    void archiveServiceOpensTheEditors();

private:
    // One string for each row, the columns joined by '|': a record of project 3 that is no
    // template reads "PRJ|3|F".
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Declared before the module, so that the database would also outlive it if the members were
    // destroyed without cleanup.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TGlobal_SpreadSheet_Form> m_module;
};

void TestArchiveBodyEdit::init()
{
    // This slot hides the one of the base class, which would not run without the explicit call.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_module = std::make_unique<TGlobal_SpreadSheet_Form>();
    // The global only borrows the module; m_module owns it. It is set before InitFormula and
    // before a test makes a window.
    Global_SpreadSheet_Form = m_module.get();
    m_module->InitFormula();
    // A piece of a where clause, hence the leading "and". It lets through records that are not
    // confidential and those the current user created; the template test relies on it to hide the
    // record of KCANDERS.
    ConfidentialFilter = QStringLiteral("and ((VERTRA = 'F') or (CREUSR = user))");
}

void TestArchiveBodyEdit::cleanup()
{
    ConfidentialFilter.clear();
    // The global lets go of the module before the module is destroyed, and the database goes last.
    Global_SpreadSheet_Form = nullptr;
    m_module.reset();
    m_db.reset();
}

// 2 and 3 times it; reopened after the 2 became 5 outside the window's
// recalculation, the formula's cell reads 15.
void TestArchiveBodyEdit::workbookComesBackRecalculated()
{
    int kalnum = -1;
    {
        // The block destroys the window before the next one opens, so what is read later comes
        // from the database and not from a book still in memory.
        TKA_CalculationEdit_Form form;
        QVERIFY(form.LoadKALNUM(-1, "PRJ", 4));
        kalnum = form.ActiveNumber();
        // Sheet, row and column count from zero: 0, 0, 0 is the cell that the formula calls A1.
        QVERIFY(Book()->SetCellText(0, 0, 0, "2"));
        QVERIFY(Book()->SetCellText(0, 1, 0, "=A1*3"));
        QCOMPARE(Book()->DisplayText(0, 1, 0), QString("6"));
        form.BitBtnOK->click();
        QCOMPARE(form.Result(), int(DialogResult::OK));
    }
    QCOMPARE(Committed(QString("select count(*) from T_KA00002 where KALNUM = %1").arg(kalnum)), QStringList{"1"});
    {
        TKA_CalculationEdit_Form form;
        QVERIFY(form.LoadKALNUM(kalnum));
        QCOMPARE(form.windowTitle(), QString("Kalkulation ändern - Angelegt von SYSDBA"));
        // The cell must come back as a formula; had only its result 6 been stored, nothing could
        // be recalculated below.
        QCOMPARE(Book()->CellText(0, 1, 0), QString("=A1*3"));
        // With recalculation left on, the 15 would already be in the stored workbook, and the last
        // check would say nothing about what loading does.
        Book()->SetAutoRecalc(false);
        QVERIFY(Book()->SetCellText(0, 0, 0, "5"));
        form.BitBtnOK->click();
    }
    TKA_CalculationEdit_Form form;
    QVERIFY(form.LoadKALNUM(kalnum));
    QCOMPARE(Book()->DisplayText(0, 1, 0), QString("15"));
    form.close();
}

// Umlauts, bold, a list and a table, stored as RTF and read back.
void TestArchiveBodyEdit::richTextComesBackEqual()
{
    int texnum = -1;
    {
        TTX_TextEdit_Form form;
        QVERIFY(form.LoadTEXNUM(-1, "KAM", 2));
        texnum = form.ActiveNumber();
        Global_TextEdit_Form->EditRichEdit->setHtml(
            "<p>Grüße aus Köln <b>fett</b></p><ul><li>Äpfel</li><li>Öl</li></ul>"
            "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>Maß</td></tr></table>");
        form.BitBtnOK->click();
    }
    // value(0) gives an empty string when no row was stored, so the check that follows fails
    // instead of reading past the list.
    const QString stored = Committed(QString("select TEXFIL from T_TX00002 where TEXNUM = %1").arg(texnum)).value(0);
    QVERIFY(stored.startsWith("{\\rtf1"));
    QVERIFY(RtfComplete(stored));
    TTX_TextEdit_Form form;
    QVERIFY(form.LoadTEXNUM(texnum));
    QTextDocument* doc = Global_TextEdit_Form->EditRichEdit->document();
    // Only the start is compared, since the text of the table's cells follows the list.
    QVERIFY2(doc->toPlainText().startsWith("Grüße aus Köln fett\nÄpfel\nÖl"), qPrintable(doc->toPlainText()));
    QTextCursor find = doc->find("fett");
    QVERIFY(!find.isNull());
    QCOMPARE(find.charFormat().fontWeight(), int(QFont::Bold));
    // A list item that came back as a plain paragraph would have the same text but no list, which
    // the comparison of the text cannot tell.
    QVERIFY(doc->find("Äpfel").block().textList());
    QTextTable* table = doc->find("Maß").currentTable();
    // Null when the word stands outside a table; the checks below need the pointer.
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    // "Maß" is the last of the four cells, so it belongs in the second column, which is column 1.
    QCOMPARE(table->cellAt(doc->find("Maß")).column(), 1);
    form.close();
}

void TestArchiveBodyEdit::newAndNoLeavesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("question");
    QTest::newRow("calculation") << "KAL" << "Kalkulation speichern?";
    QTest::newRow("text") << "TEX" << "Text speichern?";
}

// Makes a new record, cancels and answers No, then counts the rows under its number in both the
// record's table and the body's.
void TestArchiveBodyEdit::newAndNoLeavesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, question);
    const QString table = kind == "KAL" ? "T_KA0000" : "T_TX0000";
    const QString record = table + "1";
    const QString key = kind == "KAL" ? "KALNUM" : "TEXNUM";
    auto form = MakeEditor(kind);
    QVERIFY(Load(form.get(), -1, "PRJ", 3));
    const int number = form->ActiveNumber();
    // The new record is committed as soon as the window is loaded, before anything is typed.
    // Giving it up therefore means deleting it, not merely leaving it unsaved.
    QCOMPARE(Committed(QString("select REFTYP, REFNUM, ISVORL from %1 where %2 = %3").arg(record, key).arg(number)),
             QStringList{"PRJ|3|F"});
    // Must be in place before the click, because the question is asked and answered within it.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    form->BitBtnCancel->click();
    QCOMPARE(boxes.Texts, QStringList{question});
    QCOMPARE(form->Result(), int(DialogResult::Cancelled));
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    for (const char* n : {"1", "2"})
        QCOMPARE(Committed(QString("select count(*) from %1 where %2 = %3").arg(table + n, key).arg(number)),
                 QStringList{"0"});
}

void TestArchiveBodyEdit::unreadableBodyIsNeverWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("reason"); // empty: not looked at
    // The workbook is stored as a stream, not as a file of the user's: the
    // reason names no file.
    QTest::newRow("workbook that is no workbook") << "KAL" << "PK-kein-zip"
                                                  << "Der gespeicherte Inhalt ist keine Arbeitsmappe.";
    // Begins as RTF should, but the outer brace is never closed: only "{\\b fett}" is complete.
    QTest::newRow("rich text cut off") << "TEX" << "{\\rtf1\\ansi {\\b fett} und mehr" << "";
}

// The window says why, shows the body read-only, and closing leaves the
// stored body as it was.
void TestArchiveBodyEdit::unreadableBodyIsNeverWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, body);
    QFETCH(QString, reason);
    const bool calc = kind == "KAL";
    const QString table = calc ? "T_KA0000" : "T_TX0000";
    const QString record = table + "1", body2 = table + "2";
    const QString key = calc ? "KALNUM" : "TEXNUM";
    const QString column = calc ? "KALFIL" : "TEXFIL";
    // Record and body are written by SQL, since the editor itself would not produce such a body.
    KcTest::ExecCommitted(m_db->Transaction(), QString("insert into %1 (MANDAT, %2) values (1, 7)").arg(record, key));
    KcTest::ExecCommitted(m_db->Transaction(),
                          QString("insert into %1 (MANDAT, %2, %3) values (1, 7, :B)").arg(body2, key, column),
                          {{"B", calc ? QVariant(body.toLatin1()) : QVariant(body)}});
    auto form = MakeEditor(kind);
    // Stands before the load, which is what brings up the message.
    KcTest::BoxAnswerer boxes;
    QVERIFY(Load(form.get(), 7));
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().contains("kann nicht gelesen werden"), qPrintable(boxes.Texts.first()));
    if (!reason.isEmpty())
        QVERIFY2(boxes.Texts.first().contains("(" + reason + ")"), qPrintable(boxes.Texts.first()));
    QVERIFY(form->BodyUnreadable());
    // Taking over a template would replace the body, so the import is closed as well.
    QVERIFY(!form->PopupImport->isEnabled());
    if (calc)
        QVERIFY(Global_SpreadSheetEdit_Form->iReadOnly);
    else
        QVERIFY(Global_TextEdit_Form->ReadOnly());
    // OK and not Cancel: this is the button that stores in the other tests, and here it must close
    // the window without touching the body.
    form->BitBtnOK->click();
    QCOMPARE(form->Result(), int(DialogResult::OK));
    QCOMPARE(Committed(QString("select %1 from %2 where %3 = 7").arg(column, body2, key)), QStringList{body});
}

void TestArchiveBodyEdit::failedStoreKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("calculation") << "KAL";
    QTest::newRow("text") << "TEX";
}

// The database refuses the body midway through closing: the window stays
// open with what was typed and says why; the stored body is untouched.
void TestArchiveBodyEdit::failedStoreKeepsTheWindowOpen()
{
    QFETCH(QString, kind);
    const bool calc = kind == "KAL";
    const QString table = calc ? "T_KA0000" : "T_TX0000";
    const QString record = table + "1", body2 = table + "2";
    const QString key = calc ? "KALNUM" : "TEXNUM";
    const QString column = calc ? "KALFIL" : "TEXFIL";
    KcTest::ExecCommitted(m_db->Transaction(), QString("insert into %1 (MANDAT, %2) values (1, 8)").arg(record, key));
    IBSQL::Exec(m_db->Transaction(), "create exception E_TEST 'Speicher voll'");
    // Record 8 has no body row yet, and the trigger refuses inserts and updates alike, so the
    // store fails whichever of them the window uses.
    IBSQL::Exec(m_db->Transaction(), QString("create trigger TR_TEST for %1 before update or insert as "
                                             "begin exception E_TEST; end")
                                         .arg(body2));
    // The commit puts the trigger into force for the window's store. The transaction is started
    // again because dropping the trigger further down runs in it.
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    auto form = MakeEditor(kind);
    QVERIFY(Load(form.get(), 8));
    // The window must really be shown, as the test tells open from closed by isVisible and
    // isHidden.
    form->show();
    if (calc)
        QVERIFY(Book()->SetCellText(0, 0, 0, "42"));
    else
        Global_TextEdit_Form->EditRichEdit->setPlainText("Entwurf");
    form->PageControl->setCurrentWidget(form->TabInfo);
    // The focus stays in the title: click() on the button does not move it. The title must
    // therefore be stored without the field having been left first.
    form->EditTitle->setFocus();
    QTest::keyClicks(form->EditTitle, "Neuer Titel");
    {
        // Lives only for the refused store; the second OK further down is expected to bring no
        // box.
        KcTest::BoxAnswerer boxes;
        form->BitBtnOK->click();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts.first().contains("Speicher voll"), qPrintable(boxes.Texts.first()));
    }
    QVERIFY(form->isVisible());
    if (calc)
        QCOMPARE(Book()->CellText(0, 0, 0), QString("42"));
    else
        QCOMPARE(Global_TextEdit_Form->EditRichEdit->toPlainText(), QString("Entwurf"));
    QCOMPARE(Committed(QString("select count(*) from %1 where %2 = 8").arg(body2, key)), QStringList{"0"});
    // Once the database takes it, the window closes and stores.
    IBSQL::Exec(m_db->Transaction(), "drop trigger TR_TEST");
    // Makes the drop take effect and keeps the transaction usable, where a plain Commit would need
    // a new start.
    m_db->Transaction()->CommitRetaining();
    form->BitBtnOK->click();
    QVERIFY(form->isHidden());
    QCOMPARE(Committed(QString("select %1 is not null from %2 where %3 = 8").arg(column, body2, key)),
             QStringList{"true"});
    // The title typed before the refused store is kept and goes in with the second one.
    QCOMPARE(Committed(QString("select %1 from %2 where %3 = 8").arg(calc ? "KALTXT" : "TEXTXT", record, key)),
             QStringList{"Neuer Titel"});
}

void TestArchiveBodyEdit::templateGivesKeywordsAndBody_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("calculation") << "KAL";
    QTest::newRow("text") << "TEX";
}

// Templates: 1 the record itself (a template too), 2 a template with
// keywords and a body, 3 a confidential template of another user, 4 no
// template. Only 2 is offered; it gives its keywords and body, the title
// stays.
void TestArchiveBodyEdit::templateGivesKeywordsAndBody()
{
    QFETCH(QString, kind);
    const bool calc = kind == "KAL";
    const QString table = calc ? "T_KA0000" : "T_TX0000";
    const QString record = table + "1", body2 = table + "2";
    const QString key = calc ? "KALNUM" : "TEXNUM";
    const QString title = calc ? "KALTXT" : "TEXTXT";
    IBTransaction* tr = m_db->Transaction();
    // Firebird keeps a USER_TRANSACTION variable for the running transaction only. It is set
    // before the inserts, which bring a CREUSR of their own, and is gone after the commit.
    IBSQL::SelectValue(tr, "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    // In the order of the columns: number, title, ISVORL, VERTRA, CREUSR, KEY_02. Record 3 is a
    // template like record 2, so only its confidentiality and its creator can keep it from being
    // offered.
    for (const char* row : {"1, 'Eigene', 'T', 'F', 'SYSDBA', null", "2, 'Vorlage', 'T', 'F', 'SYSDBA', 'Angebot'",
                            "3, 'Geheim', 'T', 'T', 'KCANDERS', null", "4, 'Keine', 'F', 'F', 'SYSDBA', null"})
        IBSQL::Exec(tr, QString("insert into %1 (MANDAT, %2, %3, ISVORL, VERTRA, CREUSR, KEY_02) values (1, %4)")
                            .arg(record, key, title, QLatin1String(row)));
    QByteArray templateBody;
    if (calc) {
        // A book apart from any window writes the template's body, so the bytes have the form in
        // which workbooks are stored.
        TcxSpreadSheetBook book;
        book.Book()->SetCellText(0, 0, 0, "Vorlagenwert");
        templateBody = book.SaveToStream();
    }
    IBSQL::Exec(tr, QString("insert into %1 (MANDAT, %2, %3) values (1, 2, :B)").arg(body2, key, calc ? "KALFIL" : "TEXFIL"),
                {{"B", calc ? QVariant(templateBody) : QVariant(QString("{\\rtf1\\ansi Vorlagenwert\\par}"))}});
    tr->Commit();
    tr->StartTransaction();

    auto form = MakeEditor(kind);
    QVERIFY(Load(form.get(), 1));
    QList<int> offered;
    const QString templateKey = key;
    // Takes the place of the user's choice: it notes the number of each template in the table it
    // is handed, then answers with number 2 as the one chosen.
    form->ChooseTemplate = [&offered, templateKey](QWidget*, IBTable* templates) {
        for (templates->First(); !templates->Eof(); templates->Next())
            offered << templates->FieldByName(templateKey)->AsInteger();
        return 2;
    };
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    form->ImportClick();
    QCOMPARE(offered, QList<int>{2});
    QCOMPARE(boxes.Texts, QStringList{calc ? "Aktuelle Kalkulation überschreiben?" : "Aktuellen Text überschreiben?"});
    // The array counts from zero, so EditKEY[1] shows KEY_02.
    QCOMPARE(form->EditKEY[1]->text(), QString("Angebot"));
    QCOMPARE(form->EditTitle->text(), QString("Eigene"));
    if (calc)
        QCOMPARE(Book()->CellText(0, 0, 0), QString("Vorlagenwert"));
    else
        QCOMPARE(Global_TextEdit_Form->EditRichEdit->toPlainText(), QString("Vorlagenwert"));
    form->BitBtnOK->click();
    QCOMPARE(Committed(QString("select %1, KEY_02 from %2 where %3 = 1").arg(title, record, key)),
             QStringList{"Eigene|Angebot"});
}

// The address history and the collections open both windows through the
// archive service that the program registers.
void TestArchiveBodyEdit::archiveServiceOpensTheEditors()
{
    RegisterArchiveSubsystem();
    QStringList captions;
    // Runs inside the event loop of the modal window, notes its title and closes it with OK. The
    // title is taken before the click, while the window is still open.
    const auto confirm = [&captions] {
        if (auto* form = qobject_cast<TArchiveBodyEdit_Form*>(QApplication::activeModalWidget())) {
            captions << form->windowTitle();
            form->BitBtnOK->click();
        }
    };
    // Queued before the call, because the call returns only when the window is closed. A single
    // shot serves one window, so it is set anew before each of the four.
    QTimer::singleShot(0, confirm);
    QCOMPARE(Services::Archive().NewCalculation(nullptr, "ADR", 1), int(DialogResult::OK));
    QTimer::singleShot(0, confirm);
    QCOMPARE(Services::Archive().NewText(nullptr, "ADR", 1), int(DialogResult::OK));
    QTimer::singleShot(0, confirm);
    // Number 1 is the calculation made just above, the first in this test's fresh database.
    QCOMPARE(Services::Archive().EditCalculation(nullptr, 1), int(DialogResult::OK));
    QTimer::singleShot(0, confirm);
    QCOMPARE(Services::Archive().EditText(nullptr, 1), int(DialogResult::OK));
    QCOMPARE(captions, (QStringList{"Neue Kalkulation", "Neuer Text", "Kalkulation ändern - Angelegt von SYSDBA",
                                    "Text ändern - Angelegt von SYSDBA"}));
    // "union all" keeps both rows although they are equal; a plain union would merge the two
    // "ADR1" into one. One row from each table also shows that editing added no record.
    QCOMPARE(Committed("select REFTYP || REFNUM from T_KA00001 union all select REFTYP || REFNUM from T_TX00001"),
             (QStringList{"ADR1", "ADR1"}));
}

KC_TEST_MAIN(TestArchiveBodyEdit)
#include "tst_archivebodyedit.moc"

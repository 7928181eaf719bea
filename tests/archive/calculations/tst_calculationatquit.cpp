// A quit signal while the calculation window is open over the working
// window: nobody answers the window's question, and what the user typed
// stays (a new calculation he typed into is kept with its workbook, a cell
// still being typed included); a new one he did not touch is not kept.
#include "addresses/support/AddressTestSupport.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// Selects the old text first so that the typed keys replace it; without that, "Alt" would be added
// to whatever title the form had loaded. Key clicks also count as user edits in Qt (textEdited is
// emitted), which setText would not.
void Type(QLineEdit* iEdit, const QString& iText)
{
    iEdit->selectAll();
    QTest::keyClicks(iEdit, iText);
}

} // namespace

// One data-driven test: optionally store a workbook, open the editor over the working window,
// type, let SIGTERM arrive, then load what the database holds through a fresh form. The expected
// state comes from the data row alone.
class TestCalculationAtQuit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void whatWasTypedStays_data();
    void whatWasTypedStays();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TGlobal_SpreadSheet_Form> m_module;
};

void TestCalculationAtQuit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_module = std::make_unique<TGlobal_SpreadSheet_Form>();
    // The global only borrows the object; m_module owns it, so cleanup has to clear the pointer
    // before the module is freed.
    Global_SpreadSheet_Form = m_module.get();
    m_module->InitFormula();
}

void TestCalculationAtQuit::cleanup()
{
    // Teardown runs against the order of init: pointer, module, database. The module is gone
    // before the database it was created over.
    Global_SpreadSheet_Form = nullptr;
    m_module.reset();
    m_db.reset();
}

void TestCalculationAtQuit::whatWasTypedStays_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("title");    // typed on "Info"; empty: none
    QTest::addColumn<QString>("cell");     // typed into A1; empty: none
    QTest::addColumn<bool>("stillTyping"); // the cell's text not yet committed
    QTest::addColumn<QString>("stored");   // "title|A1" afterwards; empty: no calculation
    QTest::newRow("new, title and cell typed") << false << "Budget Umbau" << "4711" << false << "Budget Umbau|4711";
    QTest::newRow("new, only a cell typed") << false << "" << "4711" << false << "Neue Kalkulation|4711";
    QTest::newRow("new, cell still being typed") << false << "" << "4711" << true << "Neue Kalkulation|4711";
    // An empty "stored" expects no row at all, neither in T_KA00001 nor in T_KA00002.
    QTest::newRow("new, nothing typed") << false << "" << "" << false << "";
    QTest::newRow("changed workbook") << true << "" << "4711" << false << "Alt|4711";
    QTest::newRow("changed workbook, cell still being typed") << true << "" << "4711" << true << "Alt|4711";
}

void TestCalculationAtQuit::whatWasTypedStays()
{
    QFETCH(bool, existing);
    QFETCH(QString, title);
    QFETCH(QString, cell);
    QFETCH(bool, stillTyping);
    QFETCH(QString, stored);
    // -1 asks for a new calculation, both in LoadKALNUM and in ShowCalculationEditor.
    int kalnum = -1;
    // Stores a workbook titled "Alt" with "1" in A1. The later "Alt|4711" then shows that the cell
    // was replaced while the title stayed. The form lives in this block, so it is destroyed before
    // the editor under test opens.
    if (existing) {
        TKA_CalculationEdit_Form form;
        QVERIFY(form.LoadKALNUM(-1));
        kalnum = form.ActiveNumber();
        Type(form.EditTitle, "Alt");
        QVERIFY(Global_SpreadSheetEdit_Form->SpreadSheetBook->Book()->SetCellText(0, 0, 0, "1"));
        form.BitBtnOK->click();
        QCOMPARE(form.Result(), int(DialogResult::OK));
    }

    // Stays false if the second callback does not get hold of the editor, so a row in which
    // nothing could be typed fails instead of passing.
    bool typed = false;
    KcTest::QuitWhileModal quit;
    const int result = quit.Run(
        [&](QWidget* working) { ShowCalculationEditor(working, kalnum, QStringLiteral("ALL"), -1); },
        [&](QWidget* editor) {
            auto* form = qobject_cast<TKA_CalculationEdit_Form*>(editor);
            if (!form)
                return;
            if (!title.isEmpty())
                Type(form->EditTitle, title);
            TGlobal_SpreadSheetEdit_Form* sheet = Global_SpreadSheetEdit_Form;
            typed = true;
            if (cell.isEmpty())
                return;
            // The text goes to the edit line, not to a named cell, so A1 has to be selected before
            // edit mode starts.
            sheet->SpreadSheetBook->SetSelection(0, 0, 0, 0);
            sheet->SetEditMode(true, false);
            sheet->EditValue->setText(cell);
            // With stillTyping the edit mode is left open: "4711" then stands only in EditValue
            // when the signal arrives. Otherwise the result of leaving edit mode decides whether
            // the typing counts.
            if (!stillTyping)
                typed = sheet->SetEditMode(false, true, false);
        },
        SIGTERM);
    QCOMPARE(result, 0);
    QVERIFY(typed);
    QVERIFY(QuitRequested);
    QVERIFY(!quit.Modal());
    QVERIFY(!quit.Form()->isVisible());

    const QStringList rows = KcTest::CommittedRows(*m_db, "select KALNUM from T_KA00001");
    if (stored.isEmpty()) {
        QCOMPARE(rows, QStringList());
        QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_KA00002"), QStringList{"0"});
        return;
    }
    // Exactly one row, also for a changed workbook: it was saved under its own number and not as a
    // second calculation.
    QCOMPARE(rows.size(), 1);
    TKA_CalculationEdit_Form form;
    QVERIFY(form.LoadKALNUM(rows.first().toInt()));
    QCOMPARE(form.EditTitle->text() + "|" + Global_SpreadSheetEdit_Form->SpreadSheetBook->Book()->CellText(0, 0, 0),
             stored);
}

KC_TEST_MAIN(TestCalculationAtQuit)
#include "tst_calculationatquit.moc"

// Product lines and templates of a project against a real database: the
// picker's search over the active products and its counts, the line values
// the database derives with their deviation, and templates saved (a name
// in other case overwrites, keeping the stored name; missing rights on any
// template table refuse) and loaded with the dates moved by the shift.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/products/PJ_ProductAdd.h"
#include "projects/products/PJ_Products.h"
#include "projects/products/PJ_ProjectProductEdit.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/templates/PJ_ProjectVariant.h"
#include "projects/templates/PJ_Variants.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

using namespace kc::projects;

// Each test starts with tenant 1 and two empty projects, adds the products, lines or operations it
// needs by SQL, and then drives a form or one of the free functions. The outcome is compared with
// the message boxes, the fields of the form and the rows read back from the database. Project 7 is
// the one that is filled and saved as a template; project 8 is the target a template is loaded
// into. The functions ending in _data supply the cases of the test with the same name.
class TestProjectProducts : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    // Works on the database and transaction of m_db, hence created after it and released first.
    std::unique_ptr<KcData::DataModules> m_modules;

    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // Gives one string per row with the columns joined by "|", such as "4|Standard". The order is
    // fixed only where the statement has an "order by".
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Every product has the same prices, 60 in EINNET and 100 in VERNET, and the tax key 1 with 19
    // percent. The amounts expected in the tests follow from these numbers.
    void Product(int number, const QString& text, const QString& code, bool active = true)
    {
        // Matching on tenant and tax key makes the second call in a test update the row instead of
        // inserting a duplicate.
        Exec(QStringLiteral("update or insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 1, 19) "
                            "matching (MANDAT, MWSTEU)"));
        // The number fills %1 first; the call with three arguments then replaces %2 to %4 in one
        // pass, so a percent sign in a text is not taken for a placeholder.
        Exec(QStringLiteral("insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, ZUONUM, ISACTI, EINNET, VERNET, MWSTEU) "
                            "values (1, %1, '%2', '%3', '%4', 60, 100, 1)")
                 .arg(number)
                 .arg(text, code, active ? QStringLiteral("T") : QStringLiteral("F")));
    }

private slots:
    void init()
    {
        TestBase::init();
        // The expected texts have a decimal comma, such as "25,0", and lineValues formats with the
        // default locale, so the result must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::TestDatabase>();
        m_modules = std::make_unique<KcData::DataModules>(m_db->Database(), m_db->Transaction());
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')"));
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 8, 'Neubau', 'T')"));
    }
    void cleanup()
    {
        m_modules.reset();
        m_db.reset();
    }

    // Five selected products of which two are in the project add three and
    // say so on two lines; three new ones add without a word.
    void pickerCounts_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QString>("message");
        // Products 2 and 4 are already lines of the project: 5 selected less 2 present gives 3
        // inserted.
        QTest::newRow("two of five present")
            << QList<int>{2, 4} << QStringLiteral("3 Produkt(e) eingefügt.\r\n2 Produkt(e) bereits vorhanden.");
        // Nothing is present, so all five products are inserted; the empty message stands for no
        // box at all.
        QTest::newRow("all new") << QList<int>{} << QString();
    }
    void pickerCounts()
    {
        QFETCH(QList<int>, present);
        QFETCH(QString, message);
        for (int i = 1; i <= 5; ++i)
            Product(i, QStringLiteral("Artikel %1").arg(i), QStringLiteral("A-%1").arg(i));
        for (int number : present)
            Exec(QStringLiteral("insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM) values (1, 7, %1)").arg(number));
        KcTest::BoxAnswerer boxes;
        TPJ_ProductAdd_Form picker;
        picker.LoadPRJNUM(7);
        // Products already in the project stay in the picker's list, so it shows 5 in both cases
        // and they can be selected again.
        QCOMPARE(picker.T_AR00001->RecordCount(), 5);
        picker.Grid1View->selectAll();
        picker.InsertProducts();
        // An empty message has to become an empty list; a list holding an empty string would
        // expect one box without text.
        QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList{} : QStringList{message});
        // Both cases end with five lines, 2 + 3 or 0 + 5, so a present product is neither doubled
        // nor lost.
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00040 where PRJNUM = 7")), QStringList{"5"});
    }

    // The search matches the text or the number anywhere, in any case;
    // inactive products never show.
    void pickerSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        // Four products are inserted, of which number 4 is inactive.
        QTest::newRow("no text: the active ones") << QString() << 3;
        // "Toner" is in the text of products 1, 2 and 4; the inactive 4 drops out, which leaves 2.
        QTest::newRow("in the text, other case") << QStringLiteral("TONER") << 2;
        // Found in ZUONUM, where product 3 has "X-9"; its text "Papier" does not match.
        QTest::newRow("in the number") << QStringLiteral("x-9") << 1;
        // Only product 4 has "alt" in its text, so a search that forgot the active flag would find
        // 1.
        QTest::newRow("an inactive one's text") << QStringLiteral("alt") << 0;
    }
    void pickerSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        Product(1, QStringLiteral("Toner schwarz"), QStringLiteral("T-1"));
        Product(2, QStringLiteral("Toner rot"), QStringLiteral("T-2"));
        Product(3, QStringLiteral("Papier"), QStringLiteral("X-9"));
        Product(4, QStringLiteral("Toner alt"), QStringLiteral("T-0"), false);
        TPJ_ProductAdd_Form picker;
        picker.LoadPRJNUM(7);
        picker.EditNameFilter->setText(text);
        picker.Search();
        QCOMPARE(picker.T_AR00001->RecordCount(), found);
    }

    // A new line takes the catalogue's values; the database derives the
    // amounts; plan 4 and actual 5 show a deviation of 1 and 25 %; the
    // project sums its lines.
    void lineValues()
    {
        Product(1, QStringLiteral("Toner"), QStringLiteral("T-1"));
        QCOMPARE(AddProjectProducts(m_db->Transaction(), 1, 7, {1}).Added, 1);
        // The quantities are written by SQL, past every form, so the amounts read next can only
        // come from the database itself.
        Exec(QStringLiteral("update T_PJ00040 set PLN_MENGEN = 4, IST_MENGEN = 5 where PRJNUM = 7"));
        // For one unit 100 - 60 = 40, 19 percent of 100 = 19 and 100 + 19 = 119. The quantities
        // then give 4 * 100 = 400, 5 * 100 = 500 and 5 * 119 = 595.
        QCOMPARE(Rows(QStringLiteral("select ARTTXT, DECKBE, MWSBET, VERBRT, PLN_VERNET, IST_VERNET, IST_VERBRT "
                                     "from T_PJ00040 where PRJNUM = 7")),
                 QStringList{QStringLiteral("Toner|40|19|119|400|500|595")});
        // The project has this one line, so its sums are 4 * 60 = 240, 5 * 60 = 300 and the 400
        // and 500 of the line.
        QCOMPARE(Rows(QStringLiteral("select PLN_EINNET, IST_EINNET, PLN_VERNET, IST_VERNET from T_PJ00001 "
                                     "where PRJNUM = 7")),
                 QStringList{QStringLiteral("240|300|400|500")});
        TPJ_ProjectProductEdit_Form editor;
        QVERIFY(editor.LoadARTNUM(7, 1));
        // The first measure compares the quantities: 5 - 4 = 1, and below 1 / 4 = 25 percent of
        // the plan.
        QCOMPARE(editor.Measures[0].Labels[2]->text(), QStringLiteral("1,00"));
        QCOMPARE(editor.Measures[0].Bar->Percent().Text(1, QLocale()), QStringLiteral("25,0"));
        // A typed price is stored and the amounts follow.
        editor.show();
        editor.EditVERNET->setText(QStringLiteral("110"));
        // Must follow setText, which resets the modified flag. Together with the signal emitted by
        // hand this stands for a user who types and leaves the field; setText alone emits no
        // editingFinished.
        editor.EditVERNET->setModified(true);
        emit editor.EditVERNET->editingFinished();
        // The actual quantity is still 5, so 5 * 110 = 550.
        QCOMPARE(Rows(QStringLiteral("select VERNET, IST_VERNET from T_PJ00040 where PRJNUM = 7")),
                 QStringList{QStringLiteral("110|550")});
        // The open editor shows the new amount without being loaded again.
        QCOMPARE(editor.Measures[2].Labels[1]->text(), QStringLiteral("550,00"));
    }

    // A user who may only read the lines finds nothing to type into.
    void lineEditorForAReader()
    {
        // Product and line are created before the change of user, as KC_READER is only granted
        // select.
        Product(1, QStringLiteral("Toner"), QStringLiteral("T-1"));
        QCOMPARE(AddProjectProducts(m_db->Transaction(), 1, 7, {1}).Added, 1);
        for (const char* table : {"T_PJ00040", "T_PJ00001", "T_AR00001"})
            Exec(QStringLiteral("grant select on %1 to KC_READER").arg(QLatin1String(table)));
        // Stays in force until the end of the test; the editor is declared after it and is
        // therefore destroyed first.
        const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
        TPJ_ProjectProductEdit_Form editor;
        // Loading has to succeed with read rights alone; otherwise an empty list of changeable
        // fields would prove nothing.
        QVERIFY(editor.LoadARTNUM(7, 1));
        editor.show();
        QCOMPARE(KcTest::ChangeableFields(&editor), QStringList());
        editor.close();
    }

    // The shift from the template's latest operation due date (15 March
    // 2024) to the project date; without a due date always 0 and "--".
    void offset_data()
    {
        // "due" is an SQL date or empty for null, "project" the text typed into the dialog,
        // "shown" the template's date as the dialog displays it.
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("shown");
        QTest::newRow("five days later") << "2024-03-15" << "20.03.24" << 5 << "15.03.24";
        QTest::newRow("five days earlier") << "2024-03-15" << "10.03.24" << -5 << "15.03.24";
        QTest::newRow("the same day") << "2024-03-15" << "15.03.24" << 0 << "15.03.24";
        // A text that is no date gives the shift 0 but leaves the template's own date on display.
        QTest::newRow("not a date") << "2024-03-15" << "32.03.24" << 0 << "15.03.24";
        QTest::newRow("no due date") << "" << "20.03.24" << 0 << "--";
    }
    void offset()
    {
        QFETCH(QString, due);
        QFETCH(QString, project);
        QFETCH(int, offset);
        QFETCH(QString, shown);
        // An empty due date is written as null without quotes; any other is put in quotes as a
        // literal.
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
                            "values (1, 70, 7, 1, 'Planung', -1, 1, %1)")
                 .arg(due.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + due + QLatin1Char('\'')));
        // Saves project 7 as template 1, which takes the due date along; the dialog reads it from
        // there for project 8.
        SaveVariant(m_db->Transaction(), 1, 7, 1, QStringLiteral("Standard"));
        TPJ_ProjectVariantOffset_Form dialog;
        dialog.LoadPRJVAR(8, 1);
        dialog.show();
        // No signal is emitted by hand here: setting the text must be enough to work out the
        // shift, for example 20 March - 15 March = 5.
        dialog.EditERLDAT->setText(project);
        QCOMPARE(dialog.EditVARDAT->text(), shown);
        QCOMPARE(dialog.iOFFSET, offset);
        QCOMPARE(dialog.EditOFFSET->text(), QString::number(offset));
    }

    // Saving under an existing name in other case asks, overwrites that
    // template and keeps its name; loading it into another project moves
    // the dates and brings the members and product lines.
    void saveAndLoad()
    {
        Product(1, QStringLiteral("Toner"), QStringLiteral("T-1"));
        // The order of the entries by REFSOR is Planung, Entwurf, Bau. Entwurf (72) hangs below
        // Planung (70) through REFPAR, and Bau (71) names Planung as its predecessor in VORPIT, so
        // saving and loading must carry over both kinds of reference.
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
                            "values (1, 70, 7, 1, 'Planung', -1, 1, '2024-03-15')"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, "
                            "VORPIT) values (1, 71, 7, 2, 'Bau', -1, 3, '2024-04-01', 70)"));
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, "
                            "PLN_ZEISTD, ERLDAT) values (1, 72, 7, 3, 'Entwurf', 70, 2, 'BERT', 6, '2024-03-10')"));
        Exec(QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT) values (1, 7, 'BERT', 50)"));
        Exec(QStringLiteral("insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM, PLN_MENGEN) values (1, 7, 1, 3)"));
        // The template to be overwritten has the number 4 and no entries yet. A save that made a
        // new template would show up as a second row, one that replaced the name as another
        // spelling.
        Exec(QStringLiteral("insert into T_PJ00010 (MANDAT, PRJVAR, PRVTXT) values (1, 4, 'Standard')"));
        {
            // No answer is supplied; the three entries counted further down show that the question
            // was taken as a yes.
            KcTest::BoxAnswerer boxes;
            TPJ_ProjectVariant_Form w;
            w.LoadPRJNUM(7, true);
            QCOMPARE(w.BitBtnOK->text(), QStringLiteral("Speichern"));
            // Blanks around the name and its case must not matter when the existing template is
            // looked up.
            w.EditSaveAs->setText(QStringLiteral("  STANDARD "));
            w.SaveVariant();
            QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Vorlage bereits vorhanden, überschreiben?")});
        }
        QCOMPARE(Rows(QStringLiteral("select PRJVAR, PRVTXT from T_PJ00010")), QStringList{QStringLiteral("4|Standard")});
        // Both operations and the activity are now entries of template 4.
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00011 where PRJVAR = 4")), QStringList{"3"});

        // Loads template 4 into the empty project 8 and moves its dates by 5 days.
        LoadVariant(m_db->Transaction(), 1, 8, 4, 5);
        // Each date is 5 days later, also across the month: 15 to 20 March, 10 to 15 March, 1 to 6
        // April. The predecessor is read by its text, with "-" for none, so the expectation does
        // not depend on the numbers given out while loading.
        QCOMPARE(Rows(QStringLiteral("select A.REFTXT, A.ERLDAT, coalesce(P.REFTXT, '-'), A.ISERLE from T_PJ00003 A "
                                     "left join T_PJ00003 P on P.MANDAT = A.MANDAT and P.PITNUM = A.VORPIT "
                                     "where A.PRJNUM = 8 order by A.REFSOR")),
                 (QStringList{QStringLiteral("Planung|2024-03-20|-|F"), QStringLiteral("Entwurf|2024-03-15|-|F"),
                              QStringLiteral("Bau|2024-04-06|Planung|F")}));
        // The 6 hours were never written to the member row of project 7; they match the plan hours
        // of BERT's activity "Entwurf".
        QCOMPARE(Rows(QStringLiteral("select SYSUSR, STSINT, PLN_ZEISTD from T_PJ00020 where PRJNUM = 8")),
                 QStringList{QStringLiteral("BERT|50|6")});
        // The amount is derived again in the new project: 3 * 100 = 300.
        QCOMPARE(Rows(QStringLiteral("select ARTNUM, PLN_MENGEN, PLN_VERNET from T_PJ00040 where PRJNUM = 8")),
                 QStringList{QStringLiteral("1|3|300")});
    }

    // An empty name is refused with a message; a user who may not insert
    // into one of the four template tables saves nothing.
    void saveRefused_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // No table is missing here, so the test keeps its own user, and the name of blanks alone
        // must count as empty.
        QTest::newRow("empty name") << QString() << QStringLiteral("  ")
                                    << QStringLiteral("Keine Bezeichnung eingetragen.");
        // One case per table, named after it, so a failure tells which right was not checked.
        for (const char* table : {"T_PJ00010", "T_PJ00011", "T_PJ00012", "T_PJ00014"})
            QTest::newRow(table) << QString::fromLatin1(table) << QStringLiteral("Neu")
                                 << QStringLiteral("Sie haben keine Berechtigung.");
    }
    void saveRefused()
    {
        QFETCH(QString, missing);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Declared before the window so that it outlives it; it stays null when the case needs no
        // other user.
        std::unique_ptr<KcTest::ConnectedAs> user;
        if (!missing.isEmpty()) {
            // The planner gets all rights on three tables and only select on the missing one, so
            // that single gap must be enough for the refusal.
            for (const char* table : {"T_PJ00010", "T_PJ00011", "T_PJ00012", "T_PJ00014"})
                Exec(QStringLiteral("grant %1 on %2 to KC_PLANNER")
                         .arg(QLatin1String(table) == missing ? QStringLiteral("select") : QStringLiteral("all"),
                              QLatin1String(table)));
            user = std::make_unique<KcTest::ConnectedAs>(*m_db, QStringLiteral("KC_PLANNER"));
        }
        KcTest::BoxAnswerer boxes;
        TPJ_ProjectVariant_Form w;
        w.LoadPRJNUM(7, true);
        w.EditSaveAs->setText(name);
        w.SaveVariant();
        QCOMPARE(boxes.Texts, QStringList{message});
        // T_PJ00010 must stay empty even when the right is missing on one of the other three
        // tables, so no half-saved template remains.
        QCOMPARE(Rows(QStringLiteral("select count(*) from T_PJ00010")), QStringList{"0"});
    }
};

// The include after it brings in the generated meta-object code, which a class with Q_OBJECT
// declared in a .cpp file needs in the same file.
KC_TEST_MAIN(TestProjectProducts)
#include "tst_projectproducts.moc"

// The season profiles against a real database: the single months the
// database derives from the running percentages, the editor storing what is
// typed at once (shown as a percentage without the focus) and removing a new profile on "Abbrechen", and the list
// opened through the program's registration with the chart of the focused
// profile.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "platform/grid/GridChartView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "sales/planning/FI_Registration.h"
#include "sales/planning/FI_SeasonEdit.h"
#include "sales/planning/FI_SeasonList.h"

#include <QLineEdit>
#include <QPushButton>
#include "platform/grid/ChartValueLabels.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QtTest>

// Takes the season profiles through three layers: the bare table, the editor, and the list with
// its chart. Each test inserts rows or types into a form, then compares the committed rows, their
// columns joined by "|", with what the form and chart show. init() builds the database in m_db and
// cleanup() drops it. Qt Test calls both around each test function and each of its data rows, so
// the same fixed keys can be inserted again. A method ending in _data supplies the rows for the
// test of the same name.
class TestSeasons : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void monthsDerived_data();
    void monthsDerived();
    void editorKeepsOnlyWithOK_data();
    void editorKeepsOnlyWithOK();
    void listShowsTheFocusedProfile();

private:
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Filled by init() and emptied by cleanup(), so Rows() works only while a test is running.
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestSeasons::init()
{
    // This slot takes the place of the base class's init(), so the base's preparation has to be
    // called here.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
}

void TestSeasons::cleanup() { m_db.reset(); }

void TestSeasons::monthsDerived_data()
{
    QTest::addColumn<QString>("typed");   // KUM_01, KUM_02, KUM_11
    QTest::addColumn<QString>("derived"); // MON_01, MON_02, MON_03, MON_11, MON_12, KUM_12
    // A month is its running percentage less the one before, and an unset one counts as 0: 25.5 -
    // 10 = 15.5, then 0 - 25.5 = -25.5 for month 3 and 95 - 0 = 95 for month 11. The year ends at
    // 100, which leaves 100 - 95 = 5 for month 12.
    QTest::newRow("spread") << "10, 25.5, 95" << "10|15.5|-25.5|95|5|100";
    // Without any percentage the whole 100 falls to month 12.
    QTest::newRow("nothing typed") << "null, null, null" << "0|0|0|0|100|100";
}

void TestSeasons::monthsDerived()
{
    QFETCH(QString, typed);
    QFETCH(QString, derived);
    // The text goes into the statement as it stands, so it must be three SQL literals with decimal
    // points, or null.
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, KUM_02, KUM_11) "
                                               "values (1, 1, 'S', " + typed + ")");
    QCOMPARE(Rows("select MON_01, MON_02, MON_03, MON_11, MON_12, KUM_12 from T_FI00001"), QStringList{derived});
}

void TestSeasons::editorKeepsOnlyWithOK_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("F8") << "F8" << true;
    QTest::newRow("Abbrechen") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    // This name matches none of the comparisons in the test and so reaches the final else, which
    // calls close().
    QTest::newRow("close box") << "CloseBox" << false;
}

void TestSeasons::editorKeepsOnlyWithOK()
{
    QFETCH(QString, close);
    QFETCH(bool, kept);
    TFI_SeasonEdit_Form editor;
    // -1 asks for a new profile. Its row is already committed when the load returns, before
    // anything is typed, so leaving without OK means deleting it again.
    QVERIFY(editor.LoadSAINUM(-1));
    QCOMPARE(editor.windowTitle(), QString("Saisonverteilung"));
    const int number = editor.ActiveNumber();
    const QString row = QString("select SAITXT, KUM_01, MON_01, MON_02 from T_FI00001 where SAINUM = %1").arg(number);
    QCOMPARE(Rows(row), QStringList{"Neue Saisonverteilung|0|0|0"});
    editor.show();
    editor.EditKUM.at(0)->setFocus();
    editor.EditKUM.at(0)->selectAll();
    QTest::keyClicks(editor.EditKUM.at(0), "12,5");
    // Return stores the entry while the form stays open. KUM_02 is still 0, so MON_02 becomes 0 -
    // 12.5 = -12.5.
    QTest::keyClick(editor.EditKUM.at(0), Qt::Key_Return);
    // Stored at once; the derived months show and the chart follows.
    QCOMPARE(Rows(row), QStringList{"Neue Saisonverteilung|12.5|12.5|-12.5"});
    QCOMPARE(editor.EditMON.at(0)->text(), QLocale().toString(12.5, 'f', 2) + " %");
    QCOMPARE(editor.Chart.dxMemGraph->RecordCount(), 12);
    QCOMPARE(editor.Chart.Chart1->SeriesValues().value(0).value(0), 12.5);
    // Green bars with their values in "#,##0.##".
    auto* bars = qobject_cast<QBarSeries*>(editor.Chart.Chart1->ChartView()->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().value(0)->color(), QColor(0, 215, 0));
    QCOMPARE(TChartValueLabels::Of(bars)->Texts().value(0).mid(0, 3), QStringList({"12,5", "-12,5", "0"}));
    // Shown as a percentage once the focus leaves, typed as a number.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // Focus changes need an active window, hence the wait before this. The field just left turns
    // to its percentage form, while the one entered shows the bare number.
    editor.EditKUM.at(2)->setFocus();
    QTRY_COMPARE(editor.EditKUM.at(0)->text(), QLocale().toString(12.5, 'f', 2) + " %");
    QCOMPARE(editor.EditKUM.at(2)->text(), QString("0"));
    editor.EditKUM.at(0)->setFocus();
    QTRY_COMPARE(editor.EditKUM.at(0)->text(), QLocale().toString(12.5));
    // A text that is no number is refused and kept.
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Ok});
        editor.EditKUM.at(1)->selectAll();
        QTest::keyClicks(editor.EditKUM.at(1), "viel");
        QTest::keyClick(editor.EditKUM.at(1), Qt::Key_Return);
        QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("\"viel\" ist keine gültige Zahl.")});
    }
    editor.EditKUM.at(1)->selectAll();
    // No Return follows, so closing meets an entry still being typed. OK and F8 must store it
    // first, which makes MON_02 30 - 12.5 = 17.5.
    QTest::keyClicks(editor.EditKUM.at(1), "30");
    if (close == "OK")
        editor.BitBtnOK->click();
    else if (close == "F8")
        QTest::keyClick(&editor, Qt::Key_F8);
    else if (close == "Cancel")
        editor.BitBtnCancel->click();
    else if (close == "Escape")
        QTest::keyClick(&editor, Qt::Key_Escape);
    else
        editor.close();
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.Result(), kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    // Without OK no row is left at all, although 12.5 had already been committed.
    QCOMPARE(Rows(row), kept ? QStringList{"Neue Saisonverteilung|12.5|12.5|17.5"} : QStringList{});
}

void TestSeasons::listShowsTheFocusedProfile()
{
    // Number 1 exists under MANDAT 1 and 2 with different percentages, so a chart value of 40
    // rather than 1 shows which one was read. 'Alt' has ISACTI 'F' and is still listed, which
    // gives two records.
    for (const char* sql : {"insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01) values (1, 1, 'Sommer', 40)",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01, ISACTI) values (1, 2, 'Alt', 5, 'F')",
                            "insert into T_FI00001 (MANDAT, SAINUM, SAITXT, KUM_01) values (2, 1, 'Fremd', 1)"})
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(sql));
    KcTest::WorkingWindowHost host(RegisterPlanning, {QStringLiteral("FI_SeasonList")});
    auto* list = host.Open<TFI_SeasonList_Form>(QStringLiteral("FI_SeasonList"));
    QVERIFY(list);
    QCOMPARE(list->T_FI00001->RecordCount(), 2);
    // Moving the current record is enough to redraw the chart; nothing is clicked.
    list->T_FI00001->Locate("SAINUM", 1);
    QCOMPARE(list->Chart.Chart1->SeriesValues().value(0).value(0), 40.0);
    list->T_FI00001->Locate("SAINUM", 2);
    QCOMPARE(list->Chart.Chart1->SeriesValues().value(0).value(0), 5.0);
    list->close();
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
KC_TEST_MAIN(TestSeasons)
#include "tst_seasons.moc"

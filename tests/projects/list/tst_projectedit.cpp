// The project editor against a real database: a new project's defaults
// (committed on opening), the caption of a project another user created,
// the plan and actual values with their deviations and bars, the codes and
// folder kept as chosen, and a new project dropped through "Abbrechen"; a
// project without a date, a pasted name longer than its column, and a user
// who may only read.
#include "addresses/support/AddressTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/language/Global_LanguageList.h"
#include "core/services/ArchiveService.h"
#include "core/util/Money.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/DateTyping.h"
#include "platform/ib/IBQuery.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestProjectEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newProjectDefaults_data();
    void newProjectDefaults();
    void captionNamesAnotherCreator_data();
    void captionNamesAnotherCreator();
    void valuesAndDeviations();
    void contributionOfRunningCostsIsZero();
    void newProjectDroppedOrKept_data();
    void newProjectDroppedOrKept();
    void textStoredAsTyped();
    void folderPlaceholder_data();
    void folderPlaceholder();
    void historyOfTheProject();
    void projectWithoutDateShowsNone();
    void pastedNameCutAndTold();
    void readerFindsNothingToTypeInto();
    void readerIsToldBeforeLoadingATemplate();

private:
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestProjectEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestProjectEdit::cleanup()
{
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

void TestProjectEdit::newProjectDefaults_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("-1") << -1;
    QTest::newRow("a number that does not exist") << 4711;
}

// A new project is in the database as soon as the editor shows it: its own
// number, "Neues Projekt", today, active, rating 0, no address, no status.
void TestProjectEdit::newProjectDefaults()
{
    QFETCH(int, number);
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(number));
    QCOMPARE(form.windowTitle(), QString("Neues Projekt"));
    QVERIFY(form.ActiveNumber() != number);
    QVERIFY(form.ActiveNumber() >= 1);
    QVERIFY(form.BitBtnCancel->isVisibleTo(&form));
    QCOMPARE(Committed(QString("select PRJTXT, PRJDAT, ISACTI, BEWERT, ADRNUM, STATUS, CREUSR from T_PJ00001 "
                               "where MANDAT = 1 and PRJNUM = %1")
                           .arg(form.ActiveNumber())),
             QStringList{QString("Neues Projekt|%1|T|0|-1|null|SYSDBA").arg(QDate::currentDate().toString(Qt::ISODate))});
    QCOMPARE(form.EditADRNUM->text(), TextNone);
    QCOMPARE(form.EditSTATUS->currentIndex(), 0);
    form.close();
    QCOMPARE(form.Result(), int(DialogResult::OK));
}

void TestProjectEdit::captionNamesAnotherCreator_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("caption");
    QTest::newRow("another user's project") << "ANNA" << QString::fromUtf8("Projekt ändern - Angelegt von SYSDBA");
    QTest::newRow("the user's own project") << "SYSDBA" << QString::fromUtf8("Projekt ändern");
}

void TestProjectEdit::captionNamesAnotherCreator()
{
    QFETCH(QString, user);
    QFETCH(QString, caption);
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    MainConnector.User = user;
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(5));
    QCOMPARE(form.windowTitle(), caption);
    QVERIFY(form.BitBtnCancel->isHidden());
    QCOMPARE(form.EditPRJTXT->text(), QString("Umbau"));
    form.close();
}

// Plan 10 and actual 12 hours: 2 hours more, 20 percent; plan 10 and no
// actual cost: -10 and 0 percent.
void TestProjectEdit::valuesAndDeviations()
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                          "values (1, 1, 5, 1, 'Planung', -1, 1)");
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, "
                          "PLN_ZEISTD, IST_ZEISTD, PLN_LFDKOS, IST_LFDKOS) values (1, 2, 5, 2, 'Konzept', 1, 2, "
                          "10, 12, 10, 0)");
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(5));
    const QList<QLabel*> hours = form.ValueLabels.value("ZEISTD");
    QCOMPARE(hours.size(), 3);
    QCOMPARE(hours[0]->text(), QString("10,00 Std"));
    QCOMPARE(hours[1]->text(), QString("12,00 Std"));
    QCOMPARE(hours[2]->text(), QString("2,00 Std"));
    QCOMPARE(form.ValueLabels.value("LFDKOS_INT")[2]->text(), QString("-10,00"));
    const auto bar = [&](const QString& name) {
        for (QWidget* b : form.Bars)
            if (b->objectName() == "PaintBoxPZT_" + name)
                return b;
        return static_cast<QWidget*>(nullptr);
    };
    QCOMPARE(form.Bars.size(), 14);
    QVERIFY(bar("ZEISTD") && bar("LFDKOS_INT") && bar("LFDKOS_EXT") && bar("GESDEB"));
    const QList<TProjectMeasure> measures = ReadProjectMeasures(m_db->Transaction(), 1, 5);
    QCOMPARE(measures[0].Name, QString("ZEISTD"));
    QCOMPARE(measures[0].Percent(), Money::FromInt(20));
    QCOMPARE(measures[2].Name, QString("LFDKOS"));
    QCOMPARE(measures[2].Deviation(), Money::FromInt(-10));
    QCOMPARE(measures[2].Percent(), Money());
    form.close();
}

// Running costs count on both sides: their contribution is 0 in every
// column; the others are revenue side minus effort side.
void TestProjectEdit::contributionOfRunningCostsIsZero()
{
    const QHash<QString, Money> stored{{"PLN_LFDKOS", Money::FromInt(50)},  {"IST_LFDKOS", Money::FromInt(70)},
                                       {"PLN_STSINT", Money::FromInt(10)},  {"IST_STSINT", Money::FromInt(20)},
                                       {"PLN_STSEXT", Money::FromInt(15)},  {"IST_STSEXT", Money::FromInt(22)},
                                       {"PLN_EINNET", Money::FromInt(3)},   {"PLN_VERNET", Money::FromInt(5)},
                                       {"PLN_GESINT", Money::FromInt(63)},  {"PLN_GESEXT", Money::FromInt(70)}};
    const QList<TProjectMeasure> m = ProjectMeasures([&](const QString& c) { return stored.value(c); });
    QCOMPARE(m.size(), 13);
    QCOMPARE(m[9].Name, QString("LFDDEB"));
    QCOMPARE(m[9].Plan, Money());
    QCOMPARE(m[9].Actual, Money());
    QCOMPARE(m[9].Percent(), Money());
    QCOMPARE(m[10].Name, QString("STSDEB"));
    QCOMPARE(m[10].Plan, Money::FromInt(5));
    QCOMPARE(m[10].Actual, Money::FromInt(2));
    QCOMPARE(m[10].Percent(), Money::FromInt(-60));
    QCOMPARE(m[11].Plan, Money::FromInt(2));
    QCOMPARE(m[12].Plan, Money::FromInt(7));
}

void TestProjectEdit::newProjectDroppedOrKept_data()
{
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("kept");
    using B = QMessageBox;
    QTest::newRow("Nein removes it") << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Ja keeps it") << QList<B::StandardButton>{B::Yes} << true;
}

void TestProjectEdit::newProjectDroppedOrKept()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, kept);
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(-1));
    const int number = form.ActiveNumber();
    form.show();
    KcTest::BoxAnswerer boxes(answers);
    form.BitBtnCancel->click();
    QCOMPARE(boxes.Texts, QStringList{"Projekt speichern?"});
    QVERIFY(form.isHidden());
    QCOMPARE(form.Result(), kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    QCOMPARE(Committed(QString("select count(*) from T_PJ00001 where PRJNUM = %1").arg(number)),
             QStringList{kept ? "1" : "0"});
}

// The text goes to the database when the user leaves the field; the
// texts of the codes come back from it.
void TestProjectEdit::textStoredAsTyped()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_ST00300 (MANDAT, PRJGRP, PJGTXT) values (1, 3, 'Bau')");
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(-1));
    form.show();
    form.EditPRJTXT->setFocus();
    form.EditPRJTXT->selectAll();
    QTest::keyClicks(form.EditPRJTXT, "Dachausbau");
    QTest::keyClick(form.EditPRJTXT, Qt::Key_Return);
    QCOMPARE(Committed(QString("select PRJTXT from T_PJ00001 where PRJNUM = %1").arg(form.ActiveNumber())),
             QStringList{"Dachausbau"});
    IBSQL::Exec(m_db->Transaction(), "update T_PJ00001 set PRJGRP = 3 where PRJNUM = :P", {{"P", form.ActiveNumber()}});
    m_db->Transaction()->CommitRetaining();
    form.ReloadProject();
    QCOMPARE(form.EditPJGTXT->text(), QString("Bau"));
    QCOMPARE(form.EditPRJTXT->text(), QString("Dachausbau"));
    form.close();
}

void TestProjectEdit::folderPlaceholder_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("inside the server folder") << "/srv/Daten/Projekte/A" << "<<Server>>/Projekte/A";
    QTest::newRow("any case") << "/SRV/daten/x" << "<<Server>>/x";
    QTest::newRow("elsewhere") << "/home/anna/x" << "/home/anna/x";
}

void TestProjectEdit::folderPlaceholder()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QCOMPARE(ProjectFolderToStore(chosen, "/srv/Daten"), stored);
    if (stored.startsWith("<<Server>>"))
        QCOMPARE(ProjectFolderToOpen(stored, "/srv/Daten"), "/srv/Daten" + stored.mid(10));
}

namespace {

// The archive: records the histories asked for.
struct HistoryArchive : ArchiveStandIn {
    void ShowHistory(QWidget*, const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM) override
    {
        Requests << QStringLiteral("%1|%2|%3|%4").arg(iCaption, iREFTYP).arg(iREFNUM).arg(iADRNUM);
    }
    QStringList Requests;
};

} // namespace

// "Historie" shows the history of the project with its text and address.
void TestProjectEdit::historyOfTheProject()
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 10, -1, 'Kelm AG')");
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 5, 'Umbau', 10)");
    auto& archive = KcTest::InstallService<HistoryArchive>();
    UserMODARC = true;
    TPJ_ProjectEdit_Form form;
    UserMODARC = false;
    QVERIFY(form.LoadPRJNUM(5));
    form.PopupHistory->trigger();
    QCOMPARE(archive.Requests, QStringList{"Umbau|PRJ|5|10"});
    form.close();
}

// A project without a date shows an empty date field, not the field's
// start date; a date typed into it is stored, and emptied again it is gone.
void TestProjectEdit::projectWithoutDateShowsNone()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(5));
    form.show();
    QCOMPARE(form.EditPRJDAT->text().trimmed(), QString());
    form.EditPRJDAT->setDate(QDate(2026, 3, 2));
    QCOMPARE(Committed("select PRJDAT from T_PJ00001 where PRJNUM = 5"), QStringList{"2026-03-02"});
    form.EditPRJDAT->setDate(form.EditPRJDAT->minimumDate());
    QCOMPARE(Committed("select PRJDAT from T_PJ00001 where PRJNUM = 5"), QStringList{"null"});
    form.close();
}

// A name of 10 000 characters pasted into "Text" is cut to the 50 of its
// column, and the user is told so; the project and its items keep the 50.
void TestProjectEdit::pastedNameCutAndTold()
{
    InstallEditingConventions();
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, "
                                               "REFSOR) values (1, 1, 5, 1, 'Planung', -1, 1)");
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(5));
    form.show();
    form.EditPRJTXT->setFocus();
    form.EditPRJTXT->selectAll();
    QApplication::clipboard()->setText(QString(10000, QChar(0x00E4)));
    KcTest::BoxAnswerer boxes;
    QTest::keyClick(form.EditPRJTXT, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(boxes.Texts,
             QStringList{"Der eingefügte Text ist länger, als das Feld erlaubt, und wurde auf 50 Zeichen gekürzt."});
    QTest::keyClick(form.EditPRJTXT, Qt::Key_Return);
    const QString cut(50, QChar(0x00E4));
    QCOMPARE(Committed("select PRJTXT from T_PJ00001 where PRJNUM = 5"), QStringList{cut});
    QCOMPARE(Committed("select PRJTXT from T_PJ00003 where PITNUM = 1"), QStringList{cut});
    form.close();
}

// A user who may only read the projects opens one and finds no field of any
// tab to type into or change (groups, button fields, the notes and their
// tool bar included); closing writes nothing.
void TestProjectEdit::readerFindsNothingToTypeInto()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, NOTICE) "
                                               "values (1, 5, 'Umbau', 'Notiz')");
    for (const char* table : {"T_PJ00001", "T_PJ00003", "T_PJ00020", "T_PJ00040", "T_ST00300", "T_ST00010",
                              "T_ST00011", "T_AD00001"})
        KcTest::ExecCommitted(m_db->Transaction(), QString("grant select on %1 to KC_READER").arg(table));
    {
        const KcTest::ConnectedAs reader(*m_db, "KC_READER");
        TPJ_ProjectEdit_Form form;
        QVERIFY(form.LoadPRJNUM(5));
        QVERIFY(form.RecordTable->ReadOnly);
        form.show();
        QCOMPARE(KcTest::ChangeableFields(&form), QStringList());
        // The windows of the project still open for reading.
        for (QPushButton* b : {form.ButtonItems, form.BitBtnExtras, form.BitBtnOK})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        form.close();
        QCOMPARE(form.Result(), int(DialogResult::OK));
    }
    QCOMPARE(Committed("select PRJTXT from T_PJ00001 where PRJNUM = 5"), QStringList{"Umbau"});
}

// A user who may only read the projects chooses "Aus Vorlage laden": he is
// told that he may not before any window opens (not by the database's
// refusal once he has chosen a template and a date).
void TestProjectEdit::readerIsToldBeforeLoadingATemplate()
{
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 5, 'Umbau')");
    KcTest::ExecCommitted(m_db->Transaction(), "insert into T_PJ00010 (MANDAT, PRJVAR, PRVTXT) values (1, 1, 'Bau')");
    for (const char* table : {"T_PJ00001", "T_PJ00003", "T_PJ00010", "T_PJ00011", "T_PJ00020", "T_PJ00040",
                              "T_ST00300", "T_ST00010", "T_ST00011", "T_AD00001"})
        KcTest::ExecCommitted(m_db->Transaction(), QString("grant select on %1 to KC_READER").arg(table));
    const KcTest::ConnectedAs reader(*m_db, "KC_READER");
    TPJ_ProjectEdit_Form form;
    QVERIFY(form.LoadPRJNUM(5));
    form.show();
    KcTest::BoxAnswerer boxes;
    QStringList opened;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !qobject_cast<QMessageBox*>(modal)) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start(20);
    form.PopupVariantLoad->trigger();
    QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
    QCOMPARE(opened, QStringList());
    form.close();
}

KC_TEST_MAIN(TestProjectEdit)
#include "tst_projectedit.moc"

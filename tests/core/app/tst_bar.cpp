// The progress, status and caption windows: the progress bar's protocol
// with its cursor and caption, steps that repaint without running the event
// loop, the status window's life, and the caption dialog's keys, empty check
// and results.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/app/Global_Bar.h"
#include "core/layout/Global_Caption.h"
#include "core/language/Global_Language.h"
#include "core/app/Global_Status.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Counts the paints of the widget it filters.
struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        Paints += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestBar : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void progressBarProtocol_data();
    void progressBarProtocol();
    void stepsOnlyRepaint();
    void stepsPaintOnlyWhereTheBarGrows();
    void scopeEndsTheBarOnEveryWayOut();
    void statusWindow();
    void statusWindowPaintsAtItsPace();
    void captionDialog_data();
    void captionDialog();
};

void TestBar::init()
{
    TestBase::init();
    // "Status" stands for itself in another language.
    SetLanguageTable({{"Status", "Zustand"}, {"Abbrechen", "Cancel"}});
}

void TestBar::cleanup()
{
    FlushDeletes();
    QVERIFY(!Global_Bar_Form);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestBar::progressBarProtocol_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("title");
    QTest::newRow("caption shown") << "Export" << false << " Export";
    QTest::newRow("hidden window still counts") << "Export" << true << " Export";
    QTest::newRow("translated standard caption") << "" << false << " Zustand";
}

void TestBar::progressBarProtocol()
{
    QFETCH(QString, caption);
    QFETCH(bool, hide);
    QFETCH(QString, title);
    Global_Bar_Form = new TGlobal_Bar_Form();
    QPointer<TGlobal_Bar_Form> form = Global_Bar_Form;
    QCOMPARE(form->windowTitle(), QString("Zustand")); // translated when made
    if (caption.isEmpty())
        form->InitBar(5, hide);
    else
        form->InitBar(5, hide, caption);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(form->isVisible(), !hide);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(form->ProgressBar->minimum(), 0);
    QCOMPARE(form->ProgressBar->maximum(), 5);
    QCOMPARE(form->ProgressBar->value(), 0);
    QVERIFY(!form->ProgressBar->isTextVisible());
    for (int i = 0; i < 3; ++i)
        form->NextStep();
    QCOMPARE(form->ProgressBar->value(), 3);
    QCOMPARE(form->isVisible(), !hide);

    // A second InitBar starts over without a second hourglass.
    form->InitBar(2, hide, "Import");
    QCOMPARE(form->ProgressBar->value(), 0);
    form->DeleteBar();
    QVERIFY(!Global_Bar_Form);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    FlushDeletes();
    QVERIFY(!form);
}

void TestBar::stepsOnlyRepaint()
{
    // A due timer and a posted message of the program wait until the work
    // returns to the event loop; the bar still counts every step.
    bool fired = false;
    QTimer::singleShot(0, this, [&] { fired = true; });
    bool posted = false;
    QMetaObject::invokeMethod(this, [&] { posted = true; }, Qt::QueuedConnection);
    Global_Bar_Form = new TGlobal_Bar_Form();
    Global_Bar_Form->InitBar(1000000, false, "Mandant öffnen");
    QElapsedTimer clock;
    clock.start();
    int steps = 0;
    while (clock.elapsed() < 100) {
        Global_Bar_Form->NextStep();
        ++steps;
    }
    QCOMPARE(Global_Bar_Form->ProgressBar->value(), steps);
    QVERIFY(!fired);
    QVERIFY(!posted);
    Global_Bar_Form->DeleteBar();
    QCoreApplication::processEvents();
    QVERIFY(fired);
    QVERIFY(posted);
}

void TestBar::stepsPaintOnlyWhereTheBarGrows()
{
    // Ten thousand steps on a bar a few hundred pixels wide: the window
    // paints where the bar grows, not once per step, and shows the end.
    TPaintCounter counter;
    Global_Bar_Form = new TGlobal_Bar_Form();
    Global_Bar_Form->InitBar(10000, false, "Kampagne");
    QVERIFY(QTest::qWaitForWindowExposed(Global_Bar_Form));
    Global_Bar_Form->ProgressBar->installEventFilter(&counter);
    for (int i = 0; i < 10000; ++i)
        Global_Bar_Form->NextStep();
    QCOMPARE(Global_Bar_Form->ProgressBar->value(), 10000);
    QVERIFY2(counter.Paints > 0 && counter.Paints <= Global_Bar_Form->ProgressBar->width() + 2,
             qPrintable(QString::number(counter.Paints)));
    Global_Bar_Form->DeleteBar();
}

void TestBar::scopeEndsTheBarOnEveryWayOut()
{
    try {
        TProgressBarScope bar(10, false, "Sammelmappe");
        QVERIFY(Global_Bar_Form);
        QCOMPARE(Global_Bar_Form->windowTitle(), QString(" Sammelmappe"));
        bar.NextStep();
        QCOMPARE(Global_Bar_Form->ProgressBar->value(), 1);
        throw std::runtime_error("abgebrochen");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!Global_Bar_Form);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestBar::statusWindow()
{
    Global_Status_Form = new TGlobal_Status_Form();
    QPointer<TGlobal_Status_Form> form = Global_Status_Form;
    QCOMPARE(form->windowTitle(), QString("Zustand"));
    QCOMPARE(form->size(), QSize(184, 72));
    QCOMPARE(form->Label3->pos(), QPoint(96, 16));
    form->SetCaption(" Datenbank Export");
    form->Label1->setText("Tabelle");
    form->show();
    form->Label3->setText("T_ST00001");
    KeepResponsive(form);
    QCOMPARE(form->Label3->text(), QString("T_ST00001"));
    form->Release();
    QVERIFY(!Global_Status_Form);
    FlushDeletes();
    QVERIFY(!form);
}

void TestBar::statusWindowPaintsAtItsPace()
{
    // A long loop that counts its rows in the status window (the import):
    // the window paints now and then, not once per row; asked to, at once.
    TPaintCounter counter;
    auto* form = new TGlobal_Status_Form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    KeepResponsive(form, true);
    form->installEventFilter(&counter);
    // Rows until the window painted at least once on its own (at most a
    // minute: a hang guard).
    QElapsedTimer clock;
    clock.start();
    int rows = 0;
    while ((rows < 5000 || counter.Paints == 0) && clock.elapsed() < 60000) {
        form->Label4->setText(QString::number(++rows));
        KeepResponsive(form);
    }
    QVERIFY2(counter.Paints > 0 && counter.Paints <= rows / 50,
             qPrintable(QString("%1 rows, %2 paints").arg(rows).arg(counter.Paints)));
    const int before = counter.Paints;
    form->Label4->setText("Indexaufbau");
    KeepResponsive(form, true);
    QCOMPARE(counter.Paints, before + 1);
    form->Release();
    FlushDeletes();
}

void TestBar::captionDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkEmpty");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("Enter confirms") << "Tabelle 1" << true << int(Qt::Key_Return) << 0 << "Tabelle 1" << none;
    QTest::newRow("F8 confirms, text untrimmed") << " Neu " << true << int(Qt::Key_F8) << 0 << " Neu " << none;
    QTest::newRow("blanks refused with the check on")
        << "   " << true << int(Qt::Key_Return) << 1 << "" << QStringList{"Bezeichnung darf nicht leer sein."};
    QTest::newRow("blanks taken with the check off") << "   " << false << int(Qt::Key_Return) << 0 << "   " << none;
    QTest::newRow("Escape cancels") << "Tabelle 1" << true << int(Qt::Key_Escape) << 1 << "" << none;
}

void TestBar::captionDialog()
{
    QFETCH(QString, text);
    QFETCH(bool, checkEmpty);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, entered);
    QFETCH(QStringList, messages);
    EnteredCaption = "vorher";
    LastDialogResult = 0;
    Global_Caption_Form = new TGlobal_Caption_Form();
    QPointer<TGlobal_Caption_Form> dialog = Global_Caption_Form;
    QCOMPARE(LastDialogResult, 1);
    QVERIFY(EnteredCaption.isEmpty());
    QCOMPARE(dialog->BitBtnCancel->text(), QString("Cancel"));
    dialog->LoadCaption("Tabelle umbenennen", "Name", "", checkEmpty);
    QCOMPARE(dialog->windowTitle(), QString("Tabelle umbenennen"));
    QCOMPARE(dialog->LabelCaption->text(), QString("Name"));
    QCOMPARE(dialog->EditCaption->maxLength(), 50);

    KcTest::BoxAnswerer closer;
    QTimer::singleShot(0, dialog.data(), [&] {
        QTest::keyClicks(dialog->EditCaption, text);
        QTest::keyClick(dialog->EditCaption, Qt::Key(key));
        // A refused entry keeps the dialog open; the user gives up.
        if (dialog && dialog->isVisible())
            QTest::keyClick(dialog->EditCaption, Qt::Key_Escape);
    });
    dialog->exec();
    QCOMPARE(LastDialogResult, result);
    QCOMPARE(EnteredCaption, entered);
    QCOMPARE(closer.Texts, messages);
    delete dialog.data();
    QVERIFY(!Global_Caption_Form);
}

KC_TEST_MAIN(TestBar)
#include "tst_bar.moc"

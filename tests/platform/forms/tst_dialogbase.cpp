// How long a dialog lives: run with exec() it stays the caller's object,
// closed by OK or by Escape, even when it was told to delete itself on
// close (the base refuses the mix and says so); shown and left open it goes
// when it closes. RunDialog names the running dialog in its global instance
// and clears it again.
#include "support/TestMain.h"

#include "platform/forms/Forms.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

class TOkDialog : public TDialogForm {
public:
    explicit TOkDialog(QWidget* parent = nullptr) : TDialogForm(parent) {}
    int Loaded = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F8) {
            ModalOK();
            return;
        }
        TDialogForm::keyPressEvent(event);
    }
};

TOkDialog* Instance = nullptr;

// Presses the key in the modal dialog that opens next.
void PressInNextModal(int iKey)
{
    QTimer::singleShot(0, [iKey] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            PressInNextModal(iKey);
            return;
        }
        QTest::keyClick(modal, Qt::Key(iKey));
    });
}

} // namespace

class TestDialogBase : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void execKeepsTheCallersDialog_data();
    void execKeepsTheCallersDialog();
    void dialogLeftOpenGoesWhenItCloses();
    void runDialogNamesTheRunningInstance();
};

void TestDialogBase::execKeepsTheCallersDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("deleteOnClose");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << int(Qt::Key_F8) << false << int(DialogResult::OK);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << int(DialogResult::Cancelled);
    QTest::newRow("OK, told to delete itself") << int(Qt::Key_F8) << true << int(DialogResult::OK);
    QTest::newRow("Escape, told to delete itself") << int(Qt::Key_Escape) << true << int(DialogResult::Cancelled);
}

// A dialog on the stack that was told to delete itself would be freed
// twice (by exec() and by its scope): the base keeps it and warns.
void TestDialogBase::execKeepsTheCallersDialog()
{
    QFETCH(int, key);
    QFETCH(bool, deleteOnClose);
    QFETCH(int, result);
    QWidget parent;
    QPointer<TOkDialog> watched;
    {
        TOkDialog dialog(&parent);
        watched = &dialog;
        if (deleteOnClose) {
            dialog.setAttribute(Qt::WA_DeleteOnClose);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^") + QLatin1String(SelfDeletingExecWarning)));
        }
        PressInNextModal(key);
        dialog.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched);
        QVERIFY(!dialog.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog.isHidden());
        QCOMPARE(LastDialogResult, result);
    }
    QVERIFY(!watched);
}

void TestDialogBase::dialogLeftOpenGoesWhenItCloses()
{
    QPointer<TOkDialog> dialog = new TOkDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestDialogBase::runDialogNamesTheRunningInstance()
{
    QWidget parent;
    TOkDialog* seen = nullptr;
    int loaded = 0;
    PressInNextModal(Qt::Key_F8);
    const int accepted = RunDialog(Instance, &parent, [&](TOkDialog& dialog) {
        seen = Instance;
        loaded = ++dialog.Loaded;
        QCOMPARE(dialog.parentWidget(), &parent);
    });
    QCOMPARE(accepted, int(QDialog::Accepted));
    QCOMPARE(loaded, 1);
    QVERIFY(seen);
    QVERIFY(!Instance);
    QVERIFY(parent.findChildren<QDialog*>().isEmpty());
}

KC_TEST_MAIN(TestDialogBase)
#include "tst_dialogbase.moc"

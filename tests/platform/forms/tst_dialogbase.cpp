// How long a dialog lives: run with exec() it stays the caller's object,
// closed by OK or by Escape, even when it was told to delete itself on
// close (the base refuses the mix and says so); shown and left open it goes
// when it closes. RunDialog names the running dialog in its global instance
// and clears it again.
#include "support/TestMain.h"

#include "platform/forms/Forms.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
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

// The warnings given while it lives (kept from the test's own handler, which
// fails a test on the warning of a dialog that deletes itself).
class TWarningCatcher {
public:
    TWarningCatcher() { m_previous = qInstallMessageHandler(&TWarningCatcher::Catch); }
    ~TWarningCatcher() { qInstallMessageHandler(m_previous); }
    static inline QStringList Warnings;

private:
    static void Catch(QtMsgType iType, const QMessageLogContext&, const QString& iText)
    {
        if (iType == QtWarningMsg)
            Warnings << iText;
    }
    QtMessageHandler m_previous = nullptr;
};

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
    void everyDialogClassHasTheBase();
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
        if (deleteOnClose)
            dialog.setAttribute(Qt::WA_DeleteOnClose);
        TWarningCatcher::Warnings.clear();
        {
            TWarningCatcher catcher;
            PressInNextModal(key);
            dialog.exec();
        }
        QCOMPARE(TWarningCatcher::Warnings.size(), deleteOnClose ? 1 : 0);
        if (deleteOnClose)
            QVERIFY(TWarningCatcher::Warnings.first().startsWith(QLatin1String(SelfDeletingExecWarning)));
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

// The base's refusal holds for every dialog of the program only when every
// dialog class comes from it: none derives from QDialog itself.
void TestDialogBase::everyDialogClassHasTheBase()
{
    const QString source = qEnvironmentVariable("KC_SOURCE_DIR");
    QVERIFY(QFileInfo(source + QStringLiteral("/platform/forms/DialogBase.h")).exists());
    const QRegularExpression direct(QStringLiteral(R"(\bpublic\s+QDialog\b|:\s*QDialog\s*\()"));
    QStringList found;
    int files = 0;
    for (const char* folder : {"addresses", "app", "archive", "core", "data", "mail", "marketing", "organizer", "platform",
                               "projects", "sales", "sync", "toolkit"}) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            if (path.endsWith(QLatin1String("/platform/forms/DialogBase.h")) ||
                path.endsWith(QLatin1String("/platform/forms/DialogBase.cpp")))
                continue;
            if (direct.match(QString::fromUtf8(file.readAll())).hasMatch())
                found << path.mid(source.size() + 1);
        }
    }
    QVERIFY(files > 100);
    QCOMPARE(found, QStringList());
}

KC_TEST_MAIN(TestDialogBase)
#include "tst_dialogbase.moc"

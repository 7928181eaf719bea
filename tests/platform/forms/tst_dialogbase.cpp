// How long a dialog lives: run with exec() it stays the caller's object,
// closed by OK or by Escape, even when it was told to delete itself on
// close (the base refuses the mix and says so); shown and left open it goes
// when it closes. RunDialog names the running dialog in its global instance
// and clears it again. At a quit the modal dialogs end from the innermost
// out, each as its OK where the user changed it, and a dialog that ended
// with OK counts as a change of the dialog it was opened from.
#include "support/TestMain.h"

#include "platform/forms/Forms.h"
#include "platform/forms/ModalEnd.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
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

// A dialog with one edit whose OK stores the text (into the log), with the
// OK named for a quit or not; F8 is its OK.
class TStoringDialog : public TDialogBase {
public:
    TStoringDialog(const QString& iName, QStringList& ioLog, bool iQuitOK, QWidget* parent = nullptr)
        : TDialogBase(parent), Edit(new QLineEdit(this)), m_name(iName), m_log(ioLog)
    {
        if (iQuitOK)
            SetQuitOK([this] { OK(); });
    }
    void OK()
    {
        m_log << m_name + QLatin1Char(' ') + Edit->text();
        accept();
    }
    QLineEdit* Edit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F8) {
            OK();
            return;
        }
        TDialogBase::keyPressEvent(event);
    }

private:
    QString m_name;
    QStringList& m_log;
};

// Runs iStep in the modal window once it is a window other than iBelow.
void InNextModal(QWidget* iBelow, const std::function<void(QWidget*)>& iStep)
{
    QTimer::singleShot(0, [iBelow, iStep] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == iBelow) {
            InNextModal(iBelow, iStep);
            return;
        }
        iStep(modal);
    });
}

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
    void quitStoresWhatBothOKsWould_data();
    void quitStoresWhatBothOKsWould();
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

void TestDialogBase::quitStoresWhatBothOKsWould_data()
{
    QTest::addColumn<QString>("inner");   // what the user types into the inner dialog
    QTest::addColumn<bool>("innerOK");    // the user presses its OK, then the quit comes in the outer
    QTest::addColumn<bool>("innerQuitOK"); // the inner dialog's OK stores (named for a quit)
    QTest::addColumn<QStringList>("log");
    QTest::newRow("quit in the inner dialog") << "Konto" << false << true << QStringList{"inner Konto", "outer "};
    QTest::newRow("inner OK, quit in the outer") << "Konto" << true << true << QStringList{"inner Konto", "outer "};
    QTest::newRow("nothing typed") << "" << false << true << QStringList();
    QTest::newRow("inner OK of a dialog that stores nothing at a quit")
        << "Konto" << true << false << QStringList{"inner Konto", "outer "};
    QTest::newRow("typed into a dialog that stores nothing at a quit") << "Konto" << false << false << QStringList();
}

// A dialog opened from another, each with its own OK: the quit (as the
// main window runs it for a quit signal) ends the inner one first, as its
// OK where the user typed, then the outer one, as its OK where the inner
// one ended with OK; nothing is stored where nothing was typed.
void TestDialogBase::quitStoresWhatBothOKsWould()
{
    QFETCH(QString, inner);
    QFETCH(bool, innerOK);
    QFETCH(bool, innerQuitOK);
    QFETCH(QStringList, log);
    QStringList stored;
    QWidget parent;
    TStoringDialog outer(QStringLiteral("outer"), stored, true, &parent);
    bool ended = false;
    InNextModal(nullptr, [&](QWidget* modal) {
        QCOMPARE(modal, &outer);
        InNextModal(&outer, [&](QWidget* dialog) {
            auto* form = static_cast<TStoringDialog*>(dialog);
            QTest::keyClicks(form->Edit, inner);
            const auto quit = [&] { EndModalWindows([&] { ended = true; }); };
            if (!innerOK) {
                quit();
                return;
            }
            QTest::keyClick(form, Qt::Key_F8);
            InNextModal(nullptr, [&, quit](QWidget* top) {
                QCOMPARE(top, &outer);
                quit();
            });
        });
        TStoringDialog dialog(QStringLiteral("inner"), stored, innerQuitOK, &outer);
        dialog.exec();
    });
    outer.exec();
    QTRY_VERIFY(ended);
    QCOMPARE(stored, log);
}

KC_TEST_MAIN(TestDialogBase)
#include "tst_dialogbase.moc"

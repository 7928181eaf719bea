// The keys of a small dialog: Enter and F8 press OK, Escape presses Cancel
// wherever the focus is, except inside a list that is open over the dialog
// (a combo box's list): there Escape closes the list and Enter takes the
// item, as they do everywhere else, and the dialog stays open.
#include "support/TestMain.h"

#include "platform/forms/DialogKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct KeysDialog {
    explicit KeysDialog(bool iEditable)
    {
        auto* layout = new QVBoxLayout(&dialog);
        combo->setEditable(iEditable);
        combo->addItems({"0", "0.00", "#,##0.00"});
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
            layout->addWidget(w);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        InstallDialogKeys(&dialog, ok, cancel);
    }
    QDialog dialog;
    QComboBox* combo = new QComboBox(&dialog);
    QPushButton* ok = new QPushButton("OK", &dialog);
    QPushButton* cancel = new QPushButton("Abbrechen", &dialog);
};

} // namespace

class TestDialogKeys : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void keysPressTheButtons_data();
    void keysPressTheButtons();
    void openListKeepsItsKeys_data();
    void openListKeepsItsKeys();
};

void TestDialogKeys::keysPressTheButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("Enter") << int(Qt::Key_Return) << "OK";
    QTest::newRow("F8") << int(Qt::Key_F8) << "OK";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "Abbrechen";
}

// In the combo box itself, its list closed, the keys are the dialog's.
void TestDialogKeys::keysPressTheButtons()
{
    QFETCH(int, key);
    QFETCH(QString, pressed);
    KeysDialog d(true);
    d.dialog.show();
    QSignalSpy ok(d.ok, &QPushButton::clicked);
    QSignalSpy cancel(d.cancel, &QPushButton::clicked);
    QTest::keyClick(d.combo->lineEdit(), Qt::Key(key));
    QCOMPARE(ok.count(), pressed == "OK" ? 1 : 0);
    QCOMPARE(cancel.count(), pressed == "Abbrechen" ? 1 : 0);
    QVERIFY(d.dialog.isHidden());
}

void TestDialogKeys::openListKeepsItsKeys_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("index");
    QTest::newRow("list, Escape") << false << int(Qt::Key_Escape) << 0;
    QTest::newRow("list, Enter") << false << int(Qt::Key_Return) << 2;
    QTest::newRow("editable, Escape") << true << int(Qt::Key_Escape) << 0;
    QTest::newRow("editable, Enter") << true << int(Qt::Key_Return) << 2;
}

void TestDialogKeys::openListKeepsItsKeys()
{
    QFETCH(bool, editable);
    QFETCH(int, key);
    QFETCH(int, index);
    KeysDialog d(editable);
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QSignalSpy ok(d.ok, &QPushButton::clicked);
    QSignalSpy cancel(d.cancel, &QPushButton::clicked);
    d.combo->showPopup();
    QAbstractItemView* list = d.combo->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(d.combo->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key(key));
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(d.combo->currentIndex(), index);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(cancel.count(), 0);
    QVERIFY(d.dialog.isVisible());
}

KC_TEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"

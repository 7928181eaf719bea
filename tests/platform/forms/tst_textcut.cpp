// A text pasted into a field that is longer than the field's length is cut
// to it, and the user is told so once; typing at the limit, and a text that
// fits, say nothing. Every line edit of the program is watched this way.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/forms/DateTyping.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class TestTextCut : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase() { InstallEditingConventions(); }
    void pastedTextIsCutAndTold_data();
    void pastedTextIsCutAndTold();
};

void TestTextCut::pastedTextIsCutAndTold_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("how"); // "key": Ctrl+V, "menu": the paste of the edit's menu, "type": typed
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("messages");
    const QStringList told{"Der eingefügte Text ist länger, als das Feld erlaubt, und wurde auf 50 Zeichen gekürzt."};
    QTest::newRow("10 000 characters by key") << QString() << "key" << QString(10000, 'x') << 50 << told;
    QTest::newRow("by the menu, beside a text") << QString(45, 'a') << "menu" << QString(10, 'x') << 50 << told;
    QTest::newRow("a text that fits") << QString(40, 'a') << "key" << QString(10, 'x') << 50 << QStringList();
    QTest::newRow("typing at the limit") << QString(49, 'a') << "type" << QString("bcd") << 50 << QStringList();
}

void TestTextCut::pastedTextIsCutAndTold()
{
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QStringList, messages);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    edit->setMaxLength(50);
    window.show();
    edit->setText(before);
    edit->setFocus();
    edit->end(false);
    KcTest::BoxAnswerer boxes;
    if (how == "type") {
        QTest::keyClicks(edit, text);
    } else {
        QApplication::clipboard()->setText(text);
        if (how == "key")
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
            edit->paste();
    }
    QTest::qWait(100);
    QCOMPARE(edit->text().size(), length);
    QCOMPARE(boxes.Texts, messages);
}

KC_TEST_MAIN(TestTextCut)
#include "tst_textcut.moc"

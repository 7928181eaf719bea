// A text pasted into a field that is longer than the field's length is cut
// to it, and the user is told so once; typing at the limit, and a text that
// fits, say nothing. Control characters in a pasted text (a TAB, a bell, an
// escape, U+0001) are dropped as they come in. Every line edit of the
// program is watched this way.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/forms/DateTyping.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with one line edit of 50 characters.
struct EditWindow {
    EditWindow()
    {
        (new QVBoxLayout(&window))->addWidget(edit);
        edit->setMaxLength(50);
    }
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
};

// Puts the text into the edit as "how" says: "key": Ctrl+V, "menu": the
// paste of the edit's menu, "type": typed, "insert": inserted as a drop
// inserts it.
void Enter(QLineEdit* edit, const QString& how, const QString& text)
{
    if (how == "type") {
        QTest::keyClicks(edit, text);
    } else if (how == "insert") {
        edit->insert(text);
    } else {
        QApplication::clipboard()->setText(text);
        if (how == "key")
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
            edit->paste();
    }
}

} // namespace

class TestTextCut : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase() { InstallEditingConventions(); }
    void pastedTextIsCutAndTold_data();
    void pastedTextIsCutAndTold();
    void controlCharactersAreDropped_data();
    void controlCharactersAreDropped();
};

void TestTextCut::pastedTextIsCutAndTold_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("how"); // as Enter takes it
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
    EditWindow w;
    QLineEdit* edit = w.edit;
    w.window.show();
    edit->setText(before);
    edit->setFocus();
    edit->end(false);
    KcTest::BoxAnswerer boxes;
    Enter(edit, how, text);
    QTest::qWait(100);
    QCOMPARE(edit->text().size(), length);
    QCOMPARE(boxes.Texts, messages);
}

void TestTextCut::controlCharactersAreDropped_data()
{
    QTest::addColumn<QString>("how"); // as Enter takes it
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("TAB by key") << "key" << QString("Muster\tGmbH") << "MusterGmbH";
    QTest::newRow("bell and escape by the menu") << "menu" << QString("\aMuster\x1b GmbH") << "Muster GmbH";
    QTest::newRow("U+0001 and NUL") << "key" << QString::fromUtf16(u"Mu\u0001ster\u0000 GmbH", 13) << "Muster GmbH";
    QTest::newRow("line break and DEL, inserted") << "insert" << QString("Muster\r\n\x7f GmbH") << "Muster GmbH";
    QTest::newRow("nothing to drop") << "key" << QString("Müller & Söhne") << "Müller & Söhne";
}

void TestTextCut::controlCharactersAreDropped()
{
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    EditWindow w;
    QLineEdit* edit = w.edit;
    // The window's own listener, connected as the window is made: it hears
    // the kept text last.
    QStringList edited;
    connect(edit, &QLineEdit::textEdited, this, [&edited](const QString& text) { edited << text; });
    w.window.show();
    edit->setText(QStringLiteral("[]"));
    edit->setFocus();
    edit->setCursorPosition(1);
    Enter(edit, how, pasted);
    QCOMPARE(edit->text(), "[" + kept + "]");
    QVERIFY(!edited.isEmpty());
    QCOMPARE(edited.last(), edit->text());
    QVERIFY(edit->isModified());
    // The cursor stands after what was pasted, and typing goes on there.
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(edit->text(), "[" + kept + "x]");
}

KC_TEST_MAIN(TestTextCut)
#include "tst_textcut.moc"

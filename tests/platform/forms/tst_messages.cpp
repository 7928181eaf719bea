// The program's window messages: a save-on-change message for an editor
// that has one waiting already is posted once (one change is saved and a
// refusal told once); once it is handled, the next change posts again;
// other messages and other editors post every time.
#include "support/TestMain.h"

#include "platform/forms/Messages.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

class Receiver : public QObject {
public:
    QList<int> Messages;

protected:
    bool event(QEvent* e) override
    {
        if (auto* m = dynamic_cast<TMessageEvent*>(e)) {
            Messages << m->Message();
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestMessages : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void waitingSaveMessagePostedOnce();
};

void TestMessages::waitingSaveMessagePostedOnce()
{
    Receiver window;
    QObject grid, other;
    PostMessage(&window, Msg::GridChanged, &grid);
    PostMessage(&window, Msg::GridChanged, &grid);
    PostMessage(&window, Msg::GridChanged, &other);
    PostMessage(&window, Msg::TextEditChanged, &grid);
    PostMessage(&window, Msg::RefreshDataSet, &grid);
    PostMessage(&window, Msg::RefreshDataSet, &grid);
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.Messages, (QList<int>{Msg::GridChanged, Msg::GridChanged, Msg::TextEditChanged,
                                          Msg::RefreshDataSet, Msg::RefreshDataSet}));
    window.Messages.clear();
    PostMessage(&window, Msg::GridChanged, &grid);
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.Messages, QList<int>{Msg::GridChanged});
}

KC_TEST_MAIN(TestMessages)
#include "tst_messages.moc"

#pragma once
// Answers every message box that opens while it lives, so that a test of
// code that asks or tells the user never blocks: a question takes the next
// answer given (Yes when none is left), a notice is closed with OK. Keeps the
// title, text and icon of each box.
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace KcTest {

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    QStringList Titles;
    QStringList Texts;
    QStringList Details; // the informative text below the text
    QList<QMessageBox::Icon> Icons;
    // Called with each box before it is answered (what else shows then).
    std::function<void(QMessageBox*)> OnBox;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

} // namespace KcTest

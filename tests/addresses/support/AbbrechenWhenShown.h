#pragma once
// A user who stops long work at once: "Abbrechen" of the progress window is
// clicked the moment the window shows with it enabled (while the work's
// statement runs), once while the object lives.
#include "core/app/Global_Bar.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QtTest>

namespace KcTest {

class AbbrechenWhenShown : public QObject {
public:
    AbbrechenWhenShown() { qApp->installEventFilter(this); }
    ~AbbrechenWhenShown() override { qApp->removeEventFilter(this); }
    AbbrechenWhenShown(const AbbrechenWhenShown&) = delete;
    AbbrechenWhenShown& operator=(const AbbrechenWhenShown&) = delete;
    int Clicks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && Clicks == 0 && Global_Bar_Form && watched == Global_Bar_Form) {
            QPushButton* cancel = Global_Bar_Form->ButtonCancel;
            if (cancel && cancel->isVisible() && cancel->isEnabled()) {
                ++Clicks;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace KcTest

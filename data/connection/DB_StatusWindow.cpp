#include "data/connection/DB_StatusWindow.h"
#include "core/app/Global_Bar.h"
#include "core/app/Global_Status.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/Globals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPoint>
#include <QTimer>

#include <algorithm>

TDatabaseStatusWindow::TDatabaseStatusWindow(const QString& caption)
{
    Global_Status_Form = new TGlobal_Status_Form();
    m_form = Global_Status_Form;
    m_form->SetCaption(QStringLiteral(" ") + caption);
    m_form->Label1->setText(TranslateText(QStringLiteral("Schritt")));
    m_form->Label2->setText(TranslateText(QStringLiteral("Stand")));
    m_form->Label3->clear();
    m_form->Label4->clear();
    // Wide enough for its title and for "1.234 von 5.678 MB" in full.
    const QPoint centre = m_form->geometry().center();
    m_form->setFixedSize(std::max(m_form->width(), 360), m_form->height());
    m_form->move(centre - m_form->rect().center());
    for (QLabel* label : {m_form->Label3, m_form->Label4})
        label->resize(m_form->width() - label->x() - 16, label->height());
    m_form->setWindowModality(Qt::ApplicationModal);
    m_form->show();
    KeepResponsive(m_form, true);
}

TDatabaseStatusWindow::~TDatabaseStatusWindow()
{
    if (m_form)
        m_form->Release();
}

void TDatabaseStatusWindow::Show(const QString& step, qint64 done, qint64 total, const QString& unit)
{
    if (!m_form)
        return;
    const bool changed = m_form->Label3->text() != step;
    m_form->Label3->setText(step);
    m_form->Label4->setText(
        total <= 0 ? QString()
                   : FormatText(TranslateText(QStringLiteral("%s von %s")),
                                {QLocale().toString(done), QLocale().toString(total)})
                + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
    KeepResponsive(m_form, changed);
}

namespace {

// How long the box stands before keys and clicks reach it.
constexpr int FreshBoxMs = 700;

// Keeps from the box the keys and clicks given before the user could see
// it: a user who pressed Return or Escape again and again at a window that
// seemed to hang would close it unread, and the program with it. For a
// moment after it comes up the box takes no key and no click, and never
// the repeats of a key held down.
class TFreshBox : public QObject {
public:
    explicit TFreshBox(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_box && type == QEvent::Show && !m_shown) {
            m_shown = true;
            QTimer::singleShot(FreshBoxMs, this, [this] { m_fresh = false; });
        }
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != m_box && !m_box->isAncestorOf(widget)))
            return false;
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return m_fresh || static_cast<QKeyEvent*>(event)->isAutoRepeat();
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return m_fresh;
        default:
            return false;
        }
    }

private:
    QWidget* m_box;
    bool m_shown = false;
    bool m_fresh = true;
};

} // namespace

void TDatabaseStatusWindow::Tell(const QString& text)
{
    if (!m_form) {
        ShowMessage(text);
        return;
    }
    // Keys and clicks the window system still holds (given while the work
    // kept them back, between its steps) reach the modal window now, not
    // the box; those that come as the box comes up are kept from it.
    m_form->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!m_form) {
        ShowMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, ProductName, text, QMessageBox::Ok, m_form);
    const TFreshBox fresh(&box);
    box.exec();
}

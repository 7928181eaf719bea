#include "platform/forms/TextCut.h"

#include "platform/state/Translate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

const char* const WatcherName = "kcTextCutNotice";

class TTextCutNotice : public QObject {
public:
    explicit TTextCutNotice(QLineEdit* edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QLatin1String(WatcherName));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::inputRejected, this, [this] { Rejected(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key that types a character: a full field just takes no more.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Paste) && !key->text().isEmpty()) {
                m_typing = true;
                QTimer::singleShot(0, this, [this] { m_typing = false; });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Rejected()
    {
        // A validator's refusal leaves the text short of the limit.
        if (m_typing || m_told || !m_edit || m_edit->text().size() < m_edit->maxLength())
            return;
        m_told = true;
        // Told once the insertion is done, not inside it.
        QTimer::singleShot(0, this, [this] {
            m_told = false;
            if (!m_edit)
                return;
            QMessageBox::information(m_edit->window(), PlatformTr(QStringLiteral("Information")),
                                     PlatformTr(QStringLiteral("Der eingefügte Text ist länger, als das Feld erlaubt, "
                                                               "und wurde auf %1 Zeichen gekürzt."))
                                         .arg(m_edit->maxLength()));
        });
    }

    QPointer<QLineEdit> m_edit;
    bool m_typing = false;
    bool m_told = false;
};

} // namespace

void WatchTextCut(QLineEdit* iEdit)
{
    if (iEdit && !iEdit->findChild<QObject*>(QLatin1String(WatcherName), Qt::FindDirectChildrenOnly))
        new TTextCutNotice(iEdit);
}

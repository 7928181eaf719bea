#include "platform/forms/TextCut.h"

#include "platform/state/Translate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const char* const WatcherName = "kcTextCutNotice";

// A control character: C0 (NUL, TAB, line breaks, BEL, ESC, ...), DEL and C1.
bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }

class TTextCutNotice : public QObject {
public:
    explicit TTextCutNotice(QLineEdit* edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QLatin1String(WatcherName));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::inputRejected, this, [this] { Rejected(); });
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { DropControlCharacters(text); });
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

    // Whatever way a text came in (typed, pasted, dropped), its control
    // characters go: the edit takes the rest as one more step of its undo,
    // the cursor stays behind what came in, and textEdited tells the rest.
    void DropControlCharacters(const QString& text)
    {
        if (!m_edit || !m_edit->inputMask().isEmpty() || std::none_of(text.begin(), text.end(), IsControl))
            return;
        const int cursor = m_edit->cursorPosition();
        QString kept;
        int at = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (IsControl(text.at(i)))
                continue;
            kept += text.at(i);
            if (i < cursor)
                ++at;
        }
        m_edit->selectAll();
        m_edit->insert(kept);
        m_edit->setCursorPosition(at);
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

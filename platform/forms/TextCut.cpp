#include "platform/forms/TextCut.h"

#include "platform/state/Translate.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <climits>

namespace {

const char* const WatcherName = "kcTextCutNotice";
const char* const NoteLimitName = "kcNoteLimit";

// A control character: C0 (NUL, TAB, line breaks, BEL, ESC, ...), DEL and C1.
bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }

// The characters of a text as the database counts them: a surrogate pair
// (a character outside the BMP) is one.
qsizetype CharacterCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    return count;
}

// Where the last count characters before end begin: whole characters, a
// surrogate pair is never split.
qsizetype StartOfLast(QStringView text, qsizetype end, qsizetype count)
{
    qsizetype from = end;
    for (; count > 0 && from > 0; --count) {
        --from;
        if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
            --from;
    }
    return from;
}

// Tells the user, once the insertion is done, that a text that came in was
// cut to the characters the field takes; a key typed into a full field is
// simply not taken, without a word.
class TCutNotice : public QObject {
public:
    explicit TCutNotice(QWidget* edit) : QObject(edit), m_widget(edit)
    {
        edit->installEventFilter(this);
        // A combo box hands the keys typed into it to its line edit itself.
        if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit)
            combo->installEventFilter(this);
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

    void Tell(int characters)
    {
        if (m_typing || m_told || !m_widget)
            return;
        m_told = true;
        // Told once the insertion is done, not inside it; also when the
        // edit is gone by then (the editor of a cell left at once).
        QTimer::singleShot(0, qApp, [self = QPointer<TCutNotice>(this), window = QPointer<QWidget>(m_widget->window()),
                                     characters] {
            if (self)
                self->m_told = false;
            if (!window)
                return;
            QMessageBox::information(window, PlatformTr(QStringLiteral("Information")),
                                     PlatformTr(QStringLiteral("Der eingefügte Text ist länger, als das Feld erlaubt, "
                                                               "und wurde auf %1 Zeichen gekürzt."))
                                         .arg(characters));
        });
    }

private:
    QPointer<QWidget> m_widget;
    bool m_typing = false;
    bool m_told = false;
};

// The characters a line edit takes (LimitCharacters). What goes beyond is
// cut as it comes in, just before the cursor; the edit hears of the cut as
// of a text cut to its maximum length (inputRejected). (The edit takes the
// cut text as a text set anew: its undo steps before go.)
class TCharacterLimit : public QValidator {
public:
    TCharacterLimit(QLineEdit* edit, int characters) : QValidator(edit), m_edit(edit), m_characters(characters) {}

    int Characters() const { return m_characters; }
    void SetCharacters(int characters) { m_characters = characters; }

    State validate(QString& input, int& pos) const override
    {
        const qsizetype excess = CharacterCount(input) - m_characters;
        if (excess <= 0)
            return Acceptable;
        const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
        const qsizetype from = StartOfLast(input, end, excess);
        input.remove(from, end - from);
        pos = int(from);
        // What the text held beyond the limit before goes from its end.
        if (const qsizetype over = CharacterCount(input) - m_characters; over > 0) {
            input.truncate(StartOfLast(input, input.size(), over));
            pos = std::min(pos, int(input.size()));
        }
        if (m_edit)
            emit m_edit->inputRejected();
        return Acceptable;
    }

private:
    QPointer<QLineEdit> m_edit;
    int m_characters;
};

const TCharacterLimit* CharacterLimitOf(const QLineEdit* edit)
{
    return dynamic_cast<const TCharacterLimit*>(edit->validator());
}

// The characters the edit takes: its limit of characters, else its maximum
// length.
int Limit(const QLineEdit* edit)
{
    const TCharacterLimit* limit = CharacterLimitOf(edit);
    return limit ? limit->Characters() : edit->maxLength();
}

// Whether the edit holds all it takes (counted as its limit counts).
bool IsFull(const QLineEdit* edit)
{
    const qsizetype length = CharacterLimitOf(edit) ? CharacterCount(edit->text()) : edit->text().size();
    return length >= Limit(edit);
}

class TTextCutNotice : public TCutNotice {
public:
    explicit TTextCutNotice(QLineEdit* edit) : TCutNotice(edit), m_edit(edit)
    {
        setObjectName(QLatin1String(WatcherName));
        connect(edit, &QLineEdit::inputRejected, this, [this] { Rejected(); });
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { DropControlCharacters(text); });
    }

private:
    void Rejected()
    {
        // A validator's refusal leaves the text short of the limit.
        if (m_edit && IsFull(m_edit))
            Tell(Limit(m_edit));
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
};

// The characters a note takes (LimitCharacters). What goes beyond is cut
// as it comes in, just before where it ends; the cut is one step of the
// note's undo with what came in.
class TNoteLimit : public TCutNotice {
public:
    TNoteLimit(QPlainTextEdit* edit, int characters) : TCutNotice(edit), m_edit(edit), m_characters(characters)
    {
        setObjectName(QLatin1String(NoteLimitName));
        connect(edit->document(), &QTextDocument::contentsChange, this,
                [this](int at, int, int added) { m_end = at + added; });
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { Cut(); });
    }

    void SetCharacters(int characters)
    {
        m_characters = characters;
        m_end = INT_MAX;
        Cut();
    }

private:
    void Cut()
    {
        if (m_cutting || !m_edit || m_characters <= 0)
            return;
        const QScopedValueRollback<bool> cutting(m_cutting, true);
        bool cut = false;
        for (;;) {
            // Positions in the document are those in its plain text (a
            // paragraph's end is one, as the line break it becomes).
            const QString text = m_edit->toPlainText();
            const qsizetype excess = CharacterCount(text) - m_characters;
            if (excess <= 0)
                break;
            const qsizetype end = std::clamp<qsizetype>(m_end, 0, text.size());
            QTextCursor cursor(m_edit->document());
            cursor.joinPreviousEditBlock();
            cursor.setPosition(int(StartOfLast(text, end, excess)));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.endEditBlock();
            cut = true;
            // What the note held beyond the limit before goes from its end.
            m_end = INT_MAX;
        }
        if (cut)
            Tell(m_characters);
    }

    QPointer<QPlainTextEdit> m_edit;
    int m_characters;
    int m_end = INT_MAX; // where what came in last ends
    bool m_cutting = false;
};

} // namespace

void WatchTextCut(QLineEdit* iEdit)
{
    if (iEdit && !iEdit->findChild<QObject*>(QLatin1String(WatcherName), Qt::FindDirectChildrenOnly))
        new TTextCutNotice(iEdit);
}

void LimitCharacters(QLineEdit* iEdit, int iCharacters)
{
    if (!iEdit || iCharacters <= 0)
        return;
    if (auto* limit = const_cast<TCharacterLimit*>(CharacterLimitOf(iEdit)))
        limit->SetCharacters(iCharacters);
    else if (iEdit->validator())
        iEdit->setMaxLength(iCharacters);
    else
        iEdit->setValidator(new TCharacterLimit(iEdit, iCharacters));
    // A text it holds already is cut as well.
    if (CharacterCount(iEdit->text()) > iCharacters)
        iEdit->setText(iEdit->text());
}

void LimitCharacters(QPlainTextEdit* iEdit, int iCharacters)
{
    if (!iEdit)
        return;
    if (auto* limit = dynamic_cast<TNoteLimit*>(
            iEdit->findChild<QObject*>(QLatin1String(NoteLimitName), Qt::FindDirectChildrenOnly)))
        limit->SetCharacters(iCharacters);
    else if (iCharacters > 0)
        (new TNoteLimit(iEdit, iCharacters))->SetCharacters(iCharacters);
}

/*
 * Filters the keys typed into edits, cleans texts meant for SQL, wraps mail lines and lends out
 * one colour picker. InstallKeyCheck hangs an event filter on an edit, which hands typed
 * characters to a check function such as CheckSQLKey. CheckWordWarp sends its lines one by one
 * through WrapLine and joins the chunks. The form enters itself in Global_Input_Form, and
 * ChooseColor falls back to a dialog of its own while that pointer is null.
 */
#include "core/util/Global_Input.h"

#include "core/util/Global_Functions.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

TGlobal_Input_Form* Global_Input_Form = nullptr;

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString QuotePrefix = QStringLiteral("> ");

// Passes every typed character through a key check: a key whose character
// becomes the null character is eaten, a changed character arrives in its
// place.
class TKeyCheckFilter : public QObject {
public:
    TKeyCheckFilter(QObject* parent, void (*check)(QChar&)) : QObject(parent), m_check(check) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The changed key sent below passes through this same filter again; the flag lets it by,
        // otherwise it would be checked a second time.
        if (event->type() != QEvent::KeyPress || m_resending)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QString text = key->text();
        for (QChar& c : text) {
            // Control keys (Backspace, Enter, Delete) are no typed characters.
            if (c.unicode() < 32 || c.unicode() == 127)
                continue;
            // The check works on a copy of the key's text. One character turned into null eats the
            // whole key event, even if its text holds several characters.
            m_check(c);
            if (c.isNull())
                return true;
        }
        if (text == key->text())
            return false;
        // sendEvent delivers before it returns, so an event on the stack is enough and the flag
        // covers just this one delivery. Returning true afterwards stops the original key, which
        // would otherwise be typed as well.
        QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(), key->count());
        m_resending = true;
        QCoreApplication::sendEvent(watched, &changed);
        m_resending = false;
        return true;
    }

private:
    void (*m_check)(QChar&);
    bool m_resending = false;
};

// An empty line counts as blank too; a tab does not.
bool OnlyBlanks(const QString& line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// A hyphen at 1-based position iHyphen of the text belongs to a link when
// the word that holds it begins with one of the link prefixes.
bool HyphenInLink(const QString& iText, int iHyphen)
{
    // Upper case, because the word is upper-cased before the comparison.
    static const QStringList prefixes = {QStringLiteral("HTTP://"), QStringLiteral("MAILTO:"),
                                         QStringLiteral("WWW."),    QStringLiteral("HTTPS://"),
                                         QStringLiteral("FTP://"),  QStringLiteral("NNTP://")};
    QString word = iText.left(iHyphen);
    const int blank = LastCharPos(QLatin1Char(' '), word.left(iHyphen - 1));
    if (blank > 0)
        word = word.mid(blank);
    word = word.toUpper();
    for (const QString& p : prefixes)
        if (word.startsWith(p))
            return true;
    return false;
}

// One source line as its chunks.
void WrapLine(const QString& iLine, int iWidth, bool iMail, QStringList& ioChunks)
{
    // Blank lines pass unchanged even when they are longer than the width, so they are not cut
    // into several lines.
    if (OnlyBlanks(iLine)) {
        ioChunks << iLine;
        return;
    }
    const QString prefix = iMail && iLine.startsWith(QuotePrefix) ? QuotePrefix : QString();
    const auto add = [&](const QString& chunk) {
        ioChunks << (prefix.isEmpty() || chunk.startsWith(prefix) ? chunk : prefix + chunk);
    };
    QString rest = iLine;
    while (rest.size() > iWidth) {
        const QString head = rest.left(iWidth);
        const int blank = LastCharPos(QLatin1Char(' '), head);
        int hyphen = LastCharPos(QLatin1Char('-'), head);
        // No earlier hyphen has to be tried: one outside the link stands before the blank that
        // precedes the link, so that blank is the later place anyway.
        if (hyphen > 0 && HyphenInLink(head, hyphen))
            hyphen = 0;
        // The later of the two places wins. With width 12, "send a well-known text" has its blank
        // at 7 and its hyphen at 12, giving "send a well-" and "known text".
        const int at = hyphen > 0 && (blank == 0 || blank < hyphen) ? hyphen : blank;
        // Without a place to break, the remainder stays whole; going on would remove nothing and
        // loop forever.
        if (at == 0)
            break;
        add(rest.left(at));
        rest.remove(0, at);
    }
    if (!rest.isEmpty())
        add(rest);
}
}

TGlobal_Input_Form::TGlobal_Input_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Input_Form"));
    Global_Input_Form = this;
}

// The dialog has no parent, so it is deleted here. The global pointer is cleared only if it still
// names this instance, so a form created later stays registered.
TGlobal_Input_Form::~TGlobal_Input_Form()
{
    delete m_colorDialog.data();
    if (Global_Input_Form == this)
        Global_Input_Form = nullptr;
}

QColorDialog* TGlobal_Input_Form::ColorDialog()
{
    // The QPointer turns null if the dialog is deleted elsewhere; the next call then makes a new
    // one.
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog;
        m_colorDialog->setObjectName(QStringLiteral("ColorDialog"));
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return m_colorDialog;
}

bool TGlobal_Input_Form::ExecuteColorDialog(QColor& ioColor)
{
    QColorDialog* dialog = ColorDialog();
    dialog->setCurrentColor(ioColor);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    ioColor = dialog->selectedColor();
    return true;
}

bool ChooseColor(QColor& ioColor, QWidget* iParent)
{
    if (Global_Input_Form)
        return Global_Input_Form->ExecuteColorDialog(ioColor);
    const QColor chosen = QColorDialog::getColor(ioColor, iParent, QString(), QColorDialog::DontUseNativeDialog);
    if (chosen.isValid())
        ioColor = chosen;
    return chosen.isValid();
}

void TGlobal_Input_Form::CheckSQLKey(QChar& iKey)
{
    // The apostrophe passes: names like "O'Neill" are typed, and every value
    // reaches SQL as a parameter or quoted by the data layer.
    if (iKey == QLatin1Char('"'))
        iKey = QChar(0);
}

// Stricter than CheckSQLKey, since the apostrophe goes too: "O'Neill" comes back as "ONeill".
QString TGlobal_Input_Form::CheckSQLString(const QString& iString)
{
    QString result;
    result.reserve(iString.size());
    for (QChar c : iString)
        if (c.unicode() >= 32 && c != QLatin1Char('"') && c != QLatin1Char('\''))
            result += c;
    return result;
}

QString TGlobal_Input_Form::CheckWordWarp(const QStringList& iSource, int iWordWarp, bool iMail)
{
    QStringList chunks;
    if (iWordWarp <= 10)
        chunks = iSource;
    else
        for (const QString& line : iSource)
            WrapLine(line, iWordWarp, iMail, chunks);
    QString text;
    for (const QString& chunk : chunks)
        text += chunk + LineBreak;
    return text;
}

void InstallKeyCheck(QWidget* iEdit, void (*iCheckKey)(QChar&))
{
    // The edit is the filter's parent and deletes it. A second call for the same edit adds a
    // second filter, and the one installed last runs first.
    iEdit->installEventFilter(new TKeyCheckFilter(iEdit, iCheckKey));
}

void InstallCheckSQLKey(QWidget* iEdit) { InstallKeyCheck(iEdit, TGlobal_Input_Form::CheckSQLKey); }

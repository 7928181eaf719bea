/*
 * Each command works on the editor it is given and keeps no state about it. Formatting commands
 * read the current format with RichEditCurrentText, build a QTextCharFormat holding just the
 * properties to change and pass it to Merge. The overloads for TDBRichEdit ask CanChange first and
 * then call the QTextEdit overload of the same name. Toolbar actions take a third way in:
 * RunCommand looks up Global_RichEdit_Form at the moment of the click and picks the overload by
 * the editor's real class.
 */
#include "toolkit/richtext/Global_RichEdit.h"

#include "core/language/Global_Language.h"
#include "core/util/Global_Input.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/richtext/RichText.h"

#include <QAction>
#include <QFontDialog>
#include <QIcon>
#include <QPointer>
#include <QMenu>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>

TGlobal_RichEdit_Form* Global_RichEdit_Form = nullptr;

// Sets the two choosers to real dialogs. They are plain function members, so a caller can replace
// them and run SetFont and SetColor without a dialog. The global pointer is not set here; whoever
// creates the instance has to assign it.
TGlobal_RichEdit_Form::TGlobal_RichEdit_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_RichEdit_Form"));
    // ioFont is written only after OK, so a cancelled dialog leaves the caller's font as it was.
    FontChooser = [](QFont& ioFont, QWidget* iParent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, ioFont, iParent, TranslateText(QStringLiteral("Schriftart")));
        if (ok)
            ioFont = chosen;
        return ok;
    };
    ColorChooser = &ChooseColor;
}

// Clears the global pointer only when it refers to this instance, so destroying a second one does
// not take the service away from the toolbars.
TGlobal_RichEdit_Form::~TGlobal_RichEdit_Form()
{
    if (Global_RichEdit_Form == this)
        Global_RichEdit_Form = nullptr;
}

// Plain editors -----------------------------------------------------------------

void TGlobal_RichEdit_Form::DoUndo(QTextEdit* iRichEdit) { iRichEdit->undo(); }
void TGlobal_RichEdit_Form::DoRedo(QTextEdit* iRichEdit) { iRichEdit->redo(); }
void TGlobal_RichEdit_Form::DoCut(QTextEdit* iRichEdit) { iRichEdit->cut(); }
void TGlobal_RichEdit_Form::DoCopy(QTextEdit* iRichEdit) { iRichEdit->copy(); }
void TGlobal_RichEdit_Form::DoPaste(QTextEdit* iRichEdit) { iRichEdit->paste(); }

// The text is removed through a cursor, which works on the document and ignores the editor's
// read-only state; hence the check. Without a selection nothing is removed.
void TGlobal_RichEdit_Form::DoClear(QTextEdit* iRichEdit)
{
    if (!iRichEdit->isReadOnly())
        iRichEdit->textCursor().removeSelectedText();
}

QTextCharFormat TGlobal_RichEdit_Form::RichEditCurrentText(QTextEdit* iRichEdit) const
{
    const QTextCursor cursor = iRichEdit->textCursor();
    if (!cursor.hasSelection())
        return iRichEdit->currentCharFormat();
    // The selection's attributes: the first character's, with bold, italic
    // and underline only when every character of the selection has them.
    QTextCursor first(cursor);
    // charFormat describes the character before the cursor, so the cursor must stand one past the
    // first selected character. With a selection from 5 to 9, position 5 would give the format of
    // character 4; moving on to 6 gives that of character 5.
    first.setPosition(cursor.selectionStart());
    first.movePosition(QTextCursor::NextCharacter);
    QTextCharFormat attributes = first.charFormat();
    bool bold = true, italic = true, underline = true;
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // Visits the blocks that begin before the selection's end, and in each the fragments, which
    // are runs of equally formatted text. Positions count from the start of the document.
    for (QTextBlock b = iRichEdit->document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Skips fragments that only touch the selection. For a selection from 3 to 8, a
            // fragment at 0 with length 3 ends at 3 and is skipped, as is one starting at 8; one
            // at 2 with length 4 overlaps and counts.
            if (f.position() + f.length() <= start || f.position() >= end)
                continue;
            const QTextCharFormat cf = f.charFormat();
            // Any weight above Normal counts as bold, the same test that SetBold uses.
            bold = bold && cf.fontWeight() > QFont::Normal;
            italic = italic && cf.fontItalic();
            underline = underline && cf.fontUnderline();
        }
    }
    // These three overwrite what the first character had. If it is bold but a later one is not,
    // the result says Normal.
    attributes.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    attributes.setFontItalic(italic);
    attributes.setFontUnderline(underline);
    return attributes;
}

// The common end of the character formatting commands. Merging changes only the properties set in
// iFormat, so a new colour leaves font and size alone. The check is needed because the editor's
// read-only state stops the user's typing, not a call like this one.
void TGlobal_RichEdit_Form::Merge(QTextEdit* iRichEdit, const QTextCharFormat& iFormat)
{
    if (iRichEdit->isReadOnly())
        return;
    // With a selection its text changes, else the text typed next.
    iRichEdit->mergeCurrentCharFormat(iFormat);
}

void TGlobal_RichEdit_Form::SetFont(QTextEdit* iRichEdit)
{
    const QTextCharFormat current = RichEditCurrentText(iRichEdit);
    QFont font = current.font();
    // A format without its own family or size would turn into a QFont with the application's
    // defaults. The document's default font fills these gaps, so the dialog opens with what the
    // text really shows.
    if (current.fontFamilies().toStringList().isEmpty())
        font.setFamilies(QStringList{iRichEdit->document()->defaultFont().family()});
    if (current.fontPointSize() <= 0)
        font.setPointSizeF(iRichEdit->document()->defaultFont().pointSizeF());
    if (!FontChooser || !FontChooser(font, iRichEdit->window()))
        return;
    // Starts from an empty format instead of the current one, so properties the dialog does not
    // cover, such as the colour, stay as they are in each part of the selection.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{font.family()});
    // pointSizeF is -1 for a font measured in pixels; the size is then left unchanged.
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    Merge(iRichEdit, f);
    // Gives the keyboard back to the editor after the dialog, so that typing continues with the
    // chosen format.
    iRichEdit->setFocus();
}

void TGlobal_RichEdit_Form::SetColor(QTextEdit* iRichEdit)
{
    const QTextCharFormat current = RichEditCurrentText(iRichEdit);
    // Text without a colour of its own is drawn in the palette's text colour, while foreground()
    // would report the black of an empty brush. The palette colour is therefore the right preset
    // for the dialog.
    QColor color = current.hasProperty(QTextFormat::ForegroundBrush) ? current.foreground().color()
                                                                      : iRichEdit->palette().color(QPalette::Text);
    if (!ColorChooser || !ColorChooser(color, iRichEdit->window()))
        return;
    QTextCharFormat f;
    f.setForeground(color);
    Merge(iRichEdit, f);
    iRichEdit->setFocus();
}

void TGlobal_RichEdit_Form::SetBold(QTextEdit* iRichEdit)
{
    QTextCharFormat f;
    // A partly bold selection is reported as Normal, so the first call makes all of it bold and
    // the second makes all of it normal. SetItalic and SetUnderline toggle by the same rule.
    f.setFontWeight(RichEditCurrentText(iRichEdit).fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    Merge(iRichEdit, f);
}

void TGlobal_RichEdit_Form::SetItalic(QTextEdit* iRichEdit)
{
    QTextCharFormat f;
    f.setFontItalic(!RichEditCurrentText(iRichEdit).fontItalic());
    Merge(iRichEdit, f);
}

void TGlobal_RichEdit_Form::SetUnderline(QTextEdit* iRichEdit)
{
    QTextCharFormat f;
    f.setFontUnderline(!RichEditCurrentText(iRichEdit).fontUnderline());
    Merge(iRichEdit, f);
}

void TGlobal_RichEdit_Form::SetAlign(QTextEdit* iRichEdit, int iAlign)
{
    if (iRichEdit->isReadOnly())
        return;
    // Any value other than reaRight (1) and reaCenter (2) aligns left. AlignAbsolute keeps left
    // and right literal; without it Qt swaps them in paragraphs that run from right to left.
    iRichEdit->setAlignment(iAlign == reaRight    ? Qt::AlignRight | Qt::AlignAbsolute
                            : iAlign == reaCenter ? Qt::AlignHCenter
                                                  : Qt::AlignLeft | Qt::AlignAbsolute);
}

// Switches bullets on or off for the paragraphs of the selection, or for the cursor's paragraph
// when nothing is selected. The paragraph holding the cursor decides the direction: if it is in a
// list, the whole selection loses its bullets, even where only some paragraphs had them.
void TGlobal_RichEdit_Form::SetNumbers(QTextEdit* iRichEdit)
{
    if (iRichEdit->isReadOnly())
        return;
    QTextCursor cursor = iRichEdit->textCursor();
    // Groups the changes to all paragraphs, so that one undo takes them back together.
    cursor.beginEditBlock();
    if (QTextList* list = cursor.currentList()) {
        // Bullets off for the paragraphs of the selection.
        const QTextBlock last = iRichEdit->document()->findBlock(cursor.selectionEnd());
        for (QTextBlock b = iRichEdit->document()->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* own = b.textList())
                own->remove(b);
            QTextCursor c(b);
            // Must be read after the removal, because the block format also carries the list
            // membership; an earlier copy would put the paragraph back into the list.
            QTextBlockFormat bf = b.blockFormat();
            // Leaving a list adds the list's indent to the paragraph's own, so it is reset to
            // bring the text back to the margin. Paragraphs in the selection that were in no list
            // lose their indent too.
            bf.setIndent(0);
            c.setBlockFormat(bf);
            if (b == last)
                break;
        }
        Q_UNUSED(list);
    } else {
        // Makes the selected paragraphs items of one new list with round bullets, not numbers.
        cursor.createList(QTextListFormat::ListDisc);
    }
    cursor.endEditBlock();
}

QString TGlobal_RichEdit_Form::RichEditToString(QTextEdit* iRichEdit) const
{
    return DocumentToRtf(iRichEdit->document());
}

// Writes to the document without asking for read-only, unlike the commands above, so a read-only
// editor can still be filled.
void TGlobal_RichEdit_Form::RichEditFromString(QTextEdit* iRichEdit, const QString& iString)
{
    RtfToDocument(iString, iRichEdit->document());
}

// Data-bound editors ---------------------------------------------------------

bool TGlobal_RichEdit_Form::CanChange(const TDBRichEdit* iRichEdit)
{
    // A null editor counts as not changeable. An editor without a binding depends on its own
    // read-only state alone, and a binding without a dataset on its ReadOnly flag.
    if (!iRichEdit || iRichEdit->isReadOnly())
        return false;
    const TDBBinding* binding = TDBBinding::Of(iRichEdit);
    if (!binding)
        return true;
    const TDataSet* dataSet = TDBBinding::DataSetOf(iRichEdit);
    return !binding->ReadOnly && (!dataSet || dataSet->CanModify());
}

// Expands to a complete statement and expects the parameter to be called iRichEdit. A refused
// command simply does nothing.
#define KC_BOUND(call)                                                                                       \
    if (CanChange(iRichEdit))                                                                                \
        call;

// The cast selects the QTextEdit overload. Without it the call would resolve to this same method
// and recurse without end.
void TGlobal_RichEdit_Form::DoUndo(TDBRichEdit* iRichEdit) { KC_BOUND(DoUndo(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::DoRedo(TDBRichEdit* iRichEdit) { KC_BOUND(DoRedo(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::DoCut(TDBRichEdit* iRichEdit) { KC_BOUND(DoCut(static_cast<QTextEdit*>(iRichEdit))) }
// Copying changes no data, so it skips CanChange and also works on a locked dataset.
void TGlobal_RichEdit_Form::DoCopy(TDBRichEdit* iRichEdit) { DoCopy(static_cast<QTextEdit*>(iRichEdit)); }
void TGlobal_RichEdit_Form::DoPaste(TDBRichEdit* iRichEdit) { KC_BOUND(DoPaste(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::DoClear(TDBRichEdit* iRichEdit) { KC_BOUND(DoClear(static_cast<QTextEdit*>(iRichEdit))) }
QTextCharFormat TGlobal_RichEdit_Form::RichEditCurrentText(TDBRichEdit* iRichEdit) const
{
    return RichEditCurrentText(static_cast<QTextEdit*>(iRichEdit));
}
// The check comes before the plain command, so no font dialog opens for an editor that may not be
// changed; the same holds for the colour dialog.
void TGlobal_RichEdit_Form::SetFont(TDBRichEdit* iRichEdit) { KC_BOUND(SetFont(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::SetColor(TDBRichEdit* iRichEdit) { KC_BOUND(SetColor(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::SetBold(TDBRichEdit* iRichEdit) { KC_BOUND(SetBold(static_cast<QTextEdit*>(iRichEdit))) }
void TGlobal_RichEdit_Form::SetItalic(TDBRichEdit* iRichEdit)
{
    KC_BOUND(SetItalic(static_cast<QTextEdit*>(iRichEdit)))
}
void TGlobal_RichEdit_Form::SetUnderline(TDBRichEdit* iRichEdit)
{
    KC_BOUND(SetUnderline(static_cast<QTextEdit*>(iRichEdit)))
}
void TGlobal_RichEdit_Form::SetAlign(TDBRichEdit* iRichEdit, int iAlign)
{
    KC_BOUND(SetAlign(static_cast<QTextEdit*>(iRichEdit), iAlign))
}
void TGlobal_RichEdit_Form::SetNumbers(TDBRichEdit* iRichEdit)
{
    KC_BOUND(SetNumbers(static_cast<QTextEdit*>(iRichEdit)))
}

#undef KC_BOUND

// The toolbar ----------------------------------------------------------------

namespace {

// Runs a command of the service on the editor: the data-bound family for a
// data-bound editor.
template <class Plain, class Bound>
void RunCommand(QTextEdit* edit, Plain plain, Bound bound)
{
    // Covers a click when no service exists or after the editor was destroyed.
    if (!Global_RichEdit_Form || !edit)
        return;
    // Overloads are chosen by the declared type, and here that is QTextEdit even for a data-bound
    // editor. Without this run-time test such an editor would get the plain command and bypass
    // CanChange.
    if (auto* bound_edit = qobject_cast<TDBRichEdit*>(edit))
        bound(Global_RichEdit_Form, bound_edit);
    else
        plain(Global_RichEdit_Form, edit);
}

} // namespace

QToolButton* CreateMenuButton(QToolBar* iBar, const char* iName, const char* iCaption,
                             const QList<QList<QAction*>>& iGroups)
{
    // The bar is the menu's parent and so deletes it; setMenu does not take ownership.
    auto* menu = new QMenu(iBar);
    for (const QList<QAction*>& group : iGroups) {
        // A separator is added only once the menu has entries, so it never starts with one.
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addActions(group);
    }
    auto* button = new QToolButton(iBar);
    button->setObjectName(QLatin1String(iName));
    button->setText(TranslateText(QString::fromUtf8(iCaption)));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QToolBar* CreateRichEditToolBar(QTextEdit* iRichEdit, QWidget* iParent)
{
    auto* bar = new QToolBar(iParent);
    bar->setObjectName(QStringLiteral("BarMemo"));
    bar->setWindowTitle(TranslateText(QStringLiteral("Notizen")));
    bar->setIconSize(QSize(16, 16));
    // Pictures where the desktop's icon theme has them, else the captions.
    bar->setToolButtonStyle(QIcon::hasThemeIcon(QStringLiteral("format-text-bold")) ? Qt::ToolButtonIconOnly
                                                                                     : Qt::ToolButtonTextOnly);
    // The actions belong to the bar, which can outlive the editor. The QPointer turns null when
    // the editor is destroyed, and RunCommand then stops.
    QPointer<QTextEdit> edit(iRichEdit);

    // Creates one action owned by the bar. The editor pointer and the command are captured by
    // value, because the click comes long after this function has returned.
    const auto action = [&](const char* name, const char* caption, const char* icon, auto command) {
        auto* a = new QAction(TranslateText(QString::fromUtf8(caption)), bar);
        a->setObjectName(QLatin1String(name));
        a->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        QObject::connect(a, &QAction::triggered, bar, Guarded([edit, command] { command(edit.data()); }));
        return a;
    };
// Builds a function with both variants of a command. A macro is used because the name is
// overloaded: the type of x picks the right method in each inner lambda.
#define KC_COMMAND(method)                                                                                   \
    [](QTextEdit* e) {                                                                                       \
        RunCommand(                                                                                          \
            e, [](TGlobal_RichEdit_Form* s, QTextEdit* x) { s->method(x); },                                 \
            [](TGlobal_RichEdit_Form* s, TDBRichEdit* x) { s->method(x); });                                 \
    }
#define KC_ALIGN(align)                                                                                      \
    [](QTextEdit* e) {                                                                                       \
        RunCommand(                                                                                          \
            e, [](TGlobal_RichEdit_Form* s, QTextEdit* x) { s->SetAlign(x, align); },                        \
            [](TGlobal_RichEdit_Form* s, TDBRichEdit* x) { s->SetAlign(x, align); });                        \
    }
    QAction* undo = action("MemoUndo", "Rückgängig", "edit-undo", KC_COMMAND(DoUndo));
    QAction* cut = action("MemoCut", "Ausschneiden", "edit-cut", KC_COMMAND(DoCut));
    QAction* copy = action("MemoCopy", "Kopieren", "edit-copy", KC_COMMAND(DoCopy));
    QAction* paste = action("MemoPaste", "Einfügen", "edit-paste", KC_COMMAND(DoPaste));
    QAction* clear = action("MemoClear", "Löschen", "edit-delete", KC_COMMAND(DoClear));
    QAction* font = action("MemoFont", "Schriftart", "preferences-desktop-font", KC_COMMAND(SetFont));
    QAction* color = action("MemoColor", "Farbe", "format-text-color", KC_COMMAND(SetColor));
    QAction* bold = action("MemoBold", "Fett", "format-text-bold", KC_COMMAND(SetBold));
    QAction* underline = action("MemoUnderline", "Unterstrichen", "format-text-underline", KC_COMMAND(SetUnderline));
    QAction* italic = action("MemoItalic", "Kursiv", "format-text-italic", KC_COMMAND(SetItalic));
    QAction* left = action("MemoLeft", "Linksbündig", "format-justify-left", KC_ALIGN(reaLeft));
    QAction* center = action("MemoCenter", "Zentriert", "format-justify-center", KC_ALIGN(reaCenter));
    QAction* right = action("MemoRight", "Rechtsbündig", "format-justify-right", KC_ALIGN(reaRight));
    QAction* numbers = action("MemoNumbers", "Aufzählung", "format-list-unordered", KC_COMMAND(SetNumbers));
#undef KC_COMMAND
#undef KC_ALIGN
    // The click does not read this value, since each action's alignment is already fixed in its
    // lambda.
    left->setData(int(reaLeft));
    center->setData(int(reaCenter));
    right->setData(int(reaRight));

    const auto menuButton = [&](const char* name, const char* caption, const QList<QList<QAction*>>& groups) {
        bar->addWidget(CreateMenuButton(bar, name, caption, groups));
    };
    // The menus and the buttons below share the same QAction objects, so disabling or hiding one
    // action affects both places.
    menuButton("MemoEdit", "Bearbeiten", {{undo}, {cut, copy, paste, clear}});
    menuButton("MemoFormat", "Format", {{font}, {color}, {bold, underline, italic}, {left, center, right}, {numbers}});
    bar->addSeparator();
    bar->addActions({font, color});
    bar->addSeparator();
    bar->addActions({bold, underline, italic});
    bar->addSeparator();
    bar->addActions({left, center, right});
    bar->addSeparator();
    bar->addAction(numbers);
    return bar;
}

/*
 * Edits an HTML text in two tabs, a browser in design mode and a memo with the source, and leaves
 * the result in the global EnteredHTML. The two tabs are not kept in step while typing: the text
 * is carried over when the user changes tabs, and OK fetches it from the browser if that tab is in
 * front. LoadWebBrowser fills the memo first and the browser from it. The toolbar actions work on
 * the tab they belong to, through the HTML command helpers for the browser and through
 * SourceInsert or SourceWrap for the memo.
 */
#include "toolkit/richtext/Global_HTMLEdit.h"
#include "toolkit/ToolkitGlobals.h"
#include "platform/forms/Guard.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/FileHelpers.h"
#include "core/util/HTMLCommands.h"
#include "platform/browser/HTMLBrowser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog's result, written by BitBtnOKClick; cancelling does not touch it, so a caller has to
// look at the dialog's result before using it.
QString EnteredHTML;
TGlobal_HTMLEdit_Form* Global_HTMLEdit_Form = nullptr;

namespace {

// HTML source colouring: tags, attribute names and values, references and
// comments.
class THTMLHighlighter : public QSyntaxHighlighter {
public:
    explicit THTMLHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
    {
        m_tag.setForeground(QColor(0x00, 0x00, 0x80));
        m_tag.setFontWeight(QFont::Bold);
        m_attribute.setForeground(QColor(0x80, 0x00, 0x00));
        m_value.setForeground(QColor(0x00, 0x00, 0xFF));
        m_reference.setForeground(QColor(0x80, 0x00, 0x80));
        m_comment.setForeground(QColor(0x80, 0x80, 0x80));
        m_comment.setFontItalic(true);
    }

protected:
    // Runs for one line at a time. A later setFormat replaces an earlier one on the same
    // characters, so the order is the ranking: tag, attribute name, value, reference, and the
    // comment on top of all.
    void highlightBlock(const QString& text) override
    {
        // A tag is found only when it opens and closes on the same line, since each call sees the
        // text of one block.
        static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
        static const QRegularExpression attribute(QStringLiteral("\\s([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*="));
        static const QRegularExpression value(QStringLiteral("\"[^\"]*\"|'[^']*'"));
        static const QRegularExpression reference(QStringLiteral("&[#A-Za-z0-9]+;"));
        for (auto m = tag.globalMatch(text); m.hasNext();) {
            const auto t = m.next();
            setFormat(t.capturedStart(), t.capturedLength(), m_tag);
            const QString inner = t.captured();
            for (auto a = attribute.globalMatch(inner); a.hasNext();) {
                const auto n = a.next();
                // Positions in inner count from the tag's "<", so the tag's start is added. With
                // <A HREF="x"> at column 10, group 1 starts at 3 and the name is coloured from
                // column 13 for 4 characters.
                setFormat(t.capturedStart() + n.capturedStart(1), n.capturedLength(1), m_attribute);
            }
            // Values come after the names, so that something like " a=" inside a quoted value
            // loses the attribute colour again.
            for (auto v = value.globalMatch(inner); v.hasNext();) {
                const auto n = v.next();
                setFormat(t.capturedStart() + n.capturedStart(), n.capturedLength(), m_value);
            }
        }
        for (auto m = reference.globalMatch(text); m.hasNext();) {
            const auto r = m.next();
            setFormat(r.capturedStart(), r.capturedLength(), m_reference);
        }
        // Comments, also over several lines (block state 1: inside one).
        int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QLatin1String("<!")));
        // The state is 0 unless an open comment is found below. When a line's state changes, Qt
        // highlights the next line again, so opening or closing a comment recolours the lines
        // after it.
        setCurrentBlockState(0);
        while (start >= 0) {
            // The search for the end skips the two characters of "<!", except on a line that
            // begins inside a comment, where "->" may stand at position 0. In "a <!- x -> b" start
            // is 2 and end is 8, so the length is 8 and the colour covers columns 2 to 9.
            const int end = int(text.indexOf(QLatin1String("->"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
            int length;
            if (end < 0) {
                // No end on this line: the rest is comment, and state 1 tells the next line to go
                // on from its position 0.
                setCurrentBlockState(1);
                length = int(text.size()) - start;
            } else {
                length = end - start + 2;
            }
            setFormat(start, length, m_comment);
            // Further comments on the same line are looked for behind the one just coloured; -1
            // ends the loop.
            start = end < 0 ? -1 : int(text.indexOf(QLatin1String("<!"), start + length));
        }
    }

private:
    QTextCharFormat m_tag, m_attribute, m_value, m_reference, m_comment;
};

const QString CRLF = QStringLiteral("\r\n");
// Used both by the "<BODY>" entry and by StandardDocument, so the two give the same tag.
const QString BodyTag = QStringLiteral("<BODY bgcolor=\"#FFFFFF\" text=\"#000000\">");

// Compares the caption stored in data(), not the visible text, so a lookup does not depend on what
// the action currently shows. The first match wins; an unknown caption gives nullptr.
QAction* FindAction(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (a->data().toString() == caption)
            return a;
    return nullptr;
}

// A toolbar button with a drop-down menu.
QMenu* AddMenu(QToolBar* bar, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setText(caption);
    // InstantPopup opens the menu at a plain click; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(caption, button);
    menu->setObjectName(name);
    button->setMenu(menu);
    bar->addWidget(button);
    return menu;
}

} // namespace

TGlobal_HTMLEdit_Form::TGlobal_HTMLEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_HTMLEdit_Form"));
    setWindowTitle(QStringLiteral("HTLM Seite"));
    setWindowIcon(QApplication::windowIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The browser page has to be added first: it gets index 0, which m_page is set to below.
    BuildBrowserPage();
    BuildSourcePage();

    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // QDialog makes its push buttons auto-default, so without this Enter in another control could
    // press one of them and close the window.
    for (QPushButton* b : {BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_HTMLEdit_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At a quit the text the user changed goes to the caller as OK gives it.
    SetQuitOK([this] { BitBtnOK->click(); });
    // The window sees the keys first: Esc cancels, F8 confirms.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, BitBtnCancel, &QPushButton::click);
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, BitBtnOK, &QPushButton::click);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    // Must stay before ReadFormSize below, as this fixed size would otherwise replace whatever
    // that call sets.
    resize(760, 560);

    TGlobal_Layout_Form::SetFormStyle(this);
    LastDialogResult = DialogResult::Cancelled;
    // The start tab is set and m_page noted before currentChanged is connected, so that building
    // the tabs does not already carry text from one page to the other.
    PageControl->setCurrentWidget(TabBrowser);
    m_page = 0;
    connect(PageControl, &QTabWidget::currentChanged, this, Guarded(this, &TGlobal_HTMLEdit_Form::PageControlChange));
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
}

TGlobal_HTMLEdit_Form::~TGlobal_HTMLEdit_Form()
{
    // Only the instance the global points to clears it; destroying another one leaves it alone.
    if (Global_HTMLEdit_Form == this)
        Global_HTMLEdit_Form = nullptr;
}

void TGlobal_HTMLEdit_Form::BuildBrowserPage()
{
    TabBrowser = new QWidget(PageControl);
    TabBrowser->setObjectName(QStringLiteral("TabBrowser"));
    PageControl->addTab(TabBrowser, QStringLiteral("Ansicht"));
    ToolBarBrowser = new QToolBar(QStringLiteral("Browser"), TabBrowser);
    ToolBarBrowser->setObjectName(QStringLiteral("ToolBarBrowser"));
    WebBrowser = RequireHTMLBrowser(TabBrowser);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));

    // Makes one action that runs a browser command and puts it into the menu, the toolbar or both;
    // either may be nullptr. Sharing the action keeps menu and toolbar alike. The command also
    // forms the object name, so "Bold" gives "BrowserBold", while the caption in data() is the key
    // for BrowserAction.
    auto command = [this](QMenu* menu, QToolBar* bar, const QString& caption, const QString& cmd, bool showUI) {
        QAction* action = new QAction(caption, this);
        action->setObjectName(QStringLiteral("Browser") + cmd);
        action->setData(caption);
        connect(action, &QAction::triggered, this, Guarded([this, cmd, showUI] { BrowserCommand(cmd, showUI); }));
        if (menu)
            menu->addAction(action);
        if (bar)
            bar->addAction(action);
        m_browserActions << action;
        return action;
    };
    QMenu* system = AddMenu(ToolBarBrowser, QStringLiteral("BrowserSystem"), QStringLiteral("System"));
    // Built by hand because printing goes through BrowserPrintClick and not through a browser
    // command; it still joins m_browserActions so that BrowserAction finds it.
    QAction* print = new QAction(QStringLiteral("Drucken"), this);
    print->setObjectName(QStringLiteral("BrowserPrint"));
    print->setData(print->text());
    connect(print, &QAction::triggered, this, Guarded(this, &TGlobal_HTMLEdit_Form::BrowserPrintClick));
    system->addAction(print);
    m_browserActions << print;

    QMenu* edit = AddMenu(ToolBarBrowser, QStringLiteral("BrowserEdit"), QStringLiteral("Bearbeiten"));
    command(edit, nullptr, QStringLiteral("Rückgängig"), QStringLiteral("Undo"), false);
    command(edit, nullptr, QStringLiteral("Ausschneiden"), QStringLiteral("Cut"), false);
    command(edit, nullptr, QStringLiteral("Kopieren"), QStringLiteral("Copy"), false);
    command(edit, nullptr, QStringLiteral("Einfügen"), QStringLiteral("Paste"), false);
    command(edit, nullptr, QStringLiteral("Löschen"), QStringLiteral("Delete"), false);
    edit->addSeparator();
    for (const auto& [caption, cmd] : {std::pair{"Bild einfügen", "InsertImage"}, std::pair{"Link einfügen", "CreateLink"}}) {
        QAction* action = edit->addAction(QString::fromUtf8(caption));
        action->setObjectName(QStringLiteral("Browser") + QLatin1String(cmd));
        action->setData(action->text());
        // A QString of its own for the lambda to capture: before C++20 a structured binding cannot
        // be captured, and BrowserInsertClick takes a QString. Inside this loop the name hides the
        // command lambda above.
        const QString command = QLatin1String(cmd);
        connect(action, &QAction::triggered, this, Guarded([this, command] { BrowserInsertClick(command); }));
        m_browserActions << action;
    }

    QMenu* format = AddMenu(ToolBarBrowser, QStringLiteral("BrowserFormat"), QStringLiteral("Format"));
    ToolBarBrowser->addSeparator();
    BrowserFont = AddHTMLFontList(ToolBarBrowser, QStringLiteral("BrowserFont"));
    BrowserSize = AddHTMLSizeList(ToolBarBrowser, QStringLiteral("BrowserSize"));
    // activated comes only from a choice by the user, so filling or presetting the lists from code
    // sends no command to the browser.
    connect(BrowserFont, &QComboBox::activated, this,
            Guarded([this](int index) { BrowserListChange(BrowserFont, index, QStringLiteral("FontName")); }));
    connect(BrowserSize, &QComboBox::activated, this,
            Guarded([this](int index) { BrowserListChange(BrowserSize, index, QStringLiteral("FontSize")); }));

    QAction* color = new QAction(QStringLiteral("Farbe"), this);
    color->setObjectName(QStringLiteral("BrowserForeColor"));
    color->setData(color->text());
    connect(color, &QAction::triggered, this, Guarded(this, &TGlobal_HTMLEdit_Form::BrowserColorClick));
    format->addAction(color);
    ToolBarBrowser->addAction(color);
    m_browserActions << color;
    format->addSeparator();
    ToolBarBrowser->addSeparator();
    command(format, ToolBarBrowser, QStringLiteral("Fett"), QStringLiteral("Bold"), false);
    command(format, ToolBarBrowser, QStringLiteral("Unterstrichen"), QStringLiteral("Underline"), false);
    command(format, ToolBarBrowser, QStringLiteral("Kursiv"), QStringLiteral("Italic"), false);
    format->addSeparator();
    ToolBarBrowser->addSeparator();
    command(format, ToolBarBrowser, QStringLiteral("Linksbündig"), QStringLiteral("JustifyLeft"), false);
    command(format, ToolBarBrowser, QStringLiteral("Zentriert"), QStringLiteral("JustifyCenter"), false);
    command(format, ToolBarBrowser, QStringLiteral("Rechtsbündig"), QStringLiteral("JustifyRight"), false);
    format->addSeparator();
    ToolBarBrowser->addSeparator();
    command(format, ToolBarBrowser, QStringLiteral("Aufzählung"), QStringLiteral("InsertUnorderedList"), false);
    command(format, ToolBarBrowser, QStringLiteral("Nummerierung"), QStringLiteral("InsertOrderedList"), false);

    auto* layout = new QVBoxLayout(TabBrowser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBarBrowser);
    layout->addWidget(WebBrowser, 1);
}

void TGlobal_HTMLEdit_Form::BuildSourcePage()
{
    TabHTML = new QWidget(PageControl);
    TabHTML->setObjectName(QStringLiteral("TabHTML"));
    PageControl->addTab(TabHTML, QStringLiteral("HTML"));
    ToolBarHTML = new QToolBar(QStringLiteral("HTML"), TabHTML);
    ToolBarHTML->setObjectName(QStringLiteral("ToolBarHTML"));
    MemoHTML = new QPlainTextEdit(TabHTML);
    MemoHTML->setObjectName(QStringLiteral("MemoHTML"));
    // Without wrapping, each source line stays one visible line, and long ones scroll sideways.
    MemoHTML->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    MemoHTML->setFont(mono);
    // The document is the highlighter's parent and deletes it, so no pointer is kept.
    new THTMLHighlighter(MemoHTML->document());

    // The counterpart of command for the source page: the caption is the menu text as well as the
    // key for SourceAction, and run is copied into the connection.
    auto add = [this](QMenu* menu, const QString& caption, const std::function<void()>& run) {
        QAction* action = menu->addAction(caption);
        action->setData(caption);
        connect(action, &QAction::triggered, this, Guarded(run));
        m_sourceActions << action;
    };
    QMenu* edit = AddMenu(ToolBarHTML, QStringLiteral("HTMLEdit"), QStringLiteral("Bearbeiten"));
    add(edit, QStringLiteral("Rückgängig"), [this] { MemoHTML->undo(); });
    add(edit, QStringLiteral("Ausschneiden"), [this] { MemoHTML->cut(); });
    add(edit, QStringLiteral("Kopieren"), [this] { MemoHTML->copy(); });
    add(edit, QStringLiteral("Einfügen"), [this] { MemoHTML->paste(); });
    // textCursor() returns a copy, but removing through it changes the document itself. With no
    // selection nothing happens.
    add(edit, QStringLiteral("Löschen"), [this] { MemoHTML->textCursor().removeSelectedText(); });
    QMenu* html = AddMenu(ToolBarHTML, QStringLiteral("HTMLHTML"), QStringLiteral("HTML"));
    // Replaces the whole text. clear() also empties the undo history, so "Rückgängig" does not go
    // back to the text before it.
    add(html, QStringLiteral("Standard Dokument"), [this] {
        MemoHTML->clear();
        SourceInsert(StandardDocument());
    });
    add(html, QStringLiteral("<!- Comment ->"), [this] { SourceInsert(QStringLiteral("<!- Comment ->")); });
    QMenu* structure = AddMenu(ToolBarHTML, QStringLiteral("HTMLStructure"), QStringLiteral("Struktur"));
    add(structure, QStringLiteral("<HTML>"), [this] { SourceWrap(QStringLiteral("<HTML>") + CRLF, CRLF + QStringLiteral("</HTML>")); });
    add(structure, QStringLiteral("<HEAD>"), [this] { SourceWrap(QStringLiteral("<HEAD>") + CRLF, CRLF + QStringLiteral("</HEAD>")); });
    // The key is the short "<BODY>", while the inserted tag is BodyTag with its colours.
    add(structure, QStringLiteral("<BODY>"), [this] { SourceWrap(BodyTag + CRLF, CRLF + QStringLiteral("</BODY>")); });
    QMenu* heading = AddMenu(ToolBarHTML, QStringLiteral("HTMLHeading"), QStringLiteral("Überschrift"));
    add(heading, QStringLiteral("<TITLE>"), [this] { SourceWrap(QStringLiteral("<TITLE>"), QStringLiteral("</TITLE>")); });
    for (int i = 1; i <= 6; ++i) {
        // For i = 3 this gives "<H3>" and "</H3>". Both are captured by copy, because the action
        // runs long after the loop has ended.
        const QString open = QStringLiteral("<H%1>").arg(i), close = QStringLiteral("</H%1>").arg(i);
        add(heading, open, [this, open, close] { SourceWrap(open, close); });
    }
    QMenu* layoutMenu = AddMenu(ToolBarHTML, QStringLiteral("HTMLLayout"), QStringLiteral("Layout"));
    for (const char* tag : {"<BR>", "<HR>", "<P>"}) {
        const QString text = QLatin1String(tag);
        add(layoutMenu, text, [this, text] { SourceInsert(text); });
    }
    add(layoutMenu, QStringLiteral("<IMG>"), [this] { SourceInsert(QStringLiteral("<IMG SRC=\"http://adresse/bild.jpg\">")); });
    QMenu* text = AddMenu(ToolBarHTML, QStringLiteral("HTMLText"), QStringLiteral("Text"));
    add(text, QStringLiteral("<B>"), [this] { SourceWrap(QStringLiteral("<B>"), QStringLiteral("</B>")); });
    add(text, QStringLiteral("<I>"), [this] { SourceWrap(QStringLiteral("<I>"), QStringLiteral("</I>")); });

    auto* layout = new QVBoxLayout(TabHTML);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBarHTML);
    layout->addWidget(MemoHTML, 1);
}

QString TGlobal_HTMLEdit_Form::StandardDocument()
{
    // The empty strings become blank lines, since join puts a line break between all eleven parts;
    // there is none after "</HTML>".
    return QStringList{QStringLiteral("<HTML>"), QString(), QStringLiteral("<HEAD>"), QStringLiteral("<TITLE>...</TITLE>"),
                       QStringLiteral("</HEAD>"), QString(), BodyTag, QStringLiteral("<P>Text"),
                       QStringLiteral("</BODY>"), QString(), QStringLiteral("</HTML>")}
        .join(CRLF);
}

QAction* TGlobal_HTMLEdit_Form::BrowserAction(const QString& iCaption) const
{
    return FindAction(m_browserActions, iCaption);
}

QAction* TGlobal_HTMLEdit_Form::SourceAction(const QString& iCaption) const
{
    return FindAction(m_sourceActions, iCaption);
}

void TGlobal_HTMLEdit_Form::LoadWebBrowser(const QString& iString, bool iDoEdit)
{
    LoadWebBrowser(iString, iDoEdit, QString(), QString());
}

void TGlobal_HTMLEdit_Form::LoadWebBrowser(const QString& iString, bool /*iDoEdit*/, const QString& iFont,
                                           const QString& iSize)
{
    // Always editable: a fresh document in design mode, which LoadHTMLLines
    // keeps.
    WebBrowser->NavigateBlank();
    WebBrowser->SetDesignMode(true);
    // The text goes through the memo, so both tabs start from the same source and MemoToBrowser is
    // the one way into the browser.
    MemoHTML->setPlainText(iString);
    MemoToBrowser();
    // A font or size that the list does not know leaves its box unchanged. Setting the edit text
    // does not emit activated, so only the display changes and the document keeps its formatting.
    if (BrowserFont->findText(iFont.trimmed()) >= 0)
        BrowserFont->setEditText(iFont);
    if (BrowserSize->findText(iSize.trimmed()) >= 0)
        BrowserSize->setEditText(iSize);
}

void TGlobal_HTMLEdit_Form::MemoToBrowser()
{
    // The whole text is passed as a single list entry, line breaks included, and not split into
    // lines.
    LoadHTMLLines(WebBrowser, QStringList{MemoHTML->toPlainText()}, false);
}

void TGlobal_HTMLEdit_Form::BrowserToMemo()
{
    QTextCursor cursor = MemoHTML->textCursor();
    // Taken as plain numbers before the text is replaced, because setPlainText resets the cursor.
    const int anchor = cursor.anchor(), position = cursor.position();
    MemoHTML->setPlainText(WebBrowser->RootInnerHTML());
    // characterCount also counts the final paragraph separator, so the last valid position is one
    // less. For "abc" it is 4 and end is 3; an old position of 10 is then cut to 3.
    const int end = int(MemoHTML->document()->characterCount()) - 1;
    cursor = MemoHTML->textCursor();
    // The anchor is set first, which moves both ends; the second call with KeepAnchor moves only
    // the position and so restores the selection with its direction.
    cursor.setPosition(qMin(anchor, end));
    cursor.setPosition(qMin(position, end), QTextCursor::KeepAnchor);
    MemoHTML->setTextCursor(cursor);
}

void TGlobal_HTMLEdit_Form::PageControlChange(int iIndex)
{
    // A signal for the page already in front must not copy again, as that would overwrite its
    // newer text with the older text of the other tab.
    if (iIndex == m_page)
        return;
    m_page = iIndex;
    // The switch has already happened here: the tab now in front is filled from the one just left.
    if (PageControl->widget(iIndex) == TabBrowser)
        MemoToBrowser();
    else
        BrowserToMemo();
}

void TGlobal_HTMLEdit_Form::BitBtnOKClick()
{
    // With the browser in front the memo still holds the text of the last switch, so it is
    // refreshed first. On the source tab the memo is already the newest.
    if (PageControl->currentWidget() == TabBrowser)
        BrowserToMemo();
    // EnteredHTML is set before ModalOK, so the result is there when the caller continues.
    EnteredHTML = TextToHTML(MemoHTML->toPlainText(), true);
    ModalOK();
}

void TGlobal_HTMLEdit_Form::BrowserCommand(const QString& iCommand, bool iShowUI)
{
    HTMLCommand(WebBrowser, iCommand, iShowUI);
}

void TGlobal_HTMLEdit_Form::BrowserColorClick() { HTMLForeColor(WebBrowser, this); }

void TGlobal_HTMLEdit_Form::BrowserInsertClick(const QString& iCommand)
{
    HTMLInsertAddress(WebBrowser, this, iCommand);
}

void TGlobal_HTMLEdit_Form::BrowserPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog holds a pointer to the printer. Declared after it, the dialog is destroyed first,
    // and exec() keeps both alive while the preview is open.
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(TranslateText(QStringLiteral("Druckvorschau")));
    // Emitted whenever the preview needs its pages, for example after a change of paper size, so
    // PrintOn can run several times for one dialog.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            Guarded([this](QPrinter* p) { WebBrowser->PrintOn(p); }));
    dialog.exec();
}

void TGlobal_HTMLEdit_Form::BrowserListChange(QComboBox* iList, int iIndex, const QString& iCommand)
{
    HTMLListChange(WebBrowser, iList, iIndex, iCommand);
}

// Inserts at the cursor; a selection is replaced by the text, unlike in SourceWrap, which keeps
// it.
void TGlobal_HTMLEdit_Form::SourceInsert(const QString& iText) { MemoHTML->insertPlainText(iText); }

void TGlobal_HTMLEdit_Form::SourceWrap(const QString& iOpen, const QString& iClose)
{
    QTextCursor cursor = MemoHTML->textCursor();
    // selectedText() gives line breaks as U+2029 paragraph separators, so they are turned back
    // into "\n" before the text is inserted again.
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // insertText replaces the selection: "abc" with "<B>" becomes "<B>abc</B>". Without a
    // selection the empty pair is inserted. In both cases the cursor ends behind the closing tag.
    cursor.insertText(iOpen + selected + iClose);
    // The cursor is a copy, so it has to be given back for the editor to show the new position.
    MemoHTML->setTextCursor(cursor);
}

// Both keys go through click(), so they take the same guarded path as the mouse and do nothing
// while the button is disabled.
void TGlobal_HTMLEdit_Form::keyPressEvent(QKeyEvent* event)
{
    // The same keys when the window is not the active one (the shortcuts
    // above act only in the active window).
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BitBtnCancel->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// QDialog leads accept() and reject() through here, so the size is stored after a cancel as well,
// and before the base class closes the window.
void TGlobal_HTMLEdit_Form::done(int result)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TDialogForm::done(result);
}

// --- start values ------------------------------------------------------------

namespace {
// Has to stand below EnteredHTML: globals of one source file are initialised in the order of their
// definition, so the string already exists when it is handed over here.
const kc::platform::TStartValues HTMLEditStartValues(
    EnteredHTML);
}

void kc::toolkit::ResetHTMLEditGlobals() { HTMLEditStartValues.Restore(); }

namespace {
// The value itself is not used further here; initialising it registers the reset function as a
// side effect, without a call from elsewhere.
const bool HTMLEditResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetHTMLEditGlobals);
}

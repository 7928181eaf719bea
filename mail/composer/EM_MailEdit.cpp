/*
 * Runs the mail window in which a message is written, answered, forwarded, edited or just viewed.
 * LoadMail fills the fields and editors, either from its arguments or from a message read into
 * IdMessage; ShowComposer then adapts the window to the mode and must come after it, because it
 * rewrites the loaded recipients and subject. Attachments live in IdMessage the whole time, while
 * the texts live in the editors until ComposedMail collects them for storing or sending. The
 * iActive values remember where the mail came from, so that replying, deleting and saving reach
 * the same source. Closing asks about unsaved changes and, after storing or deleting, refreshes
 * the mail list.
 */
#include "mail/composer/EM_MailEdit.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/Services.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Global_Input.h"
#include "core/util/HTMLCommands.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "mail/composer/EM_MailEditData.h"
#include "mail/composer/EM_SendType.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/EM_AddressLookup.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/composer/EM_AddAddress.h"
#include "mail/composer/EM_CheckAddress.h"
#include "mail/composer/EM_MailCheckSerial.h"
#include "mail/composer/UN_Office.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailActions.h"
#include "mail/window/EM_AttachmentGrid.h"
#include "mail/window/EM_MailList.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/browser/HTMLBrowser.h"
#include "toolkit/print/Global_Print.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Opens an address card and has to be set from outside before CreateAddressFromMail can use it. It
// is called with -1, a name and an address for a new card, or with an address number and two empty
// texts for an existing one.
std::function<void(int, const QString&, const QString&)> OpenAddressFromMail;

namespace {

// The list is a static local, so it is created at its first use. It holds guarded pointers, which
// turn null by themselves when a window is destroyed.
QList<QPointer<TEM_MailEdit_Form>>& Composers()
{
    static QList<QPointer<TEM_MailEdit_Form>> list;
    return list;
}

// The key under which the window size is read in the constructor and written in FormClose; both
// have to use the same one.
const QString FormSection = QStringLiteral("Forms\\EM_MailEdit_Form");

// Puts exactly one blank on both sides, so "Arial" and " Arial " both become " Arial ". Whoever
// reads the font or size box back has to trim it, as EditHTMLSource does.
QString Blanked(const QString& iText) { return QLatin1Char(' ') + iText.trimmed() + QLatin1Char(' '); }

// Gives the whole address list of one header as a single text, ready for an edit field.
QString Decoded(const TMailMessage& iMessage, const char* iList)
{
    return DecodeMailHeader(iMessage.AddressListText(QString::fromLatin1(iList)));
}

// Takes the list apart first and decodes each entry afterwards, so a comma that appears only in a
// decoded name cannot cut an entry in two.
QStringList DecodedEntries(const TMailMessage& iMessage, const char* iList)
{
    QStringList entries;
    for (const QString& entry : iMessage.AddressList(QString::fromLatin1(iList)))
        entries << DecodeMailHeader(entry);
    return entries;
}

void StatusBarChanged()
{
    if (Start_Form)
        Start_Form->UpdateStatusBar();
}

} // namespace

// --- creating ----------------------------------------------------------------

TEM_MailEdit_Form::TEM_MailEdit_Form(QWidget* parent) : TForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("EM_MailEdit_Form"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetCaption(QStringLiteral("E-Mail"));
    // The message exists from the start, so a new mail can take attachments before anything has
    // been loaded or stored.
    IdMessage = std::make_unique<TMailMessage>();
    resize(800, 640);

    // The layout comes first because the builders add their parts to it. BuildPages has to precede
    // the two last ones as well: it creates the page that BuildOptions fills and the bars that
    // BuildToolbars fills.
    new QVBoxLayout(this);
    BuildHeader(this);
    BuildPages();
    BuildOptions();
    BuildButtons();
    BuildToolbars();

    iSerialItems = SerialPlaceholderItems();
    // The HTML page has a menu of its own for the standard attachments; it follows this one
    // through the changed signal connected in BuildToolbars.
    StandardAttachmentMenu->menuAction()->setVisible(!StandardAttachmentList().isEmpty());
    FormatChange();
    PageControl->setCurrentIndex(0);

    // With a wrap column set, MemoKeyPress breaks the lines with real line breaks while typing, so
    // the editor must not wrap on its own as well. Without one the lines just flow with the width
    // of the window.
    if (SettingMailWordWrap > 0)
        MemoText->setLineWrapMode(QPlainTextEdit::NoWrap);
    else
        MemoText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    BrowserFont->setEditText(Blanked(SettingMailHTMLFont));
    BrowserSize->setEditText(Blanked(SettingMailHTMLSize));
    WebBrowser->Stop();
    WebBrowser->NavigateBlank();
    dxMemAttachment->EmptyTable();

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, FormSection, true);
    RestoreGridViewLayout(GridAttachmentView, objectName());
    TranslateForm(this);
    // The shared print layout: portrait, the standard margins.
    SetStandardPrintLayout(Caption());
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.ScaleMode = 0;
    Composers().append(this);
}

// The QObject part is still alive at this point, so the guarded pointers in the list still compare
// equal to this window and the entry is found.
TEM_MailEdit_Form::~TEM_MailEdit_Form() { Composers().removeAll(this); }

// Leaves out entries whose window is already gone, so the caller gets no null pointers.
QList<TForm*> TEM_MailEdit_Form::OpenComposers()
{
    QList<TForm*> forms;
    for (const QPointer<TEM_MailEdit_Form>& composer : Composers())
        if (composer)
            forms << composer.data();
    return forms;
}

void TEM_MailEdit_Form::BuildHeader(QWidget* iParent)
{
    auto* grid = new QGridLayout;
    // Builds one line of the header. The row number also decides which list the picker button
    // opens: 1 is To, 2 is CC, anything else BCC. Moving a line therefore means changing that
    // choice too.
    const auto row = [&](int r, const char* caption, QLineEdit*& edit, const char* name, bool picker) {
        auto* label = new QLabel(QString::fromUtf8(caption), iParent);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        edit = new QLineEdit(iParent);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        if (picker) {
            auto* button = new QToolButton(iParent);
            button->setText(QStringLiteral("..."));
            const TMailSend list = r == 1 ? TMailSend::msTo : r == 2 ? TMailSend::msCC : TMailSend::msBCC;
            connect(button, &QToolButton::clicked, this, [this, list] { RunGuarded([&] { AddAddressClick(list); }); });
            grid->addWidget(button, r, 2);
            AddressButtons << button;
        }
        return label;
    };
    LabelFrom = row(0, "Von:", EditFrom, "EditFrom", false);
    EditFrom->setReadOnly(true);
    QPalette grey = EditFrom->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Button));
    EditFrom->setPalette(grey);
    row(1, "An:", EditTo, "EditTo", true);
    row(2, "CC:", EditCC, "EditCC", true);
    row(3, "BCC:", EditBCC, "EditBCC", true);
    auto* line = new QFrame(iParent);
    line->setObjectName(QStringLiteral("LineSubject"));
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 4, 0, 1, 3);
    row(5, "Betreff:", EditSubject, "EditSubject", false);
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);

    PopupHeader = new QMenu(this);
    QAction* create = PopupHeader->addAction(QStringLiteral("Als Adresse anlegen"));
    for (QLineEdit* edit : {EditFrom, EditTo, EditCC, EditBCC}) {
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        // The four fields share one menu, and each connection remembers its own field. Dismissing
        // the menu returns no action, which differs from the wanted one and ends the handler.
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit, create](const QPoint& pos) {
            QAction* chosen = PopupHeader->exec(edit->mapToGlobal(pos));
            if (chosen != create)
                return;
            RunGuarded([edit] {
                QString selection = edit->selectedText().trimmed();
                if (selection.isEmpty()) {
                    ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
                    return;
                }
                // One bracket is taken off at either end, so "<abc>" becomes "abc". The size check
                // keeps a selection that is just a single bracket from becoming empty.
                if (selection.size() > 1 && selection.startsWith(QLatin1Char('<')))
                    selection.remove(0, 1);
                if (selection.size() > 1 && selection.endsWith(QLatin1Char('>')))
                    selection.chop(1);
                CreateAddressFromMail(QString(), selection);
            });
        });
    }
    for (QLineEdit* edit : {EditTo, EditCC, EditBCC}) {
        // Two signals with different reach: textChanged also fires when the program sets the text
        // and drives the completion, while textEdited fires only for the user's own input and
        // marks the mail as changed. Code that sets a field for the user therefore has to call
        // MarkChanged itself.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { AddressChange(edit); });
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    }
    connect(EditSubject, &QLineEdit::textEdited, this, [this](const QString& text) {
        MarkChanged();
        SetCaption(text);
        StatusBarChanged();
    });
}

void TEM_MailEdit_Form::BuildPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Creates a page with its tool bar on top and returns the page's layout, so that the caller
    // can put the editor below the bar.
    const auto page = [this](QWidget*& tab, const char* name, QToolBar*& bar, const char* barName) {
        tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        auto* box = new QVBoxLayout(tab);
        box->setContentsMargins(0, 0, 0, 0);
        bar = new QToolBar(tab);
        bar->setObjectName(QString::fromLatin1(barName));
        box->addWidget(bar);
        return box;
    };
    QVBoxLayout* html = page(TabHTML, "TabHTML", DockControlHTML, "DockControlHTML");
    WebBrowser = RequireHTMLBrowser(TabHTML);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    html->addWidget(WebBrowser);
    QVBoxLayout* text = page(TabText, "TabText", DockControlText, "DockControlText");
    MemoText = new QPlainTextEdit(TabText);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setFont(QFont(QStringLiteral("Courier New")));
    MemoText->installEventFilter(this);
    // The memo reports text set by the program as well; m_loading keeps that from counting as a
    // change by the user.
    connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            MarkChanged();
    });
    text->addWidget(MemoText);
    QVBoxLayout* attachments = page(TabAttachment, "TabAttachment", DockControlAttachment, "DockControlAttachment");
    const TAttachmentGrid grid = MakeAttachmentGrid(this, TabAttachment);
    dxMemAttachment = grid.Table;
    dxMemAttachment_Data = grid.Source;
    GridAttachment = grid.Grid;
    GridAttachmentView = grid.View;
    // The number picks the action: 0 opens, 1 saves, 2 saves all, as the menu entries below show.
    // The message is fetched from IdMessage at each call, not once when the menu is built.
    const auto current = [this](int what) {
        RunAttachmentAction(what, IdMessage.get(), dxMemAttachment, GridAttachmentView);
    };
    connect(GridAttachmentView, &QAbstractItemView::doubleClicked, this,
            Guarded([current](const QModelIndex&) { current(0); }));
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupAttachment"));
    connect(popup->addAction(QStringLiteral("Öffnen")), &QAction::triggered, this, Guarded([current] { current(0); }));
    connect(popup->addAction(QStringLiteral("Speichern")), &QAction::triggered, this,
            Guarded([current] { current(1); }));
    connect(popup->addAction(QStringLiteral("Alles speichern")), &QAction::triggered, this,
            Guarded([current] { current(2); }));
    GridAttachmentView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridAttachmentView, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& pos) {
        popup->popup(GridAttachmentView->viewport()->mapToGlobal(pos));
    });
    attachments->addWidget(GridAttachment);
    TabOption = new QWidget;
    TabOption->setObjectName(QStringLiteral("TabOption"));
    // The order counts: the loops that look for the first visible page find HTML before text, so a
    // viewed mail with both bodies opens on the HTML page.
    PageControl->addTab(TabHTML, QStringLiteral("Nachricht (HTML)"));
    PageControl->addTab(TabText, QStringLiteral("Nachricht (Text)"));
    PageControl->addTab(TabAttachment, QStringLiteral("Anlagen"));
    PageControl->addTab(TabOption, QStringLiteral("Optionen"));
    static_cast<QVBoxLayout*>(layout())->addWidget(PageControl, 1);
}

void TEM_MailEdit_Form::BuildOptions()
{
    auto* grid = new QGridLayout(TabOption);
    const auto label = [this](const char* caption) { return new QLabel(QString::fromUtf8(caption), TabOption); };
    QLabel* account = label("Konto");
    EditAccount = new QComboBox(TabOption);
    EditAccount->setObjectName(QStringLiteral("EditAccount"));
    EditAccount->setMaxVisibleItems(20);
    QLabel* format = label("Format *");
    EditFormat = new QComboBox(TabOption);
    EditFormat->setObjectName(QStringLiteral("EditFormat"));
    EditFormat->addItems({QStringLiteral("Text"), QStringLiteral("HTML")});
    // Connected after the items are in, since adding the first item already changes the current
    // index and would call FormatChange.
    connect(EditFormat, &QComboBox::currentIndexChanged, this, Guarded([this](int) { FormatChange(); }));
    QLabel* priority = label("Priorität");
    EditPriority = new QComboBox(TabOption);
    EditPriority->setObjectName(QStringLiteral("EditPriority"));
    // The position in the list is the priority itself, 0 for the highest to 4 for the lowest.
    // LoadMail and ComposedMail pass the index on without conversion, so the items must not be
    // sorted or extended in the middle.
    for (const char* item : {"Sehr hoch", "Hoch", "Normal", "Niedrig", "Sehr niedrig"})
        EditPriority->addItem(QString::fromUtf8(item));
    EditPriority->setCurrentIndex(2);
    CheckReturnReciept = new QCheckBox(QStringLiteral("Empfangsbestätigung anfordern"), TabOption);
    CheckReturnReciept->setObjectName(QStringLiteral("CheckReturnReciept"));
    CheckSerialMail = new QCheckBox(QStringLiteral("Serien E-Mail **"), TabOption);
    CheckSerialMail->setObjectName(QStringLiteral("CheckSerialMail"));
    // Uses menus that BuildToolbars creates later, so the box must not be switched on before the
    // constructor is through with it.
    connect(CheckSerialMail, &QCheckBox::toggled, this, [this](bool on) {
        const bool shown = on && CheckSerialMail->isEnabled();
        SerialMailText->menuAction()->setVisible(shown);
        SerialMailHTML->menuAction()->setVisible(shown);
    });
    QLabel* hint = label("Hinweis:");
    QLabel* hint1 = label("* Bei Änderungen des Formats wird der eingegeben Text zurückgesetzt.");
    QLabel* hint2 = label("** Bei Serien E-Mails wird an jeden Empfänger eine eigene E-Mail versendet.");
    grid->addWidget(account, 0, 0);
    grid->addWidget(EditAccount, 0, 1);
    grid->addWidget(format, 1, 0);
    grid->addWidget(EditFormat, 1, 1);
    grid->addWidget(priority, 2, 0);
    grid->addWidget(EditPriority, 2, 1);
    grid->addWidget(CheckReturnReciept, 3, 1);
    grid->addWidget(CheckSerialMail, 4, 1);
    grid->addWidget(hint, 5, 0);
    grid->addWidget(hint1, 5, 1);
    grid->addWidget(hint2, 6, 1);
    grid->setRowStretch(7, 1);
    // What a viewed mail does not show. The priority is missing here on purpose of the display:
    // SetupMailType leaves it visible and only disables it.
    OptionRowsHidden = {account, EditAccount, format, EditFormat, CheckReturnReciept, CheckSerialMail,
                        hint,    hint1,       hint2};
    // The box and its hint, hidden as a pair when a mail is answered or forwarded.
    SerialRow = {CheckSerialMail, hint2};
}

void TEM_MailEdit_Form::BuildButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    BitBtnSave = new QPushButton(QStringLiteral("Speichern"), this);
    BitBtnSave->setObjectName(QStringLiteral("BitBtnSave"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnSend = new QPushButton(QStringLiteral("Senden"), this);
    BitBtnSend->setObjectName(QStringLiteral("BitBtnSend"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* b : {BitBtnSave, BitBtnExtras, BitBtnSend, BitBtnCancel})
        row->addWidget(b);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(BitBtnSave, &QPushButton::clicked, this, Guarded(this, &TEM_MailEdit_Form::SaveClick));
    connect(BitBtnSend, &QPushButton::clicked, this, Guarded(this, &TEM_MailEdit_Form::SendClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QWidget::close);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // The first two names of the list get no menu entry. The object name keeps the untranslated
    // caption, by which ExtrasAction and SetupMailType find the entry even after the visible text
    // has been translated.
    for (const QString& caption : MailEditAllEntries().mid(2)) {
        QAction* action = PopupExtras->addAction(caption);
        action->setObjectName(caption);
    }
    // The caption has to match a menu entry letter by letter, because the action is looked up by
    // it and a name that is not found yields a null pointer.
    const auto on = [this](const char* caption, auto handler) {
        connect(ExtrasAction(QString::fromUtf8(caption)), &QAction::triggered, this, Guarded(handler));
    };
    on("Drucken", [this] { PrintClick(); });
    on("Nachricht löschen", [this] { DeleteMailClick(); });
    on("Rechtschreibprüfung", [this] { SpellCheckClick(); });
    on("E-Mail Adressen prüfen", [this] { CheckAddressClick(); });
    on("Als Entwurf speichern", [this] { SaveDraftClick(); });
    on("Als Dokument anlegen", [this] {
        // The mail shown: its type, account, mailbox and file.
        TMailDocumentSource source;
        source.Type = iActiveType;
        source.EMANUM = iActiveNumber;
        source.EMAPAT = iActivePath;
        source.EMAFIL = iActiveFileName;
        StoreMailAsDocument(source);
    });
    on("Als Adresse anlegen", [this] { CreateAddressClick(); });
    on("Antworten", [this] { ReplyClick(TMailType::mtAnswer); });
    on("Allen Antworten", [this] { ReplyClick(TMailType::mtAnswerAll); });
    on("Weiterleiten", [this] { ReplyClick(TMailType::mtRelay); });
    on("Überarbeiten", [this] { ReplyClick(TMailType::mtCopy); });
    // The mail goes to the outbox, then its message file becomes a document
    // (searched by its recipients).
    const auto sendDocument = [this](bool iConfidential) {
        // The file name goes back to StoreAndClose. It is empty when the sending was stopped by a
        // check or a question; then no document is created and the window stays open.
        StoreAndClose([this, iConfidential] {
            const QString name = SendComposedMail(*IdMessage, ComposedMail(),
                                                  {iActiveMailType, iActiveType, iActiveFileName});
            if (!name.isEmpty()) {
                TMailDocumentSource source;
                // SendComposedMail returns the name without its folder, while the document needs
                // the full path.
                source.EMAFIL = TUN_MailLocal_Form::MailFilePath(name);
                source.VERTRA = iConfidential;
                source.CheckFrom = false;
                StoreMailAsDocument(source);
            }
            return name;
        });
    };
    on("Senden und als Dokument anlegen", [sendDocument] { sendDocument(false); });
    on("Senden und als Dokument anlegen (Vertraulich)", [sendDocument] { sendDocument(true); });
    // What can be used depends on the page in front, so it is worked out each time the menu opens:
    // printing on the three content pages, the spelling check on the text page alone.
    connect(PopupExtras, &QMenu::aboutToShow, this, [this] {
        const int page = PageControl->currentIndex();
        ExtrasAction(QStringLiteral("Drucken"))
            ->setEnabled(page == PageControl->indexOf(TabText) || page == PageControl->indexOf(TabHTML)
                         || page == PageControl->indexOf(TabAttachment));
        ExtrasAction(QStringLiteral("Rechtschreibprüfung"))->setEnabled(page == PageControl->indexOf(TabText));
    });
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
}

void TEM_MailEdit_Form::BuildToolbars()
{
    // Makes an action whose handler runs guarded, so an exception thrown in it does not escape
    // into Qt's event handling. The action belongs to the menu or bar given as parent.
    const auto add = [this](QWidget* menuParent, const char* caption, auto handler) {
        QAction* action = new QAction(QString::fromUtf8(caption), menuParent);
        connect(action, &QAction::triggered, this, Guarded(handler));
        return action;
    };
    // --- text
    auto* editText = new QMenu(QStringLiteral("Bearbeiten"), this);
    editText->addAction(add(editText, "Rückgängig", [this] { MemoText->undo(); }));
    editText->addSeparator();
    editText->addAction(add(editText, "Ausschneiden", [this] { MemoText->cut(); }));
    editText->addAction(add(editText, "Kopieren", [this] { MemoText->copy(); }));
    editText->addAction(add(editText, "Einfügen", [this] { MemoPaste(QString()); }));
    editText->addAction(add(editText, "Löschen", [this] { MemoText->textCursor().removeSelectedText(); }));
    editText->addSeparator();
    // Used by the text and the HTML menu alike; InsertTextFile finds out by itself which editor is
    // in front. The dialog starts in the folder "Text" below the mail folder if that exists.
    const auto insertFile = [this] {
        const QString start = QDir(MailFolder + QStringLiteral("/Text")).exists() ? MailFolder + QStringLiteral("/Text")
                                                                                   : QString();
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), start,
            TranslateText(QStringLiteral("Text Datei")) + QStringLiteral(" (*.txt);;")
                + TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
        if (!file.isEmpty())
            InsertTextFile(file);
    };
    editText->addAction(add(editText, "Textdatei einfügen", insertFile));
    DockControlText->addAction(editText->menuAction());
    SerialMailText = new QMenu(QStringLiteral("Serien E-Mail"), this);
    DockControlText->addAction(SerialMailText->menuAction());
    StandardAttachmentMenu = new QMenu(QStringLiteral("Standard-Anlagen"), this);
    DockControlText->addAction(StandardAttachmentMenu->menuAction());
    // --- HTML
    auto* system = new QMenu(QStringLiteral("System"), this);
    system->addAction(add(system, "HTML Editor", [this] { EditHTMLSource(); }));
    system->addAction(add(system, "Drucken", [this] { HTMLCommand(QStringLiteral("Print")); }));
    DockControlHTML->addAction(system->menuAction());
    auto* editHTML = new QMenu(QStringLiteral("Bearbeiten"), this);
    for (const auto& [caption, command] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Rückgängig", "Undo"}, {"Ausschneiden", "Cut"}, {"Kopieren", "Copy"}, {"Einfügen", "Paste"},
             {"Löschen", "Delete"}}) {
        const QString name = QString::fromLatin1(command);
        editHTML->addAction(add(editHTML, caption, [this, name] { HTMLCommand(name); }));
    }
    editHTML->addSeparator();
    editHTML->addAction(add(editHTML, "Textdatei einfügen", insertFile));
    for (const char* command : {"InsertImage", "CreateLink"}) {
        const QString name = QString::fromLatin1(command);
        editHTML->addAction(add(editHTML, name == QLatin1String("InsertImage") ? "Bild einfügen" : "Link einfügen",
                                [this, name] { HTMLInsertAddress(WebBrowser, this, name); }));
    }
    DockControlHTML->addAction(editHTML->menuAction());
    SerialMailHTML = new QMenu(QStringLiteral("Serien E-Mail"), this);
    DockControlHTML->addAction(SerialMailHTML->menuAction());
    auto* standardHTML = new QMenu(QStringLiteral("Standard-Anlagen"), this);
    DockControlHTML->addAction(standardHTML->menuAction());
    // Copies the visibility from the shared menu, so the constructor has to set it in one place
    // only.
    connect(StandardAttachmentMenu->menuAction(), &QAction::changed, standardHTML, [this, standardHTML] {
        standardHTML->menuAction()->setVisible(StandardAttachmentMenu->menuAction()->isVisible());
    });
    auto* formatMenu = new QMenu(QStringLiteral("Format"), this);
    DockControlHTML->addAction(formatMenu->menuAction());
    BrowserFont = new QComboBox(DockControlHTML);
    BrowserFont->setObjectName(QStringLiteral("BrowserFont"));
    BrowserFont->setEditable(true);
    BrowserFont->addItems({QStringLiteral("Arial, Helvetica, sans-serif"), QStringLiteral("Times New Roman, Times, serif"),
                           QStringLiteral("Courier New, Courier, mono"),
                           QStringLiteral("Georgia, Times New Roman, Times, serif"),
                           QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
                           QStringLiteral("Geneva, Arial, Helvetica, sans-serif")});
    BrowserFont->setMinimumWidth(120);
    BrowserSize = new QComboBox(DockControlHTML);
    BrowserSize->setObjectName(QStringLiteral("BrowserSize"));
    BrowserSize->setEditable(true);
    for (int i = 1; i <= 7; ++i)
        BrowserSize->addItem(QString::number(i));
    BrowserSize->setMinimumWidth(50);
    // The signal used here comes only when the user picks an item, not when the program sets the
    // text. Picking "3" as size sends FontSize with "3" and then shows " 3 " in the box.
    const auto listChosen = [this](QComboBox* list, const QString& command) {
        connect(list, &QComboBox::activated, this, Guarded([this, list, command](int index) {
            if (!isVisible() || index < 0)
                return;
            const QString item = list->itemText(index);
            HTMLCommand(command, item);
            list->setEditText(Blanked(item));
        }));
    };
    listChosen(BrowserFont, QStringLiteral("FontName"));
    listChosen(BrowserSize, QStringLiteral("FontSize"));
    DockControlHTML->addWidget(BrowserFont);
    DockControlHTML->addWidget(BrowserSize);
    QAction* color = add(DockControlHTML, "Farbe", [this] {
        const QColor chosen = QColorDialog::getColor(Qt::black, this);
        // Cancelling the dialog returns an invalid colour, and the text stays as it is.
        if (chosen.isValid())
            HTMLCommand(QStringLiteral("ForeColor"), HTMLColorText(chosen.red(), chosen.green(), chosen.blue()));
    });
    DockControlHTML->addAction(color);
    formatMenu->addAction(color);
    for (const auto& [caption, command] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Fett", "Bold"},
             {"Unterstrichen", "Underline"},
             {"Kursiv", "Italic"},
             {"Linksbündig", "JustifyLeft"},
             {"Zentriert", "JustifyCenter"},
             {"Rechtsbündig", "JustifyRight"},
             {"Aufzählung", "InsertUnorderedList"},
             {"Nummerierung", "InsertOrderedList"}}) {
        const QString name = QString::fromLatin1(command);
        // One and the same action sits in the tool bar and in the format menu, so both places
        // share a single handler.
        QAction* action = add(DockControlHTML, caption, [this, name] { HTMLCommand(name); });
        DockControlHTML->addAction(action);
        formatMenu->addAction(action);
    }
    // --- attachments
    DockControlAttachment->addAction(StandardAttachmentMenu->menuAction());
    // The menu of standard attachments is the same object as on the text page; only the HTML page
    // has a second one.
    DockControlAttachment->addAction(add(DockControlAttachment, "Einfügen", [this] {
        const QStringList files = QFileDialog::getOpenFileNames(
            this, QString(), QString(),
            QStringLiteral("Alle Dateien (*);;PDF Datei (*.pdf);;RTF Datei (*.rtf);;DOC Datei (*.doc);;"
                           "XLS Datei (*.xls);;PPT Date (*.ppt)"));
        for (const QString& file : files)
            AddAttachment(file);
    }));
    DockControlAttachment->addAction(add(DockControlAttachment, "Löschen", [this] { DeleteAttachment(); }));
    // --- menus filled when they open
    for (QMenu* menu : {SerialMailText, SerialMailHTML}) {
        // Hidden until the serial mail box is ticked. The content is built anew at each opening,
        // so it needs no update in between.
        menu->menuAction()->setVisible(false);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillSerialMenu(menu); });
    }
    for (QMenu* menu : {StandardAttachmentMenu, standardHTML})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillStandardAttachmentMenu(menu); });
    // A menu of the bars opens on a click on its caption, not only its arrow.
    for (QToolBar* bar : {DockControlHTML, DockControlText, DockControlAttachment}) {
        bar->setMovable(false);
        for (QAction* action : bar->actions())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && action->menu())
                button->setPopupMode(QToolButton::InstantPopup);
    }
}

// Empties the menu first, otherwise the entries would pile up with each opening. The placeholder
// is captured by value, because the entry is clicked long after the loop variable is gone.
void TEM_MailEdit_Form::FillSerialMenu(QMenu* iMenu)
{
    iMenu->clear();
    iMenu->addAction(TranslateText(QStringLiteral("Empfänger Adressen prüfen")), this,
                     [this] { RunGuarded([this] { CheckSerialClick(); }); });
    iMenu->addSeparator();
    for (const QString& item : iSerialItems)
        iMenu->addAction(item, this, [this, item] { RunGuarded([&] { InsertPlaceholder(item); }); });
}

// Reads the list of files again at each opening, so files added to it since the window was created
// show up as well.
void TEM_MailEdit_Form::FillStandardAttachmentMenu(QMenu* iMenu)
{
    iMenu->clear();
    for (const QString& file : StandardAttachmentList())
        iMenu->addAction(file, this, [this, file] { RunGuarded([&] { AddAttachment(file); }); });
}

// Returns null for a name the menu does not hold. The callers use the result without a check, so
// they may only ask for names that are in the menu.
QAction* TEM_MailEdit_Form::ExtrasAction(const QString& iCaption) const
{
    for (QAction* action : PopupExtras->actions())
        if (action->objectName() == iCaption)
            return action;
    return nullptr;
}

QStringList TEM_MailEdit_Form::PresentEntries() const
{
    QStringList entries;
    // Asks whether the button was hidden explicitly. isVisible would be false for both buttons as
    // long as the window itself is not shown, so the result would depend on the moment of the
    // call.
    if (!BitBtnSend->isHidden())
        entries << QStringLiteral("Senden");
    if (!BitBtnSave->isHidden())
        entries << QStringLiteral("Speichern");
    for (QAction* action : PopupExtras->actions())
        if (action->isVisible())
            entries << action->objectName();
    return entries;
}

// --- format ------------------------------------------------------------------

bool TEM_MailEdit_Form::TextTabActive() const { return PageControl->currentWidget() == TabText; }
bool TEM_MailEdit_Form::HTMLTabActive() const { return PageControl->currentWidget() == TabHTML; }

// Shows exactly one of the two message pages. The page in front is chosen here only while the
// window is not yet visible; later the user changes the format on the options page and should stay
// there.
void TEM_MailEdit_Form::FormatChange()
{
    const bool text = EditFormat->currentText() == QLatin1String("Text");
    PageControl->setTabVisible(PageControl->indexOf(TabText), text);
    PageControl->setTabVisible(PageControl->indexOf(TabHTML), !text);
    if (!isVisible())
        for (int i = 0; i < PageControl->count(); ++i)
            if (PageControl->isTabVisible(i)) {
                PageControl->setCurrentIndex(i);
                break;
            }
}

// --- loading -----------------------------------------------------------------

void TEM_MailEdit_Form::LoadMail(TMailType iMailType, const QString& iFileName)
{
    LoadMail(QStringLiteral("Local"), iMailType, iFileName, QString(), QString(), QString(), QString(), QString(), -1,
             QString(), false, QString());
}

void TEM_MailEdit_Form::LoadMail(TMailType iMailType, const QString& iFileName, int iADRNUM)
{
    // The recipient looked up from the address number matters for a new mail only; in the other
    // modes the To field is filled from the loaded message.
    LoadMail(QStringLiteral("Local"), iMailType, iFileName, RecipientOfAddress(iADRNUM), QString(), QString(),
             QString(), QString(), -1, QString(), false, QString());
}

void TEM_MailEdit_Form::LoadMail(TMailType iMailType, const QString& iFileName, const QString& iTo,
                                 const QString& iCC, const QString& iBCC, const QString& iSubject,
                                 const QString& iText)
{
    LoadMail(QStringLiteral("Local"), iMailType, iFileName, iTo, iCC, iBCC, iSubject, iText, -1, QString(), false,
             QString());
}

void TEM_MailEdit_Form::LoadMail(TMailType iMailType, const QString& iFileName, int iNumber, const QString& iPath)
{
    // For an IMAP mail the file name alone is not enough: the account number and the mailbox path
    // go along and are kept for later replies and deletions.
    LoadMail(QStringLiteral("IMAP"), iMailType, iFileName, QString(), QString(), QString(), QString(), QString(),
             iNumber, iPath, false, QString());
}

void TEM_MailEdit_Form::LoadMail(const QString& iType, TMailType iMailType, const QString& iFileName, int iNumber,
                                 const QString& iPath)
{
    LoadMail(iType, iMailType, iFileName, QString(), QString(), QString(), QString(), QString(), iNumber, iPath, false,
             QString());
}

// Sets the text without marking the mail as changed. It puts back the former value of m_loading
// instead of false, because LoadMail calls it in the middle of its own loading phase. The memo
// works with single line feeds, hence the replacement.
void TEM_MailEdit_Form::SetMemoText(const QString& iText)
{
    const bool loading = m_loading;
    m_loading = true;
    QString text = iText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MemoText->setPlainText(text);
    m_loading = loading;
}

void TEM_MailEdit_Form::LoadMail(const QString& iType, TMailType iMailType, const QString& iFileName,
                                 const QString& iTo, const QString& iCC, const QString& iBCC, const QString& iSubject,
                                 const QString& iText, int iNumber, const QString& iPath, bool iConfirm,
                                 const QString& iFrom)
{
    // Ends the loading phase on each way out, including the early returns below and an exception
    // while reading the message.
    struct TLoading {
        bool& flag;
        explicit TLoading(bool& f) : flag(f) { flag = true; }
        ~TLoading() { flag = false; }
    } loading(m_loading);
    if (iMailType != TMailType::mtView)
        WebBrowser->SetDesignMode(true);
    // Set before anything is loaded, since LoadAttachmentList and ShowMailBody already read the
    // active mode further down.
    iActiveType = iType;
    iActiveMailType = iMailType;
    iActiveFileName = iFileName;
    iActiveNumber = iNumber;
    iActivePath = iPath;
    iActiveConfirm = iConfirm;
    iActiveFrom = iFrom;

    // A new mail takes its content from the arguments and is finished here. In the other modes the
    // arguments for recipients, subject and text are not used, because the message supplies them.
    if (iMailType == TMailType::mtNew) {
        SetCaption(TranslateText(QStringLiteral("Neu")));
        EditFormat->setCurrentIndex(SettingMailDefaultFormat == QLatin1String("HTML") ? 1 : 0);
        // Called directly as well, because the format box sends no signal when the index set is
        // the one it already has.
        FormatChange();
        // Both bodies are prepared whatever the format is, so the other editor also has its
        // starting text when the user switches.
        const TNewMailBodies bodies = NewMailBodies(iText, MailSignatureText, MailSignatureHTML, iConfirm);
        if (!bodies.Text.isEmpty())
            SetMemoText(bodies.Text);
        LoadHTMLLines(WebBrowser, NewMailDocument(bodies.HTML, SettingMailHTMLFont, SettingMailHTMLSize), true);
        EditTo->setText(iTo);
        EditCC->setText(iCC);
        EditBCC->setText(iBCC);
        EditSubject->setText(iSubject);
        return;
    }

    // Without the local file nothing more is filled in; the fields keep the state the constructor
    // gave them.
    if (iType == QLatin1String("Local") && !QFileInfo(iFileName).isFile())
        return;
    TWaitCursor wait;
    SetMemoText(QString());
    if (iType == QLatin1String("Local"))
        IdMessage->LoadFromFile(iFileName);
    else if (!UN_MailIMAP_Form || !UN_MailIMAP_Form->LoadMail(iNumber, iPath, iFileName, *IdMessage))
        return; // told by the IMAP module
    const TMailMessage& message = *IdMessage;
    EditFrom->setText(GetMailFrom(message));
    EditTo->setText(Decoded(message, "To"));
    EditCC->setText(Decoded(message, "Cc"));
    EditBCC->setText(Decoded(message, "Bcc"));
    EditSubject->setText(DecodeMailHeader(message.Subject()));
    EditPriority->setCurrentIndex(message.Priority());
    // A request for a receipt belongs to the mail it came with and is not taken over into an
    // answer or a forwarded mail.
    CheckReturnReciept->setChecked(!message.ReceiptRecipient().trimmed().isEmpty() && !IsMailReplyMode(iMailType));
    if (IsMailReplyMode(iMailType)) {
        // Removed from the loaded message itself, because the same object is stored later and
        // would otherwise carry the header into the reply.
        TUN_MailLocal_Form::DeleteSerialMailHeader(*IdMessage);
        for (QWidget* w : SerialRow)
            w->hide();
    } else {
        // The header counts as set for "yes" in any case and with blanks around it. Ticking the
        // box also brings up the serial mail menus through its toggled handler.
        CheckSerialMail->setChecked(message.RawHeader(SerialMailHeaderName()).trimmed().toLower()
                                    == QLatin1String("yes"));
    }
    // Text parts are gathered by kind, and several of one kind are joined in their order in the
    // message. Blank parts are left out, so they do not count as a body.
    QStringList text, html;
    for (int i = 0; i < message.PartCount(); ++i) {
        if (!message.IsTextPart(i))
            continue;
        const QString body = message.PartText(i);
        if (body.trimmed().isEmpty())
            continue;
        const QString mime = message.PartMimeType(i);
        // The pair of carriage return and line feed stands first in the pattern so that it counts
        // as one break, not two. "a", break, "b", break gives three pieces, and the last, empty
        // one is dropped below.
        QStringList lines = body.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (lines.last().isEmpty())
            lines.removeLast(); // the line break that ends the part
        if (mime.contains(QLatin1String("text/html")))
            html << lines;
        else if (mime.contains(QLatin1String("text/plain")) || mime.isEmpty())
            text << lines;
    }
    // Noted before the wrapping below: splitting even an empty text gives one empty line, after
    // which a mail without a text body would look as if it had one.
    const bool hasText = !text.isEmpty();
    const bool hasHTML = !html.isEmpty();
    // Runs after the text parts have been read, because in the answer modes it removes parts from
    // the message.
    LoadAttachmentList();
    // Only the display is wrapped; a mail that is going to be edited keeps its own line ends.
    if (IsMailViewMode(iMailType))
        text = TGlobal_Input_Form::CheckWordWarp(text, SettingMailWordWrap, true)
                   .split(QStringLiteral("\r\n"));
    if (hasText)
        ShowMailBody(QStringLiteral("Text"), text);
    if (hasHTML)
        ShowMailBody(QStringLiteral("HTML"), html);
    // A viewed mail shows a page for each kind of body it has, so one with text and HTML shows
    // both. For editing there is a single format, and HTML wins if the mail has it.
    if (iMailType == TMailType::mtView) {
        PageControl->setTabVisible(PageControl->indexOf(TabText), hasText);
        PageControl->setTabVisible(PageControl->indexOf(TabHTML), hasHTML);
    } else {
        EditFormat->setCurrentIndex(hasHTML ? 1 : 0);
        FormatChange();
    }
    // Needed here because hiding pages alone does not choose one, and FormatChange has not run in
    // the view mode.
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) {
            PageControl->setCurrentIndex(i);
            break;
        }
}

// Puts one body into its editor. In the reply modes the sender, recipients, subject and date are
// collected first, because the original is shown as a quotation under them together with the
// signature; in the other modes the lines go in as they are.
void TEM_MailEdit_Form::ShowMailBody(const QString& iFormat, const QStringList& iLines)
{
    TQuotedMail quoted;
    if (IsMailReplyMode(iActiveMailType)) {
        const TMailMessage& message = *IdMessage;
        quoted.From = GetMailFrom(message);
        const QStringList from = DecodedEntries(message, "From");
        quoted.SenderAddress = from.isEmpty() ? QString() : MailAddressOf(from.first());
        quoted.ReplyTo = Decoded(message, "Reply-To");
        quoted.To = Decoded(message, "To");
        quoted.Subject = DecodeMailHeader(message.Subject());
        quoted.Date = message.Date();
    }
    if (iFormat == QLatin1String("Text")) {
        const QStringList lines =
            IsMailReplyMode(iActiveMailType) ? QuotedText(quoted, MailSignatureText, iLines) : iLines;
        SetMemoText(lines.join(QLatin1Char('\n')));
        return;
    }
    // Pictures the mail holds as its own parts show from there.
    QString html = InlineMailImages(TextToHTML(iLines.join(QLatin1Char('\n')), true), *IdMessage);
    if (IsMailReplyMode(iActiveMailType))
        html = QuotedHTML(quoted, MailSignatureHTML, html, SettingMailHTMLFont, SettingMailHTMLSize);
    LoadHTMLLines(WebBrowser, {html}, true);
}

// Rebuilds the table from the parts of the message. The message is what gets stored and the table
// is merely its view, so changes go to the message first and then come here.
void TEM_MailEdit_Form::LoadAttachmentList()
{
    const TControlsOff off(dxMemAttachment);
    dxMemAttachment->EmptyTable();
    if (iActiveMailType == TMailType::mtAnswer || iActiveMailType == TMailType::mtAnswerAll) {
        IdMessage->RemoveAttachments();
        m_hasAttachments = false;
        return;
    }
    for (int i = 0; i < IdMessage->PartCount(); ++i) {
        if (!IdMessage->IsAttachment(i))
            continue;
        // The index of the part goes into the row along with the message; the row number would not
        // do, since parts that are no attachments are skipped.
        AppendAttachmentRow(dxMemAttachment, *IdMessage, i);
    }
    m_hasAttachments = dxMemAttachment->RecordCount() > 0;
    dxMemAttachment->First();
}

// --- arranging ---------------------------------------------------------------

void TEM_MailEdit_Form::HideFromRow()
{
    // The field is hidden but keeps its text, which SetupMailType still reads for the recipient of
    // an answer and for the choice of the account.
    LabelFrom->hide();
    EditFrom->hide();
}

// Adapts buttons, fields and account to the mode. It works on the values LoadMail has filled in
// and must run just once for a window: a second run would put the prefix before the subject again
// and give "AW: AW: Angebot".
void TEM_MailEdit_Form::SetupMailType(TMailType iMode)
{
    const QStringList entries = MailEditEntries(iMode);
    for (QAction* action : PopupExtras->actions())
        action->setVisible(entries.contains(action->objectName()));
    BitBtnSend->setVisible(entries.contains(QStringLiteral("Senden")));
    BitBtnSave->setVisible(entries.contains(QStringLiteral("Speichern")));
    // These entries open a second, non-modal window, which the application-modal one would block.
    if (m_modal)
        for (const char* caption : {"Antworten", "Allen Antworten", "Weiterleiten", "Überarbeiten"})
            ExtrasAction(QString::fromUtf8(caption))->setVisible(false);

    if (iMode == TMailType::mtNew || iMode == TMailType::mtCopy || iMode == TMailType::mtEditDraft
        || iMode == TMailType::mtEditOut || IsMailReplyMode(iMode))
        HideFromRow();
    // Turns the window into a mere display: fields and memo read-only and in the colour of a
    // button, tool bars and options gone, and the attachment page present only if
    // LoadAttachmentList found something.
    if (IsMailViewMode(iMode)) {
        for (QWidget* w : OptionRowsHidden)
            w->hide();
        EditPriority->setEnabled(false);
        for (QLineEdit* edit : {EditFrom, EditTo, EditCC, EditBCC, EditSubject}) {
            edit->setReadOnly(true);
            QPalette face = edit->palette();
            face.setColor(QPalette::Base, palette().color(QPalette::Button));
            edit->setPalette(face);
        }
        for (QToolButton* button : AddressButtons)
            button->setEnabled(false);
        for (QToolBar* bar : {DockControlHTML, DockControlText, DockControlAttachment})
            bar->hide();
        MemoText->setReadOnly(true);
        PageControl->setTabVisible(PageControl->indexOf(TabAttachment), m_hasAttachments);
    }
    const QString subject = EditSubject->text();
    // Forwarding starts without recipients, as the old ones have nothing to do with the new mail;
    // "Angebot" becomes "WG: Angebot".
    if (iMode == TMailType::mtRelay) {
        for (QLineEdit* edit : {EditFrom, EditTo, EditCC, EditBCC})
            edit->clear();
        EditSubject->setText(TranslateText(QStringLiteral("WG:")) + QLatin1Char(' ') + subject);
    } else if (iMode == TMailType::mtAnswer) {
        EditTo->setText(AnswerRecipient(EditFrom->text()));
        EditCC->clear();
        EditBCC->clear();
        EditSubject->setText(TranslateText(QStringLiteral("AW:")) + QLatin1Char(' ') + subject);
    } else if (iMode == TMailType::mtAnswerAll) {
        // The user's own addresses are collected so that an answer to all does not go back to the
        // user. Sender and To recipients end up in To, the Cc recipients stay in CC, and BCC is
        // emptied.
        QStringList own;
        for (const TMailAccountChoice& account : ReadMailAccounts(false))
            own << account.ADDRES;
        EditTo->setText(
            ForeignAddresses(DecodedEntries(*IdMessage, "From") + DecodedEntries(*IdMessage, "To"), own));
        EditCC->setText(ForeignAddresses(DecodedEntries(*IdMessage, "Cc"), own));
        EditBCC->clear();
        EditSubject->setText(TranslateText(QStringLiteral("AW:")) + QLatin1Char(' ') + subject);
    }
    if (IsMailReplyMode(iMode)) {
        // The quotation was built for the format of the original, so the format can no longer be
        // switched.
        EditFormat->setEnabled(false);
        for (QWidget* w : SerialRow)
            w->hide();
    }
    FillAccounts();
    // Three sources for the account: the given sender for a new mail with confirmation, the
    // recipients of the original for a reply, since the account it was sent to is among them, and
    // the sender field otherwise.
    if (iMode == TMailType::mtNew && iActiveConfirm)
        SelectMailAccount(iActiveFrom);
    else if (IsMailReplyMode(iMode))
        SelectMailAccount((DecodedEntries(*IdMessage, "To") + DecodedEntries(*IdMessage, "Cc")).join(QLatin1Char(',')));
    else
        SelectMailAccount(EditFrom->text());
}

// Shows an account as "Büro (address)" or, without a caption, as the bare address. The account
// number travels as item data and is what counts later. The box selects its first item by itself
// when filled, hence the reset to none at the end.
void TEM_MailEdit_Form::FillAccounts()
{
    EditAccount->clear();
    for (const TMailAccountChoice& account : ReadMailAccounts(false))
        EditAccount->addItem(account.CAPTIO.isEmpty() ? account.ADDRES
                                                      : account.CAPTIO + QStringLiteral(" (") + account.ADDRES
                                                            + QLatin1Char(')'),
                             account.EMANUM);
    EditAccount->setCurrentIndex(-1);
}

// The accounts must already be in the box. If the chosen number is not among them, findData gives
// -1 and the box stays without a selection.
void TEM_MailEdit_Form::SelectMailAccount(const QString& iText)
{
    const int number = ChooseMailAccount(ReadMailAccounts(true), iText);
    EditAccount->setCurrentIndex(number < 0 ? -1 : EditAccount->findData(number));
}

// Returns the account number, not the position; -1 means none, as in TComposedMail.
int TEM_MailEdit_Form::SelectedAccount() const
{
    return EditAccount->currentIndex() < 0 ? -1 : EditAccount->currentData().toInt();
}

// The last step of opening: apply the mode, take over the caption, mark a local mail as read,
// remember the state for the question on closing, and show the window.
void TEM_MailEdit_Form::ShowComposer(bool iModal)
{
    m_modal = iModal;
    SetupMailType(iActiveMailType);
    if (!EditSubject->text().isEmpty())
        SetCaption(EditSubject->text());
    // The local store knows a mail by its file name without the folder. New mails have no file and
    // IMAP mails are not in this store, so both are passed over.
    if (UN_MailLocal_Form && iActiveType == QLatin1String("Local") && !iActiveFileName.isEmpty())
        UN_MailLocal_Form->SetMailRead(QFileInfo(iActiveFileName).fileName(), *IdMessage);
    // Comes after loading and setup, so what the program has filled in itself does not lead to a
    // question on closing.
    ForgetChanges();
    if (iModal) {
        setWindowModality(Qt::ApplicationModal);
        show();
        StatusBarChanged();
        // Waits until the window is gone (it frees itself when it closes).
        QEventLoop loop;
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        return;
    }
    show();
    StatusBarChanged();
    // With a recipient already entered the user can start writing at once, so the caret goes to
    // the end of the first line of the memo. Without one the focus stays where the window puts it.
    if (!MemoText->isReadOnly() && !EditTo->text().isEmpty() && MemoText->blockCount() > 0 && TextTabActive()) {
        MemoText->setFocus();
        QTextCursor cursor(MemoText->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        MemoText->setTextCursor(cursor);
    }
}

// --- keys --------------------------------------------------------------------

void TEM_MailEdit_Form::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { FormKeyDown(event); });
    if (!event->isAccepted())
        TForm::keyPressEvent(event);
}

void TEM_MailEdit_Form::FormKeyDown(QKeyEvent* event)
{
    // In these modes F11 and F12 are swallowed without any effect. Elsewhere they do the same as
    // their menu entries, provided that the mode shows those.
    const bool view = IsMailViewMode(iActiveMailType) || iActiveMailType == TMailType::mtOther;
    switch (event->key()) {
    case Qt::Key_F8:
        close();
        return;
    case Qt::Key_F11:
        if (!view && ExtrasAction(QStringLiteral("Rechtschreibprüfung"))->isVisible())
            SpellCheckClick();
        return;
    case Qt::Key_F12:
        if (!view && ExtrasAction(QStringLiteral("E-Mail Adressen prüfen"))->isVisible())
            CheckAddressClick();
        return;
    default:
        event->ignore();
    }
}

// Sees the keys before the editors do, and returning true keeps a key from them. Only the memo and
// the three recipient fields are treated; other keys and events take the normal way.
bool TEM_MailEdit_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == MemoText) {
            bool consumed = false;
            // The flag lives outside the guarded call: if the handler throws, it stays false and
            // the key reaches the editor as usual.
            RunGuarded([&] { consumed = MemoKeyPress(key); });
            return consumed;
        }
        for (QLineEdit* edit : {EditTo, EditCC, EditBCC})
            if (watched == edit) {
                bool consumed = false;
                RunGuarded([&] { consumed = AddressKeyPress(edit, key); });
                return consumed;
            }
    }
    return TForm::eventFilter(watched, event);
}

// Returns true when the key is used up here. Along the way it notes in iAddressKey whether the
// coming text change was typed by the user, which is what lets AddressChange offer a completion.
bool TEM_MailEdit_Form::AddressKeyPress(QLineEdit* iEdit, QKeyEvent* iEvent)
{
    if (!isVisible() || iEdit->isReadOnly())
        return false;
    QString text = iEvent->text();
    if (text == QLatin1String(";")) {
        // Typed as ",": the key goes through this handler once more.
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, iEvent->modifiers(), QStringLiteral(","));
        QApplication::sendEvent(iEdit, &comma);
        return true;
    }
    // Accepts a proposed completion: the selection is lifted and the caret goes to the end, so the
    // proposed part stays in the text.
    if (iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter) {
        iEdit->deselect();
        iEdit->end(false);
        return true;
    }
    if (text == QLatin1String(",")) {
        // A proposed completion is selected up to the end of the text, and a comma typed normally
        // would overwrite it. With "er" selected in "Meier" the comma is appended instead and
        // gives "Meier,". A comma further to the left is left to the field.
        const int selectionEnd = iEdit->hasSelectedText() ? iEdit->selectionEnd() : iEdit->cursorPosition();
        if (selectionEnd >= iEdit->text().size()) {
            const QString full = iEdit->text() + QLatin1Char(',');
            // Cleared first, because setText calls AddressChange at once and the comma must not
            // start a new completion. setText does not count as user input either, so the change
            // is marked by hand.
            iAddressKey = false;
            iEdit->setText(full);
            iEdit->setCursorPosition(int(full.size()));
            MarkChanged();
            return true;
        }
    }
    // Only characters from code 32 on allow a completion. Backspace delivers a lower control code
    // and the arrow keys no text, so deleting does not bring the proposal straight back.
    iAddressKey = !text.isEmpty() && text.at(0).unicode() >= 32;
    return false;
}

// Runs after the character is in the field and proposes an address from the history. The flag is
// used up by one change, so text set by the program is not completed.
void TEM_MailEdit_Form::AddressChange(QLineEdit* iEdit)
{
    if (!iAddressKey)
        return;
    iAddressKey = false;
    const TAddressCompletion completion = CompleteAddress(iEdit->text(), iEdit->cursorPosition(), MailAddressHistory);
    if (!completion.Completed)
        return;
    // Without the block, setting the completed text would call this method again.
    const QSignalBlocker block(iEdit);
    iEdit->setText(completion.Text);
    // A negative length selects backwards from the end. With 10 characters of which 7 are
    // proposed, positions 3 to 9 are selected and the caret stands at 3, so the next character
    // typed replaces the proposal.
    iEdit->setSelection(int(completion.Text.size()), -completion.SelectionLength);
}

// Breaks the line with a real line break when a typed character makes it too long. It steps in
// only for a single printable character without a selection; in the other cases it returns false
// and the memo handles the key itself.
bool TEM_MailEdit_Form::MemoKeyPress(QKeyEvent* iEvent)
{
    if (SettingMailWordWrap <= 0 || MemoText->isReadOnly())
        return false;
    const QString text = iEvent->text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || MemoText->document()->isEmpty())
        return false;
    QTextCursor cursor = MemoText->textCursor();
    if (cursor.hasSelection())
        return false;
    const TTypedBreak broken =
        BreakTypedLine(cursor.block().text(), cursor.positionInBlock(), text.at(0), SettingMailWordWrap);
    if (!broken.Consumed)
        return false;
    // The edit block makes the replacement of the line a single step for undo.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(broken.Line + QLatin1Char('\n') + broken.NewLine);
    cursor.endEditBlock();
    // After the insertion the cursor is in the second line, and Caret counts from the start of
    // that line. If it begins at position 77 of the document and Caret is 4, the new position is
    // 81.
    cursor.setPosition(cursor.block().position() + broken.Caret);
    MemoText->setTextCursor(cursor);
    return true;
}

// A null text means to paste what the clipboard holds; any other text, even an empty one, first
// replaces the clipboard's content. Callers that want the old content back have to keep it, as
// InsertTextFile does.
void TEM_MailEdit_Form::MemoPaste(const QString& iText)
{
    if (MemoText->toPlainText().isEmpty()) {
        SetMemoText(QStringLiteral(" "));
        QTextCursor cursor = MemoText->textCursor();
        cursor.setPosition(1);
        MemoText->setTextCursor(cursor);
    }
    if (!iText.isNull())
        QApplication::clipboard()->setText(iText);
    MemoText->paste();
}

// --- editing commands --------------------------------------------------------

void TEM_MailEdit_Form::HTMLCommand(const QString& iCommand, const QString& iValue)
{
    // Printing needs a printer from the user, so it does not go to the editor as a command.
    // Cancelling the dialog is not an error.
    if (iCommand == QLatin1String("Print")) {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            WebBrowser->PrintOn(&printer);
        return;
    }
    // Commands without a value are sent with "0", so Bold goes out as Bold, false, "0". A refusal
    // becomes an exception, so callers need no return value but have to run guarded.
    if (!WebBrowser->ExecCommand(iCommand, false, iValue.isNull() ? QStringLiteral("0") : iValue))
        throw std::runtime_error(
            TranslateFormatValue(QStringLiteral("Der Befehl \"%s\" wurde abgelehnt."), iCommand).toStdString());
}

void TEM_MailEdit_Form::InsertTextFile(const QString& iFileName)
{
    const QString text = ReadTextFileLines(iFileName).join(QLatin1Char('\n'));
    if (TextTabActive()) {
        // MemoPaste works through the clipboard, so its text is kept here and put back after the
        // insertion.
        const QString kept = QApplication::clipboard()->text();
        MemoPaste(text);
        QApplication::clipboard()->setText(kept);
    } else if (HTMLTabActive()) {
        // Written at the caret as plain text; the clipboard stays as it was.
        HTMLCommand(QStringLiteral("insertText"), text);
    }
    MarkChanged();
}

// Checks a copy of the lines and touches the memo only if something was corrected, so a check
// without findings neither marks the mail as changed nor adds an undo step.
void TEM_MailEdit_Form::SpellCheckClick()
{
    if (!TextTabActive() || !UN_Office_Form)
        return;
    const QString before = MemoText->toPlainText();
    QStringList lines = before.split(QLatin1Char('\n'));
    UN_Office_Form->CheckWordSpelling(lines, QLatin1Char('>'));
    const QString after = lines.join(QLatin1Char('\n'));
    if (after == before)
        return;
    // One step of the memo's undo.
    QTextCursor cursor(MemoText->document());
    // Replacing the selected document through the cursor keeps the undo history, which
    // setPlainText would clear.
    cursor.select(QTextCursor::Document);
    cursor.insertText(after);
    MarkChanged();
}

// The picker gets all three lists, not just the one whose button was clicked, and all three are
// taken back. Unless it was confirmed with OK, the fields stay untouched.
void TEM_MailEdit_Form::AddAddressClick(TMailSend iList)
{
    TEM_AddAddress_Form picker(this);
    picker.LoadAddress(EditTo->text(), EditCC->text(), EditBCC->text(), iList);
    picker.exec();
    if (LastDialogResult != DialogResult::OK)
        return;
    EditTo->setText(PickedTo);
    EditCC->setText(PickedCC);
    EditBCC->setText(PickedBCC);
    MarkChanged();
}

void TEM_MailEdit_Form::CheckAddressClick()
{
    LastDialogResult = DialogResult::OK;
    // The fields are set by the program, which gives no sign of a user change; comparing the
    // joined texts before and after shows whether anything was corrected.
    const QString before = EditTo->text() + EditCC->text() + EditBCC->text();
    for (QLineEdit* edit : {EditTo, EditCC, EditBCC})
        if (!CheckAddressField(edit))
            break;
    LastDialogResult = DialogResult::Cancelled;
    if (EditTo->text() + EditCC->text() + EditBCC->text() != before)
        MarkChanged();
}

// Returns false only when the user cancelled, which makes CheckAddressClick leave out the
// remaining fields. A locked field counts as done. The text is written back in either case.
bool TEM_MailEdit_Form::CheckAddressField(QLineEdit* iEdit)
{
    if (!iEdit->isEnabled() || iEdit->isReadOnly())
        return true;
    bool cancelled = false;
    const QString text = CheckAddressEntries(
        iEdit->text(), [this](const QString& name, QString& checked) { return ResolveAddressName(this, name, checked); },
        cancelled);
    iEdit->setText(text);
    return !cancelled;
}

// The window gets the recipients as they are now and does not follow later edits; it has to be
// opened again for those. It is a child of the composer and goes away with it at the latest.
void TEM_MailEdit_Form::CheckSerialClick()
{
    auto* window = new TEM_MailCheckSerial_Form(this);
    window->LoadSerial(EditTo->text(), EditCC->text(), EditBCC->text());
    window->show();
}

// The memo takes the placeholder by pasting, the HTML editor by its insertText command, which
// enters it as plain text and not as markup.
void TEM_MailEdit_Form::InsertPlaceholder(const QString& iItem)
{
    const QString text = PlaceholderText(iItem);
    if (TextTabActive()) {
        MemoPaste(text);
        QTextCursor cursor = MemoText->textCursor();
        cursor.clearSelection();
        MemoText->setTextCursor(cursor);
    } else if (HTMLTabActive()) {
        HTMLCommand(QStringLiteral("insertText"), text);
    }
    MarkChanged();
}

void TEM_MailEdit_Form::EditHTMLSource()
{
    QString entered;
    // The boxes hold font and size with blanks around them, so they are trimmed for the editor.
    // The page is replaced only when the editor reports that the text was accepted.
    if (Services::HTMLEditor().EditHTML(GetHTMLText(WebBrowser), true, BrowserFont->currentText().trimmed(),
                                        BrowserSize->currentText().trimmed(), entered)) {
        LoadHTMLText(WebBrowser, entered);
        MarkChanged();
    }
    LastDialogResult = 1;
}

// --- attachments -------------------------------------------------------------

bool TEM_MailEdit_Form::AddAttachment(const QString& iFileName)
{
    const QFileInfo file(iFileName);
    if (!file.isFile())
        return false;
    // An empty answer means the size is allowed. The check uses the size on disk and comes before
    // the file is read into the message.
    const QString refusal = AttachmentSizeRefusal(iFileName, file.size(), SettingMailAttachmentSize);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    if (IdMessage->AddAttachmentFile(iFileName) < 0)
        return false;
    LoadAttachmentList();
    MarkChanged();
    return true;
}

void TEM_MailEdit_Form::DeleteAttachment()
{
    if (dxMemAttachment->RecordCount() == 0)
        return;
    // ATTIND is the index of the part in the message, not the number of the row. Indexes behind a
    // removed part can shift, so the list is read anew before the next one is used.
    const int index = dxMemAttachment->FieldByName(QStringLiteral("ATTIND"))->AsInteger();
    if (index >= 0 && IdMessage->RemovePart(index)) {
        LoadAttachmentList();
        MarkChanged();
    }
}

// --- storing and sending -----------------------------------------------------

QString TEM_MailEdit_Form::ComposedBody()
{
    // The format box decides, not the page in front, because the user may well save or send from
    // the options or attachment page.
    if (EditFormat->currentText() == QLatin1String("HTML"))
        return WebBrowser->BodyInnerHTML();
    return MemoText->toPlainText();
}

// Reads the widgets afresh each time, so what is stored is what the window holds at the moment of
// the click.
TComposedMail TEM_MailEdit_Form::ComposedMail()
{
    TComposedMail mail;
    mail.EMANUM = SelectedAccount();
    mail.To = EditTo->text();
    mail.CC = EditCC->text();
    mail.BCC = EditBCC->text();
    mail.Subject = EditSubject->text();
    mail.Priority = EditPriority->currentIndex();
    mail.ReturnReceipt = CheckReturnReciept->isChecked();
    // A box hidden for replies counts as not ticked. isHidden is the right question here: the box
    // is on the options page, and isVisible would be false whenever another page is in front.
    mail.SerialMail = CheckSerialMail->isChecked() && !CheckSerialMail->isHidden();
    mail.Html = EditFormat->currentText() == QLatin1String("HTML");
    mail.Body = ComposedBody();
    return mail;
}

// The common end of saving and sending. An empty name means that nothing was stored, and the
// window stays open with its content; the same happens when iStore throws. The changes are
// forgotten before close so that no question about unsaved text comes up.
void TEM_MailEdit_Form::StoreAndClose(const std::function<QString()>& iStore)
{
    if (iStore().isEmpty())
        return;
    iUpdateOnClose = true;
    ForgetChanges();
    close();
}

void TEM_MailEdit_Form::SendClick()
{
    // Set back first, so that a choice from an earlier mail does not count when the question is
    // switched off.
    SendTypeChoice = 0;
    if (SettingMailAskDocument) {
        TEM_SendType_Form dialog(this);
        dialog.exec();
        if (LastDialogResult != 0)
            return;
    }
    if (SendTypeChoice != 0) {
        // Both document variants run through their menu entries: 1 is the normal one, any other
        // value the confidential one.
        ExtrasAction(SendTypeChoice == 1 ? QStringLiteral("Senden und als Dokument anlegen")
                                         : QStringLiteral("Senden und als Dokument anlegen (Vertraulich)"))
            ->trigger();
        return;
    }
    StoreAndClose([this] {
        return SendComposedMail(*IdMessage, ComposedMail(), {iActiveMailType, iActiveType, iActiveFileName});
    });
}

void TEM_MailEdit_Form::SaveClick()
{
    // Writes over the file that was opened. The folder is given as -1, since no new index row is
    // created.
    StoreAndClose([this] { return StoreComposedMail(*IdMessage, ComposedMail(), iActiveFileName, -1, true); });
}

void TEM_MailEdit_Form::SaveDraftClick()
{
    // An opened draft is saved over itself: the drafts never hold it twice.
    const bool overwrite = iActiveMailType == TMailType::mtEditDraft && iActiveType == QLatin1String("Local")
                        && QFileInfo(iActiveFileName).isFile();
    StoreAndClose([this, overwrite] {
        // When nothing is overwritten, the empty name leads to a new file in the drafts; a draft
        // opened from an IMAP account takes this way too.
        return StoreComposedMail(*IdMessage, ComposedMail(), overwrite ? iActiveFileName : QString(),
                                 MailFolderNo::Drafts, overwrite);
    });
}

// --- other actions -----------------------------------------------------------

void TEM_MailEdit_Form::ReplyClick(TMailType iMode)
{
    // The reply is loaded again from the stored mail, so the source must have a file name and
    // unsaved edits in this window are not carried over. The new window has no parent and outlives
    // this one.
    if (iActiveFileName.isEmpty())
        return;
    auto* composer = new TEM_MailEdit_Form;
    composer->LoadMail(iActiveType, iMode, iActiveFileName, iActiveNumber, iActivePath);
    composer->ShowComposer(false);
}

void TEM_MailEdit_Form::DeleteMailClick()
{
    // A mail in copy mode was opened from another mail, and iActiveFileName still names that
    // original, which must not be deleted from here.
    if (iActiveMailType == TMailType::mtNew || iActiveMailType == TMailType::mtCopy || iActiveFileName.isEmpty())
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    if (iActiveType != QLatin1String("Local")) {
        if (UN_MailIMAP_Form)
            UN_MailIMAP_Form->DeleteMails(iActiveNumber, iActivePath, {{iActiveFileName, -1}});
    } else {
        UN_MailLocal_Form->DeleteMail(QFileInfo(iActiveFileName).fileName());
    }
    // Ends like StoreAndClose: refresh on closing, and no question about changes to a mail that is
    // gone.
    iUpdateOnClose = true;
    ForgetChanges();
    close();
}

// Prints the page in front. The HTML page prints through its editor and needs no print form, so it
// is dealt with before the form is checked.
void TEM_MailEdit_Form::PrintClick()
{
    if (PageControl->currentWidget() == TabHTML) {
        HTMLCommand(QStringLiteral("Print"));
        return;
    }
    if (!Global_Print_Form)
        return;
    if (PageControl->currentWidget() == TabAttachment) {
        Global_Print_Form->PrintGridTitled(GridAttachment, PageControl->tabText(PageControl->indexOf(TabAttachment)));
        return;
    }
    if (PageControl->currentWidget() != TabText)
        return;
    auto* memo = new QPlainTextEdit(this);
    memo->hide();
    memo->setPlainText(MemoText->toPlainText());
    TReportLink* link = Global_Print_Form->cpMemo;
    link->SetComponent(memo);
    link->ShowCaption = false;
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    // Set after the shared layout has been loaded, so that this top margin replaces the loaded
    // one.
    link->PrinterPage.MarginsTop = 40000;
    // A date that is invalid or lies in 1900 or earlier is handed over as an empty one, so the
    // title does not show a meaningless date.
    const QDateTime date = IdMessage->Date();
    link->PrinterPage.LeftTitle =
        MailTextPrintTitle(PageControl->tabText(PageControl->indexOf(TabText)), MainConnector.User, EditSubject->text(),
                           EditFrom->text(), EditTo->text(), EditCC->text(),
                           date.isValid() && date.date().year() > 1900 ? date : QDateTime());
    Global_Print_Form->ComponentPrinter->Print(true, link);
    Global_Print_Form->SavePrintLayout(link->PrinterPage);
    delete memo;
}

void TEM_MailEdit_Form::CreateAddressClick()
{
    const QStringList from = DecodedEntries(*IdMessage, "From");
    if (from.isEmpty())
        return;
    const QString entry = from.first();
    const QString address = MailAddressOf(entry);
    // The name is what stands before the last "<", without quotation marks: "Firma Muster" in
    // quotes followed by a bracketed address gives Firma Muster. Without a bracket left() returns
    // the whole entry, so the call below passes an empty name in that case.
    QString name = entry.left(entry.lastIndexOf(QLatin1Char('<'))).trimmed();
    name.remove(QLatin1Char('"'));
    CreateAddressFromMail(entry.contains(QLatin1Char('<')) ? name : QString(), address);
}

void CreateAddressFromMail(const QString& iName, const QString& iAddress)
{
    // The address reaches the database only as a parameter.
    const TAddressByMail found = GetADRNUMfromEMAADR(iAddress);
    if (!OpenAddressFromMail)
        Services::NotInstalled("OpenAddressFromMail");
    if (found.ADRCNT == 0) {
        // Name and address are cut to 50 characters before they go to the new card.
        OpenAddressFromMail(-1, CutString(iName, 50), CutString(iAddress, 50));
        return;
    }
    // Also reached when several addresses match; the card offered is then the one whose number the
    // lookup returned.
    if (AskYesNo(TranslateText(QStringLiteral("E-Mail Adresse schon vorhanden. Adresskarte zeigen?")),
                 TranslateText(QStringLiteral("Frage"))))
        OpenAddressFromMail(found.ADRNUM, QString(), QString());
}

// --- closing -----------------------------------------------------------------

void TEM_MailEdit_Form::ForgetChanges()
{
    m_changed = false;
    // The HTML text is remembered only if its page is in front and holds a document; HasChanges
    // compares under the same condition.
    m_shownHTML = HTMLTabActive() && WebBrowser->HasDocument() ? WebBrowser->BodyInnerHTML() : QString();
}

// A difference found once is kept in m_changed, so it still counts when the user has moved on to
// another page. The memo and the fields report through MarkChanged instead.
bool TEM_MailEdit_Form::HasChanges()
{
    // The HTML editor tells of no single change: its body is compared.
    if (!m_changed && HTMLTabActive() && WebBrowser->HasDocument() && WebBrowser->BodyInnerHTML() != m_shownHTML)
        m_changed = true;
    return m_changed;
}

void TEM_MailEdit_Form::FormCloseQuery(bool& canClose)
{
    canClose = true;
    // A window already closing, a viewed mail and an unchanged one close without a question.
    // StoreAndClose and DeleteMailClick rely on this by forgetting the changes first.
    if (m_closing || IsMailViewMode(iActiveMailType) || !HasChanges())
        return;
    // Typed text is never dropped without the user's word.
    canClose = AskYesNo(TranslateText(QStringLiteral("Die E-Mail wurde geändert. Ohne Speichern schliessen?")),
                        TranslateText(QStringLiteral("Frage")));
}

void TEM_MailEdit_Form::FormClose()
{
    // From here on FormCloseQuery lets a further close through without asking a second time.
    m_closing = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, FormSection, true);
    StoreGridViewLayout(GridAttachmentView, objectName());
    // Set only after storing or deleting, so merely looking at a mail does not reload the list.
    // The local index is written before the list reads the folder again.
    if (iUpdateOnClose) {
        if (iActiveType == QLatin1String("Local") && UN_MailLocal_Form)
            UN_MailLocal_Form->SaveMailDatabase();
        // The form in front may be something other than the mail list; the cast then gives null
        // and there is nothing to reload.
        if (auto* list = Start_Form ? qobject_cast<TEM_MailList_Form*>(Start_Form->GetChildForm()) : nullptr)
            list->LoadMailFolder(false, true);
    }
    Tag = -1;
    StatusBarChanged();
}

// --- entries for the program -------------------------------------------------

TEM_MailEdit_Form* OpenNewMail(const QString& iTo, const QString& iCC, const QString& iBCC, const QString& iSubject,
                               const QString& iText, bool iModal)
{
    // The recipient fields separate addresses by commas, so semicolons handed over by the program
    // are changed before loading: "A;B" becomes "A,B".
    const auto commas = [](QString text) { return text.replace(QLatin1Char(';'), QLatin1Char(',')); };
    auto* composer = new TEM_MailEdit_Form;
    composer->LoadMail(TMailType::mtNew, QString(), commas(iTo), commas(iCC), commas(iBCC), iSubject, iText);
    composer->ShowComposer(iModal);
    return composer;
}

// Opens a local message file in the given mode, without modality and without a parent window.
TEM_MailEdit_Form* OpenMailFile(TMailType iMode, const QString& iFileName)
{
    auto* composer = new TEM_MailEdit_Form;
    composer->LoadMail(iMode, iFileName);
    composer->ShowComposer(false);
    return composer;
}

// The IMAP counterpart of OpenMailFile: the mail is named by file, account and mailbox path, and
// all three are needed again when it is answered or deleted.
TEM_MailEdit_Form* OpenImapMail(TMailType iMode, const QString& iEMAFIL, int iEMANUM, const QString& iEMAPAT)
{
    auto* composer = new TEM_MailEdit_Form;
    composer->LoadMail(iMode, iEMAFIL, iEMANUM, iEMAPAT);
    composer->ShowComposer(false);
    return composer;
}

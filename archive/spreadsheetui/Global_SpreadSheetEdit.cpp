/*
 * Runs the spreadsheet editing form: a ribbon and popup of commands, a formula bar and the grid,
 * joined by one edit mode. A command is registered once as an action and goes through RunEntry,
 * which refuses it during an edit, and when it changes data in a read-only form, then runs it and
 * brings the view up to date. An edit starts and ends in SetEditMode, which remembers the edited
 * cell and has the engine check a formula before anything is written. While a formula is edited,
 * selections in the grid pass through OnSelectionSet to InsertReference and become reference text
 * in the bar. Keys and mouse events arrive in eventFilter, which hands them to BarKey, GridKey or
 * GridMouse.
 */
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"

#include "archive/spreadsheet/SheetFormula.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"
#include "archive/spreadsheetui/SpreadSheetBookView.h"
#include "archive/spreadsheetui/SpreadSheetExportBook.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "platform/registry/Registry.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

// Becomes null again when the form it points to is destroyed, so code that uses it has to test it
// first.
TGlobal_SpreadSheetEdit_Form* Global_SpreadSheetEdit_Form = nullptr;

namespace {

// Bits for AddEntry and RunEntry, joined with "|". EntryChanges stops the command in a read-only
// form. EntryRefresh reloads the formula bar afterwards, which is needed when a command changes
// the cell's content while the selection stays where it is.
constexpr int EntryChanges = 1;
constexpr int EntryRefresh = 2;

// Why the engine refuses a formula, in the user's words.
QString FormulaRefusal(const QString& reason)
{
    // The keys are the reason words that Tokenize and Compile hand back, so they have to match the
    // engine's spelling. A word missing from the table gets the general sentence below. The table
    // holds the German source texts and translation happens at the call, so the table can be
    // static.
    static const QHash<QString, const char*> reasons = {
        {QStringLiteral("number"), "Die Formel enthält eine ungültige Zahl."},
        {QStringLiteral("text"), "Ein Text in der Formel ist nicht abgeschlossen."},
        {QStringLiteral("error"), "Die Formel enthält einen unbekannten Fehlerwert."},
        {QStringLiteral("sheet"), "Die Formel verweist auf eine Tabelle, die es nicht gibt."},
        {QStringLiteral("character"), "Die Formel enthält ein ungültiges Zeichen."},
        {QStringLiteral("word"), "Die Formel enthält einen unbekannten Namen."},
        {QStringLiteral("range"), "Die Formel enthält einen ungültigen Bereich."},
        {QStringLiteral("reference"), "Die Formel enthält einen ungültigen Zellbezug."},
        {QStringLiteral("empty"), "Die Formel ist leer."},
        {QStringLiteral("outside"), "Die Zelle liegt außerhalb von 1.048.576 Zeilen und 16.384 Spalten."},
    };
    const char* why = reasons.value(reason, "Die Formel ist unvollständig oder falsch aufgebaut.");
    return TranslateText(QStringLiteral("Die Eingabe wurde nicht übernommen.")) + QLatin1Char('\n')
           + TranslateText(QString::fromUtf8(why));
}

// The reference of another sheet's range in a formula: the caption, quoted
// when it is not a plain word, and "!".
QString SheetPrefix(const QString& caption)
{
    // A caption that starts with a letter or underscore and goes on with letters, digits,
    // underscores or dots needs no quotes: Tabelle1 gives Tabelle1! as it is. A blank, a hyphen or
    // a leading digit leads to the quoted form.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-zÄÖÜäöüß_][A-Za-z0-9ÄÖÜäöüß_.]*$"));
    if (plain.match(caption).hasMatch())
        return caption + QLatin1Char('!');
    // An apostrophe within the caption is doubled so that it does not end the quoted name: Otto's
    // Plan becomes 'Otto''s Plan'! in the formula.
    QString quoted = caption;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QStringLiteral("'!");
}

// A formula with parentheses left open gets them closed at its end, as
// the spreadsheet programs do ("=SUM(A1:A9" becomes "=SUM(A1:A9)").
QString CloseParentheses(const QString& formula)
{
    // Counts the parentheses outside quoted text. For =IF(A1="(";SUM(B1:B3 the one between the
    // quotes is skipped, two stay open and "))" is appended. A doubled quote inside a text
    // switches the flag twice and so changes nothing. A surplus ")" does not push the count below
    // zero, and a text left open returns the formula untouched, so that the engine reports it.
    int open = 0;
    bool quoted = false;
    for (const QChar c : formula) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++open;
        else if (!quoted && c == QLatin1Char(')') && open > 0)
            --open;
    }
    return quoted || open == 0 ? formula : formula + QString(open, QLatin1Char(')'));
}

// The sizes offered in the font size box. The box is editable, so FontSizeChosen has to cope with
// numbers that are not in this list.
const int kFontSizes[] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

// Builds the form in a fixed order: book, bars, view, ribbon, popup, then translation, the saved
// layout and the event filters. The steps use each other's widgets through plain pointers, so a
// step cannot move ahead of the one that creates what it needs.
TGlobal_SpreadSheetEdit_Form::TGlobal_SpreadSheetEdit_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Global_SpreadSheetEdit_Form"));
    FreeOnClose = false;
    SpreadSheetBook = new TcxSpreadSheetBook(this);
    SpreadSheetBook->setObjectName(QStringLiteral("SpreadSheetBook"));
    // Protection is the resting state of the book. Code that writes to cells, such as the commit
    // in SetEditMode, lifts it for the write and sets it again.
    SpreadSheetBook->SetProtected(true);
    SpreadSheetBook->SetAutoRecalc(false);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    dxBarStart = new QToolBar(this);
    dxBarStart->setObjectName(QStringLiteral("dxBarStart"));
    dxBarStart->setWindowTitle(QStringLiteral("Symbolleiste"));
    dxBarStart->setToolButtonStyle(Qt::ToolButtonTextOnly);
    main->addWidget(dxBarStart);
    dxRibbon = new QTabWidget(this);
    dxRibbon->setObjectName(QStringLiteral("dxRibbon"));
    dxRibbon->setDocumentMode(true);
    dxRibbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    main->addWidget(dxRibbon);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    main->addWidget(Splitter, 1);
    // The formula bar goes into the splitter before the grid, which makes it pane 0. The stretch
    // factors below, showEvent and SaveRegistry rely on that index. The view also has to exist
    // before BuildRibbon installs the first event filters, because eventFilter uses
    // SpreadSheetView.
    BuildFormulaBar();
    SpreadSheetView = new TSpreadSheetBookView(SpreadSheetBook, Splitter);
    Splitter->addWidget(SpreadSheetView);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);

    BuildRibbon();
    // Comes after BuildRibbon, since the popup items look up their target actions by name among
    // the registered entries.
    BuildPopup();

    // Creation.
    TGlobal_Layout_Form::SetFormStyle(this);
    SetStandardPrintLayout(QString());
    for (const char* name : {"SUM", "AVERAGE", "COUNT", "MIN", "MAX"})
        MenuSummary->addItem(QString::fromLatin1(name));
    // A combo box selects its first item by itself when it is filled. Index -1 leaves it empty, so
    // no function looks chosen.
    MenuSummary->setCurrentIndex(-1);
    LastDialogResult = 0;
    // The default tab is set before LoadBarLayout, which may replace it with the saved one.
    dxRibbon->setCurrentWidget(dxRibbonTabEdit);
    TranslateForm(this);
    LoadBarLayout();
    {
        // Gives the sheets translated names counted from 1, so sheet index 0 becomes Tabelle1.
        // Sheets that already have the right name are left alone. Clearing the undo stack
        // afterwards keeps the user from undoing the renaming and puts the stack in its clean
        // state, so UserModified starts out false.
        Sheet::TWorkbook* book = SpreadSheetBook->Book();
        for (int i = 0; i < book->SheetCount(); ++i) {
            const QString name = TranslateFormat(QStringLiteral("Tabelle%s"), {i + 1}).trimmed();
            if (book->Sheet(i).Caption != name)
                book->RenameSheet(i, name);
        }
        book->UndoStack()->clear();
    }

    // The grid itself receives the keys, while its mouse events arrive at the viewports of the
    // grid and of the two headers. That is why both kinds of object need the filter.
    EditValue->installEventFilter(this);
    SpreadSheetView->Grid->installEventFilter(this);
    SpreadSheetView->Grid->viewport()->installEventFilter(this);
    SpreadSheetView->Grid->horizontalHeader()->viewport()->installEventFilter(this);
    SpreadSheetView->Grid->verticalHeader()->viewport()->installEventFilter(this);
    if (SpreadSheetView->CornerButton)
        SpreadSheetView->CornerButton->installEventFilter(this);
    SpreadSheetView->Tabs->installEventFilter(this);
    connect(SpreadSheetView, &TSpreadSheetBookView::SelectionSet, this, &TGlobal_SpreadSheetEdit_Form::OnSelectionSet);
    connect(SpreadSheetView, &TSpreadSheetBookView::ActiveSheetChanged, this,
            &TGlobal_SpreadSheetEdit_Form::OnActiveSheetChanged);
    for (QWidget* w : {static_cast<QWidget*>(SpreadSheetView->Grid), static_cast<QWidget*>(SpreadSheetView->Grid->horizontalHeader()),
                       static_cast<QWidget*>(SpreadSheetView->Grid->verticalHeader()), static_cast<QWidget*>(SpreadSheetView->Tabs)})
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) { ShowPopup(w, pos); });
    ImageOK->hide();
    ImageCancel->hide();
    ImageFunction->hide();
    // Starts with cell A1 selected, so InitParams has a cell whose name, font and content it can
    // show.
    SpreadSheetView->SelectCells(0, 0, 0, 0, false);
    InitParams();
}

// The global pointer is cleared only if it refers to this very form; a second instance can go
// without cutting off the first.
TGlobal_SpreadSheetEdit_Form::~TGlobal_SpreadSheetEdit_Form()
{
    if (Global_SpreadSheetEdit_Form == this)
        Global_SpreadSheetEdit_Form = nullptr;
}

// Returns the first entry with this object name, or null if there is none. Submenus are found too,
// because their menu actions are registered under the menu's name. The lookup is by plain text, so
// a renamed entry has to be renamed in the ribbon, the popup and SetReadOnly as well.
QAction* TGlobal_SpreadSheetEdit_Form::Entry(const QString& iName) const
{
    for (QAction* a : m_entries)
        if (a->objectName() == iName)
            return a;
    return nullptr;
}

// The common path for commands from the bars, shortcuts, popup, boxes and header clicks. It
// refuses changing commands in a read-only form and any command during an edit, then runs the
// command and has the view show the book again.
void TGlobal_SpreadSheetEdit_Form::RunEntry(const std::function<void()>& iRun, int iFlags)
{
    if ((iFlags & EntryChanges) && iReadOnly)
        return;
    if (iIsEditing)
        return;
    // Page and selection are noted before the command, because it may move either, for example by
    // selecting whole columns or adding a sheet. If one of them differs afterwards, OnSelectionSet
    // brings the cell name, the font boxes and the formula bar into line.
    const int page = SpreadSheetBook->ActivePage();
    const auto before = SpreadSheetBook->Selection();
    iRun();
    SpreadSheetView->ShowBook();
    // A command may change any cell's look: the grid is painted anew (the
    // cells a typed value changes paint themselves).
    SpreadSheetView->Grid->viewport()->update();
    if (page != SpreadSheetBook->ActivePage() || !(before == SpreadSheetBook->Selection()))
        OnSelectionSet();
    if (iFlags & EntryRefresh)
        RefreshBar();
}

QAction* TGlobal_SpreadSheetEdit_Form::AddEntry(const char* iName, const char* iCaption, const std::function<void()>& iRun,
                                                int iFlags, const QKeySequence& iKey)
{
    auto* a = new QAction(QString::fromUtf8(iCaption), this);
    a->setObjectName(QString::fromLatin1(iName));
    // The action is added to the form itself because this shortcut context covers the widgets that
    // own the action and their children. The keys therefore work wherever the focus is within the
    // form. An empty key sequence means no shortcut.
    if (!iKey.isEmpty()) {
        a->setShortcut(iKey);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, iRun, iFlags] { RunEntry(iRun, iFlags); });
    // Membership in this list lets Entry find the action and lets SetItemsEnabled switch it off
    // during an edit. While it is disabled its shortcut does not fire, so keys such as Delete are
    // left to the formula bar.
    m_entries << a;
    return a;
}

// Works in stages that build on each other: first the entries, then the submenus and boxes made
// from them, then the tabs with their tool bars. The last two assignments record which bars and
// tabs SetReadOnly takes away.
void TGlobal_SpreadSheetEdit_Form::BuildRibbon()
{
    // Keeps the address of the global pointer, not its value. A click therefore reaches the
    // service that exists at that moment, and does nothing if there is none.
    TGlobal_SpreadSheet_Form* const* service = &Global_SpreadSheet_Form;
    // Turns a service method that takes just the book into a command. The helper below does the
    // same for calls with further arguments.
    auto cmd = [this, service](void (TGlobal_SpreadSheet_Form::*m)(TcxSpreadSheetBook*)) {
        return [this, service, m] {
            if (*service)
                ((*service)->*m)(SpreadSheetBook);
        };
    };
    auto call = [this, service](std::function<void(TGlobal_SpreadSheet_Form*, TcxSpreadSheetBook*)> fn) {
        return [this, service, fn] {
            if (*service)
                fn(*service, SpreadSheetBook);
        };
    };
    using G = TGlobal_SpreadSheet_Form;
    // Printing, exporting, copying, selecting everything and recalculating are registered without
    // C, so RunEntry lets them through in a read-only form.
    const int C = EntryChanges, R = EntryRefresh;

    // System.
    AddEntry("MenuPrint", "Drucken", [this] { Print(); }, 0, {});
    AddEntry("MenuImport", "Importieren", [this] { ImportBook(); }, C, {});
    AddEntry("MenuExport", "Exportieren", [this] { ExportBook(false); }, 0, {});
    AddEntry("MenuCustomLock", "Eigene Formeln deaktivieren",
             call([](G* g, TcxSpreadSheetBook* b) { g->LockCustomFormula(b, CustomFormulaNames()); }), C, {});
    AddEntry("MenuExportNative", "Export (ohne Konvertierung)", [this] { ExportBook(true); }, 0, {});
    AddEntry("MenuCustomUnlock", "Eigene Formeln aktivieren",
             call([](G* g, TcxSpreadSheetBook* b) { g->UnlockCustomFormula(b, CustomFormulaNames()); }), C, {});
    AddEntry("MenuShowGrid", "Raster zeigen", cmd(&G::ShowGrid), C, {});
    AddEntry("MenuShowHeaders", "Zeilen-/Spaltenköpfe zeigen", cmd(&G::ShowHeader), C, {});
    AddEntry("MenuShowScrollBars", "Rollbalken zeigen", cmd(&G::ShowScrollBar), C, {});
    AddEntry("MenuShowCaptionBar", "Tabellenauswahl zeigen", cmd(&G::ShowCaptionBar), C, {});
    AddEntry("MenuShowFormulas", "Formeln in Zellen zeigen", cmd(&G::ShowFormulas), C, {});
    AddEntry("MenuAutoRecalc", "Automatisch rechnen", cmd(&G::SetAutoRecalc), C, {});
    AddEntry("MenuRecalc", "Neu rechnen", cmd(&G::DoRecalc), 0, {});
    // Bearbeiten.
    AddEntry("MenuCut", "Ausschneiden", cmd(&G::DoCut), C | R, QKeySequence(Qt::CTRL | Qt::Key_X));
    AddEntry("MenuCopy", "Kopieren", cmd(&G::DoCopy), R, QKeySequence(Qt::CTRL | Qt::Key_C));
    AddEntry("MenuPaste", "Einfügen", cmd(&G::DoPaste), C | R, QKeySequence(Qt::CTRL | Qt::Key_V));
    AddEntry("MenuUndo", "Rückgängig", cmd(&G::DoUndo), C | R, QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddEntry("MenuRedo", "Wiederherstellen", cmd(&G::DoRedo), C | R, QKeySequence(Qt::CTRL | Qt::Key_Y));
    AddEntry("MenuClear", "Löschen", cmd(&G::DoClear), C | R, QKeySequence(Qt::Key_Delete));
    AddEntry("MenuSelectAll", "Alles auswählen", cmd(&G::DoSelectAll), 0, QKeySequence(Qt::CTRL | Qt::Key_A));
    AddEntry("MenuReplace", "Suchen und ersetzen", cmd(&G::FindAndReplace), C, {});
    AddEntry("MenuNames", "Namen festlegen", cmd(&G::EditNames), C, {});
    AddEntry("MenuFillDown", "Nach unten füllen", cmd(&G::FillDown), C, QKeySequence(Qt::CTRL | Qt::Key_D));
    AddEntry("MenuFillRight", "Nach rechts füllen", cmd(&G::FillRight), C, QKeySequence(Qt::CTRL | Qt::Key_R));
    AddEntry("MenuEditCell", "Bearbeiten", [this] {
        // The pencil is hidden exactly while an edit is open, so it tells whether one may start.
        // isHidden reports the explicit hide alone and does not depend on whether the window is on
        // the screen.
        if (!ImageNoEdit->isHidden())
            SetEditMode(true, false, false);
    }, C, QKeySequence(Qt::Key_F2));
    AddEntry("MenuInsertCell", "Einfügen", cmd(&G::InsertCells), C | R, {});
    AddEntry("MenuDeleteCell", "Löschen", cmd(&G::DeleteCells), C | R, {});
    AddEntry("MenuInsertRow", "Einfügen", cmd(&G::InsertRows), C | R, {});
    AddEntry("MenuDeleteRow", "Löschen", cmd(&G::DeleteRows), C | R, {});
    AddEntry("MenuInsertCol", "Einfügen", cmd(&G::InsertCols), C | R, {});
    AddEntry("MenuDeleteCol", "Löschen", cmd(&G::DeleteCols), C | R, {});
    AddEntry("MenuAddTable", "Neu", cmd(&G::AddTable), C | R, {});
    AddEntry("MenuEditTable", "Ändern", cmd(&G::EditTable), C | R, {});
    AddEntry("MenuDeleteTable", "Löschen", cmd(&G::DeleteTable), C | R, {});
    AddEntry("MenuTableMoveLeft", "Nach links verschieben", cmd(&G::MoveTableLeft), C | R, {});
    AddEntry("MenuTableMoveRight", "Nach rechts verschieben", cmd(&G::MoveTableRight), C | R, {});
    // Format.
    AddEntry("MenuFormatDialog", "Formatieren", cmd(&G::FormatCells), C, QKeySequence(Qt::Key_F1));
    AddEntry("MenuMerge", "Verbinden", cmd(&G::MergeCells), C | R, {});
    AddEntry("MenuSplit", "Trennen", cmd(&G::SplitCells), C | R, {});
    AddEntry("MenuShowCell", "Einblenden", call([](G* g, TcxSpreadSheetBook* b) { g->ShowCells(b, true, true); }), C, {});
    AddEntry("MenuHideCell", "Ausblenden", call([](G* g, TcxSpreadSheetBook* b) { g->HideCells(b, true, true); }), C | R, {});
    AddEntry("MenuShowRow", "Einblenden", call([](G* g, TcxSpreadSheetBook* b) { g->ShowCells(b, false, true); }), C | R, {});
    AddEntry("MenuHideRow", "Ausblenden", call([](G* g, TcxSpreadSheetBook* b) { g->HideCells(b, false, true); }), C | R, {});
    AddEntry("MenuRowSize", "Zeilenhöhe ändern", cmd(&G::SetRowSize), C, {});
    AddEntry("MenuDefaultRowSize", "Standard Zeilenhöhe", cmd(&G::SetDefaultRowSize), C, {});
    AddEntry("MenuShowCol", "Einblenden", call([](G* g, TcxSpreadSheetBook* b) { g->ShowCells(b, true, false); }), C | R, {});
    AddEntry("MenuHideCol", "Ausblenden", call([](G* g, TcxSpreadSheetBook* b) { g->HideCells(b, true, false); }), C | R, {});
    AddEntry("MenuColSize", "Spaltenbreite ändern", cmd(&G::SetColSize), C, {});
    AddEntry("MenuDefaultColSize", "Standard Spaltenbreite", cmd(&G::SetDefaultColSize), C, {});
    struct TBorderEntry {
        const char *Name, *Caption, *Type;
        QKeySequence Key;
    };
    // The order here is also the order of the buttons on the border bar, which is filled from the
    // same table further down. The third text is the border type that SetBorder expects.
    const TBorderEntry borders[] = {{"MenuBorderNone", "Ohne", "None", QKeySequence(Qt::Key_F4)},
                                    {"MenuBorderRect", "Gesamt", "Rect", QKeySequence(Qt::Key_F3)},
                                    {"MenuBorderAll", "Alles", "All", {}},
                                    {"MenuBorderHorz", "Horizontal", "Horz", {}},
                                    {"MenuBorderVert", "Vertikal", "Vert", {}},
                                    {"MenuBorderLeft", "Links", "Left", {}},
                                    {"MenuBorderRight", "Rechts", "Right", {}},
                                    {"MenuBorderBottom", "Unten", "Bottom", {}},
                                    {"MenuBorderTop", "Oben", "Top", {}}};
    for (const TBorderEntry& b : borders) {
        // The type is copied into a QString that the lambda keeps by value. The lambda lives on in
        // the action after this function and its table are gone.
        const QString type = QString::fromLatin1(b.Type);
        AddEntry(b.Name, b.Caption, call([type](G* g, TcxSpreadSheetBook* book) { g->SetBorder(book, type); }), C, b.Key);
    }
    AddEntry("MenuFont", "Schriftart", cmd(&G::SetFont), C, {});
    AddEntry("MenuBold", "Fett", call([](G* g, TcxSpreadSheetBook* b) { g->SetFontStyle(b, 0); }), C, {});
    AddEntry("MenuUnderline", "Unterstrichen", call([](G* g, TcxSpreadSheetBook* b) { g->SetFontStyle(b, 2); }), C, {});
    AddEntry("MenuItalic", "Kursiv", call([](G* g, TcxSpreadSheetBook* b) { g->SetFontStyle(b, 1); }), C, {});
    AddEntry("MenuLeft", "Linksbündig", call([](G* g, TcxSpreadSheetBook* b) { g->SetHorzAlign(b, 1); }), C, {});
    AddEntry("MenuCenter", "Zentriert", call([](G* g, TcxSpreadSheetBook* b) { g->SetHorzAlign(b, 2); }), C, {});
    AddEntry("MenuRight", "Rechtsbündig", call([](G* g, TcxSpreadSheetBook* b) { g->SetHorzAlign(b, 3); }), C, {});
    AddEntry("MenuSortAscending", "Aufsteigend", cmd(&G::SortAscending), C | R, {});
    AddEntry("MenuSortDescending", "Absteigend", cmd(&G::SortDescending), C | R, {});

    // Submenus and the boxes.
    auto submenu = [this](const char* name, const char* caption, std::initializer_list<const char*> items) {
        auto* menu = new QMenu(QString::fromUtf8(caption), this);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        for (const char* item : items) {
            if (!*item)
                menu->addSeparator();
            else
                menu->addAction(Entry(QString::fromLatin1(item)));
        }
        m_entries << menu->menuAction();
        return menu;
    };
    QMenu* importExport = submenu("MenuImportExport", "Import/Export",
                                  {"MenuImport", "MenuExport", "MenuCustomLock", "MenuExportNative", "MenuCustomUnlock"});
    m_viewMenu = submenu("MenuView", "Ansicht",
                         {"MenuShowGrid", "MenuShowHeaders", "MenuShowScrollBars", "MenuShowCaptionBar", "MenuShowFormulas",
                          "MenuAutoRecalc"});
    for (const char* n : {"MenuShowGrid", "MenuShowHeaders", "MenuShowScrollBars", "MenuShowCaptionBar", "MenuShowFormulas",
                          "MenuAutoRecalc"})
        Entry(QString::fromLatin1(n))->setCheckable(true);
    // The check marks are read from the book each time the menu opens. The book may have been
    // changed by other means, and a click flips the mark by itself whatever the command did.
    // setChecked does not emit triggered, so this update runs no command.
    connect(m_viewMenu, &QMenu::aboutToShow, this, [this] {
        Entry(QStringLiteral("MenuShowGrid"))->setChecked(SpreadSheetBook->ShowGrid);
        Entry(QStringLiteral("MenuShowHeaders"))->setChecked(SpreadSheetBook->ShowHeaders);
        Entry(QStringLiteral("MenuShowScrollBars"))->setChecked(SpreadSheetBook->ShowScrollBars);
        Entry(QStringLiteral("MenuShowCaptionBar"))->setChecked(SpreadSheetBook->ShowCaptionBar);
        Entry(QStringLiteral("MenuShowFormulas"))->setChecked(SpreadSheetBook->ShowFormulas);
        Entry(QStringLiteral("MenuAutoRecalc"))->setChecked(SpreadSheetBook->AutoRecalc());
    });
    // Hidden at first; ShowCustomFormulaMenu brings these three out.
    for (const char* n : {"MenuCustomLock", "MenuExportNative", "MenuCustomUnlock"})
        Entry(QString::fromLatin1(n))->setVisible(false);
    QMenu* clipboardEdit = submenu("MenuClipboardEdit", "Bearbeiten", {"MenuUndo", "MenuRedo", "MenuClear"});
    QMenu* fill = submenu("MenuFill", "Füllen", {"MenuFillDown", "MenuFillRight"});
    QMenu* rows = submenu("MenuInsertDeleteRow", "Zeilen", {"MenuInsertRow", "MenuDeleteRow"});
    QMenu* cols = submenu("MenuInsertDeleteCol", "Spalten", {"MenuInsertCol", "MenuDeleteCol"});
    QMenu* table = submenu("MenuTable", "Tabelle",
                           {"MenuAddTable", "MenuEditTable", "MenuDeleteTable", "MenuTableMoveLeft", "MenuTableMoveRight"});
    QMenu* formatCell = submenu("MenuFormatCell", "Zellen", {"MenuShowCell", "MenuHideCell"});
    QMenu* formatRow = submenu("MenuFormatRow", "Zeilen",
                               {"MenuShowRow", "MenuHideRow", "", "MenuRowSize", "MenuDefaultRowSize"});
    QMenu* formatCol = submenu("MenuFormatCol", "Spalten",
                               {"MenuShowCol", "MenuHideCol", "", "MenuColSize", "MenuDefaultColSize"});

    MenuFontName = new QFontComboBox(this);
    MenuFontName->setObjectName(QStringLiteral("MenuFontName"));
    MenuFontName->setMaxVisibleItems(20);
    MenuFontName->setEditable(true);
    MenuFontSize = new QComboBox(this);
    MenuFontSize->setObjectName(QStringLiteral("MenuFontSize"));
    MenuFontSize->setEditable(true);
    for (int size : kFontSizes)
        MenuFontSize->addItem(QString::number(size));
    // The filters catch the Enter key in the two boxes, so a typed font name or size is applied as
    // well as one picked from the list.
    MenuFontSize->lineEdit()->installEventFilter(this);
    MenuFontName->lineEdit()->installEventFilter(this);
    connect(MenuFontName, &QComboBox::textActivated, this, &TGlobal_SpreadSheetEdit_Form::FontNameChosen);
    connect(MenuFontSize, &QComboBox::textActivated, this, &TGlobal_SpreadSheetEdit_Form::FontSizeChosen);
    MenuSummary = new QComboBox(this);
    MenuSummary->setObjectName(QStringLiteral("MenuSummary"));
    // The box is no action, so it calls RunEntry itself to get the same checks and view update as
    // the entries. The chosen name goes straight to InsertFunction, so the items have to be
    // function names.
    connect(MenuSummary, &QComboBox::textActivated, this, [this](const QString& name) {
        RunEntry([this, name] {
            if (Global_SpreadSheet_Form)
                Global_SpreadSheet_Form->InsertFunction(SpreadSheetBook, name);
        }, EntryChanges);
    });

    // The bars: one tool bar per group; a group shown in several tabs is
    // one bar per tab with the same entries.
    auto bar = [](QWidget* tab, const char* name, const char* caption) {
        auto* b = new QToolBar(tab);
        b->setObjectName(QString::fromLatin1(name));
        b->setWindowTitle(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tab->layout()->addWidget(b);
        return b;
    };
    auto addMenu = [](QToolBar* b, QMenu* menu) {
        // The tool button exists only once the action is in the bar, hence the order. InstantPopup
        // makes a plain click open the menu; the menu's action has no command of its own.
        b->addAction(menu->menuAction());
        if (auto* button = qobject_cast<QToolButton*>(b->widgetForAction(menu->menuAction())))
            button->setPopupMode(QToolButton::InstantPopup);
    };
    auto tab = [this](const char* name, const char* caption) {
        auto* page = new QWidget(dxRibbon);
        page->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(6);
        dxRibbon->addTab(page, QString::fromUtf8(caption));
        return page;
    };
    // Closes a tab: the stretch behind the bar pushes the bars to the left. A bar added after this
    // call would end up at the right edge.
    auto updateBar = [&](QWidget* t) {
        QToolBar* b = bar(t, "dxBarUpdate", "Aktualisieren");
        b->addAction(Entry(QStringLiteral("MenuRecalc")));
        static_cast<QHBoxLayout*>(t->layout())->addStretch(1);
    };
    dxRibbonTabSystem = tab("dxRibbonTabSystem", "System");
    QToolBar* system = bar(dxRibbonTabSystem, "dxBarSystem", "System");
    system->addAction(Entry(QStringLiteral("MenuPrint")));
    addMenu(system, importExport);
    addMenu(system, m_viewMenu);
    updateBar(dxRibbonTabSystem);

    dxRibbonTabEdit = tab("dxRibbonTabEdit", "Bearbeiten");
    QToolBar* clip = bar(dxRibbonTabEdit, "dxBarClipboard", "Zwischenablage");
    for (const char* n : {"MenuCut", "MenuCopy", "MenuPaste"})
        clip->addAction(Entry(QString::fromLatin1(n)));
    addMenu(clip, clipboardEdit);
    QToolBar* selection = bar(dxRibbonTabEdit, "dxBarSelection", "Auswahl");
    for (const char* n : {"MenuSelectAll", "MenuReplace", "MenuNames"})
        selection->addAction(Entry(QString::fromLatin1(n)));
    addMenu(selection, fill);
    selection->addWidget(MenuSummary);
    QToolBar* insertDelete = bar(dxRibbonTabEdit, "dxBarInsertDelete", "Einfügen/löschen");
    for (const char* n : {"MenuEditCell", "MenuInsertCell", "MenuDeleteCell"})
        insertDelete->addAction(Entry(QString::fromLatin1(n)));
    addMenu(insertDelete, rows);
    addMenu(insertDelete, cols);
    addMenu(insertDelete, table);
    updateBar(dxRibbonTabEdit);

    dxRibbonTabFormat = tab("dxRibbonTabFormat", "Format");
    QToolBar* format = bar(dxRibbonTabFormat, "dxBarFormat", "Format");
    for (const char* n : {"MenuFormatDialog", "MenuMerge", "MenuSplit"})
        format->addAction(Entry(QString::fromLatin1(n)));
    addMenu(format, formatCell);
    addMenu(format, formatRow);
    addMenu(format, formatCol);
    QToolBar* border = bar(dxRibbonTabFormat, "dxBarBorder", "Rahmen");
    for (const TBorderEntry& b : borders)
        border->addAction(Entry(QString::fromLatin1(b.Name)));
    QToolBar* font = bar(dxRibbonTabFormat, "dxBarFont", "Schrift");
    font->addWidget(MenuFontName);
    font->addWidget(MenuFontSize);
    for (const char* n : {"MenuFont", "MenuBold", "MenuUnderline", "MenuItalic", "MenuLeft", "MenuCenter", "MenuRight"})
        font->addAction(Entry(QString::fromLatin1(n)));
    updateBar(dxRibbonTabFormat);

    dxRibbonTabData = tab("dxRibbonTabData", "Daten");
    QToolBar* sort = bar(dxRibbonTabData, "dxBarSort", "Sortieren");
    sort->addAction(Entry(QStringLiteral("MenuSortAscending")));
    sort->addAction(Entry(QStringLiteral("MenuSortDescending")));
    updateBar(dxRibbonTabData);

    // The quick bar shows the same action objects as the ribbon, so enabling, hiding or
    // translating one of them takes effect in both places.
    for (const char* n : {"MenuFormatDialog", "MenuBorderNone", "MenuBorderRect", "MenuMerge", "MenuSplit", "MenuFillDown",
                          "MenuFillRight", "MenuRecalc"})
        dxBarStart->addAction(Entry(QString::fromLatin1(n)));

    // The system and recalculation bars are left out of this list because a read-only form keeps
    // them. A new bar with changing commands belongs in it, and a new tab made up of such bars
    // belongs in the list below.
    m_changingBars = {clip, selection, insertDelete, format, border, font, sort};
    m_editTabs = {dxRibbonTabEdit, dxRibbonTabFormat, dxRibbonTabData};
}

void TGlobal_SpreadSheetEdit_Form::BuildFormulaBar()
{
    PanelEdit = new QWidget(Splitter);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    PanelEdit->setMinimumHeight(28);
    auto* row = new QHBoxLayout(PanelEdit);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    EditCellRect = new QLineEdit(PanelEdit);
    EditCellRect->setObjectName(QStringLiteral("EditCellRect"));
    // Shows the name of the selected range and takes neither input nor focus.
    EditCellRect->setReadOnly(true);
    EditCellRect->setAlignment(Qt::AlignCenter);
    EditCellRect->setFixedWidth(86);
    EditCellRect->setFocusPolicy(Qt::NoFocus);
    row->addWidget(EditCellRect, 0, Qt::AlignTop);
    auto image = [this, row](const char* name, const char* text, const char* tip) {
        auto* b = new QToolButton(PanelEdit);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(tip));
        b->setFixedSize(20, 20);
        b->setAutoRaise(true);
        // Without a focus policy, a click on one of these buttons leaves the caret and the marked
        // text in the formula bar as they are.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    // The pencil sits where the function button is while nothing is edited.
    ImageCancel = image("ImageCancel", "✗", "Abbrechen");
    ImageOK = image("ImageOK", "✓", "Übernehmen");
    ImageNoEdit = image("ImageNoEdit", "✎", "Bearbeiten");
    ImageFunction = image("ImageFunction", "fx", "Formeln");
    EditValue = new QLineEdit(PanelEdit);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    row->addWidget(EditValue, 1, Qt::AlignTop);
    Splitter->addWidget(PanelEdit);
    connect(ImageNoEdit, &QToolButton::clicked, this, [this] { SetEditMode(true, false, false); });
    connect(ImageOK, &QToolButton::clicked, this, [this] { SetEditMode(false, true); });
    connect(ImageCancel, &QToolButton::clicked, this, [this] { SetEditMode(false, false); });
    connect(ImageFunction, &QToolButton::clicked, this, &TGlobal_SpreadSheetEdit_Form::ShowFunctionCatalogue);
}

void TGlobal_SpreadSheetEdit_Form::BuildPopup()
{
    PopupSpreadSheet = new QMenu(this);
    PopupSpreadSheet->setObjectName(QStringLiteral("PopupSpreadSheet"));
    // Each item triggers the bar entry of the same command.
    auto item = [this](QMenu* menu, const char* caption, const QByteArray& entry, int tag) {
        QAction* target = Entry(QString::fromLatin1(entry));
        QAction* a = menu->addAction(QString::fromUtf8(caption), target, &QAction::trigger);
        a->setProperty("tag", tag);
        return a;
    };
    auto sub = [this](const char* caption) {
        QMenu* m = PopupSpreadSheet->addMenu(QString::fromUtf8(caption));
        m->menuAction()->setProperty("tag", 0);
        return m;
    };
    // Separators carry a tag too, otherwise the tab menu would show the lines that belong to the
    // cell menu.
    auto separator = [this](int tag) { PopupSpreadSheet->addSeparator()->setProperty("tag", tag); };
    item(PopupSpreadSheet, "Zellen formatieren", "MenuFormatDialog", 0);
    item(PopupSpreadSheet, "Schriftart", "MenuFont", 0);
    separator(0);
    QMenu* cells = sub("Zellen");
    item(cells, "Zellen einfügen", "MenuInsertCell", 0);
    item(cells, "Zellen löschen", "MenuDeleteCell", 0);
    cells->addSeparator();
    item(cells, "Einblenden", "MenuShowCell", 0);
    item(cells, "Ausblenden", "MenuHideCell", 0);
    // "Zeilen" and "Spalten": the same items for rows and for columns.
    auto rowsOrCols = [&](const char* caption, const QByteArray& kind, const char* size, const char* defaultSize) {
        QMenu* m = sub(caption);
        item(m, "Einfügen", "MenuInsert" + kind, 0);
        item(m, "Löschen", "MenuDelete" + kind, 0);
        m->addSeparator();
        item(m, "Einblenden", "MenuShow" + kind, 0);
        item(m, "Ausblenden", "MenuHide" + kind, 0);
        m->addSeparator();
        item(m, size, "Menu" + kind + "Size", 0);
        item(m, defaultSize, "MenuDefault" + kind + "Size", 0);
    };
    rowsOrCols("Zeilen", "Row", "Zeilenhöhe ändern", "Standard Zeilenhöhe");
    rowsOrCols("Spalten", "Col", "Spaltenbreite ändern", "Standard Spaltenbreite");
    separator(0);
    item(PopupSpreadSheet, "Nach unten füllen", "MenuFillDown", 0);
    item(PopupSpreadSheet, "Nach rechts füllen", "MenuFillRight", 0);
    separator(0);
    item(PopupSpreadSheet, "Neu rechnen", "MenuRecalc", 0);
    item(PopupSpreadSheet, "Neu", "MenuAddTable", 1);
    item(PopupSpreadSheet, "Ändern", "MenuEditTable", 1);
    item(PopupSpreadSheet, "Löschen", "MenuDeleteTable", 1);
    separator(1);
    item(PopupSpreadSheet, "Nach links verschieben", "MenuTableMoveLeft", 1);
    item(PopupSpreadSheet, "Nach rechts verschieben", "MenuTableMoveRight", 1);
}

// Opens one menu for two uses: the tag chosen from the click position decides which of its items
// are visible. Nothing opens during an edit, beside the tabs or cells, or after SetReadOnly, which
// deletes the menu.
void TGlobal_SpreadSheetEdit_Form::ShowPopup(QWidget* iSource, const QPoint& iPos)
{
    if (!PopupSpreadSheet || iIsEditing)
        return;
    int tag = -1;
    if (iSource == SpreadSheetView->Tabs) {
        if (SpreadSheetView->Tabs->tabAt(iPos) >= 0)
            tag = 1;
    } else {
        // Item views report the position in their viewport.
        QWidget* viewport = static_cast<QAbstractScrollArea*>(iSource)->viewport();
        if (SpreadSheetView->HitTest(viewport, iPos).Kind != TSpreadSheetBookView::THitKind::None)
            tag = 0;
        // The position is relative to the viewport, so the viewport also has to do the mapping to
        // the screen. Mapped through the grid, the menu would open too far up and left by the size
        // of the headers.
        iSource = viewport;
    }
    if (tag < 0)
        return;
    // Goes through the top level only. The items of a submenu appear or disappear together with
    // the submenu's own action.
    for (QAction* a : PopupSpreadSheet->actions())
        a->setVisible(a->property("tag").toInt() == tag);
    PopupSpreadSheet->popup(iSource->mapToGlobal(iPos));
}

// The bar layout: the active tab, whether the ribbon is folded, and the
// height of the formula bar.
QString TGlobal_SpreadSheetEdit_Form::BarLayoutSection() const
{
    // The form's object name is part of the path, so loading and saving meet in the same place
    // only as long as the name set in the constructor stays.
    return QStringLiteral("BarManager\\") + objectName() + QStringLiteral("\\dxBarManager");
}

void TGlobal_SpreadSheetEdit_Form::LoadBarLayout()
{
    auto reg = OpenRegistry();
    const QString section = BarLayoutSection();
    // The stored tab serves as the sign that a layout was saved at all. Without it the defaults
    // from the constructor remain.
    if (!RegValueExists(*reg, section, QStringLiteral("ActiveTab")))
        return;
    const int tab = ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), dxRibbon->currentIndex());
    // A stored index may come from a different number of tabs, so one out of range is ignored.
    if (tab >= 0 && tab < dxRibbon->count())
        dxRibbon->setCurrentIndex(tab);
    // Only noted here, because the splitter has no final height during construction. showEvent
    // applies it.
    m_barHeight = ReadRegInteger(*reg, section, QStringLiteral("FormulaBarHeight"), 0);
    dxBarStart->setVisible(ReadRegBool(*reg, section, QStringLiteral("QuickAccess"), true));
}

void TGlobal_SpreadSheetEdit_Form::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Runs on the first showing: with a saved height of 40 and a splitter of 600 the panes get 40
    // and 560. The grid is given at least 100, and the splitter scales the pair if that does not
    // fit. Setting the height to 0 afterwards keeps a later showing from undoing what the user has
    // dragged since.
    if (m_barHeight > 0) {
        Splitter->setSizes({m_barHeight, std::max(100, Splitter->height() - m_barHeight)});
        m_barHeight = 0;
    }
}

void TGlobal_SpreadSheetEdit_Form::SaveRegistry()
{
    // SetReadOnly hides the quick and formula bars and switches to the system tab. Saving in that
    // state would overwrite the layout the user chose for normal work.
    if (iReadOnly)
        return;
    auto reg = OpenRegistry();
    const QString section = BarLayoutSection();
    WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), dxRibbon->currentIndex());
    WriteRegInteger(*reg, section, QStringLiteral("FormulaBarHeight"), Splitter->sizes().value(0, PanelEdit->height()));
    // isHidden instead of isVisible: a bar counts as not visible as soon as its window is closed,
    // and the setting would then be stored as off.
    WriteRegBool(*reg, section, QStringLiteral("QuickAccess"), !dxBarStart->isHidden());
    CloseRegistry(*reg);
}

// Switches the whole set at once, without remembering single states. An entry disabled on its own
// would be enabled again at the end of the next edit.
void TGlobal_SpreadSheetEdit_Form::SetItemsEnabled(bool iOn)
{
    for (QAction* a : m_entries)
        a->setEnabled(iOn);
    for (QWidget* w : {static_cast<QWidget*>(MenuFontName), static_cast<QWidget*>(MenuFontSize),
                       static_cast<QWidget*>(MenuSummary)})
        w->setEnabled(iOn);
}

void TGlobal_SpreadSheetEdit_Form::InitParams()
{
    OnSelectionSet();
}

// To be called before SetReadOnly, which hides these entries again. In the opposite order they
// would show up in the read-only form.
void TGlobal_SpreadSheetEdit_Form::ShowCustomFormulaMenu()
{
    for (const char* n : {"MenuCustomLock", "MenuExportNative", "MenuCustomUnlock"})
        Entry(QString::fromLatin1(n))->setVisible(true);
}

// Turns the form into a viewer for good: the popup is deleted and nothing here restores the hidden
// parts.
void TGlobal_SpreadSheetEdit_Form::SetReadOnly()
{
    // The open edit is dropped before iReadOnly is set, because SetEditMode returns at once in a
    // read-only form. In the other order the edit could not be ended and the entries would stay
    // disabled.
    if (iIsEditing)
        SetEditMode(false, false, false);
    iReadOnly = true;
    SpreadSheetBook->SetProtected(true);
    SpreadSheetView->SetSizesDraggable(false);
    dxBarStart->hide();
    for (const char* n : {"MenuImport", "MenuCustomLock", "MenuExportNative", "MenuCustomUnlock", "MenuView",
                          "MenuClipboardEdit", "MenuUndo", "MenuRedo", "MenuCut", "MenuPaste", "MenuClear", "MenuFill"})
        if (QAction* a = Entry(QString::fromLatin1(n)))
            a->setVisible(false);
    MenuSummary->hide();
    for (QWidget* t : m_editTabs)
        dxRibbon->setTabVisible(dxRibbon->indexOf(t), false);
    dxRibbon->setCurrentWidget(dxRibbonTabSystem);
    for (QToolBar* b : m_changingBars)
        b->hide();
    delete PopupSpreadSheet;
    // The null pointer is what ShowPopup tests, so a right click does nothing from here on.
    PopupSpreadSheet = nullptr;
    PanelEdit->hide();
}

// The usual form of the call: at the end of an edit the keyboard focus goes back to the grid.
void TGlobal_SpreadSheetEdit_Form::SetEditMode(bool iMode, bool iOK)
{
    SetEditMode(iMode, iOK, true);
}

// Counts an edit still in the formula bar as well as committed changes, but only if its text
// differs from what it was at the start. Merely clicking into the bar does not make the workbook
// modified.
bool TGlobal_SpreadSheetEdit_Form::UserModified() const
{
    return !SpreadSheetBook->Book()->UndoStack()->isClean() || (iIsEditing && EditValue->text() != iEditTextOld);
}

// Starts an edit (iMode true) or ends one, with iOK deciding between commit and cancel; iOK and
// iSetFocus play no part when starting. The result is false in one case only: the formula was
// refused and the edit goes on. Callers that act after a commit, such as CommitAndMove, have to
// test it. A call that asks for the present state does nothing and returns true.
bool TGlobal_SpreadSheetEdit_Form::SetEditMode(bool iMode, bool iOK, bool iSetFocus)
{
    if (iReadOnly || iMode == iIsEditing)
        return true;
    if (iMode) {
        // Set before the focus moves: the FocusIn of the formula bar starts an edit itself when
        // none is running, and would call this method again.
        iIsEditing = true;
        iEditTextOld = EditValue->text();
        iEditText = iEditTextOld;
        // The insert position counts from 1, so it is one more than the index in the string. For
        // =A1 with its three characters it is 4, which means behind the last one.
        iEditSelStart = int(iEditText.size()) + 1;
        iEditSelLength = 0;
        ImageNoEdit->hide();
        ImageOK->show();
        ImageCancel->show();
        ImageFunction->show();
        const auto s = SpreadSheetBook->Selection();
        // The cell is kept with its column in x and its row in y, together with its sheet, because
        // selection and page may move away while references are picked. Without a selection the
        // values are negative and cell A1 is used.
        iEditCell = QPoint(std::max(0, s.Left), std::max(0, s.Top));
        iEditSheet = SpreadSheetBook->ActivePage();
        SetItemsEnabled(false);
        EditValue->setFocus();
        EditValue->end(false);
        return true;
    }

    Sheet::TWorkbook* book = SpreadSheetBook->Book();
    QString text = EditValue->text();
    // The check comes before any state changes, so a refusal can simply return. A lone "=" is not
    // treated as a formula and is stored as text.
    if (iIsEditing && iOK && text.startsWith(QLatin1Char('=')) && text.size() > 1) {
        text = CloseParentheses(text);
        // A formula the engine refuses is not committed: the text stays in
        // the bar, still in edit mode, and the user learns why.
        QString reason;
        Sheet::TTokens tokens;
        Sheet::TCompiled code;
        const int sheetId = book->Sheet(iEditSheet).Id;
        // The engine gets the text without its "=" and the row and column of the edited cell, not
        // those of the current selection. Compile runs only on tokens that were read without
        // error, and the reason comes from whichever step failed.
        if (!Sheet::Tokenize(text.mid(1), iEditCell.y(), iEditCell.x(), Sheet::TDialect::Ui, *book, tokens, &reason)
            || !Sheet::Compile(tokens, sheetId, *book, code, &reason)) {
            ShowMessage(FormulaRefusal(reason));
            EditValue->setFocus();
            return false;
        }
    }
    const bool wasEditing = iIsEditing;
    // Reset before anything below touches the page or the bar. RefreshBar does nothing during an
    // edit, and OnActiveSheetChanged would take the return to the edited sheet for part of the
    // editing.
    iIsEditing = false;
    ImageNoEdit->show();
    ImageOK->hide();
    ImageCancel->hide();
    ImageFunction->hide();
    if (auto* catalogue = findChild<TGlobal_SpreadSheetFormula_Form*>())
        catalogue->close();
    SetItemsEnabled(true);
    if (!wasEditing)
        return true;

    if (iOK) {
        // An unchanged text leaves the cell as it is.
        if (text != iEditTextOld) {
            // The update, the action and the lifted protection are opened one inside the other and
            // closed in reverse order. A new way out between them would leave the book unprotected
            // or its update open.
            SpreadSheetBook->BeginUpdate();
            SpreadSheetBook->StartComplexAction(QStringLiteral("SetCell"));
            SpreadSheetBook->SetProtected(false);
            const int sheetId = book->Sheet(iEditSheet).Id;
            // An empty text clears the cell instead of storing an empty string. The range names
            // the row before the column, unlike the selection calls, which take the column first.
            if (text.isEmpty())
                book->ClearCells(iEditSheet, Sheet::TRange{sheetId, iEditCell.y(), iEditCell.x(), iEditCell.y(), iEditCell.x()},
                                 false);
            else
                book->SetCellText(iEditSheet, iEditCell.y(), iEditCell.x(), text, true);
            SpreadSheetBook->SetProtected(true);
            SpreadSheetBook->StopComplexAction();
            SpreadSheetBook->EndUpdate();
        }
        // Picking references may have left another sheet in front; after a commit the user returns
        // to the one that was edited.
        if (SpreadSheetBook->ActivePage() != iEditSheet)
            SpreadSheetView->SetActivePage(iEditSheet);
    } else {
        // The cell keeps what it held: nothing is written.
        EditValue->setText(iEditTextOld);
    }
    SpreadSheetBook->UpdateControl();
    RefreshBar();
    if (iSetFocus)
        SpreadSheetView->Grid->setFocus();
    return true;
}

// Shows the content of the top left cell of the selection, or nothing if there is no selection.
// Text being typed is not overwritten. Cursor position 0 makes a long text show its beginning.
void TGlobal_SpreadSheetEdit_Form::RefreshBar()
{
    if (iIsEditing)
        return;
    const auto s = SpreadSheetBook->Selection();
    iNoUpdate = true;
    EditValue->setText(s.Left >= 0 && s.Top >= 0 ? SpreadSheetBook->Book()->CellText(SpreadSheetBook->ActivePage(), s.Top, s.Left)
                                                 : QString());
    EditValue->setCursorPosition(0);
    iNoUpdate = false;
}

// Brings the cell name, the font boxes and the formula bar into line with the selection. It is
// called by the view's signal and directly after commands, so it must be able to run twice for the
// same selection.
void TGlobal_SpreadSheetEdit_Form::OnSelectionSet()
{
    const auto s = SpreadSheetBook->Selection();
    const int page = SpreadSheetBook->ActivePage();
    if (s.Left >= 0 && s.Top >= 0 && Global_SpreadSheet_Form) {
        EditCellRect->setText(Global_SpreadSheet_Form->MyCellsNameByRef(SpreadSheetBook, page, SpreadSheetBook->SelectionRange(), true));
        const Sheet::TCellStyle& st = SpreadSheetBook->Book()->CellStyle(page, s.Top, s.Left);
        iNoMenuUpdate = true;
        // The blanks around the value mark it as a display. ShownValue recognises them, so
        // pressing Enter in an untouched box does not format the selection.
        MenuFontName->setEditText(QLatin1Char(' ') + st.FontName + QLatin1Char(' '));
        MenuFontSize->setEditText(QLatin1Char(' ') + QString::number(st.FontSize) + QLatin1Char(' '));
        iNoMenuUpdate = false;
    } else
        EditCellRect->clear();
    // iNoUpdate is set while the code itself moves the selection or fills the bar; such a move is
    // no reference picked by the user. InsertReference may end the edit, so iIsEditing is read
    // after it and not before.
    if (!iNoUpdate) {
        InsertReference();
        if (!iIsEditing)
            RefreshBar();
    }
}

void TGlobal_SpreadSheetEdit_Form::OnActiveSheetChanged()
{
    // The formula test reads the text in the bar as it stands now, not the copy that
    // InsertReference works on.
    if (!iIsEditing) {
        OnSelectionSet();
        return;
    }
    // A formula goes on with a reference on the other sheet; any other text
    // is committed.
    if (!EditValue->text().startsWith(QLatin1Char('=')))
        SetEditMode(false, true);
}

// Takes the base text for the next reference, with marked text removed so that the reference
// replaces it. In =SUM(A1) with A1 marked, the base becomes =SUM() and the insert position 6,
// counted from 1. It runs when the bar loses focus and when the mouse is pressed while the bar has
// it; typed text reaches iEditText no other way.
void TGlobal_SpreadSheetEdit_Form::CaptureEditText()
{
    QString text = EditValue->text();
    int start = EditValue->cursorPosition();
    int length = 0;
    if (EditValue->hasSelectedText()) {
        start = EditValue->selectionStart();
        length = int(EditValue->selectedText().size());
        text.remove(start, length);
    }
    iEditText = text;
    iEditSelStart = start + 1;
    iEditSelLength = length;
    iEditRect.clear();
}

// Builds the text from the captured base at each call instead of adding to what the bar shows.
// Dragging from B2 to B4 therefore gives =SUM(B2), then =SUM(B2:B3), then =SUM(B2:B4), one
// reference that grows. In a text that is no formula, picking another cell commits the edit.
void TGlobal_SpreadSheetEdit_Form::InsertReference()
{
    if (!iIsEditing)
        return;
    const auto s = SpreadSheetBook->Selection();
    const int page = SpreadSheetBook->ActivePage();
    if (iEditText.startsWith(QLatin1Char('='))) {
        if (s.Left < 0 || s.Top < 0 || !Global_SpreadSheet_Form)
            return;
        QString reference = Global_SpreadSheet_Form->MyCellsNameByRef(SpreadSheetBook, page, SpreadSheetBook->SelectionRange(), false);
        // A cell on the edited sheet is named without its sheet; a pick elsewhere gets the caption
        // in front, as in Tabelle2!B3.
        if (page != iEditSheet)
            reference = SheetPrefix(SpreadSheetBook->Book()->Sheet(page).Caption) + reference;
        iEditRect = reference;
        QString text = iEditText;
        // Subtracting 1 turns the position into a string index: 6 in =SUM() becomes 5, between the
        // parentheses.
        text.insert(std::clamp(iEditSelStart - 1, 0, int(text.size())), reference);
        EditValue->setText(text);
        return;
    }
    if (page != iEditSheet || s.Left != iEditCell.x() || s.Top != iEditCell.y())
        SetEditMode(false, true);
}

// Ends the edit and selects the neighbouring cell, counted from the edited cell and not from the
// selection, which may have moved. After a refused formula nothing moves and the text stays in the
// bar.
void TGlobal_SpreadSheetEdit_Form::CommitAndMove(int iRows, int iCols)
{
    const QPoint cell = iEditCell;
    const int sheet = iEditSheet;
    if (!SetEditMode(false, true, true))
        return;
    if (SpreadSheetBook->ActivePage() != sheet)
        return;
    // At the borders of the sheet the selection stays put: one up from row 0 is row 0 again.
    const int col = std::clamp(cell.x() + iCols, 0, Sheet::kMaxCols - 1);
    const int row = std::clamp(cell.y() + iRows, 0, Sheet::kMaxRows - 1);
    SpreadSheetView->SelectCells(col, row, col, row);
    // The grid's model can have fewer rows and columns than the sheet allows. The index is limited
    // to the model, since one outside it is invalid and would not scroll.
    SpreadSheetView->Grid->scrollTo(SpreadSheetView->Grid->model()->index(std::min(row, SpreadSheetView->Grid->model()->rowCount() - 1),
                                                                         std::min(col, SpreadSheetView->Grid->model()->columnCount() - 1)));
}

void TGlobal_SpreadSheetEdit_Form::ShowFunctionCatalogue()
{
    // One catalogue at a time. It is found as a child of the form, the same way SetEditMode and
    // FormClose find it to close it.
    if (findChild<TGlobal_SpreadSheetFormula_Form*>())
        return;
    auto* catalogue = new TGlobal_SpreadSheetFormula_Form(this);
    catalogue->LoadEdit(EditValue);
    const int barBottom = PanelEdit->mapTo(this, QPoint(0, 0)).y() + PanelEdit->height();
    // Fits the catalogue below the formula bar and centres it there. In a form of 1000 by 700 with
    // the bar ending at 150, a catalogue of 500 by 600 is cut to a height of 500 and placed at
    // 250, 175. Its minimum size takes precedence over the limits.
    int h = catalogue->height(), w = catalogue->width();
    if (h > height() - barBottom - 50)
        h = height() - barBottom - 50;
    if (w > width() - 50)
        w = width() - 50;
    catalogue->resize(std::max(w, catalogue->minimumWidth()), std::max(h, catalogue->minimumHeight()));
    const QPoint topLeft((width() - catalogue->width()) / 2, barBottom + (height() - catalogue->height() - barBottom) / 2);
    catalogue->move(mapToGlobal(topLeft));
    catalogue->show();
}

void TGlobal_SpreadSheetEdit_Form::Print()
{
    if (!Global_Print_Form)
        return;
    TReportLink* link = Global_Print_Form->cpSpreadSheetBook;
    link->SetComponent(SpreadSheetView->Grid);
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    // The sheet's caption becomes the first line of the left title; further lines of the layout
    // stay. This happens after the layout is loaded, so that loading cannot put an older title in
    // its place.
    const QString caption = SpreadSheetBook->Book()->Sheet(SpreadSheetBook->ActivePage()).Caption;
    if (link->PrinterPage.LeftTitle.isEmpty())
        link->PrinterPage.LeftTitle = {caption};
    else
        link->PrinterPage.LeftTitle[0] = caption;
    Global_Print_Form->ComponentPrinter->CurrentLink = link;
    Global_Print_Form->ComponentPrinter->Print(true, link);
    Global_Print_Form->SavePrintLayout(link->PrinterPage);
}

void TGlobal_SpreadSheetEdit_Form::ImportBook()
{
    if (!Global_Export_Form)
        return;
    TSpreadSheetExportBook book(SpreadSheetBook);
    Global_Export_Form->ImportSpreadSheet(&book);
    // Protection is set again whatever state the import left the book in, and the view and formula
    // bar are then filled from the new content.
    SpreadSheetBook->SetProtected(true);
    SpreadSheetView->ShowBook();
    InitParams();
}

void TGlobal_SpreadSheetEdit_Form::ExportBook(bool iNative)
{
    if (!Global_Export_Form)
        return;
    TSpreadSheetExportBook book(SpreadSheetBook);
    // Only the name is translated; the extension is added afterwards and stays the same in any
    // language.
    const QString name = TranslateText(QStringLiteral("Kalkulation")) + QStringLiteral(".xls");
    // The native export passes the book on as it is. The other one also hands over the names of
    // the custom formulas.
    if (iNative)
        Global_Export_Form->ExportSpreadSheet(&book, name);
    else
        Global_Export_Form->ExportSpreadSheetCustom(&book, CustomFormulaNames(), name);
}

namespace {

// A box's own display of the selection's value: between blanks.
bool ShownValue(const QString& text)
{
    // " Arial " and an empty text count as display, "Arial" as a choice. Entries picked from the
    // list have no blanks around them and so pass.
    return text.isEmpty() || (text.startsWith(QLatin1Char(' ')) && text.endsWith(QLatin1Char(' ')));
}

} // namespace

void TGlobal_SpreadSheetEdit_Form::FontNameChosen(const QString& iText)
{
    if (iNoMenuUpdate || ShownValue(iText) || iReadOnly)
        return;
    RunEntry([this, iText] {
        if (Global_SpreadSheet_Form)
            Global_SpreadSheet_Form->SetFontName(SpreadSheetBook, iText.trimmed());
    }, EntryChanges);
    // Formatting leaves the selection in place, so RunEntry sees no reason to update the boxes.
    // This call puts the value back between its blanks, which marks it as shown again.
    OnSelectionSet();
}

void TGlobal_SpreadSheetEdit_Form::FontSizeChosen(const QString& iText)
{
    bool ok = false;
    const int size = iText.trimmed().toInt(&ok);
    // Text that is no whole number, such as 12pt, and sizes of zero or less are dropped without a
    // message, and the box keeps what was typed.
    if (iNoMenuUpdate || ShownValue(iText) || !ok || size <= 0 || iReadOnly)
        return;
    RunEntry([this, size] {
        if (Global_SpreadSheet_Form)
            Global_SpreadSheet_Form->SetFontSize(SpreadSheetBook, size);
    }, EntryChanges);
    OnSelectionSet();
}

void TGlobal_SpreadSheetEdit_Form::FormClose()
{
    if (auto* catalogue = findChild<TGlobal_SpreadSheetFormula_Form*>())
        catalogue->close();
}

// Keys on the workbook.
bool TGlobal_SpreadSheetEdit_Form::GridKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const auto s = SpreadSheetBook->Selection();
    // Moves from the top left cell of the selection and reduces it to a single cell. With no
    // selection it starts from A1. It returns true even at the border of the sheet, so Tab does
    // not carry the focus out of the grid.
    auto move = [&](int dCol, int dRow) {
        const int col = std::clamp(std::max(0, s.Left) + dCol, 0, Sheet::kMaxCols - 1);
        const int row = std::clamp(std::max(0, s.Top) + dRow, 0, Sheet::kMaxRows - 1);
        SpreadSheetView->SelectCells(col, row, col, row);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return move(0, mods & Qt::ShiftModifier ? -1 : 1);
    case Qt::Key_Tab: return move(1, 0);
    case Qt::Key_Backtab: return move(-1, 0);
    default: break;
    }
    // Keys with Ctrl, Alt or Meta go on to the shortcuts and the grid instead of starting an edit.
    if (iIsEditing || iReadOnly || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString typed = event->text();
    // Keys without text, such as the arrows, start no edit, nor do characters up to code 32, among
    // them Backspace (8), Escape (27) and the space (32).
    if (typed.isEmpty() || typed[0].unicode() <= 32)
        return false;
    // The edit starts first, so that SetEditMode records the cell's old text for Escape. Only then
    // does the typed character replace it in the bar.
    SetEditMode(true, false, false);
    EditValue->setText(typed);
    EditValue->setCursorPosition(int(typed.size()));
    return true;
}

// Keys in the formula bar.
bool TGlobal_SpreadSheetEdit_Form::BarKey(QKeyEvent* event)
{
    // Outside an edit the keys take their normal course. During one, returning true keeps Tab from
    // moving the focus and Enter from reaching the line edit.
    if (!iIsEditing)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: CommitAndMove(event->modifiers() & Qt::ShiftModifier ? -1 : 1, 0); return true;
    case Qt::Key_Tab: CommitAndMove(0, 1); return true;
    case Qt::Key_Backtab: CommitAndMove(0, -1); return true;
    case Qt::Key_Escape: SetEditMode(false, false); return true;
    default: return false;
    }
}

namespace {

// Whether a header point lies on the edge between two sections, where the
// header resizes them.
bool OnSectionEdge(const QObject* watched, const QPoint& pos)
{
    auto* viewport = qobject_cast<const QWidget*>(watched);
    auto* header = viewport ? qobject_cast<const QHeaderView*>(viewport->parentWidget()) : nullptr;
    if (!header)
        return false;
    // Three pixels on either side of a border count as edge. For a section from 100 to 180 that is
    // up to 103 and from 177 on; the first section has no neighbour before it, so its start does
    // not count. Any object other than a header's viewport gives false.
    const int at = header->orientation() == Qt::Horizontal ? pos.x() : pos.y();
    const int section = header->logicalIndexAt(pos);
    if (section < 0)
        return false;
    const int start = header->sectionViewportPosition(section);
    const int end = start + header->sectionSize(section);
    return at >= end - 3 || (section > 0 && at <= start + 3);
}

} // namespace

// Returning true takes the event away from the view, false lets the view handle it as usual.
// Headers and the corner are handled here through the service, plain cell clicks by the view.
bool TGlobal_SpreadSheetEdit_Form::GridMouse(QObject* watched, QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    const TSpreadSheetBookView::THit hit = SpreadSheetView->HitTest(watched, me->position().toPoint());
    using K = TSpreadSheetBookView::THitKind;
    TGlobal_SpreadSheet_Form* g = Global_SpreadSheet_Form;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (me->button() != Qt::LeftButton)
            return false;
        if (iIsEditing) {
            // The text is captured before the view handles the press and reports a new selection.
            // If the bar has already lost the focus, its FocusOut has done this.
            if (EditValue->hasFocus())
                CaptureEditText();
            // While editing only cells and tabs are picked.
            return hit.Kind == K::ColHeader || hit.Kind == K::RowHeader || hit.Kind == K::Corner;
        }
        // On an edge the header has to get the press itself, or rows and columns could not be
        // resized.
        if (OnSectionEdge(watched, me->position().toPoint()))
            return false;
        if (hit.Kind != K::Tab)
            SpreadSheetView->Grid->setFocus();
        if (!g)
            return false;
        const bool shift = me->modifiers() & Qt::ShiftModifier;
        const auto s = SpreadSheetBook->Selection();
        if (hit.Kind == K::Corner) {
            // Capturing by reference is possible because RunEntry calls the lambda before it
            // returns. The lambdas stored in entries cannot do this.
            RunEntry([&] { g->DoSelectAll(SpreadSheetBook); }, 0);
            return true;
        }
        if (hit.Kind == K::ColHeader) {
            // With Shift the range runs from the left column of the selection to the clicked one:
            // with column 2 selected, a click on 5 gives 2 to 5 and a click on 0 gives 0 to 2.
            // iInShift then blocks dragging until the button is released, so a small movement does
            // not change that range.
            iInShift = shift;
            iStartCol = shift ? std::min(hit.Col, s.Left) : hit.Col;
            iEndCol = shift ? std::max(hit.Col, s.Left) : hit.Col;
            iInSelectCols = true;
            RunEntry([&] { g->DoSelectCols(SpreadSheetBook, iStartCol, iEndCol); }, 0);
            return true;
        }
        if (hit.Kind == K::RowHeader) {
            iInShift = shift;
            iStartRow = shift ? std::min(hit.Row, s.Top) : hit.Row;
            iEndRow = shift ? std::max(hit.Row, s.Top) : hit.Row;
            iInSelectRows = true;
            RunEntry([&] { g->DoSelectRows(SpreadSheetBook, iStartRow, iEndRow); }, 0);
            return true;
        }
        if (hit.Kind == K::Cell && shift) {
            RunEntry([&] { g->DoSelectCellsWithShift(SpreadSheetBook, hit.Col, hit.Row); }, 0);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        if (!g || iInShift)
            return false;
        // The start column stays fixed while the end follows the mouse. Comparing with iEndCol
        // runs the command once per column reached and not for each mouse movement.
        if (iInSelectCols && hit.Kind == K::ColHeader && hit.Col != iEndCol) {
            iEndCol = hit.Col;
            RunEntry([&] { g->DoSelectCols(SpreadSheetBook, iStartCol, iEndCol); }, 0);
            return true;
        }
        if (iInSelectRows && hit.Kind == K::RowHeader && hit.Row != iEndRow) {
            iEndRow = hit.Row;
            RunEntry([&] { g->DoSelectRows(SpreadSheetBook, iStartRow, iEndRow); }, 0);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (iIsEditing) {
            EditValue->setFocus();
            // Puts the caret behind the inserted reference. With B2 put into =SUM() at position 6
            // this is 6 + 2 - 1 = 7, just before the closing parenthesis, so typing can go on
            // there.
            EditValue->setCursorPosition(std::clamp(iEditSelStart + int(iEditRect.size()) - 1, 0, int(EditValue->text().size())));
            // The selection goes back to the edited cell, on its own sheet, which is made active
            // for that moment; then the sheet the user is looking at returns. iNoUpdate keeps
            // OnSelectionSet from inserting the edited cell as a reference.
            iNoUpdate = true;
            const int active = SpreadSheetBook->ActivePage();
            SpreadSheetBook->SetActivePage(iEditSheet);
            SpreadSheetBook->SetSelection(iEditCell.x(), iEditCell.y(), iEditCell.x(), iEditCell.y());
            SpreadSheetBook->SetActivePage(active);
            SpreadSheetView->ShowSelection();
            iNoUpdate = false;
        }
        iInShift = iInSelectRows = iInSelectCols = false;
        return false;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click is swallowed during an edit, so the view does not act
        // on it.
        if (iIsEditing)
            return true;
        if (hit.Kind == K::Tab)
            if (QAction* a = Entry(QStringLiteral("MenuEditTable")))
                a->trigger();
        return hit.Kind == K::Tab;
    default: return false;
    }
}

bool TGlobal_SpreadSheetEdit_Form::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == EditValue) {
        // Clicking or tabbing into the bar is enough to start an edit. The focus events themselves
        // are passed on, because the line edit needs them for its caret.
        if (type == QEvent::FocusIn && !iIsEditing && !iReadOnly && !iNoUpdate)
            SetEditMode(true, false, false);
        else if (type == QEvent::FocusOut)
            CaptureEditText();
        else if (type == QEvent::KeyPress)
            return BarKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == SpreadSheetView->Grid && type == QEvent::KeyPress)
        return GridKey(static_cast<QKeyEvent*>(event));
    if (MenuFontName && watched == MenuFontName->lineEdit() && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        // The key is used up here, so the combo box does not report the same text a second time
        // through textActivated.
        FontNameChosen(MenuFontName->currentText());
        SpreadSheetView->Grid->setFocus();
        return true;
    }
    if (MenuFontSize && watched == MenuFontSize->lineEdit() && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            FontSizeChosen(MenuFontSize->currentText());
            SpreadSheetView->Grid->setFocus();
            return true;
        }
        const QString typed = ke->text();
        // Returning true swallows printable characters other than 0 to 9, so letters and blanks
        // cannot be typed into the size box. Keys without text, such as the arrows, and control
        // characters such as Backspace get through.
        return !typed.isEmpty() && typed[0].isPrint() && !(typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9'));
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick)
        if (watched == SpreadSheetView->Grid->viewport() || watched == SpreadSheetView->Grid->horizontalHeader()->viewport()
            || watched == SpreadSheetView->Grid->verticalHeader()->viewport() || watched == SpreadSheetView->CornerButton
            || watched == SpreadSheetView->Tabs)
            return GridMouse(watched, event);
    // Mouse events of other objects and remaining event types go to the base class, so its own
    // filtering keeps working.
    return TForm::eventFilter(watched, event);
}

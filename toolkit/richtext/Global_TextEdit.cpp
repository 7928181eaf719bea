/*
 * The constructor builds the whole window: an editor, a menu bar and a toolbar whose actions pass
 * EditRichEdit to the plain commands of Global_RichEdit_Form. That service is looked up at each
 * click, so the window can be built before it exists. MenuFormat and ToolBarText show the same
 * action objects, which belong to the window. SetReadOnly later removes the ways to change the
 * text, and PrintClick hands the editor to the shared print form.
 */
#include "toolkit/richtext/Global_TextEdit.h"
#include "platform/forms/Guard.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TGlobal_TextEdit_Form* Global_TextEdit_Form = nullptr;

// Captions are set as German literals and translated together by TranslateForm at the end, so new
// items must be added before that call. The caller assigns Global_TextEdit_Form.
TGlobal_TextEdit_Form::TGlobal_TextEdit_Form(QWidget* parent) : TForm(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Global_TextEdit_Form"));
    setWindowTitle(QStringLiteral("Text"));

    EditRichEdit = new QTextEdit(this);
    EditRichEdit->setObjectName(QStringLiteral("EditRichEdit"));
    EditRichEdit->setAcceptRichText(true);

    using RE = TGlobal_RichEdit_Form;
    // The commands of the rich-edit service made at start-up.
    auto item = [this](const char* name, const QString& caption, void (RE::*method)(QTextEdit*)) {
        // The window owns the action, so it survives the removal of a toolbar that shows it. The
        // type of the method parameter makes &RE::DoUndo and the like mean the QTextEdit
        // overloads.
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, Guarded([this, method] {
                    if (Global_RichEdit_Form)
                        (Global_RichEdit_Form->*method)(EditRichEdit);
                }));
        return action;
    };
    // A separate helper, because SetAlign takes a second argument and does not fit the method
    // pointer used by item.
    auto align = [this](const char* name, const QString& caption, TRichEditAlign alignment) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, Guarded([this, alignment] {
                    if (Global_RichEdit_Form)
                        Global_RichEdit_Form->SetAlign(EditRichEdit, alignment);
                }));
        return action;
    };

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Keeps the menu inside the window. On desktops with a global menu bar it would otherwise
    // leave the panel in which the window is placed.
    MainMenu->setNativeMenuBar(false);
    MenuSystem = MainMenu->addMenu(QStringLiteral("System"));
    MenuSystem->setObjectName(QStringLiteral("MenuSystem"));
    MenuPrint = new QAction(QStringLiteral("Drucken"), this);
    MenuPrint->setObjectName(QStringLiteral("MenuPrint"));
    connect(MenuPrint, &QAction::triggered, this, Guarded(this, &TGlobal_TextEdit_Form::PrintClick));
    MenuSystem->addAction(MenuPrint);

    MenuEdit = MainMenu->addMenu(QStringLiteral("Bearbeiten"));
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuUndo = item("MenuUndo", QStringLiteral("Rückgängig"), &RE::DoUndo);
    MenuCut = item("MenuCut", QStringLiteral("Ausschneiden"), &RE::DoCut);
    MenuCopy = item("MenuCopy", QStringLiteral("Kopieren"), &RE::DoCopy);
    MenuPaste = item("MenuPaste", QStringLiteral("Einfügen"), &RE::DoPaste);
    MenuClear = item("MenuClear", QStringLiteral("Löschen"), &RE::DoClear);
    MenuEdit->addAction(MenuUndo);
    MenuEdit->addSeparator()->setObjectName(QStringLiteral("MenuEditSeparator"));
    MenuEdit->addActions({MenuCut, MenuCopy, MenuPaste, MenuClear});

    MenuFormat = MainMenu->addMenu(QStringLiteral("Format"));
    MenuFormat->setObjectName(QStringLiteral("MenuFormat"));
    ToolBarText = new QToolBar(QStringLiteral("Text"), this);
    ToolBarText->setObjectName(QStringLiteral("ToolBarText"));
    // The format items, separators marked by nullptr: the menu and the
    // toolbar share them.
    const QList<QAction*> format = {
        item("MenuFont", QStringLiteral("Schriftart"), &RE::SetFont),
        item("MenuColor", QStringLiteral("Farbe"), &RE::SetColor),
        nullptr,
        item("MenuBold", QStringLiteral("Fett"), &RE::SetBold),
        item("MenuUnderline", QStringLiteral("Unterstrichen"), &RE::SetUnderline),
        item("MenuItalic", QStringLiteral("Kursiv"), &RE::SetItalic),
        nullptr,
        align("MenuAlignLeft", QStringLiteral("Linksbündig"), reaLeft),
        align("MenuAlignCenter", QStringLiteral("Zentriert"), reaCenter),
        align("MenuAlignRight", QStringLiteral("Rechtsbündig"), reaRight),
        nullptr,
        item("MenuNumbers", QStringLiteral("Aufzählung"), &RE::SetNumbers),
    };
    // Fills menu and toolbar in one pass, so their order stays equal. The three null entries give
    // each three separators; the menu gets a fourth after the first item.
    for (int i = 0; i < format.size(); ++i) {
        QAction* action = format[i];
        if (!action) {
            MenuFormat->addSeparator();
            ToolBarText->addSeparator();
            continue;
        }
        MenuFormat->addAction(action);
        ToolBarText->addAction(action);
        // The menu's first block ("Schriftart" | "Farbe") has a separator
        // between its two items; the toolbar keeps them together.
        if (i == 0)
            MenuFormat->addSeparator();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout keeps the menu bar at the top, outside its normal rows; the toolbar follows, and
    // the editor with stretch 1 takes the remaining height.
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBarText);
    layout->addWidget(EditRichEdit, 1);

    TGlobal_Layout_Form::SetFormStyle(this);
    // The standard layout, fitted to the page and with the top margin of
    // the other three.
    SetStandardPrintLayout(TranslateText(QStringLiteral("Text")));
    // Set after SetStandardPrintLayout, so these two values hold whatever that call put there.
    CurrentPrintLayout.ScaleMode = 1;
    CurrentPrintLayout.MarginsTop = 12700;
    TranslateForm(this);
}

TGlobal_TextEdit_Form::~TGlobal_TextEdit_Form()
{
    if (Global_TextEdit_Form == this)
        Global_TextEdit_Form = nullptr;
}

// Works in one direction only: the toolbar is deleted and nothing here brings it or the hidden
// items back. A second call does no harm.
void TGlobal_TextEdit_Form::SetReadOnly()
{
    iReadOnly = true;
    // Must come before the interaction flags, because setReadOnly sets those itself and would drop
    // selection by keyboard. The flags lack TextEditable, so isReadOnly stays true and the
    // service's commands keep refusing changes.
    EditRichEdit->setReadOnly(true);
    // Selecting and copying stay possible.
    EditRichEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    for (QAction* a : {MenuUndo, MenuCut, MenuPaste, MenuClear})
        a->setVisible(false);
    // With "Kopieren" as the only visible item, the separator has nothing left to divide.
    for (QAction* a : MenuEdit->actions())
        if (a->isSeparator())
            a->setVisible(false);
    // A menu's title in the menu bar is its menuAction, so hiding that removes the entry while the
    // menu and its actions still exist.
    MenuFormat->menuAction()->setVisible(false);
    // Deleting the widget also takes it out of the layout. Its actions remain, as the window owns
    // them, and the null pointer makes a repeated delete harmless.
    delete ToolBarText;
    ToolBarText = nullptr;
}

// Does nothing when there is no print form.
void TGlobal_TextEdit_Form::PrintClick()
{
    if (!Global_Print_Form)
        return;
    TReportLink* link = Global_Print_Form->cpRichEdit;
    // The link belongs to the shared print form, so it is pointed at this window's editor for each
    // print.
    link->SetComponent(EditRichEdit);
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    // Replaced after LoadPrintLayout, so that loading cannot bring another title back. The list
    // holds one empty string.
    link->PrinterPage.LeftTitle = QStringList{QString()};
    Global_Print_Form->ComponentPrinter->CurrentLink = link;
    // The page settings are saved only when Print returns true; otherwise the stored layout is
    // left alone.
    if (Global_Print_Form->ComponentPrinter->Print(true, link))
        Global_Print_Form->SavePrintLayout(link->PrinterPage);
}

#pragma once
// The translation of windows and the program's plain message boxes. The
// lookup itself (TranslateText, TranslateFormat) lives in Global_Language.
//
// Every window translates itself once when it is created, after its style is
// applied: its caption, then every object below it in the object tree (not
// those of child windows of its own, which translate themselves), each by the
// rule of its class:
//   TtrFunctionPanel             header caption
//   QMenuBar, QToolBar           tool bar title; every item of the bar and its
//                                menus: caption, and its hint set to it
//   QToolBox                     each page's caption, its hint set to it
//   QDockWidget                  title
//   QTabWidget, QTabBar          each page's or tab's caption
//   QTableView, QTreeView        each column caption of the header, except
//                                those holding "(invisible)" (over a
//                                TDataSetModel: the fields' display labels,
//                                so its dataset has its fields by then),
//                                then the item texts of each column's delegate
//   TEditItemTexts (below)       its item texts
//   QRadioButton, QCheckBox      caption
//   QComboBox                    each item of its own list (lookup lists and
//                                lists over another model stay)
//   QGroupBox                    title, when it is a radio or check group
//                                (holds radio buttons or check boxes); a plain
//                                frame keeps its title
//   QFileDialog (inside)         title
//   QLabel                       caption, except the line control TtrLine
//   QPushButton                  "&" removed, then caption; a push button that
//                                shows a picture stands for the picture
//                                buttons, which keep their caption
//   QMenu (a popup menu)         first-level items: separators skipped; the
//                                shortcuts Ctrl+P and Ctrl+F removed; caption
//                                without "..." and "&"; hint cleared
//   TDataSet                     "Std" in number fields' display formats
//   QLineEdit                    placeholder text (never the value)
//   TTranslatedControl           its own texts by its class's rule (the
//                                grid: level captions, band captions, "Anzahl:"
//                                in summary formats)
// Other classes keep their texts; windows translate those in their own code.
// Nothing happens before the translation table is loaded (LanguageLoaded).
#include "core/language/Global_Language.h"

#include <QList>

class QObject;
class QWidget;

// An editor's settings whose item texts the walk translates (the item
// descriptions of image combo boxes and check lists, the items of radio
// groups, the captions of editor buttons), as grid-column delegates and the
// shared edit repository provide them.
class TEditItemTexts {
public:
    virtual ~TEditItemTexts() = default;
    virtual QStringList ItemTexts() const = 0;
    virtual void SetItemTexts(const QStringList& texts) = 0;
};

// TranslateFormExcept with nothing left out.
void TranslateForm(QWidget* form);
// Translates the window's caption and every object below it except the
// listed ones (compared by identity; what lies below a listed object is
// still translated).
void TranslateFormExcept(QWidget* form, const QList<const QObject*>& except);
// The rule of the object's class for one object.
void TranslateComponent(QObject* component);
// TranslateComponent for each object in order; at start-up for the shared
// components of the service modules.
void TranslatePopupMenus(const QList<QObject*>& components);
// The item texts of an editor's settings: a combo box's items or the texts of
// a TEditItemTexts; anything else is left alone.
void TranslateEditProperties(QObject* properties);

// A notice titled with the product name; the caller translates the text.
void ShowMessage(const QString& text);
// The notice of a function the program has no window for (a collection
// element of an unknown kind): "Diese Funktion ist noch nicht verfügbar."
// (translated).
void ShowNotAvailable();
// A Yes/No question; the caller translates text and title. True for Yes.
bool AskYesNo(const QString& text, const QString& title);
// A question of deleting ("Wirklich löschen?" unless the caller words its
// own, translated) with what is deleted below it (a record's texts or a
// number of records); without that the plain question. True for Yes.
bool AskDeleteOf(const QString& what, const QString& question = {});

/*
 * Translates windows in place, using the texts they currently show as keys for TranslateText.
 * TranslateForm and its variant walk the object tree below a form, TranslateOne applies the rules
 * for each object's class, and a TWalk carries the exclusions and the objects already handled
 * through that one call. Nothing is remembered between calls, so a second run over the same form
 * would look up texts that are already translated. The walking functions do nothing until
 * LanguageLoaded is set. The message helpers at the end show the text they are given, so callers
 * translate it first.
 */
#include "core/language/Translation.h"

#include "core/util/Globals.h"
#include "platform/forms/TranslatedControl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Messages.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>

namespace {

const QString InvisibleMark = QStringLiteral("(invisible)");

// One run of the walk: the objects to leave out, and the actions, models,
// fields and settings already translated (an action sits in a menu and a
// tool bar, a model under two views: each is translated once).
struct TWalk {
    QSet<const QObject*> Except;
    // Untyped addresses, so that actions, models, fields and delegates can share one set.
    QSet<const void*> Done;
    // True on the first call for an address and false afterwards. The call itself marks the
    // object, so it belongs last in a condition; otherwise an object skipped for another reason
    // would count as done.
    bool First(const void* object)
    {
        if (Done.contains(object))
            return false;
        Done.insert(object);
        return true;
    }
};

void Alert(const char* text)
{
    // The prefix and the notice form one key, so the table has to hold the joined text for a
    // translation to appear.
    ShowMessage(TranslateText(QStringLiteral("Debugger/Sprache: ") + QString::fromUtf8(text)));
}

// The position of a caption's mnemonic "&" ("&&" is a plain "&"), or -1.
qsizetype MnemonicAt(const QString& caption)
{
    // The loop ends before the last character: a trailing "&" has no letter to mark, and at(i + 1)
    // stays in range.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return i;
        // Steps over the second half of "&&". In "A&&&B" the pair at 1 and 2 is passed and the
        // mnemonic is found at 3.
        ++i;
    }
    return -1;
}

// A caption with a mnemonic ("&Datei"): the table holds the text without the
// "&"; a translation gets it before the same letter, or before its first
// character when it has no such letter.
QString TranslateMnemonicText(const QString& caption)
{
    const qsizetype at = MnemonicAt(caption);
    if (at < 0)
        return TranslateText(caption);
    const QString plain = QString(caption).remove(at, 1);
    const QString translated = TranslateText(plain);
    // Returning the caption itself keeps the mnemonic where it was. Rebuilding it would turn
    // "Be&enden" into "B&eenden", because the search below takes the first matching letter.
    if (translated == plain)
        return caption;
    // After the removal, plain.at(at) is the mnemonic letter. For "&Datei", a translation "Load"
    // has the d at 3 and gives "Loa&d"; "File" has none, so -1 is raised to 0 and gives "&File".
    const qsizetype key = qMax<qsizetype>(0, translated.indexOf(plain.at(at), 0, Qt::CaseInsensitive));
    return translated.left(key) + QLatin1Char('&') + translated.mid(key);
}

// --- bars: every item's caption translated, its hint set to it
void TranslateBarItem(QAction* action, TWalk& walk)
{
    // An action met again through another bar or menu is skipped, since its text is now the
    // translation and no longer the key.
    if (action->isSeparator() || !walk.First(action))
        return;
    const QString caption = TranslateMnemonicText(action->text());
    action->setText(caption);
    const qsizetype at = MnemonicAt(caption);
    action->setToolTip(at < 0 ? caption : QString(caption).remove(at, 1));
    // Submenus go through the same walk, so their items get the same mnemonic handling and are
    // also translated once.
    if (QMenu* menu = action->menu())
        for (QAction* item : menu->actions())
            TranslateBarItem(item, walk);
}

// A menu that is no part of a menu bar, a tool bar or another menu.
bool IsPopupMenu(const QMenu* menu)
{
    // Menus reached from a bar keep their mnemonics through TranslateBarItem, whereas
    // TranslatePopupMenu would strip them. Other users of the menu action, such as a button, leave
    // it a popup menu.
    for (const QObject* user : menu->menuAction()->associatedObjects())
        if (qobject_cast<const QMenuBar*>(user) || qobject_cast<const QMenu*>(user) || qobject_cast<const QToolBar*>(user))
            return false;
    return true;
}

void TranslatePopupMenu(QMenu* menu, TWalk& walk)
{
    const QKeySequence ctrlP(Qt::CTRL | Qt::Key_P);
    const QKeySequence ctrlF(Qt::CTRL | Qt::Key_F);
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || item->text() == QLatin1String("-") || !walk.First(item))
            continue;
        QString caption = item->text();
        // These checks must precede the changes below, because they read the shortcut and the
        // caption as they were set.
        if (LanguageAlertWrongChar) {
            if (caption.contains(QLatin1String("...")))
                Alert("Ungültige Zeichen '...'");
            if (item->shortcut() == ctrlP)
                Alert("Ungültiger ShortCut 'P'");
            if (item->shortcut() == ctrlF)
                Alert("Ungültiger ShortCut 'F'");
            if (caption.contains(QLatin1Char('&')))
                Alert("Ungültiges Zeichen in PopupMenu");
        }
        // Both shortcuts are removed whether or not the alerts are switched on.
        if (item->shortcut() == ctrlP || item->shortcut() == ctrlF)
            item->setShortcut(QKeySequence());
        caption.remove(QLatin1String("..."));
        caption.remove(QLatin1Char('&'));
        // The cleaned caption is the key: "&Drucken..." is looked up as "Drucken" and shown
        // without dots or ampersand.
        item->setText(TranslateText(caption));
        item->setToolTip(QString());
        item->setStatusTip(QString());
    }
}

// --- grids and trees
QAbstractItemModel* InnermostModel(QAbstractItemModel* model)
{
    // Unwraps stacked proxies down to the model that holds the captions, so two views with
    // different proxies over one model lead to the same object. A proxy without a source ends the
    // loop and is returned itself, so a model that is not null never yields null.
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) {
        if (!proxy->sourceModel())
            break;
        model = proxy->sourceModel();
    }
    return model;
}

// The translation of a column caption, or the caption itself when it marks
// an auxiliary column.
QString ColumnCaption(const QString& caption)
{
    return caption.contains(InvisibleMark) ? caption : TranslateText(caption);
}

void TranslateHeaders(QAbstractItemModel* model, TWalk& walk)
{
    if (!model || !walk.First(model))
        return;
    const int columns = model->columnCount();
    if (auto* dataSetModel = qobject_cast<TDataSetModel*>(model)) {
        for (int c = 0; c < columns; ++c) {
            TField* field = dataSetModel->FieldAt(c);
            // A field can be reached through more than one model, so fields are marked separately
            // from the models.
            if (!field || !walk.First(field))
                continue;
            const QString caption = field->DisplayName();
            const QString translated = ColumnCaption(caption);
            // The label is set only when the text changed, so a field without a translation keeps
            // its DisplayLabel untouched.
            if (translated != caption)
                field->DisplayLabel = translated;
        }
        // Assigning DisplayLabel tells no view, so the signal makes the headers repaint. Without
        // columns the last section would be -1, hence the test.
        if (columns > 0)
            emit dataSetModel->headerDataChanged(Qt::Horizontal, 0, columns - 1);
        return;
    }
    for (int c = 0; c < columns; ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const QString translated = ColumnCaption(caption);
        if (translated != caption)
            model->setHeaderData(c, Qt::Horizontal, translated);
    }
}

void TranslateProperties(QObject* properties, TWalk& walk);

void TranslateView(QAbstractItemView* view, TWalk& walk)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Headers come first, yet the test below still finds InvisibleMark, because ColumnCaption
    // leaves marked captions untranslated.
    TranslateHeaders(InnermostModel(model), walk);
    // Columns are counted on the view's own model, not the innermost one, because delegates belong
    // to the view's columns.
    for (int c = 0; c < model->columnCount(); ++c) {
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(c);
        // A column without a delegate of its own gives null here. A delegate shared by several
        // columns is translated once, through First.
        if (delegate && !model->headerData(c, Qt::Horizontal).toString().contains(InvisibleMark))
            TranslateProperties(delegate, walk);
    }
}

// --- editors with item lists
// A combo box's items are its own list, not a lookup list or another model.
bool HasOwnList(const QComboBox* combo)
{
    // A combo box's built-in model is its child. A model from elsewhere may serve other users, and
    // rewriting its items would change them there too.
    return combo->model() && combo->model()->parent() == combo
        && TDBBinding::MessageFor(combo) != Msg::LookupComboChanged;
}

void TranslateProperties(QObject* properties, TWalk& walk)
{
    if (!properties || !walk.First(properties))
        return;
    if (auto* combo = qobject_cast<QComboBox*>(properties)) {
        if (HasOwnList(combo))
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemText(i, TranslateText(combo->itemText(i)));
    } else if (auto* items = dynamic_cast<TEditItemTexts*>(properties)) {
        // The texts are taken out, translated and put back as one list, so their number and order
        // stay the same.
        QStringList texts = items->ItemTexts();
        for (QString& text : texts)
            text = TranslateText(text);
        items->SetItemTexts(texts);
    }
}

// A group box is a radio or check group when it holds radio buttons or check
// boxes; any other group box is a plain frame.
bool IsChoiceGroup(const QGroupBox* group)
{
    // Only direct children are examined; a radio button inside a nested widget does not make the
    // group a choice group.
    for (const QObject* child : group->children())
        if (qobject_cast<const QRadioButton*>(child) || qobject_cast<const QCheckBox*>(child))
            return true;
    return false;
}

// A push button without a picture that is no standard button of a button box.
bool IsPlainButton(QPushButton* button)
{
    if (!button->icon().isNull())
        return false;
    auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
    return !box || box->standardButton(button) == QDialogButtonBox::NoButton;
}

void TranslateDisplayFormats(TDataSet* dataSet)
{
    static const QString hours = QStringLiteral("Std");
    for (TField* field : dataSet->Fields()) {
        switch (field->DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftBCD:
            break;
        default:
            continue;
        }
        // The test wants "Std" in this exact case, but then every occurrence in any case is
        // replaced. With the translation "hrs", "0.0 Std" becomes "0.0 hrs".
        if (field->DisplayFormat.contains(hours, Qt::CaseSensitive))
            field->DisplayFormat.replace(hours, TranslateText(hours), Qt::CaseInsensitive);
    }
}

// Callers name T, such as QWidget for a tool bar, when the accessors belong to a base class;
// deduced from the widget and from the member pointers, T would come out differently.
template <typename T>
void TranslateProperty(T* widget, QString (T::*get)() const, void (T::*set)(const QString&))
{
    (widget->*set)(TranslateText((widget->*get)()));
}

// The rules by class; an object that matches several rules gets all of them.
void TranslateOne(QObject* c, TWalk& walk)
{
    if (auto* bar = qobject_cast<QMenuBar*>(c))
        for (QAction* item : bar->actions())
            TranslateBarItem(item, walk);
    if (auto* bar = qobject_cast<QToolBar*>(c)) {
        TranslateProperty<QWidget>(bar, &QWidget::windowTitle, &QWidget::setWindowTitle);
        for (QAction* item : bar->actions())
            TranslateBarItem(item, walk);
    }
    if (auto* box = qobject_cast<QToolBox*>(c))
        for (int i = 0; i < box->count(); ++i) {
            box->setItemText(i, TranslateText(box->itemText(i)));
            // The hint copies the caption just translated, so it needs no lookup of its own.
            box->setItemToolTip(i, box->itemText(i));
        }
    if (auto* dock = qobject_cast<QDockWidget*>(c))
        TranslateProperty<QWidget>(dock, &QWidget::windowTitle, &QWidget::setWindowTitle);
    if (auto* tabs = qobject_cast<QTabWidget*>(c))
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, TranslateText(tabs->tabText(i)));
    if (auto* own = dynamic_cast<TTranslatedControl*>(c))
        own->TranslateOwnTexts();
    // The tabs of a tab widget or of a control that translates its own texts
    // are translated there.
    if (auto* tabs = qobject_cast<QTabBar*>(c);
        tabs && !qobject_cast<QTabWidget*>(tabs->parent()) && !dynamic_cast<TTranslatedControl*>(tabs->parent()))
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, TranslateText(tabs->tabText(i)));
    if (qobject_cast<QTableView*>(c) || qobject_cast<QTreeView*>(c))
        TranslateView(static_cast<QAbstractItemView*>(c), walk);
    // A combo box that also offers TEditItemTexts matches here and again below; First in
    // TranslateProperties lets only the first call through.
    if (dynamic_cast<TEditItemTexts*>(c))
        TranslateProperties(c, walk);
    // These texts are looked up as they stand, any ampersand included, unlike the push buttons
    // below, which lose theirs before the lookup.
    if (qobject_cast<QRadioButton*>(c) || qobject_cast<QCheckBox*>(c))
        TranslateProperty<QAbstractButton>(static_cast<QAbstractButton*>(c), &QAbstractButton::text,
                                       &QAbstractButton::setText);
    if (qobject_cast<QComboBox*>(c))
        TranslateProperties(c, walk);
    if (auto* group = qobject_cast<QGroupBox*>(c); group && IsChoiceGroup(group))
        TranslateProperty(group, &QGroupBox::title, &QGroupBox::setTitle);
    if (auto* dialog = qobject_cast<QFileDialog*>(c))
        TranslateProperty<QWidget>(dialog, &QWidget::windowTitle, &QWidget::setWindowTitle);
    // A label that is a TTranslatedControl has already set its texts above, so it is left out
    // here.
    if (auto* label = qobject_cast<QLabel*>(c); label && !dynamic_cast<TTranslatedControl*>(c))
        TranslateProperty(label, &QLabel::text, &QLabel::setText);
    if (auto* button = qobject_cast<QPushButton*>(c); button && IsPlainButton(button)) {
        QString caption = button->text();
        if (LanguageAlertWrongChar && caption.contains(QLatin1Char('&')))
            Alert("Ungültiges Zeichen in Button");
        button->setText(TranslateText(caption.remove(QLatin1Char('&'))));
    }
    if (auto* menu = qobject_cast<QMenu*>(c); menu && IsPopupMenu(menu))
        TranslatePopupMenu(menu, walk);
    if (auto* dataSet = qobject_cast<TDataSet*>(c))
        TranslateDisplayFormats(dataSet);
    // Only the placeholder is translated; the content of the field is data and stays as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(c))
        TranslateProperty(edit, &QLineEdit::placeholderText, &QLineEdit::setPlaceholderText);
}

// Child windows translate themselves when they are created.
bool IsOwnWindow(const QObject* o) { return qobject_cast<const TForm*>(o) || qobject_cast<const QDialog*>(o); }

// Widgets whose children are their own inner parts.
bool HasInnerParts(const QObject* o)
{
    // The widget itself is still translated; only the descent stops. Otherwise the walk would also
    // reach parts such as the line edit inside an editable combo box.
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QAbstractItemView*>(o) || qobject_cast<const QTextEdit*>(o)
        || qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QCalendarWidget*>(o)
        || qobject_cast<const QLineEdit*>(o);
}

void WalkChildren(QObject* parent, TWalk& walk)
{
    // A copy of the list, so that children added or removed while texts are being set do not
    // disturb the loop.
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        const bool ownWindow = IsOwnWindow(child);
        // A file dialog passes this test to have its title translated, but it still counts as an
        // own window, so its children are not walked.
        if (ownWindow && !qobject_cast<QFileDialog*>(child))
            continue;
        // The exclusion covers the object alone; its children are still visited below.
        if (!walk.Except.contains(child))
            TranslateOne(child, walk);
        if (!ownWindow && !HasInnerParts(child))
            WalkChildren(child, walk);
    }
}

} // namespace

void TranslateForm(QWidget* form) { TranslateFormExcept(form, {}); }

void TranslateFormExcept(QWidget* form, const QList<const QObject*>& except)
{
    if (!form || !LanguageLoaded)
        return;
    // The walk starts with the children, so the form's own title is handled here, even when the
    // form is in the exclusion list.
    form->setWindowTitle(TranslateText(form->windowTitle()));
    TWalk walk;
    walk.Except = QSet<const QObject*>(except.begin(), except.end());
    WalkChildren(form, walk);
}

void TranslateComponent(QObject* component)
{
    if (!component || !LanguageLoaded)
        return;
    TWalk walk;
    // Applies the rules to this one object; its child objects are not walked.
    TranslateOne(component, walk);
}

void TranslatePopupMenus(const QList<QObject*>& components)
{
    // The list may hold components other than menus, since the rules in TranslateOne decide by
    // class; null entries are skipped there.
    for (QObject* component : components)
        TranslateComponent(component);
}

void TranslateEditProperties(QObject* properties)
{
    if (!LanguageLoaded)
        return;
    TWalk walk;
    // Null needs no test here because TranslateProperties checks for it.
    TranslateProperties(properties, walk);
}

void ShowMessage(const QString& text)
{
    // The active window becomes the parent, so the message is modal to it; with none active the
    // parent is null, which Qt accepts.
    QMessageBox::information(QApplication::activeWindow(), ProductName, text);
}

void ShowNotAvailable()
{
    ShowMessage(TranslateText(QStringLiteral("Diese Funktion ist noch nicht verfügbar.")));
}

bool AskYesNo(const QString& text, const QString& title)
{
    // Only Yes gives true; dismissing the box with Esc counts as No.
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool AskDeleteOf(const QString& what, const QString& ownQuestion)
{
    // A question passed by the caller is shown unchanged, so it must already be translated.
    const QString question = ownQuestion.isEmpty() ? TranslateText(QStringLiteral("Wirklich löschen?")) : ownQuestion;
    const QString title = TranslateText(QStringLiteral("Bestätigung"));
    if (what.isEmpty())
        return AskYesNo(question, title);
    // The static question() has no place for informative text, so the box is built by hand to show
    // what is being deleted below the question.
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setInformativeText(what);
    return box.exec() == QMessageBox::Yes;
}

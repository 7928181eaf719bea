// The window translation walk: which texts of a window are translated and
// which stay, the tidying of buttons and popup menus, the objects left out,
// the debug alerts and the shared components of the service modules.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/app/ServiceModules.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "platform/forms/Forms.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Whole texts that the table can translate. Some texts used below have no entry as they stand,
// such as Kopieren... with its dots or Liste drucken; others, such as Adresse, are listed so that
// a row can show a known text being left alone.
const QStringList Known = {"Adressen", "Name", "Speichern", "Aktiv", "Firma", "Anrede", "Adresse", "Allgemein",
                           "Suchen", "Ja", "Nein", "Drucken", "Extras", "Kopieren", "Öffnen", "Datei", "Funktionen",
                           "Notizen", "Stammdaten", "Spalte", "Std", "Offen", "Erledigt", "Dialog", "Filter"};

// Every known text gets "T:" before it; "Ort" becomes "Stadt" and "Stadt"
// "City", so a text translated twice shows.
void LoadTable()
{
    QList<TLanguageData> entries;
    for (const QString& text : Known)
        entries.append({text, "T:" + text});
    entries.append(TLanguageData{"Ort", "Stadt"});
    entries.append(TLanguageData{"Stadt", "City"});
    // Replaces the table and marks it as loaded, which TranslateForm needs before it changes
    // anything.
    SetLanguageTable(entries);
}

// Column settings with item descriptions, as an image combo column has them.
class TItemsDelegate : public QStyledItemDelegate, public TEditItemTexts {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QStringList Items = {"Offen", "Erledigt"};
    QStringList ItemTexts() const override { return Items; }
    void SetItemTexts(const QStringList& texts) override { Items = texts; }
};

// Offers the same item texts as the delegate above but from a plain QObject, as the shared
// component named EditRepository.
class TRepository : public QObject, public TEditItemTexts {
public:
    QStringList Items = {"Ja", "Nein"};
    QStringList ItemTexts() const override { return Items; }
    void SetItemTexts(const QStringList& texts) override { Items = texts; }
};

// A window with one control of each kind, and how each shows its text.
struct TTestWindow {
    // Declared first because the table below takes it as its parent. Members are destroyed in
    // reverse order, so the model and the sources are gone before the form deletes its widgets and
    // the table.
    TForm form;
    // The window's own dataset.
    TMemTable* table = new TMemTable(&form);
    TDataSource source{table};
    TDataSetModel model;
    // Watches the model while the walk changes its captions and reports a breach of the model
    // rules as a test failure.
    std::unique_ptr<QAbstractItemModelTester> tester;
    TMemTable list;
    TDataSource listSource{&list};
    TMemTable lookupRecord;
    TDataSource lookupSource{&lookupRecord};
    // Maps a row's tag to a function that reads the text at the moment of the call, so the same
    // entry serves before and after a walk. The functions hold this or raw pointers to objects
    // inside the form, so they must not outlive the window or be used from a copy of it.
    QMap<QString, std::function<QString()>> Shown;
    QPushButton* button = nullptr;
    QMenu* popup = nullptr;
    QAction* print = nullptr;
    QAction* find = nullptr;
    QLabel* label = nullptr;
    QGroupBox* choiceGroup = nullptr;
    QPlainTextEdit* memo = nullptr;

    TTestWindow()
    {
        form.setWindowTitle("Adressen");
        Shown["caption"] = [this] { return form.windowTitle(); };

        label = new QLabel("Name", &form);
        Shown["label"] = [this] { return label->text(); };
        auto* line = new TtrLine(&form);
        line->setText("Name");
        Shown["line"] = [line] { return line->text(); };

        button = new QPushButton("&Speichern", &form);
        Shown["button"] = [this] { return button->text(); };
        // With an icon the text is expected to stay &Speichern, ampersand included, while the
        // plain button above becomes T:Speichern.
        auto* bitButton = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton),
                                          "&Speichern", &form);
        Shown["picture button"] = [bitButton] { return bitButton->text(); };

        // Holds a radio button and a check box, and its title is translated. The group frame below
        // holds an edit field and keeps Adresse, although that text is in the table.
        choiceGroup = new QGroupBox("Anrede", &form);
        auto* radio = new QRadioButton("Firma", choiceGroup);
        auto* check = new QCheckBox("Aktiv", choiceGroup);
        Shown["choice group"] = [this] { return choiceGroup->title(); };
        Shown["radio button"] = [radio] { return radio->text(); };
        Shown["check box"] = [check] { return check->text(); };
        auto* frame = new QGroupBox("Adresse", &form);
        // The value is data and stays Name even though the table knows it; the placeholder is a
        // caption and is translated.
        auto* edit = new QLineEdit("Name", frame);
        edit->setPlaceholderText("Suchen");
        Shown["group frame"] = [frame] { return frame->title(); };
        Shown["edit value"] = [edit] { return edit->text(); };
        Shown["edit placeholder"] = [edit] { return edit->placeholderText(); };
        memo = new QPlainTextEdit("Name", &form);

        auto* tabs = new QTabWidget(&form);
        tabs->addTab(new QWidget, "Allgemein");
        Shown["tab page"] = [tabs] { return tabs->tabText(0); };
        auto* toolBox = new QToolBox(&form);
        toolBox->addItem(new QWidget, "Stammdaten");
        // addItem sets no tool tip. After the walk the tip repeats the translated page text, hence
        // the same text twice in the expected value.
        Shown["tool box page"] = [toolBox] { return toolBox->itemText(0) + "|" + toolBox->itemToolTip(0); };
        auto* dock = new QDockWidget("Notizen", &form);
        Shown["dock"] = [dock] { return dock->windowTitle(); };

        auto* combo = new QComboBox(&form);
        combo->addItems({"Ja", "Nein"});
        Shown["combo items"] = [combo] { return combo->itemText(0) + "|" + combo->itemText(1); };
        BuildLookupCombo();

        BuildMenus();
        BuildGrid();

        auto* tree = new QTreeWidget(&form);
        tree->setHeaderLabels({"Spalte", "Name (invisible)"});
        Shown["tree header"] = [tree] {
            return tree->headerItem()->text(0) + "|" + tree->headerItem()->text(1);
        };

        // No caption is set here: Funktionen comes from the panel itself, and both captions are
        // expected in translated form.
        auto* panel = new TtrFunctionPanel(&form);
        Shown["function panel"] = [panel] {
            return panel->HeaderCaption() + "|" + panel->HeaderPanel()->HeaderCaption();
        };

        // A window of its own inside translates itself when it is made.
        auto* dialog = new TDialogForm(&form);
        dialog->setWindowTitle("Dialog");
        auto* dialogLabel = new QLabel("Name", dialog);
        Shown["inner window"] = [dialog, dialogLabel] { return dialog->windowTitle() + "|" + dialogLabel->text(); };
    }

    // Binds a combo box to a separate table whose one row, NUM 1, supplies the item Ja. The
    // language table has a translation for Ja, but items from a lookup are data and have to stay,
    // unlike the fixed items of the other combo box.
    void BuildLookupCombo()
    {
        list.AddField("NUM", TFieldType::ftInteger);
        list.AddField("TEXT", TFieldType::ftString, 10);
        list.Open();
        list.Append();
        list.FieldByName("NUM")->SetValue(1);
        list.FieldByName("TEXT")->SetValue("Ja");
        list.Post();
        lookupRecord.AddField("KEY", TFieldType::ftInteger);
        lookupRecord.Open();
        auto* lookup = new QComboBox(&form);
        TDBBinding::Bind(lookup, &lookupSource, "KEY")->SetLookup(&listSource, "NUM", "TEXT");
        Shown["lookup items"] = [lookup] { return lookup->itemText(0); };
    }

    // Popup menus and the menu bar follow different rules. A popup item loses its dots, ampersand,
    // shortcut and status tip: Drucken... with Ctrl+P ends as T:Drucken with the other two empty.
    // In the menu bar shortcuts and mnemonics survive, and the tool tip takes the translated text
    // without the ampersand.
    void BuildMenus()
    {
        popup = new QMenu(&form);
        print = popup->addAction("Drucken...");
        print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        print->setStatusTip("Liste drucken");
        find = popup->addAction("&Suchen");
        find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        // An item that is just a dash is left alone: its status tip stays, where that of an
        // ordinary popup item is cleared.
        auto* dash = popup->addAction("-");
        dash->setStatusTip("Strich");
        // The title is tidied and translated like an item, but the entry inside the submenu keeps
        // its dots and its German text.
        QMenu* sub = popup->addMenu("Extras...");
        QAction* copy = sub->addAction("Kopieren...");
        Shown["popup item"] = [this] { return print->text() + "|" + print->statusTip() + "|" + print->shortcut().toString(); };
        Shown["popup accelerator"] = [this] { return find->text() + "|" + find->shortcut().toString(); };
        Shown["popup dash"] = [dash] { return dash->text() + "|" + dash->statusTip(); };
        Shown["popup submenu"] = [sub] { return sub->title(); };
        Shown["popup submenu item"] = [copy] { return copy->text(); };

        auto* bar = new QMenuBar(&form);
        QMenu* file = bar->addMenu("Datei");
        QAction* open = file->addAction("Öffnen");
        open->setToolTip("alt");
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // The same action sits in a menu and in a tool bar and must be translated once: Ort
        // becomes Stadt, and a second pass would turn that into City.
        auto* place = new QAction("Ort", &form);
        file->addAction(place);
        auto* toolBar = new QToolBar("Funktionen", &form);
        toolBar->addAction(place);
        // mnemonics: the table's texts are without "&"
        QMenu* extras = bar->addMenu("E&xtras");
        // The mnemonic letter is looked for in the translation: K occurs in T:Kopieren, which
        // gives T:&Kopieren. For &Ort the translation Stadt has no O, so the ampersand goes to the
        // front: &Stadt.
        QAction* copy2 = extras->addAction("&Kopieren");
        QAction* stadt = extras->addAction("&Ort");
        // The doubled ampersand stands for a literal one. The table has no entry for the whole
        // text, so it stays exactly as written, although Notizen alone is known.
        QAction* ampersand = extras->addAction("A&&B &Notizen");
        Shown["bar menu"] = [file] { return file->title(); };
        Shown["bar menu mnemonic"] = [extras] { return extras->title(); };
        Shown["bar item mnemonic"] = [copy2] { return copy2->text() + "|" + copy2->toolTip(); };
        Shown["bar item mnemonic letter missing"] = [stadt] { return stadt->text(); };
        Shown["bar item untranslated mnemonic"] = [ampersand] { return ampersand->text(); };
        Shown["bar item"] = [open] { return open->text() + "|" + open->toolTip() + "|" + open->shortcut().toString(); };
        Shown["bar and tool bar item"] = [place] { return place->text(); };
        Shown["tool bar"] = [toolBar] { return toolBar->windowTitle(); };
    }

    void BuildGrid()
    {
        // The ending (invisible) leaves a column out of the walk. That covers its delegate as
        // well: the items Offen and Erledigt stay there, although the table knows both.
        table->AddField("KONNUM", TFieldType::ftInteger)->DisplayLabel = "KONNUM (invisible)";
        table->AddField("NAME", TFieldType::ftString, 20)->DisplayLabel = "Name";
        table->AddField("ORT", TFieldType::ftString, 20)->DisplayLabel = "Ort";
        // In a number format that contains Std, both spellings are replaced, giving #,##0.00 T:Std
        // / T:Std. The next field has std alone and stays, and so does the format of the string
        // field NOTIZ, although it is exactly Std.
        table->AddField("ZEISTD", TFieldType::ftFloat)->DisplayFormat = "#,##0.00 Std / std";
        table->AddField("ZEIKLN", TFieldType::ftFloat)->DisplayFormat = "#,##0.00 std";
        table->AddField("NOTIZ", TFieldType::ftString, 20)->DisplayFormat = "Std";
        table->Open();
        model.SetDataSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two views over one model: its captions are translated once.
        auto* grid = new QTableView(&form);
        grid->setModel(&model);
        auto* tree = new QTreeView(&form);
        tree->setModel(&model);
        auto* status = new TItemsDelegate(grid);
        auto* hidden = new TItemsDelegate(grid);
        grid->setItemDelegateForColumn(model.ColumnOf("NAME"), status);
        grid->setItemDelegateForColumn(model.ColumnOf("KONNUM"), hidden);
        // Copied by value into the Shown entries, so it outlasts this method; the column is looked
        // up again at each call.
        const auto header = [this](const char* field) {
            return model.headerData(model.ColumnOf(field), Qt::Horizontal).toString();
        };
        Shown["grid column"] = [header] { return header("NAME"); };
        Shown["grid invisible column"] = [header] { return header("KONNUM"); };
        Shown["grid column in two views"] = [header] { return header("ORT"); };
        Shown["column items"] = [status] { return status->Items.join("|"); };
        Shown["invisible column items"] = [hidden] { return hidden->Items.join("|"); };
        Shown["hour format"] = [this] { return table->FieldByName("ZEISTD")->DisplayFormat; };
        Shown["lower-case hour format"] = [this] { return table->FieldByName("ZEIKLN")->DisplayFormat; };
        Shown["text field format"] = [this] { return table->FieldByName("NOTIZ")->DisplayFormat; };
    }
};

} // namespace

// Runs the walk over a window holding many kinds of control and checks each kind as a row of its
// own, so a failure names the control. The other tests cover the table not yet loaded, objects
// left out, the alerts and the shared components. init() loads the table anew each time, which
// also undoes a test that cleared or replaced it.
class TestTranslation : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();

    void walk_data();
    void walk();
    void nothingBeforeTheTableIsLoaded();
    void leftOutObjects();
    void wrongCharacterAlerts();
    void sharedComponents();
};

void TestTranslation::init()
{
    TestBase::init();
    LoadTable();
}

// Each tag is a key of TTestWindow::Shown. Where an entry reads several values they are joined
// with a bar: T:Drucken|| is the text followed by an empty status tip and an empty shortcut.
void TestTranslation::walk_data()
{
    QTest::addColumn<QString>("expected");
    QTest::newRow("caption") << "T:Adressen";
    QTest::newRow("label") << "T:Name";
    QTest::newRow("line") << "Name";
    QTest::newRow("button") << "T:Speichern";
    QTest::newRow("picture button") << "&Speichern";
    QTest::newRow("choice group") << "T:Anrede";
    QTest::newRow("radio button") << "T:Firma";
    QTest::newRow("check box") << "T:Aktiv";
    QTest::newRow("group frame") << "Adresse";
    QTest::newRow("edit value") << "Name";
    QTest::newRow("edit placeholder") << "T:Suchen";
    QTest::newRow("tab page") << "T:Allgemein";
    QTest::newRow("tool box page") << "T:Stammdaten|T:Stammdaten";
    QTest::newRow("dock") << "T:Notizen";
    QTest::newRow("combo items") << "T:Ja|T:Nein";
    QTest::newRow("lookup items") << "Ja";
    QTest::newRow("popup item") << "T:Drucken||";
    QTest::newRow("popup accelerator") << "T:Suchen|";
    QTest::newRow("popup dash") << "-|Strich";
    QTest::newRow("popup submenu") << "T:Extras";
    QTest::newRow("popup submenu item") << "Kopieren...";
    QTest::newRow("bar menu") << "T:Datei";
    QTest::newRow("bar item") << "T:Öffnen|T:Öffnen|Ctrl+P";
    QTest::newRow("bar menu mnemonic") << "T:E&xtras";
    QTest::newRow("bar item mnemonic") << "T:&Kopieren|T:Kopieren";
    QTest::newRow("bar item mnemonic letter missing") << "&Stadt";
    QTest::newRow("bar item untranslated mnemonic") << "A&&B &Notizen";
    QTest::newRow("bar and tool bar item") << "Stadt";
    QTest::newRow("tool bar") << "T:Funktionen";
    QTest::newRow("grid column") << "T:Name";
    QTest::newRow("grid invisible column") << "KONNUM (invisible)";
    QTest::newRow("grid column in two views") << "Stadt";
    QTest::newRow("column items") << "T:Offen|T:Erledigt";
    QTest::newRow("invisible column items") << "Offen|Erledigt";
    QTest::newRow("hour format") << "#,##0.00 T:Std / T:Std";
    QTest::newRow("lower-case hour format") << "#,##0.00 std";
    QTest::newRow("text field format") << "Std";
    QTest::newRow("tree header") << "T:Spalte|Name (invisible)";
    QTest::newRow("function panel") << "T:Funktionen|T:Funktionen";
    QTest::newRow("inner window") << "Dialog|Name";
}

void TestTranslation::walk()
{
    QFETCH(QString, expected);
    TTestWindow w;
    // Guards the call below: operator[] on an unknown tag would insert an empty std::function, and
    // calling that throws instead of giving a readable failure.
    QVERIFY(w.Shown.contains(QTest::currentDataTag()));
    TranslateForm(&w.form);
    QCOMPARE(w.Shown[QTest::currentDataTag()](), expected);
}

void TestTranslation::nothingBeforeTheTableIsLoaded()
{
    // init() has loaded the table, so it is cleared to get the state before loading. In that state
    // even the tidying is left out: ampersand, dots, status tip and shortcut stay.
    ClearLanguageTable();
    TTestWindow w;
    TranslateForm(&w.form);
    QCOMPARE(w.Shown["button"](), QString("&Speichern"));
    QCOMPARE(w.Shown["popup item"](), QString("Drucken...|Liste drucken|Ctrl+P"));
    QCOMPARE(w.Shown["caption"](), QString("Adressen"));

    // With a loaded but empty table (no translation file) the tidying runs.
    SetLanguageTable({});
    // The same window serves again, as the first walk changed nothing. With no entries the texts
    // stay German, yet they are tidied.
    TranslateForm(&w.form);
    QCOMPARE(w.Shown["button"](), QString("Speichern"));
    QCOMPARE(w.Shown["popup item"](), QString("Drucken||"));
}

void TestTranslation::leftOutObjects()
{
    TTestWindow w;
    // For the group box this leaves out the title alone. For the popup menu it covers the items
    // too: their text, status tip and shortcut stay.
    TranslateFormExcept(&w.form, {w.label, w.memo, w.choiceGroup, w.popup});
    QCOMPARE(w.Shown["label"](), QString("Name"));
    QCOMPARE(w.memo->toPlainText(), QString("Name"));
    QCOMPARE(w.Shown["choice group"](), QString("Anrede"));
    QCOMPARE(w.Shown["popup item"](), QString("Drucken...|Liste drucken|Ctrl+P"));
    // What lies inside a left-out object is translated.
    QCOMPARE(w.Shown["radio button"](), QString("T:Firma"));
    QCOMPARE(w.Shown["button"](), QString("T:Speichern"));
    QCOMPARE(w.Shown["caption"](), QString("T:Adressen"));
}

void TestTranslation::wrongCharacterAlerts()
{
    LanguageAlertWrongChar = true;
    TForm form;
    new QPushButton("&Speichern", &form);
    auto* popup = new QMenu(&form);
    // This item causes three of the messages, in the order dots, shortcut, ampersand, while Filter
    // causes just the one about its shortcut. The message names the key without the modifier:
    // Ctrl+P is reported as P.
    popup->addAction("&Drucken...")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    popup->addAction("Filter")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    KcTest::BoxAnswerer messages;
    TranslateForm(&form);
    QCOMPARE(messages.Texts, QStringList({"Debugger/Sprache: Ungültiges Zeichen in Button",
                                          "Debugger/Sprache: Ungültige Zeichen '...'",
                                          "Debugger/Sprache: Ungültiger ShortCut 'P'",
                                          "Debugger/Sprache: Ungültiges Zeichen in PopupMenu",
                                          "Debugger/Sprache: Ungültiger ShortCut 'F'"}));
    // The alerts do not stop the work: the texts are still tidied and translated.
    QCOMPARE(popup->actions().at(0)->text(), QString("T:Drucken"));
    QCOMPARE(popup->actions().at(1)->text(), QString("T:Filter"));
}

void TestTranslation::sharedComponents()
{
    // The three service modules hold their shared components as a child or
    // as a property of that name.
    QPointer<QMenu> filterPopup, navPopup;
    // Filled by the module functions registered below, so it is null until the modules are
    // created; a QPointer also turns null again once its object is deleted.
    QPointer<TRepository> repository;
    RegisterServiceModule("TGlobal_Filter_Form", [&] {
        auto* module = new TForm;
        filterPopup = new QMenu(module);
        filterPopup->setObjectName("PopupFilter");
        filterPopup->addAction("Filter...");
        return module;
    });
    RegisterServiceModule("TGlobal_Layout_Form", [&] {
        auto* module = new QObject;
        repository = new TRepository;
        repository->setParent(module);
        repository->setObjectName("EditRepository");
        return module;
    });
    RegisterServiceModule("TGlobal_NavBar_Form", [&] {
        auto* module = new QObject;
        // Has no parent, so deleting the module does not free it and the test deletes it itself at
        // the end.
        navPopup = new QMenu;
        navPopup->addAction("Öffnen");
        module->setProperty("Popup", QVariant::fromValue(navPopup.data()));
        return module;
    });
    CreateServiceModules();
    const QList<QObject*> shared = SharedPopupComponents();
    // The order counts here: the filter popup, the repository, then the popup held as a property.
    QCOMPARE(shared, QList<QObject*>({filterPopup.data(), repository.data(), navPopup.data()}));

    TranslatePopupMenus(shared);
    QCOMPARE(filterPopup->actions().at(0)->text(), QString("T:Filter"));
    QCOMPARE(repository->Items, QStringList({"T:Ja", "T:Nein"}));
    QCOMPARE(navPopup->actions().at(0)->text(), QString("T:Öffnen"));

    FreeServiceModules();
    delete navPopup.data();
    // The registered functions capture local variables by reference, so they are replaced before
    // this test returns; a later creation of the modules would otherwise write to variables that
    // no longer exist.
    for (const char* name : {"TGlobal_Filter_Form", "TGlobal_Layout_Form", "TGlobal_NavBar_Form"})
        RegisterServiceModule(name, nullptr);
}

KC_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"

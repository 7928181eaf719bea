// What a screen reader reads of the program's windows is what they show:
// every grid and tree of every working window (the filter panels, the mail
// folders, the lists with their ticks among them), the function catalogue
// of the spreadsheet and the choice of the synchronisation. Nothing of a
// hidden column is read (the filter items' names, classes and pointers, the
// names of the system folders, parent numbers, keys), no header of one, and
// a cell with a check box or a painted tick reads as checked or not, never
// as "T" or "F"; a traffic light reads what it means, never "+" or "-".
// Every field of the editors is named by the label a user reads beside it
// (a figure of a table of figures by its row, its column and its box).
#include "app/support/ProgramWindows.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ReaderFocus.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "archive/collections/FL_FolderEdit.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"
#include "core/app/WorkingWindows.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "mail/store/UN_MailLocal.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "toolkit/edit/Global_SelectRange.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Tenant 1: an active campaign and collection, a web page, a product, a
// done to-do beside the open one of the editors' rows.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
    "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 3, 'Angebote', 'T')",
    "insert into T_IN00001 (MANDAT, INTNUM, INTTXT, ISACTI) values (1, 2, 'Startseite', 'T')",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, ISACTI) values (1, 5, 'Schraube', 'T')",
    "insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, ERLDAT, VORWAR, PRIVAT, "
    "ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 26, 'Erledigt', 'SYSDBA', 'T', current_timestamp, "
    "'F', 'T', current_timestamp, 0, 'F', 'F', 'F', 0, 'ALL', -1, 0)",
};

// What a view reads: the texts of its cells and headers, and its faults.
struct TReading {
    QStringList Texts;
    QStringList Faults;
    int Checks = 0; // cells read as a check box
};

// The texts of the view's cells (their accessible text, else the text
// shown) in the first rows (a tree: its nodes, expanded or not), by
// whether the column is shown.
void CellTexts(QAbstractItemView* view, QSet<QString>* shown, QSet<QString>* hidden)
{
    QAbstractItemModel* model = view->model();
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    int seen = 0;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent) && seen < 300; ++r, ++seen) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const bool isHidden = header && header->isSectionHidden(c);
                for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)})
                    if (const QString text = index.data(role).toString(); !text.isEmpty())
                        (isHidden ? hidden : shown)->insert(text);
            }
            if (qobject_cast<QTreeView*>(view))
                walk(model->index(r, 0, parent));
        }
    };
    if (model)
        walk(view->rootIndex());
}

// Reads the views of the window as a screen reader does.
TReading Read(QWidget* iWindow)
{
    TReading reading;
    for (QAbstractItemView* view : iWindow->findChildren<QAbstractItemView*>()) {
        if (!(qobject_cast<QTableView*>(view) || qobject_cast<QTreeView*>(view)) || !view->isVisibleTo(iWindow)
            || !view->model())
            continue;
        const QString name = view->objectName();
        // A tree read with its nodes expanded, so that every node is read.
        if (auto* tree = qobject_cast<QTreeView*>(view))
            tree->expandAll();
        QSet<QString> shown, hidden;
        CellTexts(view, &shown, &hidden);
        const QSet<QString> hiddenOnly = hidden - shown;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
        if (!a || !a->tableInterface()) {
            reading.Faults << QStringLiteral("%1: no table to read").arg(name);
            continue;
        }
        const int children = qMin(a->childCount(), 3000);
        for (int i = 0; i < children; ++i) {
            QAccessibleInterface* child = a->child(i);
            if (!child) {
                reading.Faults << QStringLiteral("%1: child %2 missing").arg(name).arg(i);
                break;
            }
            const QString text = child->text(QAccessible::Name);
            reading.Texts << text;
            if (child->role() == QAccessible::ColumnHeader && text == QLatin1String("Ausgeblendete Spalte"))
                reading.Faults << QStringLiteral("%1: a hidden column's header").arg(name);
            if (hiddenOnly.contains(text))
                reading.Faults << QStringLiteral("%1: \"%2\" of a hidden column").arg(name, text);
            if (child->state().checkable) {
                ++reading.Checks;
                if (text == QLatin1String("T") || text == QLatin1String("F"))
                    reading.Faults << QStringLiteral("%1: a check box read as \"%2\"").arg(name, text);
            }
        }
    }
    return reading;
}

// The texts a reader hears in the cells of the view's traffic-light
// columns (each shown for the reading, a tree with its nodes expanded),
// read through the view's accessible table.
QStringList LightTexts(QAbstractItemView* view)
{
    QStringList texts;
    auto* host = dynamic_cast<TGridColumnsHost*>(view);
    if (!host)
        return texts;
    QStringList captions;
    for (TGridColumn* c : host->Columns())
        if (c->Painting == int(TCellPainting::CircleGraph)) {
            c->Visible = true;
            captions << c->ShownCaption();
        }
    if (captions.isEmpty())
        return texts;
    host->NotifyColumnsChanged();
    if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->expandAll();
    QCoreApplication::processEvents();
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(view)->tableInterface();
    for (int column = 0; column < t->columnCount(); ++column) {
        if (!captions.contains(t->columnDescription(column)))
            continue;
        for (int row = 0; row < t->rowCount(); ++row)
            if (QAccessibleInterface* cell = t->cellAt(row, column))
                texts << cell->text(QAccessible::Name);
    }
    return texts;
}

// The fields of a window that take input (those on every page of its tab
// pages, none of a tool bar), all or those within a part of it: line edits,
// spin, date and combo boxes, text editors, sliders, lists and tables the
// keyboard reaches, check boxes and radio buttons that carry no text of
// their own.
QList<QWidget*> InputFields(QWidget* iWindow, QWidget* iWithin = nullptr)
{
    const auto onAPage = [iWindow](const QWidget* w) {
        for (const QWidget* a = w; a && a != iWindow; a = a->parentWidget()) {
            if (qobject_cast<const QToolBar*>(a))
                return false;
            if (a->isHidden() && a->testAttribute(Qt::WA_WState_ExplicitShowHide)
                && !qobject_cast<const QStackedWidget*>(a->parentWidget()))
                return false;
        }
        return true;
    };
    QList<QWidget*> fields;
    for (QWidget* w : (iWithin ? iWithin : iWindow)->findChildren<QWidget*>()) {
        if (w->window() != iWindow || !onAPage(w))
            continue;
        const QWidget* above = w->parentWidget();
        bool field = false;
        if (qobject_cast<QLineEdit*>(w))
            field = !qobject_cast<const QAbstractSpinBox*>(above) && !qobject_cast<const QComboBox*>(above);
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            field = static_cast<QAbstractButton*>(w)->text().isEmpty();
        else
            field = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w)
                    || qobject_cast<QPlainTextEdit*>(w)
                    || (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w)
                        && w->focusPolicy() != Qt::NoFocus)
                    || (qobject_cast<QAbstractSlider*>(w) && !w->inherits("QScrollBar"));
        if (field)
            fields << w;
    }
    return fields;
}

// The name a reader hears for a field: its accessible name; a combo box
// that takes no typing names its chosen item on this desktop, and its label
// through the label relation (a label tied to it, else the box it stands
// in).
QString HeardName(QWidget* iField)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(iField);
    if (!a)
        return {};
    if (auto* combo = qobject_cast<QComboBox*>(iField); combo && !combo->isEditable()) {
        QString box;
        for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
            if (qobject_cast<QLabel*>(label->object()))
                return label->text(QAccessible::Name);
            box = label->text(QAccessible::Name);
        }
        return box;
    }
    return a->text(QAccessible::Name);
}

// The titled group box the field stands in, below the window; null when none.
const QGroupBox* BoxOf(const QWidget* iField, const QWidget* iWindow)
{
    for (const QWidget* w = iField->parentWidget(); w && w != iWindow; w = w->parentWidget())
        if (auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty())
            return box;
    return nullptr;
}

// The program's editors as it makes them: the login, the editors of the
// kinds of record, and the editors of invoices, campaigns, collections and
// addresses; each with fields and the names they are heard by.
struct TNamedEditor {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Open;
    QList<std::pair<const char*, const char*>> Heard;
};

QList<TNamedEditor> NamedEditors()
{
    const QHash<QString, QList<std::pair<const char*, const char*>>> heard{
        {"appointment",
         {{"EditCAPTIO", "Betreff"},
          {"EditTERSTRDate", "Start"},
          {"EditTERSTRTime", "Start Uhr"},
          {"EditTERENDTime", "Ende Uhr"},
          {"EditCOLORS", "Farbe"},
          {"EditNOTICE", "Notiz"},
          {"ListBoxUser", "Interne Teilnehmer"}}},
        {"to-do",
         {{"EditAUFTXT", "Text"},
          {"EditAUFTHE", "Thema"},
          {"EditERLTIM", "Uhr"},
          {"EditVORWAR", "Vorwarnung in Tagen"},
          {"EditNOTTXT", "Notiz"},
          {"ListBoxUser", "Aufgabe für"}}},
        {"contact",
         {{"EditERGTHE", "Thema"},
          {"EditKONDAT", "Erstellt am"},
          {"ButtonERGDATToday", "Heute"},
          {"EditERGINF", "Notiz"},
          {"GridAttribute", "Attribute"}}},
    };
    QList<TNamedEditor> editors;
    editors.append({"login",
                    [] { return std::unique_ptr<QWidget>(std::make_unique<TGlobal_IBLoginCrypt_Form>()); },
                    {{"EditUser", "Name"}, {"EditPass", "Passwort"}}});
    // The calculation is a worksheet: its sheet and formula line have no
    // label beside them.
    for (const KcTest::TRecordEditor& e : KcTest::RecordEditors())
        if (QLatin1String(e.Name) != QLatin1String("calculation"))
            editors.append({e.Name, e.Open, heard.value(QLatin1String(e.Name))});
    editors.append({"invoice",
                    [] {
                        return KcTest::LoadedEditor<TFK_InvoiceEdit_Form>(
                            [](auto& e) { return e.LoadFAKNUM(5, QStringLiteral("ANG"), false); });
                    },
                    {}});
    editors.append({"campaign",
                    [] { return KcTest::LoadedEditor<TMA_CampaignEdit_Form>([](auto& e) { return e.LoadKAMNUM(7); }); },
                    {{"EditKAMTXT", "Text"},
                     {"EditKAGTXT", "Gruppe"},
                     {"EditGSJAHR", "Geschäftsjahr"},
                     {"EditSYSUSR", "Verantwortlich"},
                     {"EditFILFOL", "Datei Verzeichnis"},
                     {"EditBEWERT", "Bewertung"},
                     {"DataPLN_MEDGES", "Gesamtkosten Plan"},
                     {"DataABW_POSCNT", "Positive Antworten Abweichung"},
                     {"EditPLN_PORADR", "Porto pro Adresse Plan"},
                     {"EditIST_WEIABS", "Weitere Kosten absolut Ist"},
                     {"EditIST_MEDGES", "Gesamtkosten Ist"},
                     {"EditNOTICE", "Notiz"}}});
    editors.append({"collection",
                    [] { return KcTest::LoadedEditor<TFL_FolderEdit_Form>([](auto& e) { return e.LoadFOLNUM(3); }); },
                    {}});
    editors.append({"address",
                    [] {
                        return KcTest::LoadedEditor<TAD_AddressEdit_Form>(
                            [](auto& e) { return e.LoadADRNUM(1, -1, false); });
                    },
                    {}});
    return editors;
}

} // namespace

class TestScreenReaders : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workingWindowsReadWhatTheyShow_data();
    void workingWindowsReadWhatTheyShow();
    void mailFoldersReadTheirNames();
    void functionCatalogueReadsTheFunctions();
    void choiceReadsItsTicks();
    void trafficLightsReadWhatTheyMean_data();
    void trafficLightsReadWhatTheyMean();
    void editorFieldsAreNamedByTheirLabels_data();
    void editorFieldsAreNamedByTheirLabels();
    void campaignFiguresNamedByRowAndBox();
    void rowListsTellTheCellMovedTo_data();
    void rowListsTellTheCellMovedTo();

private:
    // The working window of the key, opened in the shown main window.
    TForm* OpenWindow(const QString& key)
    {
        m_program->Host().Start()->show();
        TForm* window = m_program->Host().Open<TForm>(key);
        QCoreApplication::processEvents();
        return window;
    }

    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestScreenReaders::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
}

void TestScreenReaders::cleanup() { m_program.reset(); }

void TestScreenReaders::workingWindowsReadWhatTheyShow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("heard"); // among what is read
    QTest::addColumn<bool>("ticks");        // cells read as check boxes
    // The lists that show a tick column with a row of the tenant, and the
    // filter panels by a caption of their items.
    const QHash<QString, std::pair<QStringList, bool>> known{
        {"AD_AddressList", {{"Bezeichnung", "Filter"}, false}},
        {"PJ_ProjectList", {{"Umbau"}, false}},
        {"MA_CampaignList", {{"Messe"}, true}},
        {"IN_InternetList", {{"Startseite"}, false}},
        {"TD_ToDoList", {{"Erledigt"}, true}},
    };
    for (const TWorkingWindow& w : WorkingWindowTable()) {
        const auto expected = known.value(w.Key);
        QTest::addRow("%s", qPrintable(w.Key)) << w.Key << expected.first << expected.second;
    }
}

void TestScreenReaders::workingWindowsReadWhatTheyShow()
{
    QFETCH(QString, key);
    QFETCH(QStringList, heard);
    QFETCH(bool, ticks);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    const TReading reading = Read(window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    for (const QString& text : std::as_const(heard))
        QVERIFY2(reading.Texts.contains(text), qPrintable(text));
    if (ticks)
        QVERIFY(reading.Checks > 0);
}

// The mail window's folders read their names as the tree shows them, not
// the sort keys of the system folders ("System_1") nor the parent numbers.
void TestScreenReaders::mailFoldersReadTheirNames()
{
    KcTest::LocalMailStore mail;
    mail.Store->SaveMailDatabase();
    mail.Store->LoadMailDatabase();
    KcTest::BoxAnswerer boxes;
    m_program->Host().Start()->show();
    TForm* window = m_program->Host().Open<TForm>(QStringLiteral("EM_MailList"));
    QVERIFY(window);
    QCoreApplication::processEvents();
    const TReading reading = Read(window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    for (const char* folder : {"Eingang", "Ausgang", "Gesendet", "Entwürfe"})
        QVERIFY2(reading.Texts.contains(QString::fromUtf8(folder)), folder);
    for (const QString& text : reading.Texts)
        QVERIFY2(!text.startsWith(QLatin1String("System_")) && text != QLatin1String("-1"), qPrintable(text));
    // The window goes before its store.
    m_program.reset();
}

// The catalogue's groups and functions, not their numbers.
void TestScreenReaders::functionCatalogueReadsTheFunctions()
{
    // The spreadsheet's service module, as the program makes it at its start.
    std::unique_ptr<TGlobal_SpreadSheet_Form> module;
    if (!Global_SpreadSheet_Form) {
        module = std::make_unique<TGlobal_SpreadSheet_Form>();
        Global_SpreadSheet_Form = module.get();
    }
    Global_SpreadSheet_Form->InitFormula();
    TGlobal_SpreadSheetFormula_Form window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TReading reading = Read(&window);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    QVERIFY(reading.Texts.contains(QStringLiteral("Mathematik")));
    QVERIFY(reading.Texts.contains(QStringLiteral("DATE")));
    for (const QString& text : reading.Texts) {
        bool number = false;
        text.toInt(&number);
        QVERIFY2(!number, qPrintable(text));
    }
}

// The question of items that may be copies: each row's tick of whether
// the item is found elsewhere reads checked or not; the key of the row is
// not read.
void TestScreenReaders::choiceReadsItsTicks()
{
    TMemTable list;
    list.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
    list.AddField(QStringLiteral("NAME"), TFieldType::ftString, 100)->DisplayLabel = QStringLiteral("Name");
    list.AddField(QStringLiteral("FOUND"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Gefunden");
    list.AddField(QStringLiteral("ACTION"), TFieldType::ftString, 10)->DisplayLabel = QStringLiteral("Aktion");
    list.KeyFields = QStringList{QStringLiteral("SYNNUM")};
    list.Open();
    for (const auto& [key, name, found] : {std::tuple{"uid-7f3a", "Meier", "T"}, std::tuple{"uid-9c21", "Schulz", "F"}}) {
        list.Append();
        list.FieldByName(QStringLiteral("SYNNUM"))->SetAsString(QLatin1String(key));
        list.FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(name));
        list.FieldByName(QStringLiteral("FOUND"))->SetAsString(QLatin1String(found));
        list.FieldByName(QStringLiteral("ACTION"))->SetAsString(QStringLiteral("F"));
        list.Post();
    }
    list.First();
    TDataSource source(&list);
    TGlobal_SelectRange_Form form;
    form.LoadGrid(&source, QStringLiteral("SYNNUM"), QStringLiteral("NAME"), QString(), QStringLiteral("FOUND"),
                  QStringLiteral("ACTION"), QStringLiteral("ComboBox"),
                  {{QStringLiteral("T"), QStringLiteral("Übernehmen")},
                   {QStringLiteral("F"), QStringLiteral("Nicht übernehmen")}},
                  QString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const TReading reading = Read(&form);
    QVERIFY2(reading.Faults.isEmpty(), qPrintable(reading.Faults.join(QLatin1Char('\n'))));
    QCOMPARE(reading.Checks, 2);
    QVERIFY(reading.Texts.contains(QStringLiteral("Nicht übernehmen")));
    QVERIFY(!reading.Texts.contains(QStringLiteral("uid-7f3a")));
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(form.Grid1View)->tableInterface();
    QCOMPARE(t->columnCount(), 3);
    QVERIFY(t->cellAt(0, 1)->state().checked);
    QVERIFY(!t->cellAt(1, 1)->state().checked);
}

void TestScreenReaders::trafficLightsReadWhatTheyMean_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("heard"); // among the lights
    // To-do 24 is due today, 26 done; the campaign has no figures yet.
    const QString due = QString::fromUtf8("Fällig oder überfällig (rot)");
    QTest::newRow("to-do list") << "TD_ToDoList" << QStringList{due, QString::fromUtf8("Im Plan (grün)")};
    QTest::newRow("calendar's to-dos") << "CL_DateList" << QStringList{due};
    QTest::newRow("campaign list") << "MA_CampaignList" << QStringList{"Wie geplant (gelb)"};
    QTest::newRow("campaign tree") << "MA_CampaignTree" << QStringList{"Wie geplant (gelb)"};
}

// The light's circle stands for what it means; a reader hears that, in
// German, and never the sign behind the circle.
void TestScreenReaders::trafficLightsReadWhatTheyMean()
{
    QFETCH(QString, key);
    QFETCH(QStringList, heard);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    QStringList lights;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        lights << LightTexts(view);
    for (const QString& text : std::as_const(heard))
        QVERIFY2(lights.contains(text), qPrintable(lights.join(QLatin1String(" | "))));
    for (const QString& text : std::as_const(lights))
        QVERIFY2(!QStringList({"+", "-", "*", "?"}).contains(text), qPrintable(lights.join(QLatin1String(" | "))));
}

void TestScreenReaders::editorFieldsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("editor");
    for (const TNamedEditor& e : NamedEditors())
        QTest::newRow(e.Name) << QString::fromLatin1(e.Name);
}

// Every field of an editor is heard by a name: the label beside it, the
// caption of the tab page it fills, or its row and column in a table of
// fields; never by nothing, nor by the title of a box of several fields
// alone.
void TestScreenReaders::editorFieldsAreNamedByTheirLabels()
{
    QFETCH(QString, editor);
    KcTest::BoxAnswerer boxes;
    TNamedEditor named;
    for (const TNamedEditor& e : NamedEditors())
        if (editor == QLatin1String(e.Name))
            named = e;
    std::unique_ptr<QWidget> window = named.Open();
    QVERIFY2(window, "the editor did not load its record");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList faults;
    const QList<QWidget*> fields = InputFields(window.get());
    QVERIFY(!fields.isEmpty());
    for (QWidget* field : fields) {
        const QString name = HeardName(field);
        const QString what = QStringLiteral("%1 (%2)").arg(field->objectName(), field->metaObject()->className());
        if (name.isEmpty()) {
            faults << what + QStringLiteral(": no name");
            continue;
        }
        const QGroupBox* box = BoxOf(field, window.get());
        if (box && name == box->title() && InputFields(window.get(), const_cast<QGroupBox*>(box)).size() > 1)
            faults << what + QStringLiteral(": only its box's title \"%1\"").arg(name);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (const auto& [objectName, name] : named.Heard) {
        auto* field = window->findChild<QWidget*>(QLatin1String(objectName));
        QVERIFY2(field, objectName);
        QCOMPARE(HeardName(field), QString::fromUtf8(name));
    }
}

// "Kosten" holds two tables of figures, "Plan" and "Ist", with the same
// rows: each figure is heard by its row's label first and its box's title
// last, so that the same row of the two boxes is told apart.
void TestScreenReaders::campaignFiguresNamedByRowAndBox()
{
    KcTest::BoxAnswerer boxes;
    std::unique_ptr<QWidget> window =
        KcTest::LoadedEditor<TMA_CampaignEdit_Form>([](auto& e) { return e.LoadKAMNUM(7); });
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    int figures = 0;
    for (const char* block : {"GroupPLN", "GroupIST"}) {
        auto* box = window->findChild<QGroupBox*>(QLatin1String(block));
        QVERIFY(box);
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        QVERIFY(grid);
        for (QWidget* field : InputFields(window.get(), box)) {
            auto* edit = qobject_cast<QLineEdit*>(field);
            if (!edit)
                continue;
            // The row's label: the grid's first column in the figure's row.
            QWidget* cell = edit;
            while (cell->parentWidget() != box)
                cell = cell->parentWidget();
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows, &columns);
            QLayoutItem* first = grid->itemAtPosition(row, 0);
            auto* label = first ? qobject_cast<QLabel*>(first->widget()) : nullptr;
            QVERIFY2(label, qPrintable(edit->objectName()));
            const QString name = HeardName(edit);
            QVERIFY2(name.startsWith(label->text() + QLatin1Char(' ')) && name.endsWith(QLatin1Char(' ') + box->title()),
                     qPrintable(QStringLiteral("%1: \"%2\"").arg(edit->objectName(), name)));
            ++figures;
        }
    }
    QVERIFY(figures > 0);
}

void TestScreenReaders::rowListsTellTheCellMovedTo_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("addresses") << "AD_AddressList";
    QTest::newRow("projects") << "PJ_ProjectList";
    QTest::newRow("campaigns") << "MA_CampaignList";
}

// The lists that select whole rows: Right and Left move the reader along
// the row's cells (past the columns that stay fixed), each heard by its
// text, and no other cell with it.
void TestScreenReaders::rowListsTellTheCellMovedTo()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    TForm* window = OpenWindow(key);
    QVERIFY2(window, "the window did not open");
    // The list: the grid of the most columns shown (the filter panel's has two).
    TGridTableView* list = nullptr;
    int most = 0;
    for (TGridTableView* grid : window->findChildren<TGridTableView*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
        if (grid->isVisibleTo(window) && a->tableInterface()->columnCount() > most) {
            most = a->tableInterface()->columnCount();
            list = grid;
        }
    }
    QVERIFY(list && most >= 3);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    list->setFocus();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    QVERIFY(table->tableInterface()->rowCount() > 0);
    QTest::keyClick(list, Qt::Key_Home);
    QAccessibleInterface* first = table->focusChild();
    QVERIFY(first);
    QCOMPARE(first->tableCellInterface()->columnIndex(), 0);
    for (int column = 1; column < std::min(most, 5); ++column) {
        QTest::keyClick(list, Qt::Key_Right);
        QAccessibleInterface* focused = table->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->tableCellInterface()->columnIndex(), column);
        QCOMPARE(KcTest::HeardFocus(list), QStringList{focused->text(QAccessible::Name)});
    }
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(table->focusChild()->tableCellInterface()->columnIndex(), std::min(most, 5) - 2);
    QCOMPARE(KcTest::HeardFocus(list), QStringList{table->focusChild()->text(QAccessible::Name)});
}

KC_TEST_MAIN(TestScreenReaders)
#include "tst_screenreaders.moc"

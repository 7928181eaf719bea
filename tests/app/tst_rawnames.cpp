// No column name where the user reads a caption: the main window's header
// names every working window (not the program), the view options
// ("Ansicht anpassen") and the record viewer ("Datensatz zeigen") of every
// grid and tree of every working window, of the grids inside the editors,
// of every dialog that "Extras" of a working window opens and of every
// choice dialog that a "..." of an editor opens, name each column in German;
// so do "Suchen in" of the find dialog of every working window and the
// message that refuses a value typed into a cell of any of those grids.
// A caption that is an upper-case column name of the view's dataset (its
// field's name) is a fault: the user never sees "STELLE" where the field is
// "Stellenbez.". Nor does a column show a code where its text belongs
// ("REC" for "Rechnung", "REC_OFF" for "Offen", "T" for "ja").
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/address/AD_AddressEdit.h"
#include "archive/collections/FL_FolderEdit.h"
#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "data/users/Global_UserEdit.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/edit/Global_Select.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Tenant 1: the addresses, a campaign and a collection the editors open,
// invoice 4, and a row in each code table that a "..." chooses from.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, STELLE) values (1, 1, -1, 'Hans', 'Meier', 'Leiter')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
    "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 3, 'Angebote', 'T')",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) "
    "values (1, 4, 'REC', 'VER', 'REC_OFF', current_date, 1, -1)",
    "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
    "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 5, 'Handel')",
    "insert into T_ST00012 (MANDAT, WERART, WEATXT) values (1, 6, 'Anzeige')",
    "insert into T_ST00013 (MANDAT, PERIOD, PERTXT) values (1, 8, 'Frühjahr')",
    "insert into T_ST00014 (MANDAT, WERWEG, WEWTXT) values (1, 9, 'Post')",
    "insert into T_ST00050 (MANDAT, KAMGRP, KAGTXT) values (1, 11, 'Messen')",
    "insert into T_ST00300 (MANDAT, PRJGRP, PJGTXT) values (1, 12, 'Bau')",
    "insert into T_ST00700 (MANDAT, FOLGRP, FLGTXT) values (1, 13, 'Vertrieb')",
    // A contact about project 1 (its "Kontakte" and its "Historie"), a web
    // page and a product for the Extras of their lists, and a mail account
    // of SYSDBA's.
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 26, 'PRJ', 1, 1, '2026-03-02')",
    "insert into T_IN00001 (MANDAT, INTNUM, INTTXT) values (1, 2, 'Startseite')",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT) values (1, 5, 'Schraube')",
    "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, ISDEFA, CAPTIO, SAVPAS, NEDPAS, SENTYP, POPTLS, IMATLS, IMASEN, "
    "SMTTLS) values (1, 'SYSDBA', 'T', 'T', 'Büro', 'F', 'T', 'IMAP', 'Implicit', 'Implicit', 'Copy', 'Require')",
    // An operation of project 1 with an activity of SYSDBA's, who works on
    // the project: the bookings of the time recording.
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 70, 1, 1, 'Planung', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR) "
    "values (1, 71, 1, 2, 'Entwurf', 70, 2, 'SYSDBA')",
    "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'SYSDBA')",
};

// Codes the database keeps where the user reads a text: the type, kind and
// status of offers and invoices, the kind of a document, the state of a
// project, the TLS modes and the "Nach senden" of a mail account.
bool IsCodeValue(const QString& iText)
{
    static const QStringList codes = {"ANG", "REC", "VER", "EIN", "REC_OFF", "REC_BEZ", "ANG_OFF", "ANG_ABG",
                                      "ANG_GEA", "ANG_ANG", "ANG_GEL", "ANG_BER", "FIL", "LNK", "WEB", "INF",
                                      "PLN", "RUN", "FIN", "STO", "Implicit", "Explicit", "Require", "Copy",
                                      "Move"};
    return codes.contains(iText);
}

// What a yes/no column holds in the database ('T', 'F'), where the user reads
// "ja" or "nein".
bool IsYesNoCode(const QString& iText) { return iText == QLatin1String("T") || iText == QLatin1String("F"); }

// The lists with Extras that the rows above leave empty (mails, the plans):
// their Extras are walked without a row.
bool ListsNoRow(const QString& iKey)
{
    static const QStringList keys = {"EM_MailList", "FI_TurnoverList", "FI_PayList", "FI_CostTree"};
    return keys.contains(iKey);
}

// Whether a caption is the bare name of the column's field or of another
// field of its dataset, in upper case as the database names them.
bool IsColumnName(const QString& iCaption, const QString& iFieldName, const TDataSet* iDataSet)
{
    if (iCaption.isEmpty() || iCaption != iCaption.toUpper())
        return false;
    if (iCaption.compare(iFieldName, Qt::CaseInsensitive) == 0)
        return true;
    if (iDataSet)
        for (const TField* f : iDataSet->Fields())
            if (iCaption.compare(f->FieldName, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The captions of a dialog's list of columns that are column names, as
// "caption" each; the list's column Caption and Index (the view's column).
QStringList RawCaptions(TMemTable* iRows, const TGridColumnsHost* iColumns)
{
    QStringList raw;
    const TDataSet* ds = iColumns->ColumnDataSet();
    for (iRows->First(); !iRows->Eof(); iRows->Next()) {
        const QString caption = iRows->FieldByName(QStringLiteral("Caption"))->AsString();
        const TGridColumn* c = iColumns->Column(iRows->FieldByName(QStringLiteral("Index"))->AsInteger());
        if (IsColumnName(caption, c ? c->FieldName : QString(), ds))
            raw << caption;
    }
    return raw;
}

// The grids and trees of a window: its grid views (not the charts, which
// have their own dialog) and tree lists, with a name to tell them by.
struct TView {
    QString Name;
    TCustomGridView* Grid = nullptr;
    TTreeList* Tree = nullptr;
};

QList<TView> ViewsOf(QWidget* iWindow)
{
    QList<TView> views;
    for (QWidget* w : iWindow->findChildren<QWidget*>()) {
        if (auto* tree = qobject_cast<TTreeList*>(w))
            views.append({w->objectName(), nullptr, tree});
        else if (auto* grid = dynamic_cast<TCustomGridView*>(w); grid && grid->ViewKind() != TGridViewKind::Chart)
            views.append({w->objectName(), grid, nullptr});
    }
    return views;
}

// What the view options and the record viewer list of a view that are
// column names: "<dialog> <view>: <captions>" each.
QStringList RawCaptionsOfView(const TView& iView, QWidget* iParent)
{
    QStringList faults;
    const TGridColumnsHost* columns = iView.Grid ? static_cast<TGridColumnsHost*>(iView.Grid) : iView.Tree;
    const auto look = [&](auto& dialog, const char* iDialog) {
        if (iView.Grid)
            dialog.LoadGridView(iView.Grid);
        else
            dialog.LoadTreeList(iView.Tree);
        if (const QStringList raw = RawCaptions(dialog.dxMemData, columns); !raw.isEmpty())
            faults << QStringLiteral("%1 %2: %3").arg(QLatin1String(iDialog), iView.Name, raw.join(QStringLiteral(", ")));
    };
    TGlobal_EditFields_Form fields(iParent);
    look(fields, "Ansicht anpassen");
    // The viewer lists hidden columns too, as it opens; the values of the
    // focused record are texts, not codes.
    TGlobal_EditRecord_Form record(iParent);
    look(record, "Datensatz zeigen");
    for (int row = 0; row < record.dxMemData->RecordCount(); ++row) {
        const auto cell = [&record, row](const char* iField) {
            return record.dxMemData->RowValue(row, record.dxMemData->FieldByName(QLatin1String(iField))->Index())
                .toString();
        };
        if (const QString value = cell("Value"); IsCodeValue(value) || IsYesNoCode(value))
            faults << QStringLiteral("Datensatz zeigen %1: %2: %3").arg(iView.Name, cell("Caption"), value);
    }
    // What each column shows of the view's rows, shown or not (the columns
    // only the window uses aside).
    for (const TGridColumn* c : columns->Columns()) {
        const TField* field = c->Field();
        if (!field || c->ShownCaption().contains(QLatin1String("(invisible)")))
            continue;
        const TDataSet* ds = field->DataSet();
        if (!ds->Active())
            continue;
        for (int row = 0; row < qMin(ds->RecordCount(), 50); ++row)
            if (const QString text = c->ReadableText(ds->RowValue(row, field->Index()));
                IsCodeValue(text) || IsYesNoCode(text)) {
                faults << QStringLiteral("%1: %2 shows the code %3").arg(iView.Name, c->ShownCaption(), text);
                break;
            }
    }
    return faults;
}

// Looks at every dialog that opens while it lives (a menu is closed);
// message boxes are the BoxAnswerer's.
class TModalWatcher : public QObject {
public:
    TModalWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !qobject_cast<QMessageBox*>(dialog) && dialog->isVisible())
                Look(dialog);
        });
        m_timer.start(10);
    }

protected:
    // The dialog shown; it must end it.
    virtual void Look(QDialog* iDialog) = 0;

private:
    QTimer m_timer;
};

// Ends every dialog that opens while it lives (Escape, else it is rejected),
// after taking note of the column heads of a choice dialog that are column
// names and of what the dialog's grids show.
class TChoiceLooker : public TModalWatcher {
public:
    explicit TChoiceLooker(const QString& iRoad) : m_road(iRoad) {}
    int Choices = 0;
    // The dialogs looked at, by their object names.
    QStringList Dialogs;
    QStringList Faults;

private:
    void Look(QDialog* dialog) override
    {
        if (m_seen.contains(dialog)) {
            // Escape did not end it.
            dialog->reject();
            return;
        }
        m_seen << dialog;
        Dialogs << dialog->objectName();
        if (auto* select = qobject_cast<TGlobal_Select_Form*>(dialog)) {
            ++Choices;
            for (const TGridColumn* c : select->Grid1View->Columns())
                if (c->Visible && IsColumnName(c->ShownCaption(), c->FieldName, select->Grid1View->ColumnDataSet()))
                    Faults << QStringLiteral("%1: %2").arg(m_road, c->ShownCaption());
        }
        // The view options and the record viewer of the dialog's grids (a
        // choice of addresses lists more columns than it shows).
        for (const TView& view : ViewsOf(dialog))
            for (const QString& fault : RawCaptionsOfView(view, dialog))
                Faults << QStringLiteral("%1: %2").arg(m_road, fault);
        QTest::keyClick(dialog, Qt::Key_Escape);
    }

    QString m_road;
    QList<QPointer<QDialog>> m_seen;
};

// The editors whose "..." buttons choose: those of every kind of record,
// the campaign and collection editors and the invoice editor.
struct TEditor {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Open;
};

QList<TEditor> Editors()
{
    QList<TEditor> editors;
    for (const KcTest::TRecordEditor& e : KcTest::RecordEditors())
        editors.append({e.Name, e.Open});
    editors.append({"invoice", [] {
                        return KcTest::LoadedEditor<TFK_InvoiceEdit_Form>(
                            [](auto& e) { return e.LoadFAKNUM(4, QStringLiteral("REC"), false); });
                    }});
    editors.append({"campaign", [] {
                        return KcTest::LoadedEditor<TMA_CampaignEdit_Form>([](auto& e) { return e.LoadKAMNUM(7); });
                    }});
    editors.append({"collection", [] {
                        return KcTest::LoadedEditor<TFL_FolderEdit_Form>([](auto& e) { return e.LoadFOLNUM(3); });
                    }});
    editors.append({"address", [] {
                        return KcTest::LoadedEditor<TAD_AddressEdit_Form>(
                            [](auto& e) { return e.LoadADRNUM(1, -1, false); });
                    }});
    // SYSDBA's own settings in the single-user mode, with his mail accounts.
    editors.append({"user", [] {
                        MainConnector.Embedded = true;
                        UserRIGEMA = true;
                        UserTable = DB_Interbase_Form->T_UR00001;
                        MailAccountTable = DB_Interbase_Form->T_UR00004;
                        auto editor = std::make_unique<TGlobal_UserEdit_Form>();
                        editor->AddOrModifyUser(QStringLiteral("SYSDBA"));
                        return std::unique_ptr<QWidget>(std::move(editor));
                    }});
    return editors;
}

// The editor of the name (one of Editors()) with its record, shown; null
// when it did not load it.
std::unique_ptr<QWidget> ShownEditor(const QString& iName)
{
    for (const TEditor& e : Editors())
        if (iName == QLatin1String(e.Name)) {
            std::unique_ptr<QWidget> window = e.Open();
            if (window) {
                window->show();
                if (!QTest::qWaitForWindowExposed(window.get()))
                    return nullptr;
            }
            return window;
        }
    return nullptr;
}

// The name a refusal of a typed value gives the field: what stands between
// the quotes behind "für das Feld"; empty for another message.
QString RefusedFieldName(const QString& iMessage)
{
    static const QString before = QStringLiteral("für das Feld '");
    const qsizetype from = iMessage.indexOf(before);
    if (from < 0)
        return {};
    const qsizetype start = from + before.size();
    const qsizetype end = iMessage.indexOf(QLatin1Char('\''), start);
    return end < 0 ? QString() : iMessage.mid(start, end - start);
}

// "abc" typed into the first editable cell of every column of a number or a
// date of the window's table views and trees: the message that refuses it
// names the field as a caption, never by the column's name. Nothing is
// stored (the value is refused; the record's edit is cancelled). The cells
// tried are counted in *oTried.
QStringList RefusalFaults(QWidget* iWindow, int* oTried)
{
    QStringList faults;
    for (const TView& view : ViewsOf(iWindow)) {
        auto* items = view.Tree ? static_cast<QAbstractItemView*>(view.Tree) : dynamic_cast<QTableView*>(view.Grid);
        const TGridColumnsHost* columns = view.Grid ? static_cast<TGridColumnsHost*>(view.Grid) : view.Tree;
        QAbstractItemModel* model = items ? items->model() : nullptr;
        if (!model)
            continue;
        for (const TGridColumn* c : columns->Columns()) {
            TField* field = c->Field();
            if (!field || field->FieldKind != TFieldKind::fkData
                || !(IsNumericFieldType(field->DataType) || field->DataType == TFieldType::ftDate
                     || field->DataType == TFieldType::ftDateTime || field->DataType == TFieldType::ftTime))
                continue;
            for (int row = 0; row < qMin(model->rowCount(), 20); ++row) {
                const QModelIndex cell = model->index(row, c->Index());
                if (!(cell.flags() & Qt::ItemIsEditable))
                    continue;
                QStringList messages;
                {
                    KcTest::BoxAnswerer boxes;
                    RunGuarded([&] { model->setData(cell, QStringLiteral("abc"), Qt::EditRole); });
                    messages = boxes.Texts;
                }
                if (TDataSet* ds = field->DataSet(); ds->Editing())
                    ds->Cancel();
                ++*oTried;
                for (const QString& message : std::as_const(messages))
                    if (const QString name = RefusedFieldName(message);
                        !name.isEmpty() && IsColumnName(name, field->FieldName, field->DataSet()))
                        faults << QStringLiteral("%1: %2").arg(view.Name, message);
                break;
            }
        }
    }
    return faults;
}

// Ends the dialogs that open while it lives (a menu is closed), after taking
// note of what "Suchen in" of a find dialog offers: a field offered by its
// own name is a fault.
class TFindLooker : public TModalWatcher {
public:
    int Dialogs = 0;
    QStringList Offered;
    QStringList Faults;

private:
    void Look(QDialog* dialog) override
    {
        if (auto* find = qobject_cast<TGlobal_Find_Form*>(dialog)) {
            ++Dialogs;
            TMemTable* rows = find->dxMemData;
            for (int row = 0; row < rows->RecordCount(); ++row) {
                const QString field = rows->RowValue(row, rows->FieldByName(QStringLiteral("Field"))->Index()).toString();
                const QString caption =
                    rows->RowValue(row, rows->FieldByName(QStringLiteral("Caption"))->Index()).toString();
                Offered << caption;
                if (caption == caption.toUpper() && caption.compare(field, Qt::CaseInsensitive) == 0)
                    Faults << caption;
            }
            // What the list shows is what the rows say.
            for (int i = 0; i < find->ComboFindIn->count(); ++i)
                if (!Offered.contains(find->ComboFindIn->itemText(i)))
                    Faults << find->ComboFindIn->itemText(i);
        }
        dialog->reject();
    }
};

// What the views of a window and their dialogs show, as faults.
QStringList RawCaptionsOfWindow(QWidget* iWindow)
{
    QStringList faults;
    for (const TView& view : ViewsOf(iWindow))
        faults << RawCaptionsOfView(view, iWindow);
    return faults;
}

// Whether a grid of the window shows rows.
bool ShowsRows(QWidget* iWindow)
{
    for (const TView& view : ViewsOf(iWindow))
        if (view.Grid && view.Grid->ColumnDataSet() && view.Grid->ColumnDataSet()->Active()
            && view.Grid->ColumnDataSet()->RecordCount() > 0)
            return true;
    return false;
}

} // namespace

class TestRawNames : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void viewOptionsNameEveryColumn_data();
    void viewOptionsNameEveryColumn();
    void choicesHeadTheirColumns_data();
    void choicesHeadTheirColumns();
    void editorGridsNameEveryColumn_data();
    void editorGridsNameEveryColumn();
    void extrasDialogsNameEveryColumn_data();
    void extrasDialogsNameEveryColumn();
    void findDialogsNameTheirFields_data();
    void findDialogsNameTheirFields();
    void refusedValuesNameTheirFields_data();
    void refusedValuesNameTheirFields();
    void editorRefusalsNameTheirFields_data();
    void editorRefusalsNameTheirFields();

private:
    std::unique_ptr<KcTest::ProgramWindows> m_program;
};

void TestRawNames::init()
{
    TestBase::init();
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
}

void TestRawNames::cleanup() { m_program.reset(); }

void TestRawNames::viewOptionsNameEveryColumn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    for (const TWorkingWindow& w : WorkingWindowTable())
        QTest::addRow("%s", qPrintable(w.Key)) << w.Key << w.Caption;
}

// As the window opens (a list that reads itself at once has read itself:
// only the columns shown are read, the others have no field yet).
void TestRawNames::viewOptionsNameEveryColumn()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    KcTest::BoxAnswerer boxes;
    TForm* window = m_program->Host().Open<TForm>(key);
    QVERIFY2(window, "the window did not open");
    QCoreApplication::processEvents();
    // The main window's header names the window, whatever its size.
    QCOMPARE(m_program->Host().Start()->LabelHeader->text(), caption);
    const QList<TView> views = ViewsOf(window);
    QStringList faults;
    for (const TView& view : views)
        faults << RawCaptionsOfView(view, window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestRawNames::choicesHeadTheirColumns_data()
{
    QTest::addColumn<QString>("editor");
    for (const TEditor& e : Editors())
        QTest::addRow("%s editor", e.Name) << QString::fromLatin1(e.Name);
}

// Every "..." of the editor, on every page (dialogs that are no choice are
// closed unlooked at).
void TestRawNames::choicesHeadTheirColumns()
{
    QFETCH(QString, editor);
    KcTest::BoxAnswerer boxes;
    const std::unique_ptr<QWidget> window = ShownEditor(editor);
    QVERIFY2(window, "the editor did not load its record");
    int choices = 0;
    QStringList faults;
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (button->text() != QLatin1String("...") || button->isHidden() || !button->isEnabled())
            continue;
        TChoiceLooker looker(button->objectName());
        button->click();
        QCoreApplication::processEvents();
        choices += looker.Choices;
        faults << looker.Faults;
    }
    window->close();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    qInfo("%d choices", choices);
}

void TestRawNames::editorGridsNameEveryColumn_data() { choicesHeadTheirColumns_data(); }

// The grids inside an editor (the items of an offer, the mail accounts of a
// user), as the editor opens.
void TestRawNames::editorGridsNameEveryColumn()
{
    QFETCH(QString, editor);
    KcTest::BoxAnswerer boxes;
    const std::unique_ptr<QWidget> window = ShownEditor(editor);
    QVERIFY2(window, "the editor did not load its record");
    const QStringList faults = RawCaptionsOfWindow(window.get());
    qInfo("%d grids", int(ViewsOf(window.get()).size()));
    window->close();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestRawNames::extrasDialogsNameEveryColumn_data()
{
    QTest::addColumn<QString>("key");
    for (const TWorkingWindow& w : WorkingWindowTable())
        QTest::addRow("%s", qPrintable(w.Key)) << w.Key;
}

// Every entry of the window's "Extras" on its first row: the dialogs it
// opens (a window opened beside is looked at as it shows).
void TestRawNames::extrasDialogsNameEveryColumn()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    KcTest::UrlCatcher urls;
    m_program->Host().Start()->show();
    TForm* window = m_program->Host().Open<TForm>(key);
    QVERIFY2(window, "the window did not open");
    auto* extras = window->findChild<QMenu*>(QStringLiteral("PopupExtras"));
    if (!extras) {
        qInfo("no Extras");
        return;
    }
    if (!ListsNoRow(key))
        QTRY_VERIFY2(ShowsRows(window), "the list shows no row");
    emit extras->aboutToShow();
    QStringList dialogs;
    QStringList faults;
    for (QAction* action : extras->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || action->menu())
            continue;
        const QWidgetList before = QApplication::topLevelWidgets();
        TChoiceLooker looker(action->text());
        action->trigger();
        QCoreApplication::processEvents();
        dialogs << looker.Dialogs;
        faults << looker.Faults;
        // A window that stays open beside the list.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !w->inherits("QMenu") && !qobject_cast<QMessageBox*>(w)) {
                dialogs << w->objectName();
                for (const QString& fault : RawCaptionsOfWindow(w))
                    faults << QStringLiteral("%1: %2").arg(action->text(), fault);
                w->close();
            }
    }
    qInfo("%s", qPrintable(dialogs.join(QStringLiteral(", "))));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestRawNames::findDialogsNameTheirFields_data() { extrasDialogsNameEveryColumn_data(); }

// "Suchen" of the window's function panel, as the window opens: every field
// that "Suchen in" offers is named by a caption.
void TestRawNames::findDialogsNameTheirFields()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    m_program->Host().Start()->show();
    TForm* window = m_program->Host().Open<TForm>(key);
    QVERIFY2(window, "the window did not open");
    QCoreApplication::processEvents();
    TtrFunctionPanel* panel = nullptr;
    for (TtrFunctionPanel* p : window->findChildren<TtrFunctionPanel*>())
        if (p->Html().contains(QLatin1String("href=\"Find\"")))
            panel = p;
    if (!panel) {
        qInfo("no Suchen");
        return;
    }
    TFindLooker looker;
    emit panel->AnchorClick(QStringLiteral("Find"));
    QCoreApplication::processEvents();
    qInfo("%d find dialogs; Suchen in: %s", looker.Dialogs, qPrintable(looker.Offered.join(QStringLiteral(", "))));
    QVERIFY2(looker.Faults.isEmpty(), qPrintable(looker.Faults.join(QStringLiteral(", "))));
}

void TestRawNames::refusedValuesNameTheirFields_data() { extrasDialogsNameEveryColumn_data(); }

// A value refused in a cell of the window's grids, as the window opens.
void TestRawNames::refusedValuesNameTheirFields()
{
    QFETCH(QString, key);
    KcTest::BoxAnswerer boxes;
    TForm* window = m_program->Host().Open<TForm>(key);
    QVERIFY2(window, "the window did not open");
    QCoreApplication::processEvents();
    int tried = 0;
    const QStringList faults = RefusalFaults(window, &tried);
    qInfo("%d cells", tried);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestRawNames::editorRefusalsNameTheirFields_data() { choicesHeadTheirColumns_data(); }

// A value refused in a cell of the grids inside an editor.
void TestRawNames::editorRefusalsNameTheirFields()
{
    QFETCH(QString, editor);
    KcTest::BoxAnswerer boxes;
    const std::unique_ptr<QWidget> window = ShownEditor(editor);
    QVERIFY2(window, "the editor did not load its record");
    int tried = 0;
    const QStringList faults = RefusalFaults(window.get(), &tried);
    qInfo("%d cells", tried);
    window->close();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

KC_TEST_MAIN(TestRawNames)
#include "tst_rawnames.moc"

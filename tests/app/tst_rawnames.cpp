// No column name where the user reads a caption: the main window's header
// names every working window (not the program), the view options
// ("Ansicht anpassen") and the record viewer ("Datensatz zeigen") of every
// grid and tree of every working window, and every choice dialog that a
// "..." of an editor opens, name each column in German. A caption that is
// an upper-case column name of the view's dataset (its field's name) is a
// fault: the user never sees "STELLE" where the field is "Stellenbez.".
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "archive/collections/FL_FolderEdit.h"
#include "core/app/WorkingWindows.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Select.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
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
};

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
    // The viewer lists hidden columns too, as it opens.
    TGlobal_EditRecord_Form record(iParent);
    look(record, "Datensatz zeigen");
    return faults;
}

// Ends every dialog that opens while it lives (Escape; a menu is closed),
// after taking note of the column heads of a choice dialog that are column
// names. Message boxes are the BoxAnswerer's.
class TChoiceLooker : public QObject {
public:
    explicit TChoiceLooker(const QString& iRoad) : m_road(iRoad)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(10);
    }
    int Choices = 0;
    QStringList Faults;

private:
    void Look()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog) || !dialog->isVisible() || m_seen.contains(dialog))
            return;
        m_seen << dialog;
        if (auto* select = qobject_cast<TGlobal_Select_Form*>(dialog)) {
            ++Choices;
            for (const TGridColumn* c : select->Grid1View->Columns())
                if (c->Visible && IsColumnName(c->ShownCaption(), c->FieldName, select->Grid1View->ColumnDataSet()))
                    Faults << QStringLiteral("%1: %2").arg(m_road, c->ShownCaption());
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    }

    QString m_road;
    QList<QPointer<QDialog>> m_seen;
    QTimer m_timer;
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
    return editors;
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
    for (const TEditor& e : Editors()) {
        if (editor != QLatin1String(e.Name))
            continue;
        KcTest::BoxAnswerer boxes;
        const std::unique_ptr<QWidget> window = e.Open();
        QVERIFY2(window, "the editor did not load its record");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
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
        return;
    }
    QFAIL("no such editor");
}

KC_TEST_MAIN(TestRawNames)
#include "tst_rawnames.moc"

// Printing: the pages of a link carry the page header and the numbered
// footer, grids print their rows as shown (group rows, expanded nodes), every
// kind of link writes a PDF, the shared page layout goes into a link's page
// and back, the print dialog's choices reach the next print while the
// dialogs' own prints and the print on the standard page leave the shared
// layout alone, the preview opens large enough to read a page, and the
// service is registered.
#include "support/PaintRecorder.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/navigation/Global_Navigation.h"
#include "core/app/ServiceModules.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "core/services/Services.h"
#include "core/services/ViewToolsService.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/orgchart/DBOrgChart.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "toolkit/ToolkitRegistration.h"
#include "platform/grid/TreeList.h"

#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using KcTest::TextRecorder;

// Renders every page of a link (A4 landscape at 300 dpi); the page count.
int Render(TReportLink* link, TextRecorder& device)
{
    QPainter painter(&device);
    const QRect paper = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(300);
    return Global_Print_Form->ComponentPrinter->RenderPages(link, &painter, paper, 300, [] {});
}

QList<KcTest::Person> ManyPeople(int count)
{
    QList<KcTest::Person> people;
    const QList<KcTest::Person> base = KcTest::People();
    for (int i = 0; i < count; ++i) {
        KcTest::Person p = base[i % base.size()];
        p.Id = i + 1;
        p.Name += QString::number(i + 1);
        p.Parent = -1;
        people << p;
    }
    return people;
}

// Answers the print preview that opens next: runs the step with it, then
// closes it without printing.
void AnswerPreview(const std::function<void(QPrintPreviewDialog*)>& step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerPreview(step);
            return;
        }
        step(dialog);
        dialog->reject();
    });
}

// A grid view over the people with every column.
struct PeopleGrid {
    decltype(KcTest::PeopleTable()) People = KcTest::PeopleTable();
    TDataSource Source{People.get()};
    TGridTableView View;
    PeopleGrid()
    {
        View.SetDataSource(&Source);
        View.CreateAllColumns();
    }
};

} // namespace

class TestPrint : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesCarryHeaderAndNumberedFooter();
    void treeListsPrintTheExpandedNodes();
    void cellsPrintAsTheGridShowsThem();
    void longTextsWrapInColumnsThatFitThePage();
    void everyKindOfLinkWritesAPdf_data();
    void everyKindOfLinkWritesAPdf();
    void sharedLayoutGoesIntoThePageAndBack();
    void printDialogChoicesReachTheNextPrint();
    void standardPagePrintLeavesTheSharedLayout();
    void serviceIsRegistered();
    void openDialogPrintsItsTree();
    void lowerWindowPrintsUnderTheSharedHeader();
    void sheetPrintsRowsWithoutHeaders();
    void previewOpensLargeEnoughToRead();
};

void TestPrint::init()
{
    TestBase::init();
    Global_Print_Form = new TGlobal_Print_Form();
}

void TestPrint::cleanup() { delete Global_Print_Form; }

void TestPrint::pagesCarryHeaderAndNumberedFooter()
{
    auto people = KcTest::PeopleTable(ManyPeople(200));
    TDataSource source(people.get());
    TGridTableView view;
    view.SetDataSource(&source);
    view.CreateAllColumns();
    SetStandardPrintLayout("Adressen");
    TReportLink* link = Global_Print_Form->cpGrid;
    link->SetComponent(&view);
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    link->PrinterPage.LeftTitle = {CurrentPrintLayout.Header};

    TextRecorder device;
    const int pages = Render(link, device);
    QVERIFY(pages > 1);
    QCOMPARE(device.Count("Adressen"), pages);
    QCOMPARE(device.Count("Name"), pages);
    QVERIFY(device.Contains("Seite 1 von " + QString::number(pages)));
    QVERIFY(device.Contains(QString("Seite %1 von %1").arg(pages)));
    QVERIFY(device.Contains("Meier1"));
    QVERIFY(device.Contains("Busch198"));

    // Grouped, the group rows print and the collapsed records do not.
    view.SetGroupIndex(view.ColumnByFieldName("CITY"), 0);
    view.ViewModel()->SetExpanded(0, true);
    TextRecorder grouped;
    QCOMPARE(Render(link, grouped), 1);
    QVERIFY(grouped.Contains("Ort : Aachen"));
    QVERIFY(grouped.Contains("Ort : Bonn"));
    QVERIFY(grouped.Contains("Zander4"));
    QVERIFY(!grouped.Contains("Meier1"));
}

void TestPrint::treeListsPrintTheExpandedNodes()
{
    auto people = KcTest::PeopleTable();
    TDataSource source(people.get());
    TTreeList tree;
    tree.SetDataSource(&source);
    tree.SetTreeFields("ID", "PARENT");
    tree.CreateAllColumns();
    TReportLink* link = Global_Print_Form->cpDBTreeList;
    link->SetComponent(&tree);
    TextRecorder collapsed;
    Render(link, collapsed);
    QVERIFY(collapsed.Contains("Meier"));
    QVERIFY(!collapsed.Contains("Busch"));
    tree.expandAll();
    TextRecorder expanded;
    Render(link, expanded);
    QVERIFY(expanded.Contains("Busch"));
}

// A painted check box prints as its yes/no text, a picture combo by its
// description, never the stored values.
void TestPrint::cellsPrintAsTheGridShowsThem()
{
    auto people = KcTest::PeopleTable();
    TDataSource source(people.get());
    TGridTableView view;
    view.SetDataSource(&source);
    KcTest::DesignPeopleColumns(&view, true);
    TReportLink* link = Global_Print_Form->cpGrid;
    link->SetComponent(&view);
    TextRecorder device;
    Render(link, device);
    QCOMPARE(device.Count("ja"), 3);
    QCOMPARE(device.Count("nein"), 3);
    QCOMPARE(device.Count("T"), 0);
    QCOMPARE(device.Count("F"), 0);
    QCOMPARE(device.Count("Chef Meier"), 2);
    QCOMPARE(device.Count("Aktiv"), 1);
}

void TestPrint::longTextsWrapInColumnsThatFitThePage()
{
    // Columns narrow on the screen and more text than the page is wide:
    // every word is printed whole, none cut off.
    const QString sentence = QStringLiteral("Großhandel Müller Lüdenscheidt Niederlassung Hauptstraße 127 "
                                            "Hinterhaus zweiter Stock links Ansprechpartner Frau Dr. Schmidt");
    QTableWidget table(3, 6);
    for (int c = 0; c < table.columnCount(); ++c) {
        table.setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("Spalte %1").arg(c + 1)));
        table.setColumnWidth(c, 30);
        for (int r = 0; r < table.rowCount(); ++r)
            table.setItem(r, c, new QTableWidgetItem(sentence));
    }
    TReportLink* link = Global_Print_Form->cpGrid;
    link->SetComponent(&table);
    TextRecorder device;
    QCOMPARE(Render(link, device), 1);
    for (const QString& text : device.Texts)
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
    QStringList printed;
    for (const QString& text : device.Texts)
        printed += text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : sentence.split(QLatin1Char(' ')))
        QVERIFY2(printed.count(word) == 18, qPrintable(word)); // in each of the 3 x 6 cells
}

void TestPrint::everyKindOfLinkWritesAPdf_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("grid") << "cpGrid";
    QTest::newRow("tree list") << "cpDBTreeList";
    QTest::newRow("chart view") << "cpGrid";
    QTest::newRow("memo") << "cpcxMemo";
    QTest::newRow("picture") << "cpcxImage";
    QTest::newRow("chart") << "cpTeeChart";
    QTest::newRow("org chart") << "cpDBOrgChart";
}

void TestPrint::everyKindOfLinkWritesAPdf()
{
    QFETCH(QString, link);
    auto people = KcTest::PeopleTable();
    TDataSource source(people.get());
    std::unique_ptr<QWidget> control;
    const QString row = QTest::currentDataTag();
    if (row == "grid") {
        auto view = std::make_unique<TGridTableView>();
        view->SetDataSource(&source);
        view->CreateAllColumns();
        control = std::move(view);
    } else if (row == "tree list") {
        auto tree = std::make_unique<TTreeList>();
        tree->SetDataSource(&source);
        tree->SetTreeFields("ID", "PARENT");
        tree->CreateAllColumns();
        control = std::move(tree);
    } else if (row == "chart view" || row == "chart") {
        auto chart = std::make_unique<TGridChartView>();
        chart->resize(400, 300);
        chart->SetDataSource(&source);
        chart->CreateColumn("ChartCity", "CITY")->ChartDataGroup = true;
        chart->CreateColumn("ChartAmount", "AMOUNT");
        chart->Refresh();
        control = std::move(chart);
    } else if (row == "org chart") {
        auto chart = std::make_unique<TDBOrgChart>();
        chart->KeyFieldName = "ID";
        chart->ParentFieldName = "PARENT";
        chart->TextFieldName = "NAME";
        chart->SetDataSet(people.get());
        QVERIFY(!chart->NodeKeys().isEmpty());
        control = std::move(chart);
    } else if (row == "memo") {
        auto memo = std::make_unique<QPlainTextEdit>();
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QString("Zeile %1 der Notiz").arg(i);
        memo->setPlainText(lines.join('\n'));
        control = std::move(memo);
    } else {
        QPixmap picture(120, 80);
        picture.fill(Qt::darkCyan);
        auto label = std::make_unique<QLabel>();
        label->setPixmap(picture);
        control = std::move(label);
    }
    TReportLink* reportLink = Global_Print_Form->findChild<TReportLink*>(link);
    QVERIFY(reportLink);
    reportLink->SetComponent(control.get());
    reportLink->PrinterPage.LeftTitle = {"Ausdruck"};
    QTemporaryDir dir;
    const QString file = dir.filePath("print.pdf");
    QVERIFY(Global_Print_Form->ComponentPrinter->ExportToPDF(reportLink, file));
    QVERIFY(QFileInfo(file).size() > 0);
    if (row == "memo") {
        TextRecorder device;
        QVERIFY(Render(reportLink, device) > 1);
        QVERIFY(device.Contains("Zeile 299 der Notiz"));
    }
}

void TestPrint::sharedLayoutGoesIntoThePageAndBack()
{
    SetStandardPrintLayout("Projekte");
    TPrinterPage page;
    page.LeftTitle = {"bleibt"};
    Global_Print_Form->LoadPrintLayout(page);
    QCOMPARE(page.Orientation, 1);
    QCOMPARE(page.ScaleMode, 0);
    QCOMPARE(QList<int>({page.MarginsTop, page.MarginsLeft, page.MarginsBottom, page.MarginsRight, page.MarginsHeader,
                         page.MarginsFooter}),
             QList<int>({14000, 25000, 12700, 12700, 6350, 6350}));
    QCOMPARE(page.LeftTitle, QStringList{"bleibt"});

    page.Orientation = 0;
    page.ScaleMode = 1;
    page.MarginsLeft = 20000;
    page.MarginsFooter = 5000;
    Global_Print_Form->SavePrintLayout(page);
    QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
    QCOMPARE(int(CurrentPrintLayout.ScaleMode), 1);
    QCOMPARE(CurrentPrintLayout.MarginsLeft, 20000);
    QCOMPARE(CurrentPrintLayout.MarginsFooter, 5000);
    QCOMPARE(CurrentPrintLayout.Header, QString("Projekte"));
}

void TestPrint::printDialogChoicesReachTheNextPrint()
{
    PeopleGrid grid;
    TGridTableView& view = grid.View;
    SetStandardPrintLayout("Adressen");

    // The user turns the page to portrait in the print dialog.
    QString title;
    AnswerPreview([&title](QPrintPreviewDialog* dialog) {
        title = dialog->windowTitle();
        dialog->printer()->setPageOrientation(QPageLayout::Portrait);
    });
    QVERIFY(!Global_Print_Form->PrintGrid(&view, "(Filter)"));
    QCOMPARE(title, QString("Druckvorschau"));
    QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.LeftTitle, QStringList{"Adressen (Filter)"});
    QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
    QCOMPARE(CurrentPrintLayout.MarginsLeft, 25000);

    // The next print of the window opens in portrait.
    QPageLayout::Orientation next = QPageLayout::Landscape;
    AnswerPreview([&next](QPrintPreviewDialog* dialog) { next = dialog->printer()->pageLayout().orientation(); });
    Global_Print_Form->PrintGrid(&view);
    QCOMPARE(next, QPageLayout::Portrait);

    // A dialog's own print is portrait with its caption and leaves the
    // shared layout alone.
    SetStandardPrintLayout("Adressen");
    AnswerPreview([&next](QPrintPreviewDialog* dialog) {
        next = dialog->printer()->pageLayout().orientation();
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
    });
    Global_Print_Form->PrintDialogGrid(&view, "Ansicht anpassen");
    QCOMPARE(next, QPageLayout::Portrait);
    QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.LeftTitle, QStringList{"Ansicht anpassen"});
    QCOMPARE(int(CurrentPrintLayout.Orientation), 1);
    QCOMPARE(CurrentPrintLayout.Header, QString("Adressen"));

    // A master-data window's standard page in portrait keeps the shared
    // header; its print takes its own title as page header.
    SetStandardPageLayout(0);
    QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
    QCOMPARE(CurrentPrintLayout.MarginsTop, 14000);
    QCOMPARE(CurrentPrintLayout.Header, QString("Adressen"));
    AnswerPreview([&next](QPrintPreviewDialog* dialog) { next = dialog->printer()->pageLayout().orientation(); });
    Global_Print_Form->PrintGridTitled(&view, "Stundensätze");
    QCOMPARE(next, QPageLayout::Portrait);
    QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.LeftTitle, QStringList{"Stundensätze"});
    QCOMPARE(CurrentPrintLayout.Header, QString("Adressen"));
}

// A window with a page of its own (the rights editor) prints on the
// standard landscape page, whatever the shared layout holds, and leaves that
// layout alone.
void TestPrint::standardPagePrintLeavesTheSharedLayout()
{
    PeopleGrid grid;
    TGridTableView& view = grid.View;
    SetStandardPrintLayout("Benutzer");
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.MarginsLeft = 20000;

    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    AnswerPreview([&orientation](QPrintPreviewDialog* dialog) {
        orientation = dialog->printer()->pageLayout().orientation();
        dialog->printer()->setPageOrientation(QPageLayout::Portrait);
    });
    Global_Print_Form->PrintGridStandardPage(&view, "ANNA");
    QCOMPARE(orientation, QPageLayout::Landscape);
    const TReportLink* link = Global_Print_Form->cpGrid;
    QCOMPARE(link->PrinterPage.LeftTitle, QStringList{"Benutzer ANNA"});
    QCOMPARE(QList<int>({link->PrinterPage.ScaleMode, link->PrinterPage.MarginsTop, link->PrinterPage.MarginsLeft,
                         link->PrinterPage.MarginsBottom, link->PrinterPage.MarginsRight,
                         link->PrinterPage.MarginsHeader, link->PrinterPage.MarginsFooter}),
             QList<int>({0, 14000, 25000, 12700, 12700, 6350, 6350}));
    QVERIFY(!link->ShowCaption && !link->BandHeaders && !link->FilterBar && !link->Footers);
    QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
    QCOMPARE(CurrentPrintLayout.MarginsLeft, 20000);
}

void TestPrint::serviceIsRegistered()
{
    delete Global_Print_Form;
    RegisterToolkitSubsystem();
    CreateServiceModules();
    QVERIFY(qobject_cast<TGlobal_Print_Form*>(ServiceModule("Global_Print_Form")));
    QCOMPARE(ServiceModule("Global_Print_Form"), Global_Print_Form);
    FreeServiceModules();
    QVERIFY(!Global_Print_Form);
}

// "Drucken" of the "Öffnen" dialog prints its tree through the program's
// registration: portrait, the caption as page header, no expand buttons or
// tree lines.
void TestPrint::openDialogPrintsItsTree()
{
    RegisterToolkitSubsystem();
    TGlobal_Navigation_Form dialog;
    new QTreeWidgetItem(dialog.TreeList, {"Adressen"});
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    bool previewed = false;
    AnswerPreview([&](QPrintPreviewDialog* preview) {
        previewed = true;
        orientation = preview->printer()->pageLayout().orientation();
    });
    dialog.ExtrasPrintClick();
    Services::ResetServices();
    QVERIFY(previewed);
    QCOMPARE(orientation, QPageLayout::Portrait);
    TReportLink* link = Global_Print_Form->cpTreeList;
    QCOMPARE(link->Component(), static_cast<QObject*>(dialog.TreeList));
    QCOMPARE(link->PrinterPage.LeftTitle, QStringList{dialog.windowTitle()});
    QCOMPARE(link->PrinterPage.ScaleMode, 0);
    QCOMPARE(link->PrinterPage.MarginsLeft, 25000);
    QCOMPARE(link->PrinterPage.MarginsTop, 14000);
    QVERIFY(!link->ExpandButtons && !link->TreeLines && !link->BandHeaders && !link->Footers);
}

// A window of a lower subsystem prints its grid through the program's
// registration: portrait, normal size, the shared header with the window's
// text; the shared layout stays as it was.
void TestPrint::lowerWindowPrintsUnderTheSharedHeader()
{
    RegisterToolkitSubsystem();
    PeopleGrid grid;
    TGridTableView& view = grid.View;
    SetStandardPrintLayout("Benutzer");
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    AnswerPreview([&](QPrintPreviewDialog* preview) { orientation = preview->printer()->pageLayout().orientation(); });
    Services::ViewTools().PrintDialogGridUnderHeader(&view, "MEIER");
    Services::ResetServices();
    QCOMPARE(orientation, QPageLayout::Portrait);
    QCOMPARE(Global_Print_Form->cpGrid->Component(), static_cast<QObject*>(&view));
    QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.LeftTitle, QStringList{"Benutzer MEIER"});
    QCOMPARE(Global_Print_Form->cpGrid->PrinterPage.ScaleMode, 0);
    QCOMPARE(int(CurrentPrintLayout.Orientation), 1);
    QCOMPARE(CurrentPrintLayout.Header, QString("Benutzer"));
}

// A dialog's sheet of caption and value rows: portrait, top margin 0, no
// page title and no column headers, only its rows; the link prints its
// column headers again afterwards.
void TestPrint::sheetPrintsRowsWithoutHeaders()
{
    RegisterToolkitSubsystem();
    PeopleGrid grid;
    TGridTableView& view = grid.View;
    SetStandardPrintLayout("Benutzer");
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    TextRecorder sheet;
    AnswerPreview([&](QPrintPreviewDialog* preview) {
        orientation = preview->printer()->pageLayout().orientation();
        Render(Global_Print_Form->cpGrid, sheet);
    });
    Services::ViewTools().PrintSheetGrid(&view);
    Services::ResetServices();
    QCOMPARE(orientation, QPageLayout::Portrait);
    const TReportLink* link = Global_Print_Form->cpGrid;
    QVERIFY(link->PrinterPage.LeftTitle.isEmpty());
    QCOMPARE(link->PrinterPage.MarginsTop, 0);
    QVERIFY(sheet.Contains("Meier"));
    for (const char* caption : {"Name", "Ort", "Benutzer"})
        QVERIFY2(!sheet.Contains(caption), caption);
    QVERIFY(link->ColumnHeaders);
    TextRecorder again;
    Render(Global_Print_Form->cpGrid, again);
    QCOMPARE(again.Count("Name"), 1);
}

// The print preview opens large enough to read a page: nine tenths of the
// screen, centred on it, with the whole page in it (the dialog's own size
// showed a page at a third of its size).
void TestPrint::previewOpensLargeEnoughToRead()
{
    PeopleGrid grid;
    QSize size;
    QRect frame, area;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    AnswerPreview([&](QPrintPreviewDialog* preview) {
        size = preview->size();
        frame = preview->frameGeometry();
        area = preview->screen()->availableGeometry();
        if (auto* page = preview->findChild<QPrintPreviewWidget*>())
            zoom = page->zoomMode();
    });
    Global_Print_Form->PrintGrid(&grid.View);
    QCOMPARE(size, area.size() * 9 / 10);
    // Centred, give or take the window frame of the platform.
    QVERIFY2((frame.center() - area.center()).manhattanLength() <= 8,
             qPrintable(QStringLiteral("%1,%2").arg(frame.center().x()).arg(frame.center().y())));
    QCOMPARE(zoom, QPrintPreviewWidget::FitInView);
}

KC_TEST_MAIN(TestPrint)
#include "tst_print.moc"

#pragma once
// Printing: one service (Global_Print_Form, made once at start-up) with the
// component printer and one report link per kind of printable control. A
// window that prints picks the link of its control, gives the link's page
// the shared page layout CurrentPrintLayout (LoadPrintLayout), prints
// through the print preview (with its print and page set-up buttons; it
// opens at nine tenths of the screen, the page whole in it) and
// copies the page the user chose back (SavePrintLayout), so that the next
// print of the run starts from it.
//
// Pages are A4 (paper code 9). The page header shows the link's left,
// centre and right titles; the footer "[Date Printed]" on the left,
// "[Page # of Pages #]" in the centre and "[Time Printed]" on the right.
// Margins, header and footer distances are in thousandths of a millimetre.
//
// What a link prints of its control:
//   grids and tree lists     the visible columns and the rows as shown
//                            (group rows, expanded nodes indented); columns
//                            named with "PercentGraph" or "BarGraph" get the
//                            cell painter's graphs under their text
//   pictures                 the picture, centred (stretched for the cx kinds)
//   rich text and memos      the text, page by page
//   organisation charts      a picture of the whole chart, fitted to the page
//   charts, schedulers,      a picture of the control, fitted to the page
//   other widgets
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;

// The shared page layout; margins in thousandths of a millimetre.
struct TPrintLayout {
    QString Header;         // the title of the page header
    quint8 Orientation = 0; // 0 portrait, 1 landscape
    quint8 ScaleMode = 0;   // 0 normal size, 1 fit to the page
    qint32 MarginsTop = 0;
    qint32 MarginsLeft = 0;
    qint32 MarginsBottom = 0;
    qint32 MarginsRight = 0;
    qint32 MarginsHeader = 0;
    qint32 MarginsFooter = 0;
};
// Empty at start; every list window sets the standard layout when it is
// created, every print keeps the print dialog's choices.
extern TPrintLayout CurrentPrintLayout;

// The standard layout of a list window: its caption as header, landscape,
// normal size, margins 14000, 25000, 12700, 12700, header and footer 6350.
void SetStandardPrintLayout(const QString& iHeader);
// The same eight page values without touching the header (master-data
// windows), in the orientation (0 portrait, 1 landscape).
void SetStandardPageLayout(quint8 iOrientation = 1);

// The page of a report link.
struct TPrinterPage {
    int Orientation = 0; // 0 portrait, 1 landscape
    int ScaleMode = 0;   // 0 normal size, 1 fit to the page
    int MarginsTop = 30000;
    int MarginsLeft = 25000;
    int MarginsBottom = 12700;
    int MarginsRight = 12700;
    int MarginsHeader = 6350;
    int MarginsFooter = 6350;
    int PaperCode = 9; // A4
    QStringList LeftTitle, CenterTitle, RightTitle;
    QString FooterLeft = QStringLiteral("[Date Printed]");
    QString FooterCenter = QStringLiteral("[Page # of Pages #]");
    QString FooterRight = QStringLiteral("[Time Printed]");
    bool CenterHorizontally = false;
    bool CenterVertically = false;
    bool ShrinkToPageWidth = false;
};

enum class TReportLinkKind {
    Grid,
    TreeList,
    DBTreeList,
    DBOrgChart,
    TeeChart,
    DBTeeChart,
    Image,
    cxImage,
    cxDBImage,
    RichEdit,
    cxRichEdit,
    DBRichEdit,
    Memo,
    cxMemo,
    cxDBMemo,
    Scheduler,
    SpreadSheet,
    SpreadSheetBook
};

class TReportLink : public QObject {
    Q_OBJECT
public:
    TReportLink(TReportLinkKind kind, const QString& name, QObject* parent);

    TReportLinkKind Kind() const { return m_kind; }
    QObject* Component() const { return m_component; }
    void SetComponent(QObject* component) { m_component = component; }

    TPrinterPage PrinterPage;
    // The link's caption, printed above the content while ShowCaption is on.
    QString ReportTitle;
    bool ShowCaption = false;
    bool BandHeaders = true;
    // The grid's column headers above the rows (on every page).
    bool ColumnHeaders = true;
    bool FilterBar = true;
    bool Footers = true;
    bool ExpandButtons = true;
    bool TreeLines = true;
    bool GreyShading = false;
    bool Stretch = false;
    // A link printed on the pages after this one's (a scheduler's task pad).
    QPointer<TReportLink> TaskPad;

private:
    TReportLinkKind m_kind;
    QPointer<QObject> m_component;
};

class TComponentPrinter : public QObject {
    Q_OBJECT
public:
    explicit TComponentPrinter(QObject* parent = nullptr) : QObject(parent) {}

    TReportLink* CurrentLink = nullptr;
    QString PreviewCaption = QStringLiteral("Druckvorschau");

    // Prints a link (the current one when none is given): with the dialog
    // through the print preview, else straight to the default printer. The
    // page the user set up goes back into the link's page. True when printed.
    bool Print(bool iShowDialog, TReportLink* iLink = nullptr);
    // Prints a link into a PDF file without a dialog.
    bool ExportToPDF(TReportLink* iLink, const QString& iFileName);
    // Paints every page of the link with the painter, paper in the painter's
    // pixels at the given resolution; newPage runs between two pages.
    // Returns the number of pages.
    int RenderPages(TReportLink* iLink, QPainter* iPainter, const QRectF& iPaper, double iDpi,
                    const std::function<void()>& iNewPage);

private:
    void PaintOn(QPrinter* printer, TReportLink* link);
};

class TGlobal_Print_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Print_Form(QObject* parent = nullptr);
    ~TGlobal_Print_Form() override;

    TComponentPrinter* ComponentPrinter;
    TReportLink* cpGrid;
    TReportLink* cpTreeList;
    TReportLink* cpDBTreeList;
    TReportLink* cpDBOrgChart;
    TReportLink* cpTeeChart;
    TReportLink* cpDBTeeChart;
    TReportLink* cpImage;
    TReportLink* cpcxImage;
    TReportLink* cpcxDBImage;
    TReportLink* cpRichEdit;
    TReportLink* cpcxRichEdit;
    TReportLink* cpDBRichEdit;
    TReportLink* cpMemo;
    TReportLink* cpcxMemo;
    TReportLink* cpcxDBMemo;
    TReportLink* cpScheduler;
    TReportLink* cpSpreadSheet;
    TReportLink* cpSpreadSheetBook;

    // CurrentPrintLayout's orientation, scale mode and margins into a page
    // (not the header).
    void LoadPrintLayout(TPrinterPage& iPrinterPage);
    // The same eight values from a page into CurrentPrintLayout.
    void SavePrintLayout(const TPrinterPage& iPrinterPage);

    // How a list window prints its grid or tree list: the link of the
    // control (cpGrid, or cpDBTreeList for a tree) without caption, band
    // headers, filter bar and footers, the shared layout loaded, the page
    // header CurrentPrintLayout.Header (and a blank and iHeaderText when
    // given), printed with the dialog, the layout saved. True when printed.
    bool PrintGrid(QObject* iGrid, const QString& iHeaderText = QString());
    // The same on the standard page of a list window (landscape, normal
    // size, the standard margins) whatever the shared layout holds; the
    // shared layout is neither loaded nor saved.
    bool PrintGridStandardPage(QObject* iGrid, const QString& iHeaderText);
    // The same on the standard page of a list window in iOrientation (0
    // portrait, 1 landscape) whatever the shared layout holds, the page
    // header CurrentPrintLayout.Header; the page the user chose goes back
    // into the shared layout afterwards.
    bool PrintGridFixedPage(QObject* iGrid, quint8 iOrientation);
    // The same with iTitle as the page header in place of the shared
    // layout's header.
    bool PrintGridTitled(QObject* iGrid, const QString& iTitle);
    // How the calendar prints: the scheduler through cpScheduler, the grid
    // (without caption, band headers, filter bar and footers) through cpGrid
    // as its task pad on the pages after it; both pages take the shared
    // layout and its header line, printed with the dialog; the scheduler
    // page's values go back into the shared layout. True when printed.
    bool PrintScheduler(QObject* iScheduler, QObject* iTaskPad);
    // How a window prints its organisation chart: the whole chart through
    // cpDBOrgChart without caption, the shared layout loaded, iTitle as the
    // page header, printed with the dialog, the layout saved. True when
    // printed.
    bool PrintOrgChart(QObject* iChart, const QString& iTitle);
    // How the toolkit's dialogs print their small grids: cpGrid with the
    // fixed portrait layout and iCaption as page header, in normal size or
    // fitted to the page; the shared layout is neither loaded nor saved.
    bool PrintDialogGrid(QObject* iGrid, const QString& iCaption, bool iFitToPage = false);
    // The same for a tree: cpTreeList without band headers, footers, expand
    // buttons and tree lines.
    bool PrintDialogTree(QObject* iTree, const QString& iCaption);
    // A dialog's grid of caption and value rows printed as a sheet: cpGrid
    // without caption, column headers, band headers, filter bar and
    // footers, portrait, top margin 0, an empty page header, with the print
    // dialog; the shared layout is neither loaded nor saved and the link's
    // column headers are on again afterwards.
    bool PrintSheetGrid(QObject* iGrid);
    // Sets a link up as the dialogs' fixed portrait layout does.
    static void SetDialogPage(TReportLink* iLink, const QString& iCaption, bool iFitToPage = false);

private:
    // The link of a list's grid or tree list (cpGrid, cpDBTreeList for a
    // tree) set up for printing, without its page values: no caption, band
    // headers, filter bar and footers, iTitle as the page header.
    TReportLink* ListGridLink(QObject* iGrid, const QString& iTitle);
    // CurrentPrintLayout.Header, and a blank and iHeaderText when given.
    static QString ListHeader(const QString& iHeaderText);
    // Prints the link with the dialog on the shared layout and saves the
    // page back into it.
    bool PrintOnSharedLayout(TReportLink* iLink);
};

extern TGlobal_Print_Form* Global_Print_Form;

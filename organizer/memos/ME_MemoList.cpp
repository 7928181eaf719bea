/*
 * Shows memo rows as movable sheets in a scroll area and keeps both in step. The first show opens
 * the filtered table and turns each row into a sheet through ShowSheet. A sheet keeps its memo
 * number and a pointer to the board's table, but stores its place and deletes its row by number,
 * without moving the table's cursor. Creating and editing go through ShowMemoEditor; afterwards
 * the shared table is reopened and positioned on the memo. Sheets delete themselves on closing, so
 * the board asks Sheets() for the current ones instead of keeping a list.
 */
#include "organizer/memos/ME_MemoList.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/memos/ME_Memo.h"
#include "organizer/memos/ME_MemoEdit.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/richtext/RichText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

using namespace kc::organizer;

// --- the sheet ---------------------------------------------------------------

TME_MemoSheet_Form::TME_MemoSheet_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ME_MemoSheet_Form"));
    // close() hides the sheet at once and Qt deletes it later from the event loop, so a handler
    // that closes its own sheet can still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(MemoMinimumSize, MemoMinimumSize);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over the frame.
    setMouseTracking(true);
    // The title bar follows the font: a height of 13 gives 13 + 4 + 4 = 21. The button rectangles
    // and LayoutText depend on this value, so it is set before the first layout.
    iBorderYCaption = fontMetrics().height() + 4 + iBorderY;
    EditNOTICE = new QTextEdit(this);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    EditNOTICE->setReadOnly(true);
    EditNOTICE->setFrameShape(QFrame::NoFrame);
    // A QTextEdit receives mouse events on its viewport, so the filter must sit there to see
    // double clicks.
    EditNOTICE->viewport()->installEventFilter(this);
    LayoutText();
}

void TME_MemoSheet_Form::ShowMemo(const QString& iCaption, TColor iColor, const QString& iNotice)
{
    m_title = iCaption;
    m_color = iColor;
    QPalette palette = EditNOTICE->palette();
    palette.setColor(QPalette::Base, ColorToQColor(iColor));
    palette.setColor(QPalette::Window, ColorToQColor(iColor));
    EditNOTICE->setPalette(palette);
    RtfToDocument(iNotice, EditNOTICE->document());
    // Title and frame are painted from m_title and m_color, so the sheet needs a repaint of its
    // own besides the text.
    update();
}

// With width 200 and a title bar of 21, x runs from 184 to 194 and y from 6 to 16, an 11 x 11
// square. Both corners of this QRect are inclusive, hence the - 1.
QRect TME_MemoSheet_Form::DeleteButtonRect() const
{
    const int right = width() - 5;
    const int left = width() - iBorderYCaption + 5;
    return QRect(QPoint(left, 6), QPoint(right - 1, iBorderYCaption - 4 - 1));
}

// Placed one title bar height further left: with width 200 and a bar of 21, x runs from 168 to
// 178, leaving five pixels before the delete button at 184.
QRect TME_MemoSheet_Form::EditButtonRect() const
{
    const int right = width() - iBorderYCaption;
    const int left = right - iBorderYCaption + 10;
    return QRect(QPoint(left, 6), QPoint(right - 1, iBorderYCaption - 4 - 1));
}

// The text leaves the frame and title bar uncovered, so presses there reach the sheet. A sheet of
// 200 x 150 with a bar of 21 gives the text 192 x 125 at (4, 21).
void TME_MemoSheet_Form::LayoutText()
{
    EditNOTICE->setGeometry(iBorderX, iBorderYCaption, qMax(0, width() - 2 * iBorderX),
                            qMax(0, height() - iBorderYCaption - iBorderY));
}

void TME_MemoSheet_Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutText();
}

void TME_MemoSheet_Form::paintEvent(QPaintEvent*)
{
    const TMemoSheetColors colors = MemoSheetColors(m_color);
    const QColor base = ColorToQColor(colors.Base);
    const QColor dark = ColorToQColor(colors.Dark);
    QPainter painter(this);
    painter.fillRect(rect(), base);
    painter.fillRect(QRect(0, 0, width(), iBorderYCaption), dark);
    // The delete button: a cross.
    const QRect del = DeleteButtonRect();
    painter.fillRect(del, base);
    painter.setPen(QPen(dark, 2));
    painter.drawLine(del.topLeft() + QPoint(2, 2), del.bottomRight() - QPoint(2, 2));
    painter.drawLine(del.topRight() + QPoint(-2, 2), del.bottomLeft() + QPoint(2, -2));
    // The edit button: three short strokes near its bottom centre.
    const QRect edit = EditButtonRect();
    painter.fillRect(edit, base);
    painter.setPen(QPen(dark, 1));
    const int y = edit.bottom() - 2;
    for (int i = -1; i <= 1; ++i) {
        // The offsets are -3, 0 and 3 from the centre, and each stroke is two pixels wide. For a
        // button from 168 to 178 the strokes end at 170, 173 and 176.
        const int x = edit.center().x() + i * 3;
        painter.drawLine(x - 1, y, x, y);
    }
    // The title, bold, clipped before the edit button.
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Layout::IsDark(dark) ? Qt::white : Qt::black);
    const QRect titleRect(5, 2, qMax(0, edit.left() - 5 - 2), iBorderYCaption - 2);
    // Set after the buttons are drawn, so the clip affects the title alone. With the edit button
    // at 168 the title may use x from 5 to 165.
    painter.setClipRect(titleRect);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

// The top is not an edge, because the title bar there moves the sheet. A corner yields two flags.
// With width 200 the left edge covers x 0 to 3 and the right edge 196 to 199.
Qt::Edges TME_MemoSheet_Form::EdgesAt(const QPoint& iPos) const
{
    Qt::Edges edges;
    if (iPos.x() < iBorderX)
        edges |= Qt::LeftEdge;
    if (iPos.x() >= width() - iBorderX)
        edges |= Qt::RightEdge;
    if (iPos.y() >= height() - iBorderY)
        edges |= Qt::BottomEdge;
    return edges;
}

void TME_MemoSheet_Form::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    raise();
    // The buttons are tested before the edges and return at once, so no drag starts on them and
    // nothing more is done with a sheet that may just have been closed.
    if (DeleteButtonRect().contains(pos)) {
        RunGuarded([this] { DeleteClick(); });
        return;
    }
    if (EditButtonRect().contains(pos)) {
        RunGuarded([this] { EditClick(); });
        return;
    }
    m_edges = EdgesAt(pos);
    // Edges win over the title bar: a press at x = 2 inside the bar resizes, while one at x = 50
    // moves.
    m_drag = m_edges ? TDrag::Size : (pos.y() < iBorderYCaption ? TDrag::Move : TDrag::None);
    // Global coordinates are kept because the sheet moves under the pointer, which would shift
    // local ones during the drag.
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
}

void TME_MemoSheet_Form::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == TDrag::None) {
        const Qt::Edges edges = EdgesAt(pos);
        // The corners are tested first; a single-edge test would otherwise match them too and show
        // the wrong cursor.
        if ((edges & Qt::BottomEdge) && (edges & Qt::RightEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if ((edges & Qt::BottomEdge) && (edges & Qt::LeftEdge))
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & Qt::BottomEdge)
            setCursor(Qt::SizeVerCursor);
        else if (edges)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    // Each step starts from the geometry at the press, not from the current one, so clamping at a
    // limit does not add up over the drag.
    QRect g = m_pressGeometry;
    if (m_drag == TDrag::Move) {
        // Only the left and top are limited to 0. To the right and below a sheet may leave the
        // area, which FitArea enlarges after the release.
        g.moveTopLeft(QPoint(qMax(0, g.left() + delta.x()), qMax(0, g.top() + delta.y())));
    } else {
        if (m_edges & Qt::RightEdge)
            g.setWidth(qMax(MemoMinimumSize, g.width() + delta.x()));
        if (m_edges & Qt::BottomEdge)
            g.setHeight(qMax(MemoMinimumSize, g.height() + delta.y()));
        if (m_edges & Qt::LeftEdge) {
            // The right side stays put, so the left may go only as far as the minimum width
            // allows. With a sheet from 100 to 299 and a minimum of 50 the limit is 299 + 1 - 50 =
            // 250.
            const int left = qBound(0, g.left() + delta.x(), g.right() + 1 - MemoMinimumSize);
            g.setLeft(left);
        }
    }
    setGeometry(g);
}

void TME_MemoSheet_Form::mouseReleaseEvent(QMouseEvent* event)
{
    // A plain click leaves the geometry unchanged and so writes nothing to the database.
    const bool dragged = m_drag != TDrag::None && geometry() != m_pressGeometry;
    m_drag = TDrag::None;
    if (dragged) {
        RunGuarded([this] { StorePlace(); });
        // Sent even when StorePlace skipped a read-only table, since the board must still fit its
        // area to the moved sheet.
        emit PlaceChanged(this);
    }
    QWidget::mouseReleaseEvent(event);
}

// Covers the frame and title bar; double clicks on the text arrive through eventFilter.
void TME_MemoSheet_Form::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        RunGuarded([this] { EditClick(); });
}

bool TME_MemoSheet_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditNOTICE->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { EditClick(); });
        // Consumed here, so the text widget does not also select the word under the pointer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TME_MemoSheet_Form::StorePlace()
{
    // The table is consulted only for the write permission; a sheet that was given no table stores
    // nothing. The geometry is relative to SheetArea.
    if (iMemoTable && !iMemoTable->ReadOnly && MainConnector.Transaction)
        StoreMemoPlace(MainConnector.Transaction, CurrentMANDAT, iMEMNUM, geometry());
}

void TME_MemoSheet_Form::DeleteClick()
{
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    if (iMemoTable && !Global_DBFunctions_Form->IBCheckWrite(iMemoTable, true))
        return;
    // A memo deleted elsewhere is gone as well: the sheet closes either way.
    DeleteMemo(MainConnector.Transaction, CurrentMANDAT, iMEMNUM);
    close();
}

void TME_MemoSheet_Form::EditClick()
{
    // The modal editor runs its own event loop, in which this sheet may be deleted. The guarded
    // pointer is checked before any member is touched again.
    QPointer<TME_MemoSheet_Form> self(this);
    // The editor treats a number without a row as a request for a new memo, so a deleted memo has
    // to be caught before it is opened.
    if (!MemoExists(MainConnector.Transaction, CurrentMANDAT, iMEMNUM)) {
        ShowMessage(TranslateText(QStringLiteral("Diese Notiz wurde inzwischen gelöscht.")));
        close();
        return;
    }
    if (ShowMemoEditor(this, iMEMNUM, 0) != DialogResult::OK || !self)
        return;
    if (!iMemoTable)
        return;
    // The editor wrote through its own table object, so the board's table is reopened to read the
    // new values. Locate then leaves the shared cursor on this memo; without a match the sheet
    // keeps its old content.
    Global_DBFunctions_Form->IBOpenTable(iMemoTable);
    iMemoTable->FetchAll();
    if (!iMemoTable->Locate(QStringLiteral("MEMNUM"), iMEMNUM))
        return;
    ShowMemo(iMemoTable->FieldByName(QStringLiteral("CAPTIO"))->AsString(),
             TColor(iMemoTable->FieldByName(QStringLiteral("COLORS"))->AsLargeInt()),
             iMemoTable->FieldByName(QStringLiteral("NOTICE"))->AsString());
    EditNOTICE->viewport()->update();
}

// --- the board ---------------------------------------------------------------

TME_MemoList_Form::TME_MemoList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ME_MemoList_Form"));
    SetCaption(TranslateText(QStringLiteral("Notizen")));
    SetMaximized(true);
    T_ME00001 = new IBTable(this);
    T_ME00001->setObjectName(QStringLiteral("T_ME00001"));
    T_ME00001->TableName = QStringLiteral("T_ME00001");
    T_ME00001->Filtered = true;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The area fills the viewport while the sheets fit and grows with the minimum size set by
    // FitArea, which brings up the scroll bars.
    ScrollBox->setWidgetResizable(true);
    SheetArea = new QWidget;
    SheetArea->setObjectName(QStringLiteral("SheetArea"));
    SheetArea->setAutoFillBackground(true);
    QPalette white = SheetArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    SheetArea->setPalette(white);
    ScrollBox->setWidget(SheetArea);
    ScrollBox->viewport()->setPalette(white);
    outer->addWidget(ScrollBox, 1);
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);

    // The listed widgets are passed separately so that the form style leaves their white
    // background alone.
    TGlobal_Layout_Form::SetFormStyle(this, {ScrollBox, ScrollBox->viewport(), SheetArea});
    AdvFunctionPanel->SetColor(ColorLight);
    // "New" and "Exit" are the anchors that AdvFunctionPanelAnchorClick compares, so both places
    // must change together.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 0, "New", "Neu"}, {"Fenster", 1, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
    // The returned flag is the panel state that FormClose hands to WriteFormSize.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    TranslateForm(this);
}

TME_MemoList_Form::~TME_MemoList_Form() = default;

void TME_MemoList_Form::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!m_loaded) {
        // A window can be shown repeatedly, and the flag is set before loading so that a later
        // show does not add every sheet again.
        m_loaded = true;
        RunGuarded([this] { LoadMemoBoard(); });
    }
}

QList<TME_MemoSheet_Form*> TME_MemoList_Form::Sheets() const
{
    // A closed sheet waits for its deletion: it is no longer on the board.
    QList<TME_MemoSheet_Form*> sheets;
    // isHidden() is used because isVisible() would also be false for a sheet whose board is not on
    // screen.
    for (TME_MemoSheet_Form* sheet : SheetArea->findChildren<TME_MemoSheet_Form*>(QString(), Qt::FindDirectChildrenOnly))
        if (!sheet->isHidden())
            sheets << sheet;
    return sheets;
}

TME_MemoSheet_Form* TME_MemoList_Form::SheetOf(int iMEMNUM) const
{
    for (TME_MemoSheet_Form* sheet : Sheets())
        if (sheet->iMEMNUM == iMEMNUM)
            return sheet;
    return nullptr;
}

// Builds the sheet from the current row of T_ME00001, so the caller must have positioned the table
// first.
TME_MemoSheet_Form* TME_MemoList_Form::ShowSheet()
{
    auto field = [this](const char* name) { return T_ME00001->FieldByName(QString::fromLatin1(name)); };
    auto* sheet = new TME_MemoSheet_Form(SheetArea);
    sheet->ShowMemo(field("CAPTIO")->AsString(), TColor(field("COLORS")->AsLargeInt()), field("NOTICE")->AsString());
    // Sizes below the minimum are raised: a stored width of 0 becomes MemoMinimumSize.
    sheet->setGeometry(field("POSLEF")->AsInteger(), field("POSTOP")->AsInteger(),
                       qMax(MemoMinimumSize, field("POSWID")->AsInteger()),
                       qMax(MemoMinimumSize, field("POSHEI")->AsInteger()));
    sheet->iMemoTable = T_ME00001;
    sheet->iMEMNUM = field("MEMNUM")->AsInteger();
    connect(sheet, &TME_MemoSheet_Form::PlaceChanged, this, [this] { FitArea(); });
    // Shown before FitArea, because Sheets() skips hidden sheets and the new one would not be
    // measured.
    sheet->show();
    FitArea();
    return sheet;
}

void TME_MemoList_Form::FitArea()
{
    QRect all;
    for (TME_MemoSheet_Form* sheet : Sheets())
        all |= sheet->geometry();
    // A sheet at (300, 20) of 200 x 150 has right 499 and bottom 169, so the area needs 500 x 170.
    // Without sheets the null rectangle ends at -1, which gives 0 x 0.
    SheetArea->setMinimumSize(all.right() + 1, all.bottom() + 1);
}

// Adds sheets without removing any, so a second call would show each memo twice.
void TME_MemoList_Form::LoadMemoBoard()
{
    T_ME00001->Database = MainConnector.Database;
    T_ME00001->Transaction = MainConnector.Transaction;
    T_ME00001->Filter = MemoBoardFilter(CurrentMANDAT);
    Global_DBFunctions_Form->IBOpenTable(T_ME00001);
    T_ME00001->FetchAll();
    for (T_ME00001->First(); !T_ME00001->Eof(); T_ME00001->Next())
        ShowSheet();
}

void TME_MemoList_Form::NewClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_ME00001"), true))
        return;
    // The number -1 asks for a new memo. The count passed is one less than the sheets shown: 2 for
    // three sheets, -1 for an empty board.
    if (ShowMemoEditor(this, -1, int(Sheets().size()) - 1) != DialogResult::OK)
        return;
    Global_DBFunctions_Form->IBOpenTable(T_ME00001);
    T_ME00001->FetchAll();
    // NewMEMNUM was set by the editor. If the reopened table does not contain that row under the
    // board's filter, no sheet appears.
    if (T_ME00001->Locate(QStringLiteral("MEMNUM"), NewMEMNUM))
        ShowSheet()->raise();
}

void TME_MemoList_Form::SaveSheetPositions()
{
    for (TME_MemoSheet_Form* sheet : Sheets())
        sheet->StorePlace();
}

void TME_MemoList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        NewClick();
    else if (iAnchor == QLatin1String("Exit"))
        Release();
}

void TME_MemoList_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: AdvFunctionPanelAnchorClick(QStringLiteral("New")); break;
    case Qt::Key_F8: Release(); break;
    // Returns before accept(), leaving the fate of other keys to the base class.
    default: TForm::FormKeyDown(event); return;
    }
    event->accept();
}

void TME_MemoList_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Places are stored before the sheets close, because Sheets() no longer returns closed ones.
    RunGuarded([this] { SaveSheetPositions(); });
    // The loop walks a list built beforehand, so closing sheets does not disturb it.
    for (TME_MemoSheet_Form* sheet : Sheets())
        sheet->close();
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

#pragma once
// The memo board "Notizen": the embedded working window that shows every
// memo of the logged-in user in the current tenant as a sheet, a small
// coloured window inside the board's white area, placed and sized as the
// user left it. The side panel offers "Neu" (F5) and "Schliessen" (F8).
//
// A sheet (TME_MemoSheet_Form) paints its own frame and title bar: the
// caption in bold, a delete button (a cross) and an edit button (three
// strokes) at the right end. Dragging the title bar moves the sheet,
// dragging its frame resizes it (at least 50 x 50 pixels); the new place is
// stored as soon as the mouse is released, and again when the board closes.
// A double click on the sheet or its text, or the edit button, opens the
// memo editor; the delete button deletes the memo after asking.
//
// While the memo table is read-only for the user, places are not stored and
// deleting refuses with "Sie haben keine Berechtigung.".
#include "core/util/LayoutColors.h"
#include "platform/forms/Forms.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class IBTable;
class QScrollArea;
class QTextEdit;
class TtrFunctionPanel;

class TME_MemoSheet_Form : public QWidget {
    Q_OBJECT
public:
    explicit TME_MemoSheet_Form(QWidget* parent = nullptr);

    IBTable* iMemoTable = nullptr; // the board's memo table
    int iMEMNUM = -1;              // the memo shown
    // Frame width at the sides and at the bottom, and the height of the
    // title bar with the top frame.
    int iBorderX = 4;
    int iBorderY = 4;
    int iBorderYCaption = 21;

    QTextEdit* EditNOTICE = nullptr;

    QString Title() const { return m_title; }
    TColor Color() const { return m_color; }
    // Title, colour (also of the text's background) and rich text.
    void ShowMemo(const QString& iCaption, TColor iColor, const QString& iNotice);

    // The buttons of the title bar in the sheet's coordinates.
    QRect DeleteButtonRect() const;
    QRect EditButtonRect() const;

    // Asks "Wirklich löschen?"; on Yes deletes the memo and closes the sheet.
    void DeleteClick();
    // The memo editor; on OK the sheet takes over title, colour and text.
    // A memo deleted elsewhere is said to be gone and the sheet closes.
    void EditClick();
    // Stores the sheet's place and size when the table is writable.
    void StorePlace();

signals:
    // The sheet was moved or resized by the user.
    void PlaceChanged(TME_MemoSheet_Form* sheet);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which edges a press at the point drags (Qt::Edges), or none.
    Qt::Edges EdgesAt(const QPoint& iPos) const;
    void LayoutText();
    QString m_title;
    TColor m_color = 0;
    enum class TDrag { None, Move, Size } m_drag = TDrag::None;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

class TME_MemoList_Form : public TForm {
    Q_OBJECT
public:
    explicit TME_MemoList_Form(QWidget* parent = nullptr);
    ~TME_MemoList_Form() override;

    IBTable* T_ME00001 = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget* SheetArea = nullptr; // the sheets' parent
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

    // Reads the user's memos of the tenant and shows one sheet per row.
    void LoadMemoBoard();
    // The sheets shown, in the order they were made.
    QList<TME_MemoSheet_Form*> Sheets() const;
    TME_MemoSheet_Form* SheetOf(int iMEMNUM) const;
    // "Neu": the editor for a new memo, its sheet shown on OK.
    void NewClick();
    // Stores the place and size of every sheet.
    void SaveSheetPositions();

    // The anchors "New" and "Exit".
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TME_MemoSheet_Form* ShowSheet();
    void FitArea();
    bool m_loaded = false;
    bool m_closed = false;
};

#pragma once
// The workbook control as the spreadsheet commands see it: the workbook, the
// active sheet, the selection of each sheet, the view switches (grid lines,
// headers, scroll bars, sheet tabs, formulas shown), the protection, the
// update brackets and the clipboard of the run. No widget: the editor
// window shows it.
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QByteArray>
#include <QObject>

class TcxSpreadSheetBook : public QObject {
    Q_OBJECT
public:
    explicit TcxSpreadSheetBook(QObject* parent = nullptr);
    ~TcxSpreadSheetBook() override;

    Sheet::TWorkbook* Book() const { return m_book; }

    // The selection of a sheet: cell indexes, -1 for none.
    struct TSelection {
        int Left = -1, Top = -1, Right = -1, Bottom = -1;
        bool operator==(const TSelection& o) const
        {
            return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
        }
    };

    int ActivePage() const;
    void SetActivePage(int page);
    int PageCount() const { return m_book->SheetCount(); }
    TSelection Selection() const;
    void SetSelection(const TSelection& selection);
    void SetSelection(int left, int top, int right, int bottom) { SetSelection(TSelection{left, top, right, bottom}); }
    // The selection as a range of the active sheet (null rectangle when none).
    Sheet::TRange SelectionRange() const;

    // View switches.
    bool ShowGrid = true;
    bool ShowHeaders = true;
    bool ShowScrollBars = true;
    bool ShowCaptionBar = true;
    bool ShowFormulas = false;
    bool R1C1ReferenceStyle = false;
    // The last column and row the editor shows (the visible area).
    int VisibleRight = 9;
    int VisibleBottom = 29;

    bool Protected() const { return m_book->Protected(); }
    void SetProtected(bool on) { m_book->SetProtected(on); }
    bool AutoRecalc() const { return m_book->AutoRecalc(); }
    void SetAutoRecalc(bool on) { m_book->SetAutoRecalc(on); }

    // Batched updates: the control repaints once at the end.
    void BeginUpdate() { ++m_updates; }
    void EndUpdate();
    int UpdateCount() const { return m_updates; }
    void UpdateControl() { emit Updated(); }

    // The history of the workbook: complex actions group their changes.
    void StartComplexAction(const QString& caption) { m_book->BeginMacro(caption); }
    void StopComplexAction() { m_book->EndMacro(); }

    // The clipboard of the control (shared by every workbook of the run).
    static Sheet::TClip& Clipboard();
    void CopyToClipboard(bool isCut);
    void PasteFromClipboard(int col, int row);

    // Stored form (.xlsx); failures throw Sheet::TWorkbookFileError.
    QByteArray SaveToStream() const;
    void LoadFromStream(const QByteArray& data);
    void SaveToFile(const QString& fileName) const;
    // An .xlsx or .ods file; confirm is asked before it replaces the
    // workbook when cells keep only their value (false: nothing changed).
    bool LoadFromFile(const QString& fileName, const Sheet::TLoadConfirm& confirm = {});

signals:
    void Updated();

private:
    Sheet::TWorkbook* m_book;
    int m_activeSheetId = -1;
    QHash<int, TSelection> m_selections; // by sheet id
    int m_updates = 0;
};

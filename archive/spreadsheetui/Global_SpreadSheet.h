#pragma once
// The spreadsheet service: the commands on a workbook control (every change
// a user makes to a calculation goes through one of them; each lifts the
// protection only for its own work), the custom-formula lock, the export
// with custom formulas replaced by values, the copy of a workbook, the text
// of a cell reference, and the function catalogue (dxMemFormula) with the
// insertion of a template into a formula edit.
//
// The dialogs of the commands (size, cells, names, find and replace, cell
// format) are hooks, set to the program's dialogs when the module is made;
// a test may put its own in their place.
#include "archive/spreadsheet/SpreadSheetBook.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QColor;
class QFont;
class QLineEdit;
class QPlainTextEdit;
class TDataSource;
class TMemTable;

// The list of custom function names every caller passes: this system
// defines none.
const QStringList& CustomFormulaNames();

class TGlobal_SpreadSheet_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_SpreadSheet_Form(QObject* parent = nullptr);
    ~TGlobal_SpreadSheet_Form() override;

    // The function catalogue.
    TMemTable* dxMemFormula = nullptr;
    TDataSource* dxMemFormula_Data = nullptr;
    void InitFormula();
    void InsertFormula(TMemTable* iDataSet, const QString& iFORGRP, const QString& iFORTXT, const QString& iFORSYN,
                       const QString& iFORINF);
    void AddFormulaToEdit(QLineEdit* iEdit, const QString& iFormula, bool iSpreadSheet);
    void AddFormulaToAdvMemo(QPlainTextEdit* iMemo, const QString& iFormula);

    // History and clipboard.
    void DoUndo(TcxSpreadSheetBook* iBook);
    void DoRedo(TcxSpreadSheetBook* iBook);
    void DoCut(TcxSpreadSheetBook* iBook);
    void DoCopy(TcxSpreadSheetBook* iBook);
    void DoPaste(TcxSpreadSheetBook* iBook);
    void DoClear(TcxSpreadSheetBook* iBook);
    // Selection.
    void DoSelectAll(TcxSpreadSheetBook* iBook);
    void DoSelectRow(TcxSpreadSheetBook* iBook);
    void DoSelectCol(TcxSpreadSheetBook* iBook);
    void DoSelectRows(TcxSpreadSheetBook* iBook, int iStart, int iEnd);
    void DoSelectCols(TcxSpreadSheetBook* iBook, int iStart, int iEnd);
    void DoSelectCellsWithShift(TcxSpreadSheetBook* iBook, int iCol, int iRow);
    // Fill and sort.
    void FillDown(TcxSpreadSheetBook* iBook);
    void FillRight(TcxSpreadSheetBook* iBook);
    void SortAscending(TcxSpreadSheetBook* iBook);
    void SortDescending(TcxSpreadSheetBook* iBook);
    // View.
    void ShowGrid(TcxSpreadSheetBook* iBook);
    void ShowHeader(TcxSpreadSheetBook* iBook);
    void ShowScrollBar(TcxSpreadSheetBook* iBook);
    void ShowCaptionBar(TcxSpreadSheetBook* iBook);
    void ShowFormulas(TcxSpreadSheetBook* iBook);
    void SetAutoRecalc(TcxSpreadSheetBook* iBook);
    void DoRecalc(TcxSpreadSheetBook* iBook);
    // Formats.
    void FormatCells(TcxSpreadSheetBook* iBook);
    // "None", "Top", "Left", "Bottom", "Right", "Rect", "Horz", "Vert", "All".
    void SetBorder(TcxSpreadSheetBook* iBook, const QString& iType);
    void SetFont(TcxSpreadSheetBook* iBook);
    // 0 bold, 1 italic, 2 underline.
    void SetFontStyle(TcxSpreadSheetBook* iBook, int iFontStyle);
    void SetFontName(TcxSpreadSheetBook* iBook, const QString& iFontName);
    void SetFontSize(TcxSpreadSheetBook* iBook, int iFontSize);
    // 1 left, 2 centred, 3 right.
    void SetHorzAlign(TcxSpreadSheetBook* iBook, int iAlign);
    void ReplaceFormat(TcxSpreadSheetBook* iBook, const QString& iOld, const QString& iNew);
    // Rows, columns and cells.
    void ShowCells(TcxSpreadSheetBook* iBook, bool iCols, bool iRows);
    void HideCells(TcxSpreadSheetBook* iBook, bool iCols, bool iRows);
    void SetColSize(TcxSpreadSheetBook* iBook);
    void SetRowSize(TcxSpreadSheetBook* iBook);
    void SetDefaultColSize(TcxSpreadSheetBook* iBook);
    void SetDefaultRowSize(TcxSpreadSheetBook* iBook);
    void MergeCells(TcxSpreadSheetBook* iBook);
    void SplitCells(TcxSpreadSheetBook* iBook);
    void InsertCells(TcxSpreadSheetBook* iBook);
    void DeleteCells(TcxSpreadSheetBook* iBook);
    void InsertRows(TcxSpreadSheetBook* iBook);
    void InsertCols(TcxSpreadSheetBook* iBook);
    void DeleteRows(TcxSpreadSheetBook* iBook);
    void DeleteCols(TcxSpreadSheetBook* iBook);
    void EditNames(TcxSpreadSheetBook* iBook);
    void InsertFunction(TcxSpreadSheetBook* iBook, const QString& iFunction);
    // Sheets.
    void AddTable(TcxSpreadSheetBook* iBook);
    void EditTable(TcxSpreadSheetBook* iBook);
    void DeleteTable(TcxSpreadSheetBook* iBook);
    void MoveTableLeft(TcxSpreadSheetBook* iBook);
    void MoveTableRight(TcxSpreadSheetBook* iBook);
    void FindAndReplace(TcxSpreadSheetBook* iBook);
    // The reference text of a range of sheet iSheet (iCellsRef: the range's
    // rows and columns): a defined name covering it exactly (text form
    // only), else A1 or R1C1 references joined by ":" (" x " in text form);
    // "$" signs while Ctrl is held.
    QString MyCellsNameByRef(TcxSpreadSheetBook* iBook, int iSheet, const Sheet::TRange& iCellsRef, bool iIsText);
    // The custom-formula lock.
    void LockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula);
    void UnlockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula);
    void LockUnlockCustomFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula, bool iDoLock);
    void LockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula);
    void UnlockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula);
    void LockUnlockCustomFormulaOld(TcxSpreadSheetBook* iBook, const QStringList& iFormula, bool iDoLock);
    void ReplaceFormula(TcxSpreadSheetBook* iBook, const QStringList& iFormula);
    // Writes a copy with the custom formulas replaced by values; the
    // workbook itself, its history included, stays as it was. Throws
    // Sheet::TWorkbookFileError when the file cannot be written.
    void ReplaceFormulaAndExport(TcxSpreadSheetBook* iBook, const QStringList& iFormula, const QString& iFileName);
    // Copies iSource into iDest (through the temporary folder with iFile);
    // iDestStream, when given, receives the stored form. The destination
    // changes only when the copy is complete.
    void CopySpreadSheetBook(TcxSpreadSheetBook* iSource, TcxSpreadSheetBook* iDest, bool iFile);
    void CopySpreadSheetBook(TcxSpreadSheetBook* iSource, TcxSpreadSheetBook* iDest, QByteArray* iDestStream, bool iFile);
    void ClearSpreadSheetBook(TcxSpreadSheetBook* iBook);

    // Dialog hooks. Each returns true when confirmed.
    std::function<bool(const QString& iTitle, double& ioSize)> SizeDialog;
    // Mode "Insert" or "Delete"; oShift: 0 cells down (up), 1 cells right
    // (left), 2 whole rows, 3 whole columns.
    std::function<bool(const QString& iMode, int& oShift)> CellsDialog;
    std::function<void(TcxSpreadSheetBook* iBook)> NamesDialog;
    std::function<void(TcxSpreadSheetBook* iBook)> ReplaceDialog;
    std::function<void(TcxSpreadSheetBook* iBook)> FormatDialog;
    std::function<bool(const QString& iTitle, QString& ioCaption)> CaptionDialog;
    std::function<bool(QFont& ioFont, QColor& ioColor)> FontDialog;
    // Whether the Ctrl key is held at the moment.
    std::function<bool()> CtrlDown;

private:
    void Fill(TcxSpreadSheetBook* iBook, bool iDown);
    void Sort(TcxSpreadSheetBook* iBook, bool iAscending);
    void SetSize(TcxSpreadSheetBook* iBook, bool iCols);
    void ShowHide(TcxSpreadSheetBook* iBook, bool iCols, bool iRows, bool iHidden);
    void ChangeCells(TcxSpreadSheetBook* iBook, bool iInsert);
    void ChangeStyles(TcxSpreadSheetBook* iBook, const QString& iCaption,
                      const std::function<void(int iRow, int iCol, Sheet::TCellStyle&)>& iChange);
    int EndColumn(TcxSpreadSheetBook* iBook) const;
    int EndRow(TcxSpreadSheetBook* iBook) const;
};

extern TGlobal_SpreadSheet_Form* Global_SpreadSheet_Form;
void ResetSpreadSheetGlobals();

#pragma once
// The spreadsheet editor: the working surface of a calculation, embedded by
// the calculation window. Top to bottom: the quick-access bar, the ribbon
// (tabs of tool bars whose entries call the spreadsheet commands), the
// formula bar (reference of the selection, the edit-mode buttons and the
// cell text) and the workbook. The workbook stays protected: cells change
// only through the formula bar's edit mode and through the commands.
//
// Keys as in the spreadsheet programs people know: a character typed on the
// workbook starts editing with it, F2 edits the cell, Enter commits and moves
// down, Tab commits and moves right (Shift the other way), Escape restores;
// Ctrl+Z/Y undo and redo, Ctrl+C/X/V copy, cut and paste, also as
// tab-separated text through the system clipboard. While a formula is typed,
// a click or a drag over cells writes their reference into it (absolute
// with Ctrl, prefixed with the sheet's caption on another sheet).
//
// A text that is no valid formula is not committed: the formula bar stays in
// edit mode with the text, and a message says why.
#include "platform/forms/Forms.h"

#include <QList>
#include <QKeySequence>
#include <QPoint>
#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TcxSpreadSheetBook;
class TSpreadSheetBookView;

class TGlobal_SpreadSheetEdit_Form : public TForm {
    Q_OBJECT
    // For the window it is embedded in (SaveQuestion.h): whether the user
    // changed the workbook since it was loaded, or is typing a cell's text.
    Q_PROPERTY(bool UserModified READ UserModified)
public:
    explicit TGlobal_SpreadSheetEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_SpreadSheetEdit_Form() override;

    // The workbook control (what the commands and the calculation window
    // work on) and its widget.
    TcxSpreadSheetBook* SpreadSheetBook = nullptr;
    TSpreadSheetBookView* SpreadSheetView = nullptr;

    // The ribbon and its bars.
    QToolBar* dxBarStart = nullptr; // quick access "Symbolleiste"
    QTabWidget* dxRibbon = nullptr;
    QWidget* dxRibbonTabSystem = nullptr;
    QWidget* dxRibbonTabEdit = nullptr;
    QWidget* dxRibbonTabFormat = nullptr;
    QWidget* dxRibbonTabData = nullptr;
    // The formula bar.
    QWidget* PanelEdit = nullptr;
    QLineEdit* EditCellRect = nullptr;
    QToolButton* ImageNoEdit = nullptr;
    QToolButton* ImageFunction = nullptr;
    QToolButton* ImageCancel = nullptr;
    QToolButton* ImageOK = nullptr;
    QLineEdit* EditValue = nullptr;
    QSplitter* Splitter = nullptr;
    QFontComboBox* MenuFontName = nullptr;
    QComboBox* MenuFontSize = nullptr;
    QComboBox* MenuSummary = nullptr;
    QMenu* PopupSpreadSheet = nullptr;

    // The bar entry of a component name ("MenuPaste"), null when none.
    QAction* Entry(const QString& iName) const;

    // Window fields.
    bool iReadOnly = false;
    bool iNoUpdate = false;
    bool iNoMenuUpdate = false;
    QPoint iEditCell;
    int iEditSheet = -1;
    QString iEditTextOld;
    QString iEditText;
    QString iEditRect;
    int iEditSelStart = 1;
    int iEditSelLength = 0;
    bool iInShift = false;
    bool iInSelectRows = false;
    bool iInSelectCols = false;
    int iStartCol = -1, iStartRow = -1, iEndCol = -1, iEndRow = -1;
    bool iIsEditing = false;

    void InitParams();
    void SetReadOnly();
    void SaveRegistry();
    void SetEditMode(bool iMode, bool iOK);
    // False when a commit was refused (the bar stays in edit mode).
    bool SetEditMode(bool iMode, bool iOK, bool iSetFocus);
    void ShowCustomFormulaMenu();
    bool UserModified() const;

    // The settings section of the bar layout.
    QString BarLayoutSection() const;

    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildRibbon();
    void BuildFormulaBar();
    void BuildPopup();
    void LoadBarLayout();
    void SetItemsEnabled(bool iOn);
    void RefreshBar();
    void OnSelectionSet();
    void OnActiveSheetChanged();
    void InsertReference();
    void CaptureEditText();
    void CommitAndMove(int iRows, int iCols);
    void ShowFunctionCatalogue();
    void Print();
    void ImportBook();
    void ExportBook(bool iNative);
    void FontNameChosen(const QString& iText);
    void FontSizeChosen(const QString& iText);
    bool GridMouse(QObject* watched, QEvent* event);
    bool GridKey(QKeyEvent* event);
    bool BarKey(QKeyEvent* event);
    void ShowPopup(QWidget* iSource, const QPoint& iPos);
    // A bar entry: iFlags of EntryChanges (blocked in read-only mode) and
    // EntryRefresh (the formula bar shows the selection afterwards).
    QAction* AddEntry(const char* iName, const char* iCaption, const std::function<void()>& iRun, int iFlags,
                      const QKeySequence& iKey);
    void RunEntry(const std::function<void()>& iRun, int iFlags);
    QList<QAction*> m_entries;
    QList<QToolBar*> m_changingBars;
    QList<QWidget*> m_editTabs;
    QMenu* m_viewMenu = nullptr;
    int m_barHeight = 0; // the stored height of the formula bar, set when first shown

};

extern TGlobal_SpreadSheetEdit_Form* Global_SpreadSheetEdit_Form;

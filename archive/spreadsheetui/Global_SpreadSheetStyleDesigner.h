#pragma once
// The cell format dialog of the spreadsheet editor: number format, font,
// alignment, borders, fill from the workbook's 56-colour palette and
// protection of the selected cells. It opens on the style of the
// selection's top-left cell; OK gives every selected cell what was changed
// in the dialog (what was left alone stays as each cell has it), as one step
// of the workbook's history. It runs modally on the stack.
#include "archive/spreadsheet/Workbook.h"
#include "platform/forms/Forms.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TcxSpreadSheetBook;

class TSpreadSheetStyleDesigner : public TDialogForm {
    Q_OBJECT
public:
    explicit TSpreadSheetStyleDesigner(QWidget* parent = nullptr);
    ~TSpreadSheetStyleDesigner() override;

    QTabWidget* PageControl = nullptr;
    // "Zahlen"
    QComboBox* ComboNumberFormat = nullptr; // editable: a format code of one's own
    // "Ausrichtung"
    QComboBox* ComboHorzAlign = nullptr;
    // "Schrift"
    QFontComboBox* ComboFontName = nullptr;
    QDoubleSpinBox* EditFontSize = nullptr;
    QCheckBox* CheckBold = nullptr;
    QCheckBox* CheckItalic = nullptr;
    QCheckBox* CheckUnderline = nullptr;
    QComboBox* ComboFontColor = nullptr;
    // "Rahmen": line style and colour of each edge (top, left, bottom, right)
    QComboBox* ComboBorderStyle[4] = {};
    QComboBox* ComboBorderColor[4] = {};
    // "Muster"
    QComboBox* ComboFillColor = nullptr; // first entry "Keine Farbe"
    // "Schutz"
    QCheckBox* CheckLocked = nullptr;
    QCheckBox* CheckHidden = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // The style the dialog shows first.
    void LoadStyle(const Sheet::TCellStyle& iStyle);
    // The style as the dialog's controls give it.
    Sheet::TCellStyle ChosenStyle() const;
    const Sheet::TCellStyle& LoadedStyle() const { return m_loaded; }

private:
    Sheet::TCellStyle m_loaded;
};

extern TSpreadSheetStyleDesigner* SpreadSheetStyleDesigner;

namespace kc::archive {
// Gives ioCell what differs between iBefore and iAfter, attribute by
// attribute (each border edge on its own).
void ApplyStyleChange(Sheet::TCellStyle& ioCell, const Sheet::TCellStyle& iBefore, const Sheet::TCellStyle& iAfter);
// The format dialog for the selection of the workbook, shown modally; on OK
// the change goes to every selected cell as one step of the history.
void ExecSpreadSheetStyleDesigner(TcxSpreadSheetBook* iBook);
} // namespace kc::archive

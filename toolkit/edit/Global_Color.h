#pragma once
// The colour dialog "Farbe": a colour choice with the program's colour list
// (shown as colour boxes; the first, white, stands for "Standard") and a
// button beside it that opens the colour picker for further colours.
//
// Calling protocol: create into Global_Color_Form, call LoadColor, show
// modally; when LastDialogResult is 0, SelectedColor holds the colour.
// Enter and F8 press "OK", Escape "Abbrechen".
#include "toolkit/edit/ValueDialog.h"
#include "core/util/LayoutColors.h"

class QComboBox;
class QIcon;
class QLabel;
class QToolButton;
class QVariant;

// The picture of a colour box in the colour lists: the colour in a grey frame.
QIcon ColorBoxIcon(TColor iColor);
// A colour combo box of colour boxes without descriptions: the program's
// colour list, each colour's name kept as its item's hint; the first item,
// "Standard", shows white and stands for the value given.
void SetColorBoxComboBox(QComboBox* iCombo, const QVariant& iStandardValue);
// Selects the colour's item, adding a colour that is not in the list behind
// the others; returns its index.
int ShowColorBox(QComboBox* iCombo, TColor iColor);

// The colour confirmed in the last colour dialog; unchanged by a dialog
// that was cancelled.
extern TColor SelectedColor;

class TGlobal_Color_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_Color_Form(QWidget* parent = nullptr);
    ~TGlobal_Color_Form() override;

    // Shows the colour iColor; a colour that is not in the list is added to
    // it. A non-empty caption replaces the dialog's.
    void LoadColor(TColor iColor);
    void LoadColor(const QString& iFormCaption, TColor iColor);

    QLabel* LabelColor;
    // The item data is the TColor; the colour's name is the item's hint.
    QComboBox* EditColor;
    // Opens the colour picker preset with the colour shown.
    QToolButton* EditColorDialog;

    // The colour shown.
    TColor Color() const;

protected:
    void TakeOver() override;

private:
    void ShowColor(TColor iColor);
    void ColorDialogClick();
};

extern TGlobal_Color_Form* Global_Color_Form;

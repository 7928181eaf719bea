#pragma once
// The rating dialog "Bewertung": six choices from no star to five stars,
// each a picture beside a radio button. A click on a picture chooses it; a
// double click on a picture or a radio button presses "OK".
//
// Calling protocol: create into Global_Star_Form, call LoadStar, show
// modally; when LastDialogResult is 0, SelectedStar holds the rating.
// Enter and F8 press "OK", Escape "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

#include <array>

class QLabel;
class QRadioButton;

// The rating confirmed in the last rating dialog (0 to 5); unchanged by a
// dialog that was cancelled.
extern int SelectedStar;

class TGlobal_Star_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_Star_Form(QWidget* parent = nullptr);
    ~TGlobal_Star_Form() override;

    // Chooses the rating iStar; a number outside 0 to 5 starts at no star.
    // A non-empty caption replaces the dialog's.
    void LoadStar(int iStar);
    void LoadStar(const QString& iFormCaption, int iStar);

    // ImageStar0 .. ImageStar5 and CheckStar0 .. CheckStar5.
    std::array<QLabel*, 6> ImageStar;
    std::array<QRadioButton*, 6> CheckStar;

protected:
    void TakeOver() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TGlobal_Star_Form* Global_Star_Form;

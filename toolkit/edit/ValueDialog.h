#pragma once
// The frame of the toolkit's modal value dialogs (the pickers, the filter
// value dialogs, the range selection): the dialog's controls above a row of
// buttons with "OK" and "Abbrechen" at its right end.
//
// Run with exec() on the stack (RunDialog, into its global instance), the
// dialog leaves LastDialogResult at 1 unless "OK" ran. Enter and F8 press "OK", Escape presses "Abbrechen", whichever of the
// dialog's controls has the focus (a drop-down list that is open keeps its
// keys).
#include "platform/forms/Forms.h"

#include <QList>

class QBoxLayout;
class QMenu;
class QPushButton;
class QVBoxLayout;

class TValueDialog : public TDialogForm {
    Q_OBJECT
public:
    QPushButton* BitBtnOK;
    QPushButton* BitBtnCancel;

protected:
    // name: the window's object name.
    TValueDialog(const QString& name, QWidget* parent);

    // The controls above the buttons; the row of the buttons (OK and Cancel
    // at its right end, room at its left for the dialog's own buttons).
    QVBoxLayout* Body() const { return m_body; }
    QBoxLayout* ButtonRow() const { return m_buttons; }
    // Style and translation (less the listed objects); after the subclass
    // built its controls. The keys above reach the dialog before the
    // controls that exist by then.
    void FinishCreation(const QList<const QObject*>& notTranslated = {});
    // A dialog of fixed size: the size its controls ask for, at least
    // iMinWidth wide.
    void FixSize(int iMinWidth);
    // An "Extras" button ("BitBtnExtras") at the left end of the button row
    // with its menu ("PopupExtras"); returns the menu.
    QMenu* AddExtrasButton(QPushButton** oButton);
    // Places the dialog in the middle of the screen.
    void CentreOnScreen();
    // The caption when one is given; an empty one keeps the dialog's own.
    void SetCaptionIfGiven(const QString& iFormCaption);

    // "OK": TakeOver, then LastDialogResult := 0 and the dialog closes.
    virtual void OKClick();
    // Hands the dialog's values over; nothing by default.
    virtual void TakeOver() {}
    // Moves the focus to "OK", so that an edit being typed is taken.
    void CommitEdits();
    // A key the frame did not handle; true when the dialog used it.
    virtual bool DialogKey(int key);
    // Dialogs with other keys: Enter presses nothing (the control keeps it),
    // F8 presses "Abbrechen" in place of "OK".
    bool EnterPressesOK = true;
    bool F8PressesOK = true;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_body;
    QBoxLayout* m_buttons;
};

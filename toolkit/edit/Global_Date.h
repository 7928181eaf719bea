#pragma once
// The date dialog "Datum": one date edit with a calendar and the button
// "Heute" beside it; a date typed wrongly becomes today's date.
//
// Calling protocol: create into Global_Date_Form, call LoadDate, show
// modally; when LastDialogResult is 0, SelectedDate holds the date.
// Enter and F8 press "OK" (a date being typed is taken), Escape
// "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QToolButton;
class TDateTyping;

// The date confirmed in the last date dialog; unchanged by a dialog that
// was cancelled.
extern QDate SelectedDate;

class TGlobal_Date_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_Date_Form(QWidget* parent = nullptr);
    ~TGlobal_Date_Form() override;

    // Shows the date iDate (today for no date). A non-empty caption
    // replaces the dialog's.
    void LoadDate(const QDate& iDate);
    void LoadDate(const QString& iFormCaption, const QDate& iDate);

    QLabel* LabelDate;
    QDateEdit* EditDate;
    QToolButton* EditDateToday;

protected:
    void TakeOver() override;

private:
    TDateTyping* m_typing;
};

extern TGlobal_Date_Form* Global_Date_Form;

#pragma once
// The dial window "TAPI Telefon": a number typed, chosen from the history or
// handed in, turned into the digits to dial (TAPI.h) and placed on the
// configured line. Tab "Nummer": the number, the keypad, "Amt holen",
// "Wählen" and "Auflegen"; tab "Optionen": outside-line code, country code
// and "Verlauf löschen". The window keeps its values in the settings'
// section "TAPI" ("GetLine", "CountryCode", "UseGetLine", "History").
// Enter dials, Escape hangs up, F8 closes.
#include "platform/forms/Forms.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TFM_TAPIDial_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFM_TAPIDial_Form(QWidget* parent = nullptr);
    ~TFM_TAPIDial_Form() override;

    // Puts the number into the number field.
    void LoadTELNUM(const QString& iTELNUM);

    QTabWidget* PageControl = nullptr;
    QComboBox* EditTELNUM = nullptr; // the history is its list
    QList<QPushButton*> DigitButtons; // "1" ... "9", "0"
    QPushButton* ButtonBack = nullptr; // "Löschen"
    QCheckBox* CheckGetLine = nullptr;
    QPushButton* ButtonDial = nullptr;
    QPushButton* ButtonHangUp = nullptr;
    QLineEdit* EditGetLine = nullptr;
    QLineEdit* EditCountryCode = nullptr;
    QPushButton* ButtonClearHistory = nullptr;
    QPushButton* ButtonClose = nullptr;

    // The dialled numbers, newest first.
    QStringList History() const { return m_history; }
    // The digits of the last "Wählen" (empty before).
    QString LastDigits() const { return m_lastDigits; }

    void DialClick();
    void HangUpClick();
    void ClearHistoryClick();
    // The next action is underlined: after a call "Auflegen", after the line
    // returned to idle "Wählen".
    void ShowNextAction(bool iCalling);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in the number field dials (the field would take it otherwise).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowHistory();
    QStringList m_history;
    QString m_lastDigits;
    bool m_stored = false;
};

// The open dial window, or null.
extern TFM_TAPIDial_Form* FM_TAPIDial_Form;

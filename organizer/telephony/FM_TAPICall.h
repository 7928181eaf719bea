#pragma once
// The incoming call window "Eingehender Anruf": the caller's number, the
// address found by it ("Anrufer") and the time of the call, with
// "Historie" (the address's history), "Adresse" (its editor, or "Neue
// Adresse" with the number preset when none was found) and "Schliessen".
// Enter, Escape and F8 close. A call without a number shows "unbekannt"
// and only "Schliessen".
#include "platform/forms/Forms.h"

#include <QString>

class QLabel;
class QPushButton;

class TFM_TAPICall_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFM_TAPICall_Form(QWidget* parent = nullptr);
    ~TFM_TAPICall_Form() override;

    // Fills the window for the caller's number (as delivered) and sounds the
    // bell.
    void LoadAlarm(const QString& iTELNUM);

    QString iActiveTELNUM;                           // the caller's number as delivered
    QString iActiveMyTELNUM = QStringLiteral("-9999"); // the number it was looked up by
    int iADRNUM = -1;                                // the address found

    QLabel* LabelNumber = nullptr; // "Nummer"
    QLabel* LabelCaller = nullptr; // "Anrufer"
    QLabel* LabelTime = nullptr;   // "Zeit"
    QPushButton* ButtonHistory = nullptr;
    QPushButton* ButtonAddress = nullptr;
    QPushButton* ButtonClose = nullptr;

    void HistoryClick();
    void AddressClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The incoming call window opened last, while it is open.
extern TFM_TAPICall_Form* FM_TAPICall_Form;

#pragma once
// "Angebote und Rechnungen": the turnover chart of an address. The user
// chooses a year, optionally a comparison year, the amount (net or gross as
// booked), the type, kind and status of the offers and invoices (the global
// filter items) and a number format; OK sums the address's records per
// period of each year and shows them in the sixteen-period chart. The
// dialog stays open for another choice until "Schliessen".
#include "platform/forms/Forms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TTableFilter;
struct TPeriodSeries;

class TFK_Turnover_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFK_Turnover_Form(QWidget* parent = nullptr);
    ~TFK_Turnover_Form() override;

    // The address (its name joins the caption when given).
    void LoadADRNUM(const QString& iCAPTIO, int iADRNUM);

    // The series of a year for the chosen amount and filter items.
    TPeriodSeries CalcTurnoverYear(int iYear, const QString& iColumn) const;
    // "OK": the chart, or "Auswahl unvollständig.".
    void BitBtnOKClick();

    QComboBox* EditYEAR_1 = nullptr;
    QCheckBox* CheckDOBOTH = nullptr;
    QComboBox* EditYEAR_2 = nullptr;
    QLineEdit* EditFAKTYP_1 = nullptr;
    QLineEdit* EditFAKART_1 = nullptr;
    QLineEdit* EditFAKSTA_1 = nullptr;
    QComboBox* EditFIELDS = nullptr;
    QComboBox* EditFORMAT = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void ChooseFilterValues(TTableFilter* iItem, QLineEdit* iEdit);
    QString iActiveCAPTIO;
    int iActiveADRNUM = -1;
    bool m_closed = false;
};

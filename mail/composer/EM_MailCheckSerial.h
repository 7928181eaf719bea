#pragma once
// "Empfänger Adressen prüfen": for every recipient of a serial mail (To, CC
// and BCC, numbered through) whether the address book knows exactly one
// address with its e-mail, and the values its placeholders will take. Only
// reports; shown without modality, frees itself when it closes.
#include "platform/forms/Forms.h"

class QLabel;
class QPushButton;
class TGrid;
class TGridTableView;
class TMemTable;

class TEM_MailCheckSerial_Form : public TForm {
    Q_OBJECT
public:
    explicit TEM_MailCheckSerial_Form(QWidget* parent = nullptr);

    TGrid* Grid = nullptr;
    TGridTableView* GridView = nullptr;
    TMemTable* dxMemMail = nullptr;
    QLabel* LabelTotals = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Fills the window with the recipients of the three texts and checks them.
    void LoadSerial(const QString& iTo, const QString& iCC, const QString& iBCC);
    // The totals as shown: found, not found, not unique.
    QString TotalsText() const { return m_totals; }

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CheckRows();
    QString m_totals;
};

#pragma once
// The working window "Reorganisieren": deletes old records of the kinds the
// administrator ticks, by a cut-off date, over the whole database. Kinds
// whose table this database does not hold yet stay disabled and say why.
// The work itself lies in SY_ReorganizeWork.
#include "platform/forms/Forms.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
struct TReorganizeChoice;

class TSY_Reorganize_Form : public TForm {
    Q_OBJECT
public:
    explicit TSY_Reorganize_Form(QWidget* parent = nullptr);
    ~TSY_Reorganize_Form() override;

    QLabel* LabelHeader = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetDelete = nullptr;
    QGroupBox* GroupBoxDate = nullptr;
    QComboBox* EditOperator = nullptr; // item data "<" or ">="
    QLabel* LabelDelete = nullptr;
    QDateEdit* EditDelete = nullptr;
    QGroupBox* GroupBoxObjects = nullptr;
    // One per kind, in the order of ReorganizeKinds(); the label beside each
    // holds why its kind is disabled, empty otherwise.
    QList<QCheckBox*> CheckBoxes;
    QList<QLabel*> LabelsUnavailable;
    QCheckBox* CheckBoxSPZTER = nullptr; // "Geburts-/Feiertage nicht löschen"
    QCheckBox* CheckBoxTERTYP = nullptr; // "Serien nicht löschen"
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonClose = nullptr;

    // The check box of a kind by its table, or null.
    QCheckBox* CheckBoxOf(const QString& table) const;
    // What the window's editors choose.
    TReorganizeChoice Choice() const;

    // "Jetzt löschen".
    void ButtonDeleteClick();
    void EditOperatorChange();
    void CheckBoxAppointmentsClick();

    void FormCloseQuery(bool& canClose) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    // Disables the kinds this database cannot reorganise and names the reason.
    void LoadAvailability();
    bool m_working = false;
};

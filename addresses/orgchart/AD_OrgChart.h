#pragma once
// "Mitarbeiter": one box of the organisation chart, its employee (chosen
// from the company's persons), department, position and colour, all bound
// to the current box of the chart table. A box with an employee shows the
// employee's department and position; they are chosen only for a box
// without employee.
//
// Calling protocol: create with the chart table and the persons, show
// modally; closing posts the box and commits retaining.
// Keys: Enter, Escape and F8 close; in "Mitarbeiter" F6 chooses the
// employee, Delete and F7 empty it.
#include "platform/forms/Forms.h"

class IBTable;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSource;

class TAD_OrgChart_Form : public TDialogForm {
    Q_OBJECT
public:
    TAD_OrgChart_Form(QWidget* parent, IBTable* iChart, IBTable* iPersons);

    QLineEdit* EditPERSON;
    QToolButton* ButtonPERSON;
    QComboBox* EditABTEIL;
    QComboBox* EditPOSITI;
    QComboBox* EditCOLORS;
    QPushButton* ButtonOK;

    // The selection dialog over the company's persons; a chosen person
    // becomes the box's employee with the person's department and position,
    // "Keine Auswahl" leaves the box without employee.
    void ChoosePerson();
    // The box without employee.
    void ClearPerson();
    // "Abteilung" and "Position" only for a box without employee.
    void UpdateEnabling();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Writes the employee (and with one its department and position) into
    // the box and posts it.
    void SetPerson(int iADRNUM, const QVariant& iABTEIL, const QVariant& iPOSITI);
    void ShowColor();

    IBTable* m_chart;
    IBTable* m_persons;
    TDataSource* m_chartSource;
    TDataSource* m_personSource;
    bool m_closed = false;
};

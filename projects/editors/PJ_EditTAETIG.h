#pragma once
// The activity editor "Tätigkeit": one activity of a project (a row of
// T_PJ00003 below an operation) with its done flag, due date, responsible
// user, planned hours and running costs and notes; the actual values booked
// against it with their deviation; its appointments and to-dos and its time
// and cost booking. It may be set done only when its operation's
// predecessor rule allows it (P_PJ00003E).
#include "projects/editors/PJ_ItemEdit.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TPJ_EditTAETIG_Form : public TPJ_ItemEdit_Form {
    Q_OBJECT
public:
    explicit TPJ_EditTAETIG_Form(QWidget* parent = nullptr);
    ~TPJ_EditTAETIG_Form() override;

    // Opens activity iPITNUM; iNoTERAUF disables "Termine" and "Aufgaben";
    // with a caption the window's caption becomes "Tätigkeit: " and it.
    // False when there is no such item.
    bool LoadTAETIG(int iPITNUM, bool iNoTERAUF, const QString& iCaption);

    // "Termine" (iToDos false) or "Aufgaben": the window of the activity's
    // appointments or to-dos.
    void ShowDatesOrToDos(bool iToDos);
    // "Zeiterfassung".
    void BookTime();

    QLineEdit* EditREFTXT = nullptr;
    QCheckBox* CheckISERLE = nullptr;
    QLabel* LabelPredecessor = nullptr;
    QDateEdit* EditERLDAT = nullptr;
    QPushButton* ButtonTermine = nullptr;
    QPushButton* ButtonAufgaben = nullptr;
    QPushButton* ButtonZeiterfassung = nullptr;

protected:
    void ShowValues() override;
    void HandOverOwn() override;

private:
    void StorePlan(const TMeasureRow& iRow);
    // Posts and commits the pending change before another window opens.
    bool SaveBeforeWindow();
    QWidget* m_pageActivity = nullptr;
    QWidget* m_pageEffort = nullptr;
};

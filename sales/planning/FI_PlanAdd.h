#pragma once
// What the dialogs that add subjects to a plan share ("Adresse einfügen",
// "Personalkosten einfügen"): the search box over the list of subjects
// (Enter searches, F7 clears and reads again), "Einfügen" and "Fertig"
// (Esc, F8), F9 for the record viewer, and the size and grid layout kept
// when the dialog closes.
#include "platform/forms/Forms.h"

class QBoxLayout;
class QLineEdit;
class QPushButton;
class TGridTableView;

class TFI_PlanAdd_Form : public TDialogForm {
    Q_OBJECT
public:
    ~TFI_PlanAdd_Form() override;

    // The search box emptied and the list read again.
    void ClearSearch();

    QLineEdit* EditNameFilter = nullptr;
    QPushButton* ButtonInsert = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    explicit TFI_PlanAdd_Form(QWidget* parent);
    // The search row "iLabel" in iLayout (typed text at most iLength).
    void AddSearchRow(QBoxLayout* iLayout, const QString& iLabel, int iLength);
    // The list read with the search text.
    virtual void FilterRows() = 0;
    // F9; nothing by default.
    virtual void ShowRecord() {}
    // The view whose layout is kept.
    virtual TGridTableView* RowsView() const = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;
};

#pragma once
// The season profile editor "Saisonverteilung": one profile of T_FI00001
// with its name, active flag and the running percentages reached at the end
// of months 1 to 11 (month 12 is always 100); the database derives the
// percentage of each month, which the editor shows beside them and as a
// bar chart. A new profile is made, numbered and committed when the editor
// opens; only OK (F8) keeps it, "Abbrechen", Esc and the close box remove
// it. Every change is stored at once and the row read again.
#include "sales/planning/FI_MonthChart.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QList>

class QCheckBox;
class QLineEdit;
class QMenu;

class TFI_SeasonEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TFI_SeasonEdit_Form(QWidget* parent = nullptr);
    ~TFI_SeasonEdit_Form() override;

    // Profile iSAINUM of the tenant; a number that does not exist (-1)
    // makes a new one. False when nothing opened (a new profile without the
    // insert privilege).
    bool LoadSAINUM(int iSAINUM);

    QLineEdit* EditSAINUM = nullptr;
    QLineEdit* EditSAITXT = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QList<QLineEdit*> EditKUM; // KUM_01 .. KUM_12 (the last shown only)
    QList<QLineEdit*> EditMON; // MON_01 .. MON_12, shown only
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupChart = nullptr;
    TMonthChart Chart;

protected:
    void RecordPosted() override { ShowValues(); }
    // A running percentage is typed as a plain number and shown as a
    // percentage once the focus leaves it.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;
    bool CanCloseRecord() override;

private:
    void ShowValues();
    // A typed running percentage: refused with a message (the text stays)
    // unless it is a number; else stored. False when refused.
    bool PostPercentage(int iMonth);
    bool m_loading = false;
};

#pragma once
// "Bericht ändern": renames a saved report of one window and sets its
// private flag, in all six report tables in one step (RenameReport of
// Global_Report). The caller checks first that the user may change it.
#include "platform/forms/Forms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TGlobal_ReportEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_ReportEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_ReportEdit_Form() override;

    // Window key and old name; the old name also as the new one, the
    // creator, and "Privater Bericht" ticked for iPRIVAT "T".
    void LoadReportName(const QString& iFORNAM, const QString& iREPORT, const QString& iSYSUSR,
                        const QString& iPRIVAT);
    void ButtonOKClick();

    QLineEdit* EditOldName = nullptr;  // "Alter Name"
    QLineEdit* EditNewName = nullptr;  // "Neuer Name"
    QCheckBox* CheckPrivate = nullptr; // "Privater Bericht"
    QLineEdit* EditSYSUSR = nullptr;   // "Angelegt von"
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString iActiveFORNAM;
    QString iActiveREPORT;
};

extern TGlobal_ReportEdit_Form* Global_ReportEdit_Form;

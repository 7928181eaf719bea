#pragma once
// The name dialog of a mail folder ("Ordner"): a new folder's name and
// whether it goes to the top level, or the new name of a folder. The caller
// makes it on the stack into EM_FolderName_Form, calls LoadFolderName, runs
// it modally and reads LastDialogResult (0 = OK), SelectedFolderName and
// SelectedFolderTop.
#include "platform/forms/Forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

extern QString SelectedFolderName;
extern bool SelectedFolderTop;

class TEM_FolderName_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_FolderName_Form(QWidget* parent = nullptr);
    ~TEM_FolderName_Form() override;

    QLabel* LabelName = nullptr;
    QLineEdit* EditMailFolderName = nullptr;
    QCheckBox* CheckMailFolderTop = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // An empty name: a new folder ("Neuer Ordner" offered); otherwise the
    // folder's name to change (no "Auf oberster Ebene").
    void LoadFolderName(const QString& iFolderName);
    void BitBtnOKClick();
    bool IsNew() const { return m_new; }

private:
    bool m_new = true;
};

extern TEM_FolderName_Form* EM_FolderName_Form;

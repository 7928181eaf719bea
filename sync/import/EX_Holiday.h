#pragma once
// The dialog "Feiertage": imports public holidays from a text file into the
// user's calendar and removes them again.
#include "platform/forms/Forms.h"

class QPushButton;

class TEX_Holiday_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEX_Holiday_Form(QWidget* parent = nullptr);
    ~TEX_Holiday_Form() override;

    QPushButton* ButtonImport = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Feiertage importieren": the rights, the file dialog, the import.
    void ButtonImportClick();
    // The import of a chosen file, with the status window and the closing message.
    void ImportFile(const QString& iFileName);
    // "Feiertage löschen": the rights, the question, the deletion.
    void ButtonDeleteClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

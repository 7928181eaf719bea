#pragma once
// The working window "Datenbank Export/Import": saves the whole database
// into an export file set and loads such a set back, with the server's users
// and their privileges; after a load the program ends so that it starts
// again on the loaded data. A third page switches inactive triggers on again.
// The work itself lies in IBExportImportWork.
#include "platform/forms/Forms.h"

#include <QStringList>

class QCheckBox;
struct TExportImportReport;
class QLabel;
class QPushButton;
class QTabWidget;

class TGlobal_IBExportImport_Form : public TForm {
    Q_OBJECT
public:
    explicit TGlobal_IBExportImport_Form(QWidget* parent = nullptr);
    ~TGlobal_IBExportImport_Form() override;

    QLabel* LabelHeader = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabExport = nullptr;
    QWidget* TabImport = nullptr;
    QWidget* TabOther = nullptr;
    QCheckBox* CheckExportUsers = nullptr;
    QLabel* LabelHint1 = nullptr;
    QLabel* LabelHint2 = nullptr;
    QPushButton* ButtonExport = nullptr;
    QCheckBox* CheckPreDelete = nullptr;
    QCheckBox* CheckIgnoreError = nullptr;
    QCheckBox* CheckStopTrigger = nullptr; // hidden; the triggers always skip the import's work
    QCheckBox* CheckNoRestart = nullptr;   // hidden
    QPushButton* ButtonImport = nullptr;
    QCheckBox* CheckStepMode = nullptr;
    QPushButton* ButtonStartTrigger = nullptr; // hidden
    QPushButton* BitBtnCancel = nullptr;

    // The names the running export wrote to "UserNames.txt".
    QStringList iExportUsers;
    // The users the running import created, each followed by CR LF.
    QString iNewUsers;
    // The version number of the set being imported.
    int iVersion = 0;

    // The file the next run uses instead of asking (set by tests).
    QString PresetFile;

    void ButtonExportClick();
    void ButtonImportClick();
    void ButtonStartTriggerClick();

    void FormKeyDown(QKeyEvent* event) override;

private:
    QString ChooseFile(bool save);
    void ShowRecordNumber(int number);
    void StepMessage(const QString& text);
    // What a run tells the status window and the step mode.
    TExportImportReport StatusReport();
    bool m_working = false;
};

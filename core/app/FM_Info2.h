#pragma once
// The system information ("Weitere Infos"): the versions of the program,
// the database, Qt and the database server, the server's memory and
// attached users, the connection, the tenant and the folders.
#include "core/app/InfoControls.h"

class QLabel;
class QPushButton;
class TtrLine;

// The server's memory in kilobytes as the window shows it: bytes / 1024
// (whole), with the locale's thousands separators, a blank and "K".
QString MemoryInKilobytes(qint64 bytes);

class TFM_Info2_Form : public TInfoForm {
    Q_OBJECT
public:
    explicit TFM_Info2_Form(QWidget* parent = nullptr);
    ~TFM_Info2_Form() override;

    QLabel* LabelApplication = nullptr;
    // "Version"
    QLabel* ValueApplication = nullptr;
    QLabel* ValueDatabase = nullptr;
    QLabel* ValueQt = nullptr;
    // "Interbase/Firebird"
    QLabel* ValueServerVersion = nullptr;
    QLabel* ValueMemory = nullptr;
    QLabel* ValueUsers = nullptr;
    // "Verbindung"
    QLabel* ValueUser = nullptr;
    QLabel* ValueProtocol = nullptr;
    QLabel* ValueServer = nullptr;
    QLabel* ValueDatabaseName = nullptr;
    QLabel* ValueMANDAT = nullptr;
    // "E-Mail"
    QLabel* ValueMailFolder = nullptr;
    // "Verzeichnisse"
    QLabel* ValueProgramFolder = nullptr;
    QLabel* ValueDataFolder = nullptr;
    QLabel* ValueTempFolder = nullptr;
    TtrLine* LineButton = nullptr;
    QPushButton* BitBtnOK = nullptr;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event) override;
    void BitBtnOKClick();

private:
    QList<QLabel*> m_values;
    QList<QLabel*> m_captions;
};

extern TFM_Info2_Form* FM_Info2_Form;
// Runs the system information modally on the stack, into FM_Info2_Form.
void ShowInfo2Form();

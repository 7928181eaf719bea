#pragma once
// The window beside the word processor ("Dokument in Bearbeitung"): makes
// the document file from the template (placeholders filled for an address),
// opens it in the desktop's word processor, watches the file, and takes it
// in as a new document on "Übernehmen" (and offers to when the file was
// saved and the window closes).
#include <QDateTime>
#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <QString>

class QFileSystemWatcher;
class QLabel;
class QPushButton;

class TDK_DocumentOffice_Form : public TDialogBase {
    Q_OBJECT
public:
    explicit TDK_DocumentOffice_Form(QWidget* parent = nullptr);
    ~TDK_DocumentOffice_Form() override;

    QLabel* LabelInfo1 = nullptr;
    QLabel* LabelFile = nullptr;
    QLabel* LabelState = nullptr;
    QPushButton* ButtonShow = nullptr;
    QPushButton* ButtonTakeOver = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // Keeps the arguments; the work starts when the window shows.
    void LoadOffice(const QString& iDOKTYP, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                    int iRNU_02, const QString& iAPPTYP, const QString& iAPPPAT, const QString& iSUBJEC);
    // Makes the file and opens it; false (the message shown, the window
    // closing) when no file could be made.
    bool StartOffice();
    // The file being worked on (empty before StartOffice).
    QString DocumentFile() const { return m_file; }
    // The file was saved since it was made.
    bool FileSaved() const;
    // Takes the file in as a new document through the document editor and
    // closes the window.
    void TakeOver();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowState();
    void OpenFile();

    QString iActiveDOKTYP;
    QString iActiveREFTYP;
    int iActiveREFNUM = -1;
    QString iActiveRTY_02;
    int iActiveRNU_02 = -1;
    QString iActiveAPPTYP;
    QString iActiveAPPPAT;
    QString iActiveSUBJEC;
    QString m_file;
    QDateTime m_made;
    qint64 m_madeSize = -1;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_started = false;
    bool m_done = false;
};

extern TDK_DocumentOffice_Form* DK_DocumentOffice_Form;

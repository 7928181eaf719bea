#pragma once
// "Archivierung": the four steps of the mail archive (MailArchive.h) on
// three pages: "Archivdatei" (load an archive file into the empty folder
// "Archiv", save folder "Archiv" into an archive file), "Kompression" (the
// level of new archive files, kept in the value "CompressionLevel" of the
// section "Forms\EM_MailArchive_Form") and "Archiv verarbeiten" (fill the
// archive up to a date, return its mails to their folders). Each step tells
// its result, or why it changed nothing, in a message box.
//
// Calling protocol: create, show modally; the caller reloads its list
// afterwards. Escape and F8 close it.
#include "platform/forms/Forms.h"

#include <QString>

class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The folder of the archive file chosen last in this session, where the
// archive's file dialogs start; empty: the user's documents folder.
extern QString LastArchiveFolder;
// Where a file dialog of the archive starts: LastArchiveFolder while it
// exists, else the user's documents folder.
QString ArchiveDialogFolder();
// Keeps the folder of a file chosen in one of the archive's dialogs.
void RememberArchiveFolder(const QString& iFile);

class TEM_MailArchive_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_MailArchive_Form(QWidget* parent = nullptr);
    ~TEM_MailArchive_Form() override;

    // The date the dialog opens with: the last day of the year before last.
    static QDate DefaultDate(const QDate& iToday);

    void ButtonLoadClick();
    void ButtonSaveClick();
    void ButtonFillClick();
    void ButtonReturnClick();

    // The level of the selected radio button (0 "Ohne" .. 3 "Maximum").
    int CompressionLevel() const;

    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonLoad = nullptr;
    QPushButton* ButtonSave = nullptr;
    QRadioButton* RadioLevel[4] = {}; // "Ohne", "Schnell", "Standard", "Maximum"
    QDateEdit* EditDate = nullptr;    // no date: its minimum (shown empty)
    QPushButton* ButtonFill = nullptr;
    QPushButton* ButtonReturn = nullptr;
    QPushButton* BitBtnClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool TempFolderMissing() const;
    bool m_closed = false;
};

#pragma once
// The picture viewer "Bild anzeigen": shows the attachments of a mail, one at
// a time, out of the attachment list it was opened from (a grid view whose
// dataset has the fields ATTIND, the part number, and ATTNAM, the file name).
// "Zurück" and "Vor" move the list's focus and show that attachment; a file
// that is not a picture (or does not load) shows a text in place of the
// picture. "Extras" prints, saves or copies the picture and switches between
// the picture's own size and the window's ("Stretch", stored with the
// window's size).
//
// Calling protocol: made on the stack into EM_MailPicture_Form, LoadMessage,
// run modally. The message must live while the window is shown.
#include "platform/forms/Forms.h"

#include <QImage>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TDataSet;
class TGridTableView;
class TMailMessage;

// Whether a file name has a picture extension (".JPG", ".JPEG", ".BMP",
// ".PNG", in any case).
bool IsMailPictureName(const QString& iName);

class TEM_MailPicture_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_MailPicture_Form(QWidget* parent = nullptr);
    ~TEM_MailPicture_Form() override;

    // Keeps the message and the list, then shows the attachment of the
    // list's focused row.
    void LoadMessage(const TMailMessage& iMessage, TGridTableView* iGridView);

    // The attachment of the list's current row.
    void ShowPicture();
    // +1 "Vor", -1 "Zurück": the list's focus moves (not past its ends).
    void StepPicture(int iDirection);
    // With stretch the picture fills the window, else it keeps its size and
    // the window scrolls.
    void ArrangePicture();
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool iOn);
    // Whether the picture (not the info text) is shown.
    bool PictureShown() const;

    QStackedWidget* PageControl;
    QWidget* TabPict;
    QWidget* TabInfo;
    QScrollArea* ScrollBox;
    QLabel* EditPict;
    QLabel* LabelInfo;
    QPushButton* BitBtnPrev;
    QPushButton* BitBtnNext;
    QPushButton* BitBtnExtras;
    QPushButton* BitBtnOK;
    QMenu* PopupExtras;
    QAction* MenuPrint;
    QAction* MenuSave;
    QAction* MenuCopy;
    QAction* MenuStretch;

    // The picture shown (null when the info text is shown).
    const QImage& Picture() const { return m_picture; }

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PrintPicture();
    void SavePicture();
    void CopyPicture();
    void ShowInfo(const QString& iText);
    void UpdateButtons();

    const TMailMessage* iActiveMessage = nullptr;
    TGridTableView* iActiveGridView = nullptr;
    TDataSet* iActiveDataSet = nullptr;
    QString iActiveATTNAM;
    QImage m_picture;
    bool m_stretch = false;
};

extern TEM_MailPicture_Form* EM_MailPicture_Form;

// Installs the viewer as the store's way of showing picture attachments.
void InstallMailPictureViewer();

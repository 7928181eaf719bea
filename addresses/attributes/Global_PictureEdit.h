#pragma once
// The picture editor "Bild bearbeiten" of the card designer's library: the
// number (read-only), the description and the picture (JPEG, stretched) of
// the current row of a picture table. "Extras" loads a picture from a file,
// saves it to one, cuts, copies, pastes and deletes it. OK posts a pending
// change and commits; "Abbrechen" cancels it. Without the right to write the
// table only "Speichern" and "Kopieren" are offered and nothing can be
// edited. Size and position are kept. Enter and F8 press "OK", Escape
// "Abbrechen".
#include "toolkit/edit/ValueDialog.h"

#include <functional>

class IBTable;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class TDataSource;

class TGlobal_PictureEdit_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_PictureEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_PictureEdit_Form() override;

    // Binds the editor to the current row of the data source's table; with
    // iDoLoad the file dialog for loading a picture opens at once.
    void LoadPict(TDataSource* iDataSource, bool iDoLoad);

    QLineEdit* EditPICNUM;
    QLineEdit* EditPICTXT;
    QLabel* EditPICTUR;
    QPushButton* BitBtnExtras;
    QMenu* PopupExtras;
    QAction* ActionLoad;
    QAction* ActionSave;
    QAction* ActionCut;
    QAction* ActionCopy;
    QAction* ActionPaste;
    QAction* ActionDelete;
    IBTable* iActiveIBTable = nullptr;

    // The file chosen to load from or save to; empty when the user cancels.
    // By default the file dialogs.
    std::function<QString()> ChooseLoadFile;
    std::function<QString()> ChooseSaveFile;

    void LoadFromFile();
    void SaveToFile();
    void CutPicture();
    void CopyPicture();
    void PastePicture();
    void DeletePicture();

protected:
    void TakeOver() override;
    void done(int result) override;

private:
    // Stores the picture as JPEG data in the row.
    void SetPicture(const QImage& iImage);
    QByteArray PictureData() const;
    void CommitRetaining();
    bool m_done = false;
};

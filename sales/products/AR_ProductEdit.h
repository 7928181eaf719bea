#pragma once
// The product editor "Artikel": one product of T_AR00001 with its text,
// number, active flag, rating, three product groups, prices and VAT code on
// the tab "Artikel", its rich-text note on "Notiz" and its picture on
// "Bild". A new product is inserted, numbered and committed as soon as the
// editor opens it (the record editor base); every change is posted and
// committed at once and the row read again, so that the values the database
// keeps (margin, VAT rate and amount, gross price, group texts) show at once.
#include "toolkit/edit/Global_RecordEdit.h"

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class TDBRichEdit;

class TAR_ProductEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TAR_ProductEdit_Form(QWidget* parent = nullptr);
    ~TAR_ProductEdit_Form() override;

    // Product iARTNUM of the tenant; a number that does not exist (-1) makes
    // a new one. False when nothing opened (a new product without the
    // insert privilege: no message).
    bool LoadARTNUM(int iARTNUM);

    // The notice on a picture of 20 KB and more; the picture stays.
    void CheckPictureSize();

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditARTNUM = nullptr;
    QLineEdit* EditARTTXT = nullptr;
    QLineEdit* EditZUONUM = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QComboBox* EditPRGR_A = nullptr;
    QComboBox* EditPRGR_B = nullptr;
    QComboBox* EditPRGR_C = nullptr;
    QLineEdit* EditEINNET = nullptr;
    QLineEdit* EditVERNET = nullptr;
    QLineEdit* EditDECKBE = nullptr;
    QComboBox* EditMWSTEU = nullptr;
    QLineEdit* EditMWSBET = nullptr;
    QLineEdit* EditVERBRT = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QLabel* EditPICTUR = nullptr;
    QToolBar* BarNotice = nullptr;
    QToolBar* BarPicture = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;

    // The file dialog of "Laden": the chosen file, empty when cancelled.
    std::function<QString(QWidget* iParent)> ChoosePictureFile;

protected:
    void HandOverEditors() override;
    void RecordPosted() override { ShowValues(); }
    bool CanCloseRecord() override;

private:
    void BuildWindow();
    void ShowValues();
    // A typed price: refused with a message (the text stays) unless it is
    // an amount; else written and read again. False when refused.
    bool PostPrice(QLineEdit* iEdit, const char* iColumn);
    void StorePicture(const QByteArray& iPicture);
    void ShowPicture();
    // Posts and commits a pending change, then runs the window.
    void RunSubWindow(const std::function<void()>& iOpen);
    bool m_loading = false;
};

// The editor on product iARTNUM (-1: a new one), modal; its result (0 when
// the product exists and was confirmed), also left in LastDialogResult.
int EditProductRecord(QWidget* iParent, int iARTNUM);

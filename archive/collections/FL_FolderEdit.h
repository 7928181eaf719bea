#pragma once
// The collection editor "Sammelmappe": the header of one collection of
// T_FL00001 on the tabs "Sammelmappe" and "Weiteres", its elements on the
// tab "Elemente" (P_FL00003C), each opened in the editor of its kind and
// removed from the collection. A record editor (Global_RecordEdit.h): a new
// collection is committed as soon as the editor opens it. Codes, the
// address and the status are posted at once; the other fields when the
// editor closes.
#include "toolkit/edit/Global_RecordEdit.h"

#include <functional>

class IBQuery;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class TDataSource;
class TDBRichEdit;
class TGrid;
class TGridBandedTableView;

class TFL_FolderEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TFL_FolderEdit_Form(QWidget* parent = nullptr);
    ~TFL_FolderEdit_Form() override;

    // Opens collection iFOLNUM; when the tenant has none (callers pass -1)
    // creates one with the fiscal year (unless empty), the business area
    // (unless -1) and the address (-1: none). iPERIOD is not used. False
    // when nothing was opened (a new collection on a read-only table).
    bool LoadFOLNUM(int iFOLNUM);
    bool LoadFOLNUM(const QString& iGSJAHR, int iGESBER, int iPERIOD, int iADRNUM, int iFOLNUM);

    QTabWidget* PageControl = nullptr;
    QWidget* TabFOLNUM = nullptr;
    QWidget* TabStruct = nullptr;
    QWidget* TabFILNUM = nullptr;
    QLineEdit* EditFOLTXT = nullptr;
    QLineEdit* EditFLGTXT = nullptr;
    QComboBox* EditSTATUS = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QCheckBox* EditVERTRA = nullptr;
    QLineEdit* EditADRNUM = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditGESBER = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QLineEdit* EditFILFOL = nullptr;
    QToolButton* BitBtnFolder = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    TGrid* Grid1 = nullptr;
    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* P_FL00003C = nullptr;
    TDataSource* DataSourceElements = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupFolder = nullptr;

    // The element list read again, keeping the focused element.
    void LoadElements();
    // "Ändern": the focused element in the editor of its kind.
    void EditElement();
    // "Löschen": the selected elements (else the focused one) removed after
    // the question.
    void DeleteElements();

    // The folder chooser (a test replaces it); true when one was chosen.
    std::function<bool(const QString& iCaption, QString& ioFolder)> ChooseFolder;

protected:
    void HandOverEditors() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowValues();
    void PostValue(const char* iColumn, const QVariant& iValue);
    void ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField, const char* iColumn,
                    bool iNumberShown);
    void ChooseAddress();
    void ChooseFolderClick();
    void OpenFolderClick();
    bool ElementGridFocused() const;
};

// Opens record iREFNUM of kind iREFTYP in the editor of its kind, modally.
void OpenFolderElement(QWidget* iParent, const QString& iREFTYP, int iREFNUM);
// The collection editor on iFOLNUM (-1: a new collection for address
// iADRNUM), modal; its result (0 when the collection exists afterwards).
int EditFolder(QWidget* iParent, int iADRNUM, int iFOLNUM);

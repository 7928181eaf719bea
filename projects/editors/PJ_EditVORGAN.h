#pragma once
// The operation editor "Vorgang": one operation of a project (a top-level
// row of T_PJ00003) with its due date, duration, warning days, success
// probability, predecessor, working-day rule, chart colour, responsible
// user and notes; its effort against plan, its activities and the documents
// filed for it. Closing after the due date changed shifts what follows the
// operation by the change (TUN_Project_Form::MoveVORGAN).
#include "projects/editors/PJ_ItemEdit.h"

#include <QDate>

class IBQuery;
class IBTable;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class TColorField;
class TDataSource;
class TGrid;
class TGridTableView;
class TProjectGauge;

class TPJ_EditVORGAN_Form : public TPJ_ItemEdit_Form {
    Q_OBJECT
public:
    explicit TPJ_EditVORGAN_Form(QWidget* parent = nullptr);
    ~TPJ_EditVORGAN_Form() override;

    // Opens operation iPITNUM; with a caption the window's caption becomes
    // "Vorgang: " and it. False when there is no such item.
    bool LoadVORGAN(int iPITNUM, const QString& iCaption);

    // "Ändern" of the activities: the activity editor on the focused one.
    void EditActivity();
    // "Neu", "Ändern" and "Löschen" of the documents.
    void NewDocument();
    void EditDocument();
    void DeleteDocuments();

    QLineEdit* EditREFTXT = nullptr;
    QCheckBox* CheckISERLE = nullptr;
    QCheckBox* CheckVORERL = nullptr;
    QDateEdit* EditERLDAT = nullptr;
    QLineEdit* EditERFWAH = nullptr;
    QSpinBox* EditVORWAR = nullptr;
    QLineEdit* EditVERTAG = nullptr;
    TProjectGauge* PaintBoxVERTAG = nullptr;
    QSpinBox* EditDAUTAG = nullptr;
    QLineEdit* EditSTRDAT = nullptr;
    TColorField* EditCOLORS = nullptr;
    QComboBox* EditVORPIT = nullptr;
    QCheckBox* CheckONLWOR = nullptr;
    QCheckBox* CheckTAEVER = nullptr;
    IBQuery* T_PJ00003VOR = nullptr;
    IBTable* T_PJ00003B = nullptr;
    IBTable* T_DK00001 = nullptr;
    TGrid* GridTAETIG = nullptr;
    TGridTableView* GridTAETIGView = nullptr;
    TGrid* GridDocument = nullptr;
    TGridTableView* GridDocumentView = nullptr;
    QPushButton* ButtonTAETIG = nullptr;
    QPushButton* ButtonDocument = nullptr;
    QMenu* PopupTAETIG = nullptr;
    QMenu* PopupDocument = nullptr;
    QAction* PopupDocumentNew = nullptr;
    QAction* PopupDocumentEdit = nullptr;
    QAction* PopupDocumentDelete = nullptr;

    // The due date as read when the editor opened (invalid: none).
    QDate iOldERLDAT;

protected:
    void ShowValues() override;
    void HandOverOwn() override;
    void FinishRecord() override;
    void ItemClosed() override;

private:
    void BuildWindow();
    QWidget* BuildOperationPage();
    QWidget* BuildActivitiesPage();
    QWidget* BuildDocumentsPage();
    void OpenPredecessors();
    void OpenActivities();
    void OpenDocuments();
    void ChooseColour();
    void StoreProbability();
    QWidget* m_pageOperation = nullptr;
    QWidget* m_pageEffort = nullptr;
    QWidget* m_pageActivities = nullptr;
    QWidget* m_pageInfo = nullptr;
};

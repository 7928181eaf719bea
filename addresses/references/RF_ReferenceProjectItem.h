#pragma once
// "Tätigkeit auswählen": the operations of one project with their
// activities as a tree; OK on an activity gives "PRJ" and its PITNUM.
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QKeyEvent;
class QMenu;
class QPushButton;
class TDataSource;
class TTreeList;

class TRF_ReferenceProjectItem_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TRF_ReferenceProjectItem_Form(QWidget* parent = nullptr);

    IBTable* T_PJ00003 = nullptr;
    TDataSource* DataSourceItem = nullptr;
    TTreeList* TreeList = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QMenu* PopupExtras = nullptr;

    // The items of project iPRJNUM; the stored activity is focused when the
    // offered reference is a project activity.
    void LoadPRJNUM(int iPRJNUM);
    // OK: an activity gives the reference; an operation or nothing says so.
    void ButtonOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void EditRecordClick();
};

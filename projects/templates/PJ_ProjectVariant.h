#pragma once
// The template window "Vorlage": the tenant's templates of a work
// breakdown. In save mode the project is saved under the typed name (a
// template of that name in any case is overwritten after asking, keeping
// its stored name); in load mode the focused template is added to the
// project through "Datum setzen" (PJ_ProjectVariantOffset), which moves its
// dates.
#include "platform/forms/Forms.h"

#include <QDate>

class IBTable;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TGrid;
class TGridTableView;

enum class TVariantAction { rpLoad, rpSave };

class TPJ_ProjectVariant_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectVariant_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectVariant_Form() override;

    void LoadPRJNUM(int iPRJNUM, bool iDoSave);
    void SaveVariant();
    void LoadVariant();
    void DeleteVariants();

    QWidget* PanelSaveAs = nullptr;
    QLineEdit* EditSaveAs = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;
    IBTable* T_PJ00010 = nullptr;

    int iActivePRJNUM = -1;
    TVariantAction iReportAction = TVariantAction::rpLoad;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void OpenVariants();
    bool m_closed = false;
};

// "Datum setzen": the template's latest operation due date, the project
// date chosen (today at first) and the shift between them; "OK" adds the
// template with its dates moved by the shift, "Ohne Versatz übernehmen"
// without moving them.
class TPJ_ProjectVariantOffset_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectVariantOffset_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectVariantOffset_Form() override;

    void LoadPRJVAR(int iPRJNUM, int iPRJVAR);
    void CalcOffset();
    void Take(int iOffset);

    QLineEdit* EditERLDAT = nullptr;
    QLineEdit* EditVARDAT = nullptr;
    QLineEdit* EditOFFSET = nullptr;
    QPushButton* ButtonToday = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* ButtonWithout = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    int iActivePRJNUM = -1;
    int iActivePRJVAR = -1;
    QDate iVARDAT;
    int iOFFSET = 0;
    QDate iNullDate;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The template window shown modally for the project in save or load mode.
void ShowProjectVariants(QWidget* iParent, int iPRJNUM, bool iDoSave);

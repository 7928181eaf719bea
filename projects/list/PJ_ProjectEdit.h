#pragma once
// The project editor "Projekt": one project of T_PJ00001 with its group,
// status, address, responsible user, working week, fiscal year, business
// area, file folder, rating and notes, and the plan and actual values the
// database keeps, with their deviations and the fourteen deviation bars.
// A new project is inserted, numbered and committed as soon as the editor
// opens it (the record editor base); its values are posted and committed
// as they change. The sub-windows of the project (items, members, products,
// charts, templates, contacts, offers and invoices) open from here.
#include "toolkit/edit/Global_RecordEdit.h"

#include <QList>
#include <QMap>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBRichEdit;
struct TProjectMeasure;

// The caption of an existing project: "Projekt ändern", followed by
// " - Angelegt von %s" when another user created it.
QString ProjectEditCaption(const QString& iCREUSR, const QString& iUser);
// The stored folder of a chosen one: the server folder replaced (in any
// case) by "<<Server>>"; and back for opening.
QString ProjectFolderToStore(const QString& iFolder, const QString& iServerFolder);
QString ProjectFolderToOpen(const QString& iStored, const QString& iServerFolder);

class TPJ_ProjectEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TPJ_ProjectEdit_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectEdit_Form() override;

    // The project iPRJNUM of the tenant; -1 or an unknown number makes a new
    // one. False when nothing opened (a new project without the insert
    // privilege: no message).
    bool LoadPRJNUM(int iPRJNUM);
    // As above; a new project takes the fiscal year when not empty, the
    // business area when not -1 and the address always (-1 none). iPERIOD is
    // reserved.
    bool LoadPRJNUM(const QString& iGSJAHR, int iGESBER, int iPERIOD, int iADRNUM, int iPRJNUM);

    // Re-reads the row (the database's sums may have changed) and repaints
    // the values and bars.
    void ReloadProject();

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditPRJTXT = nullptr;
    QLineEdit* EditPJGTXT = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QComboBox* EditSTATUS = nullptr;
    QLineEdit* EditERFWAH = nullptr;
    QLineEdit* EditUMSHOC = nullptr;
    QLineEdit* EditADRNUM = nullptr;
    QDateEdit* EditPRJDAT = nullptr;
    QCheckBox* CheckVERTRA = nullptr;
    QLineEdit* EditSYSUSR = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditGESBER = nullptr;
    QLineEdit* EditFILFOL = nullptr;
    QComboBox* EditBEWERT = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QList<QCheckBox*> CheckWOR; // Monday to Sunday
    QToolButton* ButtonPJGTXT = nullptr;
    QToolButton* ButtonADRNUM = nullptr;
    QToolButton* ButtonSYSUSR = nullptr;
    QToolButton* ButtonGSJAHR = nullptr;
    QToolButton* ButtonGESBER = nullptr;
    QToolButton* ButtonFILFOL = nullptr;
    QPushButton* BitBtnFolder = nullptr;
    QPushButton* ButtonItems = nullptr;
    QPushButton* ButtonUser = nullptr;
    QPushButton* ButtonProduct = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupFolder = nullptr;
    QAction* PopupState = nullptr;
    QAction* PopupGraph = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupContact = nullptr;
    QAction* PopupInvoice = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;
    QAction* PopupVariantSave = nullptr;
    QAction* PopupVariantLoad = nullptr;
    // The value labels of a measure ("ZEISTD"): plan, actual, deviation,
    // percent; and its bar (PaintBoxPZT_ + the measure, LFDKOS twice).
    QMap<QString, QList<QLabel*>> ValueLabels;
    QList<QWidget*> Bars;

protected:
    void HandOverEditors() override;
    void RecordPosted() override { ShowValues(); }

private:
    void BuildWindow();
    void ShowValues();
    void ShowMeasures();
    void ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField,
                    const char* iColumn, bool iNumberShown);
    void ChooseAddress();
    void ChooseUser();
    void ChooseFolder();
    void OpenFileFolder();
    // Posts and commits the pending change, then runs the window; afterwards
    // re-reads the project when iReload.
    void RunSubWindow(const std::function<void()>& iOpen, bool iReload);
    bool m_loading = false;
};

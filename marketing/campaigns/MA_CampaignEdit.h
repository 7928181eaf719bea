#pragma once
// The campaign editor "Kampagne": one campaign of T_MA00001 with its name,
// dates, group, structure keys, responsible user, folder, rating and note,
// its plan and actual costs in seven kinds, the typed plan answer figure
// (PLN_CALTYP) and what the database derives from them, the deviations with
// their bars and the four charts. A new campaign is inserted, numbered and
// committed as soon as the editor opens (the record editor base); every
// change is posted and committed at once. The addresses, the result
// templates, the statistics, the further costs and the archive's windows
// open from here.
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
class QRadioButton;
class QTabWidget;
class QToolButton;
class TCampaignBar;
class TCampaignChart;
class TDBRichEdit;

// The caption of an existing campaign: "Kampagne ändern", followed by
// " - Angelegt von %s" when another user created it.
QString CampaignEditCaption(const QString& iCREUSR, const QString& iUser);

class TMA_CampaignEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TMA_CampaignEdit_Form(QWidget* parent = nullptr);
    ~TMA_CampaignEdit_Form() override;

    // The campaign iKAMNUM of the tenant; an unknown number makes a new one
    // with the presets given (iGSJAHR not empty, the others not -1). False
    // when nothing opened (a new campaign without the insert privilege).
    bool LoadKAMNUM(int iKAMNUM);
    bool LoadKAMNUM(const QString& iGSJAHR, int iGESBER, int iWERART, int iPERIOD, int iWERWEG, int iKAMNUM);

    // Re-reads the row and shows it.
    void ReloadCampaign();
    // The plan figure PLN_CALTYP names becomes typeable, the two others
    // read-only (SetPlanEditMode), and its radio button is ticked.
    void SyncPlanCalcType();
    // The radio button's value written and posted.
    void ChoosePlanCalcType(const QString& iType);

    QTabWidget* PageControl = nullptr;
    QTabWidget* PageControlInfo = nullptr;
    QLineEdit* EditKAMTXT = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QDateEdit* EditKAMSTR = nullptr;
    QDateEdit* EditKAMEND = nullptr;
    QLineEdit* EditKAGTXT = nullptr;
    QCheckBox* EditVERTRA = nullptr;
    QLineEdit* InfoIST_ADRCNT = nullptr;
    QLineEdit* InfoIST_ERGCNT = nullptr;
    QLineEdit* InfoIST_ERGPZT = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditGESBER = nullptr;
    QLineEdit* EditWERART = nullptr;
    QLineEdit* EditPERIOD = nullptr;
    QLineEdit* EditWERWEG = nullptr;
    QLineEdit* EditFILFOL = nullptr;
    QLineEdit* EditSYSUSR = nullptr;
    QComboBox* EditBEWERT = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QPushButton* BitBtnFolder = nullptr;
    QPushButton* ButtonAddress = nullptr;
    QPushButton* ButtonERGEBN = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupFolder = nullptr;
    QAction* PopupState = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;
    QRadioButton* RadioPLN_POSCNT = nullptr;
    QRadioButton* RadioPLN_POSPZT = nullptr;
    QRadioButton* RadioPLN_MEDCPI = nullptr;
    // The number editors by column ("PLN_HSKADR", "IST_MEDGES", ...; the
    // "Zahlen" table's as "Data" + column, its deviations "Data" + ABW_).
    QMap<QString, QLineEdit*> Figures;
    QMap<QString, QToolButton*> FurtherCostButtons;
    QList<TCampaignBar*> Bars;
    QList<TCampaignChart*> Charts;

protected:
    void HandOverEditors() override;
    void RecordPosted() override { ShowValues(); }
    void FinishRecord() override;

private:
    void BuildWindow();
    QWidget* BuildCampaignTab();
    QWidget* BuildCostTab();
    QWidget* BuildMoreTab();
    void ShowValues();
    void ShowFigures();
    void ShowCharts();
    void PostFigure(const QString& iColumn);
    void ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField,
                    const char* iColumn, bool iNumberShown);
    void ChooseUser();
    void ChooseFolder();
    void OpenFurtherCosts(const QString& iColumn);
    // Posts and commits the pending change, then runs the window; afterwards
    // re-reads the campaign when iReload; LastDialogResult back to 1.
    void RunSubWindow(const std::function<void()>& iOpen, bool iReload);
    bool m_loading = false;
};

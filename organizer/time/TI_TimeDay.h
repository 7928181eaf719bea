#pragma once
// The day overview "Tagesübersicht": every project hour a user booked on a
// day as a tree of project, operation and activity, the hours and running
// costs summed on each level. OK hands the focused row's project back in
// DayOverviewPRJNUM (LastDialogResult 0).
#include "platform/forms/Forms.h"

#include <QDate>
#include <QVariant>

#include <vector>

class IBTransaction;
class QPushButton;
class QMenu;
class TMemTable;
class TDataSource;
class TTreeList;

// The project of the row chosen with OK in the day overview.
extern int DayOverviewPRJNUM;

namespace kc::organizer {
// The rows of the tree (IDENTI, PARENT, SYSUSR, PRJNUM, REFTXT, ZEISTD,
// LFDKOS, ZEIINF): the projects ("PRJ_" + number, parent "-1"), the
// operations ("VOR_" + item, parent the project) and the activities ("TAE_"
// + item, parent the operation) of the user's bookings of the day.
std::vector<QVariantList> DayOverviewRows(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iDay);
}

class TTI_TimeDay_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTI_TimeDay_Form(QWidget* parent = nullptr);
    ~TTI_TimeDay_Form() override;

    void LoadSYSDAT(const QDate& iSYSDAT, const QString& iSYSUSR);
    void OKClick();

    TMemTable* dxMemData = nullptr;
    TDataSource* dxMemData_Data = nullptr;
    TTreeList* TreeList = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QMenu* PopupExtras = nullptr;

protected:
    void done(int r) override;

private:
    QString m_caption;
};

/*
 * Checks the insert right and hands record numbers to the archive or campaign service. The entry
 * points for one record and for a grid both end in one function per target, which tests the right
 * and the empty list before it calls the service.
 */
#include "toolkit/list/UN_Clipboard.h"

#include "core/services/ArchiveService.h"
#include "core/services/CampaignService.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridView.h"

namespace {

// Without the database functions form there is nothing to ask, and the insert counts as allowed.
bool MayInsertInto(const char* iTable)
{
    return !Global_DBFunctions_Form
           || !Global_DBFunctions_Form->IBCheckReadOnly(QString::fromLatin1(iTable), true);
}

} // namespace

QList<int> GridRecordNumbers(TCustomGridView* iView, const QString& iField)
{
    QList<int> numbers;
    // Null keys are left out, since toInt() would turn them into the number 0.
    for (const QVariant& value : GridKeyValues(iView, iField))
        if (!value.isNull())
            numbers << value.toInt();
    return numbers;
}

void AddRecordsToFolderDialog(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers)
{
    // The right is tested before the list, so a missing right is noticed even with nothing to add.
    if (!MayInsertInto("T_FL00003") || iNumbers.isEmpty())
        return;
    Services::Archive().AddRecordsToFolder(iParent, iREFTYP, iNumbers);
}

void AddRecordToFolder(QWidget* iParent, const QString& iREFTYP, int iREFNUM)
{
    AddRecordsToFolderDialog(iParent, iREFTYP, {iREFNUM});
}

void AddGridRecordsToFolder(QWidget* iParent, const QString& iREFTYP, const QString& iKeyField,
                            TCustomGridView* iView)
{
    // Tested before the grid is read, so no rows are collected in vain; the dialog function tests
    // again for its other callers.
    if (!MayInsertInto("T_FL00003"))
        return;
    AddRecordsToFolderDialog(iParent, iREFTYP, GridRecordNumbers(iView, iKeyField));
}

void AddAddressesToCampaignDialog(QWidget* iParent, const QList<int>& iADRNUM)
{
    if (!MayInsertInto("T_KT00001") || iADRNUM.isEmpty())
        return;
    Services::Campaigns().AddAddressesToCampaign(iParent, iADRNUM);
}

void AddAddressToCampaignDialog(QWidget* iParent, int iADRNUM) { AddAddressesToCampaignDialog(iParent, {iADRNUM}); }

void AddGridAddressesToCampaignDialog(QWidget* iParent, TCustomGridView* iView)
{
    if (!MayInsertInto("T_KT00001"))
        return;
    AddAddressesToCampaignDialog(iParent, GridRecordNumbers(iView, QStringLiteral("ADRNUM")));
}

#pragma once
// Adding records to a collection or addresses to a campaign from the menus
// and function panels of every window: the current record of an editor, or
// the records of a grid view's rows (the selected rows, group rows skipped,
// else the focused one). The choice of the collection or campaign and the
// adding itself belong to the archive and the campaigns (their services).
#include <QList>
#include <QString>

class QWidget;
class TCustomGridView;

// The whole numbers of the field over the view's rows (duplicates kept);
// none when the view's dataset has no current record.
QList<int> GridRecordNumbers(TCustomGridView* iView, const QString& iField);

// Unless the user lacks the insert right on the elements (T_FL00003: "Sie
// haben keine Berechtigung.") or there is nothing, lets the user choose an
// active collection and adds the records of kind iREFTYP to it.
void AddRecordsToFolderDialog(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers);
void AddRecordToFolder(QWidget* iParent, const QString& iREFTYP, int iREFNUM);
// The records of the view's rows by the key field iKeyField.
void AddGridRecordsToFolder(QWidget* iParent, const QString& iREFTYP, const QString& iKeyField,
                            TCustomGridView* iView);

// The same for addresses and the active campaigns (the right: T_KT00001).
void AddAddressesToCampaignDialog(QWidget* iParent, const QList<int>& iADRNUM);
void AddAddressToCampaignDialog(QWidget* iParent, int iADRNUM);
void AddGridAddressesToCampaignDialog(QWidget* iParent, TCustomGridView* iView);

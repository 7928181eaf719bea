#pragma once
// Adding records to a collection: the choice among the active collections
// (the tool window's list, its focused collection preselected) and the
// adding itself, all records in one unit of work with the progress window
// from 10 records; then the message of what was there already, or of the
// failure (nothing added).
#include <QList>
#include <QString>

class QWidget;

// The collection chosen among the active ones; -1 when the choice was
// cancelled or there is none.
int ChooseActiveFolder(QWidget* iParent);
// Adds the records to collection iFOLNUM and tells the user; the tool
// window's list read again. The number added (0 after a failure).
int AddRecordsToFolder(QWidget* iParent, int iFOLNUM, const QString& iREFTYP, const QList<int>& iNumbers);
// The choice, then the adding.
void ChooseFolderAndAddRecords(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers);

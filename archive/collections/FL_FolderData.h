#pragma once
// Collections: the catalogue of element kinds, what an element shows of its
// record (text and date per kind), adding records to a collection and the
// messages about it, and the filters of the collection windows. No widgets.
#include "core/app/Global_Variables.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class IBTransaction;

// The element kinds are FolderInfos (core/app/Global_Variables.h), built at
// start-up.

// The first kind whose code equals iValue or whose key column does (exact
// comparison), copied into oInfo; false when none matches.
bool FindFolderInfo(const QString& iValue, TFolderInfo& oInfo);
// The picture number of a kind in the element grid; -1 for an unknown one.
int FolderInfoImage(const QString& iREFTYP);

namespace Collections {

// The values of one element row of P_FL00003C by column name.
using TElementValue = std::function<QVariant(const char* iColumn)>;
// "Text" and "Datum" of an element row by its kind.
QString ElementText(const TElementValue& iValue);
QString ElementDate(const TElementValue& iValue);
// The date of an appointment from iStart to iEnd (all-day or timed).
QString AppointmentDateText(const QDateTime& iStart, const QDateTime& iEnd, bool iAllDay);
// A date with its time (short date, then the long time; no time at midnight).
QString DateTimeText(const QDateTime& iValue);
QString LongTimeText(const QTime& iTime);

// Adds record iREFNUM of kind iREFTYP to collection iFOLNUM (P_FL00003B) on
// the transaction without committing: 1 when added, 0 when it was there.
int AddItemToFolder(IBTransaction* iTransaction, int iMANDAT, int iFOLNUM, const QString& iREFTYP, int iREFNUM);

// Removes the elements iFITNUM of the tenant and commits (the collections'
// counts follow).
void RemoveElements(IBTransaction* iTransaction, int iMANDAT, const QList<int>& iFITNUM);

struct TFolderAddResult {
    int Tries = 0;
    int Added = 0;
    bool Failed = false;
    QString Error; // the database's message when Failed
};
// Adds the records in one unit of work: all of them or, when one fails,
// none (Failed, with the number added before in Added and the reason).
// iStep runs after each record (the progress window).
TFolderAddResult AddItemsToFolder(IBTransaction* iTransaction, int iMANDAT, int iFOLNUM, const QString& iREFTYP,
                                  const QList<int>& iNumbers, const std::function<void()>& iStep = {});
// The message after adding: nothing added of one try "%s bereits
// vorhanden."; of several tries with some not added the two lines of the
// counts; empty when everything was added. Captions of iREFTYP's kind,
// "Element"/"Element(e)" for an unknown one.
QString AddedMessage(const QString& iREFTYP, int iTries, int iAdded);
// The message of a failed addition: nothing was added, with the reason.
QString FailedMessage(const QString& iREFTYP, const TFolderAddResult& iResult);
// Whether adding iCount records shows the progress window.
bool AddShowsProgress(int iCount);

// The element kind of a grid dragged onto the tool window by the view's key
// field names ("MANDAT;ADRNUM" -> the addresses); false when none matches.
bool DropFolderInfo(const QString& iKeyFieldNames, TFolderInfo& oInfo);

// The filter of the tool window (active collections the user may see).
QString ToolFilter(const QString& iMANDATFilter, const QString& iConfidentialFilter);
// The condition of the collections of one address.
QString AddressFilter(const QString& iMANDATFilter, int iADRNUM);
// The condition of a list: the base, the filter items' conditions, then
// the confidentiality condition.
QString ListFilter(const QString& iBase, const QStringList& iQueries, const QString& iConfidentialFilter);

} // namespace Collections

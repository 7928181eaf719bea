#pragma once
// The history of an address without a window: its tabs, the address scope
// (the address alone, or with its persons), the select of each tab, the
// mails of the scope, the rows of the overall list and the rules for
// deleting from a tab. Numbers enter the selects as numbers; texts only
// through the filter items' own fragments and the rights conditions.
#include "core/services/MailService.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTransaction;
class TDataSet;
struct TDateUserRight;

// The tabs, in their order (the tab index).
enum class HistoryTab { Contact, Date, ToDo, Mail, Document, Calculation, Text, Invoice, Project, Folder };
constexpr int HistoryTabCount = 10;

struct THistoryTabInfo {
    const char* Name;      // the view's name ("GridContactView")
    const char* Caption;   // "Kontakte"
    const char* Pattern;   // "Kontakte (%sx)"
    const char* Table;     // the table of the privilege test; empty for mails
    const char* Key;       // the key column ("KONNUM"; mails "EMAFIL")
    const char* Kind;      // the kind of the overall list and of collections ("KON")
    const char* DateField; // the column that takes the date condition ("A.KONDAT"); null: none
};
const THistoryTabInfo& HistoryTabInfo(HistoryTab iTab);
// Whether the user's module flags show the tab.
bool HistoryTabAllowed(HistoryTab iTab, bool iMODARC, bool iMODFAK, bool iMODPRJ);

// The address numbers of the scope: the address alone, or with iWithPersons
// every address of P_AD00001A (the address itself always among them, first),
// so that a scope is never empty.
QList<int> AddressScope(IBTransaction* iTransaction, int iMANDAT, int iADRNUM, bool iWithPersons);
// " and A.ADRNUM = 5" for one address, " and A.ADRNUM in (5,6)" for more.
QString ScopeCondition(const QString& iColumn, const QList<int>& iScope);
// The date filter's fragment iQuery for the column iColumn ("A.KONDAT"):
// its first placeholder of the column's alias ("A.HISDAT") replaced.
QString ReplaceHistoryDate(const QString& iQuery, const QString& iColumn);
// The date filter's fragment for one tab: the first "A.HISDAT" (or
// "B.HISDAT") replaced by the tab's column; empty when the tab takes no date.
QString HistoryDateCondition(HistoryTab iTab, const QString& iQueryA, const QString& iQueryB);

// The conditions a history select is built from.
struct THistoryConditions {
    QString Address;        // on A.ADRNUM
    QString Reference;      // on A.REFNUM
    QString QueryA, QueryB; // the date item's fragments for the aliases A and B
    QString DateRightsB;    // the appointments' rights over alias B
    QString ToDoRightsA;    // the to-dos' rights over alias A
    QString ConfidentialA;  // the confidentiality over alias A
};
// The select of a tab (not of the mails), one condition a line.
QString HistorySelect(HistoryTab iTab, int iMANDAT, const THistoryConditions& iConditions);

// The mail addresses of the scope's addresses (the user may see), trimmed and
// lower-cased, without empties and doubles.
QStringList HistoryMailAddresses(IBTransaction* iTransaction, int iMANDAT, const QString& iPrivateFilterA,
                                 const QString& iAddressCondition);
// Whether a mail names one of the (lower-case) addresses in its sender or
// recipients, ignoring case; with a valid date after 1900 only from that day.
bool HistoryMailMatches(const TMailIndexEntry& iMail, const QStringList& iAddresses, const QDate& iSince);

// One row of the overall list.
struct THistoryListRow {
    QString REFTYP;
    QString REFNUM;
    QString REFNAM;
    QDateTime REFDAT; // invalid: none
    QString REFTXT;
    QVariant REFVAL;  // null but for offers and invoices
    QString REFCRE;
    int REFBEW = 0;
};
// The texts of the contacts' topics and results, by code.
struct THistoryCodeTexts {
    QHash<int, QString> Topics;
    QHash<int, QString> Results;
};
THistoryCodeTexts ReadHistoryCodeTexts(IBTransaction* iTransaction, int iMANDAT);
// The overall list's row of the current row of a tab's dataset.
THistoryListRow HistoryListRow(HistoryTab iTab, const TDataSet* iRow, const THistoryCodeTexts& iTexts);
// "2009/03"; TextNone for projects and collections.
QString HistoryMonthText(const QString& iREFTYP, const QDateTime& iREFDAT);

// The word of the reference kind of an appointment or to-do.
QString DateReferenceWord(const QString& iREFTYP);

// What "Löschen" does on a tab.
enum class HistoryDeleteRule { Delete, NoRight, OnlySysdba, NoMails };
HistoryDeleteRule HistoryDeleteCheck(HistoryTab iTab, bool iReadOnly, const QString& iUser);
// The message of a refusal (empty for Delete).
QString HistoryDeleteMessage(HistoryDeleteRule iRule);

// Appointments and to-dos deleted from a history or reference list: the
// rows the user may change by the creator rule are deleted (the record itself
// for every participant) and committed one by one; returns the numbers of
// those skipped.
QList<int> DeleteDatesOrToDos(IBTransaction* iTransaction, int iMANDAT, bool iToDos, const QList<int>& iNumbers,
                              const QString& iUser, const QList<TDateUserRight>& iRights);

// The contacts of an address: the select over the scope condition and the
// filter items' fragments for alias A.
QString AddressContactSelect(int iMANDAT, const QString& iScopeCondition, const QString& iFilterFragments);

// The filter of the reference window's tables: MANDATFilter, the rights
// condition, then the quoted kind and the number.
QString ReferenceFilter(const QString& iMANDATFilter, const QString& iRightsFilter, const QString& iREFTYP,
                        int iREFNUM);

#pragma once
// The web pages without a window: numbering, removing a new page, the
// addresses "Öffnen" opens, and the page-hit statements: the days of a
// window from the day calendar beside the hits of one page and domain, the
// refresh of one day, and the modify statement that stores a day's hours.
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>

class IBTransaction;

// The next number of a web page of the tenant (P_IN00001N).
int NextWebPageNumber(IBTransaction* iTransaction, int iMANDAT);
// Deletes the page (a new one the user did not keep); not committed.
void DeleteWebPage(IBTransaction* iTransaction, int iMANDAT, int iINTNUM);

// The characters of a page's text and address.
constexpr int WebPageTextLength = 500;

// The address of a page as "Öffnen" opens it: only http and https
// addresses (an address without a scheme counts as http), with spaces and
// other characters a browser encodes encoded; empty otherwise, and
// oProblem then says why in German.
QUrl WebPageOpenUrl(const QString& iINTWEB, QString* oProblem = nullptr);

// The days S to E of the day calendar with the counts of the page and
// domain (parameters :MANDAT, :INTNUM, :INTDOM, :FIRST, :LAST), in date
// order; the refresh of one day (:SYSDAT besides the first three); the
// modify statement through P_IN00010A.
QString PageHitsSQL();
QString PageHitsRefreshSQL();
QString PageHitsModifySQL();
// The last day of a window of iDays days (1 to 365) from iFirst.
QDate PageHitsLastDay(const QDate& iFirst, int iDays);
// Whether the day is drawn highlighted (Saturday and Sunday).
bool IsPageHitsWeekend(const QDate& iDay);
// The domains through which the page was called, the one of the latest day
// with calls first (-1: calls not assigned to a domain).
QList<int> PageHitsDomains(IBTransaction* iTransaction, int iMANDAT, int iINTNUM);
// Stores the 24 counts of a day (null: empty); not committed.
void StorePageHits(IBTransaction* iTransaction, int iMANDAT, int iINTNUM, int iINTDOM, const QDate& iDay,
                   const QVariantList& iHours);

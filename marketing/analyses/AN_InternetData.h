#pragma once
// The web page call analysis without a window: the statement of the hits
// per day (every day of the period from the day calendar, the hits joined
// on it, so that conditions on the hits lower a day's sum but never remove
// the day) and the statement of the campaigns starting in the period. Both
// are built from parts: the period item's condition on the column each
// statement needs, the domain condition on the hits (alias B), the group
// and server conditions on the hits' web pages (alias C), the campaign
// conditions and the campaigns' confidentiality condition (alias A).
#include <QList>
#include <QString>
#include <QStringList>

class TFilterItem;

QList<TFilterItem*> InternetFilterItems();

// The parts of the hits statement.
struct TInternetHitsParts {
    QString PeriodA;  // condition on A.SYSDAT (" and ..."), empty: every day
    QString DomainB;  // conditions on the hits
    QString PageC;    // conditions on the hits' web pages
};
// SYSDAT, INTGES (null on a day without hits) per day, in date order.
QStringList InternetHitsSQL(int iMANDAT, const TInternetHitsParts& iParts);

// The parts of the campaign statement.
struct TInternetCampaignParts {
    QString PeriodA;       // condition on A.KAMSTR
    QString CampaignA;     // business area, kind, channel, active
    QString ConfidentialA; // the user's confidentiality condition for alias A
};
// KAMNUM, KAMTXT, KAMSTR of the campaigns with a start date, by start date.
QStringList InternetCampaignSQL(int iMANDAT, const TInternetCampaignParts& iParts);

// Both sets of parts from the window's filter items as they stand.
TInternetHitsParts InternetHitsParts();
TInternetCampaignParts InternetCampaignParts(const QString& iConfidentialA);

// The height of a campaign point on the chart.
constexpr int InternetCampaignHeight = 10;

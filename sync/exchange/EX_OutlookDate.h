#pragma once
// The appointment exchange with the groupware store's calendar: one call of
// ExchangeDate is one run over the pairs of the appointments in which the
// user takes part, with the system "Outlook" (the groupware). Series go as
// one item with their rule, their changed and their deleted occurrences.
#include <QDate>
#include <QObject>
#include <QString>

#include "sync/exchange/EX_GroupwareRun.h"

namespace Pim {
class IPimStore;
}

class TEX_OutlookDate_Form : public QObject {
    Q_OBJECT
public:
    explicit TEX_OutlookDate_Form(QObject* parent = nullptr);
    ~TEX_OutlookDate_Form() override;

    // iDirection: 0 both ways, 1 only from the groupware, 2 only to it.
    // iNoPrivate: private items are passed over and private appointments not
    // exported. iStartDate: invalid or 1 January 1900 for none; else single
    // appointments that end before it are left alone (series never). The
    // count text; empty when the store could not be reached.
    QString ExchangeDate(Pim::IPimStore& ioStore, int iDirection, bool iNoPrivate, const QDate& iStartDate);

    Exchange::TRunCounts Counts;
};

extern TEX_OutlookDate_Form* EX_OutlookDate_Form;

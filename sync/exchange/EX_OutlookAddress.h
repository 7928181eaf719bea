#pragma once
// The address exchange with the groupware store's contacts folder: one call
// of ExchangeAddress is one run over the user's address pairs with the
// system "Outlook" (the groupware), as the state module keeps them.
#include "sync/exchange/EX_GroupwareRun.h"

#include <QObject>
#include <QString>

namespace Pim {
class IPimStore;
}

class TEX_OutlookAddress_Form : public QObject {
    Q_OBJECT
public:
    explicit TEX_OutlookAddress_Form(QObject* parent = nullptr);
    ~TEX_OutlookAddress_Form() override;

    // iDirection: 0 both ways, 1 only from the groupware, 2 only to it.
    // iNoPrivate: private contacts are passed over and private addresses not
    // exported. iAttribute: empty, or the field name of a "SelMulti"
    // attribute that receives the categories. The count text; empty when the
    // store could not be reached (the message was shown).
    QString ExchangeAddress(Pim::IPimStore& ioStore, int iDirection, bool iNoPrivate, const QString& iAttribute);

    int iCountDBAdd = 0, iCountDBModify = 0, iCountDBDelete = 0;
    int iCountOLAdd = 0, iCountOLModify = 0, iCountOLDelete = 0;
    int iAccessErrors = 0;
    Exchange::TRunCounts Counts;
};

extern TEX_OutlookAddress_Form* EX_OutlookAddress_Form;

// The count text of an address run.
QString AddressCountText(int iDirection, int iDBAdd, int iDBModify, int iDBDelete, int iOLAdd, int iOLModify,
                         int iOLDelete);

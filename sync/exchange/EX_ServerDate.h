#pragma once
// The exchange of the user's appointments (series masters and single ones; the exceptions follow their master) with the target tenant on the server
// database (the run is TEX_ServerExchange's).
#include "sync/exchange/EX_ServerExchange.h"

class TEX_ServerDate_Form : public TEX_ServerExchange {
    Q_OBJECT
public:
    explicit TEX_ServerDate_Form(QObject* parent = nullptr);
    ~TEX_ServerDate_Form() override;

    // iDirection: 0 both ways, 1 only from the server. The count text.
    QString ExchangeDate(int iDirection);
};

extern TEX_ServerDate_Form* EX_ServerDate_Form;

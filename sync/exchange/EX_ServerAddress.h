#pragma once
// The exchange of the user's addresses with the target tenant on the server
// database (the run is TEX_ServerExchange's).
#include "sync/exchange/EX_ServerExchange.h"

class TEX_ServerAddress_Form : public TEX_ServerExchange {
    Q_OBJECT
public:
    explicit TEX_ServerAddress_Form(QObject* parent = nullptr);
    ~TEX_ServerAddress_Form() override;

    // iDirection: 0 both ways, 1 only from the server. The count text.
    QString ExchangeAddress(int iDirection, bool iDoInsert);
};

extern TEX_ServerAddress_Form* EX_ServerAddress_Form;

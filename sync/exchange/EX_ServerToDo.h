#pragma once
// The exchange of the user's to-dos with the target tenant on the server
// database (the run is TEX_ServerExchange's).
#include "sync/exchange/EX_ServerExchange.h"

class TEX_ServerToDo_Form : public TEX_ServerExchange {
    Q_OBJECT
public:
    explicit TEX_ServerToDo_Form(QObject* parent = nullptr);
    ~TEX_ServerToDo_Form() override;

    // iDirection: 0 both ways, 1 only from the server. The count text.
    QString ExchangeToDo(int iDirection, bool iDoInsert);
};

extern TEX_ServerToDo_Form* EX_ServerToDo_Form;

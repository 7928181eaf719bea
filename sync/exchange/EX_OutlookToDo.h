#pragma once
// The to-do exchange with the groupware store's tasks: one call of
// ExchangeToDo is one run over the pairs of the user's to-dos with the
// system "Outlook" (the groupware).
#include <QObject>
#include <QString>

#include "sync/exchange/EX_GroupwareRun.h"

namespace Pim {
class IPimStore;
}

class TEX_OutlookToDo_Form : public QObject {
    Q_OBJECT
public:
    explicit TEX_OutlookToDo_Form(QObject* parent = nullptr);
    ~TEX_OutlookToDo_Form() override;

    // iDirection: 0 both ways, 1 only from the groupware, 2 only to it.
    // iNoPrivate: private tasks are passed over and private to-dos not
    // exported. The count text; empty when the store could not be reached.
    QString ExchangeToDo(Pim::IPimStore& ioStore, int iDirection, bool iNoPrivate);

    Exchange::TRunCounts Counts;
};

extern TEX_OutlookToDo_Form* EX_OutlookToDo_Form;

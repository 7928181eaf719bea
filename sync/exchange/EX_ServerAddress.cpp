/*
 * Runs the exchange for addresses by handing TSyncKind::Address to the base class; the destructor
 * clears the global pointer only where it still names this object.
 */
#include "sync/exchange/EX_ServerAddress.h"

TEX_ServerAddress_Form* EX_ServerAddress_Form = nullptr;

TEX_ServerAddress_Form::TEX_ServerAddress_Form(QObject* parent) : TEX_ServerExchange(Exchange::TSyncKind::Address, parent)
{
    setObjectName(QStringLiteral("EX_ServerAddress_Form"));
}

TEX_ServerAddress_Form::~TEX_ServerAddress_Form()
{
    if (EX_ServerAddress_Form == this)
        EX_ServerAddress_Form = nullptr;
}

QString TEX_ServerAddress_Form::ExchangeAddress(int iDirection, bool iDoInsert) { return RunExchange(iDirection, iDoInsert); }

/*
 * Ties the shared server run to the to-do kind, and clears the global pointer on destruction if it
 * still names the dying object.
 */
#include "sync/exchange/EX_ServerToDo.h"

TEX_ServerToDo_Form* EX_ServerToDo_Form = nullptr;

TEX_ServerToDo_Form::TEX_ServerToDo_Form(QObject* parent) : TEX_ServerExchange(Exchange::TSyncKind::ToDo, parent)
{
    setObjectName(QStringLiteral("EX_ServerToDo_Form"));
}

TEX_ServerToDo_Form::~TEX_ServerToDo_Form()
{
    if (EX_ServerToDo_Form == this)
        EX_ServerToDo_Form = nullptr;
}

QString TEX_ServerToDo_Form::ExchangeToDo(int iDirection, bool iDoInsert) { return RunExchange(iDirection, iDoInsert); }

#pragma once
// The errors the database raises for its own rules (a trigger's EXCEPTION,
// whose text is the system's German sentence, such as who may change
// another user's appointment).
#include <QString>

class EIBError;

namespace IBRule {
// The sentence of the rule that refused the statement; empty for any other
// error.
QString Text(const EIBError& iError);
// The name of that rule's exception (E_...); empty for any other error.
QString Name(const EIBError& iError);
} // namespace IBRule

#pragma once

// Writing a card (the parts EX_VCardReader reads) as vCard 3.0 text
// (RFC 2426): values escaped, lines folded at 75 octets, CRLF line ends.
// What ParseVCard reads back from the text is the card written.

#include "addresses/address/EX_VCardReader.h"

namespace Addresses {

// The card's text. FN is the formatted name (prefix, first and last name,
// else the organisation); empty parts are left out; an address's or
// telephone number's Types go to its TYPE parameter.
QString WriteVCard(const TVCard& iCard);

// Appends one content line (name, parameters, ":" and the value as it is
// to stand), folded at 75 octets, with its CRLF.
void AppendVCardLine(QString& ioText, const QString& iLine);

} // namespace Addresses

// FidoNet addresses as text: "zone:net/node.point@domain" read into a record and
// written back, and the own address standing in for an incomplete one.
#pragma once

#include <string>
#include <string_view>

#include "model/types.h"

namespace kavrin {

// Whether the text has the address form "[zone:]net/node[.point][@domain]": numbers of
// decimal digits up to 65535, a domain of letters, digits, ".", "-" and "_", nothing
// else. A value with other characters would be read as some other node's address.
bool is_address_text(std::string_view text);
void parse_address(std::string_view text, fido_addr& address);
std::string format_address(const fido_addr& address);
// Replaces the whole address by `own` when zone, net or node is 0: true then.
bool default_address(fido_addr& address, const fido_addr& own);

}  // namespace kavrin

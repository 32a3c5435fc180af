// FidoNet addresses as text: "zone:net/node.point@domain" read into a record and
// written back, and the own address standing in for an incomplete one.
#pragma once

#include <string>
#include <string_view>

#include "types.h"

namespace kavrin {

void parse_address(std::string_view text, fido_addr& address);
std::string format_address(const fido_addr& address);
// Replaces the whole address by `own` when zone, net or node is 0: true then.
bool default_address(fido_addr& address, const fido_addr& own);

}  // namespace kavrin

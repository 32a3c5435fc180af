// Area exception lists: whether the area in work is named by a list of area names,
// name patterns, numbers and number ranges (SKIPLIST, SKIPANNOUNCE, SKIPUPDATE,
// SKIPREPACK, SKIPKILLTRASH, NOFILEREQ, PWDFILEREQ).
#pragma once

#include <string_view>

#include "model/types.h"

namespace kavrin {

// True when an item of the comma-separated `list` names `area`: "NAME" (the whole
// name), 'PATTERN' (a wildcard over the whole name), n, n-m, n- or -m (the area's
// number). Case does not matter. A malformed pattern is reported under `keyword` and
// names no area.
bool area_in_list(std::string_view list, std::string_view keyword, const AreaEntry& area);

}  // namespace kavrin

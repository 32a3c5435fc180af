// The case of text.
#include "textcase.h"

#include <algorithm>

namespace kavrin {

std::string lowname(std::string_view name) {
    return lower_copy(name);
}

size_t stristr(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    if (pattern.empty()) return 0;
    // Only where the first character matches is the rest compared; a letter is looked
    // for in both cases, each with the library's fast search.
    const char up = upper_ascii(pattern[0]);
    const char low = lower_ascii(pattern[0]);
    const size_t last = text.size() - pattern.size();  // the last place a match can start
    size_t at_up = text.find(up);
    size_t at_low = up == low ? std::string_view::npos : text.find(low);
    for (;;) {
        const size_t i = std::min(at_up, at_low);
        if (i == std::string_view::npos || i > last) break;
        size_t k = 1;
        while (k < pattern.size() && upper_ascii(text[i + k]) == upper_ascii(pattern[k])) ++k;
        if (k == pattern.size()) return i;
        if (i == at_up) {
            at_up = text.find(up, i + 1);
        } else {
            at_low = text.find(low, i + 1);
        }
    }
    return std::string_view::npos;
}

}  // namespace kavrin

// The case of text.
#include "textcase.h"

namespace kavrin {

std::string lowname(std::string_view name) {
    return lower_copy(name);
}

size_t stristr(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    if (pattern.empty()) return 0;
    // Only where the first character matches is the rest compared.
    const char first = upper_ascii(pattern[0]);
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (upper_ascii(text[i]) != first) continue;
        if (equal_ignore_case(text.substr(i + 1, pattern.size() - 1), pattern.substr(1))) return i;
    }
    return std::string_view::npos;
}

}  // namespace kavrin

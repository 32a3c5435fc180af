// The case of text.
#include "textcase.h"

namespace kavrin {

std::string lowname(std::string_view name) {
    return lower_copy(name);
}

size_t stristr(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (equal_ignore_case(text.substr(i, pattern.size()), pattern)) return i;
    }
    return std::string_view::npos;
}

}  // namespace kavrin

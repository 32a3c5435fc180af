// The case of ASCII letters.
#include "platform/asciicase.h"

#include <algorithm>

namespace dos {

void to_lower_ascii(std::string& text) {
    for (char& c : text) c = lower_ascii(c);
}

void to_upper_ascii(std::string& text) {
    for (char& c : text) c = upper_ascii(c);
}

std::string lower_copy(std::string_view text) {
    std::string out(text);
    to_lower_ascii(out);
    return out;
}

std::string upper_copy(std::string_view text) {
    std::string out(text);
    to_upper_ascii(out);
    return out;
}

bool equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    }
    return true;
}

int compare_ignore_case(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(upper_ascii(a[i]));
        const unsigned char y = static_cast<unsigned char>(upper_ascii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace dos

// Editing text in place.
#include "textedit.h"

#include <algorithm>

namespace kavrin {

char first_nonblank(std::string_view text) {
    constexpr size_t kLookPast = 30;
    for (size_t i = 0; i < kLookPast; ++i) {
        if (i >= text.size()) return '\0';
        if (!is_white(text[i])) return text[i];
    }
    return kLookPast < text.size() ? text[kLookPast] : '\0';
}

void ltrim(std::string& text) {
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    text.erase(0, i);
}

void rtrim(std::string& text) {
    size_t n = text.size();
    while (n > 0 && is_white(text[n - 1])) --n;
    text.resize(n);
}

std::string_view trim_view(std::string_view text) {
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return text;
}

void trim(std::string& text) {
    rtrim(text);
    ltrim(text);
}

void replace_char(std::string& text, char old_char, char new_char) {
    std::replace(text.begin(), text.end(), old_char, new_char);
}

void append_spaces(std::string& text, int count) {
    if (count > 0) text.append(static_cast<size_t>(count), ' ');
}

void pad_to_width(std::string& text, size_t width) {
    text.resize(width, ' ');
}

}  // namespace kavrin

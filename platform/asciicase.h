// The case of ASCII letters: the one fold behind every comparison that ignores case,
// in the layer's name lookup and in the program's own texts. Every other byte (CP437
// letters included) keeps its case.
#pragma once

#include <string>
#include <string_view>

namespace dos {

constexpr char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void to_lower_ascii(std::string& text);
void to_upper_ascii(std::string& text);
std::string lower_copy(std::string_view text);
std::string upper_copy(std::string_view text);
bool equal_ignore_case(std::string_view a, std::string_view b);
// Orders two texts ignoring case: letters compare as capitals, bytes as unsigned, a
// text before every longer text it begins. Negative, 0 or positive.
int compare_ignore_case(std::string_view a, std::string_view b);

}  // namespace dos

// The case of ASCII letters: the one fold behind every comparison that ignores case,
// in the layer's name lookup and in the program's own texts. Every other byte (CP437
// letters included) keeps its case.
#pragma once

#include <cstdint>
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
// Eight bytes at a time where they reach: directory lookups compare many names.
bool equal_ignore_case(std::string_view a, std::string_view b);
// Orders two texts ignoring case: letters compare as capitals, bytes as unsigned, a
// text before every longer text it begins. Negative, 0 or positive.
int compare_ignore_case(std::string_view a, std::string_view b);
// Orders a name against one in capitals: the name's letters compared as capitals,
// bytes as unsigned, as compare_ignore_case orders them with one side folded already.
// Negative, 0 or positive.
int compare_with_capitals(std::string_view name, std::string_view capitals);
// A hash of `text` with its ASCII letters in capitals, folded as it is read eight bytes
// at a time: texts equal ignoring case have equal hashes.
uint64_t caseless_hash(std::string_view text);

}  // namespace dos

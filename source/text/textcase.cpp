// The case of text.
#include "text/textcase.h"

#include <algorithm>

namespace kavrin {

namespace {
// How often a byte turns up in descriptions and names, higher for more often: the
// blank, then letters by their frequency in English text, digits and the usual
// punctuation; every other byte is taken to be rare.
int commonness(char c) {
    constexpr std::string_view kLettersByFrequency = "ZQXJKVBPYGFWMUCLDRHSNIOATE";
    if (c == ' ') return 40;
    const size_t letter = kLettersByFrequency.find(upper_ascii(c));
    if (letter != std::string_view::npos) return 10 + static_cast<int>(letter);
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-') return 5;
    return 0;
}

}  // namespace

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

CaselessSearch::CaselessSearch(std::string_view pattern)
    : pattern_(pattern), capitals_(upper_copy(pattern)) {
    for (size_t i = 1; i < capitals_.size(); ++i) {
        if (commonness(capitals_[i]) < commonness(capitals_[anchor_])) anchor_ = i;
    }
    if (!capitals_.empty()) {
        anchor_upper_ = capitals_[anchor_];
        anchor_lower_ = lower_ascii(anchor_upper_);
    }
}

size_t CaselessSearch::find(std::string_view text) const {
    const size_t n = capitals_.size();
    if (text.empty() || n > text.size()) return std::string_view::npos;
    if (n == 0) return 0;
    // The anchor byte of a match starting at i stands at i + anchor_; only where it
    // does, in either case, is the whole pattern compared.
    const std::string_view places = text.substr(anchor_, text.size() - n + 1);
    size_t at_upper = places.find(anchor_upper_);
    size_t at_lower =
        anchor_upper_ == anchor_lower_ ? std::string_view::npos : places.find(anchor_lower_);
    for (;;) {
        const size_t i = std::min(at_upper, at_lower);
        if (i == std::string_view::npos) return i;
        if (compare_with_capitals(text.substr(i, n), capitals_) == 0) return i;
        if (i == at_upper) {
            at_upper = places.find(anchor_upper_, i + 1);
        } else {
            at_lower = places.find(anchor_lower_, i + 1);
        }
    }
}

}  // namespace kavrin

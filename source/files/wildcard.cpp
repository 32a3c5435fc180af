// Wildcard patterns: the matcher, the syntax check, and the front ends that report
// malformed patterns and ignore case.
#include "files/wildcard.h"

#include <string>
#include <utility>

#include "runtime/messages.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {

PatternReport& report_hook() {
    static PatternReport hook = nullptr;
    return hook;
}

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?[\\") != std::string_view::npos;
}

bool check_pattern(std::string_view p, int& error) {
    const size_t n = p.size();
    error = kPatternOk;
    size_t i = 0;
    while (i < n) {
        if (p[i] == '\\') {
            if (i + 1 >= n) {
                error = kEscapeAtEnd;
                return false;
            }
            i += 2;
            continue;
        }
        if (p[i] != '[') {
            ++i;
            continue;
        }
        ++i;
        if (i < n && (p[i] == '!' || p[i] == '^')) ++i;
        if (i < n && p[i] == ']') {
            error = kSetEmpty;
            return false;
        }
        if (i >= n) {
            error = kSetOpen;
            return false;
        }
        while (p[i] != ']') {
            if (p[i] == '\\' && ++i >= n) {
                error = kEscapeAtEnd;
                return false;
            }
            ++i;  // past the member (or a range's first end)
            if (i < n && p[i] == '-') {
                ++i;
                if (i >= n || p[i] == ']') {
                    error = kRangeOpen;
                    return false;
                }
                if (p[i] == '\\' && ++i >= n) {
                    error = kEscapeAtEnd;
                    return false;
                }
                ++i;
            }
            if (i >= n) {
                error = kSetOpen;
                return false;
            }
        }
        ++i;  // past the "]"
    }
    return true;
}

namespace {

// Matches one set at p[pi] == '[' against the character c; on success pi is left
// past the closing "]". Returns kMatch, kNotInSet or kMalformed.
int match_set(std::string_view p, size_t& pi, unsigned char c) {
    const size_t n = p.size();
    ++pi;
    bool negated = false;
    if (pi < n && (p[pi] == '!' || p[pi] == '^')) {
        negated = true;
        ++pi;
    }
    if (pi < n && p[pi] == ']') return kMalformed;
    bool member = false;
    while (!member) {
        if (pi >= n) return kMalformed;
        if (p[pi] == ']') break;
        if (p[pi] == '\\' && ++pi >= n) return kMalformed;
        unsigned char low = static_cast<unsigned char>(p[pi++]);
        unsigned char high = low;
        if (pi < n && p[pi] == '-') {
            ++pi;
            if (pi >= n || p[pi] == ']') return kMalformed;
            if (p[pi] == '\\' && ++pi >= n) return kMalformed;
            high = static_cast<unsigned char>(p[pi++]);
        }
        if (low > high) std::swap(low, high);  // z-a is the same range as a-z
        member = c >= low && c <= high;
    }
    if (member == negated) return kNotInSet;
    if (member) {
        // Skip the members that were not needed, up to the "]".
        while (true) {
            if (pi >= n) return kMalformed;
            if (p[pi] == ']') break;
            if (p[pi] == '\\' && ++pi >= n) return kMalformed;
            ++pi;
        }
    }
    ++pi;  // past the "]"
    return kMatch;
}

int match_after_star(std::string_view p, std::string_view t);

}  // namespace

int match_pattern(std::string_view p, std::string_view t) {
    size_t pi = 0;
    size_t ti = 0;
    while (pi < p.size()) {
        if (ti >= t.size()) return p.substr(pi) == "*" ? kMatch : kTextEnded;
        switch (p[pi]) {
            case '[': {
                int result = match_set(p, pi, static_cast<unsigned char>(t[ti]));
                if (result != kMatch) return result;
                ++ti;
                continue;
            }
            case '*':
                return match_after_star(p.substr(pi), t.substr(ti));
            case '?':
                ++pi;
                ++ti;
                continue;
            case '\\':
                if (++pi >= p.size()) return kMalformed;
                break;
            default:
                break;
        }
        if (p[pi] != t[ti]) return kLiteralDiffers;
        ++pi;
        ++ti;
    }
    return ti < t.size() ? kPatternEnded : kMatch;
}

namespace {

// Matches a pattern that begins with "*" against the rest of the text: past the run of
// "*" and "?", the rest of the pattern is tried at each place of the text that holds
// its first character (at every place when that is a set).
int match_after_star(std::string_view p, std::string_view t) {
    size_t pi = 0;
    size_t ti = 0;
    while (pi < p.size() && (p[pi] == '*' || p[pi] == '?')) {
        if (p[pi] == '?') {
            if (ti >= t.size()) return kTextEnded;
            ++ti;
        }
        ++pi;
    }
    if (pi >= p.size()) return kMatch;

    char anchor = p[pi];
    if (anchor == '\\') {
        if (pi + 1 >= p.size()) return kMalformed;
        anchor = p[pi + 1];
    }
    const std::string_view rest = p.substr(pi);
    int result = 0;
    do {
        if ((ti < t.size() && t[ti] == anchor) || anchor == '[') {
            result = match_pattern(rest, t.substr(ti));
        }
        if (ti >= t.size()) result = kTextEnded;
        ++ti;
    } while (result != kMatch && result != kTextEnded && result != kMalformed);
    return result;
}

void report(Msg id, std::string_view label, std::string_view pattern) {
    PatternReport hook = report_hook();
    if (hook == nullptr) return;
    std::string l(label), p(pattern);
    hook(format_text(txt(id), l.c_str(), p.c_str()));
}

Msg malformed_text(int error) {
    switch (error) {
        case kEscapeAtEnd:
            return Msg::pattern_escape_at_end;
        case kRangeOpen:
            return Msg::pattern_range_open;
        case kSetOpen:
            return Msg::pattern_set_open;
        case kSetEmpty:
            return Msg::pattern_set_empty;
        default:
            return Msg::pattern_disagreement;
    }
}

}  // namespace

int match_checked(std::string_view pattern, std::string_view text, std::string_view label) {
    if (pattern.empty() || text.empty()) return 0;
    if (!has_wildcards(pattern) && equal_ignore_case(pattern, text)) return 1;
    int result = match_pattern(pattern, text);
    int error = kPatternOk;
    bool well_formed = check_pattern(pattern, error);
    if (result == kMatch) {
        if (!well_formed && !label.empty()) report(Msg::pattern_suspicious, label, pattern);
        return 1;
    }
    if (result == kMalformed && !label.empty()) report(malformed_text(error), label, pattern);
    return 0;
}

int match_name(std::string_view pattern, std::string_view text, std::string_view label) {
    // Whole copies: cutting a long text could let it match a pattern that the full
    // text does not.
    return match_checked(upper_copy(pattern), upper_copy(text), label);
}

}  // namespace kavrin

// Breaking a text into lines.
#include "text/linewrap.h"

#include <algorithm>
#include <cstring>

#include "model/sizes.h"
#include "text/justify.h"
#include "text/textedit.h"

namespace kavrin {

namespace {

constexpr size_t kWrapLimit = kWrapBufferSize - 1;  // characters of wrapped output
constexpr long kMinLineStep = 5;                    // a continuation line takes at least this

char at(const std::string& s, long i) {
    return (i >= 0 && static_cast<size_t>(i) < s.size()) ? s[static_cast<size_t>(i)] : '\0';
}

// A blank between two characters that are not white (nor NUL). Bounds are tested
// once: this runs for every place a line may end.
inline bool single_blank(const std::string& s, long j) {
    if (j <= 0 || j + 1 >= static_cast<long>(s.size())) return false;
    const char* at_j = s.data() + j;
    return at_j[0] == ' ' && !is_white(at_j[-1]) && at_j[1] != '\0' && !is_white(at_j[1]);
}

// The first line feed of `s` from `p` to `last` (both included), or -1. One memchr
// over the line instead of a test per character.
long first_feed(const std::string& s, long p, long last) {
    const long end = std::min(last + 1, static_cast<long>(s.size()));
    if (p >= end) return -1;
    const void* feed = std::memchr(s.data() + p, '\n', static_cast<size_t>(end - p));
    return feed != nullptr ? static_cast<const char*>(feed) - s.data() : -1;
}

// With single blanks only: the end of the line that begins at `p`. It stays
// `line_end` when a line feed or a single blank after `lo` lets the line end within
// it; otherwise the line runs on to the next line feed or single blank, or to the end
// of the text, but never past `cap`, where a word too long for any line is cut.
// `has_feeds` is false when the text holds no line feed. `blank` is set to the last
// single blank within the line when that is where it ends (else -1): the break is
// then known without a second look.
long single_blank_line_end(const std::string& s, long p, long lo, long line_end, long cap,
                           bool has_feeds, long& blank) {
    blank = -1;
    const long size = static_cast<long>(s.size());
    if (line_end >= size) return line_end;
    if (has_feeds && first_feed(s, p, line_end) >= 0) return line_end;
    for (long j = line_end; j > lo; --j) {
        if (single_blank(s, j)) {
            blank = j;
            return line_end;
        }
    }
    for (long j = line_end + 1; j < size && j < cap; ++j) {
        if (s[static_cast<size_t>(j)] == '\n' || single_blank(s, j)) return j;
    }
    return std::min(size, cap);
}

// Justifies the text of `r` from `start` on to `width` characters.
void justify_from(std::string& r, size_t start, long width) {
    if (width <= 0 || start >= r.size()) return;
    static std::string part;  // reused: no allocation per line
    part.assign(r, start, std::string::npos);
    justify_line(part, static_cast<size_t>(width));
    r.replace(start, std::string::npos, part);
}

// The break point of the line from `p` to `line_end`: a line feed within the line
// (made a blank), else the last place after `lo` where a break character (with
// single blanks only: a single blank) allows one, else a hard cut at the limit. The
// limit is the line end, unless the text ends before it; a text that reaches the
// line end exactly may still hold a line feed at its last place.
long find_break(std::string& s, const WrapRules& rules, long p, long lo, long line_end,
                bool has_feeds) {
    const long size = static_cast<long>(s.size());
    const long limit = line_end <= size ? line_end : size - 2;
    long b = has_feeds ? first_feed(s, p, limit) : -1;
    if (b >= 0) {
        s[static_cast<size_t>(b)] = ' ';
    } else {
        b = limit;
        for (long j = limit; j > lo; --j) {
            const bool can_break = rules.single_blanks_only
                                       ? single_blank(s, j)
                                       : is_break_after(at(s, j - 1)) || is_break_before(at(s, j));
            if (can_break) {
                b = j;
                break;
            }
        }
    }
    if (at(s, b + 1) == '\n') {  // an empty line of the text is dropped
        s[static_cast<size_t>(b + 1)] = ' ';
        ++b;
    }
    return std::max(b, p);  // the read position never moves back
}

// Removes the whitespace at both ends of the text of `text` from `start` on. The
// usual line has none: that is told by its two ends, without a call.
inline void trim_if_padded(std::string& text, size_t start) {
    if (start >= text.size() || (!is_white(text[start]) && !is_white(text.back()))) return;
    trim_from(text, start);
}

// Appends the last line, from `p` to the end of the text, when it still fits the
// output that began at `base`; false when it did not, or not whole.
bool write_last_line(std::string& r, size_t base, const std::string& s, const WrapRules& rules,
                     long p) {
    if (at(s, p) == ' ') ++p;
    const size_t used = r.size() - base;
    if (used >= kWrapLimit - std::min(kWrapLimit, static_cast<size_t>(rules.indent))) {
        return std::all_of(s.begin() + std::min(p, static_cast<long>(s.size())), s.end(), is_white);
    }
    r += rules.prefix;
    const size_t start = r.size();
    if (p < static_cast<long>(s.size())) r.append(s, static_cast<size_t>(p), std::string::npos);
    trim_if_padded(r, start);
    if (r.size() - base <= kWrapLimit) return true;
    r.resize(base + kWrapLimit);
    return false;
}

// Appends the line from `p` to `b` (the prefix first on a continuation line); false
// when it no longer fits the output that began at `base`.
bool write_line(std::string& r, size_t base, const std::string& s, const WrapRules& rules, long p,
                long b, bool first) {
    const size_t take = b > p ? static_cast<size_t>(b - p) : 0;
    const size_t added = (first ? 0 : rules.prefix.size()) + take;
    if (r.size() - base + added > kWrapLimit) return false;

    const size_t line_start = r.size();
    if (!first) r += rules.prefix;
    const size_t text_start = r.size();
    if (at(s, p) == ' ') ++p;
    if (b > p) r.append(s, static_cast<size_t>(p), static_cast<size_t>(b - p));
    trim_if_padded(r, text_start);
    if (rules.justify) {
        const size_t from = first ? line_start + static_cast<size_t>(rules.indent) : text_start;
        justify_from(r, from, rules.width - rules.indent);
    }
    return true;
}

}  // namespace

void trim_from(std::string& text, size_t start) {
    if (start >= text.size()) return;
    if (!is_white(text[start]) && !is_white(text.back())) return;  // the usual line
    size_t end = text.size();
    while (end > start && is_white(text[end - 1])) --end;
    size_t first = start;
    while (first < end && is_white(text[first])) ++first;
    // Most lines have nothing to lose: the string is only changed where they do.
    if (end < text.size()) text.resize(end);
    if (first > start) text.erase(start, first - start);
}

bool append_wrapped_lines(std::string& out, std::string& text, const WrapRules& rules,
                          size_t text_column) {
    std::string& r = out;
    std::string& s = text;
    const size_t base = r.size();
    const long size = static_cast<long>(s.size());
    const long step = (rules.step_width != 0 ? rules.step_width : rules.width) - rules.indent;
    int lines = 0;
    long p = 0;
    bool whole = true;
    long line_end = rules.width;
    // Line feeds are only ever taken out of the text: one without any (the usual
    // description) is not searched for them again.
    const bool has_feeds = std::memchr(s.data(), '\n', s.size()) != nullptr;
    while (rules.max_lines == 0 || lines < rules.max_lines) {
        // A break lies after `lo`: the first line keeps the columns before the text
        // column and at least its first character.
        const long lo = (rules.single_blanks_only && lines == 0)
                            ? std::max(p, std::min(static_cast<long>(text_column), size))
                            : p;
        long blank = -1;  // the break, when the line end was found at a single blank
        if (rules.single_blanks_only) {
            // A continuation line skips the blank at `p` and begins with the prefix.
            const long cap = lines == 0 ? rules.longest_line
                                        : p + (at(s, p) == ' ' ? 1 : 0) + rules.longest_line -
                                              static_cast<long>(rules.prefix.size());
            line_end = single_blank_line_end(s, p, lo, line_end, std::max(cap, line_end), has_feeds,
                                             blank);
        }
        if (line_end >= size && (!has_feeds || first_feed(s, p, size) < 0)) {
            // The rest fits on this line.
            if (lines == 0) {
                r += s;
            } else {
                whole = write_last_line(r, base, s, rules, p);
            }
            break;
        }

        // No line feed lies within the line and no line end follows the blank: the
        // break is the one find_break would find again.
        const long b = blank >= 0 ? blank : find_break(s, rules, p, lo, line_end, has_feeds);
        if (!write_line(r, base, s, rules, p, b, lines == 0)) {
            whole = false;
            break;
        }
        p = b;
        line_end = p + std::max(step, kMinLineStep);
        ++lines;
        if (rules.max_lines == 0 || lines < rules.max_lines) r += '\n';
    }
    trim_if_padded(r, base);
    return whole;
}

void wrap_lines(std::string& result, std::string& text, const WrapRules& rules,
                size_t text_column) {
    result.clear();
    append_wrapped_lines(result, text, rules, text_column);
}

void wrap_plain(std::string& result, std::string& text, int width, int indent) {
    WrapRules rules;
    rules.width = width;
    rules.indent = indent;
    rules.prefix.assign(static_cast<size_t>(std::max(indent, 0)), ' ');
    wrap_lines(result, text, rules);
}

}  // namespace kavrin

// Breaking a text into lines: where a line may end, what begins a continuation line,
// and the plain form that the screen and the log use. Knows nothing of outputs.
#pragma once

#include <cstddef>
#include <string>

namespace kavrin {

// How a text is broken into lines.
struct WrapRules {
    long width = 0;        // characters of the first line
    long indent = 0;       // where the text of a continuation line starts
    long step_width = 0;   // a continuation line's width with its indent; 0: `width`
    std::string prefix;    // written in front of every continuation line
    int max_lines = 0;     // 0: no limit; text beyond the last line is dropped
    bool justify = false;  // lines widened to `width` - `indent` by their blanks
    // A line ends only at a line feed or at a single blank between two other
    // characters, so that the lines read back joined by one blank give the text again;
    // a word too long for a line then runs on, but never past `longest_line`.
    bool single_blanks_only = false;
    long longest_line = 0;
};

// Breaks `text` into lines separated by "\n" (no final line end) into `result`, at most
// 4095 characters. A line ends at a line feed within it, else after the last break
// character that fits, else at the width. Line feeds in `text` become blanks. With
// `single_blanks_only` the first line never ends before `text_column`.
void wrap_lines(std::string& result, std::string& text, const WrapRules& rules,
                size_t text_column = 0);
// The same lines appended to `out`, which keeps what it held: the 4095 characters are
// counted from its end, so that the lines of many texts gather in one buffer. False
// when text was left out because the 4095 characters were full (not for the lines
// that `max_lines` leaves out).
bool append_wrapped_lines(std::string& out, std::string& text, const WrapRules& rules,
                          size_t text_column = 0);

// Breaks `text` into lines of `width` with continuation lines indented by `indent`.
void wrap_plain(std::string& result, std::string& text, int width, int indent);

// Trims the text of `text` from `start` on (both ends); what lies before stays.
void trim_from(std::string& text, size_t start);

}  // namespace kavrin

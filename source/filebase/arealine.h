// The lines of an area file as read: where a line's first word ends, and whether a
// line that continues no description is a file line or a comment.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavrin {

// Where the first word of a line ends: at its first white space, a tab as well as a
// blank (boards and editors put tabs between name and description), or at its end.
size_t line_word_end(std::string_view line);

// Whether a line that is no continuation line, its first word ending at `name_end`,
// is a file line: its first character is a file-name character but "-", and its first
// word is a name of at most 12 characters that holds no path, no control byte and no
// "..". Any other such line is a comment, kept as it was.
bool is_file_line(std::string_view line, size_t name_end);

}  // namespace kavrin
